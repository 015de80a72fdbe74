// The part of the body-data walk that describes a face's surface.
#pragma once

#include "zef/brep.h"

#include <functional>
#include <string>

namespace ZEF {
namespace detail {

// Receives one line of the walk: what was asked and what it answered.
using WalkLine = std::function<void(const std::string& what, const std::string& value)>;

// The face's surface: the answer of Surface, then the kind, data id,
// surface id, parameter range, closed and periodic flags and every value
// of the kind (frame, radii, angles, degrees, knots, control points with
// weights), each with its answer code.
void WalkSurface(const IFaceData* face, const WalkLine& line);

} // namespace detail
} // namespace ZEF
