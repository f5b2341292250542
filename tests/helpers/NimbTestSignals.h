/*
 * Generates test signals and measures audio buffers with stateless inline functions. The sine
 * generator takes an absolute sample offset, so a caller that advances it by one block per call
 * gets one continuous waveform across blocks. The remaining helpers read buffers without changing
 * them: a finiteness check and a peak over every channel, an RMS over a window of one channel, and
 * an FFT estimate of the strongest frequency within a band.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <cmath>
#include <vector>

/** Small signal generators and measurements for the audio tests. */
namespace NimbTestSignals
{
inline void sine (juce::AudioBuffer<float>& buffer, double frequency, double sampleRate, float amplitude,
                  juce::int64 startSample = 0)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // Phase comes from the absolute index startSample + i, so a second 256-sample block passed
        // startSample 256 continues where the first ended; every channel receives the same value.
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
    // For a zero length the sum is divided by 1, so the result is 0 rather than NaN.
    return std::sqrt (sum / std::max (length, 1));
}
/** Frequency of the strongest spectral peak between lo and hi Hz in a
    Hann-windowed stretch of x (2^15 points from start), refined by parabolic
    interpolation of the log magnitudes. */
inline double strongestPartial (const std::vector<float>& x, int start, double lo, double hi, double sampleRate)
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    // The window is 2^15 = 32768 samples, so x must hold at least start + 32768 samples; none of
    // the reads is range-checked.
    constexpr int order = 15, n = 1 << order;
    juce::dsp::FFT fft (order);
    // JUCE's frequency-only transform needs 2n floats of working space and leaves the magnitudes
    // in the first half.
    std::vector<float> data (2 * n, 0.0f);
    for (int i = 0; i < n; ++i)
        data[(size_t) i] = x[(size_t) (start + i)] * (float) (0.5 - 0.5 * std::cos (twoPi * i / n));
    fft.performFrequencyOnlyForwardTransform (data.data());

    // At 48000 Hz each bin is 48000 / 32768 ≈ 1.465 Hz wide.
    const double binHz = sampleRate / n;
    int best = (int) std::ceil (lo / binHz);
    for (int k = best; k <= (int) (hi / binHz); ++k)
        if (data[(size_t) k] > data[(size_t) best])
            best = k;
    // Bins best - 1 and best + 1 are read, so the band must not start at bin 0 or end at the last
    // bin; the 1e-20 keeps log away from zero.
    const double a = std::log (data[(size_t) best - 1] + 1e-20), b = std::log (data[(size_t) best] + 1e-20),
                 c = std::log (data[(size_t) best + 1] + 1e-20);
    // The parabola's vertex offset lies within ±0.5 bin when b is a local maximum; with a == c it
    // is 0, giving the bin centre.
    return (best + 0.5 * (a - c) / (a - 2.0 * b + c)) * binHz;
}
} // namespace NimbTestSignals
