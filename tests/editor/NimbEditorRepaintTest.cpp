#include "NimbEditorTestHelpers.h"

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
        processor.interfaceScale = scale;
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
        { "input peak", nullptr, [] (NimbProcessor& p) { p.audition.channelPeaks[NimbAudition::inputLeft] = 0.5f; },
          { 511, 714, 125, 35 } },
        { "clip", nullptr, [] (NimbProcessor& p) { p.audition.clip = true; }, { 399, 720, 108, 24 } },
        { "protect", "navTransform", [] (NimbProcessor& p) { p.protectPeak = 0.7f; }, { 939, 423, 116, 25 } },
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
