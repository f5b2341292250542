#pragma once

#include "dsp/NimbFastMath.h"

#include <cmath>

/** The Motion LFO's shapes, each 0..1 over one cycle (a in 0..1): 0 the
    raised cosine, 1 triangle, 2 ramp up, 3 ramp down, 4 the squared-off sine
    0.5 + 0.5 tanh (8 sin). The sines are NimbFastMath's: within 1e-6 of the
    formulas in double precision (NimbMotionShape test). */
inline float nimbMotionShape (int shape, double a) noexcept
{
    switch (shape)
    {
        case 1: return (float) (1.0 - std::abs (2.0 * a - 1.0));
        case 2: return (float) a;
        case 3: return (float) (1.0 - a);
        case 4: return 0.5f + 0.5f * nimbTanh (8.0f * nimbSinTurns (a));
        default: return 0.5f - 0.5f * nimbCosTurns (a);
    }
}
