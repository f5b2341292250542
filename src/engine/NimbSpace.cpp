/*
 * Runs the stereo room one sample per tick. Non-finite input is zeroed, the signal is smeared by
 * four all-pass diffusers per channel, fed to the eight-line network kernel chosen at prepare for
 * this machine, scaled, optionally passed through four long cascaded all-passes per channel (the
 * swell) and multiplied by the ducking gain. advance steps every smoothed setting, rebuilds cached
 * coefficients when their inputs move and runs the duck follower, which lets idle keep ramps and
 * ducking moving while the room does no work. The delay rings live in shared stores with mirrored
 * guard samples, so cubic reads never wrap. prepare must run before tick; until it does, tick
 * outputs silence.
 */
#include "NimbSpace.h"
#include "NimbSpaceNetworkLanes.h"
#include "NimbSimd.h"
#include "dsp/NimbInterpolation.h"

#if NIMB_AVX2_KERNELS
#include "NimbKernelsAvx2.h"
#endif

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
constexpr double diffuserSeconds[4] = { 0.0047, 0.0083, 0.0137, 0.0211 };
constexpr double diffuserStereoOffset = 0.0007; // the right channel's diffusers are slightly longer
constexpr double swellSeconds[4] = { 0.205, 0.295, 0.445, 0.595 }; // room for 1500 ms of swell
constexpr double swellShares[4] = { 0.13, 0.19, 0.29, 0.39 };
constexpr float swellGain = 0.68f;
constexpr size_t swellClearSlice = 128;      // samples emptied per tick while Swell is 0

// Start values in SmootherIndex order: tail, size, damping, diffusion, swell, duck, release.
constexpr float defaults[] = { 5.5f, 0.65f, 6500.0f, 0.75f, 0.0f, 0.0f, 450.0f };
// The accepted range of each field; damping is only limited from below here
// because its upper limit depends on the sample rate (see tick).
constexpr float lowest[] = { 0.4f, 0.0f, 800.0f, 0.0f, 0.0f, 0.0f, 30.0f };
constexpr float highest[] = { 30.0f, 1.0f, std::numeric_limits<float>::max(), 1.0f, 1500.0f, 1.0f, 3000.0f };

/** 1 - exp(-1 / (sr x 0.001 x ms)): the step of a one-pole follower with time constant ms. */
float followStep (double sampleRate, double milliseconds) noexcept
{
    // Example: 3 ms at 48 kHz gives exp(-1/144), so each step covers about 0.69 % of the remaining
    // distance.
    const auto coefficient = (float) std::exp (-1.0 / (sampleRate * 0.001 * milliseconds));
    return 1.0f - coefficient;
}

void baselineNetwork (NimbSpaceNetwork& network, const float (&diffused)[2], double sizeScale, float& sumL, float& sumR) noexcept
{
    NimbSpaceLanes::network<xsimd::default_arch> (network, diffused, sizeScale, sumL, sumR);
}

// The AVX2 kernel is used only when it is asked for, built in and runnable here; anything else
// gets the baseline build.
NimbSpaceNetwork::Kernel networkFor (NimbSimd::Path path) noexcept
{
#if NIMB_AVX2_KERNELS
    if (path == NimbSimd::Path::avx2 && NimbSimd::runs (path))
        return &NimbKernelsAvx2::spaceNetwork;
#endif
    (void) path;
    return &baselineNetwork;
}
} // namespace

void NimbSpace::Ring::push (float value) noexcept
{
    data[index] = value;
    // Keeps the guards equal to the ring's ends: the last sample is copied to data[-1], and
    // samples 0 and 1 to data[size] and data[size + 1].
    if (index == size - 1)
        data[-1] = value;
    else if (index < 2)
        data[size + index] = value;
    if (++index == size)
        index = 0;
}

const float* NimbSpace::Ring::taps (double delay, float& fraction) const noexcept
{
    // Example: index 10 and delay 3.25 give position 6.75, so j is 6, the fraction is 0.75 and the
    // taps are data[5..8].
    double position = index - delay;
    if (position < 0.0)
        position += size;
    int j = (int) position;
    fraction = (float) (position - (double) j);
    if (j >= size) // a position rounded up onto the end wraps to the start
        j -= size;
    // Starting one before j puts the fraction between the second and third taps; the guards cover
    // reads at -1 and up to size + 1.
    return data + j - 1;
}

