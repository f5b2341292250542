// The editor's controls: the builders and the main-screen tables of knobs,
// header, left column, module row and footer.
#include "NimbEditor.h"

#include "text/NimbTooltips.h"

// Only records the design-space bounds. resized later applies them all and scales each child by
// interfaceScale.
void NimbEditor::place (juce::Component& c, juce::Rectangle<int> designBounds)
{
    placements.emplace_back (&c, designBounds);
}

// The knob's name becomes the parameter ID, which findActivityControls matches on. The translated
// tip is also kept as baseTip so modulation hints can be appended to it later. Attachments are
// kept in sliderAttachments for as long as the editor holds them.
void NimbEditor::addKnob (juce::Slider& knob, const juce::String& parameterID, const juce::String& tip, bool percent)
{
    knob.setLookAndFeel (&look);
    knob.setName (parameterID);
    const auto translated = nimbTip (tip);
    knob.setTooltip (translated);
    knob.getProperties().set ("baseTip", translated);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 78, 22);
    addAndMakeVisible (knob);
    sliderAttachments.push_back (std::make_unique<SliderAttachment> (processor.parameters(), parameterID, knob));

    // The parameter's default is normalised, so it is converted to the knob's own range for the
    // Alt-click reset. An unknown ID gets no reset value.
    if (auto* parameter = processor.parameters().getParameter (parameterID))
        knob.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                        juce::ModifierKeys::altModifier);
    if (percent)
    {
        // Shows 0.37 as "37 %". Typing "37" or "37 %" parses to 37 and is stored as 0.37.
        knob.textFromValueFunction = [] (double v) { return juce::String (juce::roundToInt (v * 100.0)) + " %"; };
        knob.valueFromTextFunction = [] (const juce::String& s) { return s.getDoubleValue() / 100.0; };
    }
    // Needed after the text functions are replaced, because the box still holds text made with the
    // old formatter.
    knob.updateText();
}

// The label doubles as the tooltip. The wider box and the suffix override what addKnob set, so
// they must come after it.
void NimbEditor::detail (juce::Slider& knob, const juce::String& parameterID, const juce::String& label,
                         const juce::String& suffix)
{
    addKnob (knob, parameterID, label, false);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 90, 22);
    knob.setTextValueSuffix (suffix);
}

// The tooltip is chosen from the ID. "Target" endings are checked before "Division", and any ID
// that matches no rule gets the waveform text.
void NimbEditor::attachChoice (juce::ComboBox& box, const juce::String& parameterID, const juce::StringArray& items)
{
    juce::String tip = "Waveform: choose the movement shape.";
    if (parameterID.endsWith ("Target"))
        tip = "Destination: choose what moves.";
    else if (parameterID.containsIgnoreCase ("Division"))
        tip = "Note division for tempo sync.";
    else if (parameterID == "shimmerInterval")
        tip = "Choose the shimmer interval.";
    else if (parameterID == "filterType")
        tip = "Choose low-pass or high-pass.";

    box.setTooltip (nimbTip (tip));
    box.setName (parameterID);
    // Item IDs start at 1, which is how a ComboBoxAttachment maps choice index 0 to the first
    // item.
    box.addItemList (items, 1);
    addAndMakeVisible (box);
    choiceAttachments.push_back (std::make_unique<ChoiceAttachment> (processor.parameters(), parameterID, box));
}

void NimbEditor::attachButton (juce::Button& button, const juce::String& parameterID)
{
    juce::String tip = "Enable this effect.";
    // Any ID containing "sync" in any case matches before the echoPingPong test; every other ID
    // gets the generic enable text.
    if (parameterID.containsIgnoreCase ("sync"))
        tip = "Follow the DAW tempo.";
    else if (parameterID == "echoPingPong")
        tip = "Alternate echoes left and right.";

    button.setTooltip (nimbTip (tip));
    button.setName (parameterID);
    addAndMakeVisible (button);
    // Clicking must toggle the state, or the attachment would never see the button change.
    button.setClickingTogglesState (true);
    buttonAttachments.push_back (std::make_unique<ButtonAttachment> (processor.parameters(), parameterID, button));
}

