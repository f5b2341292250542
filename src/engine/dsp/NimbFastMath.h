#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

/** Sine, cosine and tanh for per-sample modulation and saturation, inlined
    polynomials in single precision with stated bounds (proven over dense grids
    in NimbFastMathTest):

    - nimbSinTurns / nimbCosTurns: sin and cos of 2 pi t (t in turns),
      absolute error at most 2e-7 for |t| < 2^23 (the reduction to one turn is
      exact; beyond 2^23 every float is a whole number of turns).
      NaN or infinite t gives NaN, as std::sin does.
    - nimbSinTurnsPrecise: the same in double precision for a sine that is
      scaled by thousands (a delay offset in samples), absolute error at most
      1e-12 for |t| < 2^52.
    - nimbRaisedCosine: 0.5 - 0.5 cos (pi x), the fade shape, within 2e-7.
    - nimbTanh: absolute error at most 2e-7 and relative error at most 4e-7
      everywhere; exactly odd (tanh(-x) == -tanh(x)), exactly +-1 for
      |x| >= 10 and for infinities, finite for every finite x; NaN stays NaN.

    Why not SLEEF here (which the phase vocoder uses four lanes at a time):
    its scalar functions are calls that cannot be inlined. Measured in
    bench/NimbFastMathBench.cpp (1024 arguments): sine 3.5 us here against
    18.5 us for Sleef_sinpif_u05, 3.3 us for the C library's float sinf and
    8.1 us for the double sin the stages used; tanh 4.4 us against 7.9 us
    for Sleef_tanhf_u35 and 9.9 us for tanhf. The polynomials also give the
    same results on every machine, whatever its C library. */
namespace NimbFastMath
{
/** t minus its nearest whole number: in [-0.5, 0.5], exact. */
inline float wrapTurn (float t) noexcept
{
    // Floats of 2^23 and more are whole numbers (and beyond int at 2^31).
    const float whole = std::abs (t) < 8388608.0f ? (float) (int) t : t;
    float r = t - whole; // NaN for NaN or infinite t
    r -= r > 0.5f ? 1.0f : 0.0f;
    r += r < -0.5f ? 1.0f : 0.0f;
    return r;
}

/** The same in double precision (a phase accumulated in double keeps its
    precision until it is reduced). */
inline double wrapTurnPrecise (double t) noexcept
{
    const double whole = std::abs (t) < 4503599627370496.0 ? (double) (std::int64_t) t : t;
    double r = t - whole;
    r -= r > 0.5 ? 1.0 : 0.0;
    r += r < -0.5 ? 1.0 : 0.0;
    return r;
}

inline float wrapTurn (double t) noexcept { return (float) wrapTurnPrecise (t); }

/** sin (2 pi r) = sin (2 pi (1/2 - r)): r in [-1/2, 1/2] folded onto
    [-1/4, 1/4] (exact, r and 1/2 are within a factor of two). */
template <typename T>
T foldQuarter (T r) noexcept
{
    return r > T (0.25) ? T (0.5) - r : (r < T (-0.25) ? T (-0.5) - r : r);
}

/** sin (2 pi u) for u in [-1/4, 1/4]: a fitted odd polynomial, error below 1e-8
    before rounding. */
inline float sinQuarter (float u) noexcept
{
    const float u2 = u * u;
    return u * (6.2831852801544065f
                + u2 * (-41.341680613346515f
                        + u2 * (81.60247636892518f + u2 * (-76.581172644278724f + u2 * 39.759827085319101f))));
}

inline float sinOfWrapped (float r) noexcept { return sinQuarter (foldQuarter (r)); }

inline float cosOfWrapped (float r) noexcept
{
    // cos (2 pi r) = sin (2 pi (1/4 - |r|)); the subtraction rounds only where
    // the sine is flat.
    return sinQuarter (0.25f - std::abs (r));
}

/** sin (2 pi u) for u in [-1/4, 1/4] in double precision: a fitted odd
    polynomial, error below 1e-13. */
inline double sinQuarterPrecise (double u) noexcept
{
    const double u2 = u * u;
    return u * (6.2831853071792701236
                + u2 * (-41.341702239903672014
                        + u2 * (81.605249149015829376
                                + u2 * (-76.705847543773266658
                                        + u2 * (42.058134871372057197
                                                + u2 * (-15.081483206892999734 + u2 * 3.6658551595639611937))))));
}

/** 2^z for 0 <= z < 128: a fitted polynomial for the fraction (relative
    error below 3e-9) scaled by the whole part in the exponent bits. */
inline float exp2NonNegative (float z) noexcept
{
    const int whole = (int) z;
    const float f = z - (float) whole;
    const float p = 1.0000000025307452f
                    + f * (0.69314693275886686f
                           + f * (0.24023045441230568f
                                  + f * (0.055480630196705328f
                                         + f * (0.0096841863103423696f
                                                + f * (0.001239133183441148f + f * 0.00021865784786598053f)))));
    std::uint32_t bits;
    std::memcpy (&bits, &p, sizeof bits);
    bits += (std::uint32_t) whole << 23;
    float result;
    std::memcpy (&result, &bits, sizeof result);
    return result;
}
} // namespace NimbFastMath

/** sin (2 pi t), t in turns. */
inline float nimbSinTurns (float t) noexcept { return NimbFastMath::sinOfWrapped (NimbFastMath::wrapTurn (t)); }
inline float nimbSinTurns (double t) noexcept { return NimbFastMath::sinOfWrapped (NimbFastMath::wrapTurn (t)); }

/** cos (2 pi t), t in turns. */
inline float nimbCosTurns (float t) noexcept { return NimbFastMath::cosOfWrapped (NimbFastMath::wrapTurn (t)); }
inline float nimbCosTurns (double t) noexcept { return NimbFastMath::cosOfWrapped (NimbFastMath::wrapTurn (t)); }

/** sin (2 pi t) in double precision, t in turns. */
inline double nimbSinTurnsPrecise (double t) noexcept
{
    return NimbFastMath::sinQuarterPrecise (NimbFastMath::foldQuarter (NimbFastMath::wrapTurnPrecise (t)));
}

/** 0.5 - 0.5 cos (pi x): the raised-cosine fade from 0 at x = 0 to 1 at x = 1. */
inline float nimbRaisedCosine (float x) noexcept { return 0.5f - 0.5f * nimbCosTurns (0.5f * x); }
inline float nimbRaisedCosine (double x) noexcept { return 0.5f - 0.5f * nimbCosTurns (0.5 * x); }

/** tanh (x): an odd polynomial near 0, 1 - 2 / (e^2|x| + 1) beyond, the sign
    put back last so the symmetry is exact. */
inline float nimbTanh (float x) noexcept
{
    // From 10 on, 1 - 2 / (e^20 + 1) rounds to 1: stopping there saturates
    // exactly and keeps e^2|x| far from overflow.
    const float a = std::abs (x);
    if (! (a < 10.0f))
        return a == a ? std::copysign (1.0f, x) : x; // NaN stays NaN
    float y;
    if (a < 0.625f)
    {
        const float a2 = a * a;
        y = a + a * a2 * (-0.33333328944134255f
                          + a2 * (0.13332769736976328f
                                  + a2 * (-0.053850909578513581f
                                          + a2 * (0.020997178999074751f + a2 * -0.0060967141659081976f))));
    }
    else
    {
        y = 1.0f - 2.0f / (NimbFastMath::exp2NonNegative (2.8853900817779268f * a) + 1.0f);
    }
    return std::copysign (y, x);
}
