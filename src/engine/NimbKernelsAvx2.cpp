// The SIMD kernels again, for AVX2 with FMA. This file alone is compiled with
// -mavx2 -mfma, so nothing in it may reach callers on older processors: an
// inline function compiled here (a std::min, an xsimd helper) would be a weak
// symbol the linker may pick for the baseline build's callers too, and those
// would then execute AVX instructions. The entry points flatten (inline every
// call inside them), so the object defines nothing outside this namespace but
// templates instantiated for the AVX2 lanes; the test avx2_kernels_stay_apart
// checks that on the object file.
#include "NimbKernelsAvx2.h"
#include "NimbFragmentsLanes.h"
#include "NimbSpaceNetworkLanes.h"

#if ! (XSIMD_WITH_AVX2 && XSIMD_WITH_FMA3_AVX2)
#error "compile this file with -mavx2 -mfma"
#endif

namespace NimbKernelsAvx2
{
using Arch = xsimd::fma3<xsimd::avx2>;

__attribute__ ((flatten)) void spaceNetwork (NimbSpaceNetwork& network, const float (&diffused)[2], double sizeScale, float& sumL,
                                             float& sumR) noexcept
{
    NimbSpaceLanes::network<Arch> (network, diffused, sizeScale, sumL, sumR);
}

__attribute__ ((flatten)) void fragmentsRender (NimbFragments::Grains& grains, const NimbFragments::Source& source,
                                                NimbFragments::Sums& sums) noexcept
{
    NimbFragmentsLanes::render<Arch> (grains, source, sums);
}
} // namespace NimbKernelsAvx2
