#pragma once

#include "engine/NimbSimd.h"

#include <vector>

/** The SIMD paths this machine runs: the baseline, and AVX2 where it runs. */
inline std::vector<NimbSimd::Path> nimbSimdPaths()
{
    std::vector<NimbSimd::Path> paths { NimbSimd::Path::baseline };
    if (NimbSimd::runs (NimbSimd::Path::avx2))
        paths.push_back (NimbSimd::Path::avx2);
    return paths;
}

/** Stages prepared during its lifetime take the given path (or the baseline
    where that does not run); afterwards they take the widest again. */
struct NimbSimdLimit
{
    explicit NimbSimdLimit (NimbSimd::Path widest) { NimbSimd::limitTo (widest); }
    ~NimbSimdLimit() { NimbSimd::limitTo (NimbSimd::Path::avx2); }
    NimbSimdLimit (const NimbSimdLimit&) = delete;
    NimbSimdLimit& operator= (const NimbSimdLimit&) = delete;
};
