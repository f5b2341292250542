// The detail panels' controls: built once, shown per open view, mode and
// tab, and enabled by their sync switches and the rhythm mode.
#include "NimbEditor.h"

#include "../engine/NimbRhythm.h"
#include "NimbCaption.h"
#include "text/NimbTooltips.h"

namespace
{
using Box = juce::Rectangle<int>;

// The Flow wave order must stay Sine, Triangle, Wander, since flowWave in the paint code draws
// wave 1 as a triangle and wave 2 as the irregular line.
const juce::StringArray motionShapes{ "Sine", "Triangle", "Rise", "Fall", "Square" };
const juce::StringArray flowWaves{ "Sine", "Triangle", "Wander" };
const juce::StringArray tremoloWaves{ "Sine", "Triangle", "Soft Square" };
const juce::StringArray shimmerIntervals{ "+7 / Fifth", "+12 / Octave", "+19 / Octave + fifth" };
const juce::StringArray filterTypes{ "Low-pass", "High-pass" };
const juce::StringArray panShapes{ "Sine", "Triangle" };

/** (switch parameter, knob, division box): Sync on gives the box, off the knob. */
struct SyncPair
{
    const char* sync;
    const char* knob;
    const char* division;
};
// findSyncedControls matches the knob and division strings against child component names, so they
// must equal the ids the controls are built with.
constexpr SyncPair syncPairs[]{ { "sync", "motionRate", "division" },
                                { "flow1Sync", "flow1Rate", "flow1Division" },
                                { "flow2Sync", "flow2Rate", "flow2Division" },
                                { "filterSync", "filterRate", "filterDivision" },
                                { "echoSync", "echoTime", "echoDivision" },
                                { "panSync", "panRate", "panDivision" },
                                { "stutterSync", "stutterRate", "stutterDivision" } };
} // namespace

// The vector of unique_ptrs owns each control for the editor's lifetime. The returned reference
// stays valid as the vector grows, because only the pointer moves.
template <typename Type> Type& NimbEditor::own()
{
    detailControls.push_back (std::make_unique<Type>());
    return static_cast<Type&> (*detailControls.back());
}

// The predicate is stored, not called. layoutDetailPanels evaluates every stored predicate on each
// layout to set visibility.
void NimbEditor::showWhen (juce::Component& c, Box bounds, std::function<bool()> shown)
{
    place (c, bounds);
    detailVisibility.emplace_back (&c, std::move (shown));
}

// Percent knobs ignore the suffix. updateText redraws the current value so the suffix appears at
// once.
juce::Slider& NimbEditor::panelKnob (const juce::String& id, bool percent, const char* suffix, const char* tip,
                                     Box bounds, std::function<bool()> shown)
{
    auto& knob = own<juce::Slider>();
    addKnob (knob, id, tip, percent);
    if (!percent)
    {
        knob.setTextValueSuffix (suffix);
        knob.updateText();
    }
    showWhen (knob, bounds, std::move (shown));
    return knob;
}

// Builds a knob and its caption for the Original-mode layouts. The knob box is 170 px wide at y
// 287, with the label just above it. A null suffix means a percentage knob with a wider 90 x 22
// value box.
void NimbEditor::shortKnob (const juce::String& id, const char* label, const char* suffix, int x,
                            std::function<bool()> shown)
{
    auto& knob = own<juce::Slider>();
    if (suffix != nullptr)
        detail (knob, id, label, suffix);
    else // shown as a percentage
    {
        addKnob (knob, id, label, true);
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 90, 22);
    }
    showWhen (knob, { x, 287, 170, 130 }, shown);
    // shown is copied into showWhen above and only then moved here. Moving it first would leave
    // the knob with an empty predicate.
    panelLabel (label, { x, 274, 170, 24 }, std::move (shown));
}

// Captions are not tied to a parameter, so they are added to the editor here. The NimbCaption
// itself stays owned by detailControls.
void NimbEditor::panelLabel (const juce::String& text, Box bounds, std::function<bool()> shown)
{
    detailControls.push_back (std::make_unique<NimbCaption> (text));
    addAndMakeVisible (*detailControls.back());
    showWhen (*detailControls.back(), bounds, std::move (shown));
}

