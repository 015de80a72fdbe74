/*
 * Implements small value types: a time in whole seconds since 1970 with its ISO text, a 4x4 matrix
 * that starts as identity and takes only usable transforms, a list of name and value pairs, and a
 * vector length. Transf builds on the matrix and passes its verdict on through a flag.
 */
#include "zef/values.h"

#include <cmath>

#include <cstdio>

namespace ZEF {

Time Time::FromUnixSeconds(std::int64_t seconds) {
    Time t;
    t.seconds_ = seconds;
    return t;
}

void Time::ToISO8601(char (&out)[64]) const {
    // Civil date from days since 1970-01-01 (proleptic Gregorian), so that
    // neither the time zone nor the locale of the process matters.
    std::int64_t days = seconds_ / 86400;
    std::int64_t rem = seconds_ % 86400;
    // Division truncates toward zero, so times before 1970 need a step back: -1 second becomes day
    // -1 with 86399 seconds left, which prints as 1969-12-31T23:59:59Z.
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    // Moves day 0 to 0000-03-01. With years that start in March the leap day comes last and does
    // not shift the other months.
    days += 719468;
    // An era is 400 years or 146097 days; the subtraction makes the division round down for
    // negative days. For 1970-01-01 era is 4, doe 135080 and yoe 369, so y starts as 1969.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = yoe + era * 400;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months are counted from March, and 153 is the length of five of them in a row. In the
    // 1970-01-01 example doy is 306, which gives mp 10, d 1 and m 1.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next civil year: 1969
    // becomes 1970.
    if (m <= 2)
        ++y;
    std::snprintf(out, sizeof out, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ",
                  static_cast<long long>(y), static_cast<long long>(m), static_cast<long long>(d),
                  static_cast<long long>(rem / 3600), static_cast<long long>(rem / 60 % 60),
                  static_cast<long long>(rem % 60));
}

Matrix3d::Matrix3d() {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_[i][j] = i == j ? 1.0 : 0.0;
}

// Every check comes before the copy, so a rejected matrix leaves the stored one unchanged.
bool Matrix3d::SetHomogeneousTransf(const double m[4][4]) {
    // The bottom row must be 0, 0, 0 and a non-zero corner; the corner is stored as given, not
    // scaled to 1.
    if (m[3][0] != 0.0 || m[3][1] != 0.0 || m[3][2] != 0.0 || m[3][3] == 0.0)
        return false;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!std::isfinite(m[i][j]))
                return false;
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // A zero determinant means the 3x3 part can't be inverted. Finite entries can still overflow
    // in the products, hence the second test. Mirroring, with a negative determinant, is accepted.
    if (det == 0.0 || !std::isfinite(det))
        return false;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_[i][j] = m[i][j];
    return true;
}

void Matrix3d::SetScalingTransf(double factor) {
    *this = Matrix3d();
    // The reset before this loop clears any earlier rotation and translation; the corner stays 1.
    for (int i = 0; i < 3; ++i)
        m_[i][i] = factor;
}

bool Matrix3d::IsIdentity() const {
    return *this == Matrix3d();
}

Transf Transf::HomogeneousTransf(const double m[4][4], bool& success) {
    Transf t;
    // After a failure the returned Transf is still the default one, so callers must look at
    // `success`.
    success = t.matrix_.SetHomogeneousTransf(m);
    return t;
}

} // namespace ZEF

#include "zef/namevalue.h"

namespace ZEF {

void NameValuePairSet::Add(const UTF8String& name, const UTF8String& value) {
    // Pairs keep their order, and a repeated name is added again rather than replaced.
    pairs_.emplace_back(name, value);
}
UTF8String NameValuePairSet::Name(std::size_t index) const {
    // An index past the end gives an empty text, the same answer as a stored empty name.
    return index < pairs_.size() ? pairs_[index].first : UTF8String();
}
UTF8String NameValuePairSet::Value(std::size_t index) const {
    return index < pairs_.size() ? pairs_[index].second : UTF8String();
}

double Vector::Len() const {
    return std::hypot(x_, y_, z_); // no overflow for large components
}

} // namespace ZEF
