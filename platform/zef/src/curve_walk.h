// The part of the body-data walk that describes an edge's curve.
#pragma once

#include "surface_walk.h"
#include "zef/brep.h"

namespace ZEF {
class ICurveData;
namespace detail {

// The edge's curve: the answer of Curve, then the curve's kind, data id,
// parameter range, closed and periodic flags and every value of its kind
// (an intersection curve's surface ids and, below it, the curve it hands
// out; centre, normal, major axis and ratio; degree, knots, control points
// with weights; points), each with its answer code.
void WalkCurve(const IEdgeData* edge, const WalkLine& line);
// The same for a curve reached otherwise; nothing for null.
void WalkCurveData(const ICurveData* curve, const WalkLine& line);

} // namespace detail
} // namespace ZEF
