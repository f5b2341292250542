/*
 * Checks that the editor window's size, layout, text formatting and cached background follow the
 * processor's stored interface scale. Each test builds a NimbProcessor, sometimes sets its scale
 * first, then constructs a NimbEditor on it and finds children by name with the helpers'
 * findChild. A scale can arrive through the stored value before construction, through the
 * "interfaceScale" combo box, or through setInterfaceScale. The tests then read back the window
 * size, each child's bounds and transform, and the value stored in the processor.
 */
#include "NimbEditorTestHelpers.h"

#include <limits>

// The window size follows the stored interface scale, and a scale that is out
// of range (or not a number, from a damaged project) never gives an unusable
// window; the clamped value is written back.
TEST (NimbEditorWindow, SizeFollowsTheStoredScale)
{
    // One row holds the value stored before the editor exists, the window size it must give, and
    // the scale the processor must hold afterwards.
    struct Case
    {
        float stored;
        int width, height;
        float written;
    };
    // The size is the 1120×760 design size times the scale, so 1.25 gives 1400×950. A stored 2.0
    // is clamped down to 1.5 (1680×1140), 0.3 is raised to 0.85 (952×646), and NaN falls back to
    // 1.0.
    const Case cases[]{
        { 0.85f, 952, 646, 0.85f },
        { 1.0f, 1120, 760, 1.0f },
        { 1.25f, 1400, 950, 1.25f },
        { 1.5f, 1680, 1140, 1.5f },
        { 2.0f, 1680, 1140, 1.5f },
        { 0.3f, 952, 646, 0.85f },
        { std::numeric_limits<float>::quiet_NaN(), 1120, 760, 1.0f },
    };
    for (const auto& c : cases)
    {
        // A fresh processor for each case, so the value one case writes back cannot feed the next.
        NimbProcessor processor;
        processor.interfaceScale() = c.stored;
        NimbEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), c.width) << c.stored;
        EXPECT_EQ (editor.getHeight(), c.height) << c.stored;
        // The clamped value must be stored, not only used for sizing.
        EXPECT_FLOAT_EQ (processor.interfaceScale().load(), c.written) << c.stored;
    }
}

TEST (NimbEditorWindow, InterfaceSizeBoxResizesAndStoresTheScale)
{
    NimbProcessor processor;
    NimbEditor editor (processor);
    auto* box = findChild<juce::ComboBox> (editor, "interfaceScale");
    ASSERT_NE (box, nullptr);
    // Combo ids are percentages, so 100 stands for a scale of 1.0.
    EXPECT_EQ (box->getSelectedId(), 100);

    // A synchronous notification, so the resize and the stored value are in place before the
    // checks below.
    box->setSelectedId (125, juce::sendNotificationSync);
    EXPECT_EQ (editor.getWidth(), 1400);
    EXPECT_EQ (editor.getHeight(), 950);
    EXPECT_FLOAT_EQ (processor.interfaceScale().load(), 1.25f);

    // Children keep their design bounds and are scaled as a whole.
    auto* mix = findChild (editor, "mix");
    ASSERT_NE (mix, nullptr);
    // These are the design coordinates at 100 %; the 1.25 scale appears only in the transform.
    EXPECT_EQ (mix->getBounds(), juce::Rectangle<int> (936, 510, 125, 184));
    EXPECT_TRUE (mix->getTransform() == juce::AffineTransform::scale (1.25f));
}

