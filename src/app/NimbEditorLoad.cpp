// nimb-editor-load: what the open editor costs while audio plays. The editor
// opens in a real window and a second thread plays the demo phrase through
// the processor in 512-sample blocks at the pace of a 48 kHz audio device.
// After a short warm-up the process's CPU time, the audio thread's share and
// the X server's are measured over a span of wall time; the editor's cost is
// the process minus the audio thread (its timer, painting and everything the
// window brings with it).
#include "NimbEditorClicks.h"
#include "NimbMessagePump.h"
#include "NimbRender.h"
#include "NimbWindowManagerAtoms.h"
#include "editor/NimbEditor.h"
#include "state/NimbLibraryPreferences.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <pthread.h>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

double seconds (clockid_t clock)
{
    timespec t{};
    clock_gettime (clock, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

/** A /proc file's text (their sizes read as 0, so read to the end). */
juce::String procText (const juce::File& file)
{
    std::ifstream in (file.getFullPathName().toStdString(), std::ios::binary);
    std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    std::replace (text.begin(), text.end(), '\0', ' '); // command-line arguments end with NULs
    return juce::String (text);
}

/** CPU seconds of the X server showing this display (Xvfb under xvfb-run),
    or a negative number when it cannot be found. */
double xServerSeconds()
{
    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    if (display.isEmpty())
        return -1.0;
    for (const auto& dir : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        if (!dir.getFileName().containsOnly ("0123456789"))
            continue;
        const auto command = procText (dir.getChildFile ("cmdline"));
        if (!command.startsWith ("Xvfb") && !command.contains ("/Xvfb"))
            continue;
        if (!juce::StringArray::fromTokens (command, " ", {}).contains (display))
            continue;
        // utime and stime are fields 14 and 15, after the parenthesised name.
        const auto stat = procText (dir.getChildFile ("stat")).fromLastOccurrenceOf (")", false, false);
        const auto fields = juce::StringArray::fromTokens (stat.trim(), " ", {});
        if (fields.size() > 12)
            return (fields[11].getDoubleValue() + fields[12].getDoubleValue()) / (double) sysconf (_SC_CLK_TCK);
    }
    return -1.0;
}

/** Plays the demo phrase (or silence) in a loop at real-time pace until stopped. */
class AudioPlayer
{
public:
    AudioPlayer (NimbProcessor& p, bool silent)
        : processor (p)
        , phrase (NimbRender::demoPhrase (sampleRate))
    {
        if (silent)
            phrase.clear();
        thread = std::thread ([this] { run(); });
        while (!started)
            std::this_thread::yield();
    }
    ~AudioPlayer()
    {
        stop = true;
        thread.join();
    }
    double cpuSeconds()
    {
        clockid_t clock{};
        pthread_getcpuclockid (thread.native_handle(), &clock);
        return seconds (clock);
    }

private:
    void run()
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::duration<double> (blockSize / sampleRate);
        auto next = std::chrono::steady_clock::now();
        int position = 0;
        started = true;
        while (!stop)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (ch, i, phrase.getSample (ch, (position + i) % phrase.getNumSamples()));
            position = (position + blockSize) % phrase.getNumSamples();
            processor.processBlock (block, midi);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    }

    NimbProcessor& processor;
    juce::AudioBuffer<float> phrase;
    std::atomic<bool> started{ false }, stop{ false };
    std::thread thread;
};

void pumpFor (double wallSeconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + wallSeconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false); // waits for the next event, as a host's loop does
}

/** The usage line: on standard output and success when asked for, on
    standard error and failure after a wrong argument. */
int usage (bool asked = false)
{
    (asked ? std::cout : std::cerr)
        << "usage: nimb-editor-load [--seconds N] [--scale 0.85|1|1.25|1.5] [--view BUTTON] [--silent] "
           "[--no-editor]\n";
    return asked ? 0 : 2;
}
} // namespace

int main (int argc, char** argv)
{
    double span = 30.0;
    float scale = 1.0f;
    juce::String view;
    bool withEditor = true, silent = false;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const auto hasValue = i + 1 < argc;
        if (arg == "--seconds" && hasValue)
            span = juce::jlimit (1.0, 600.0, juce::String (argv[++i]).getDoubleValue());
        else if (arg == "--scale" && hasValue)
            scale = juce::String (argv[++i]).getFloatValue();
        else if (arg == "--view" && hasValue)
            view = argv[++i];
        else if (arg == "--no-editor")
            withEditor = false;
        else if (arg == "--silent")
            silent = true;
        else
            return usage (arg == "--help" || arg == "-h");
    }

    NimbWindowManagerAtoms atoms;
    juce::ScopedJuceInitialiser_GUI gui;
    // The window saves its size into the library file; keep the user's own.
    juce::TemporaryFile library;
    library.getFile().createDirectory();
    NimbLibraryPreferences::setApplicationDataFolder (library.getFile());

    NimbProcessor processor;
    processor.interfaceScale() = scale;
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    std::unique_ptr<NimbEditor> editor;
    if (withEditor)
    {
        editor = std::make_unique<NimbEditor> (processor);
        if (view.isNotEmpty())
            nimbClick (*editor, view);
        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible (true);
    }

    AudioPlayer player (processor, silent);
    pumpFor (3.0); // warm-up: window mapped, fonts and static layers cached

    const auto wall0 = seconds (CLOCK_MONOTONIC), process0 = seconds (CLOCK_PROCESS_CPUTIME_ID);
    const auto audio0 = player.cpuSeconds(), server0 = xServerSeconds();
    pumpFor (span);
    const auto wall = seconds (CLOCK_MONOTONIC) - wall0;
    const auto process = seconds (CLOCK_PROCESS_CPUTIME_ID) - process0, audio = player.cpuSeconds() - audio0;
    const auto server1 = xServerSeconds();

    const auto share = [wall] (double cpu) { return juce::String (100.0 * cpu / wall, 2) + " % of one core"; };
    std::cout << "nimb-editor-load: " << juce::String (wall, 1) << " s of wall time, "
              << (silent ? "silence" : "audio") << " at 48 kHz in " << blockSize << "-sample blocks, "
              << (withEditor ? "editor " + juce::String (editor->getWidth()) + " x " +
                                   juce::String (editor->getHeight()) +
                                   (view.isNotEmpty() ? ", view " + view : juce::String())
                             : juce::String ("no editor"))
              << "\n";
    std::cout << "  audio thread:                 " << share (audio) << "\n";
    std::cout << "  process minus audio thread:   " << share (process - audio) << "\n";
    if (server0 >= 0.0 && server1 >= 0.0)
        std::cout << "  X server (" << juce::SystemStats::getEnvironmentVariable ("DISPLAY", {})
                  << "):                " << share (server1 - server0) << "\n";

    editor.reset();
    NimbLibraryPreferences::setApplicationDataFolder ({});
    library.getFile().deleteRecursively();
    return 0;
}
