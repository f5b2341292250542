/*
 * Tests that NimbActivity, a snapshot built from a NimbProcessor's parameter values and audition
 * flags, reports why each modulation route is still, how far each destination can move, which
 * modules are active and what their tooltips say. The later cases check how NimbEditor turns that
 * snapshot into knob overlays, a footer status and route buttons. Each case builds a fresh
 * processor, writes parameters through set and the audition() flags, and then either constructs
 * the snapshot or calls timerCallback. The editor cases call timerCallback directly after every
 * change and before reading what the editor shows.
 */
#include "NimbEditorTestHelpers.h"

#include "editor/NimbActivity.h"

// The activity snapshot is built from the processor alone, so these tests
// need no window; the editor cases below check what the user then sees.
namespace
{
// Applies the pairs in order through setValue, so a later pair for the same ID overrides an
// earlier one; RouteStatusFollowsTheRuleOrder relies on this to lay each case over a common
// baseline.
void set (NimbProcessor& p, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, value] : values)
        p.setValue (id, value);
}

// The English first line a shaping module's tooltip carries when the wet branch is muted by Mix at
// zero.
const juce::String mixHint = "Turn up Mix to hear the sound-shaping effects. Click to view details.";

// Tooltips hold the English text, a newline, then the Chinese text; this keeps only the part
// before the first newline, or the whole string if it has none.
juce::String english (const juce::String& tip)
{
    return tip.upToFirstOccurrenceOf ("\n", false, false);
}
} // namespace

// The first rule that applies names the reason a route does not move.
TEST (NimbActivity, RouteStatusFollowsTheRuleOrder)
{
    // values are laid over the baseline; an empty status means route 0 moves, and the test then
    // expects ok to be true.
    struct Case
    {
        std::initializer_list<std::pair<const char*, float>> values;
        bool bypass;
        const char* status;
    };
    // Each case trips one rule while the earlier rules pass. The first case shows the order:
    // refined at 0 with Bypass on reports "Refined mode only", not "Paused by Bypass". Targets 4
    // and 6 report "Space at zero" with Space at 0, while target 5 does not.
    const Case cases[]{
        { { { "refined", 0.0f } }, true, "Refined mode only" },
        { {}, true, "Paused by Bypass" },
        { { { "mix", 0.0f } }, false, "Wet branch muted" },
        { { { "flow1Target", 0.0f } }, false, "No destination" },
        { { { "flow1Depth", 0.0f } }, false, "Depth at zero" },
        { { { "motion", 0.0f } }, false, "Depth at zero" },
        { { { "transform", 0.0f } }, false, "Transform at zero" },
        { { { "transform", 0.0f }, { "freeze", 1.0f } }, false, "" }, // held audio still plays
        { { { "flow1Target", 4.0f }, { "space", 0.0f } }, false, "Space at zero" },
        { { { "flow1Target", 6.0f }, { "space", 0.0f } }, false, "Space at zero" },
        { { { "flow1Target", 5.0f }, { "space", 0.0f } }, false, "" },
        { {}, false, "" },
    };
    for (const auto& c : cases)
    {
        NimbProcessor p;
        // The baseline gives route 0 destination 1, depth 0.5 and Motion 1, so the last case, with
        // no overrides, reports no status.
        set (p, { { "flow1Target", 1.0f }, { "flow1Depth", 0.5f }, { "motion", 1.0f } });
        set (p, c.values);
        p.audition().bypass = c.bypass;
        const NimbActivity a (p);
        EXPECT_EQ (a.routes[0].status, juce::String (c.status)) << c.status;
        // ok must be exactly the inverse of having a status, for every case.
        EXPECT_EQ (a.routes[0].ok, juce::String (c.status).isEmpty()) << c.status;
    }
}

