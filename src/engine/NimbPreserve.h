#pragma once

#include <array>

/** Attack detector: tells the engine when a new foreground attack arrives. */
class NimbPreserve
{
public:
    NimbPreserve();

    void prepare (double sampleRate);
    void reset();
    /** Returns the protect amount, 0..1, for this input level. */
    float tick (float level);

private:
    static constexpr int ringSize = 12;       // hops compared: 12 ms back
    static constexpr int refractoryHops = 90; // at most one attack per 90 ms
    static constexpr int holdHops = 6;        // the target stays up for seven hops

    float fastCoefficient = 0.0f, slowCoefficient = 0.0f; // 10 ms and 60 ms mean squares
    float riseCoefficient = 0.0f, fallCoefficient = 0.0f; // 1 ms and 35 ms output
    int hopLength = 1;

    float fast = 0.0f, slow = 0.0f;
    float output = 0.0f, target = 0.0f;
    std::array<float, ringSize> ring {};
    int ringIndex = 0;
    int hopCountdown = 0;
    int refractory = 0;
    int hold = 0;
    bool armed = true;
};