TEST (NimbEditorWindow, EveryMainControlIsPlacedWithItsName)
{
    NimbProcessor processor;
    NimbEditor editor (processor);
    const std::pair<const char*, juce::Rectangle<int>> controls[]{
        { "transform", { 43, 476, 192, 218 } },
        { "drift", { 786, 510, 125, 184 } },
        { "output", { 795, 719, 190, 24 } },
        { "previousPreset", { 455, 45, 34, 38 } },
        { "presetMenu", { 492, 45, 219, 38 } },
        { "pluginInfo", { 1060, 46, 29, 29 } },
        { "copyAB", { 690, 91, 64, 25 } },
        { "refined", { 945, 91, 133, 25 } },
        { "freeze", { 55, 404, 168, 40 } },
        { "exportScene", { 72, 448, 134, 26 } },
        { "expand1", { 394, 170, 106, 33 } },
        { "navFinal2", { 886, 204, 92, 28 } },
        { "navStutter", { 986, 204, 92, 28 } },
        { "learnMatch", { 346, 718, 54, 28 } },
        { "interfaceScale", { 1000, 718, 82, 28 } },
        { "inputStereoMeter", { 511, 714, 125, 35 } },
        { "outputStereoMeter", { 647, 714, 125, 35 } },
        { "pluginHelp", { 55, 118, 1025, 432 } },
        { "pluginAbout", { 310, 118, 500, 280 } },
        { "presetBrowser", { 492, 87, 588, 542 } },
    };
    for (const auto& [name, bounds] : controls)
    {
        auto* child = findChild (editor, name);
        // ASSERT stops the test at the first missing name, so later entries in the table are then
        // not checked.
        ASSERT_NE (child, nullptr) << name;
        EXPECT_EQ (child->getBounds(), bounds) << name;
    }
    EXPECT_TRUE (static_cast<bool> (findChild (editor, "transform")->getProperties()["main"]));
    EXPECT_TRUE (static_cast<bool> (findChild (editor, "globalBypass")->getProperties()["footer"]));
}

TEST (NimbEditorWindow, PercentKnobsShowAndReadPercent)
{
    NimbProcessor processor;
    NimbEditor editor (processor);
    auto* mix = findChild<juce::Slider> (editor, "mix");
    ASSERT_NE (mix, nullptr);
    // The slider's value stays in 0..1 while its text is in percent: 0.42 shows as "42 %", and
    // typing "42" reads back as 0.42.
    EXPECT_EQ (mix->getTextFromValue (0.42), "42 %");
    EXPECT_DOUBLE_EQ (mix->getValueFromText ("42"), 0.42);
    EXPECT_TRUE (mix->getTooltip().contains ("\n")) << "tooltip gains its Chinese line";
}

// The static layers (picture, shades, captions) are rendered once per size:
// the 30 Hz refresh must not re-scale the photograph.
TEST (NimbEditorWindow, StaticLayersAreRenderedOncePerSize)
{
    NimbProcessor processor;
    NimbEditor editor (processor);
    for (int tick = 0; tick < 3; ++tick)
    {
        // Calling timerCallback directly stands in for the periodic refresh; the snapshot forces a
        // real paint after each tick.
        editor.timerCallback();
        editor.createComponentSnapshot (editor.getLocalBounds());
    }
    // Three ticks and three paints at one size must still give exactly one render.
    EXPECT_EQ (editor.backdrop().renderCount(), 1);

    // A new scale must invalidate the cache, and the two paints that follow must add only one
    // render between them.
    editor.setInterfaceScale (1.5f);
    editor.createComponentSnapshot (editor.getLocalBounds());
    editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_EQ (editor.backdrop().renderCount(), 2);
}

// Without a decodable picture the window is the night fill under the shades
// and captions, never garbage or a failure.
TEST (NimbEditorWindow, MissingPictureLeavesTheNightFill)
{
    // An empty juce::Image plays the part of a picture that could not be decoded.
    NimbBackdrop backdrop{ juce::Image() };
    juce::Image image (juce::Image::RGB, 1120, 760, true);
    juce::Graphics g (image);
    backdrop.draw (g, image.getBounds());
    // The centre pixel must match the plain fill colour.
    EXPECT_EQ (image.getPixelAt (560, 370).getARGB(), juce::Colour (0xff10171d).getARGB()) << "between the shades";
    EXPECT_EQ (backdrop.renderCount(), 1);
}
