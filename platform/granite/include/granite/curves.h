// Curve geometry: the entities behind a model's curve items and behind the
// edges of bodies, with the sequences that B-spline curves are made of.
//
// Every curve is a KCurve (see items.h) and answers its type code:
//   0 a line segment (KLine)        1 a circular arc (KArc)
//   2 an elliptical arc (KEllipse)  6 a B-spline curve (KBspline)
//   7 a composite curve (KCompositeCurve)
// Other codes (3, 4, 5, 8, 9 and any other number) are curves of kinds the
// stand-in keeps as plain KCurve objects; they may offer a B-spline form. A
// curve that was not described (a curve item, an entity without geometry)
// answers -1.
//
// Arcs and ellipses lie in their coordinate system (KCsys): centre at its
// origin, normal along its z axis, the major axis along its x axis.
#pragma once

#include "granite/detail/iref.h"
#include "granite/items.h"
#include "granite/lists.h"

#include <cstdint>
#include <vector>

class KMatrix3D;

// A sequence of reals (knots, weights). GetItem outside 0..count-1 throws
// KXKernelError gstub::kIndexErrorNumber.
class GRANITE_API xrealsequence : public xobject {
    GRANITE_CLASS(xrealsequence)
public:
    std::int32_t GetCount() const;
    double GetItem(std::int32_t index) const;

private:
    xrealsequence() = default;
    std::vector<double> m_values;
};

// A sequence of points (control points); an element may be empty. GetItem
// outside 0..count-1 throws KXKernelError gstub::kIndexErrorNumber.
class GRANITE_API xpointsequence : public xobject {
    GRANITE_CLASS(xpointsequence)
public:
    std::int32_t GetCount() const;
    xrchandle<KPoint3D> GetItem(std::int32_t index) const;

private:
    xpointsequence() = default;
    std::vector<granite::detail::iref<KPoint3D>> m_points;
};

// A coordinate system: origin and axes, as the model stores them (not
// normalised). Each answers empty when the system lacks it.
class GRANITE_API KCsys : public xobject {
    GRANITE_CLASS(KCsys)
public:
    xrchandle<KPoint3D> GetOrigin() const;
    xrchandle<KVector3D> GetZAxis() const;
    xrchandle<KVector3D> GetXAxis() const;
    // The system as a new 4 by 4 matrix in the toolkit's layout (KMatrix3D,
    // Get(row, column)): rows x axis, z axis cross x axis, z axis, each
    // with 0 in the fourth column, then the origin with 1; as written, not
    // normalised. Empty when the origin, the x axis or the z axis is missing.
    xrchandle<KMatrix3D> GetMatrix3D() const;

private:
    KCsys() = default;
    granite::detail::iref<KPoint3D> m_origin;
    granite::detail::iref<KVector3D> m_zAxis;
    granite::detail::iref<KVector3D> m_xAxis;
};

// A bounded line: a curve of type 0, and the geometry of a datum axis.
class GRANITE_API KLine : public KCurve {
    GRANITE_CLASS(KLine)
public:
    // Empty when the line has no such point.
    xrchandle<KPoint3D> GetStartPoint() const;
    xrchandle<KPoint3D> GetEndPoint() const;
    // The same points, as a datum axis answers them.
    xrchandle<KPoint3D> LineStartPoint() const;
    xrchandle<KPoint3D> LineEndPoint() const;

private:
    KLine() = default;
    granite::detail::iref<KPoint3D> m_start;
    granite::detail::iref<KPoint3D> m_end;
};

// A circular arc (type 1) from its start to its end parameter.
class GRANITE_API KArc : public KCurve {
    GRANITE_CLASS(KArc)
public:
    // Empty when the arc has no coordinate system.
    xrchandle<KCsys> GetCsys() const;
    double GetRadius() const;
    double GetStartParameter() const;
    double GetEndParameter() const;

private:
    KArc() = default;
    granite::detail::iref<KCsys> m_csys;
    double m_radius = 0.0;
    double m_start = 0.0;
    double m_end = 0.0;
};

// An elliptical arc (type 2).
class GRANITE_API KEllipse : public KCurve {
    GRANITE_CLASS(KEllipse)
public:
    xrchandle<KCsys> GetCsys() const;
    double GetMajorRadius() const;
    double GetMinorRadius() const;
    double GetStartParameter() const;
    double GetEndParameter() const;

private:
    KEllipse() = default;
    granite::detail::iref<KCsys> m_csys;
    double m_major = 0.0;
    double m_minor = 0.0;
    double m_start = 0.0;
    double m_end = 0.0;
};

// A B-spline curve (type 6). Each sequence answers empty when the spline
// has none; the weights need not match the control points in number.
class GRANITE_API KBspline : public KCurve {
    GRANITE_CLASS(KBspline)
public:
    std::int32_t GetDegree() const;
    xrchandle<xrealsequence> GetKnots() const;
    xrchandle<xrealsequence> GetWeights() const;
    xrchandle<xpointsequence> GetControlPoints() const;

private:
    KBspline() = default;
    std::int32_t m_degree = 0;
    granite::detail::iref<xrealsequence> m_knots;
    granite::detail::iref<xrealsequence> m_weights;
    granite::detail::iref<xpointsequence> m_controlPoints;
};

// A curve made of member curves (type 7).
class GRANITE_API KCompositeCurve : public KCurve {
    GRANITE_CLASS(KCompositeCurve)
public:
    // The members (KCurve, or empty elements) in order; empty when the
    // composite has no member list.
    xrchandle<KList> GetMembers() const;

private:
    KCompositeCurve() = default;
    granite::detail::iref<KList> m_members;
};
