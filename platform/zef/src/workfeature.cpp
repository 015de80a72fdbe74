/*
 * Tests a vector for zero by comparing each component, not the length, with an inclusive
 * tolerance.
 */
#include "zef/workfeature.h"

#include <cmath>

namespace ZEF {

bool Vector::IsZero(double tolerance) const {
    return std::fabs(x_) <= tolerance && std::fabs(y_) <= tolerance && std::fabs(z_) <= tolerance;
}

} // namespace ZEF
