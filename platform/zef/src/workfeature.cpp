#include "zef/workfeature.h"

#include <cmath>

namespace ZEF {

bool MathUtil::IsEqual(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

bool Vector::IsZero(double tolerance) const {
    return std::fabs(x_) <= tolerance && std::fabs(y_) <= tolerance && std::fabs(z_) <= tolerance;
}

} // namespace ZEF
