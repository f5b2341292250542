// Which SIMD build of the kernels runs. A build that lost its AVX2 kernels
// (a compiler or CMake change) would still pass every contract on the
// baseline alone; this notices it on a machine that has AVX2 and FMA.
#include "engine/NimbFragments.h"
#include "helpers/NimbSimdPaths.h"

#include <gtest/gtest.h>

TEST (NimbSimd, TheWidestPathTheMachineRunsIsChosenAndTestsCanLimitIt)
{
#if defined(__x86_64__) && defined(__GNUC__)
    const bool machineHasAvx2 = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    EXPECT_EQ (NimbSimd::runs (NimbSimd::Path::avx2), machineHasAvx2);
    EXPECT_EQ (NimbSimd::chosen(), machineHasAvx2 ? NimbSimd::Path::avx2 : NimbSimd::Path::baseline);
    EXPECT_EQ (NimbFragments::renderer (NimbSimd::Path::avx2) != &NimbFragments::render, machineHasAvx2);
#endif
    {
        const NimbSimdLimit limit (NimbSimd::Path::baseline);
        EXPECT_EQ (NimbSimd::chosen(), NimbSimd::Path::baseline);
        EXPECT_EQ (NimbFragments::renderer (NimbSimd::chosen()), &NimbFragments::render);
    }
    EXPECT_EQ (NimbSimd::chosen(), nimbSimdPaths().back());
}
