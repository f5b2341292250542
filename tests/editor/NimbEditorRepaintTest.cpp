#include "NimbEditorTestHelpers.h"
#include "helpers/NimbTestHost.h"

// The 30 Hz timer repaints only what changed: an idle window costs nothing,
// a moving meter repaints itself, a status text its own small area.
namespace
{
/** A window at the given scale whose repaint requests are recorded. */
struct RecordedWindow
{
    NimbProcessor processor;
    std::unique_ptr<NimbEditor> editor;
    RepaintRecorder* recorder = nullptr;

    explicit RecordedWindow (float scale)
    {
        processor.interfaceScale() = scale;
        processor.prepareToPlay (48000.0, 512);
        editor = std::make_unique<NimbEditor> (processor);
        editor->setVisible (true);
        recorder = new RepaintRecorder;
        editor->setCachedComponentImage (recorder); // the editor owns it
        settle();
    }
    /** Lets the changes of opening (or of a new view) pass. */
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            editor->timerCallback();
        recorder->areas.clear();
    }
    juce::Rectangle<int> tick()
    {
        recorder->areas.clear();
        editor->timerCallback();
        return recorder->areas.getBounds();
    }
    juce::Rectangle<int> onScreen (juce::Rectangle<int> design, float scale) const
    {
        return (design.toFloat() * scale).getSmallestIntegerContainer().expanded (2);
    }
};
} // namespace

TEST (NimbEditorRepaint, IdleWindowRepaintsNothing)
{
    RecordedWindow window (1.0f);
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE (window.tick().isEmpty()) << "tick " << i;
}

// A window left open with nothing moving ticks at the resting rate; a meter
// or a setting that moves brings the full rate back at once.
TEST (NimbEditorRepaint, TimerRestsWhileNothingMovesAndWakesOnChange)
{
    const std::pair<const char*, std::function<void (NimbProcessor&)>> wakers[]{
        { "input peak", [] (NimbProcessor& p) { p.audition().channelPeaks[NimbAudition::inputLeft] = 0.5f; } },
        { "mix", [] (NimbProcessor& p) { nimbSetParameter (p, "mix", 0.3f); } },
        { "wet solo", [] (NimbProcessor& p) { p.audition().wetSolo = true; } },
    };
    for (const auto& [name, wake] : wakers)
    {
        RecordedWindow window (1.0f);
        for (int i = 0; i < NimbEditor::fullRateHz; ++i)
            window.tick();
        EXPECT_EQ (window.editor->tickRateHz(), NimbEditor::restingRateHz) << name;
        wake (window.processor);
        window.tick();
        EXPECT_EQ (window.editor->tickRateHz(), NimbEditor::fullRateHz) << name;
    }
}

// Each case in a fresh window: a meter set moving by one case would still be
// falling (in real time) during the next.
TEST (NimbEditorRepaint, EachChangeRepaintsOnlyItsOwnArea)
{
    struct Case
    {
        const char* name;
        const char* openView;
        std::function<void (NimbProcessor&)> change;
        juce::Rectangle<int> area;
    };
    const Case cases[]{
        // The left bar's strip, not the meter's name and letters.
        { "input peak", nullptr, [] (NimbProcessor& p) { p.audition().channelPeaks[NimbAudition::inputLeft] = 0.5f; },
          { 552, 721, 84, 9 } },
        { "clip", nullptr, [] (NimbProcessor& p) { p.audition().clip = true; }, { 399, 720, 108, 24 } },
        { "protect", "navTransform", [] (NimbProcessor& p) { p.protectPeak() = 0.7f; }, { 939, 423, 116, 25 } },
    };
    for (const auto scale : { 1.0f, 1.25f })
        for (const auto& c : cases)
        {
            RecordedWindow f (scale);
            if (c.openView != nullptr)
            {
                click (*f.editor, c.openView);
                f.settle();
            }
            c.change (f.processor);
            const auto repainted = f.tick();
            EXPECT_FALSE (repainted.isEmpty()) << c.name << " at " << scale;
            EXPECT_TRUE (f.onScreen (c.area, scale).contains (repainted))
                << c.name << " at " << scale << ": " << repainted.toString();
        }
}

