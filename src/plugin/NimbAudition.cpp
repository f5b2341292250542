/*
 * Finishes each processed block by blending toward the cleaned dry copy for Bypass, applying a
 * level-match gain and recording output meters. finish resets learning whenever matchGeneration
 * changes. It then feeds up to three seconds of non-silent frames to learn, which turns the
 * dry-to-processed energy ratio into a dB gain stored per slot, and ramps both gains across the
 * block. prepare must run first: it sizes the dry buffer the processor writes into and sets the
 * ramp lengths from the sample rate.
 */
#include "NimbAudition.h"

#include <cmath>

// On a failed exchange compare_exchange_weak reloads current, so the loop retries until the stored
// value is at least value; a smaller value never writes.
void NimbAudition::raisePeak (std::atomic<float>& peak, float value) noexcept
{
    float current = peak.load();
    while (value > current && ! peak.compare_exchange_weak (current, value))
    {
    }
}

void NimbAudition::prepare (double newSampleRate, int maximumBlockSize)
{
    for (auto& peak : channelPeaks)
        peak.store (0.0f);
    sampleRate = newSampleRate;

    // Room for at least 65536 samples whatever the host promises; the processor splits longer
    // blocks to this size.
    const int newCapacity = std::max (maximumBlockSize, 65536);
    if (newCapacity != dry.getNumSamples() || dry.getNumChannels() != 2)
        dry.setSize (2, newCapacity);

    // At 48 kHz the bypass crossfade lasts 960 samples and the match glide 19200.
    bypassRamp.reset ((int) std::floor (0.02 * sampleRate));
    bypassRamp.setCurrentAndTargetValue (bypass.load() ? 1.0f : 0.0f);
    matchRamp.reset ((int) std::floor (0.4 * sampleRate));
    matchRamp.setCurrentAndTargetValue (1.0f);
    matchStarts = true;
    lastGeneration = -1;
}

void NimbAudition::learn (const juce::AudioBuffer<float>& processed, int numChannels, int numSamples, int slotIndex)
{
    // Three seconds of frames with dry input, 144000 at 48 kHz.
    const double target = 3.0 * sampleRate;
    for (int i = 0; i < numSamples; ++i)
    {
        double dryFrame = 0.0, processedFrame = 0.0;
        for (int c = 0; c < numChannels; ++c)
        {
            const double d = dry.getSample (c, i), p = processed.getSample (c, i);
            dryFrame += d * d;
            processedFrame += p * p;
            learnPeak = std::max (learnPeak, std::abs ((float) p));
        }
        // Silence and tails after the input stops say nothing about loudness.
        if (dryFrame > 1.0e-8)
        {
            drySum += dryFrame;
            processedSum += processedFrame;
            learnedFrames += 1.0;
        }
    }
    learnProgress.store ((float) std::min (learnedFrames / target, 1.0));

    if (learnedFrames >= target && processedSum > 1.0e-10)
    {
        // Energy ratio in dB: processed energy twice the dry gives about -3 dB.
        const double gain = 10.0 * std::log10 (drySum / processedSum);
        const double quotient = 0.891 / std::max ((double) learnPeak, 0.0001);
        // 0.891 keeps the compensated peak near -1 dBFS.
        const double headroom = quotient > 0.0 ? 20.0 * std::log10 (quotient) : -100.0;
        // Headroom caps the gain before the ±12 dB clamp: a learnPeak of 0.5 allows about +5 dB,
        // so a learned +8 dB is stored as +5.
        learned[slotIndex].store ((float) juce::jlimit (-12.0, 12.0, std::min (gain, headroom)));
    }
}

void NimbAudition::finish (juce::AudioBuffer<float>& buffer, int slot)
{
    const int generation = matchGeneration.load();
    // A new generation restarts learning from zero; the learned slot values stay until learning
    // overwrites them.
    if (generation != lastGeneration)
    {
        lastGeneration = generation;
        learnPeak = 0.0f;
        drySum = processedSum = learnedFrames = 0.0;
        learnProgress.store (0.0f);
    }

    const int slotIndex = slot <= 0 ? 0 : 1;
    const int numChannels = std::min (buffer.getNumChannels(), 2);
    const int numSamples = buffer.getNumSamples();
    const bool matching = levelMatch.load();
    const bool bypassed = bypass.load();

    // Learning stops once three seconds are counted, and it reads the engine output before this
    // block's gains are applied.
    if (matching && ! bypassed && learnedFrames < 3.0 * sampleRate)
        learn (buffer, numChannels, numSamples, slotIndex);

    float targetGain = 1.0f;
    if (matching)
    {
        const float db = learned[slotIndex].load();
        appliedMatch.store (db);
        targetGain = db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
    }
    else
    {
        appliedMatch.store (0.0f);
    }
    // Playback starts at the gain already learned rather than gliding to it.
    if (matchStarts)
        matchRamp.setCurrentAndTargetValue (targetGain);
    else
        matchRamp.setTargetValue (targetGain);
    matchStarts = false;
    bypassRamp.setTargetValue (bypassed ? 1.0f : 0.0f);

    float peaks[2] = { 0.0f, 0.0f };
    for (int i = 0; i < numSamples; ++i)
    {
        const float bypassMix = bypassRamp.getNextValue();
        const float matchGain = matchRamp.getNextValue();
        for (int c = 0; c < numChannels; ++c)
        {
            // bypassMix 0 gives the matched wet signal and 1 the dry copy; the match gain never
            // touches the dry part.
            const float out = matchGain * buffer.getSample (c, i) * (1.0f - bypassMix) + bypassMix * dry.getSample (c, i);
            buffer.setSample (c, i, out);
            peaks[c] = std::max (peaks[c], std::abs (out));
        }
    }

    raisePeak (channelPeaks[outputLeft], peaks[0]);
    // A mono block reports its one channel on both output meters.
    raisePeak (channelPeaks[outputRight], numChannels > 1 ? peaks[1] : peaks[0]);
    const float overall = std::max (peaks[0], peaks[1]);
    outputPeak.store (overall);
    if (overall >= 1.0f)
        clip.store (true);
}
