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

// A transformation as the host's geometry kernel keeps it: a homogeneous
// 4x4 matrix (row-major), the identity by default.
class ZEF_API Transf {
public:
    Transf() = default;
    // The transformation of a homogeneous array. `success` answers whether the
    // array was accepted (as Matrix3d::SetHomogeneousTransf accepts it: finite
    // entries, last row (0, 0, 0, w) with w non-zero, a regular 3 by 3 block);
    // a refused array gives the identity.
    static Transf HomogeneousTransf(const double m[4][4], bool& success);
    const Matrix3d& Matrix() const { return matrix_; }
    double Element(int row, int column) const { return matrix_.Element(row, column); }
    bool operator==(const Transf& o) const { return matrix_ == o.matrix_; }

private:
    Matrix3d matrix_;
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

// A point in space.
class ZEF_API Position {
public:
    Position() = default;
    Position(double x, double y, double z) : x_(x), y_(y), z_(z) {}
    double X() const { return x_; }
    double Y() const { return y_; }
    double Z() const { return z_; }
    void Set(double x, double y, double z) {
        x_ = x;
        y_ = y;
        z_ = z;
    }

private:
    double x_ = 0.0, y_ = 0.0, z_ = 0.0;
};

// A displacement or direction in space.
class ZEF_API Vector {
public:
    Vector() = default;
    Vector(double x, double y, double z) : x_(x), y_(y), z_(z) {}
    double X() const { return x_; }
    double Y() const { return y_; }
    double Z() const { return z_; }
    void Set(double x, double y, double z) {
        x_ = x;
        y_ = y;
        z_ = z;
    }
    // The Euclidean length.
    double Len() const;
    // Every component within `tolerance` of 0.
    bool IsZero(double tolerance) const;
    Vector operator+(const Vector& o) const { return {x_ + o.x_, y_ + o.y_, z_ + o.z_}; }
    Vector operator-(const Vector& o) const { return {x_ - o.x_, y_ - o.y_, z_ - o.z_}; }
    Vector operator*(double f) const { return {x_ * f, y_ * f, z_ * f}; }
    Vector operator/(double d) const { return {x_ / d, y_ / d, z_ / d}; }
    bool operator==(const Vector& o) const { return x_ == o.x_ && y_ == o.y_ && z_ == o.z_; }

private:
    double x_ = 0.0, y_ = 0.0, z_ = 0.0;
};

// A closed range of a curve's or surface's parameter, [Low, High].
class ZEF_API Interval {
public:
    Interval() = default;
    Interval(double low, double high) : low_(low), high_(high) {}
    double Low() const { return low_; }
    double High() const { return high_; }
    bool operator==(const Interval& o) const { return low_ == o.low_ && high_ == o.high_; }

private:
    double low_ = 0.0, high_ = 0.0;
};

// The parameter range of a surface: one interval in u, one in v.
class ZEF_API ParameterBox {
public:
    ParameterBox() = default;
    ParameterBox(const Interval& u, const Interval& v) : u_(u), v_(v) {}
    const Interval& U() const { return u_; }
    const Interval& V() const { return v_; }
    bool operator==(const ParameterBox& o) const { return u_ == o.u_ && v_ == o.v_; }

private:
    Interval u_, v_;
};

} // namespace ZEF
