#include "NimbSpaceReference.h"
#include "engine/dsp/NimbInterpolation.h"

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

constexpr float defaults[] = { 5.5f, 0.65f, 6500.0f, 0.75f, 0.0f, 0.0f, 450.0f };
// The accepted range of each field; damping is only limited from below here
// because its upper limit depends on the sample rate (see tick).
constexpr float lowest[] = { 0.4f, 0.0f, 800.0f, 0.0f, 0.0f, 0.0f, 30.0f };
constexpr float highest[] = { 30.0f, 1.0f, std::numeric_limits<float>::max(), 1.0f, 1500.0f, 1.0f, 3000.0f };

/** 1 - exp(-1 / (sr x 0.001 x ms)): the step of a one-pole follower with time constant ms. */
float followStep (double sampleRate, double milliseconds) noexcept
{
    const auto coefficient = (float) std::exp (-1.0 / (sampleRate * 0.001 * milliseconds));
    return 1.0f - coefficient;
}

/** Catmull-Rom read at a fractional position in [0, size) of a circular buffer. */
inline float cubicRead (const float* data, int size, double position) noexcept
{
    int j = (int) position;
    const auto t = (float) (position - (double) j);
    if (j >= size) // a position rounded up onto the end wraps to the start
        j -= size;
    return NimbInterpolation::catmullRom (data, size, j, t);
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

void NimbSpaceReference::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    const auto lineSize = (size_t) (std::floor (0.19 * sampleRate) + 8.0);
    for (int i = 0; i < numLines; ++i)
    {
        lines[(size_t) i].baseDelay = sampleRate * lineSeconds[i];
        lines[(size_t) i].buffer.assign (lineSize, 0.0f);
    }

    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < numStages; ++k)
        {
            const auto diffuserSize = (size_t) (std::floor (sampleRate * (diffuserSeconds[k] + diffuserStereoOffset * c)) + 1.0);
            diffusers[(size_t) c][(size_t) k].buffer.assign (diffuserSize, 0.0f);
            swells[(size_t) c][(size_t) k].buffer.assign ((size_t) (std::floor (sampleRate * swellSeconds[k]) + 4.0), 0.0f);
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

void NimbSpaceReference::reset()
{
    for (auto& line : lines)
    {
        std::fill (line.buffer.begin(), line.buffer.end(), 0.0f);
        line.write = 0;
        line.phase = 0.0;
        line.lowPass = line.dcIn = line.dcOut = 0.0f;
    }
    for (auto* bank : { &diffusers, &swells })
        for (auto& channel : *bank)
            for (auto& stage : channel)
            {
                std::fill (stage.buffer.begin(), stage.buffer.end(), 0.0f);
                stage.index = 0;
            }
    envelope = 0.0f;
    duck = 1.0f;
    swellQuiet = true;
}

void NimbSpaceReference::begin (const Settings& s)
{
    const float values[] = { s.tail, s.size, s.damping, s.diffusion, s.swell, s.duck, s.release };
    for (size_t i = 0; i < smoothers.size(); ++i)
        if (std::isfinite (values[i])) // a broken value keeps the previous target
            smoothers[i].setTargetValue (std::clamp (values[i], lowest[i], highest[i]));
}

void NimbSpaceReference::swellPair (float& left, float& right, double swellSamples, float blend) noexcept
{
    // Both channels share the stage delays; running them side by side lets
    // their independent all-pass chains overlap.
    float signal[2] = { left, right };
    for (int k = 0; k < numStages; ++k)
    {
        const double delay = std::max (1.0, swellSamples * swellShares[k]);
        for (int c = 0; c < 2; ++c)
        {
            auto& stage = swells[(size_t) c][(size_t) k];
            const int size = (int) stage.buffer.size();
            double position = stage.index - delay;
            if (position < 0.0)
                position += size;
            const float delayed = cubicRead (stage.buffer.data(), size, position);
            const float y = delayed - swellGain * signal[c];
            stage.buffer[(size_t) stage.index] = signal[c] + swellGain * y;
            if (++stage.index == size)
                stage.index = 0;
            signal[c] = y;
        }
    }
    left = (1.0f - blend) * left + blend * signal[0];
    right = (1.0f - blend) * right + blend * signal[1];
}

void NimbSpaceReference::tick (float& left, float& right, float level, bool applyDuck)
{
    if (lines[0].buffer.empty()) // not prepared: no room to play
    {
        left = right = 0.0f;
        return;
    }

    // A broken sample must not enter the feedback network, where it would stay forever.
    const float inL = std::isfinite (left) ? left : 0.0f;
    const float inR = std::isfinite (right) ? right : 0.0f;
    if (! std::isfinite (level))
        level = 0.0f;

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

    // Input diffusion.
    const float allpassGain = 0.15f + 0.53f * diffusion;
    float diffused[2];
    const float inputs[2] = { inL, inR };
    for (int c = 0; c < 2; ++c)
    {
        float signal = inputs[c];
        for (auto& stage : diffusers[(size_t) c])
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

    // Delay network: all reads before any write.
    const double sizeScale = 0.55 + 0.9 * (double) size;
    const double phaseScale = 1.0 / sampleRate;
    float feedback[numLines];
    float sumL = 0.0f, sumR = 0.0f;
    for (int i = 0; i < numLines; ++i)
    {
        auto& line = lines[(size_t) i];
        line.phase += (0.061 + 0.0091 * i) * phaseScale;
        if (line.phase >= 1.0)
            line.phase -= 1.0;

        const double delay = line.baseDelay * sizeScale + 0.3 * (double) std::sin ((float) (twoPi * line.phase));
        const int bufferSize = (int) line.buffer.size();
        double position = line.write - delay;
        if (position < 0.0)
            position += bufferSize;
        const float y = cubicRead (line.buffer.data(), bufferSize, position);

        sumL += leftSigns[i] * y;
        sumR += rightSigns[i] * y;

        const float blocked = y - line.dcIn + 0.9995f * line.dcOut;
        line.dcIn = y;
        line.dcOut = blocked;
        line.lowPass += dampingCoefficient * (blocked - line.lowPass);

        // The gain follows the modulated delay, so each pass loses exactly the
        // share of 60 dB that its length represents within the tail time.
        feedback[i] = line.lowPass * std::exp ((float) (decayPerSample * delay));
    }

    hadamard8 (feedback);
    for (int j = 0; j < numLines; ++j)
    {
        auto& line = lines[(size_t) j];
        line.buffer[(size_t) line.write] = feedback[j] * hadamardScale
                                           + inputGain * (leftSigns[j] * diffused[0] + rightSigns[j] * diffused[1]);
        if (++line.write == (int) line.buffer.size())
            line.write = 0;
    }

    // Swell: long all-passes that smear the onset of the tail. Raised from 0,
    // they start from empty lines.
    const double swellSamples = (double) swell * 0.001 * sampleRate;
    const float blend = std::min (swell / 30.0f, 1.0f);
    if (blend == 0.0f)
        swellQuiet = true;
    else if (swellQuiet)
    {
        for (auto& channel : swells)
            for (auto& stage : channel)
            {
                std::fill (stage.buffer.begin(), stage.buffer.end(), 0.0f);
                stage.index = 0;
            }
        swellQuiet = false;
    }
    float outL = 0.25f * sumL, outR = 0.25f * sumR;
    swellPair (outL, outR, swellSamples, blend);
    if (applyDuck)
    {
        outL *= duck;
        outR *= duck;
    }
    left = outL;
    right = outR;
}