// A Flow swings both ways whatever the sign of its depth; Follow only the way
// its depth points. Two routes on one destination add up.
TEST (NimbActivity, ModulationRangesPerRouteKind)
{
    NimbProcessor p;
    // Motion 1 with depth -0.5 gives Flow 1 the range -0.5 to 0.5 on Tone (3). Follow, also at
    // -0.5, gives Drift (5) -0.5 to 0, reaching only the way its depth points.
    set (p, { { "motion", 1.0f },
              { "flow1Target", 3.0f },
              { "flow1Depth", -0.5f },
              { "followTarget", 5.0f },
              { "followDepth", -0.5f } });
    NimbActivity a (p);
    EXPECT_FLOAT_EQ (a.modLow[3], -0.5f);
    EXPECT_FLOAT_EQ (a.modHigh[3], 0.5f);
    EXPECT_FLOAT_EQ (a.modLow[5], -0.5f);
    EXPECT_FLOAT_EQ (a.modHigh[5], 0.0f);
    EXPECT_EQ (a.routes[0].target, "Tone");
    EXPECT_EQ (a.routes[2].target, "Drift");

    // Flow 2 adds ±0.25 on the same destination, so Tone's range becomes -0.75 to 0.75.
    // Destination 0 has no route and stays at 0.
    set (p, { { "flow2Target", 3.0f }, { "flow2Depth", 0.25f } });
    const NimbActivity both (p);
    EXPECT_FLOAT_EQ (both.modLow[3], -0.75f);
    EXPECT_FLOAT_EQ (both.modHigh[3], 0.75f);
    EXPECT_EQ (both.modLow[0], 0.0f);
}

// Mix at zero in Refined mode without Wet solo: nothing of the wet branch is
// audible, every route says so and the shaping modules hint at Mix.
TEST (NimbActivity, MixAtZeroMutesTheWetBranch)
{
    NimbProcessor p;
    set (p, { { "mix", 0.0f },
              { "flow1Target", 3.0f },
              { "flow2Target", 5.0f },
              { "followTarget", 1.0f },
              { "shimmer", 0.5f },
              { "drift", 10.0f } });
    p.modulationTotals()[3] = 0.4f;
    const NimbActivity a (p);
    EXPECT_FALSE (a.wetAudible);
    for (const auto& r : a.routes)
        EXPECT_EQ (r.status, "Wet branch muted");
    // Walks the module indices from space to drift. Tone is also inactive, but it is not expected
    // to carry the Mix hint.
    for (int m = NimbActivity::space; m <= NimbActivity::drift; ++m)
    {
        EXPECT_FALSE (a.active[(size_t) m]) << m;
        if (m != NimbActivity::tone)
            EXPECT_EQ (english (a.moduleTooltip (m)), mixHint) << m;
    }
    EXPECT_EQ (a.modNow[3], 0.0f);
    // Compared against a value-initialised array: every destination's upper range is zero.
    EXPECT_EQ (a.modHigh, (std::array<float, 7>{}));

    p.audition().wetSolo = true; // Wet solo makes the branch audible again
    EXPECT_TRUE (NimbActivity (p).wetAudible);
}

// Each silent module explains why, in English and Chinese.
TEST (NimbActivity, ModuleTooltipsExplainSilence)
{
    // module is a NimbActivity index; english is the expected first tooltip line.
    struct Case
    {
        std::initializer_list<std::pair<const char*, float>> values;
        bool bypass;
        int module;
        const char* english;
    };
    const Case cases[]{
        { { { "space", 0.0f } },
          false,
          NimbActivity::space,
          "Turn up the Space knob to add reverb. Click to fine-tune it." },
        { { { "motion", 0.0f } },
          false,
          NimbActivity::motion,
          "Turn up Motion; add Volume Depth or a Flow / Follow destination for movement." },
        { { { "space", 0.0f }, { "shimmer", 0.5f } },
          false,
          NimbActivity::shimmer,
          "Turn up Space and Shimmer to hear the pitched glow. Click to fine-tune it." },
        { {}, false, NimbActivity::shimmer, "Turn up the Shimmer knob to add pitched glow. Click to fine-tune it." },
        { {}, false, NimbActivity::drift, "Turn up the Drift knob to add slow pitch wander. Click to fine-tune it." },
        { {}, true, NimbActivity::drift, "Turn off Bypass to hear the effects. Click to view details." },
        { {}, true, NimbActivity::tone, "Turn off Bypass to hear the effects. Click to view details." },
        { {}, false, NimbActivity::tone, "Click to view details." },
        { { { "drift", 5.0f } }, false, NimbActivity::drift, "Click to view details." },
        { { { "mix", 0.0f } }, false, NimbActivity::transform, "Click to view details." },
        { {}, true, NimbActivity::filter, "Click to view details." },
    };
    for (const auto& c : cases)
    {
        NimbProcessor p;
        set (p, c.values);
        p.audition().bypass = c.bypass;
        const auto tip = NimbActivity (p).moduleTooltip (c.module);
        EXPECT_EQ (english (tip), juce::String (c.english)) << c.english;
        // Every tooltip must also carry a non-empty second part after the newline.
        EXPECT_TRUE (tip.fromFirstOccurrenceOf ("\n", false, false).isNotEmpty()) << c.english;
    }
}