// What the user sees after partial repaints equals a fresh paint of the
// whole window: a "screen" image is updated only inside the areas the editor
// asked to repaint, step after step, and compared with a full paint. A change
// whose area is missed or too small leaves stale pixels and fails here.
namespace
{
struct Screen
{
    NimbProcessor processor;
    std::unique_ptr<NimbEditor> editor;
    juce::Image pixels;
    RepaintRecorder* recorder = nullptr;

    Screen()
    {
        processor.prepareToPlay (48000.0, 512);
        editor = std::make_unique<NimbEditor> (processor);
        editor->setVisible (true);
        editor->timerCallback();
        pixels = paintAll();
        watch();
    }
    void watch()
    {
        recorder = new RepaintRecorder;
        editor->setCachedComponentImage (recorder); // the editor owns it
        recorder->areas.clear();                    // installing it asks for a full repaint
    }
    juce::Image paintAll()
    {
        juce::Image image (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        return image;
    }
    /** Ticks, then repaints the screen inside the requested areas only. */
    void tickAndPresent()
    {
        editor->timerCallback();
        const auto areas = recorder->areas;
        editor->setCachedComponentImage (nullptr); // painting must not go to the recorder
        for (const auto& area : areas)
        {
            juce::Graphics g (pixels);
            g.reduceClipRegion (area);
            editor->paintEntireComponent (g, true);
        }
        watch();
    }
    /** The number of pixels that differ from a fresh full paint. */
    int stalePixels()
    {
        const auto fresh = paintAll();
        int stale = 0;
        for (int y = 0; y < fresh.getHeight(); ++y)
            for (int x = 0; x < fresh.getWidth(); ++x)
            {
                const auto a = pixels.getPixelAt (x, y), b = fresh.getPixelAt (x, y);
                const auto far = [] (juce::uint8 u, juce::uint8 v) { return std::abs ((int) u - (int) v) > 2; };
                stale += far (a.getRed(), b.getRed()) || far (a.getGreen(), b.getGreen()) ||
                         far (a.getBlue(), b.getBlue());
            }
        return stale;
    }
    void set (const char* id, float value) { nimbSetParameter (processor, id, value); }
};
} // namespace

TEST (NimbEditorRepaint, PartialRepaintsLeaveNoStalePixels)
{
    Screen s;
    auto& p = s.processor;
    const std::pair<const char*, std::function<void()>> steps[]{
        { "peaks", [&] { p.audition().channelPeaks[NimbAudition::outputRight] = 0.7f; } },
        { "clip", [&] { p.audition().clip = true; } },
        { "mix knob", [&] { s.set ("mix", 0.1f); } },
        { "freeze armed", [&] { s.set ("freeze", 1.0f); } },
        { "held", [&] { nimbHoldTone (p, 48000.0, 400); } },
        { "wet solo", [&] { p.audition().wetSolo = true; } },
        { "host bypass", [&] { p.audition().hostBypassed = true; } },
        { "level match", [&] { p.audition().hostBypassed = false; p.audition().levelMatch = true; } },
        { "flow on tone", [&] { s.set ("flow1Target", 3.0f); s.set ("flow1Depth", -0.5f); } },
        { "flow moving", [&] { p.modulationDisplay()[3] = 0.4f; } },
        { "open motion", [&] { click (*s.editor, "expand1"); click (*s.editor, "motionTab1"); } },
        { "flow depth", [&] { s.set ("flow1Depth", 0.8f); } },
        { "flow dot", [&] { p.modulationDisplay()[3] = -0.6f; } },
        { "follow tab", [&] { click (*s.editor, "motionTab3"); p.modulationDisplay()[2] = 0.5f; } },
        { "open space", [&] { click (*s.editor, "expand0"); click (*s.editor, "spaceTab1"); } },
        { "swell", [&] { s.set ("spaceSwell", 900.0f); } },
        { "ducking", [&] { p.spaceDuckGain() = 0.5f; } },
        { "transform", [&] { click (*s.editor, "navTransform"); p.protectPeak() = 0.6f; } },
        { "protect falls", [] {} },
        { "original", [&] { s.set ("refined", 0.0f); } },
        { "rhythm", [&] { click (*s.editor, "navStutter"); } },
        { "tremolo", [&] { s.set ("tremoloEnabled", 1.0f); } },
        { "close", [&] { click (*s.editor, "navHome"); p.audition().levelMatch = false; } },
    };
    for (const auto& [name, change] : steps)
    {
        change();
        s.tickAndPresent();
        EXPECT_EQ (s.stalePixels(), 0) << "after " << name;
    }
}
