// Numbers and geometry of PMI: dimension and tolerance values as the drawing
// writes them, and points and directions copied out of toolkit objects.
#pragma once

#include "granite/granite.h"
#include "zef/pmi3da_extension_data.h"
#include "zef/workfeature.h"

#include <cstdint>

namespace ZEF {

// `value` with `places` decimals (clamped to 0..8), the same text in every
// locale; with `trim`, trailing zeros and then a trailing "." are dropped
// (only when the text has a "."). Non-finite values give "nan", "inf",
// "-inf".
UTF16String FormatDecimal(double value, std::int32_t places, bool trim);

// `value` as a whole number and a fraction of `denominator`, not reduced:
// 2.75 with 4 gives "2-3/4", 0.5 with 4 gives "2/4" (no whole part when it
// is 0). A negative value is "-" and the text of its magnitude. A
// denominator of 0 or less, a non-finite value or a numerator beyond 32
// bits gives FormatDecimal(value, 8, true).
UTF16String FormatAsFraction(double value, std::int32_t denominator);

// The vector's x, y and z; zeros for an empty handle (the assertion hook is
// consulted). The handle is released.
Vector MakeVector(xrchandle<KVector3D> vector);
PMI3DAExtensionData::Point3d MakePoint3d(xrchandle<KPoint3D> point);

} // namespace ZEF