void NimbEditor::addButton (juce::Button& button, const juce::String& name, const juce::String& tip,
                            juce::Rectangle<int> bounds, std::function<void()> action)
{
    button.setName (name);
    // An empty tip leaves any existing tooltip in place; module and route buttons pass none and
    // get theirs later from showActivitySettings.
    if (tip.isNotEmpty())
        button.setTooltip (nimbTip (tip));
    button.onClick = std::move (action);
    addAndMakeVisible (button);
    place (button, bounds);
}

void NimbEditor::buildKnobs()
{
    struct Knob
    {
        juce::Slider& knob;
        const char* id;
        bool percent;
        const char* tip;
        juce::Rectangle<int> bounds;
    };
    // Every knob except drift shows percent text; drift gets a cents suffix after the loop.
    const Knob knobs[]{
        { transformKnob,
          "transform",
          true,
          "Original sound to an abstract cloud. Stutter works independently.",
          { 43, 476, 192, 218 } },
        { spaceKnob, "space", true, "Space amount. Expand for pre-delay, tail and width.", { 258, 510, 125, 184 } },
        { motionKnob,
          "motion",
          true,
          "Overall movement depth. Expand for Volume Depth, two assignable Flows and input Follow.",
          { 390, 510, 125, 184 } },
        { toneKnob, "tone", true, "Dark to bright. Expand for cuts and saturation.", { 522, 510, 125, 184 } },
        { shimmerKnob, "shimmer", true, "Soft pitch-shifted glow on the reverb return only.", { 654, 510, 125, 184 } },
        { driftKnob,
          "drift",
          false,
          "Slow pitch wander on the transformed branch; zero bypasses.",
          { 786, 510, 125, 184 } },
        { mixKnob, "mix", true, "Dry and transformed blend.", { 936, 510, 125, 184 } },
    };
    for (const auto& k : knobs)
    {
        addKnob (k.knob, k.id, k.tip, k.percent);
        // The "main" property is set on the knob for the look to read when it paints.
        k.knob.getProperties().set ("main", true);
        place (k.knob, k.bounds);
    }
    driftKnob.setTextValueSuffix (" ct");

    // addKnob makes it rotary, so the linear style and right-side text box must be set afterwards
    // to take effect.
    addKnob (outputSlider, "output", "Final output trim.", false);
    outputSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    outputSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 67, 22);
    outputSlider.setTextValueSuffix (" dB");
    place (outputSlider, { 795, 719, 190, 24 });
}