juce::ComboBox& NimbEditor::panelChoice (const juce::String& id, const juce::StringArray& items, Box bounds,
                                         std::function<bool()> shown)
{
    auto& box = own<juce::ComboBox>();
    attachChoice (box, id, items);
    showWhen (box, bounds, std::move (shown));
    return box;
}

juce::Button& NimbEditor::panelToggle (const juce::String& id, const char* text, Box bounds,
                                       std::function<bool()> shown)
{
    auto& toggle = own<juce::ToggleButton>();
    toggle.setButtonText (text);
    attachButton (toggle, id);
    showWhen (toggle, bounds, std::move (shown));
    return toggle;
}

// Registering the button in onButtons lets refreshDetailPanels relabel it On or Off from its
// toggle state.
juce::TextButton& NimbEditor::panelOnButton (const juce::String& id, Box bounds, std::function<bool()> shown)
{
    auto& button = own<juce::TextButton>();
    attachButton (button, id);
    onButtons.push_back (&button);
    showWhen (button, bounds, std::move (shown));
    return button;
}

// Tabs are placed through addButton, so their predicate is appended directly rather than through
// showWhen. A click runs select, then resized and repaint, so layout and painting reflect the new
// tab immediately.
void NimbEditor::panelTab (const juce::String& name, const char* text, const char* tip, Box bounds,
                           std::function<void()> select, std::function<bool()> shown)
{
    auto& tab = own<juce::TextButton>();
    tab.setButtonText (text);
    addButton (tab, name, tip, bounds,
               [this, select]
               {
                   select();
                   resized();
                   repaint();
               });
    detailVisibility.emplace_back (&tab, std::move (shown));
}

// Several ids are built more than once for different layouts, such as predelay, shape, sync and
// shimmerFeedback, so more than one child can carry the same name.
void NimbEditor::buildDetailPanels()
{
    buildTransformPanel();
    buildSectionPanels();
    buildMotionPanel();
    buildPitchPanels();
    buildFinalPanels();
    buildRhythmPanel();
}

// Six columns, 132 px apart from x 275. Columns 3 to 5 (Shape, Position, Preserve) go into
// refinedOnly, which refreshDetailPanels disables outside Refined; the first three stay enabled in
// both modes.
void NimbEditor::buildTransformPanel()
{
    auto open = [this] { return viewState.transformOpen; };
    struct Column
    {
        const char* label;
        const char* id;
        const char* tip;
    };
    const Column columns[]{
        { "FRAGMENT SIZE", "grainLength",
          "Fragment duration relative to Transform. Shorter fragments soften recognizable repeats." },
        { "TIME SPREAD", "grainSpread",
          "Random look-back range. Lower values reduce the extra echo-like time scatter." },
        { "OVERLAP", "grainDensity", "Fragment overlap. Higher values produce a denser continuous cloud." },
        { "SHAPE", "grainShape", "Soft, broad grain envelopes to focused, pointed fragments." },
        { "POSITION", "grainPosition", "Explore older audio in the four-second capture. Also works while frozen." },
        { "PRESERVE", "transient",
          "Protect new foreground attacks without ducking reverb tails. Slow sustained changes are ignored. Refined "
          "mode only." },
    };
    for (int i = 0; i < 6; ++i)
    {
        const auto x = 275 + 132 * i;
        // The value boxes end clear above the hint line at y 421.
        panelLabel (columns[i].label, { x, 276, 128, 24 }, open);
        auto& knob = panelKnob (columns[i].id, true, "", columns[i].tip, { x, 298, 128, 116 }, open);
        if (i >= 3)
            refinedOnly.push_back (&knob);
    }
}

