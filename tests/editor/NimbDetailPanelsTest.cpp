/*
 * Tests which NimbEditor detail controls are visible or enabled after navigation clicks, mode
 * switches and sync switches. Controls are named by parameter ID and found among the editor's
 * direct children; one ID may name two controls, so named collects every match. visible asks
 * whether any of them is visible, and shown returns the first visible one. Processor changes reach
 * the editor through timerCallback, which each test calls before checking.
 */
#include "NimbEditorTestHelpers.h"

// Detail controls are found by parameter ID; a parameter may have one
// control per mode (the short and the Refined form), so "visible" means any.
namespace
{
// Looks only at the editor's direct children, not deeper descendants. The matches come back in
// child order, and the result is empty when nothing matches.
std::vector<juce::Component*> named (NimbEditor& editor, const juce::String& name)
{
    std::vector<juce::Component*> found;
    for (auto* child : editor.getChildren())
        if (child->getName() == name)
            found.push_back (child);
    return found;
}

bool visible (NimbEditor& editor, const juce::String& name)
{
    for (auto* c : named (editor, name))
        if (c->isVisible())
            return true;
    return false;
}

// Returns nullptr when no control with this name is visible.
juce::Component* shown (NimbEditor& editor, const juce::String& name)
{
    for (auto* c : named (editor, name))
        if (c->isVisible())
            return c;
    return nullptr;
}
} // namespace

// Each view shows its own controls and hides every other panel's.
TEST (NimbDetailPanels, EachViewShowsOnlyItsControls)
{
    NimbProcessor p;
    NimbEditor editor (p);
    // Each probe belongs to one view. A case expects exactly the probes it lists to be visible and
    // every other probe hidden.
    const std::vector<const char*> probes{ "grainLength",  "spaceTail", "spaceSwell",  "motionBreath", "flow1Depth",
                                           "followAttack", "lowCut",    "shimmerSilk", "driftRate",    "filterCutoff",
                                           "echoTime",     "panRate",   "stutterDepth" };
    struct Case
    {
        std::vector<const char*> clicks;
        std::vector<const char*> expected;
    };
    const Case cases[]{
        { { "navTransform" }, { "grainLength" } },
        { { "expand0", "spaceTab0" }, { "spaceTail" } },
        { { "expand0", "spaceTab1" }, { "spaceSwell" } },
        { { "expand1", "motionTab0" }, { "motionBreath" } },
        { { "expand1", "motionTab1" }, { "flow1Depth" } },
        { { "expand1", "motionTab3" }, { "followAttack" } },
        { { "expand2" }, { "lowCut" } },
        { { "navShimmer" }, { "shimmerSilk" } },
        { { "navDrift" }, { "driftRate" } },
        { { "navFinal0" }, { "filterCutoff" } },
        { { "navFinal1" }, { "echoTime" } },
        { { "navFinal2" }, { "panRate" } },
        { { "navStutter" }, { "stutterDepth" } },
        { {}, {} },
    };
    for (const auto& c : cases)
    {
        // navHome before each case returns to the main screen, so no case depends on the one
        // before. The last case, with no clicks, checks that the main screen shows none of the
        // probes.
        click (editor, "navHome");
        for (auto* name : c.clicks)
            click (editor, name);
        for (auto* probe : probes)
        {
            // Compares as juce::String, because equal literals need not share a pointer.
            const auto expected =
                std::find_if (c.expected.begin(), c.expected.end(),
                              [probe] (const char* e) { return juce::String (e) == probe; }) != c.expected.end();
            EXPECT_EQ (visible (editor, probe), expected)
                << probe << " after " << (c.clicks.empty() ? "" : c.clicks.back());
        }
    }
    // Tabs survive closing their section: Swell / Duck was the last one chosen.
    click (editor, "navHome");
    click (editor, "expand0");
    EXPECT_TRUE (visible (editor, "spaceSwell"));
    EXPECT_TRUE (findChild<juce::Button> (editor, "spaceTab1")->getToggleState());
    EXPECT_FALSE (findChild<juce::Button> (editor, "spaceTab0")->getToggleState());
}

