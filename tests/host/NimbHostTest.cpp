// Loads the built plug-in bundles the way a host does. Faults in the format
// wrappers and in bus negotiation only show up here.
#include "NimbMessagePump.h"
#include "NimbWindowManagerAtoms.h"
#include "NimbXTest.h"
#include "helpers/NimbAllocationCounter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <map>

namespace
{
/** HOME points at a scratch folder so the LV2 bundle can sit in ~/.lv2
    without touching the user's own plug-in folders. */
struct ScratchHome
{
    juce::File home = juce::File::createTempFile ("nimb-host-home");
    juce::String previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});

    ScratchHome()
    {
        home.getChildFile (".lv2").createDirectory();
        juce::File (NIMB_LV2_BUNDLE).copyDirectoryTo (home.getChildFile (".lv2").getChildFile ("Veltra Nimb.lv2"));
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    ~ScratchHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        home.deleteRecursively();
    }
};

class NimbHost : public ::testing::TestWithParam<std::string>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 512)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        const juce::String name = GetParam();
        if (name == "VST3")
        {
            format = std::make_unique<juce::VST3PluginFormat>();
            format->findAllTypesForFile (found, NIMB_VST3_BUNDLE);
        }
        else
        {
            format = std::make_unique<juce::LV2PluginFormat>();
            format->findAllTypesForFile (found, NIMB_LV2_URI);
        }
        if (found.isEmpty())
            return nullptr;
        juce::String error;
        auto instance = format->createInstanceFromDescription (*found[0], rate, block, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    static ScratchHome& home()
    {
        static ScratchHome scratch;
        return scratch;
    }

    void SetUp() override { home(); }

    std::unique_ptr<juce::AudioPluginFormat> format;
};

/** The host-visible parameters, without a wrapper-added bypass. */
juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& p)
{
    juce::Array<juce::AudioProcessorParameter*> list;
    for (auto* parameter : p.getParameters())
        if (parameter != p.getBypassParameter())
            list.add (parameter);
    return list;
}
} // namespace

/** Host-side parameters by name (LV2 hosting lists them sorted by URI). */
std::map<juce::String, juce::AudioProcessorParameter*> byName (juce::AudioPluginInstance& p)
{
    std::map<juce::String, juce::AudioProcessorParameter*> map;
    for (auto* parameter : ownParameters (p))
        map[parameter->getName (64)] = parameter;
    return map;
}

void processOneBlock (juce::AudioPluginInstance& p)
{
    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

TEST_P (NimbHost, ReportsTheParameterSet)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Veltra Nimb");
    const auto list = ownParameters (*plugin);
    ASSERT_EQ (list.size(), 101);

    const auto named = byName (*plugin);
    for (const char* name : { "Transform", "Output", "Freeze", "Pulse Division", "Stutter Repeats", "filterOn",
                              "Refined Character", "Flow 1 Target", "Follow Sensitivity", "Slice Direction" })
        EXPECT_EQ (named.count (name), 1u) << name;
    EXPECT_EQ (named.at ("Output")->getCurrentValueAsText().getFloatValue(), -3.0f);

    if (GetParam() == "VST3") // the VST3 host keeps the creation order
    {
        EXPECT_EQ (list[0]->getName (64), "Transform");
        EXPECT_EQ (list[5]->getName (64), "Output");
        EXPECT_EQ (list[70]->getName (64), "Refined Character");
        EXPECT_EQ (list[100]->getName (64), "Follow Sensitivity");
    }
}

TEST_P (NimbHost, NegotiatesMonoAndStereoOnly)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool ok; };
    // LV2 ports are fixed in the bundle (stereo), so only VST3 can switch to mono.
    const bool canSwitch = GetParam() == "VST3";
    const Case cases[] = { { Set::stereo(), Set::stereo(), true }, { Set::mono(), Set::mono(), canSwitch },
                           { Set::mono(), Set::stereo(), false }, { Set::stereo(), Set::mono(), false } };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.ok) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST_P (NimbHost, StateRoundTripsIntoAFreshInstance)
{
    auto first = load();
    ASSERT_NE (first, nullptr);
    const std::pair<const char*, float> changes[] = { { "Transform", 0.37f }, { "Output", 0.81f },
                                                      { "Shimmer Amount", 0.5f }, { "Flow 1 Rate", 0.2f },
                                                      { "Follow Sensitivity", 0.9f }, { "Drift Depth", 0.33f } };
    auto firstParameters = byName (*first);
    for (const auto& [name, value] : changes)
        firstParameters.at (name)->setValueNotifyingHost (value);
    processOneBlock (*first);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    processOneBlock (*second);
    const auto secondParameters = byName (*second);
    for (const auto& [name, value] : changes)
        EXPECT_NEAR (secondParameters.at (name)->getValue(), value, 2e-3f) << name;
    EXPECT_NEAR (secondParameters.at ("Space")->getValue(), firstParameters.at ("Space")->getValue(), 1e-6f);
}