// Filter, auto-pan and rhythm count as active with their switch on and an amount above zero, even
// with Mix at zero. Echo stays inactive because echoMix is 0. hostBypassed is a separate flag from
// bypass, and it turns the filter off.
TEST (NimbActivity, FinalEffectsNeedTheirSwitchAndAmount)
{
    NimbProcessor p;
    set (p, { { "filterOn", 1.0f },
              { "echoOn", 1.0f },
              { "echoMix", 0.0f },
              { "panOn", 1.0f },
              { "panDepth", 0.5f },
              { "stutterOn", 1.0f },
              { "stutterDepth", 0.5f },
              { "mix", 0.0f } });
    NimbActivity a (p);
    EXPECT_TRUE (a.active[NimbActivity::filter]); // after the mix: audible with Mix at zero
    EXPECT_FALSE (a.active[NimbActivity::echo]);
    EXPECT_TRUE (a.active[NimbActivity::autoPan]);
    EXPECT_TRUE (a.active[NimbActivity::rhythm]);
    p.audition().hostBypassed = true;
    EXPECT_FALSE (NimbActivity (p).active[NimbActivity::filter]);
}

// What the user sees on the main screen.
TEST (NimbEditorActivity, KnobOverlaysFollowTheRanges)
{
    NimbProcessor p;
    set (p, { { "motion", 1.0f },
              { "flow1Target", 3.0f },
              { "flow1Depth", -0.5f },
              { "tone", 0.5f },
              { "followTarget", 5.0f },
              { "followDepth", -0.5f },
              { "drift", 15.0f } });
    // Tone sits at 0.5, and its overlay is expected to spread 0.325 to either side. Drift at 15
    // with a negative Follow depth spans 5 to 15 in value units, converted to slider proportions
    // for the overlay.
    NimbEditor editor (p);
    editor.timerCallback();

    auto* tone = findChild<juce::Slider> (editor, "tone");
    ASSERT_NE (tone, nullptr);
    auto& t = tone->getProperties();
    EXPECT_TRUE ((bool) t["modulated"]);
    EXPECT_NEAR ((float) t["modLow"], 0.5f - 0.325f, 1.0e-4f);
    EXPECT_NEAR ((float) t["modHigh"], 0.5f + 0.325f, 1.0e-4f);
    EXPECT_TRUE (tone->getTooltip().contains ("Teal arc: movement range"));

    auto* drift = findChild<juce::Slider> (editor, "drift");
    ASSERT_NE (drift, nullptr);
    auto& d = drift->getProperties();
    EXPECT_NEAR ((float) d["modLow"], (float) drift->valueToProportionOfLength (5.0), 1.0e-4f);
    EXPECT_NEAR ((float) d["modHigh"], (float) drift->valueToProportionOfLength (15.0), 1.0e-4f);

    p.setValue ("mix", 0.0f); // Mix at zero: no teal arcs, the Mix hint on the modules
    editor.timerCallback();
    EXPECT_FALSE ((bool) t["modulated"]);
    EXPECT_FALSE ((bool) d["modulated"]);
    EXPECT_FALSE (tone->getTooltip().contains ("Teal arc"));
    // The Space section's expand button, expand0, gets the Mix hint, and the Drift nav button
    // loses its active property.
    EXPECT_EQ (english (findChild<juce::Button> (editor, "expand0")->getTooltip()), mixHint);
    EXPECT_FALSE ((bool) findChild<juce::Button> (editor, "navDrift")->getProperties()["active"]);
}

