#include "NimbRender.h"
#include "plugin/NimbProcessor.h"
#include "state/NimbLibraryPreferences.h"
#include "state/NimbSafeFile.h"
#include "state/NimbSceneExport.h"
#include "helpers/NimbTestHost.h"
#include "helpers/NimbTempFolder.h"
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Reading and writing the user's files: full disks, devices and FIFOs.

namespace
{
/** Runs body in a child process whose files cannot grow past `limit` bytes
    (what a writer sees on a full disk or at a quota) and returns the message
    it reports, empty for success. */
juce::String messageWithFileSizeLimit (rlim_t limit, const std::function<juce::String()>& body)
{
    int channel[2];
    if (::pipe (channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close (channel[0]);
        std::signal (SIGXFSZ, SIG_IGN); // a short write and EFBIG instead of death
        const rlimit fileSize { limit, limit };
        ::setrlimit (RLIMIT_FSIZE, &fileSize);
        const auto message = body().toStdString();
        const auto written = ::write (channel[1], message.data(), message.size());
        ::_exit (written == (ssize_t) message.size() ? 0 : 3);
    }
    ::close (channel[1]);
    std::string message;
    char chunk[256];
    for (ssize_t n; (n = ::read (channel[0], chunk, sizeof (chunk))) > 0;)
        message.append (chunk, (size_t) n);
    ::close (channel[0]);
    int status = 0;
    ::waitpid (child, &status, 0);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "child status " << status;
    return juce::String::fromUTF8 (message.data(), (int) message.size());
}

juce::String resultMessage (const juce::Result& result)
{
    return result.wasOk() ? juce::String ("succeeded") : result.getErrorMessage();
}
} // namespace

// Every save goes through a temporary file that must hold every byte before
// it replaces the old file: the user keeps the old file and sees the failure.
TEST (NimbSafeFile, AFullDiskReportsTheFailureAndKeepsTheOldFile)
{
    NimbTempFolder tmp;

    struct Case
    {
        const char* name;
        rlim_t limit;
        std::function<juce::String (const juce::File&)> save;
        juce::String message;
    };
    const Case cases[] = {
        { "preset.nimbpreset", 1024,
          [] (const juce::File& f) { return resultMessage (NimbProcessor().savePreset (f)); },
          "Could not save preset. Choose a writable folder." },
        { "Library.xml", 1024,
          [] (const juce::File& f)
          {
              juce::StringArray keys;
              for (int i = 0; i < 100; ++i)
                  keys.add ("user:/presets/" + juce::String (i) + ".nimbpreset");
              return resultMessage (NimbLibraryPreferences::write (f, 1.25f, keys));
          },
          "Could not save library preferences." },
        { "render.wav", 65536,
          [] (const juce::File& f)
          {
              NimbRender::Options options;
              options.demo = true;
              options.tailSeconds = 0.0;
              options.output = f;
              return resultMessage (NimbRender::render (options));
          },
          "cannot write output file " + (tmp / "render.wav").getFullPathName() },
        { "scene.wav", 1 << 20, // the plug-in's scene export (nimb-render scene writes through it too)
          [] (const juce::File& f)
          {
              juce::MemoryBlock state;
              {
                  NimbProcessor live;
                  nimbHoldTone (live, 48000.0, 60);
                  live.getStateInformation (state);
              }
              const auto copy = NimbProcessor::makeSceneCopy (state);
              // Rendered right here: a forked child has no message loop of its own.
              struct Unstarted : juce::Thread
              {
                  Unstarted() : juce::Thread ("export") {}
                  void run() override {}
              } thread;
              return resultMessage (NimbSceneExport::render (*copy, 120.0, f, thread).value_or (juce::Result::ok()));
          },
          NimbSceneExport::writeFailure },
    };
    const juce::String old ("the user's old file, shorter than the limit");
    for (const auto& c : cases)
    {
        const auto target = tmp / c.name;
        ASSERT_TRUE (target.replaceWithText (old));
        EXPECT_EQ (messageWithFileSizeLimit (c.limit, [&] { return c.save (target); }), c.message) << c.name;
        EXPECT_EQ (target.loadFileAsString(), old) << c.name;
        EXPECT_EQ (tmp.dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << c.name << ": temporary left";
        target.deleteFile();
    }
    // Without the limit the same calls succeed, so the limit was what failed.
    // (After every child: a process with JUCE's threads running is not forked.)
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.save (tmp / c.name), "succeeded") << c.name;
        EXPECT_GT ((tmp / c.name).getSize(), (juce::int64) c.limit) << c.name;
    }
}

// A device never ends (its size reads as 0) and a FIFO blocks on opening:
// neither may reach a reader, wherever the path comes from.
TEST (NimbSafeFile, DevicesFifosAndFoldersAreRefusedAtOnce)
{
    const juce::ScopedJuceInitialiser_GUI messages;
    NimbTempFolder tmp;
    const auto fifo = tmp / "pipe.nimbpreset";
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto output = tmp / "out.wav";
    const juce::String unsupported ("This is not a supported Veltra Nimb preset.");

    for (const auto& path : { juce::File ("/dev/zero"), juce::File ("/dev/urandom"), fifo, tmp / "folder" })
    {
        (tmp / "folder").createDirectory();
        const auto name = path.getFullPathName();
        juce::MemoryBlock bytes;
        EXPECT_EQ (NimbSafeFile::read (path, 1 << 20, bytes), NimbSafeFile::ReadOutcome::notAFile) << name;

        NimbProcessor p;
        EXPECT_EQ (p.loadPreset (path, true).getErrorMessage(), unsupported) << name;
        p.presets().setRecentFiles ({ name }); // a project listing it as a recent file
        EXPECT_EQ (p.stepPreset (-1).getErrorMessage(), unsupported) << name;

        float scale = 1.25f;
        juce::StringArray favourites;
        NimbLibraryPreferences::read (path, scale, favourites, 10);
        EXPECT_EQ (scale, 1.25f) << name;

        for (const char* option : { "--state", "--preset-file" })
        {
            NimbRender::Options options;
            ASSERT_TRUE (NimbRender::parse ({ "--demo", output.getFullPathName(), option, name }, options).wasOk());
            EXPECT_TRUE (NimbRender::render (options).failed()) << option << " " << name;
            EXPECT_FALSE (output.exists());
        }
        NimbRender::Options options; // nor as the audio to render
        ASSERT_TRUE (NimbRender::parse ({ name, output.getFullPathName() }, options).wasOk());
        EXPECT_TRUE (NimbRender::render (options).getErrorMessage().startsWith ("cannot read input file")) << name;
    }
}
