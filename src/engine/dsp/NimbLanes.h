#pragma once

// Small steps that xsimd does not offer across lane widths: moving values
// between float, double and int lanes of one instruction set, and reading
// four neighbouring samples of several lines into one batch per neighbour.
// Every function is forced inline and a template on the instruction set, so
// a translation unit built for a wider set never lends its code to a
// narrower one (see NimbKernelsAvx2.cpp).

#include <xsimd/xsimd.hpp>

#include <cstdint>
#include <type_traits>

#if defined(__GNUC__)
#define NIMB_LANES_INLINE inline __attribute__ ((always_inline))
#else
#define NIMB_LANES_INLINE inline
#endif

namespace NimbLanes
{
template <class Arch>
using Floats = xsimd::batch<float, Arch>;
template <class Arch>
using Doubles = xsimd::batch<double, Arch>;
template <class Arch>
using Ints = xsimd::batch<std::int32_t, Arch>;

template <class Arch>
constexpr bool isAvx = std::is_base_of<xsimd::avx, Arch>::value;
template <class Arch>
constexpr bool isAvx2 = std::is_base_of<xsimd::avx2, Arch>::value;
template <class Arch>
constexpr bool isSse2 = ! isAvx<Arch> && std::is_base_of<xsimd::sse2, Arch>::value;

/** The Doubles<Arch>::size floats or ints at p, widened (exactly). */
template <class Arch, typename T>
NIMB_LANES_INLINE Doubles<Arch> widen (const T* p) noexcept
{
    static_assert (std::is_same<T, float>::value || std::is_same<T, std::int32_t>::value, "floats or ints");
    constexpr bool floats = std::is_same<T, float>::value;
#if XSIMD_WITH_AVX
    if constexpr (isAvx<Arch> && floats)
        return _mm256_cvtps_pd (_mm_loadu_ps (p));
    if constexpr (isAvx<Arch> && ! floats)
        return _mm256_cvtepi32_pd (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)));
#endif
#if XSIMD_WITH_SSE2
    if constexpr (isSse2<Arch>)
    {
        const __m128i two = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p));
        if constexpr (floats)
            return _mm_cvtps_pd (_mm_castsi128_ps (two));
        else
            return _mm_cvtepi32_pd (two);
    }
#endif
    alignas (32) double d[Doubles<Arch>::size];
    for (std::size_t i = 0; i < Doubles<Arch>::size; ++i)
        d[i] = (double) p[i];
    return Doubles<Arch>::load_aligned (d);
}

/** Stores x rounded to float, as (float) does, at p. */
template <class Arch>
NIMB_LANES_INLINE void narrow (Doubles<Arch> x, float* p) noexcept
{
#if XSIMD_WITH_AVX
    if constexpr (isAvx<Arch>)
        return _mm_storeu_ps (p, _mm256_cvtpd_ps (x));
#endif
#if XSIMD_WITH_SSE2
    if constexpr (isSse2<Arch>)
        return _mm_storel_pi (reinterpret_cast<__m64*> (p), _mm_cvtpd_ps (x));
#endif
    alignas (32) double d[Doubles<Arch>::size];
    x.store_aligned (d);
    for (std::size_t i = 0; i < Doubles<Arch>::size; ++i)
        p[i] = (float) d[i];
}

/** Stores x truncated towards zero, as (int) does, at p. */
template <class Arch>
NIMB_LANES_INLINE void truncate (Doubles<Arch> x, std::int32_t* p) noexcept
{
#if XSIMD_WITH_AVX
    if constexpr (isAvx<Arch>)
        return _mm_storeu_si128 (reinterpret_cast<__m128i*> (p), _mm256_cvttpd_epi32 (x));
#endif
#if XSIMD_WITH_SSE2
    if constexpr (isSse2<Arch>)
        return _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), _mm_cvttpd_epi32 (x));
#endif
    alignas (32) double d[Doubles<Arch>::size];
    x.store_aligned (d);
    for (std::size_t i = 0; i < Doubles<Arch>::size; ++i)
        p[i] = (std::int32_t) d[i];
}

/** The samples at data[index[i]] for the lanes' indices. */
template <class Arch>
NIMB_LANES_INLINE Floats<Arch> gather (const float* data, const std::int32_t* index) noexcept
{
#if XSIMD_WITH_AVX2
    if constexpr (isAvx2<Arch>)
        return _mm256_i32gather_ps (data, _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (index)), 4);
#endif
    constexpr std::size_t n = Floats<Arch>::size;
    alignas (32) float v[n];
    for (std::size_t i = 0; i < n; ++i)
        v[i] = data[index[i]];
    return Floats<Arch>::load_aligned (v);
}

/** For Floats<Arch>::size lines: the four samples from each from[i] on,
    one batch per neighbour (out[k] lane i = from[i][k]). */
template <class Arch>
NIMB_LANES_INLINE void fours (const float* const* from, Floats<Arch> (&out)[4]) noexcept
{
#if XSIMD_WITH_AVX
    if constexpr (isAvx<Arch>)
    {
        __m256 r[4];
        for (int k = 0; k < 4; ++k)
            r[k] = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (from[k])), _mm_loadu_ps (from[k + 4]), 1);
        const __m256 a = _mm256_unpacklo_ps (r[0], r[1]), b = _mm256_unpackhi_ps (r[0], r[1]);
        const __m256 c = _mm256_unpacklo_ps (r[2], r[3]), d = _mm256_unpackhi_ps (r[2], r[3]);
        out[0] = _mm256_shuffle_ps (a, c, _MM_SHUFFLE (1, 0, 1, 0));
        out[1] = _mm256_shuffle_ps (a, c, _MM_SHUFFLE (3, 2, 3, 2));
        out[2] = _mm256_shuffle_ps (b, d, _MM_SHUFFLE (1, 0, 1, 0));
        out[3] = _mm256_shuffle_ps (b, d, _MM_SHUFFLE (3, 2, 3, 2));
        return;
    }
#endif
#if XSIMD_WITH_SSE2
    if constexpr (isSse2<Arch>)
    {
        __m128 r0 = _mm_loadu_ps (from[0]), r1 = _mm_loadu_ps (from[1]), r2 = _mm_loadu_ps (from[2]), r3 = _mm_loadu_ps (from[3]);
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        out[0] = r0;
        out[1] = r1;
        out[2] = r2;
        out[3] = r3;
        return;
    }
#endif
    constexpr std::size_t n = Floats<Arch>::size;
    alignas (32) float v[4][n];
    for (std::size_t i = 0; i < n; ++i)
        for (int k = 0; k < 4; ++k)
            v[k][i] = from[i][k];
    for (int k = 0; k < 4; ++k)
        out[k] = Floats<Arch>::load_aligned (v[k]);
}
} // namespace NimbLanes
