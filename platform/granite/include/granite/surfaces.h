// Surface geometry: the surfaces that faces lie on, their parameter boxes
// and the B-spline forms of the kinds that have no class of their own.
//
// Every surface is a KSurface and answers its type code:
//   0 a plane (KPlane)       1 a cylinder (KCylinder)   2 a cone (KCone)
//   3 a torus (KTorus; a sphere is a torus of major radius 0)
//   9 a B-spline surface (KBsplsrf)
// A ruled surface (KRuledSurface) answers one of 4 to 8 and 10 to 15; other
// surfaces are plain KSurface objects that answer any code. Those kinds may
// offer a B-spline form.
//
// Analytic surfaces lie in their coordinate system (KCsys): a plane's
// normal is its z axis; a cylinder's, cone's and torus's axis is the z axis
// through the origin, a cone's apex the origin.
#pragma once

#include "granite/curves.h"
#include "granite/detail/iref.h"
#include "granite/items.h"

#include <cstdint>

// A point of a surface's parameter space.
class GRANITE_API KPointUV : public xobject {
    GRANITE_CLASS(KPointUV)
public:
    double U() const;
    double V() const;

private:
    KPointUV(double u, double v) : m_uv{u, v} {}
    double m_uv[2];
};

// A box of parameter space between two corner points; either may be missing.
class GRANITE_API KBoxUV : public xobject {
    GRANITE_CLASS(KBoxUV)
public:
    xrchandle<KPointUV> GetMinPoint() const;
    xrchandle<KPointUV> GetMaxPoint() const;

private:
    KBoxUV() = default;
    granite::detail::iref<KPointUV> m_min;
    granite::detail::iref<KPointUV> m_max;
};

class KBsplsrf;

class GRANITE_API KSurface : public xobject {
    GRANITE_CLASS(KSurface)
public:
    std::int32_t GetSurfaceType() const;
    // Empty when the surface has no parameter box.
    xrchandle<KBoxUV> GetParameterBox() const;
    // Empty when the surface has no coordinate system.
    xrchandle<KCsys> GetCsys() const;
    // The surface as a B-spline surface: a B-spline surface answers itself;
    // other kinds answer the form they were given, or empty.
    xrchandle<KBsplsrf> GetBsplineSurfaceForm() const;

protected:
    KSurface() = default;

private:
    std::int32_t m_type = -1;
    granite::detail::iref<KBoxUV> m_box;
    granite::detail::iref<KCsys> m_csys;
    granite::detail::iref<KBsplsrf> m_bsplineForm;
};

class GRANITE_API KPlane : public KSurface {
    GRANITE_CLASS(KPlane)
private:
    KPlane() = default;
};

class GRANITE_API KCylinder : public KSurface {
    GRANITE_CLASS(KCylinder)
public:
    double GetRadius() const;

private:
    KCylinder() = default;
    double m_radius = 0.0;
};

class GRANITE_API KCone : public KSurface {
    GRANITE_CLASS(KCone)
public:
    // Radians; the radius at distance v from the apex is |tan(angle) v|.
    double GetHalfAngle() const;

private:
    KCone() = default;
    double m_halfAngle = 0.0;
};

class GRANITE_API KTorus : public KSurface {
    GRANITE_CLASS(KTorus)
public:
    double GetMajorRadius() const;
    double GetMinorRadius() const;
    // 1 when the surface is periodic in that direction.
    std::int32_t GetUPeriodic() const;
    std::int32_t GetVPeriodic() const;

private:
    KTorus() = default;
    double m_major = 0.0;
    double m_minor = 0.0;
    std::int32_t m_uPeriodic = 0;
    std::int32_t m_vPeriodic = 0;
};

// A B-spline surface. Control points are stored u-major: point (i, j) is
// item i * (number in v) + j. Each sequence answers empty when the surface
// has none; the weights need not match the control points in number.
class GRANITE_API KBsplsrf : public KSurface {
    GRANITE_CLASS(KBsplsrf)
public:
    std::int32_t GetUDegree() const;
    std::int32_t GetVDegree() const;
    xrchandle<xrealsequence> GetUKnots() const;
    xrchandle<xrealsequence> GetVKnots() const;
    xrchandle<xrealsequence> GetWeights() const;
    xrchandle<xpointsequence> GetControlPoints() const;
    // 1 when the surface is periodic in that direction.
    std::int32_t GetUPeriodic() const;
    std::int32_t GetVPeriodic() const;

private:
    KBsplsrf() = default;
    std::int32_t m_uDegree = 0;
    std::int32_t m_vDegree = 0;
    granite::detail::iref<xrealsequence> m_uKnots;
    granite::detail::iref<xrealsequence> m_vKnots;
    granite::detail::iref<xrealsequence> m_weights;
    granite::detail::iref<xpointsequence> m_controlPoints;
    std::int32_t m_uPeriodic = 0;
    std::int32_t m_vPeriodic = 0;
};

// A surface swept by straight lines between two generator curves.
class GRANITE_API KRuledSurface : public KSurface {
    GRANITE_CLASS(KRuledSurface)
public:
    // Empty when the surface has no such curve.
    xrchandle<KCurve> GetFirstCurve() const;
    xrchandle<KCurve> GetSecondCurve() const;

private:
    KRuledSurface() = default;
    granite::detail::iref<KCurve> m_first;
    granite::detail::iref<KCurve> m_second;
};
