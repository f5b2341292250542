#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <optional>

/** The offline render behind "Export scene": a private copy of the plug-in
    plays 20 seconds of its held sound (Freeze released after 8 s so the tail
    is recorded) into a 48 kHz, 24-bit stereo WAV file. */
namespace NimbSceneExport
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;
constexpr int blockSize = 256;
constexpr int totalSamples = 960000;
constexpr int releaseSample = 384000;
constexpr float peakCeiling = 0.98f;
constexpr int fadeSamples = 4800;
constexpr int bitsPerSample = 24;

const juce::String writeFailure ("Could not export this scene. Choose a writable folder.");

/** The render's transport: a steady tempo, always playing, from sample 0. */
class ExportHead : public juce::AudioPlayHead
{
public:
    explicit ExportHead (double capturedTempo) : tempo (capturedTempo) {}

    juce::Optional<PositionInfo> getPosition() const override;

    juce::int64 position = 0;

private:
    double tempo;
};

/** Scales the whole buffer down when its peak passes the ceiling (never up)
    and fades the last 0.1 s so the file ends without a click. */
void finishLevels (juce::AudioBuffer<float>& audio);

/** Writes a 24-bit WAV through a temporary file that replaces the target
    only after a complete write; false on any failure, leaving an existing
    target as it was. */
bool writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double rate = sampleRate);

/** Plays the copy's scene into the target (on the export's own thread): a
    private instance made from the live one's state, listening to the wet
    branch only and prepared at the export's rate.
    Returns no result when the thread was asked to stop (nothing is written
    then). */
std::optional<juce::Result> render (juce::AudioProcessor& copy, double tempo, const juce::File& target, juce::Thread& thread);
} // namespace NimbSceneExport
