// Surface data: the geometry of a face as the host reads it. A surface data
// object implements ISurfaceData together with one kind interface (plane,
// cone, sphere, torus, NURBS surface, ruled surface); each kind interface
// derives from IBaseData, IDataResourceManager and ISurfaceData, in this
// order.
//
// Operations marked "host" have the host's own implementation, which answers
// 1 (nothing) and writes nothing; the producer leaves them alone.
#pragma once

#include "zef/brep.h"
#include "zef/values.h"

#include <cstdint>

namespace ZEF {

class ZEF_API ISurfaceData {
public:
    virtual ~ISurfaceData();
    virtual DataReturnCodeEnum ParameterRange(ParameterBox& box) const = 0;
    virtual DataReturnCodeEnum IsClosed(bool& inU, bool& inV) const = 0;
    virtual DataReturnCodeEnum IsPeriodic(bool& inU, bool& inV) const = 0;
    // The number of the face the surface belongs to: a surface has no number
    // of its own.
    virtual std::uint32_t SurfaceId() const = 0;
    // host
    virtual DataReturnCodeEnum IsSurfaceSelfIntersect(bool& selfIntersects) const;
    virtual DataReturnCodeEnum Evaluate_ex(double u, double v, double& x, double& y,
                                           double& z) const;
    virtual DataReturnCodeEnum Param_ex(double x, double y, double z, double& u, double& v) const;
    virtual DataReturnCodeEnum IsSingular_ex(double u, double v, bool& singular) const;
};

// A plane through Origin with the unit normal Normal.
class ZEF_API IPlaneData : public IBaseData, public IDataResourceManager, public ISurfaceData {
public:
    using IBaseData::IBaseData;
    virtual DataReturnCodeEnum Origin(double& x, double& y, double& z) const = 0;
    virtual DataReturnCodeEnum Normal(double& x, double& y, double& z) const = 0;
    // host
    virtual DataReturnCodeEnum UAxis(double& x, double& y, double& z) const;
    virtual DataReturnCodeEnum VAxis_ex(double& x, double& y, double& z) const;
};

// A cone (a cylinder: half angle 0) given by a reference circle: its centre,
// axis, major axis (direction times radius) and radius ratio, and the half
// angle in radians.
class ZEF_API IConeData : public IBaseData, public IDataResourceManager, public ISurfaceData {
public:
    using IBaseData::IBaseData;
    virtual DataReturnCodeEnum Center(double& x, double& y, double& z) const = 0;
    virtual DataReturnCodeEnum Axis(double& x, double& y, double& z) const = 0;
    virtual DataReturnCodeEnum MajorAxis(double& x, double& y, double& z) const = 0;
    virtual DataReturnCodeEnum RadiusRatio(double& ratio) const = 0;
    virtual DataReturnCodeEnum HalfAngle(double& angle) const = 0;
    // host
    virtual DataReturnCodeEnum Expanding_ex(bool& expanding) const;
    virtual DataReturnCodeEnum Hollow_ex(bool& hollow) const;
    virtual DataReturnCodeEnum IsCylindrical_ex(bool& cylindrical) const;
    virtual DataReturnCodeEnum Approximated_ex(bool& approximated) const;
    virtual DataReturnCodeEnum OriginUDerivativeDirection_ex(double& x, double& y, double& z) const;
    virtual DataReturnCodeEnum OriginVDerivativeDirection_ex(double& x, double& y, double& z) const;
};

class ZEF_API ISphereData : public IBaseData, public IDataResourceManager, public ISurfaceData {
public:
    using IBaseData::IBaseData;
    virtual DataReturnCodeEnum Radius(double& radius) const = 0;
    virtual DataReturnCodeEnum Center(double& x, double& y, double& z) const = 0;
    // host
    virtual DataReturnCodeEnum OriginDirection(double& x, double& y, double& z) const;
    virtual DataReturnCodeEnum PoleDirection(double& x, double& y, double& z) const;
    virtual DataReturnCodeEnum Hollow_ex(bool& hollow) const;
    virtual DataReturnCodeEnum VAxis_ex(double& x, double& y, double& z) const;
};

class ZEF_API ITorusData : public IBaseData, public IDataResourceManager, public ISurfaceData {
public:
    using IBaseData::IBaseData;
    virtual DataReturnCodeEnum Center(double& x, double& y, double& z) const = 0;
    virtual DataReturnCodeEnum Axis(double& x, double& y, double& z) const = 0;
    virtual DataReturnCodeEnum MajorRadius(double& radius) const = 0;
    virtual DataReturnCodeEnum MinorRadius(double& radius) const = 0;
    // host
    virtual DataReturnCodeEnum OriginDirection(double& x, double& y, double& z) const;
    virtual DataReturnCodeEnum Hollow_ex(bool& hollow) const;
    virtual DataReturnCodeEnum IsLemon(bool& lemon) const;
    virtual DataReturnCodeEnum TorusType_ex(int& type) const;
    virtual DataReturnCodeEnum VAxis_ex(double& x, double& y, double& z) const;
};

// A NURBS surface: control point (i, j) is the i-th in u and the j-th in v;
// points are given as stored, not multiplied by their weights.
class ZEF_API INurbsSurfaceData : public IBaseData,
                                  public IDataResourceManager,
                                  public ISurfaceData {
public:
    using IBaseData::IBaseData;
    virtual DataReturnCodeEnum UDegree(int& degree) const = 0;
    virtual DataReturnCodeEnum VDegree(int& degree) const = 0;
    virtual DataReturnCodeEnum UKnotCount(int& count) const = 0;
    virtual DataReturnCodeEnum VKnotCount(int& count) const = 0;
    virtual DataReturnCodeEnum UControlPointCount(int& count) const = 0;
    virtual DataReturnCodeEnum VControlPointCount(int& count) const = 0;
    virtual DataReturnCodeEnum IsRational(bool& rational) const = 0;
    virtual DataReturnCodeEnum UKnot(int index, double& knot) const = 0;
    virtual DataReturnCodeEnum VKnot(int index, double& knot) const = 0;
    virtual DataReturnCodeEnum ControlPoint(int i, int j, double& x, double& y, double& z,
                                            double& weight) const = 0;
    // Form flags of the surface, 0 when it has none.
    virtual DataReturnCodeEnum SurfaceForm(std::int64_t& form) const = 0;
    // host: the surface this one approximates.
    virtual DataReturnCodeEnum OriginalSurfaceData(ISurfaceData*& original) const;
    // Further flags of the surface, 0 when it has none.
    virtual DataReturnCodeEnum SurfaceFlags(std::int64_t& flags) const = 0;
};

// A surface swept by straight lines between two generator curves.
class ZEF_API IRuledSurfaceData : public IBaseData,
                                  public IDataResourceManager,
                                  public ISurfaceData {
public:
    using IBaseData::IBaseData;
    // host: true when the second generator shrinks to a point.
    virtual DataReturnCodeEnum RuledSurfToPoint(bool& toPoint) const;
    virtual DataReturnCodeEnum FirstCurve(ICurveData*& curve) const = 0;
    virtual DataReturnCodeEnum SecondCurve(ICurveData*& curve) const = 0;
    // The flag of the first generator curve.
    virtual bool FirstCurveFlag() const = 0;
    // host: how far the rulings extend beyond the generators.
    virtual DataReturnCodeEnum RuledDirectionExtension(double& before, double& after) const;
    // The flag of the second generator curve.
    virtual bool SecondCurveFlag() const = 0;
};

} // namespace ZEF
