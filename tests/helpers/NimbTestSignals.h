#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <cmath>

/** Small signal generators and measurements for the audio tests. */
namespace NimbTestSignals
{
inline void sine (juce::AudioBuffer<float>& buffer, double frequency, double sampleRate, float amplitude,
                  juce::int64 startSample = 0)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto v = (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * (double) (startSample + i) / sampleRate));
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample (c, i, v);
    }
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

inline float peak (const juce::AudioBuffer<float>& buffer)
{
    float p = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        p = std::max (p, buffer.getMagnitude (c, 0, buffer.getNumSamples()));
    return p;
}

inline double rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    double sum = 0.0;
    for (int i = start; i < start + length; ++i)
        sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
    return std::sqrt (sum / std::max (length, 1));
}
} // namespace NimbTestSignals