void NimbEditor::buildHeader()
{
    addButton (previousPreset, "previousPreset", "Previous preset in menu order", { 455, 45, 34, 38 },
               [this] { stepPreset (-1); });
    previousPreset.setTitle ("Previous preset");
    addButton (presetMenu, "presetMenu", "Factory and user presets. * indicates unsaved changes.", { 492, 45, 219, 38 },
               [this] { showPresetMenu(); });
    addButton (nextPreset, "nextPreset", "Next preset in menu order", { 714, 45, 34, 38 }, [this] { stepPreset (1); });
    nextPreset.setTitle ("Next preset");
    addButton (savePreset, "savePreset", "Save a user preset.", { 764, 45, 83, 38 }, [this] { choosePreset (true); });
    addButton (loadPreset, "loadPreset", "Load a user preset.", { 857, 45, 83, 38 }, [this] { choosePreset (false); });

    addButton (brandAbout, "brandAbout", "About NIMB / version and product information", { 953, 46, 105, 30 },
               [this] { toggleOverlay (aboutPanel); });
    brandAbout.getProperties().set ("footer", true);
    addButton (pluginInfo, "pluginInfo", "Help / sound controls, presets and Freeze", { 1060, 46, 29, 29 },
               [this] { toggleOverlay (helpPanel); });

    // Workflow buttons act, then refresh every display at once.
    auto act = [this] (std::function<void()> operation)
    {
        // Captures the operation by value, so each button keeps its own copy after act returns.
        return [this, operation]
        {
            operation();
            refresh();
        };
    };
    addButton (undoButton, "undo",
               "Undo the last control gesture or preset change. Frozen source audio is restored when it was captured "
               "in that state.",
               { 466, 91, 57, 25 }, act ([this] { processor.undoEdit(); }));
    addButton (redoButton, "redo", "Redo the last undone change.", { 530, 91, 57, 25 },
               act ([this] { processor.redoEdit(); }));
    addButton (compareA, "compareA", "Compare state A.", { 608, 91, 34, 25 },
               act ([this] { processor.selectComparison (0); }));
    addButton (compareB, "compareB", "Compare state B.", { 648, 91, 34, 25 },
               act ([this] { processor.selectComparison (1); }));
    addButton (copyAB, "copyAB", "Copy this comparison to the other slot. Replaces its settings.", { 690, 91, 64, 25 },
               act ([this] { processor.copyComparison(); }));
    // Reads the current lock and stores the opposite, so each click flips it.
    addButton (mixLock, "mixLock", "Keep the current Mix when loading presets or switching A/B.", { 769, 91, 110, 25 },
               act ([this] { processor.setMixLocked (! processor.mixLocked()); }));

    attachButton (refinedButton, "refined");
    // Replaces the generic enable text that attachButton gave this button.
    refinedButton.setTooltip (nimbTip (
        "Refined: independent Transform and Mix, new Space and Silk shimmer. Original recalls the earlier sound."));
    place (refinedButton, { 945, 91, 133, 25 });
}

void NimbEditor::buildLeftColumn()
{
    // No tooltip here; showActivitySettings supplies it from moduleTooltip(0).
    addButton (navTransform, "navTransform", {}, { 55, 170, 168, 33 },
               [this] { changeView ([] (NimbViewState& v) { v.toggleTransform(); }); });
    addButton (navHome, "navHome", "Close details.", { 55, 219, 150, 30 },
               [this] { changeView ([] (NimbViewState& v) { v.closeAll(); }); });

    attachButton (freezeButton, "freeze");
    // This is the starting text. Once a clip is held, showActivitySettings replaces it with the
    // captured length.
    freezeButton.setTooltip (nimbTip (
        "Freeze captures the recent input. If there is no audio yet, it waits for the next processing block."));
    place (freezeButton, { 55, 404, 168, 40 });

    addButton (
        exportScene, "exportScene",
        "Export a 20-second WAV: 8 seconds held + up to 12 seconds for the natural tail. The sound may fade before the "
        "file ends. 48 kHz / 24-bit WAV. Wet signal, Final Effects and Output included. Peak reduced only if needed.",
        { 72, 448, 134, 26 }, [this] { exportFreeze(); });
    // Disabled until refreshExport finds a held clip with a nonzero length and no export running.
    exportScene.setEnabled (false);
}

void NimbEditor::buildModuleRow()
{
    const char* sectionTexts[]{ "S P A C E", "M O T I O N", "T O N E" };
    for (int i = 0; i < 3; ++i)
    {
        sectionButtons[(size_t) i].setButtonText (sectionTexts[i]);
        // Buttons sit 114 units apart (x = 280, 394, 508), and index i is the same sectionOpen
        // index that openRouteTarget and layoutActivityControls use.
        addButton (sectionButtons[(size_t) i], "expand" + juce::String (i), {}, { 280 + 114 * i, 170, 106, 33 },
                   [this, i] { changeView ([i] (NimbViewState& v) { v.toggleSection (i); }); });
    }
    addButton (navShimmer, "navShimmer", {}, { 622, 170, 106, 33 },
               [this] { changeView ([] (NimbViewState& v) { v.togglePitch (0); }); });
    addButton (navDrift, "navDrift", {}, { 736, 170, 106, 33 },
               [this] { changeView ([] (NimbViewState& v) { v.togglePitch (1); }); });

    const char* finalTexts[]{ "FILTER", "ECHO", "AUTO PAN" };
    // Together with navStutter at (986, 204), these fill a two-by-two grid of final-effect
    // buttons.
    const juce::Rectangle<int> finalBounds[]{ { 886, 170, 92, 28 }, { 986, 170, 92, 28 }, { 886, 204, 92, 28 } };
    for (int i = 0; i < 3; ++i)
    {
        finalButtons[(size_t) i].setButtonText (finalTexts[i]);
        addButton (finalButtons[(size_t) i], "navFinal" + juce::String (i), {}, finalBounds[i],
                   [this, i] { changeView ([i] (NimbViewState& v) { v.toggleFinal (i); }); });
    }
    addButton (navStutter, "navStutter", {}, { 986, 204, 92, 28 },
               [this] { changeView ([] (NimbViewState& v) { v.toggleRhythm(); }); });
}

