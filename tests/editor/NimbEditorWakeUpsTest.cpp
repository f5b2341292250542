#include "NimbEditorTestHelpers.h"
#include "NimbMessagePump.h"

#include <fstream>
#include <string>

// A window left open costs wake-ups, not work: each one is a trip through the
// kernel for the message thread and JUCE's timer thread. An open window with
// nothing moving lets the message thread sleep, and a repaint still reaches
// the screen within a frame. Real windows on the virtual display.
namespace
{
/** How often this thread has gone to sleep and been woken so far. */
long wakeUps()
{
    std::ifstream status ("/proc/thread-self/status");
    for (std::string line; std::getline (status, line);)
        if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
            return std::stol (line.substr (line.find (':') + 1));
    return -1;
}

/** Runs the event loop as a host does: sleeping until the next event. */
void runEventLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

struct CountedPaints : juce::Component
{
    int paints = 0;
    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::black);
    }
};
} // namespace

TEST (NimbEditorDesktop, OpenWindowAtRestLetsTheMessageThreadSleep)
{
    NimbProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    NimbEditor editor (processor);
    editor.addToDesktop (0);
    editor.setVisible (true);
    runEventLoop (1500); // mapped, painted, and the tick at its resting rate

    const auto before = wakeUps();
    ASSERT_GE (before, 0);
    runEventLoop (2000);
    // The resting tick and a few window-system events; a peer that polled at
    // the display's rate would wake it 100 to 200 times a second.
    EXPECT_LT ((wakeUps() - before) / 2, 60);
}

TEST (NimbEditorDesktop, RepaintOfAWindowAtRestReachesTheScreenWithinAFrame)
{
    CountedPaints window;
    window.setSize (300, 200);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (nimbPumpMessagesUntil ([&window] { return window.paints > 0; }, 3000));
    runEventLoop (1500); // long enough for the peer to rest

    for (int i = 0; i < 3; ++i)
    {
        const auto painted = window.paints;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        window.repaint();
        while (window.paints == painted && juce::Time::getMillisecondCounterHiRes() - start < 2000)
            juce::dispatchNextMessageOnSystemQueue (false);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 100.0) << "repaint " << i;
        runEventLoop (300);
    }
}
