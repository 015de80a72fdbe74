// Curve geometry: lines, arcs, ellipses, B-spline and composite curves, the
// sequences of B-splines, coordinate systems, and the curves built directly
// (gstub::MakeCurves).
#include "builder.h"
#include "rtti.h"
#include "state.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>

// Serves curve geometry from stored fields and fills those fields from plain specs. The accessors
// hand out handles to what a curve already holds, so a part that was not given comes back as a
// null handle. All building goes through Builder: buildCurves first validates the whole spec list,
// then makes the simple curves, then the composites that refer to them. MakeCurves and MakeEdge
// take the toolkit mutex around that work and turn the internal references into handles for the
// caller.
GRANITE_DEFINE_CLASS(xrealsequence, xobject)
GRANITE_DEFINE_CLASS(xpointsequence, xobject)
GRANITE_DEFINE_CLASS(KCsys, xobject)
GRANITE_DEFINE_CLASS(KLine, KCurve)
GRANITE_DEFINE_CLASS(KArc, KCurve)
GRANITE_DEFINE_CLASS(KEllipse, KCurve)
GRANITE_DEFINE_CLASS(KBspline, KCurve)
GRANITE_DEFINE_CLASS(KCompositeCurve, KCurve)

using granite::detail::Builder;
using granite::detail::Call;
using granite::detail::iref;