TEST_P (NimbHost, ProcessesAudioSafely)
{
    auto plugin = load (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 512);
    float loudest = 0.0f;
    for (int block = 0; block < 200; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            const float v = 0.3f * std::sin (0.05f * (float) (block * 512 + i));
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
        if (block % 10 == 3)
        {
            buffer.setSample (0, 17, std::numeric_limits<float>::quiet_NaN());
            buffer.setSample (1, 99, std::numeric_limits<float>::infinity());
        }
        plugin->processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << "block " << block;
        loudest = std::max (loudest, buffer.getMagnitude (0, 512));
    }
    EXPECT_GT (loudest, 0.01f);
    plugin->releaseResources();
}

// The plug-in's window through the format's editor path, as a host opens
// it: the editor's size, on the desktop for a while with audio running (the
// plug-in's own 30 Hz timer ticking), then closed while the plug-in lives on.
TEST_P (NimbHost, OpensItsEditorInAWindow)
{
    auto plugin = load (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    processOneBlock (*plugin);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1120);
    EXPECT_EQ (editor->getHeight(), 760);

    editor->addToDesktop (0);
    editor->setVisible (true);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 30; ++block)
    {
        for (int i = 0; i < 512; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.3f * std::sin (0.05f * (float) (block * 512 + i)));
        plugin->processBlock (buffer, midi);
        nimbPumpMessagesUntil ([] { return false; }, 20);
    }
    EXPECT_TRUE (editor->isShowing());
    EXPECT_EQ (plugin->getActiveEditor(), editor.get());

    editor.reset();
    nimbPumpMessagesUntil ([] { return false; }, 50);
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    processOneBlock (*plugin);
}

// The format wrapper's process()/run() as the host calls it every block,
// with the host's parameter changes arriving on the way: no heap traffic on
// the audio thread, the wrapper's own code included.
TEST_P (NimbHost, ProcessesWithoutAllocating)
{
    auto plugin = load (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    auto* mix = byName (*plugin).at ("Mix");
    const auto run = [&] (int blocks, int firstBlock)
    {
        for (int block = firstBlock; block < firstBlock + blocks; ++block)
        {
            for (int i = 0; i < 512; ++i)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, 0.3f * std::sin (0.05f * (float) (block * 512 + i)));
            plugin->processBlock (buffer, midi);
        }
    };
    run (20, 0); // the first blocks report every value to the host

    std::size_t allocations = 0, frees = 0;
    for (int block = 20; block < 120; ++block)
    {
        mix->setValueNotifyingHost ((float) (block % 10) / 10.0f);
        const NimbAllocationCounter counter;
        run (1, block);
        allocations += counter.allocations();
        frees += counter.frees();
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (frees, 0u);
    plugin->releaseResources();
}

// A knob turned in the plug-in's own window, as a user turns it (a mouse
// wheel over the Mix knob, through the X server): the host's parameter
// follows, so the move can be recorded as automation.
TEST_P (NimbHost, ReportsAnEditorChangeToTheHost)
{
    auto plugin = load (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    processOneBlock (*plugin);
    auto* mix = byName (*plugin).at ("Mix");
    const auto before = mix->getValue();

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const auto settle = [&] (int rounds)
    {
        for (int i = 0; i < rounds; ++i)
        {
            buffer.clear();
            plugin->processBlock (buffer, midi);
            nimbPumpMessagesUntil ([] { return false; }, 10);
        }
    };
    settle (30);

    // The plug-in's window may map a little later than the host's on a busy
    // machine: the wheel turns again every half second, for up to 20 s.
    const auto knob = editor->getScreenPosition() + juce::Point<int> (998, 585); // the Mix knob's face
    bool changed = false;
    for (int attempt = 0; attempt < 40 && ! changed; ++attempt)
    {
        ASSERT_TRUE (nimbScrollWheelAt (knob.x, knob.y, 3));
        changed = nimbPumpMessagesUntil ([&] {
            buffer.clear();
            plugin->processBlock (buffer, midi);
            return std::abs (mix->getValue() - before) > 1e-3f;
        }, 500);
    }
    EXPECT_TRUE (changed) << "Mix stayed at " << before;

    editor.reset();
    settle (5);
}

INSTANTIATE_TEST_SUITE_P (Formats, NimbHost, ::testing::Values (std::string ("VST3"), std::string ("LV2")),
                          [] (const auto& info) { return info.param; });

int main (int argc, char** argv)
{
    const NimbWindowManagerAtoms atoms; // the editor test opens real windows
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
