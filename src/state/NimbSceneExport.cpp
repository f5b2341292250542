/*
 * Renders a private processor copy offline into one stereo buffer in 256-sample blocks, then
 * levels it, fades it and passes it to NimbSafeFile as a WAV. ExportHead supplies the tempo and
 * sample position that render updates before each block. Freeze is switched off partway through.
 * The copy's play head points at a local object only while the loop runs.
 */
#include "NimbSceneExport.h"
#include "NimbSafeFile.h"
#include <juce_audio_formats/juce_audio_formats.h>

namespace NimbSceneExport
{
juce::Optional<juce::AudioPlayHead::PositionInfo> ExportHead::getPosition() const
{
    PositionInfo info;
    info.setBpm (tempo);
    info.setTimeInSamples (position);
    // Elapsed quarter notes: at 120 BPM and position 48000, which is one second at 48 kHz, this
    // gives 120 × 1 / 60 = 2.
    info.setPpqPosition (tempo * ((double) position / sampleRate) / 60.0);
    info.setIsPlaying (true);
    return info;
}

void finishLevels (juce::AudioBuffer<float>& audio)
{
    const int length = audio.getNumSamples();
    float peak = 0.0f;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        peak = std::max (peak, audio.getMagnitude (c, 0, length));
    // This only ever lowers the level. A peak of 1.96 gives a gain of 0.98 / 1.96 = 0.5, while a
    // peak at or below 0.98 leaves the buffer as it is.
    if (peak > peakCeiling)
        audio.applyGain (peakCeiling / peak);

    const int fade = std::min (fadeSamples, length);
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        float* samples = audio.getWritePointer (c, length - fade);
        for (int i = 0; i < fade; ++i)
            samples[i] *= (float) (fadeSamples - i) / (float) fadeSamples;
    }
}

bool writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double rate)
{
    return NimbSafeFile::write (target, [&] (std::unique_ptr<juce::OutputStream> stream)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, 0));
        if (writer == nullptr)
            return false;
        // Released only once a writer exists, because a failed createWriterFor leaves the stream
        // owned here. The writer is destroyed when the lambda returns, which completes the file
        // before NimbSafeFile checks it.
        stream.release(); // the writer owns the stream now, and completes the file when it goes
        return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    });
}

namespace
{
void releaseFreeze (juce::AudioProcessor& copy)
{
    juce::AudioProcessorParameter* freeze = nullptr;
    for (auto* parameter : copy.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter); withId != nullptr && withId->paramID == "freeze")
            freeze = parameter;
    // The gesture runs once: after Freeze falls below 0.5, every later block returns here.
    if (freeze == nullptr || freeze->getValue() < 0.5f)
        return;
    freeze->beginChangeGesture();
    freeze->setValueNotifyingHost (0.0f);
    freeze->endChangeGesture();
}
} // namespace

std::optional<juce::Result> render (juce::AudioProcessor& copy, double tempo, const juce::File& target, juce::Thread& thread)
{
    juce::AudioBuffer<float> audio (numChannels, totalSamples);
    audio.clear();
    ExportHead head (tempo);
    copy.setPlayHead (&head);

    juce::MidiBuffer midi;
    for (int p = 0; p < totalSamples; p += blockSize)
    {
        if (thread.threadShouldExit())
        {
            // The play head is detached before returning, so the copy never keeps a pointer to the
            // local head.
            copy.setPlayHead (nullptr);
            return std::nullopt;
        }
        head.position = p;
        // 384000 / 256 = 1500, so Freeze drops at the very start of block 1500, 8 s in, and each
        // later block checks it again.
        if (p >= releaseSample)
            releaseFreeze (copy);
        // This buffer refers into the render buffer at offset p without copying, so processBlock
        // writes in place. The last block is trimmed to the samples that remain.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), numChannels, p,
                                        std::min (blockSize, totalSamples - p));
        copy.processBlock (block, midi);
    }
    copy.setPlayHead (nullptr);

    // A stop requested during the final block still leaves no file.
    if (thread.threadShouldExit())
        return std::nullopt;
    finishLevels (audio);
    if (! writeWav (target, audio))
        return juce::Result::fail (writeFailure);
    return juce::Result::ok();
}
} // namespace NimbSceneExport
