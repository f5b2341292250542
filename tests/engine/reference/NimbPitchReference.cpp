#include "NimbPitchReference.h"

#include <cmath>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr double hopAdvance = pi / 4.0; // expected phase advance of bin 1 over one hop (2 pi x 512 / 4096)

/** x reduced into [-pi, pi]: the IEEE remainder by 2 pi, computed directly
    from the rounded quotient. For the phases met here (|x| < 3000) the result
    differs from std::remainder by at most a few units in the last place of a
    double, far below the float phases it feeds, and costs a fraction of the
    library call. */
inline double wrapPhase (double x) noexcept
{
    return x - twoPi * std::nearbyint (x * (1.0 / twoPi));
}
} // namespace

NimbPitchReference::NimbPitchReference()
{
    for (int i = 0; i < size; ++i)
    {
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (twoPi * i / size));
        // 3 is the sum of the squared Hann windows at eight-fold overlap, so
        // an unshifted signal comes back at unit gain.
        synthesisWindow[(size_t) i] = window[(size_t) i] / 3.0f;
    }
}

void NimbPitchReference::prepare (double) { reset(); }

void NimbPitchReference::reset()
{
    for (auto& c : channels)
    {
        c.input.fill (0.0f);
        c.output.fill (0.0f);
        c.analysisPhase.fill (0.0f);
        c.synthesisPhase.fill (0.0f);
    }
    work.fill (0.0f);
    magnitude.fill (0.0f);
    frequency.fill (0.0f);
    inputIndex = outputIndex = hopCounter = 0;
}

void NimbPitchReference::tick (float& left, float& right, float ratio)
{
    auto& l = channels[0];
    auto& r = channels[1];
    l.input[(size_t) inputIndex] = left;
    r.input[(size_t) inputIndex] = right;
    left = l.output[(size_t) outputIndex];
    right = r.output[(size_t) outputIndex];
    l.output[(size_t) outputIndex] = 0.0f;
    r.output[(size_t) outputIndex] = 0.0f;
    inputIndex = (inputIndex + 1) & (size - 1);
    outputIndex = (outputIndex + 1) & (2 * size - 1);

    if (++hopCounter >= hop)
    {
        hopCounter = 0;
        processFrame (l, ratio);
        processFrame (r, ratio);
    }
}

void NimbPitchReference::processFrame (Channel& channel, float ratio) noexcept
{
    float* buf = work.data();

    // Analysis frame, oldest sample first: the ring from the write position on.
    const int head = inputIndex;
    const int firstRun = size - head;
    for (int i = 0; i < firstRun; ++i)
        buf[i] = channel.input[(size_t) (head + i)] * window[(size_t) i];
    for (int i = 0; i < head; ++i)
        buf[firstRun + i] = channel.input[(size_t) i] * window[(size_t) (firstRun + i)];
    std::fill (buf + size, buf + 2 * size, 0.0f);

    fft.performRealOnlyForwardTransform (buf);

    magnitude.fill (0.0f);
    frequency.fill (0.0f);
    const double r = ratio;

    for (int k = 0; k < bins; ++k)
    {
        const float re = buf[2 * k], im = buf[2 * k + 1];
        const float phase = std::atan2 (im, re);
        const float previous = channel.analysisPhase[(size_t) k];
        channel.analysisPhase[(size_t) k] = phase;

        // Default rounding mode: to nearest, ties to even.
        const double target = std::nearbyint ((double) k * r);
        if (target < 1.0 || target > (double) (size / 2 - 1))
            continue;

        // k x pi/4 is reduced modulo 2 pi up front ((k mod 8) x pi/4), which
        // leaves the wrapped deviation unchanged but keeps it exact for high bins.
        const double deviation = wrapPhase ((double) phase - (double) previous - (double) (k & 7) * hopAdvance);
        const float m = std::sqrt (re * re + im * im);
        const auto t = (size_t) target;
        magnitude[t] += m;
        frequency[t] += (float) ((double) m * (deviation / hopAdvance + k) * r);
    }

    buf[0] = buf[1] = 0.0f;
    for (int j = 1; j < size / 2; ++j)
    {
        const float m = magnitude[(size_t) j];
        const double f = m > 1.0e-12f ? (double) frequency[(size_t) j] / (double) m : (double) j;
        const auto phase = (float) wrapPhase ((double) channel.synthesisPhase[(size_t) j] + f * hopAdvance);
        channel.synthesisPhase[(size_t) j] = phase;

        if (m != 0.0f)
        {
            buf[2 * j] = m * std::cos (phase);
            buf[2 * j + 1] = m * std::sin (phase);
        }
        else
        {
            // An empty bin stays empty; its phase still advances above.
            buf[2 * j] = buf[2 * j + 1] = 0.0f;
        }
    }
    std::fill (buf + size, buf + 2 * size, 0.0f);

    fft.performRealOnlyInverseTransform (buf);

    float* out = channel.output.data();
    const int mask = 2 * size - 1;
    for (int i = 0; i < size; ++i)
        out[(outputIndex + i) & mask] += buf[i] * synthesisWindow[(size_t) i];
}
