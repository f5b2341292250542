#pragma once

/** The instruction sets the engine's SIMD kernels (the Space network and the
    fragments' render step) are built for, and which of them runs.

    The build targets the x86-64 baseline, SSE2. The kernels are built a
    second time with AVX2 and FMA (NimbKernelsAvx2.cpp); a stage asks for its
    kernel when it is prepared and gets the AVX2 build where the processor and
    the operating system support it. Both builds follow the same formulas and
    meet the same accuracy contracts; their outputs differ in the last bits
    (FMA rounds once where the baseline rounds twice), so one machine's output
    is repeatable and block-size independent, and two machines agree to within
    those contracts. */
namespace NimbSimd
{
enum class Path
{
    baseline, // SSE2 on x86-64, whatever the compiler targets elsewhere
    avx2      // AVX2 with FMA, eight float lanes
};

/** Whether this build has a kernel for the path and this machine can run it. */
bool runs (Path path) noexcept;

/** The widest path that runs here, within the limit (the widest by default). */
Path chosen() noexcept;

/** Caps the path that later preparations choose; for tests, which run both
    paths on one machine. Stages already prepared keep theirs. */
void limitTo (Path widest) noexcept;

const char* name (Path path) noexcept;
} // namespace NimbSimd
