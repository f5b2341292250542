#pragma once

#include "dsp/NimbFastMath.h"

#include <array>

/** The Tone stage of the processed branch, per channel: a one-pole low-pass
    (the Tone control, limited by the high cut), a one-pole low cut and a tanh
    saturation whose drive gain is normalised so the level stays about the
    same. */
class NimbTone
{
public:
    void prepare (double sampleRate) noexcept;
    /** Empties the filters. */
    void reset() noexcept;

    /** This sample's settings: tone 0..1, the cuts in Hz, drive in dB. The
        coefficients are recomputed only when an input moves (the smoothers sit
        still most of the time; exp and pow are costly). */
    void set (float tone, float highCut, float lowCut, float drive) noexcept
    {
        if (tone != lastTone || highCut != lastHighCut || lowCut != lastLowCut || drive != lastDrive)
            update (tone, highCut, lowCut, drive);
    }

    float process (int channel, float x) noexcept
    {
        auto& state = channels[(size_t) channel];
        state.lowPass += lowPassCoefficient * (x - state.lowPass);
        state.lowCutOut = lowCutCoefficient * state.lowCutOut + (state.lowPass - state.lowCutIn);
        state.lowCutIn = state.lowPass;
        return nimbTanh (driveGain * 0.9f * state.lowCutOut) * saturationNorm;
    }

private:
    void update (float tone, float highCut, float lowCut, float drive) noexcept;

    struct Channel
    {
        float lowPass = 0.0f, lowCutIn = 0.0f, lowCutOut = 0.0f;
    };
    std::array<Channel, 2> channels {};

    float sampleRate = 48000.0f;
    float lastTone = -1.0f, lastHighCut = -1.0f, lastLowCut = -1.0f, lastDrive = -1.0f;
    float lowPassCoefficient = 0.0f, lowCutCoefficient = 0.0f, driveGain = 1.0f, saturationNorm = 1.0f;
};
