// Surface geometry: planes, cylinders, cones, tori, B-spline and ruled
// surfaces, their parameter boxes, and the surfaces built directly
// (gstub::MakeSurface).
#include "builder.h"
#include "granite/stub_surfaces.h"
#include "rtti.h"
#include "state.h"

#include <stdexcept>

// Builds surface objects from a SurfaceSpec and answers queries about them. MakeSurface and
// MakeRuledSurface take the toolkit mutex and hand the spec to Builder::newSurface, which checks
// it, creates the class for its kind and then fills in what all kinds share: type code, coordinate
// system, parameter box and B-spline form. Optional parts missing from the spec stay unset in the
// object. The getters return the stored values and object handles, but first give an injected
// fault the chance to throw.
GRANITE_DEFINE_CLASS(KPointUV, xobject)
GRANITE_DEFINE_CLASS(KBoxUV, xobject)
GRANITE_DEFINE_CLASS(KSurface, xobject)
GRANITE_DEFINE_CLASS(KPlane, KSurface)
GRANITE_DEFINE_CLASS(KCylinder, KSurface)
GRANITE_DEFINE_CLASS(KCone, KSurface)
GRANITE_DEFINE_CLASS(KTorus, KSurface)
GRANITE_DEFINE_CLASS(KBsplsrf, KSurface)
GRANITE_DEFINE_CLASS(KRuledSurface, KSurface)

using granite::detail::Builder;
using granite::detail::Call;
using granite::detail::iref;

double KPointUV::U() const {
    // The macro declares a local named call, which holds the toolkit mutex until the function
    // returns, so it can appear only once in a scope.
    GRANITE_QUERY("U");
    return m_uv[0];
}
double KPointUV::V() const {
    GRANITE_QUERY("V");
    return m_uv[1];
}

// The two corners are independent: a box may have one, both or neither.
xrchandle<KPointUV> KBoxUV::GetMinPoint() const {
    GRANITE_QUERY("GetMinPoint");
    return m_min.handle();
}
xrchandle<KPointUV> KBoxUV::GetMaxPoint() const {
    GRANITE_QUERY("GetMaxPoint");
    return m_max.handle();
}

std::int32_t KSurface::GetSurfaceType() const {
    GRANITE_QUERY("GetSurfaceType");
    // For ruled and other surfaces this is the code given in the spec, so objects of one class can
    // report different types.
    return m_type;
}
xrchandle<KBoxUV> KSurface::GetParameterBox() const {
    GRANITE_QUERY("GetParameterBox");
    return m_box.handle();
}
xrchandle<KCsys> KSurface::GetCsys() const {
    GRANITE_QUERY("GetCsys");
    return m_csys.handle();
}
xrchandle<KBsplsrf> KSurface::GetBsplineSurfaceForm() const {
    GRANITE_QUERY("GetBsplineSurfaceForm");
    // A B-spline surface answers with itself, as newSurface refuses a separate form for that kind.
    // The const_cast is needed because the handle gives non-const access.
    if (KBsplsrf* self = KBsplsrf::cast(const_cast<KSurface*>(this))) {
        return xrchandle<KBsplsrf>::attach(self);
    }
    return m_bsplineForm.handle();
}

double KCylinder::GetRadius() const {
    GRANITE_QUERY("GetRadius");
    return m_radius;
}

double KCone::GetHalfAngle() const {
    GRANITE_QUERY("GetHalfAngle");
    // Passed on exactly as the spec gave it, without a range check or unit conversion.
    return m_halfAngle;
}

double KTorus::GetMajorRadius() const {
    GRANITE_QUERY("GetMajorRadius");
    return m_major;
}
double KTorus::GetMinorRadius() const {
    GRANITE_QUERY("GetMinorRadius");
    return m_minor;
}
std::int32_t KTorus::GetUPeriodic() const {
    GRANITE_QUERY("GetUPeriodic");
    return m_uPeriodic;
}
std::int32_t KTorus::GetVPeriodic() const {
    GRANITE_QUERY("GetVPeriodic");
    return m_vPeriodic;
}

