#pragma once

#include "NimbGrain.h"
#include "NimbSimd.h"

#include <array>

/** The render step of the fragment cloud: every sounding fragment's windowed,
    attack-ducked sample, summed with its window weight per channel. */
namespace NimbFragments
{
constexpr int count = 32;
using Grains = std::array<NimbGrain, count>;

/** The capture the fragments read, and this sample's values for the render step. */
struct Source
{
    const float* left = nullptr;
    const float* right = nullptr;
    const float* envelope = nullptr; // the attack detector's output per captured sample
    int capacity = 0;
    int now = 0;            // the capture's write index (the frozen one while frozen)
    int probeLimit = 0;     // the attack look-ahead's reach, 8 ms of samples
    double edgeSamples = 0; // the shaped window's raised-cosine edges, 4 ms of samples
    float refinedFade = 0;  // R: how much fragments duck around attacks
};

struct Sums
{
    float left = 0.0f, right = 0.0f, weightLeft = 0.0f, weightRight = 0.0f;
};

/** Renders one sample of every sounding fragment into sums (in slot order) and
    advances them. The sounding fragments are computed side by side in SIMD
    lanes (xsimd); this is the build for the baseline (SSE2 on x86-64). */
void render (Grains& grains, const Source& source, Sums& sums) noexcept;

using Renderer = void (*) (Grains&, const Source&, Sums&) noexcept;

/** The render step built for the path (render itself at the baseline); the
    baseline one where the path does not run here. */
Renderer renderer (NimbSimd::Path path) noexcept;
} // namespace NimbFragments
