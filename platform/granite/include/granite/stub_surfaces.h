// Surfaces built directly, for tests and tools only: the same objects a
// model file's `surfaces` describe (docs/model-format.md), made without a
// model. Producer code never includes this header.
#pragma once

#include "granite/export.h"
#include "granite/stub_curves.h"
#include "granite/surfaces.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace gstub {

struct PointUV {
    double u = 0.0;
    double v = 0.0;
};

// A parameter box; an absent corner answers empty.
struct BoxUVSpec {
    std::optional<PointUV> min;
    std::optional<PointUV> max;
};

// The data of a B-spline surface; an absent sequence answers empty, an
// absent control point is an empty element.
struct SurfaceSplineSpec {
    std::int32_t uDegree = 0;
    std::int32_t vDegree = 0;
    std::optional<std::vector<double>> uKnots;
    std::optional<std::vector<double>> vKnots;
    std::optional<std::vector<std::optional<Point3>>> controlPoints; // u-major
    std::optional<std::vector<double>> weights;
    std::int32_t uPeriodic = 0;
    std::int32_t vPeriodic = 0;
};

enum class SurfaceKind { Plane, Cylinder, Cone, Torus, Bspline, Ruled, Other };

struct SurfaceSpec {
    SurfaceKind kind = SurfaceKind::Other;
    // Ruled: one of 4 to 8 and 10 to 15; Other: any code. The other kinds
    // answer their own.
    std::int32_t typeCode = -1;
    std::optional<CsysSpec> csys;
    std::optional<BoxUVSpec> parameterBox;
    double radius = 0.0;                         // Cylinder
    double halfAngle = 0.0;                      // Cone, radians
    double majorRadius = 0.0, minorRadius = 0.0; // Torus
    std::int32_t uPeriodic = 0, vPeriodic = 0;   // Torus
    SurfaceSplineSpec spline;                    // Bspline
    // Ruled and Other: GetBsplineSurfaceForm's answer, a surface of kind
    // Bspline; null: none.
    std::shared_ptr<const SurfaceSpec> bsplineForm;
};

// The type codes a ruled surface may answer.
GRANITE_API bool IsRuledSurfaceType(std::int32_t typeCode);

// Builds a surface. Throws std::invalid_argument for a ruled surface's type
// code outside 4 to 8 and 10 to 15, a B-spline form that is not of kind
// Bspline or given to another kind than Ruled and Other.
GRANITE_API xrchandle<KSurface> MakeSurface(const SurfaceSpec& spec);
// A ruled surface over two generator curves (either may be empty).
GRANITE_API xrchandle<KRuledSurface> MakeRuledSurface(const SurfaceSpec& spec,
                                                      const xrchandle<KCurve>& first,
                                                      const xrchandle<KCurve>& second);

} // namespace gstub