// After clip is set, the tick that sees it plus 89 more still show CLIP. Setting clip again
// restarts that count, and the 91st tick after the restart clears the status.
TEST (NimbEditorActivity, ClipStatusCountsDownAndHostBypassShows)
{
    NimbProcessor p;
    NimbEditor editor (p);
    editor.timerCallback();
    EXPECT_EQ (editor.footerStatus(), "");

    p.audition().clip = true;
    editor.timerCallback();
    EXPECT_EQ (editor.footerStatus(), "CLIP");
    for (int i = 0; i < 89; ++i)
        editor.timerCallback();
    EXPECT_EQ (editor.footerStatus(), "CLIP");
    p.audition().clip = true; // a new event restarts the count
    editor.timerCallback();
    for (int i = 0; i < 89; ++i)
        editor.timerCallback();
    EXPECT_EQ (editor.footerStatus(), "CLIP");
    editor.timerCallback();
    EXPECT_EQ (editor.footerStatus(), "");

    // Host bypass shows as the Bypass button toggled on and disabled, so the user cannot switch it
    // off.
    p.audition().hostBypassed = true;
    editor.timerCallback();
    auto* bypass = findChild<juce::Button> (editor, "globalBypass");
    EXPECT_TRUE (bypass->getToggleState());
    EXPECT_FALSE (bypass->isEnabled());
    EXPECT_EQ (editor.footerStatus(), "Bypassed");

    p.audition().hostBypassed = false;
    p.audition().levelMatch = true;
    // learnProgress 0.426 shows as the rounded percentage 43. appliedMatch -2.46 shows with one
    // decimal as -2.5 dB.
    p.audition().learnProgress = 0.426f;
    editor.timerCallback();
    EXPECT_EQ (editor.footerStatus(), "Learn 43%");
    p.audition().learnProgress = 1.0f;
    p.audition().appliedMatch = -2.46f;
    editor.timerCallback();
    EXPECT_EQ (editor.footerStatus(), "Matched -2.5 dB");
    p.audition().levelMatch = false;
    p.audition().wetSolo = true;
    editor.timerCallback();
    EXPECT_EQ (editor.footerStatus(), "Wet only");
}

// A route button opens the view that shows its destination.
TEST (NimbEditorActivity, RouteButtonsOpenTheirDestination)
{
    NimbProcessor p;
    // Destination 4 is Shimmer, and 0 means no destination, so route 1's button is disabled. Route
    // 2 points at destination 6.
    set (p, { { "flow1Target", 4.0f }, { "flow2Target", 0.0f }, { "followTarget", 6.0f } });
    NimbEditor editor (p);
    // expand1 opens the motion section on its Volume tab, where route 0's button is hidden but
    // enabled.
    click (editor, "expand1");
    auto* route0 = findChild<juce::Button> (editor, "routeTarget0");
    ASSERT_NE (route0, nullptr);
    EXPECT_FALSE (route0->isVisible()); // Volume tab
    EXPECT_TRUE (route0->isEnabled());
    EXPECT_FALSE (findChild<juce::Button> (editor, "routeTarget1")->isEnabled());
    EXPECT_TRUE (route0->getTooltip().startsWith ("View Shimmer and its modulation range."));

    // Route 0 sets the pitch view to 0. Route 2 (destination 6) opens section 0, the one expand0
    // opens.
    click (editor, "routeTarget0");
    EXPECT_EQ (editor.views().pitchView, 0);
    click (editor, "routeTarget2");
    EXPECT_TRUE (editor.views().sectionOpen[0]);
}