template <typename SizeOf>
void NimbSpace::layOut (std::vector<float>& store, Ring* rings, int count, SizeOf sizeOf)
{
    // Each ring takes its own size plus one guard sample before it and two after it.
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
    networkKernel = networkFor (NimbSimd::chosen());

    // The lines must hold the longest line at the largest size scale: 0.0973 s x 1.45 is about
    // 0.141 s, under the 0.19 s plus 8 samples allotted, leaving room for the 0.3-sample wobble.
    const auto lineSize = (int) (std::floor (0.19 * sampleRate) + 8.0);
    network.size = lineSize;
    network.stride = lineSize + guardBefore + guardAfter;
    lineStore.assign ((size_t) (numLines * network.stride), 0.0f);
    network.store = lineStore.data() + guardBefore;
    for (int i = 0; i < numLines; ++i)
    {
        network.baseDelay[i] = sampleRate * lineSeconds[i];
        network.phaseStep[i] = (0.061 + 0.0091 * i) * (1.0 / sampleRate);
    }

    // The swell rings fit 1500 ms of swell: 1500 ms x 0.39 is 0.585 s, under 0.595 s, and 1500 ms
    // x 0.13 is 0.195 s, under 0.205 s.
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
    // NaN differs from every value, so the first advance computes each cached coefficient.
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
    network.index = 0;
    for (auto& ring : swells)
        ring.index = 0;
    swellQuiet = true;
    // Marks the whole swell store as already emptied, so the next swellPair has nothing left to
    // clear.
    swellCleared = swellStore.size();

    std::fill (std::begin (network.phase), std::end (network.phase), 0.0);
    std::fill (std::begin (network.lowPass), std::end (network.lowPass), 0.0f);
    std::fill (std::begin (network.dcIn), std::end (network.dcIn), 0.0f);
    std::fill (std::begin (network.dcOut), std::end (network.dcOut), 0.0f);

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

void NimbSpace::settle() noexcept { nimbSettle (smoothers); }

void NimbSpace::swellPair (float& left, float& right, double swellSamples, float blend) noexcept
{
    if (swellQuiet) // returning from 0: the lines are empty, finish what the slices left
    {
        // quietSwell may have cleared only part of the store; the rest is zeroed here before the
        // lines are read again.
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
        // Each stage takes a fixed share of the swell time, at least one sample. For example, 1500
        // ms at 48 kHz is 72000 samples, so the longest stage reads 28080 samples back in a ring
        // of 28564.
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
        // Clearing at most 128 samples per tick spreads the cost; at 48 kHz the store of about
        // 148000 samples is empty after roughly 1160 ticks.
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
        // begin sets no upper limit on damping, so it is capped here at 0.4 x sampleRate to keep
        // the low-pass below Nyquist.
        network.dampingCoefficient = (float) (1.0 - std::exp (-twoPi * std::min ((double) damping, 0.4 * sampleRate) / sampleRate));
    }
    if (release != lastRelease)
    {
        lastRelease = release;
        releaseCoefficient = followStep (sampleRate, std::max (release, 0.1f));
    }
    if (tail != lastTail)
    {
        lastTail = tail;
        // ln(10^-3) / (sr x tail) makes tail seconds of delay lose 60 dB. Example: tail 5.5 s at
        // 48 kHz gives about -2.62e-5 per sample, so a 1493-sample line keeps exp(-0.039), about
        // 0.962, per pass.
        network.decayPerSample = -3.0 * ln10 / (sampleRate * (double) tail);
    }

    // Ducking: a fast-attack follower on the dry level pulls the return down,
    // at most 24 dB, approached asymptotically as the input gets louder.
    envelope += (envelope < level ? attackCoefficient : releaseCoefficient) * (level - envelope);
    float targetGain = 1.0f; // 10^0: with Duck at 0 the gain stays exactly 1
    if (duckAmount != 0.0f)
        targetGain = std::pow (10.0f, (-24.0f * duckAmount * envelope / (envelope + 0.1f)) / 20.0f);
    // The gain falls toward a lower target in 5 ms and recovers at the Release rate.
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
        // Diffusion also crossfades dry to diffused, so at 0 the network receives the raw input.
        diffused[c] = (1.0f - diffusion) * inputs[c] + diffusion * signal;
    }

    float sumL = 0.0f, sumR = 0.0f;
    // Size 0..1 maps onto a delay scale of 0.55..1.45.
    networkKernel (network, diffused, 0.55 + 0.9 * (double) values.size, sumL, sumR);

    // Swell: long all-passes that smear the onset of the tail. At 0 the blend
    // is 0 and the network's output passes unchanged.
    const float blend = std::min (swell / 30.0f, 1.0f);
    float outL = 0.25f * sumL, outR = 0.25f * sumR;
    if (blend > 0.0f)
        swellPair (outL, outR, (double) swell * 0.001 * sampleRate, blend);
    else
        quietSwell();
    // With applyDuck false the return is left at full level, though advance has still moved the
    // follower.
    if (applyDuck)
    {
        outL *= duck;
        outR *= duck;
    }
    left = outL;
    right = outR;
}
