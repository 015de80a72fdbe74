// Geometric tolerances: the semantic tolerance class of a characteristic.
#pragma once

#include "zef/pmi3da_extension_data.h"

#include <cstdint>
#include <memory>

namespace ZEF {

// A new tolerance of the characteristic's class: 1 straightness, 2
// flatness, 3 roundness, 4 cylindricity (tolerances without datum
// reference), 5 line profile, 6 surface profile, 7 angularity, 8
// perpendicularity, 9 parallelism, 10 position, 11 concentricity, 12
// symmetry, 13 circular runout, 14 total runout (with datum reference).
// Null for any other code (the assertion hook is consulted).
std::unique_ptr<PMI3DAExtensionData::GeometricTolerance>
NewGeometricTolerance(std::int32_t characteristic);

} // namespace ZEF
