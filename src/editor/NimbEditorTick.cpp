// The editor's tick. A host window stays open for hours, mostly with nothing
// changing, so the tick reads the processor's published numbers once,
// compares them with the last ones shown and rebuilds texts, tooltips and
// the activity snapshot only when they differ. The meters and the moving
// displays compare their own numbers. When nothing has moved for a while the
// timer slows down, and it returns to full rate as soon as anything moves.
#include "NimbEditor.h"

namespace
{
/** Ticks without any change before the timer slows to its resting rate. */
constexpr int ticksBeforeRest = NimbEditor::fullRateHz / 2;

/** Names and lists that no published number reflects (a preset renamed by a
    restored host state, say) are brought up to date at least this often. */
constexpr juce::uint32 fullRefreshMs = 1000;
} // namespace

void NimbEditor::timerCallback()
{
    // What changed reaches the screen now rather than at the window's next
    // frame, which would wake the message thread a second time.
    if (tick (false))
        if (auto* peer = getPeer())
            peer->performAnyPendingRepaintsNow();
}

void NimbEditor::refresh()
{
    tick (true);
}

bool NimbEditor::tick (bool everything)
{
    auto busy = inputMeter->tick();
    busy = outputMeter->tick() || busy;

    heldClip = processor.frozenClip();
    readSettings (settingsNow);
    const auto now = juce::Time::getMillisecondCounter();
    const auto differs = settingsNow != settingsShown;
    const auto settingsChanged = everything || differs || now - lastFullRefresh >= fullRefreshMs;
    if (settingsChanged)
    {
        std::swap (settingsShown, settingsNow);
        lastFullRefresh = now;
        activity = std::make_unique<NimbActivity> (processor);
        refreshSettings();
    }
    else if (activity->readMovement (processor))
    {
        showModulation();
        busy = true;
    }

    busy = takePeaks() || busy;
    const auto moving = movingValues();
    if (settingsChanged || moving != movingShown)
    {
        movingShown = moving;
        busy = repaintChangedAreas() || busy;
    }
    busy = busy || differs || everything;
    pace (busy);
    return busy;
}

void NimbEditor::readSettings (std::vector<double>& numbers) const
{
    numbers.clear();
    for (const auto* value : rawParameters)
        numbers.push_back (value->load (std::memory_order_relaxed));

    const auto& a = processor.audition();
    for (const auto* flag : { &a.bypass, &a.hostBypassed, &a.wetSolo, &a.levelMatch })
        numbers.push_back (flag->load() ? 1.0 : 0.0);
    // Learning moves the footer's percentage; a learned match shows its gain.
    numbers.push_back (a.learnProgress.load());
    numbers.push_back (a.appliedMatch.load());

    numbers.push_back (processor.selectedPreset());
    numbers.push_back (processor.comparisonSide());
    numbers.push_back (processor.mixLocked() ? 1.0 : 0.0);
    numbers.push_back (processor.canUndo() ? 1.0 : 0.0);
    numbers.push_back (processor.canRedo() ? 1.0 : 0.0);
    numbers.push_back ((double) processor.presets().userPresetName().hashCode64());
    numbers.push_back ((double) processor.currentPresetFile().hashCode64());

    // The held clip: its identity, and what its tooltip shows.
    numbers.push_back ((double) reinterpret_cast<std::uintptr_t> (heldClip.get()));
    numbers.push_back (heldClip != nullptr ? (double) heldClip->length : -1.0);
    numbers.push_back (heldClip != nullptr ? heldClip->sampleRate : -1.0);
    numbers.push_back (processor.exportRunning() ? 1.0 : 0.0); // its end brings the result

    const auto& v = viewState;
    for (const auto open : { v.transformOpen, v.sectionOpen[0], v.sectionOpen[1], v.sectionOpen[2], v.rhythmOpen })
        numbers.push_back (open ? 1.0 : 0.0);
    for (const auto choice : { v.pitchView, v.finalView, v.spaceTab, v.motionTab })
        numbers.push_back (choice);
}

std::array<float, 7> NimbEditor::movingValues() const
{
    const auto& d = processor.modulationDisplay();
    return { preserveLevel, clipCountdown > 0 ? 1.0f : 0.0f, processor.spaceDuckGain().load(),
             d[2].load(),   d[3].load(),                      d[4].load(),
             d[5].load() };
}

void NimbEditor::refreshSettings()
{
    showActivitySettings();
    showModulation();
    showModulationTips();

    const auto refined = processor.parameterValue ("refined") > 0.5f;
    refinedButton.setButtonText (refined ? "Refined" : "Original");
    if (refined != lastRefined)
    {
        lastRefined = refined;
        resized();
        repaint();
    }

    refreshDetailPanels();
    showViewOnButtons();
    refreshHeader();
    refreshAudition();
    refreshFreeze();
}

void NimbEditor::pace (bool busy)
{
    restingTicks = busy ? 0 : restingTicks + 1;
    const auto hz = restingTicks >= ticksBeforeRest ? restingRateHz : fullRateHz;
    if (ticker.rateHz() != hz)
        ticker.setRateHz (hz);
}
