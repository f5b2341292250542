#include "NimbOriginalRoom.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>

namespace
{
// Line lengths in samples at 44.1 kHz; the right channel's are longer by the spread.
constexpr int combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr int allPassTunings[] = { 556, 441, 341, 225 };
constexpr int stereoSpread = 23;

// Four combs per batch, four samples per batch: the damping runs with the
// combs in lanes, the cells are read and written with the samples in lanes.
using Lanes = xsimd::batch<float>;
using LanePairs = xsimd::batch<double>;
static_assert (Lanes::size == 4 && LanePairs::size == 2, "four-lane batches (SSE2, NEON)");
static_assert (NimbOriginalRoom::numCombs % 4 == 0 && NimbOriginalRoom::maxChunk % 4 == 0);

/** Adding and taking away 0.1 rounds a value too small for a float's
    denormal range to zero, as the framework reverb does on x86. */
template <typename T>
inline T undenormalise (T x) noexcept
{
    x += T (0.1f);
    x -= T (0.1f);
    return x;
}

/** Rows become columns: a[k] holds lane k of every input batch. */
inline void transpose (Lanes (&a)[4]) noexcept
{
    const auto t0 = xsimd::zip_lo (a[0], a[1]), t1 = xsimd::zip_hi (a[0], a[1]);
    const auto t2 = xsimd::zip_lo (a[2], a[3]), t3 = xsimd::zip_hi (a[2], a[3]);
    const auto pairs = [] (Lanes x) { return xsimd::bitwise_cast<LanePairs> (x); };
    a[0] = xsimd::bitwise_cast<Lanes> (xsimd::zip_lo (pairs (t0), pairs (t2)));
    a[1] = xsimd::bitwise_cast<Lanes> (xsimd::zip_hi (pairs (t0), pairs (t2)));
    a[2] = xsimd::bitwise_cast<Lanes> (xsimd::zip_lo (pairs (t1), pairs (t3)));
    a[3] = xsimd::bitwise_cast<Lanes> (xsimd::zip_hi (pairs (t1), pairs (t3)));
}

constexpr int roundUp (int count) noexcept { return (count + 3) & ~3; }
} // namespace

NimbOriginalRoom::NimbOriginalRoom()
{
    setParameters ({});
    setSampleRate (44100.0);
}

void NimbOriginalRoom::setSampleRate (double sampleRate)
{
    const int intSampleRate = (int) sampleRate;
    auto length = [intSampleRate] (int tuning) { return std::max (1, (intSampleRate * tuning) / 44100); };
    for (int i = 0; i < 8; ++i)
    {
        size[(size_t) i] = length (combTunings[i]);
        size[(size_t) (8 + i)] = length (combTunings[i] + stereoSpread);
    }
    for (int i = 0; i < 4; ++i)
    {
        size[(size_t) (numCombs + i)] = length (allPassTunings[i]);
        size[(size_t) (numCombs + 4 + i)] = length (allPassTunings[i] + stereoSpread);
    }
    shortest = *std::min_element (size.begin(), size.end());

    size_t total = 0;
    for (auto s : size)
        total += (size_t) (s + padded);
    store.assign (total, 0.0f);
    size_t offset = 0;
    for (size_t j = 0; j < (size_t) numLines; ++j)
    {
        line[j] = store.data() + offset;
        offset += (size_t) (size[j] + padded);
    }
    reset();

    constexpr double smoothTime = 0.01;
    for (auto* value : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        value->reset (sampleRate, smoothTime);
}

void NimbOriginalRoom::setParameters (const Parameters& p) noexcept
{
    constexpr float wetScaleFactor = 3.0f, dryScaleFactor = 2.0f;
    const float wet = p.wetLevel * wetScaleFactor;
    dryGain.setTargetValue (p.dryLevel * dryScaleFactor);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + p.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - p.width));

    const bool frozen = p.freezeMode >= 0.5f;
    gain = frozen ? 0.0f : 0.015f;
    constexpr float roomScaleFactor = 0.28f, roomOffset = 0.7f, dampScaleFactor = 0.4f;
    damping.setTargetValue (frozen ? 0.0f : p.damping * dampScaleFactor);
    feedback.setTargetValue (frozen ? 1.0f : p.roomSize * roomScaleFactor + roomOffset);
}

void NimbOriginalRoom::reset() noexcept
{
    std::fill (store.begin(), store.end(), 0.0f);
    std::fill (std::begin (combLast), std::end (combLast), 0.0f);
    position.fill (0);
    next = ready = 0; // the inputs of a chunk not yet stored are dropped with the rest
}

void NimbOriginalRoom::repairMirror (size_t j, int start, int count) noexcept
{
    // The run was written from `start` on without wrapping: cells past the
    // end belong at the start, and cells near the start have a copy past the end.
    float* cells = line[j];
    const int n = size[j];
    if (start + count > n)
        std::copy (cells + n, cells + start + count, cells);
    const int mirrored = std::min ({ start + count, n, maxChunk });
    if (start < mirrored)
        std::copy (cells + start, cells + mirrored, cells + n + start);
}