void NimbEditor::buildSectionPanels()
{
    auto shortSpace = [this] { return viewState.sectionOpen[0] && !lastRefined; };
    shortKnob ("predelay", "Pre-delay", " ms", 304, shortSpace);
    shortKnob ("decay", "Tail bias", nullptr, 558, shortSpace); // -35 % to +15 %, as the manual gives it
    shortKnob ("width", "Stereo width", nullptr, 812, shortSpace);

    auto shortMotion = [this] { return viewState.sectionOpen[1] && !lastRefined; };
    shortKnob ("motionRate", "Free speed", " Hz", 500, shortMotion);
    shortKnob ("motionPhase", "Start phase", " deg", 685, shortMotion);
    shortKnob ("stereoPhase", "Stereo phase", " deg", 870, shortMotion);
    panelLabel ("WAVEFORM", { 282, 277, 181, 24 }, shortMotion);
    panelChoice ("shape", motionShapes, { 282, 305, 181, 30 }, shortMotion);
    panelToggle ("sync", "Sync", { 282, 365, 72, 28 }, shortMotion);
    panelChoice ("division", NimbRhythm::motionNames, { 360, 365, 103, 28 }, shortMotion);

    // Tone has no Original/Refined split, so its knobs appear whenever the section is open.
    auto tone = [this] { return viewState.sectionOpen[2]; };
    shortKnob ("lowCut", "Low cut", " Hz", 304, tone);
    shortKnob ("highCut", "High-cut ceiling", " Hz", 558, tone);
    shortKnob ("drive", "Saturation", " dB", 812, tone);

    // Refined Space: Room and Swell / Duck tabs.
    auto spaceTab = [this] (int tab)
    { return [this, tab] { return viewState.sectionOpen[0] && lastRefined && viewState.spaceTab == tab; }; };
    auto anySpaceTab = [this] { return viewState.sectionOpen[0] && lastRefined; };
    // The names spaceTab0 and spaceTab1 are the ones layoutDetailPanels looks up to mark the
    // selected tab.
    panelTab (
        "spaceTab0", "Room", "Room settings.", { 280, 276, 128, 25 }, [this] { viewState.spaceTab = 0; }, anySpaceTab);
    panelTab (
        "spaceTab1", "Swell / Duck", "Swell and ducking settings.", { 416, 276, 128, 25 },
        [this] { viewState.spaceTab = 1; }, anySpaceTab);

    struct Column
    {
        const char* label;
        const char* id;
        bool percent;
        const char* suffix;
        const char* tip;
    };
    const Column room[]{
        { "PRE-DELAY", "predelay", false, " ms", "Pre-delay" },
        { "DECAY", "spaceTail", false, " s",
          "Nominal low-frequency decay to -60 dB. Damping shortens the upper tail." },
        { "SIZE", "spaceSize", true, "", "Acoustic size, independent of decay time." },
        { "WIDTH", "width", true, "", "Stereo width" },
        { "DAMPING", "spaceDamping", false, " Hz", "High-frequency damping inside the reverb." },
        { "DIFFUSION", "spaceDiffusion", true, "", "Spread reflections from open to dense." },
    };
    for (int i = 0; i < 6; ++i)
    {
        const auto x = 275 + 132 * i;
        panelLabel (room[i].label, { x, 310, 128, 23 }, spaceTab (0));
        panelKnob (room[i].id, room[i].percent, room[i].suffix, room[i].tip, { x, 329, 128, 120 }, spaceTab (0));
    }
    const Column swell[]{
        { "SWELL", "spaceSwell", false, " ms", "Spread the reverb onset over time without resetting existing tails." },
        { "DUCKING", "spaceDuck", true, "",
          "Reduce the reverb while the input is playing; let the tail return between notes." },
        { "RELEASE", "spaceRelease", false, " ms", "Time for the ducked tail to return." },
    };
    // Three wider columns, 140 px apart from x 280, for the Swell / Duck tab.
    for (int i = 0; i < 3; ++i)
    {
        const auto x = 280 + 140 * i;
        panelLabel (swell[i].label, { x, 310, 130, 23 }, spaceTab (1));
        panelKnob (swell[i].id, swell[i].percent, swell[i].suffix, swell[i].tip, { x, 329, 130, 120 }, spaceTab (1));
    }
}

