#include "NimbSpace.h"
#include "dsp/NimbInterpolation.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double ln10 = 2.302585092994045684017991454684;

// Mutually prime-ish line lengths in seconds, shortest first.
constexpr double lineSeconds[8] = { 0.0311, 0.0377, 0.0437, 0.0533, 0.0613, 0.0719, 0.0839, 0.0973 };
// Output and input sign rows: every line reaches both ears, with decorrelated polarity.
constexpr float leftSigns[8] = { 1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, -1.0f, -1.0f };
constexpr float rightSigns[8] = { 1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, -1.0f, 1.0f };
constexpr double diffuserSeconds[4] = { 0.0047, 0.0083, 0.0137, 0.0211 };
constexpr double diffuserStereoOffset = 0.0007; // the right channel's diffusers are slightly longer
constexpr double swellSeconds[4] = { 0.205, 0.295, 0.445, 0.595 }; // room for 1500 ms of swell
constexpr double swellShares[4] = { 0.13, 0.19, 0.29, 0.39 };
constexpr float swellGain = 0.68f;
constexpr float inputGain = 0.16f;
constexpr float hadamardScale = 0.35355339f; // 1 / sqrt(8) keeps the mixing lossless
constexpr size_t swellClearSlice = 128;      // samples emptied per tick while Swell is 0

constexpr float defaults[] = { 5.5f, 0.65f, 6500.0f, 0.75f, 0.0f, 0.0f, 450.0f };
// The accepted range of each field; damping is only limited from below here
// because its upper limit depends on the sample rate (see tick).
constexpr float lowest[] = { 0.4f, 0.0f, 800.0f, 0.0f, 0.0f, 0.0f, 30.0f };
constexpr float highest[] = { 30.0f, 1.0f, std::numeric_limits<float>::max(), 1.0f, 1500.0f, 1.0f, 3000.0f };

// The lanes the eight lines run in: the widest batch the build's baseline
// instruction set offers (four floats with SSE2).
using Lanes = xsimd::batch<float>;
static_assert (8 % Lanes::size == 0, "the eight lines fill whole batches");

/** 1 - exp(-1 / (sr x 0.001 x ms)): the step of a one-pole follower with time constant ms. */
float followStep (double sampleRate, double milliseconds) noexcept
{
    const auto coefficient = (float) std::exp (-1.0 / (sampleRate * 0.001 * milliseconds));
    return 1.0f - coefficient;
}

/** In-place Sylvester-order Hadamard transform of eight values (unscaled). */
inline void hadamard8 (float* v) noexcept
{
    for (int half = 1; half < 8; half *= 2)
        for (int i = 0; i < 8; i += 2 * half)
            for (int k = i; k < i + half; ++k)
            {
                const float a = v[k], b = v[k + half];
                v[k] = a + b;
                v[k + half] = a - b;
            }
}
} // namespace

void NimbSpace::Ring::push (float value) noexcept
{
    data[index] = value;
    if (index == size - 1)
        data[-1] = value;
    else if (index < 2)
        data[size + index] = value;
    if (++index == size)
        index = 0;
}

const float* NimbSpace::Ring::taps (double delay, float& fraction) const noexcept
{
    double position = index - delay;
    if (position < 0.0)
        position += size;
    int j = (int) position;
    fraction = (float) (position - (double) j);
    if (j >= size) // a position rounded up onto the end wraps to the start
        j -= size;
    return data + j - 1;
}

template <typename SizeOf>
void NimbSpace::layOut (std::vector<float>& store, Ring* rings, int count, SizeOf sizeOf)
{
    size_t total = 0;
    for (int i = 0; i < count; ++i)
        total += (size_t) (sizeOf (i) + guardBefore + guardAfter);
    store.assign (total, 0.0f);
    size_t offset = 0;
    for (int i = 0; i < count; ++i)
    {
        rings[i].size = sizeOf (i);
        rings[i].data = store.data() + offset + guardBefore;
        rings[i].index = 0;
        offset += (size_t) (rings[i].size + guardBefore + guardAfter);
    }
}

void NimbSpace::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    const auto lineSize = (int) (std::floor (0.19 * sampleRate) + 8.0);
    layOut (lineStore, lines.data(), numLines, [&] (int) { return lineSize; });
    for (int i = 0; i < numLines; ++i)
    {
        baseDelay[i] = sampleRate * lineSeconds[i];
        phaseStep[i] = (0.061 + 0.0091 * i) * (1.0 / sampleRate);
    }

    layOut (swellStore, swells.data(), 2 * numStages,
            [&] (int i) { return (int) (std::floor (sampleRate * swellSeconds[i % numStages]) + 4.0); });

    for (size_t c = 0; c < 2; ++c)
        for (size_t k = 0; k < numStages; ++k)
        {
            const auto diffuserSize = (size_t) (std::floor (sampleRate * (diffuserSeconds[k] + diffuserStereoOffset * (double) c)) + 1.0);
            diffusers[c][k].buffer.assign (diffuserSize, 0.0f);
        }

    for (size_t i = 0; i < smoothers.size(); ++i)
    {
        smoothers[i].reset (sampleRate, 0.15);
        smoothers[i].setCurrentAndTargetValue (defaults[i]);
    }

    attackCoefficient = followStep (sampleRate, 3.0);
    fallCoefficient = followStep (sampleRate, 5.0);
    lastDamping = lastRelease = lastTail = std::numeric_limits<float>::quiet_NaN();

    reset();
}

