// The editor's live feedback: meters, module dots and hints, modulation
// overlays on the knobs, the preserve and clip displays, Freeze and export
// state, the route buttons and the footer status line.
#include "NimbEditor.h"

#include "NimbDrawing.h"
#include "NimbPalette.h"
#include "text/NimbTooltips.h"

namespace
{
/** The knobs Flow and Follow can move: their destination code and the factor
    from the destination's modulation units into the knob's own units. */
struct ModulationDestination
{
    // Matched against each child's component name, which addKnob sets to the parameter ID, so
    // findActivityControls finds a knob only if this string equals its parameter ID exactly.
    const char* id;
    // Indexes activity->modLow, modHigh and modNow. openRouteTarget uses the same numbers as route
    // types: 1 and 2 open Transform, 3 opens section 2 (TONE), 4 and 5 pick pitch views 0 and 1,
    // and 6 opens section 0 (SPACE).
    int code;
    // Multiplies a modulation offset before it is added to the knob value, so an offset of 0.5 on
    // drift moves the target by 0.5 × 20 = 10 knob units, while on tone it moves by 0.5 × 0.65 =
    // 0.325.
    float scale;
};

// findActivityControls loops over this table first, so this order is also the order of
// modulatedKnobs.
constexpr ModulationDestination destinations[]{
    { "grainPosition", 1, 1.0f }, { "grainShape", 2, 1.0f }, { "tone", 3, 0.65f },
    { "shimmer", 4, 0.6f },       { "drift", 5, 20.0f },     { "width", 6, 1.0f }
};

/** Sets a property the look paints from; true when its value changed. */
bool setProperty (juce::Component& c, const juce::Identifier& name, const juce::var& value)
{
    auto& properties = c.getProperties();
    // A missing property always counts as a change. An equal value returns early, so callers can
    // skip repaints that would paint the same thing again.
    if (const auto* old = properties.getVarPointer (name); old != nullptr && *old == value)
        return false;
    properties.set (name, value);
    return true;
}

// showModulationTips adds this on a new line after a knob's baseTip, only while that knob has a
// nonzero modulation range.
const juce::String modulationHint =
    juce::String ("Teal arc: movement range; teal dot: current value; white "
                  "pointer: your setting.\n") +
    juce::String::fromUTF8 ("青色弧線是自動變化的範圍，小光點是現在的位置；白色指標是你設定的位置。");
} // namespace

// The meters read the audition's per-channel peak values for the input pair and the output pair.
// Every route button shares one design rectangle and starts hidden; layoutActivityControls shows
// at most one of them at a time.
void NimbEditor::buildActivityControls()
{
    inputMeter = std::make_unique<NimbStereoMeter> (processor.audition().channelPeaks[NimbAudition::inputLeft],
                                                    processor.audition().channelPeaks[NimbAudition::inputRight], "IN");
    outputMeter = std::make_unique<NimbStereoMeter> (processor.audition().channelPeaks[NimbAudition::outputLeft],
                                                     processor.audition().channelPeaks[NimbAudition::outputRight], "OUT");
    addAndMakeVisible (*inputMeter);
    addAndMakeVisible (*outputMeter);
    place (*inputMeter, { 511, 714, 125, 35 });
    place (*outputMeter, { 647, 714, 125, 35 });

    for (int i = 0; i < (int) routeButtons.size(); ++i)
    {
        auto& b = routeButtons[(size_t) i];
        b.setButtonText ("View target");
        // i is captured by value, so each button opens its own entry in activity->routes.
        addButton (b, "routeTarget" + juce::String (i), {}, { 886, 274, 155, 26 }, [this, i] { openRouteTarget (i); });
        b.setVisible (false);
    }
}

// The order must match the indices of activity->active and moduleTooltip, because
// showActivitySettings pairs buttons[m] with entry m.
std::array<juce::Button*, 10> NimbEditor::moduleButtons() noexcept
{
    return { &navTransform, &sectionButtons[0], &sectionButtons[1], &sectionButtons[2], &navShimmer,
             &navDrift,     &finalButtons[0],   &finalButtons[1],   &finalButtons[2],   &navStutter };
}

void NimbEditor::findActivityControls()
{
    // Clearing first keeps repeated calls from adding duplicates. A destination with no matching
    // child is skipped, and two children with the same name would both be added.
    modulatedKnobs.clear();
    for (const auto& d : destinations)
        for (auto* child : getChildren())
            if (auto* knob = dynamic_cast<juce::Slider*> (child); knob != nullptr && knob->getName() == d.id)
                modulatedKnobs.push_back ({ knob, d.code, d.scale });
}

// Reads activity without a null check, so it needs the activity snapshot to be set before it is
// called.
void NimbEditor::showActivitySettings()
{
    const auto buttons = moduleButtons();
    for (size_t m = 0; m < buttons.size(); ++m)
    {
        buttons[m]->getProperties().set ("module", true);
        if (setProperty (*buttons[m], "active", activity->active[m]))
            buttons[m]->repaint();
        buttons[m]->setTooltip (activity->moduleTooltip ((int) m));
    }

    // The captured length is shown in seconds to two decimals: 96000 samples at 48000 Hz gives
    // "2.00". The sampleRate > 0 test keeps the division safe and falls back to the waiting text.
    const auto& clip = heldClip;
    refreshExport();
    freezeButton.setTooltip (
        nimbTip (clip != nullptr && clip->sampleRate > 0.0
                     ? "Captured " + juce::String ((double) clip->length / clip->sampleRate, 2) +
                           " seconds. Source audio is saved with your project and user presets."
                     : "Freeze captures the recent input. If there is no audio yet, it waits for the "
                       "next processing block."));

    for (size_t i = 0; i < routeButtons.size(); ++i)
    {
        const auto& route = activity->routes[i];
        // Route type 0 means the slot has no route, so its button is disabled.
        routeButtons[i].setEnabled (route.type != 0);
        routeButtons[i].setTooltip (nimbTip ("View " + route.target + " and its modulation range."));
    }
}