namespace {

// The shortest text that reads back as the same double.
std::string realText(double value) {
    // The shortest round-trip text of a double takes at most 24 characters, as in
    // -2.2250738585072014e-308, so 32 is enough and the result's error code needs no test.
    // to_chars writes no terminating zero, which is why the string is built from the pointer
    // range. For example 0.1 gives 0.1 and 1.0 gives 1.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Both GetItem methods index their vector straight after calling this, so it must never return.
[[noreturn]] void raiseIndexError() {
    granite::detail::raise(granite::detail::makeError(true, gstub::kIndexErrorNumber, true));
}

} // namespace

// ---- Sequences --------------------------------------------------------------

std::int32_t xrealsequence::GetCount() const {
    GRANITE_QUERY("GetCount");
    return static_cast<std::int32_t>(m_values.size());
}

double xrealsequence::GetItem(std::int32_t index) const {
    GRANITE_QUERY("GetItem");
    // Indexes start at zero: with three values 0 to 2 pass, while -1 and 3 raise, and an empty
    // sequence raises for every index. The sign is tested before the cast to size_t below, which
    // would turn -1 into a huge position.
    if (index < 0 || index >= static_cast<std::int32_t>(m_values.size())) {
        raiseIndexError();
    }
    return m_values[static_cast<std::size_t>(index)];
}

std::int32_t xpointsequence::GetCount() const {
    GRANITE_QUERY("GetCount");
    return static_cast<std::int32_t>(m_points.size());
}

xrchandle<KPoint3D> xpointsequence::GetItem(std::int32_t index) const {
    GRANITE_QUERY("GetItem");
    // Same bounds rule as for real sequences, checked on the signed value before the cast.
    if (index < 0 || index >= static_cast<std::int32_t>(m_points.size())) {
        raiseIndexError();
    }
    return m_points[static_cast<std::size_t>(index)].handle();
}

// ---- Coordinate systems -----------------------------------------------------

xrchandle<KPoint3D> KCsys::GetOrigin() const {
    GRANITE_QUERY("GetOrigin");
    return m_origin.handle();
}
xrchandle<KVector3D> KCsys::GetZAxis() const {
    GRANITE_QUERY("GetZAxis");
    return m_zAxis.handle();
}
xrchandle<KVector3D> KCsys::GetXAxis() const {
    GRANITE_QUERY("GetXAxis");
    return m_xAxis.handle();
}

xrchandle<KMatrix3D> KCsys::GetMatrix3D() const {
    GRANITE_QUERY("GetMatrix3D");
    // The matrix needs all three parts and they are dereferenced below, so a system with any part
    // missing yields an empty handle instead.
    if (!m_origin || !m_zAxis || !m_xAxis)
        return {};
    // The matrix is computed afresh on every call, so two calls return different objects and
    // neither is stored in the coordinate system.
    return xrchandle<KMatrix3D>::attach(
        Builder::newCsysMatrix(*m_origin.get(), *m_zAxis.get(), *m_xAxis.get()));
}

// ---- Curves -----------------------------------------------------------------

std::int32_t KCurve::GetCurveType() const {
    GRANITE_QUERY("GetCurveType");
    return m_curveType;
}
std::int32_t KCurve::GetFormFlag() const {
    GRANITE_QUERY("GetFormFlag");
    return m_formFlag;
}
std::int32_t KCurve::GetPeriodicFlag() const {
    GRANITE_QUERY("GetPeriodicFlag");
    return m_periodicFlag;
}
std::int32_t KCurve::QueryFlag() const {
    GRANITE_QUERY("QueryFlag");
    return m_queryFlag;
}

// The two bounds only go into the log text. Whatever range is asked for, the result is the one
// stored form, untrimmed, or a null handle when the curve was built without one.
xrchandle<KBspline> KCurve::GetBsplineForm(double from, double to) const {
    Call call("GetBsplineForm", this);
    call.log([&] { return realText(from) + "," + realText(to); }).check();
    return m_bsplineForm.handle();
}

// Works as for curves, but on the edge's own form, which setBsplineForm fills separately from any
// form held by the edge's curve.
xrchandle<KBspline> KEdge::GetBsplineForm(double from, double to) const {
    Call call("GetBsplineForm", this);
    call.log([&] { return realText(from) + "," + realText(to); }).check();
    return m_bsplineForm.handle();
}

xrchandle<KPoint3D> KLine::GetStartPoint() const {
    GRANITE_QUERY("GetStartPoint");
    return m_start.handle();
}
xrchandle<KPoint3D> KLine::GetEndPoint() const {
    GRANITE_QUERY("GetEndPoint");
    return m_end.handle();
}
// Returns the same point object as GetStartPoint, and LineEndPoint matches GetEndPoint in the same
// way, so a change to one pair must be made in both.
xrchandle<KPoint3D> KLine::LineStartPoint() const {
    GRANITE_QUERY("LineStartPoint");
    return m_start.handle();
}
xrchandle<KPoint3D> KLine::LineEndPoint() const {
    GRANITE_QUERY("LineEndPoint");
    return m_end.handle();
}

xrchandle<KCsys> KArc::GetCsys() const {
    GRANITE_QUERY("GetCsys");
    return m_csys.handle();
}
double KArc::GetRadius() const {
    GRANITE_QUERY("GetRadius");
    return m_radius;
}
// The start and end parameters are returned exactly as the spec gave them, with no conversion and
// no reordering.
double KArc::GetStartParameter() const {
    GRANITE_QUERY("GetStartParameter");
    return m_start;
}
double KArc::GetEndParameter() const {
    GRANITE_QUERY("GetEndParameter");
    return m_end;
}

xrchandle<KCsys> KEllipse::GetCsys() const {
    GRANITE_QUERY("GetCsys");
    return m_csys.handle();
}
double KEllipse::GetMajorRadius() const {
    GRANITE_QUERY("GetMajorRadius");
    return m_major;
}
double KEllipse::GetMinorRadius() const {
    GRANITE_QUERY("GetMinorRadius");
    return m_minor;
}
double KEllipse::GetStartParameter() const {
    GRANITE_QUERY("GetStartParameter");
    return m_start;
}
double KEllipse::GetEndParameter() const {
    GRANITE_QUERY("GetEndParameter");
    return m_end;
}

std::int32_t KBspline::GetDegree() const {
    GRANITE_QUERY("GetDegree");
    return m_degree;
}
xrchandle<xrealsequence> KBspline::GetKnots() const {
    GRANITE_QUERY("GetKnots");
    return m_knots.handle();
}
// An absent list and an empty one differ: without weights in the spec this is a null handle, while
// a present but empty list gives a sequence whose count is 0. Knots and control points follow the
// same rule.
xrchandle<xrealsequence> KBspline::GetWeights() const {
    GRANITE_QUERY("GetWeights");
    return m_weights.handle();
}
xrchandle<xpointsequence> KBspline::GetControlPoints() const {
    GRANITE_QUERY("GetControlPoints");
    return m_controlPoints.handle();
}

// Null when the spec had no member list. Otherwise the list keeps the order of the spec, and an
// unset member appears as a null entry.
xrchandle<KList> KCompositeCurve::GetMembers() const {
    GRANITE_QUERY("GetMembers");
    return m_members.handle();
}

// ---- Building ---------------------------------------------------------------

namespace granite {
namespace detail {

namespace {

// newEditedCurve writes the same number as a literal 3, so the two have to change together.
constexpr std::int32_t kCurveItemKind = 3;

// An absent point becomes a null reference rather than a point at zero, so callers can tell the
// two apart.
iref<KPoint3D> newPoint(const std::optional<gstub::Point3>& p) {
    return p ? iref<KPoint3D>(Builder::create<KPoint3D>(p->x, p->y, p->z)) : iref<KPoint3D>();
}

iref<KVector3D> newVector(const std::optional<gstub::Point3>& p) {
    return p ? iref<KVector3D>(Builder::create<KVector3D>(p->x, p->y, p->z)) : iref<KVector3D>();
}

// No spec gives no coordinate system at all. A spec with some parts absent still gives an object,
// but one with null fields, for which GetMatrix3D returns an empty handle.
iref<KCsys> csysOf(const std::optional<gstub::CsysSpec>& spec) {
    if (!spec) {
        return {};
    }
    iref<KCsys> csys(Builder::create<KCsys>());
    Builder::fillCsys(*csys.get(), *spec);
    return csys;
}

} // namespace

// Assigns all three parts, so one that is absent from the spec also clears whatever the system
// held before.
void Builder::fillCsys(KCsys& csys, const gstub::CsysSpec& spec) {
    csys.m_origin = newPoint(spec.origin);
    csys.m_zAxis = newVector(spec.zAxis);
    csys.m_xAxis = newVector(spec.xAxis);
}

// Fills only the spline geometry. The id, kind, curve type and flags are left to the caller, which
// is either newBsplineForm or buildCurves. The kind test matters most for edges: buildCurves has
// checked its forms beforehand, but a form passed to MakeEdge is first checked here.
iref<KBspline> Builder::newSpline(const gstub::CurveSpec& spec) {
    if (spec.kind != gstub::CurveKind::Bspline) {
        throw std::invalid_argument("a B-spline form must be a B-spline curve");
    }
    iref<KBspline> spline(create<KBspline>());
    KBspline& s = *spline.get();
    s.m_degree = spec.spline.degree;
    if (spec.spline.knots) {
        xrealsequence* knots = create<xrealsequence>();
        // The spline owns the sequence before the values are copied in, so if the copy throws, the
        // sequence is released together with the spline. The weights and points below follow the
        // same order.
        s.m_knots = iref<xrealsequence>(knots);
        knots->m_values = *spec.spline.knots;
    }
    if (spec.spline.weights) {
        xrealsequence* weights = create<xrealsequence>();
        s.m_weights = iref<xrealsequence>(weights);
        weights->m_values = *spec.spline.weights;
    }
    if (spec.spline.controlPoints) {
        xpointsequence* points = create<xpointsequence>();
        s.m_controlPoints = iref<xpointsequence>(points);
        for (const auto& p : *spec.spline.controlPoints) {
            // Each point becomes its own object, in spec order, so the index in the sequence
            // equals the index in the spec.
            points->m_points.push_back(newPoint(p));
        }
    }
    return spline;
}

// Turns an optional spec into a complete B-spline curve, or null for a null pointer. The id given
// here takes no part in the duplicate test of buildCurves, which looks at the listed specs only,
// so a form may carry the same id as the curve it belongs to.
iref<KBspline> Builder::newBsplineForm(const std::shared_ptr<const gstub::CurveSpec>& spec) {
    if (!spec) {
        return {};
    }
    iref<KBspline> form = newSpline(*spec);
    form->m_id = spec->id;
    form->m_kind = kCurveItemKind;
    // Must equal the type that buildCurves sets for B-spline curves, so that a form and a listed
    // spline report the same type.
    form->m_curveType = 6;
    form->m_formFlag = spec->formFlag;
    form->m_periodicFlag = spec->periodicFlag;
    form->m_queryFlag = spec->queryFlag;
    // A B-spline form offers no further form of its own.
    return form;
}

// Replaces the form held so far; a null spec removes it.
void Builder::setBsplineForm(KCurve& curve, const std::shared_ptr<const gstub::CurveSpec>& spec) {
    curve.m_bsplineForm = newBsplineForm(spec);
}

void Builder::setBsplineForm(KEdge& edge, const std::shared_ptr<const gstub::CurveSpec>& spec) {
    edge.m_bsplineForm = newBsplineForm(spec);
}

iref<KEdge> Builder::newEdge(std::int32_t id) {
    iref<KEdge> edge(create<KEdge>());
    edge->m_id = id;
    edge->m_kind = 2;
    return edge;
}

std::map<std::int32_t, iref<KCurve>>
Builder::buildCurves(const std::vector<gstub::CurveSpec>& specs) {
    using gstub::CurveKind;
    std::map<std::int32_t, const gstub::CurveSpec*> byId;
    for (const gstub::CurveSpec& spec : specs) {
        // emplace reports false when the id is already there, so a second spec with id 7 throws
        // instead of being dropped silently from the result map.
        if (!byId.emplace(spec.id, &spec).second) {
            throw std::invalid_argument("the curve id " + std::to_string(spec.id) +
                                        " is used twice");
        }
        if (spec.bsplineForm && spec.bsplineForm->kind != CurveKind::Bspline) {
            throw std::invalid_argument("a B-spline form must be a B-spline curve");
        }
        if (spec.kind == CurveKind::Composite && spec.members) {
            for (const auto& member : *spec.members) {
                if (!member) {
                    continue;
                }
                // The search covers all specs rather than byId, because byId holds just those
                // visited so far and a composite may be listed before its members.
                const auto it = std::find_if(specs.begin(), specs.end(),
                                             [&](const auto& s) { return s.id == *member; });
                if (it == specs.end()) {
                    throw std::invalid_argument("no curve has the member id " +
                                                std::to_string(*member));
                }
                // Two passes can resolve one level only: a composite inside another might not be
                // built when it is looked up. This also rejects a composite that names itself.
                if (it->kind == CurveKind::Composite) {
                    throw std::invalid_argument("the member " + std::to_string(*member) +
                                                " is a composite curve");
                }
            }
        }
    }
    std::map<std::int32_t, iref<KCurve>> built;
    // Members first, so that composites can hold them.
    for (int pass = 0; pass < 2; ++pass) {
        for (const gstub::CurveSpec& spec : specs) {
            // True when the spec belongs to the other pass: a line gives false and false in pass 0
            // and is built, while a composite gives true and false there and waits for pass 1.
            if ((spec.kind == CurveKind::Composite) != (pass == 1)) {
                continue;
            }
            iref<KCurve> curve;
            switch (spec.kind) {
            case CurveKind::Line: {
                KLine* line = create<KLine>();
                // The base reference takes ownership at once, while the typed pointer stays in use
                // for the fields of the derived class. If making a point below throws, the curve
                // is still released. The other cases do the same.
                curve = iref<KCurve>(line);
                line->m_curveType = 0;
                line->m_start = newPoint(spec.start);
                line->m_end = newPoint(spec.end);
                break;
            }
            case CurveKind::Arc: {
                KArc* arc = create<KArc>();
                curve = iref<KCurve>(arc);
                arc->m_curveType = 1;
                arc->m_csys = csysOf(spec.csys);
                arc->m_radius = spec.radius;
                arc->m_start = spec.startParameter;
                arc->m_end = spec.endParameter;
                break;
            }
            case CurveKind::Ellipse: {
                KEllipse* ellipse = create<KEllipse>();
                curve = iref<KCurve>(ellipse);
                ellipse->m_curveType = 2;
                ellipse->m_csys = csysOf(spec.csys);
                ellipse->m_major = spec.majorRadius;
                ellipse->m_minor = spec.minorRadius;
                ellipse->m_start = spec.startParameter;
                ellipse->m_end = spec.endParameter;
                break;
            }
            case CurveKind::Bspline: {
                iref<KBspline> spline = newSpline(spec);
                // Both references share one object. The local one ends with this case, and curve
                // keeps the spline alive.
                curve = iref<KCurve>(spline.get());
                curve->m_curveType = 6;
                break;
            }
            case CurveKind::Composite: {
                KCompositeCurve* composite = create<KCompositeCurve>();
                curve = iref<KCurve>(composite);
                composite->m_curveType = 7;
                if (spec.members) {
                    std::vector<iref<xobject>> members;
                    for (const auto& member : *spec.members) {
                        // at cannot fail here, since validation found every member id among the
                        // simple curves and pass 0 built them. The composite shares those objects
                        // with the result map instead of copying them.
                        members.emplace_back(member ? built.at(*member).get() : nullptr);
                    }
                    composite->m_members = iref<KList>(newList(std::move(members)));
                }
                break;
            }
            case CurveKind::Other:
                curve = iref<KCurve>(create<KCurve>());
                // The type comes from the spec here, unlike the fixed codes above, and the object
                // stays a plain KCurve: a type code of 6 would not make it a KBspline.
                curve->m_curveType = spec.typeCode;
                break;
            }
            curve->m_id = spec.id;
            curve->m_kind = kCurveItemKind;
            curve->m_formFlag = spec.formFlag;
            curve->m_periodicFlag = spec.periodicFlag;
            curve->m_queryFlag = spec.queryFlag;
            // Any kind of curve may carry a form, a B-spline included, and most often the field is
            // simply null when the spec has none.
            curve->m_bsplineForm = newBsplineForm(spec.bsplineForm);
            // Storing the curve in pass 0 is what lets pass 1 find it by id.
            built.emplace(spec.id, curve);
        }
    }
    return built;
}

} // namespace detail
} // namespace granite

// ---- Built directly ---------------------------------------------------------

namespace gstub {

// The map returned by buildCurves lives until the loop ends, so every curve is still referenced
// while its handle is made. The lock is declared first and so outlasts both the building and the
// release of that map.
std::map<std::int32_t, xrchandle<KCurve>> MakeCurves(const std::vector<CurveSpec>& specs) {
    std::lock_guard<std::recursive_mutex> lock(granite::detail::toolkitMutex());
    std::map<std::int32_t, xrchandle<KCurve>> out;
    for (const auto& [id, curve] : Builder::buildCurves(specs)) {
        out.emplace(id, curve.handle());
    }
    return out;
}

// The list holds this one spec, so a composite works only if its members are unset or it has none:
// any member id would throw as unknown. Locking is left to MakeCurves.
xrchandle<KCurve> MakeCurve(const CurveSpec& spec) {
    return MakeCurves({spec}).at(spec.id);
}

xrchandle<KEdge> MakeEdge(const EdgeSpec& spec) {
    std::lock_guard<std::recursive_mutex> lock(granite::detail::toolkitMutex());
    iref<KEdge> edge = Builder::newEdge(spec.id);
    Builder::setBsplineForm(*edge.get(), spec.bsplineForm);
    // Without a curve the edge is still returned, with no curve set by this function; its B-spline
    // form does not depend on one.
    if (spec.curve) {
        Builder::setEdgeCurve(*edge.get(), iref<KCurve>(spec.curve.get()));
    }
    return edge.handle();
}

} // namespace gstub