void NimbEditor::buildFooter()
{
    auto& a = processor.audition();
    addButton (globalBypass, "globalBypass",
               "Compare with the untouched input at unity gain. Bypasses every effect and Output trim, with a smooth "
               "transition.",
               { 99, 718, 72, 28 },
               [this, &a]
               {
                   // Each footer button flips a flag on the processor's audition object, then
                   // calls refresh so the footer text and highlights follow.
                   a.bypass = !a.bypass;
                   refresh();
               });
    addButton (wetSolo, "wetSolo",
               "Listen to the processed branch at 100% wet. Final effects stay in the signal path; Mix is not changed.",
               { 171, 718, 75, 28 },
               [this, &a]
               {
                   a.wetSolo = !a.wetSolo;
                   // Wet solo and both level-match buttons increment matchGeneration; bypass does
                   // not.
                   ++a.matchGeneration;
                   refresh();
               });
    addButton (
        levelMatch, "levelMatch",
        "Learn 3 seconds of active playing, then hold RMS gain compensation for this A/B slot. Silence and tails are "
        "excluded. Compensation is limited to +/-12 dB and the measured peak headroom. This is not LUFS matching.",
        { 246, 718, 100, 28 },
        [this, &a]
        {
            a.levelMatch = !a.levelMatch;
            ++a.matchGeneration;
            refresh();
        });
    addButton (learnMatch, "learnMatch", "Relearn level compensation after changing the sound. Play for 3 seconds.",
               { 346, 718, 54, 28 },
               [this, &a]
               {
                   // Changes nothing but matchGeneration before refreshing.
                   ++a.matchGeneration;
                   refresh();
               });
    for (auto* b : { &globalBypass, &wetSolo, &levelMatch, &learnMatch })
        b->getProperties().set ("footer", true);

    interfaceScaleBox.setName ("interfaceScale");
    // Each item ID equals its percentage, so the selected ID gives the scale directly.
    interfaceScaleBox.addItem ("85%", 85);
    interfaceScaleBox.addItem ("100%", 100);
    interfaceScaleBox.addItem ("125%", 125);
    interfaceScaleBox.addItem ("150%", 150);
    interfaceScaleBox.setTooltip (nimbTip ("Interface size. Saved as your default and with this project."));
    // Transparent colours; recolour skips this box, so resized does not override them.
    interfaceScaleBox.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    interfaceScaleBox.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    interfaceScaleBox.onChange = [this] { chooseInterfaceScale(); };
    addAndMakeVisible (interfaceScaleBox);
    place (interfaceScaleBox, { 1000, 718, 82, 28 });
}

void NimbEditor::buildPlaceholders()
{
    // The detail panels and activity controls are built first. The overlays are then added hidden
    // with addChildComponent, and toggleOverlay shows them later.
    buildDetailPanels();
    buildActivityControls();

    presetBrowser.showError = [this] (const juce::String& message) { showWarning (message); };
    addChildComponent (presetBrowser);
    place (presetBrowser, { 492, 87, 588, 542 });
    addChildComponent (helpPanel);
    place (helpPanel, { 55, 118, 1025, 432 });
    addChildComponent (aboutPanel);
    place (aboutPanel, { 310, 118, 500, 280 });
}