// Original mode shows the three-knob forms; switching to Refined while open
// replaces them on the next tick. Tremolo hides the slice controls.
TEST (NimbDetailPanels, ModeDecidesTheForm)
{
    NimbProcessor p;
    // Set before the editor is built, so it opens in the Original form without the Space tabs.
    p.setValue ("refined", 0.0f);
    NimbEditor editor (p);
    click (editor, "expand0");
    EXPECT_TRUE (visible (editor, "decay"));
    EXPECT_FALSE (visible (editor, "spaceTail"));
    EXPECT_FALSE (visible (editor, "spaceTab0"));
    click (editor, "expand1");
    EXPECT_TRUE (visible (editor, "shape"));
    EXPECT_FALSE (visible (editor, "motionBreath"));

    p.setValue ("refined", 1.0f);
    editor.timerCallback();
    EXPECT_TRUE (visible (editor, "motionBreath"));
    EXPECT_FALSE (visible (editor, "decay"));

    // grainShape stays visible in both modes but is disabled in Original mode; grainLength stays
    // enabled.
    click (editor, "navTransform"); // Refined-only knobs are greyed in Original mode
    EXPECT_TRUE (shown (editor, "grainShape")->isEnabled());
    p.setValue ("refined", 0.0f);
    editor.timerCallback();
    EXPECT_FALSE (shown (editor, "grainShape")->isEnabled());
    EXPECT_TRUE (shown (editor, "grainLength")->isEnabled());

    p.setValue ("tremoloEnabled", 0.0f);
    // stutterMode 1 selects combo ID 2. Turning tremoloEnabled on moves the combo to ID 3, hides
    // the slice controls and shows tremoloWave. stutterRepeats is disabled in Gate.
    p.setValue ("stutterMode", 1.0f); // Gate
    click (editor, "navStutter");
    EXPECT_TRUE (visible (editor, "stutterDuty"));
    EXPECT_FALSE (visible (editor, "tremoloWave"));
    EXPECT_FALSE (shown (editor, "stutterRepeats")->isEnabled());
    EXPECT_EQ (findChild<juce::ComboBox> (editor, "rhythmMode")->getSelectedId(), 2);
    p.setValue ("tremoloEnabled", 1.0f);
    editor.timerCallback();
    EXPECT_FALSE (visible (editor, "stutterDuty"));
    EXPECT_FALSE (visible (editor, "stutterPitchLock"));
    EXPECT_TRUE (visible (editor, "tremoloWave"));
    EXPECT_EQ (findChild<juce::ComboBox> (editor, "rhythmMode")->getSelectedId(), 3);
}

// A sync switch hands control from the free-rate knob to the division box.
TEST (NimbDetailPanels, SyncPairsEnableKnobOrDivision)
{
    // For each (switch, free-rate knob, division box) triple, the switch is turned on and then
    // off. Every control with the knob's name must be enabled exactly when sync is off, and every
    // division control exactly when it is on.
    const std::tuple<const char*, const char*, const char*> pairs[]{
        { "sync", "motionRate", "division" },
        { "flow1Sync", "flow1Rate", "flow1Division" },
        { "flow2Sync", "flow2Rate", "flow2Division" },
        { "filterSync", "filterRate", "filterDivision" },
        { "echoSync", "echoTime", "echoDivision" },
        { "panSync", "panRate", "panDivision" },
        { "stutterSync", "stutterRate", "stutterDivision" },
    };
    NimbProcessor p;
    NimbEditor editor (p);
    for (const auto& [sync, knob, division] : pairs)
        for (auto on : { true, false })
        {
            p.setValue (sync, on ? 1.0f : 0.0f);
            editor.timerCallback();
            for (auto* c : named (editor, knob))
                EXPECT_EQ (c->isEnabled(), !on) << knob;
            for (auto* c : named (editor, division))
                EXPECT_EQ (c->isEnabled(), on) << division;
        }

    p.setValue ("filterOn", 1.0f);
    editor.timerCallback();
    EXPECT_EQ (findChild<juce::Button> (editor, "filterOn")->getButtonText(), "Effect On");
    // The label follows whatever the stutterOn parameter currently holds.
    EXPECT_EQ (findChild<juce::Button> (editor, "stutterOn")->getButtonText(),
               p.parameterValue ("stutterOn") > 0.5f ? "Rhythm On" : "Rhythm Off");
}

TEST (NimbDetailPanels, MotionHintFollowsTabAndRoute)
{
    NimbProcessor p;
    // Flow 1 depth 0.5 times Motion 0.4 gives the "Effective 20.0%" that motionTab1 shows.
    p.setValue ("flow1Depth", 0.5f);
    p.setValue ("motion", 0.4f);
    p.setValue ("flow1Target", 3.0f);
    NimbEditor editor (p);
    click (editor, "expand1");
    EXPECT_EQ (editor.motionHint(), "Motion below scales Volume Depth, both Flows and Follow");
    click (editor, "motionTab1");
    EXPECT_EQ (editor.motionHint(), "Effective 20.0%  /  Now 0.0%  /  Depth x Motion");

    // With refined at 0, the route's status text, the same text RouteStatusFollowsTheRuleOrder
    // expects, takes the place of the live values.
    p.setValue ("refined", 0.0f); // a status replaces the live values
    editor.timerCallback();
    EXPECT_EQ (editor.motionHint(), "Refined mode only");
}

// Percent knobs show value x 100 and read typed numbers back the same way.
TEST (NimbDetailPanels, PercentKnobsInBothForms)
{
    NimbProcessor p;
    // 1.2 is shown as "120 %", and typed "85" is read back as 0.85. Original mode keeps both width
    // controls, which the size check expects.
    p.setValue ("width", 1.2f);
    p.setValue ("refined", 0.0f);
    NimbEditor editor (p);
    ASSERT_EQ (named (editor, "width").size(), 2u); // the short form and the Room tab
    for (auto* c : named (editor, "width"))
    {
        auto* knob = dynamic_cast<juce::Slider*> (c);
        ASSERT_NE (knob, nullptr);
        EXPECT_EQ (knob->getTextFromValue (1.2), "120 %");
        EXPECT_NEAR (knob->getValueFromText ("85"), 0.85, 1.0e-9);
    }
}
