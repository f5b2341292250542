/*
 * Supplies the fragment render step: render builds the lane template for xsimd's default
 * instruction set, and renderer hands out the AVX2 kernel when it is built in and runs here,
 * otherwise render.
 */
#include "NimbFragments.h"
#include "NimbFragmentsLanes.h"

#if NIMB_AVX2_KERNELS
#include "NimbKernelsAvx2.h"
#endif

void NimbFragments::render (Grains& grains, const Source& source, Sums& sums) noexcept
{
    NimbFragmentsLanes::render<xsimd::default_arch> (grains, source, sums);
}

NimbFragments::Renderer NimbFragments::renderer (NimbSimd::Path path) noexcept
{
#if NIMB_AVX2_KERNELS
    // Taken only when AVX2 is the requested path and NimbSimd::runs confirms it on this machine.
    if (path == NimbSimd::Path::avx2 && NimbSimd::runs (path))
        return &NimbKernelsAvx2::fragmentsRender;
#endif
    (void) path;
    return &render;
}