void NimbEditor::buildMotionPanel()
{
    auto tab = [this] (int t)
    { return [this, t] { return viewState.sectionOpen[1] && lastRefined && viewState.motionTab == t; }; };
    auto anyTab = [this] { return viewState.sectionOpen[1] && lastRefined; };
    const char* tabTexts[]{ "Volume", "Flow I", "Flow II", "Follow" };
    const char* tabTips[]{ "Volume movement settings.", "Flow modulation settings.", "Flow modulation settings.",
                           "Follow dynamics settings." };
    // Tab indexes match motionHint and paintMotionTabs: 1 and 2 are the Flows and 3 is Follow. The
    // names motionTab0 to motionTab3 are looked up by layoutDetailPanels.
    for (int t = 0; t < 4; ++t)
        panelTab (
            "motionTab" + juce::String (t), tabTexts[t], tabTips[t], { 280 + 120 * t, 276, 112, 25 },
            [this, t] { viewState.motionTab = t; }, anyTab);

    // Volume.
    panelLabel ("WAVEFORM", { 280, 310, 184, 23 }, tab (0));
    const char* volumeLabels[]{ "FREE RATE", "START PHASE", "STEREO PHASE", "VOLUME DEPTH" };
    for (int i = 0; i < 4; ++i)
        panelLabel (volumeLabels[i], { 490 + 142 * i, 310, 128, 23 }, tab (0));
    panelChoice ("shape", motionShapes, { 280, 337, 184, 28 }, tab (0));
    panelToggle ("sync", "Sync", { 280, 389, 72, 28 }, tab (0));
    panelChoice ("division", NimbRhythm::motionNames, { 360, 389, 104, 28 }, tab (0));
    panelKnob ("motionRate", false, " Hz", "Free speed", { 490, 329, 128, 120 }, tab (0));
    panelKnob ("motionPhase", false, " deg", "Start phase", { 632, 329, 128, 120 }, tab (0));
    panelKnob ("stereoPhase", false, " deg", "Stereo phase", { 774, 329, 128, 120 }, tab (0));
    panelKnob ("motionBreath", true, "",
               "Amount of traditional volume breathing within Motion. Flow and Follow remain independent.",
               { 916, 329, 128, 120 }, tab (0));

    // Flow I and Flow II.
    for (int f = 1; f <= 2; ++f)
    {
        const juce::String prefix ("flow" + juce::String (f));
        const auto shown = tab (f);
        panelLabel ("DESTINATION", { 280, 309, 184, 23 }, shown);
        panelLabel ("MOVEMENT", { 280, 367, 184, 23 }, shown);
        panelLabel ("FREE RATE", { 490, 310, 130, 23 }, shown);
        panelLabel ("DEPTH / +/-100%", { 632, 310, 130, 23 }, shown);
        panelChoice ((prefix + "Target"), NimbActivity::targetNames(), { 280, 334, 184, 29 }, shown);
        panelChoice ((prefix + "Wave"), flowWaves, { 280, 393, 184, 29 }, shown);
        panelKnob ((prefix + "Rate"), false, " Hz", "Slow modulation speed, active when Sync is off.",
                   { 490, 329, 130, 120 }, shown);
        panelKnob ((prefix + "Depth"), true, "",
                   "Depth ranges from -100% to +100%. Effective depth = Depth x the main Motion amount. Negative "
                   "depth reverses movement.",
                   { 632, 329, 130, 120 }, shown);
        // The Sync and Division ids here appear in syncPairs, so they toggle each other's enabled
        // state with the Rate knob.
        panelToggle ((prefix + "Sync"), "Sync", { 797, 405, 70, 28 }, shown);
        panelChoice ((prefix + "Division"), NimbRhythm::motionNames, { 868, 405, 180, 28 }, shown);
    }

    // Follow.
    panelLabel ("DESTINATION", { 280, 326, 184, 23 }, tab (3));
    const char* followLabels[]{ "DEPTH", "ATTACK", "RELEASE", "SENSITIVITY" };
    for (int i = 0; i < 4; ++i)
        panelLabel (followLabels[i], { 490 + 142 * i, 310, 128, 23 }, tab (3));
    panelChoice ("followTarget", NimbActivity::targetNames(), { 280, 353, 184, 30 }, tab (3));
    panelKnob ("followDepth", true, "",
               "Depth x main Motion x input-follow level sets the actual movement. 100% still follows Motion. "
               "Sensitivity adapts quiet input; negative depth reverses direction.",
               { 490, 329, 128, 120 }, tab (3));
    panelKnob ("followAttack", false, " ms", "Response to a new attack.", { 632, 329, 128, 120 }, tab (3));
    panelKnob ("followRelease", false, " ms", "How slowly the movement settles after a note.", { 774, 329, 128, 120 },
               tab (3));
    panelKnob ("followSensitivity", false, " dB", "Adjust the follower to the input level.", { 916, 329, 128, 120 },
               tab (3));
}

