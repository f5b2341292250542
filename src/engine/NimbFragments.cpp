#include "NimbFragments.h"
#include "NimbFragmentsLanes.h"

void NimbFragments::render (Grains& grains, const Source& source, Sums& sums) noexcept
{
    NimbFragmentsLanes::render<xsimd::default_arch> (grains, source, sums);
}