void NimbSpace::reset()
{
    clear();
    envelope = 0.0f;
    duck = 1.0f;
}

void NimbSpace::clear() noexcept
{
    std::fill (lineStore.begin(), lineStore.end(), 0.0f);
    std::fill (swellStore.begin(), swellStore.end(), 0.0f);
    for (auto& line : lines)
        line.index = 0;
    for (auto& ring : swells)
        ring.index = 0;
    swellQuiet = true;
    swellCleared = swellStore.size();

    std::fill (std::begin (phase), std::end (phase), 0.0);
    std::fill (std::begin (lowPass), std::end (lowPass), 0.0f);
    std::fill (std::begin (dcIn), std::end (dcIn), 0.0f);
    std::fill (std::begin (dcOut), std::end (dcOut), 0.0f);

    for (auto& channel : diffusers)
        for (auto& stage : channel)
        {
            std::fill (stage.buffer.begin(), stage.buffer.end(), 0.0f);
            stage.index = 0;
        }
}

void NimbSpace::begin (const Settings& s)
{
    const float values[] = { s.tail, s.size, s.damping, s.diffusion, s.swell, s.duck, s.release };
    for (size_t i = 0; i < smoothers.size(); ++i)
        if (std::isfinite (values[i])) // a broken value keeps the previous target
            smoothers[i].setTargetValue (std::clamp (values[i], lowest[i], highest[i]));
}

void NimbSpace::network (const float (&diffused)[2], double sizeScale, float& sumL, float& sumR) noexcept
{
    // Per line, in double like the positions: phase, then the sine's argument.
    alignas (16) float argument[numLines], wobble[numLines];
    for (int i = 0; i < numLines; ++i)
    {
        phase[i] += phaseStep[i];
        if (phase[i] >= 1.0)
            phase[i] -= 1.0;
        argument[i] = (float) (twoPi * phase[i]);
    }
    for (int i = 0; i < numLines; i += (int) Lanes::size)
        xsimd::sin (Lanes::load_aligned (argument + i)).store_aligned (wobble + i);

    // All reads before any write: gather each line's four taps.
    alignas (16) float xm1[numLines], x0[numLines], x1[numLines], x2[numLines], t[numLines], exponent[numLines];
    for (int i = 0; i < numLines; ++i)
    {
        const double delay = baseDelay[i] * sizeScale + 0.3 * (double) wobble[i];
        const float* taps = lines[(size_t) i].taps (delay, t[i]);
        xm1[i] = taps[0];
        x0[i] = taps[1];
        x1[i] = taps[2];
        x2[i] = taps[3];
        // The gain follows the modulated delay, so each pass loses exactly the
        // share of 60 dB that its length represents within the tail time.
        exponent[i] = (float) (decayPerSample * delay);
    }

    alignas (16) float y[numLines], feedback[numLines];
    const Lanes damping (dampingCoefficient);
    for (int i = 0; i < numLines; i += (int) Lanes::size)
    {
        const auto out = NimbInterpolation::cubic (Lanes::load_aligned (xm1 + i), Lanes::load_aligned (x0 + i), Lanes::load_aligned (x1 + i),
                                     Lanes::load_aligned (x2 + i), Lanes::load_aligned (t + i));
        out.store_aligned (y + i);
        const auto blocked = out - Lanes::load_aligned (dcIn + i) + Lanes (0.9995f) * Lanes::load_aligned (dcOut + i);
        out.store_aligned (dcIn + i);
        blocked.store_aligned (dcOut + i);
        auto lp = Lanes::load_aligned (lowPass + i);
        lp += damping * (blocked - lp);
        lp.store_aligned (lowPass + i);
        (lp * xsimd::exp (Lanes::load_aligned (exponent + i))).store_aligned (feedback + i);
    }

    // The taps and the mixing keep the order of the plain sums.
    for (int i = 0; i < numLines; ++i)
    {
        sumL += leftSigns[i] * y[i];
        sumR += rightSigns[i] * y[i];
    }
    hadamard8 (feedback);
    for (int j = 0; j < numLines; ++j)
        lines[(size_t) j].push (feedback[j] * hadamardScale + inputGain * (leftSigns[j] * diffused[0] + rightSigns[j] * diffused[1]));
}

void NimbSpace::settle() noexcept { nimbSettle (smoothers); }

