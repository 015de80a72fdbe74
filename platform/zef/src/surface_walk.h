// The part of the body-data walk that describes a face's surface.
#pragma once

#include "zef/brep.h"

#include <functional>
#include <initializer_list>
#include <string>

namespace ZEF {
namespace detail {

// Receives one line of the walk: what was asked and what it answered.
using WalkLine = std::function<void(const std::string& what, const std::string& value)>;

// The value lines the surface and curve walks share: what was asked, its
// answer code and, only when it succeeded, what it gave.
class ValueLines {
protected:
    explicit ValueLines(const WalkLine& line) : line_(line) {}

    static std::string Code(DataReturnCodeEnum rc) { return std::to_string(rc); }
    void Int(const char* what, DataReturnCodeEnum rc, int value) const {
        line_(what, Code(rc) + (rc == kDataSuccess ? " " + std::to_string(value) : ""));
    }
    void Values(const char* what, DataReturnCodeEnum rc,
                std::initializer_list<double> values) const;
    template <class F> void Triple(const char* what, F&& get) const {
        double x = 0.0, y = 0.0, z = 0.0;
        const DataReturnCodeEnum rc = get(x, y, z);
        Values(what, rc, {x, y, z});
    }
    template <class F> void Single(const char* what, F&& get) const {
        double value = 0.0;
        const DataReturnCodeEnum rc = get(value);
        Values(what, rc, {value});
    }

    const WalkLine& line_;
};

// The face's surface: the answer of Surface, then the kind, data id,
// surface id, parameter range, closed and periodic flags and every value
// of the kind (frame, radii, angles, degrees, knots, control points with
// weights), each with its answer code.
void WalkSurface(const IFaceData* face, const WalkLine& line);

} // namespace detail
} // namespace ZEF
