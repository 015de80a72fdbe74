// Curves and edges built directly, for tests and tools only: the same
// objects a model file's `curves` describe (docs/model-format.md), made
// without a model. Producer code never includes this header.
#pragma once

#include "granite/curves.h"
#include "granite/export.h"
#include "granite/items.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace gstub {

struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A coordinate system; an absent part answers empty.
struct CsysSpec {
    std::optional<Point3> origin;
    std::optional<Point3> zAxis;
    std::optional<Point3> xAxis;
};

// The data of a B-spline curve; an absent sequence answers empty, an absent
// control point is an empty element.
struct SplineSpec {
    std::int32_t degree = 0;
    std::optional<std::vector<double>> knots;
    std::optional<std::vector<std::optional<Point3>>> controlPoints;
    std::optional<std::vector<double>> weights;
};

enum class CurveKind { Line, Arc, Ellipse, Bspline, Composite, Other };

struct CurveSpec {
    std::int32_t id = 0; // GetId and GetEntityNumber
    CurveKind kind = CurveKind::Other;
    std::int32_t typeCode = -1; // Other only: the type code it answers

    std::optional<Point3> start, end;                // Line
    std::optional<CsysSpec> csys;                    // Arc, Ellipse
    double radius = 0.0;                             // Arc
    double majorRadius = 0.0, minorRadius = 0.0;     // Ellipse
    double startParameter = 0.0, endParameter = 0.0; // Arc, Ellipse
    SplineSpec spline;                               // Bspline
    // Composite: the members by the ids of other curves of the same set
    // (which are not composites themselves); nullopt elements are empty
    // members; no list: GetMembers answers empty.
    std::optional<std::vector<std::optional<std::int32_t>>> members;

    std::int32_t formFlag = 0;
    std::int32_t periodicFlag = 0;
    std::int32_t queryFlag = 0;
    // GetBsplineForm's answer: a curve of kind Bspline; null: none.
    std::shared_ptr<const CurveSpec> bsplineForm;
};

// Builds a set of curves, answered by id. Throws std::invalid_argument for
// two curves with one id, a member id the set does not have or that names
// a composite, and a B-spline form that is not of kind Bspline.
GRANITE_API std::map<std::int32_t, xrchandle<KCurve>>
MakeCurves(const std::vector<CurveSpec>& specs);
// One curve (a composite's members must then be absent or empty).
GRANITE_API xrchandle<KCurve> MakeCurve(const CurveSpec& spec);

struct EdgeSpec {
    EdgeSpec(std::int32_t id_ = 0, std::shared_ptr<const CurveSpec> bsplineForm_ = nullptr,
             xrchandle<KCurve> curve_ = {})
        : id(id_), bsplineForm(std::move(bsplineForm_)), curve(std::move(curve_)) {}

    std::int32_t id;
    // GetBsplineForm's answer: a curve of kind Bspline; null: none.
    std::shared_ptr<const CurveSpec> bsplineForm;
    // With a curve, GetGeometry answers a record whose GetCurve answers it
    // (and which has no points); without one, no record. The edge has no
    // faces.
    xrchandle<KCurve> curve;
};
GRANITE_API xrchandle<KEdge> MakeEdge(const EdgeSpec& spec);

} // namespace gstub
