#pragma once

#include "NimbFragments.h"
#include "NimbSpaceNetwork.h"

/** The SIMD kernels built for AVX2 with FMA (NimbKernelsAvx2.cpp, compiled
    with -mavx2 -mfma); call them only where NimbSimd::runs (Path::avx2). */
namespace NimbKernelsAvx2
{
void spaceNetwork (NimbSpaceNetwork& network, const float (&diffused)[2], double sizeScale, float& sumL, float& sumR) noexcept;
void fragmentsRender (NimbFragments::Grains& grains, const NimbFragments::Source& source, NimbFragments::Sums& sums) noexcept;
} // namespace NimbKernelsAvx2