void NimbSpace::swellPair (float& left, float& right, double swellSamples, float blend) noexcept
{
    if (swellQuiet) // returning from 0: the lines are empty, finish what the slices left
    {
        std::fill (swellStore.begin() + (std::ptrdiff_t) swellCleared, swellStore.end(), 0.0f);
        for (auto& ring : swells)
            ring.index = 0;
        swellQuiet = false;
    }

    // Both channels share the stage delays; running them side by side lets
    // their independent all-pass chains overlap.
    float signal[2] = { left, right };
    for (size_t k = 0; k < numStages; ++k)
    {
        const double delay = std::max (1.0, swellSamples * swellShares[k]);
        for (size_t c = 0; c < 2; ++c)
        {
            auto& ring = swells[c * numStages + k];
            float t;
            const float* x = ring.taps (delay, t);
            const float y = NimbInterpolation::cubic (x[0], x[1], x[2], x[3], t) - swellGain * signal[c];
            ring.push (signal[c] + swellGain * y);
            signal[c] = y;
        }
    }
    left = (1.0f - blend) * left + blend * signal[0];
    right = (1.0f - blend) * right + blend * signal[1];
}

void NimbSpace::quietSwell() noexcept
{
    if (! swellQuiet)
    {
        swellQuiet = true;
        swellCleared = 0;
    }
    if (swellCleared < swellStore.size())
    {
        const auto n = std::min (swellClearSlice, swellStore.size() - swellCleared);
        std::fill_n (swellStore.begin() + (std::ptrdiff_t) swellCleared, n, 0.0f);
        swellCleared += n;
    }
}

NimbSpace::Values NimbSpace::advance (float level) noexcept
{
    const float tail = smoothers[sTail].getNextValue();
    const float size = smoothers[sSize].getNextValue();
    const float damping = smoothers[sDamping].getNextValue();
    const float diffusion = smoothers[sDiffusion].getNextValue();
    const float swell = smoothers[sSwell].getNextValue();
    const float duckAmount = smoothers[sDuck].getNextValue();
    const float release = smoothers[sRelease].getNextValue();

    if (damping != lastDamping)
    {
        lastDamping = damping;
        dampingCoefficient = (float) (1.0 - std::exp (-twoPi * std::min ((double) damping, 0.4 * sampleRate) / sampleRate));
    }
    if (release != lastRelease)
    {
        lastRelease = release;
        releaseCoefficient = followStep (sampleRate, std::max (release, 0.1f));
    }
    if (tail != lastTail)
    {
        lastTail = tail;
        decayPerSample = -3.0 * ln10 / (sampleRate * (double) tail);
    }

    // Ducking: a fast-attack follower on the dry level pulls the return down,
    // at most 24 dB, approached asymptotically as the input gets louder.
    envelope += (envelope < level ? attackCoefficient : releaseCoefficient) * (level - envelope);
    float targetGain = 1.0f; // 10^0: with Duck at 0 the gain stays exactly 1
    if (duckAmount != 0.0f)
        targetGain = std::pow (10.0f, (-24.0f * duckAmount * envelope / (envelope + 0.1f)) / 20.0f);
    duck += (targetGain < duck ? fallCoefficient : releaseCoefficient) * (targetGain - duck);

    return { tail, size, damping, diffusion, swell, duckAmount, release };
}

void NimbSpace::idle (float level) noexcept
{
    advance (std::isfinite (level) ? level : 0.0f);
}

void NimbSpace::tick (float& left, float& right, float level, bool applyDuck)
{
    if (lineStore.empty()) // not prepared: no room to play
    {
        left = right = 0.0f;
        return;
    }

    // A broken sample must not enter the feedback network, where it would stay forever.
    const float inL = std::isfinite (left) ? left : 0.0f;
    const float inR = std::isfinite (right) ? right : 0.0f;
    if (! std::isfinite (level))
        level = 0.0f;

    const auto values = advance (level);
    const float diffusion = values.diffusion, swell = values.swell;

    // Input diffusion.
    const float allpassGain = 0.15f + 0.53f * diffusion;
    float diffused[2];
    const float inputs[2] = { inL, inR };
    for (size_t c = 0; c < 2; ++c)
    {
        float signal = inputs[c];
        for (auto& stage : diffusers[c])
        {
            const float delayed = stage.buffer[(size_t) stage.index];
            const float y = delayed - allpassGain * signal;
            stage.buffer[(size_t) stage.index] = signal + allpassGain * y;
            if (++stage.index == (int) stage.buffer.size())
                stage.index = 0;
            signal = y;
        }
        diffused[c] = (1.0f - diffusion) * inputs[c] + diffusion * signal;
    }

    float sumL = 0.0f, sumR = 0.0f;
    network (diffused, 0.55 + 0.9 * (double) values.size, sumL, sumR);

    // Swell: long all-passes that smear the onset of the tail. At 0 the blend
    // is 0 and the network's output passes unchanged.
    const float blend = std::min (swell / 30.0f, 1.0f);
    float outL = 0.25f * sumL, outR = 0.25f * sumR;
    if (blend > 0.0f)
        swellPair (outL, outR, (double) swell * 0.001 * sampleRate, blend);
    else
        quietSwell();
    if (applyDuck)
    {
        outL *= duck;
        outR *= duck;
    }
    left = outL;
    right = outR;
}