// The Refined and Original layouts both bind shimmerInterval, shimmerFeedback and shimmerDamping;
// lastRefined decides which copy is visible.
void NimbEditor::buildPitchPanels()
{
    auto refined = [this] { return viewState.pitchView == 0 && lastRefined; };
    auto original = [this] { return viewState.pitchView == 0 && !lastRefined; };
    const char* feedbackTip = "Regeneration of the pitched cloud; bounded at 70%.";
    const char* dampingTip = "High frequency damping in the shimmer loop.";

    panelLabel ("INTERVAL", { 280, 294, 184, 24 }, refined);
    const char* labels[]{ "FEEDBACK", "DAMPING", "SILK", "LOW CUT" };
    for (int i = 0; i < 4; ++i)
        panelLabel (labels[i], { 490 + 142 * i, 276, 128, 24 }, refined);
    panelChoice ("shimmerInterval", shimmerIntervals, { 280, 330, 184, 30 }, refined);
    // The value boxes end clear above the hint line at y 421.
    panelKnob ("shimmerFeedback", true, "", feedbackTip, { 490, 298, 128, 116 }, refined);
    panelKnob ("shimmerDamping", false, " Hz", dampingTip, { 632, 298, 128, 116 }, refined);
    panelKnob ("shimmerSilk", true, "", "Soften upper harmonics and spread the pitched return into a diffuse glow.",
               { 774, 298, 128, 116 }, refined);
    panelKnob ("shimmerLow", false, " Hz", "Remove low-frequency buildup before pitch shifting.",
               { 916, 298, 128, 116 }, refined);

    panelLabel ("INTERVAL", { 291, 285, 210, 24 }, original);
    panelLabel ("FEEDBACK", { 560, 274, 170, 24 }, original);
    panelLabel ("DAMPING", { 814, 274, 170, 24 }, original);
    panelChoice ("shimmerInterval", shimmerIntervals, { 291, 323, 210, 31 }, original);
    panelKnob ("shimmerFeedback", true, "", feedbackTip, { 560, 287, 170, 130 }, original);
    panelKnob ("shimmerDamping", false, " Hz", dampingTip, { 814, 287, 170, 130 }, original);

    // Drift has no mode split and shows whenever pitch view 1 is selected.
    auto drift = [this] { return viewState.pitchView == 1; };
    const char* driftLabels[]{ "RATE", "WANDER", "STEREO" };
    for (int i = 0; i < 3; ++i)
        panelLabel (driftLabels[i], { 304 + 254 * i, 274, 170, 24 }, drift);
    panelKnob ("driftRate", false, " Hz", "Speed of the slow pitch wander.", { 304, 287, 170, 130 }, drift);
    panelKnob ("driftRandom", true, "", "Blend a regular wave into organic multi-wave wander.", { 558, 287, 170, 130 },
               drift);
    panelKnob ("driftStereo", true, "", "Difference between left and right pitch movement.", { 812, 287, 170, 130 },
               drift);
}

