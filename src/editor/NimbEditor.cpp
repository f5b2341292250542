/*
 * Covers the editor's construction and teardown, the interface scale, and small refreshes for the
 * header, audition and Freeze controls. The constructor builds every control group, then resolves
 * children by name and caches a raw value pointer for each ranged parameter. It then applies the
 * stored scale and calls refresh, which starts the timer. The refresh helpers set toggle and
 * selection state with dontSendNotification, so showing state never fires button actions. The
 * destructor stops the ticker and detaches the shared look before members are destroyed.
 */
#include "NimbEditor.h"

#include "../state/NimbFactoryPresets.h"
#include "text/NimbTooltips.h"

#include <algorithm>

#include <NimbBinaryData.h>

namespace
{
juce::Image loadBackground()
{
    return juce::ImageCache::getFromMemory (NimbBinary::CloudLakeBase_png, NimbBinary::CloudLakeBase_pngSize);
}

/** A stored scale outside 0.85..1.5 (or not a number at all, from a damaged
    project) must never give an unusable window. */
float clampScale (float scale)
{
    // NaN or infinity becomes 100 %; finite values are clamped, so 0.5 gives 0.85 and 2.0 gives
    // 1.5.
    if (!std::isfinite (scale))
        return 1.0f;
    return scale < 0.85f ? 0.85f : juce::jmin (scale, 1.5f);
}
} // namespace

NimbEditor::NimbEditor (NimbProcessor& p)
    : juce::AudioProcessorEditor (p)
    , processor (p)
    , staticLayers (loadBackground())
{
    setLookAndFeel (&look);
    // Also receives the mouse events of every child; the destructor removes this listener first.
    addMouseListener (this, true);

    buildKnobs();
    buildHeader();
    buildLeftColumn();
    buildModuleRow();
    buildFooter();
    buildPlaceholders();
    // These lookups find children by name, so they must run after every build step has added its
    // controls.
    findActivityControls();
    findSyncedControls();
    // Only ranged parameters are collected, in getParameters order; the tick compares their
    // current values.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            rawParameters.push_back (processor.parameters().getRawParameterValue (ranged->getParameterID()));

    interfaceScale = clampScale (processor.interfaceScale().load());
    // Writing the clamped value back corrects a damaged stored scale in the processor too.
    processor.interfaceScale() = interfaceScale;
    // The combo item IDs are percentages, so 1.25 selects 125.
    interfaceScaleBox.setSelectedId (juce::roundToInt (interfaceScale * 100.0f), juce::dontSendNotification);
    setSize (juce::roundToInt (canvasWidth * interfaceScale), juce::roundToInt (canvasHeight * interfaceScale));
    // resized is called explicitly because setSize does nothing when the size has not changed.
    resized();
    repaint();
    refresh(); // starts the timer
}

NimbEditor::~NimbEditor()
{
    removeMouseListener (this);
    // A rate of 0 stops the timer before the controls it updates are taken apart.
    ticker.setRateHz (0);
    sliderAttachments.clear();
    // The look is held through a shared resource pointer member, so every component using it is
    // reset to nullptr before that member goes.
    for (auto& control : detailControls)
        control->setLookAndFeel (nullptr);
    buttonAttachments.clear();
    choiceAttachments.clear();
    for (auto* knob :
         { &transformKnob, &spaceKnob, &motionKnob, &toneKnob, &shimmerKnob, &driftKnob, &mixKnob, &outputSlider })
        knob->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void NimbEditor::setInterfaceScale (float scale)
{
    interfaceScale = clampScale (scale);
    processor.interfaceScale() = interfaceScale;
    interfaceScaleBox.setSelectedId (juce::roundToInt (interfaceScale * 100.0f), juce::dontSendNotification);
    setSize (juce::roundToInt (canvasWidth * interfaceScale), juce::roundToInt (canvasHeight * interfaceScale));
    resized();
    repaint();
}

void NimbEditor::chooseInterfaceScale()
{
    // The item ID divided by 100 gives the scale; for example, 150 gives 1.5.
    setInterfaceScale ((float) interfaceScaleBox.getSelectedId() / 100.0f);

    // The size becomes the user's default too; when that cannot be saved the
    // new size still applies to this window and project.
    const auto saved = processor.saveLibraryPreferences();
    if (saved.failed())
        showWarning (saved.getErrorMessage());
}

void NimbEditor::showWarning (const juce::String& message)
{
    if (warningHandler != nullptr)
        warningHandler (message);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Veltra Nimb", message);
}

void NimbEditor::refreshHeader()
{
    undoButton.setEnabled (processor.canUndo());
    redoButton.setEnabled (processor.canRedo());
    mixLock.setToggleState (processor.mixLocked(), juce::dontSendNotification);
    const auto side = processor.comparisonSide();
    compareA.setToggleState (side == 0, juce::dontSendNotification);
    compareB.setToggleState (side == 1, juce::dontSendNotification);
    // The copy button's text points from the selected side to the other one.
    copyAB.setButtonText (side == 1 ? "B > A" : "A > B");

    presetMenu.setTooltip (nimbTip (presetTip()));
    presetMenu.setButtonText (processor.presetDisplayName() + NimbPresetMenuButton::arrowSuffix());
}

juce::String NimbEditor::presetTip() const
{
    const auto index = processor.selectedPreset();
    // A negative index means no factory preset is selected.
    if (index < 0)
        return "User preset. * indicates unsaved changes.";

    // A preset may sit in more than one group; the last one names it.
    juce::String tip = "Factory and user presets. * indicates unsaved changes.";
    // Every group is scanned without stopping early, so the last group holding the index names it;
    // nimbClampPresetIndex keeps the factory lookup in range.
    for (const auto& group : nimbPresetGroups())
        if (std::find (group.indices.begin(), group.indices.end(), index) != group.indices.end())
            tip = juce::String (group.name) + " / " + nimbFactoryPresets()[(size_t) nimbClampPresetIndex (index)].name +
                  ". Starting point; adjust to your recording.";
    return tip;
}

void NimbEditor::stepPreset (int direction)
{
    const auto stepped = processor.stepPreset (direction);
    if (stepped.failed())
        showWarning (stepped.getErrorMessage());
    // refresh runs even after a failure, so the displays match whatever the processor now holds.
    refresh();
}

void NimbEditor::refreshAudition()
{
    auto& a = processor.audition();
    // The host's bypass also lights the button but disables it, so it cannot be switched off from
    // here.
    globalBypass.setToggleState (a.bypass || a.hostBypassed, juce::dontSendNotification);
    globalBypass.setEnabled (!a.hostBypassed);
    wetSolo.setToggleState (a.wetSolo, juce::dontSendNotification);
    levelMatch.setToggleState (a.levelMatch, juce::dontSendNotification);
    // Learn is available only while Level match is on and the plug-in's own bypass is off.
    learnMatch.setEnabled (a.levelMatch && !a.bypass);
}

void NimbEditor::refreshFreeze()
{
    // A held clip counts only when it has samples; a null or empty clip means Freeze is armed.
    const auto frozenHeld = heldClip != nullptr && heldClip->length > 0;
    const auto on = processor.parameterValue ("freeze") > 0.5f;
    // For example, Freeze on with an empty clip shows "FREEZE / ARMED" and "WAITING FOR INPUT".
    freezeButton.setButtonText (!on ? "FREEZE" : (frozenHeld ? "FREEZE / HELD" : "FREEZE / ARMED"));
    freezeCaption =
        !on ? "H O L D   T H E   M O M E N T" : (frozenHeld ? "M O M E N T   H E L D" : "WAITING FOR INPUT");
}