std::int32_t KBsplsrf::GetUDegree() const {
    GRANITE_QUERY("GetUDegree");
    return m_uDegree;
}
std::int32_t KBsplsrf::GetVDegree() const {
    GRANITE_QUERY("GetVDegree");
    return m_vDegree;
}
// No knots in the spec and an empty knot list are different cases: the first leaves the sequence
// unset, the second gives a sequence of length zero.
xrchandle<xrealsequence> KBsplsrf::GetUKnots() const {
    GRANITE_QUERY("GetUKnots");
    return m_uKnots.handle();
}
xrchandle<xrealsequence> KBsplsrf::GetVKnots() const {
    GRANITE_QUERY("GetVKnots");
    return m_vKnots.handle();
}
xrchandle<xrealsequence> KBsplsrf::GetWeights() const {
    GRANITE_QUERY("GetWeights");
    return m_weights.handle();
}
xrchandle<xpointsequence> KBsplsrf::GetControlPoints() const {
    GRANITE_QUERY("GetControlPoints");
    return m_controlPoints.handle();
}
std::int32_t KBsplsrf::GetUPeriodic() const {
    GRANITE_QUERY("GetUPeriodic");
    return m_uPeriodic;
}
std::int32_t KBsplsrf::GetVPeriodic() const {
    GRANITE_QUERY("GetVPeriodic");
    return m_vPeriodic;
}

xrchandle<KSurface> KFace::GetSurface() const {
    GRANITE_QUERY("GetSurface");
    return xrchandle<KSurface>::attach(KSurface::cast(m_surface.get()));
}

// Both curves are unset when the surface was made by MakeSurface, which passes none.
xrchandle<KCurve> KRuledSurface::GetFirstCurve() const {
    GRANITE_QUERY("GetFirstCurve");
    return m_first.handle();
}
xrchandle<KCurve> KRuledSurface::GetSecondCurve() const {
    GRANITE_QUERY("GetSecondCurve");
    return m_second.handle();
}

namespace granite {
namespace detail {

namespace {

// Keeps a missing list apart from an empty one, which would be lost if both became an empty
// sequence.
iref<xrealsequence> newReals(const std::optional<std::vector<double>>& values) {
    if (!values) {
        return {};
    }
    return Builder::newRealSequence(*values);
}

} // namespace

iref<xrealsequence> Builder::newRealSequence(const std::vector<double>& values) {
    iref<xrealsequence> sequence(create<xrealsequence>());
    sequence->m_values = values;
    return sequence;
}

iref<xpointsequence>
Builder::newPointSequence(const std::vector<std::optional<gstub::Point3>>& points) {
    iref<xpointsequence> sequence(create<xpointsequence>());
    for (const std::optional<gstub::Point3>& p : points) {
        // A missing point still takes its place as a null entry, so later points keep their index:
        // points A, none, B give three entries with B at index 2.
        sequence->m_points.push_back(p ? iref<KPoint3D>(create<KPoint3D>(p->x, p->y, p->z))
                                       : iref<KPoint3D>());
    }
    return sequence;
}

// Throws std::invalid_argument for a spec that breaks the rules. The curves are used for the ruled
// kind only and ignored for the others.
iref<KSurface> Builder::newSurface(const gstub::SurfaceSpec& spec, const iref<KCurve>& first,
                                   const iref<KCurve>& second) {
    using gstub::SurfaceKind;
    // The code is checked because the ruled case below keeps it as given, and codes such as 3 or 9
    // would report a torus or a B-spline surface.
    if (spec.kind == SurfaceKind::Ruled && !gstub::IsRuledSurfaceType(spec.typeCode)) {
        throw std::invalid_argument("a ruled surface's type code is 4 to 8 or 10 to 15");
    }
    if (spec.bsplineForm) {
        if (spec.kind != SurfaceKind::Ruled && spec.kind != SurfaceKind::Other) {
            throw std::invalid_argument("only ruled and other surfaces take a B-spline form");
        }
        // This makes the cast near the end succeed. It also limits the recursion to one level,
        // because a B-spline spec with a form of its own is refused in the nested call.
        if (spec.bsplineForm->kind != SurfaceKind::Bspline) {
            throw std::invalid_argument("a B-spline form is a B-spline surface");
        }
    }

    iref<KSurface> surface;
    // The spec's code survives only for ruled and other surfaces. The remaining kinds overwrite
    // it, so a plane given code 7 still reports 0.
    std::int32_t type = spec.typeCode;
    switch (spec.kind) {
    case SurfaceKind::Plane:
        surface = iref<KSurface>(create<KPlane>());
        type = 0;
        break;
    case SurfaceKind::Cylinder: {
        KCylinder* cylinder = create<KCylinder>();
        surface = iref<KSurface>(cylinder);
        cylinder->m_radius = spec.radius;
        type = 1;
        break;
    }
    case SurfaceKind::Cone: {
        KCone* cone = create<KCone>();
        surface = iref<KSurface>(cone);
        cone->m_halfAngle = spec.halfAngle;
        type = 2;
        break;
    }
    case SurfaceKind::Torus: {
        KTorus* torus = create<KTorus>();
        surface = iref<KSurface>(torus);
        torus->m_major = spec.majorRadius;
        torus->m_minor = spec.minorRadius;
        torus->m_uPeriodic = spec.uPeriodic;
        torus->m_vPeriodic = spec.vPeriodic;
        type = 3;
        break;
    }
    case SurfaceKind::Bspline: {
        KBsplsrf* spline = create<KBsplsrf>();
        // The iref takes hold before the sequences are built, so the surface is released if one of
        // those allocations throws.
        surface = iref<KSurface>(spline);
        const gstub::SurfaceSplineSpec& s = spec.spline;
        spline->m_uDegree = s.uDegree;
        spline->m_vDegree = s.vDegree;
        spline->m_uKnots = newReals(s.uKnots);
        spline->m_vKnots = newReals(s.vKnots);
        spline->m_weights = newReals(s.weights);
        // As with the knots, an absent list leaves the member unset while an empty list gives an
        // empty sequence.
        if (s.controlPoints) {
            spline->m_controlPoints = newPointSequence(*s.controlPoints);
        }
        spline->m_uPeriodic = s.uPeriodic;
        spline->m_vPeriodic = s.vPeriodic;
        type = 9;
        break;
    }
    case SurfaceKind::Ruled: {
        KRuledSurface* ruled = create<KRuledSurface>();
        surface = iref<KSurface>(ruled);
        // The surface shares the caller's curve objects rather than copying them.
        ruled->m_first = first;
        ruled->m_second = second;
        break;
    }
    case SurfaceKind::Other:
        // A plain KSurface stands for kinds without a class of their own, and its type code is
        // taken over unchecked.
        surface = iref<KSurface>(create<KSurface>());
        break;
    }
    surface->m_type = type;
    if (spec.csys) {
        iref<KCsys> csys(create<KCsys>());
        fillCsys(*csys.get(), *spec.csys);
        surface->m_csys = csys;
    }
    if (spec.parameterBox) {
        // A box is created even if the spec gives it no corners, which a reader can tell apart
        // from a surface without a box.
        iref<KBoxUV> box(create<KBoxUV>());
        if (spec.parameterBox->min) {
            box->m_min = iref<KPointUV>(
                create<KPointUV>(spec.parameterBox->min->u, spec.parameterBox->min->v));
        }
        if (spec.parameterBox->max) {
            box->m_max = iref<KPointUV>(
                create<KPointUV>(spec.parameterBox->max->u, spec.parameterBox->max->v));
        }
        surface->m_box = box;
    }
    if (spec.bsplineForm) {
        // The nested call can still throw here, after the outer surface was built; the iref then
        // releases that surface.
        iref<KSurface> form = newSurface(*spec.bsplineForm, {}, {});
        surface->m_bsplineForm = iref<KBsplsrf>(KBsplsrf::cast(form.get()));
    }
    return surface;
}

} // namespace detail
} // namespace granite