void NimbOriginalRoom::commitCombs() noexcept
{
    const int count = ready;
    for (size_t j = 0; j < (size_t) numCombs; ++j)
    {
        float* cells = line[j] + position[j];
        const float* stored = feed[j];
        int t = 0;
        for (; t + 4 <= count; t += 4)
            undenormalise (Lanes::load_aligned (input + t) + Lanes::load_aligned (stored + t)).store_unaligned (cells + t);
        for (; t < count; ++t)
            cells[t] = undenormalise (input[t] + stored[t]);
        repairMirror (j, position[j], count);
        position[j] = position[j] + count >= size[j] ? position[j] + count - size[j] : position[j] + count;
    }
}

void NimbOriginalRoom::prepareChunk() noexcept
{
    // The last chunk's inputs are known now: its samples reach the combs.
    commitCombs();

    // No more samples than announced (the settings may change after them),
    // none whose comb or all-pass cells would be written within the chunk.
    const int count = std::clamp (expected, 1, std::min (maxChunk, shortest));
    expected = std::max (expected - count, 0);
    const int end = roundUp (count);

    alignas (16) float damp[padded], pass[padded], feedbackAt[padded], wet1[padded], wet2[padded];
    auto smoothed = [count, end] (NimbSmoother& value, float* out) noexcept
    {
        // A settled value returns its target every sample.
        if (value.isSmoothing())
            for (int t = 0; t < count; ++t)
                out[t] = value.getNextValue();
        else
            std::fill_n (out, count, value.getTargetValue());
        std::fill (out + count, out + end, 0.0f);
    };
    smoothed (damping, damp);
    smoothed (feedback, feedbackAt);
    smoothed (dryGain, dryGainAt);
    smoothed (wetGain1, wet1);
    smoothed (wetGain2, wet2);
    for (int t = 0; t < end; ++t)
        pass[t] = 1.0f - damp[t];

    // Each comb returns the cell it wrote a line length ago: summed per
    // channel in the framework's order, from zero, so every rounding is the same.
    alignas (16) float outL[padded], outR[padded];
    for (int t = 0; t < end; t += 4)
    {
        auto sumL = Lanes (0.0f), sumR = Lanes (0.0f);
        for (size_t j = 0; j < 8; ++j)
            sumL += Lanes::load_unaligned (line[j] + position[j] + t);
        for (size_t j = 8; j < 16; ++j)
            sumR += Lanes::load_unaligned (line[j] + position[j] + t);
        sumL.store_aligned (outL + t);
        sumR.store_aligned (outR + t);
    }

    // The damped output times the feedback: what each comb stores once the
    // sample's input is known. Four combs in lanes, four samples at a time.
    for (size_t first = 0; first < (size_t) numCombs; first += 4)
    {
        auto last = Lanes::load_aligned (combLast + first);
        for (int t = 0; t < end; t += 4)
        {
            Lanes values[4];
            for (size_t k = 0; k < 4; ++k)
                values[k] = Lanes::load_unaligned (line[first + k] + position[first + k] + t);
            transpose (values);
            for (int u = 0; u < 4; ++u)
            {
                if (t + u < count)
                {
                    last = values[u] * Lanes (pass[t + u]) + last * Lanes (damp[t + u]);
                    last = undenormalise (last);
                }
                values[u] = last * Lanes (feedbackAt[t + u]);
            }
            transpose (values);
            for (size_t k = 0; k < 4; ++k)
                values[k].store_aligned (feed[first + k] + t);
        }
        last.store_aligned (combLast + first);
    }

    // The all-passes in series, each over the whole chunk: the cells read
    // here were written a line length ago, before the chunk.
    for (size_t channel = 0; channel < 2; ++channel)
    {
        float* x = channel == 0 ? outL : outR;
        for (size_t k = 0; k < 4; ++k)
        {
            const size_t j = (size_t) numCombs + 4 * channel + k;
            float* cells = line[j] + position[j];
            int t = 0;
            for (; t + 4 <= count; t += 4)
            {
                const auto buffered = Lanes::load_unaligned (cells + t), in = Lanes::load_aligned (x + t);
                undenormalise (in + buffered * Lanes (0.5f)).store_unaligned (cells + t);
                (buffered - in).store_aligned (x + t);
            }
            for (; t < count; ++t)
            {
                const float buffered = cells[t], in = x[t];
                cells[t] = undenormalise (in + buffered * 0.5f);
                x[t] = buffered - in;
            }
            repairMirror (j, position[j], count);
            position[j] = position[j] + count >= size[j] ? position[j] + count - size[j] : position[j] + count;
        }
    }

    for (int t = 0; t < end; t += 4)
    {
        const auto l = Lanes::load_aligned (outL + t), r = Lanes::load_aligned (outR + t);
        const auto w1 = Lanes::load_aligned (wet1 + t), w2 = Lanes::load_aligned (wet2 + t);
        (l * w1 + r * w2).store_aligned (wetLeft + t);
        (r * w1 + l * w2).store_aligned (wetRight + t);
    }

    next = 0;
    ready = count;
}
