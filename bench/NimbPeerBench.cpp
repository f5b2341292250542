// The yardstick: Dragonfly Hall Reverb (Debian's dragonfly-reverb-lv2) at its
// defaults, loaded through JUCE's LV2 hosting and fed the signal of Nimb's
// own cases (48 kHz, 512-sample stereo blocks). scripts/bench runs this next
// to nimb_bench and prints every Nimb case as a ratio to it.
#include "NimbBenchPlay.h"

namespace
{
constexpr const char* peerUri = "https://github.com/michaelwillis/dragonfly-reverb";

std::unique_ptr<juce::AudioPluginInstance> loadPeer (juce::String& error)
{
    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, peerUri);
    if (found.isEmpty())
    {
        error = juce::String ("LV2 plug-in not found: ") + peerUri + " (apt-get install dragonfly-reverb-lv2)";
        return nullptr;
    }
    return format.createInstanceFromDescription (*found[0], NimbBenchSignal::rate, NimbBenchSignal::block, error);
}

void PeerDragonflyHall (benchmark::State& state)
{
    using Signal = NimbBenchSignal;
    juce::String error;
    auto peer = loadPeer (error);
    if (peer == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }
    peer->enableAllBuses();
    peer->setPlayConfigDetails (2, 2, Signal::rate, Signal::block);
    peer->prepareToPlay (Signal::rate, Signal::block);

    nimbBenchPlay (state, *peer);
    peer->releaseResources();
}
} // namespace

BENCHMARK (PeerDragonflyHall)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // JUCE's plug-in hosting expects its message manager to exist.
    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