void NimbEditor::buildFinalPanels()
{
    struct Knob
    {
        const char* label;
        const char* id;
        bool percent;
        const char* suffix;
        const char* tip;
    };
    struct Effect
    {
        const char* on;
        const char* sync;
        const char* division;
        std::vector<Knob> knobs;
    };
    // The effect order gives finalView 0, 1 and 2, matching the titles in paintDetailPanel.
    const Effect effects[]{
        { "filterOn",
          "filterSync",
          "filterDivision",
          { { "CUTOFF", "filterCutoff", false, " Hz", "Filter cutoff frequency for the full mixed signal." },
            { "RESONANCE", "filterResonance", false, "", "Filter resonance (Q)." },
            { "MOD DEPTH", "filterDepth", false, " oct", "Filter movement depth in octaves." },
            { "FREE RATE", "filterRate", false, " Hz", "Free filter movement speed." } } },
        { "echoOn",
          "echoSync",
          "echoDivision",
          { { "FREE TIME", "echoTime", false, " ms", "Free echo time. Time changes glide smoothly." },
            { "FEEDBACK", "echoFeedback", true, "", "Soft echo regeneration." },
            { "DAMPING", "echoDamping", false, " Hz", "Echo high-frequency damping." },
            { "MIX", "echoMix", true, "", "Dry / echo mix." } } },
        { "panOn",
          "panSync",
          "panDivision",
          { { "FREE RATE", "panRate", false, " Hz", "Free stereo movement speed." },
            { "WIDTH", "panDepth", true, "", "Stereo movement width; zero stays centred." } } },
    };
    for (int e = 0; e < 3; ++e)
    {
        // e is captured by value, so each effect's controls appear only when its own finalView is
        // selected.
        auto shown = [this, e] { return viewState.finalView == e; };
        const auto& finalEffect = effects[e];
        panelOnButton (finalEffect.on, { 282, 290, 165, 30 }, shown);
        panelToggle (finalEffect.sync, "Sync", { 282, 335, 72, 28 }, shown);
        // Final effects take their divisions from the stutter list, not the motion list.
        panelChoice (finalEffect.division, NimbRhythm::stutterNames, { 360, 335, 103, 28 }, shown);
        for (size_t k = 0; k < finalEffect.knobs.size(); ++k)
        {
            const auto& knob = finalEffect.knobs[k];
            // Knobs run 142 px apart from x 480: four for Filter and Echo, two for Auto Pan.
            const auto x = 480 + 142 * (int) k;
            panelLabel (knob.label, { x, 274, 128, 22 }, shown);
            panelKnob (knob.id, knob.percent, knob.suffix, knob.tip, { x, 289, 128, 128 }, shown);
        }
        // One slot below the Sync row holds each effect's own extra control.
        const Box extra{ 282, 381, 181, 28 };
        if (e == 0)
            panelChoice ("filterType", filterTypes, extra, shown);
        else if (e == 1)
            panelToggle ("echoPingPong", "Ping-pong", extra, shown);
        else
            panelChoice ("panShape", panShapes, extra, shown);
    }
}

void NimbEditor::buildRhythmPanel()
{
    auto open = [this] { return viewState.rhythmOpen; };
    auto slices = [this] { return viewState.rhythmOpen && !lastTremolo; };
    auto tremolo = [this] { return viewState.rhythmOpen && lastTremolo; };

    panelOnButton ("stutterOn", { 281, 285, 140, 28 }, open);

    rhythmMode.setName ("rhythmMode");
    // Item IDs are not in display order: Tremolo is 3, Repeat 1 and Gate 2. refreshDetailPanels
    // picks 3 when tremolo is enabled and otherwise stutterMode + 1, so Repeat is mode 0 and Gate
    // is mode 1.
    rhythmMode.addItem ("Tremolo", 3);
    rhythmMode.addItem ("Repeat", 1);
    rhythmMode.addItem ("Gate", 2);
    rhythmMode.setTooltip (nimbTip ("Choose Tremolo, Repeat or Gate."));
    rhythmMode.onChange = [this]
    {
        // ID 0 means nothing is selected, so the processor is left alone, but refresh still runs.
        if (rhythmMode.getSelectedId() >= 1)
            processor.setRhythmMode (rhythmMode.getSelectedId());
        refresh();
    };
    addAndMakeVisible (rhythmMode);
    // rhythmMode is a member rather than owned by detailControls, yet its visibility still goes
    // through detailVisibility.
    showWhen (rhythmMode, { 281, 320, 140, 27 }, open);

    // pitchLock and repeatsKnob are kept as pointers so refreshDetailPanels can enable them in
    // Repeat mode only. They are visible only in the slice modes, not in Tremolo.
    pitchLock = &panelToggle ("stutterPitchLock", "Pitch Lock", { 281, 354, 175, 25 }, slices);
    pitchLock->setTooltip (
        nimbTip ("Repeat at original playback speed with a minimum 200 ms capture. Reduces pitched short-loop "
                 "resonance. Very fast gating can still colour the sound."));
    // Sync, division, rate and depth show in every rhythm mode.
    panelToggle ("stutterSync", "Sync", { 281, 380, 73, 28 }, open);
    panelChoice ("stutterDivision", NimbRhythm::stutterNames, { 360, 380, 112, 28 }, open);

    panelLabel ("FREE HZ", { 478, 270, 106, 22 }, open);
    panelKnob ("stutterRate", false, " Hz", "Free frequency: 0.1 to 200 Hz. Active when Sync is off.",
               { 478, 292, 106, 132 }, open);
    panelLabel ("DEPTH", { 595, 270, 106, 22 }, open);
    panelKnob ("stutterDepth", true, "", "Blend the stutter with the incoming sound.", { 595, 292, 106, 132 }, open);
    panelLabel ("GATE LENGTH", { 712, 270, 106, 22 }, slices);
    panelKnob ("stutterDuty", true, "", "Fraction of each cycle allowed through.", { 712, 292, 106, 132 }, slices);
    panelLabel ("EDGE", { 829, 270, 106, 22 }, slices);
    panelKnob ("stutterEdge", false, " ms", "Smooth each slice edge to reduce clicks.", { 829, 292, 106, 132 }, slices);
    panelLabel ("REPEATS", { 946, 270, 106, 22 }, slices);
    repeatsKnob =
        &panelKnob ("stutterRepeats", false, "", "Repeat cycles before capturing a fresh slice. Repeat mode only.",
                    { 946, 292, 106, 132 }, slices);

    panelLabel ("WAVEFORM", { 766, 307, 235, 25 }, tremolo);
    panelChoice ("tremoloWave", tremoloWaves, { 766, 339, 235, 31 }, tremolo);
}

