#include "NimbSimd.h"

#include <atomic>

namespace
{
std::atomic<NimbSimd::Path> limit { NimbSimd::Path::avx2 };

bool machineRunsAvx2() noexcept
{
#if NIMB_AVX2_KERNELS && (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    // GCC's and Clang's checks include the operating system's support for the
    // 256-bit registers (XGETBV), not only the processor's.
    static const bool supported = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    return supported;
#else
    return false;
#endif
}
} // namespace

bool NimbSimd::runs (Path path) noexcept
{
    return path == Path::baseline || machineRunsAvx2();
}

NimbSimd::Path NimbSimd::chosen() noexcept
{
    return limit.load() == Path::avx2 && runs (Path::avx2) ? Path::avx2 : Path::baseline;
}

void NimbSimd::limitTo (Path widest) noexcept
{
    limit.store (widest);
}

const char* NimbSimd::name (Path path) noexcept
{
    return path == Path::avx2 ? "AVX2+FMA" : "baseline (SSE2)";
}
