// Accuracy contract of the optimised stages: each runs next to the plain
// implementation that follows the formulas (tests/reference) on a table of
// signals and settings, and their outputs must agree within a stated bound.
#include "engine/NimbPitch.h"
#include "engine/reference/NimbPitchReference.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr int tenSeconds = 480000;

using Signal = std::function<void (int, float&, float&)>;

/** The stereo test signals: what reaches the shifter inside Silk. */
struct SignalCase
{
    const char* name;
    Signal make;
};

float noiseAt (juce::Random& random) { return 0.3f * (random.nextFloat() * 2.0f - 1.0f); }

std::vector<SignalCase> signalCases()
{
    auto random = std::make_shared<juce::Random> (7);
    return {
        { "white noise", [random] (int, float& l, float& r) { l = noiseAt (*random); r = noiseAt (*random); } },
        { "chord", [] (int i, float& l, float& r)
          {
              const double t = i / sampleRate;
              l = (float) (0.2 * (std::sin (twoPi * 220.0 * t) + std::sin (twoPi * 277.18 * t) + std::sin (twoPi * 329.63 * t)));
              r = (float) (0.3 * std::sin (twoPi * 440.0 * t));
          } },
        { "repeated decaying note", [] (int i, float& l, float& r)
          {
              const double t = (i % 24000) / sampleRate;
              l = r = (float) (0.4 * std::exp (-4.0 * t) * std::sin (twoPi * 261.6 * i / sampleRate));
          } },
    };
}

/** Largest difference between two stretches of interleaved stereo, in dB of full scale. */
double differenceDb (const std::vector<float>& a, const std::vector<float>& b, size_t count)
{
    float worst = 0.0f;
    for (size_t i = 0; i < count; ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    return worst > 0.0f ? 20.0 * std::log10 ((double) worst) : -400.0;
}

/** Long-term power spectrum of one channel of interleaved stereo: the mean of
    Hann-windowed 4096-point power spectra, half-overlapped, in dB. */
std::vector<double> powerSpectrumDb (const std::vector<float>& x, int channel)
{
    constexpr int order = 12, n = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> work (2 * n);
    std::vector<double> sum (n / 2 + 1, 0.0);
    int frames = 0;
    for (size_t start = 0; start + 2 * n <= x.size(); start += n, ++frames)
    {
        std::fill (work.begin(), work.end(), 0.0f);
        for (int i = 0; i < n; ++i)
            work[(size_t) i] = x[start + 2 * (size_t) i + (size_t) channel] * (float) (0.5 - 0.5 * std::cos (twoPi * i / n));
        fft.performFrequencyOnlyForwardTransform (work.data());
        for (int k = 0; k <= n / 2; ++k)
            sum[(size_t) k] += (double) work[(size_t) k] * work[(size_t) k];
    }
    for (auto& v : sum)
        v = 10.0 * std::log10 (v / std::max (frames, 1) + 1.0e-30);
    return sum;
}

/** Largest difference in dB between two long-term spectra, over the bins
    within `range` dB of the reference's strongest. */
double spectrumDifferenceDb (const std::vector<double>& fast, const std::vector<double>& reference, double range)
{
    const double top = *std::max_element (reference.begin(), reference.end());
    double worst = 0.0;
    for (size_t k = 0; k < reference.size(); ++k)
        if (reference[k] > top - range)
            worst = std::max (worst, std::abs (fast[k] - reference[k]));
    return worst;
}
} // namespace

// The shifter with FFTW's transforms and SLEEF's atan2 and sin/cos against
// the portable FFT and the standard library, ten seconds of each signal at
// every interval and a gliding ratio. Both round differently in the last
// place (FFTW and SLEEF's atan2 and sin/cos are within 1 ulp; the portable
// FFT's error grows with its stages). A phase vocoder keeps every bin's
// synthesis phase for ever and wraps phase differences into [-pi, pi], so a
// last-place difference in a near-empty bin, or one at the wrap, sends that
// bin's phase elsewhere for good: no two implementations that differ in the
// last place stay sample-identical. The contract is therefore:
// - the first 4608 samples (the first frames, while rounding has had no time
//   to grow) agree within -90 dBFS (measured: -97 dBFS for noise, below -120
//   dBFS for tones);
// - over the ten seconds, the long-term spectra agree within 1 dB in every
//   bin within 40 dB of the strongest: the same partials at the same levels
//   (measured: at most 0.65 dB, in the gliding ratio over repeated notes;
//   0.00 dB for steady signals).
// A broken fast path (a wrong quadrant, a wrong scale, a wrong bin) misses
// both by tens of dB.
TEST (NimbPitchContract, MatchesTheReference)
{
    struct RatioCase
    {
        const char* name;
        std::function<float (int)> ratio;
    };
    const RatioCase ratios[] = {
        { "+7", [] (int) { return 1.4983071f; } },
        { "+12", [] (int) { return 2.0f; } },
        { "+19", [] (int) { return 2.9966142f; } },
        { "gliding", [] (int i) { return 1.5f + 1.5f * (float) i / (float) tenSeconds; } },
    };
    for (const auto& signal : signalCases())
        for (const auto& ratio : ratios)
        {
            auto fast = std::make_unique<NimbPitch>();
            auto reference = std::make_unique<NimbPitchReference>();
            fast->prepare (sampleRate);
            reference->prepare (sampleRate);
            std::vector<float> a (2 * (size_t) tenSeconds), b (2 * (size_t) tenSeconds);
            for (int i = 0; i < tenSeconds; ++i)
            {
                float l, r;
                signal.make (i, l, r);
                float l2 = l, r2 = r;
                fast->tick (l, r, ratio.ratio (i));
                reference->tick (l2, r2, ratio.ratio (i));
                a[2 * (size_t) i] = l;
                a[2 * (size_t) i + 1] = r;
                b[2 * (size_t) i] = l2;
                b[2 * (size_t) i + 1] = r2;
            }
            const auto where = std::string (signal.name) + ", " + ratio.name;
            EXPECT_LT (differenceDb (a, b, 2 * 4608), -90.0) << where;
            for (int channel = 0; channel < 2; ++channel)
                EXPECT_LT (spectrumDifferenceDb (powerSpectrumDb (a, channel), powerSpectrumDb (b, channel), 40.0), 1.0)
                    << where << ", channel " << channel;
        }
}