void NimbEditor::layoutDetailPanels()
{
    // Every predicate is called, so visibility follows the current viewState, lastRefined and
    // lastTremolo.
    for (auto& [control, shown] : detailVisibility)
        control->setVisible (shown());
    // Tabs are marked selected without notification, so their click callbacks do not fire.
    for (int t = 0; t < 2; ++t)
        if (auto* tab = findChild ("spaceTab" + juce::String (t)))
            static_cast<juce::Button*> (tab)->setToggleState (viewState.spaceTab == t, juce::dontSendNotification);
    for (int t = 0; t < 4; ++t)
        if (auto* tab = findChild ("motionTab" + juce::String (t)))
            static_cast<juce::Button*> (tab)->setToggleState (viewState.motionTab == t, juce::dontSendNotification);
}

// Each pair scans every child. A name built twice, such as motionRate or division, adds two
// entries tied to the same sync value. The flag records whether the child is the division box.
// Called before the controls exist, it finds nothing.
void NimbEditor::findSyncedControls()
{
    syncedControls.clear();
    for (const auto& pair : syncPairs)
        for (auto* child : getChildren())
            if (child->getName() == pair.knob || child->getName() == pair.division)
                syncedControls.push_back ({ processor.parameters().getRawParameterValue (pair.sync), child,
                                            child->getName() == pair.division });
}

void NimbEditor::refreshDetailPanels()
{
    for (const auto& [sync, control, whenSynced] : syncedControls)
        control->setEnabled ((sync->load() > 0.5f) == whenSynced);

    const auto tremolo = processor.parameterValue ("tremoloEnabled") > 0.5f;
    // Repeat mode is stutterMode below 0.5, i.e. mode 0.
    const auto repeat = processor.parameterValue ("stutterMode") < 0.5f;
    rhythmMode.setSelectedId (tremolo ? 3 : (int) processor.parameterValue ("stutterMode") + 1,
                              juce::dontSendNotification);
    // These pointers are set only in buildRhythmPanel, so the panels must be built before any
    // refresh.
    repeatsKnob->setEnabled (repeat);
    pitchLock->setEnabled (repeat);
    for (auto* knob : refinedOnly)
        knob->setEnabled (lastRefined);
    for (auto* button : onButtons)
    {
        const auto on = button->getToggleState();
        // The rhythm switch reads Rhythm On/Off; every other on button reads Effect On/Off.
        button->setButtonText (button->getName() == "stutterOn" ? (on ? "Rhythm On" : "Rhythm Off")
                                                                : (on ? "Effect On" : "Effect Off"));
    }
    // Re-layout and repaint only when the mode flips, since the slice controls, tremolo waveform
    // and heading text swap.
    if (tremolo != lastTremolo)
    {
        lastTremolo = tremolo;
        resized();
        repaint();
    }
}

// Linear search that returns the first child with the name, or nullptr if none matches.
juce::Component* NimbEditor::findChild (const juce::String& name)
{
    for (auto* child : getChildren())
        if (child->getName() == name)
            return child;
    return nullptr;
}
