// The host's value types.
#pragma once

#include "zef/export.h"

#include <array>
#include <cstdint>
#include <ctime>

namespace ZEF {

// A point in time, UTC, to the second.
class ZEF_API Time {
public:
    Time() = default;
    static Time FromUnixSeconds(std::int64_t seconds);
    std::int64_t UnixSeconds() const { return seconds_; }
    // "YYYY-MM-DDThh:mm:ssZ"
    void ToISO8601(char (&out)[64]) const;
    bool operator==(const Time& o) const { return seconds_ == o.seconds_; }

private:
    std::int64_t seconds_ = 0;
};

// A homogeneous 4x4 transformation, row-major, identity by default.
class ZEF_API Matrix3d {
public:
    Matrix3d();
    // Refuses (answers false, keeps the old value) a matrix whose last row is
    // not (0, 0, 0, w) with w non-zero, one with an entry that is not finite,
    // and one whose upper-left 3 by 3 block is singular.
    bool SetHomogeneousTransf(const double m[4][4]);
    void SetScalingTransf(double factor);
    double Element(int row, int column) const { return m_[row][column]; }
    bool IsIdentity() const;
    bool operator==(const Matrix3d& o) const { return m_ == o.m_; }

private:
    std::array<std::array<double, 4>, 4> m_;
};

// An RGB colour with fractions in [0, 1].
class ZEF_API Color {
public:
    Color() = default;
    Color(double r, double g, double b) : r_(r), g_(g), b_(b) {}
    double FractionRed() const { return r_; }
    double FractionGreen() const { return g_; }
    double FractionBlue() const { return b_; }
    void SetFractionRed(double v) { r_ = v; }
    void SetFractionGreen(double v) { g_ = v; }
    void SetFractionBlue(double v) { b_ = v; }
    bool operator==(const Color& o) const { return r_ == o.r_ && g_ == o.g_ && b_ == o.b_; }

private:
    double r_ = 0.0, g_ = 0.0, b_ = 0.0;
};

} // namespace ZEF
