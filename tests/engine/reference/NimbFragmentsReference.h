#pragma once

#include "engine/NimbFragments.h"

/** The fragments' render step written plainly after its formulas, one fragment
    at a time in double precision: the reference that NimbFragments::render must
    match within the accuracy contract. */
namespace NimbFragmentsReference
{
void render (NimbFragments::Grains& grains, const NimbFragments::Source& source, NimbFragments::Sums& sums);
}
