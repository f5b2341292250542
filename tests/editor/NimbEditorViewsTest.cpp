#include "NimbEditorTestHelpers.h"

#include "editor/NimbViewState.h"

// At most one detail view is open; each toggle opens its own view and closes
// every other, or closes its view when it was the open one.
TEST (NimbViewState, TogglesOpenOneViewAtATime)
{
    NimbViewState v;
    EXPECT_FALSE (v.anyOpen());

    v.toggleSection (0);
    EXPECT_TRUE (v.sectionOpen[0]);
    v.toggleSection (1); // Motion while Space is open: straight to Motion
    EXPECT_FALSE (v.sectionOpen[0]);
    EXPECT_TRUE (v.sectionOpen[1]);
    v.toggleSection (1);
    EXPECT_FALSE (v.anyOpen());

    v.toggleTransform();
    v.togglePitch (1);
    EXPECT_FALSE (v.transformOpen);
    EXPECT_EQ (v.pitchView, 1);
    v.togglePitch (0);
    EXPECT_EQ (v.pitchView, 0);
    v.toggleFinal (2);
    EXPECT_EQ (v.pitchView, -1);
    EXPECT_EQ (v.finalView, 2);
    v.toggleRhythm();
    EXPECT_EQ (v.finalView, -1);
    EXPECT_TRUE (v.rhythmOpen);
    v.toggleRhythm();
    EXPECT_FALSE (v.anyOpen());

    v.toggleSection (7); // an index that names no section changes nothing
    EXPECT_FALSE (v.anyOpen());
}

TEST (NimbViewState, TabsSurviveClosingTheirSection)
{
    NimbViewState v;
    v.toggleSection (0);
    v.spaceTab = 1;
    v.motionTab = 3;
    v.closeAll();
    v.toggleSection (1);
    EXPECT_EQ (v.spaceTab, 1);
    EXPECT_EQ (v.motionTab, 3);
}

// The editor's buttons drive the same machine, show it in their toggle
// states, and offer "Close details" exactly while a view is open.
TEST (NimbEditorViews, ButtonsOpenCloseAndShowTheView)
{
    NimbProcessor processor;
    NimbEditor editor (processor);
    auto* home = findChild<juce::Button> (editor, "navHome");
    auto* space = findChild<juce::Button> (editor, "expand0");
    auto* motion = findChild<juce::Button> (editor, "expand1");
    ASSERT_TRUE (home != nullptr && space != nullptr && motion != nullptr);
    EXPECT_FALSE (home->isVisible());

    click (editor, "expand0");
    EXPECT_TRUE (editor.views().sectionOpen[0]);
    EXPECT_TRUE (space->getToggleState());
    EXPECT_TRUE (home->isVisible());

    click (editor, "expand1");
    EXPECT_FALSE (space->getToggleState());
    EXPECT_TRUE (motion->getToggleState());

    click (editor, "expand1");
    EXPECT_FALSE (editor.views().anyOpen());
    EXPECT_FALSE (home->isVisible());

    const std::pair<const char*, const char*> opens[]{
        { "navTransform", "navTransform" }, { "navShimmer", "navShimmer" }, { "navDrift", "navDrift" },
        { "navFinal0", "navFinal0" },       { "navFinal1", "navFinal1" },   { "navFinal2", "navFinal2" },
        { "navStutter", "navStutter" },
    };
    for (const auto& [button, lit] : opens)
    {
        click (editor, button);
        EXPECT_TRUE (findChild<juce::Button> (editor, lit)->getToggleState()) << button;
        EXPECT_TRUE (home->isVisible()) << button;
        click (editor, "navHome");
        EXPECT_FALSE (editor.views().anyOpen()) << button;
        EXPECT_FALSE (findChild<juce::Button> (editor, lit)->getToggleState()) << button;
    }
}

// Help and about share the centre of the window: opening one hides the
// other (and the preset browser); each button toggles its own panel.
TEST (NimbEditorOverlays, HelpAndAboutToggleAndExcludeEachOther)
{
    NimbProcessor processor;
    NimbEditor editor (processor);
    auto* help = findChild (editor, "pluginHelp");
    auto* about = findChild (editor, "pluginAbout");
    auto* browser = findChild (editor, "presetBrowser");
    ASSERT_TRUE (help != nullptr && about != nullptr && browser != nullptr);
    EXPECT_FALSE (help->isVisible() || about->isVisible() || browser->isVisible());

    click (editor, "brandAbout");
    EXPECT_TRUE (about->isVisible());
    click (editor, "pluginInfo");
    EXPECT_TRUE (help->isVisible());
    EXPECT_FALSE (about->isVisible());
    click (editor, "pluginInfo");
    EXPECT_FALSE (help->isVisible());

    click (editor, "presetMenu");
    EXPECT_TRUE (browser->isVisible());
    click (editor, "brandAbout");
    EXPECT_FALSE (browser->isVisible());
    EXPECT_TRUE (about->isVisible());

    // Escape closes the focused overlay; other keys are not used.
    EXPECT_FALSE (about->keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (about->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (about->isVisible());
}

TEST (NimbEditorOverlays, OutsideClicksCloseTheBrowserButTheMenuButtonToggles)
{
    NimbProcessor processor;
    NimbEditor editor (processor);
    auto* browser = findChild (editor, "presetBrowser");
    auto* menu = findChild<juce::Button> (editor, "presetMenu");
    auto* knob = findChild (editor, "transform");
    ASSERT_TRUE (browser != nullptr && menu != nullptr && knob != nullptr);

    click (editor, "presetMenu");
    pressOn (editor, *browser); // inside: stays
    EXPECT_TRUE (browser->isVisible());
    pressOn (editor, *knob); // outside, even on a knob: closes
    EXPECT_FALSE (browser->isVisible());

    click (editor, "presetMenu");
    pressOn (editor, *menu); // the menu button's own press leaves it to the click
    EXPECT_TRUE (browser->isVisible());
    menu->onClick();
    EXPECT_FALSE (browser->isVisible());

    click (editor, "presetMenu");
    click (editor, "pluginInfo"); // help hides the browser too
    EXPECT_FALSE (browser->isVisible());
    click (editor, "presetMenu"); // and the browser hides help
    EXPECT_FALSE (findChild (editor, "pluginHelp")->isVisible());
}

TEST (NimbEditorOverlays, CopyButtonFollowsTheActiveSlot)
{
    NimbProcessor processor;
    NimbEditor editor (processor);
    auto* copy = findChild<juce::Button> (editor, "copyAB");
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getButtonText(), "A > B");
    processor.selectComparison (1);
    editor.timerCallback();
    EXPECT_EQ (copy->getButtonText(), "B > A");
    EXPECT_TRUE (findChild<juce::Button> (editor, "compareB")->getToggleState());
}