bool NimbEditor::takePeaks()
{
    // Exchanging with zero takes the peak and clears it, so each peak is read only once.
    const auto preserve = processor.protectPeak().exchange (0.0f);
    const auto before = preserveLevel;
    // The displayed level falls by a factor of 0.82 per call (1.0 becomes about 0.14 after ten
    // calls), but a higher new peak replaces it at once. It drops straight to zero while the wet
    // signal is not audible.
    preserveLevel = activity->wetAudible ? juce::jmax (preserveLevel * 0.82f, preserve) : 0.0f;
    // Far below a hundredth of a pixel the falling bar is gone: stop there
    // rather than repainting the invisible tail for many seconds.
    if (preserveLevel < 1.0e-5f)
        preserveLevel = 0.0f;
    // A clip flag restarts a 90-call countdown; otherwise the countdown falls by one and stops at
    // zero. While it is positive, the footer shows CLIP.
    clipCountdown = processor.audition().clip.exchange (false) ? 90 : juce::jmax (clipCountdown - 1, 0);
    // Stays true for the whole countdown, so the CLIP text keeps being repainted until it expires.
    return preserveLevel != before || clipCountdown > 0;
}

void NimbEditor::showModulation()
{
    for (const auto& [knob, code, scale] : modulatedKnobs)
    {
        const auto low = activity->modLow[(size_t) code], high = activity->modHigh[(size_t) code];
        const auto v = knob->getValue();
        // Adds the scaled offset to the current knob value, limits the result to the knob's range
        // and returns its position from 0 to 1. On an unskewed 0 to 1 tone knob set to 0.5, a
        // modHigh of 0.4 gives 0.5 + 0.26 = 0.76.
        const auto proportion = [knob = knob, v, scale = scale] (float offset)
        {
            const auto target = juce::jlimit (knob->getMinimum(), knob->getMaximum(), v + (double) (offset * scale));
            return (float) knob->valueToProportionOfLength (target);
        };
        // Each property is set in turn: all four must be up to date.
        auto changed = setProperty (*knob, "modulated", low != 0.0f || high != 0.0f);
        changed = setProperty (*knob, "modLow", proportion (low)) || changed;
        changed = setProperty (*knob, "modHigh", proportion (high)) || changed;
        changed = setProperty (*knob, "modNow", proportion (activity->modNow[(size_t) code])) || changed;
        if (changed)
            knob->repaint();
    }
}

void NimbEditor::showModulationTips()
{
    for (const auto& m : modulatedKnobs)
    {
        // Rebuilt from the stored baseTip each time, so the hint is never appended twice.
        const auto base = m.knob->getProperties()["baseTip"].toString();
        const auto modulated = activity->modLow[(size_t) m.code] != 0.0f || activity->modHigh[(size_t) m.code] != 0.0f;
        m.knob->setTooltip (modulated ? base + "\n" + modulationHint : base);
    }
}

void NimbEditor::openRouteTarget (int route)
{
    if (activity == nullptr)
        return;
    const auto type = activity->routes[(size_t) route].type;
    changeView (
        [type] (NimbViewState& v)
        {
            // Closing everything first leaves only the route's target view open; an unknown type
            // leaves all views closed.
            v.closeAll();
            if (type == 1 || type == 2)
                v.transformOpen = true;
            else if (type == 3)
                v.sectionOpen[2] = true;
            else if (type == 4 || type == 5)
                v.pitchView = type - 4;
            else if (type == 6)
                v.sectionOpen[0] = true;
        });
}

// A button shows only when section 1 (MOTION) is open, the refined mode was last seen, and
// motionTab equals its index plus one, so motionTab 0 shows none.
void NimbEditor::layoutActivityControls()
{
    for (size_t i = 0; i < routeButtons.size(); ++i)
        routeButtons[i].setVisible (viewState.sectionOpen[1] && lastRefined && viewState.motionTab == (int) i + 1);
}

// The checks run in priority order: CLIP, then Bypassed, then level match, then wet solo. With no
// activity snapshot or no state to report, it returns an empty string.
juce::String NimbEditor::footerStatus() const
{
    if (activity == nullptr)
        return {};
    const auto& a = processor.audition();
    if (clipCountdown > 0)
        return "CLIP";
    if (activity->bypassed)
        return "Bypassed";
    if (a.levelMatch.load())
    {
        const auto progress = a.learnProgress.load();
        // While learning, progress 0.456 reads "Learn 46%". From 1.0 on, it shows the applied gain
        // to one decimal place.
        return progress >= 1.0f ? "Matched " + juce::String (a.appliedMatch.load(), 1) + " dB"
                                : "Learn " + juce::String (juce::roundToInt (progress * 100.0f)) + "%";
    }
    if (a.wetSolo.load())
        return "Wet only";
    return {};
}

// Draws nothing when the status is empty. CLIP uses a warm colour while the countdown runs; every
// other status uses haze.
void NimbEditor::paintActivity (juce::Graphics& g)
{
    const auto status = footerStatus();
    if (status.isNotEmpty())
        text (g, status, { 399, 720, 108, 24 }, 11.0f,
              clipCountdown > 0 ? juce::Colour (0xffffb39d) : NimbPalette::haze);
}
