#pragma once

/** The Tone stage written straight from its formulas: every coefficient
    computed every sample, the C library's tanh. The reference NimbTone is
    measured against. */
class NimbToneReference
{
public:
    explicit NimbToneReference (double rate) : sampleRate ((float) rate) {}

    float process (int channel, float x, float tone, float highCut, float lowCut, float drive) noexcept;

private:
    float sampleRate;
    float lowPass[2] {}, lowCutIn[2] {}, lowCutOut[2] {};
};