namespace gstub {

bool IsRuledSurfaceType(std::int32_t typeCode) {
    // The gap at 9 is the B-spline code, so 8 and 10 are accepted and 9 is not.
    return (typeCode >= 4 && typeCode <= 8) || (typeCode >= 10 && typeCode <= 15);
}

xrchandle<KSurface> MakeSurface(const SurfaceSpec& spec) {
    std::lock_guard<std::recursive_mutex> lock(granite::detail::toolkitMutex());
    // The handle is made while the temporary iref still holds the surface, so the count cannot
    // reach zero in between.
    return Builder::newSurface(spec, {}, {}).handle();
}

xrchandle<KRuledSurface> MakeRuledSurface(const SurfaceSpec& spec, const xrchandle<KCurve>& first,
                                          const xrchandle<KCurve>& second) {
    std::lock_guard<std::recursive_mutex> lock(granite::detail::toolkitMutex());
    // The spec is const, so the kind is set on a copy. The caller's kind is ignored, but its type
    // code must still be a ruled one, or newSurface throws: code 2 fails, code 4 passes.
    SurfaceSpec ruled = spec;
    ruled.kind = SurfaceKind::Ruled;
    iref<KSurface> surface =
        Builder::newSurface(ruled, iref<KCurve>(first.get()), iref<KCurve>(second.get()));
    // The local iref gives up its reference on return, so the handle needs one of its own to keep
    // the surface alive.
    return xrchandle<KRuledSurface>::attach(KRuledSurface::cast(surface.get()));
}

} // namespace gstub
