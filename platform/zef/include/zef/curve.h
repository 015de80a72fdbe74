// Curve data: the geometry of an edge. A curve data object implements
// ICurveData and one specific curve interface (an ellipse, a NURBS curve, a
// polyline, an intersection curve); each specific interface derives from
// IBaseData, IDataResourceManager, ICurveData and CurveDataVisitor, so a
// caller that holds an ICurveData reaches the rest by dynamic_cast or by
// AcceptVisitor.
//
// Operations marked "host" below answer the host's defaults (1, "no
// object", with out-parameters untouched) unless a producer overrides them.
#pragma once

#include "zef/brep.h"
#include "zef/values.h"

#include <cstdint>

namespace ZEF {

class ITrimmedCurveData;
class IEvaluatedCurveData;
class IOffsetCurveData;
class IHelixData;
class ITransformedCurveData;
class IIntCurveData;
class IConicData;
class IPowerBasisCurveData;
class ICompositeCurveData;
class INurbsCurveData;
class IEllipseData;
class IPolyLineData;
class IRayData;
class IStraightData;

// Visits one curve by its specific interface. Every overload does nothing
// unless a visitor overrides it.
class ZEF_API CurveDataVisitor {
public:
    virtual ~CurveDataVisitor();
    virtual void Visit(const ITrimmedCurveData& curve);
    virtual void Visit(const IEvaluatedCurveData& curve);
    virtual void Visit(const IOffsetCurveData& curve);
    virtual void Visit(const IHelixData& curve);
    virtual void Visit(const ITransformedCurveData& curve);
    virtual void Visit(const IIntCurveData& curve);
    virtual void Visit(const IConicData& curve);
    virtual void Visit(const IPowerBasisCurveData& curve);
    virtual void Visit(const ICompositeCurveData& curve);
    virtual void Visit(const INurbsCurveData& curve);
    virtual void Visit(const IEllipseData& curve);
    virtual void Visit(const IPolyLineData& curve);
    virtual void Visit(const IRayData& curve);
    virtual void Visit(const IStraightData& curve);
};

class ZEF_API ICurveData {
public:
    virtual ~ICurveData();
    virtual DataReturnCodeEnum ParameterRange(Interval& range) const = 0;
    virtual DataReturnCodeEnum IsClosed(bool& closed) const = 0;
    virtual DataReturnCodeEnum IsPeriodic(bool& periodic) const = 0;
    // Calls the visitor's Visit for the specific interface; the base
    // visits nothing.
    virtual void AcceptVisitor(CurveDataVisitor& visitor) const;
    virtual DataReturnCodeEnum StartPoint_ex(double& x, double& y, double& z) const; // host
    virtual DataReturnCodeEnum EndPoint_ex(double& x, double& y, double& z) const;   // host
    virtual DataReturnCodeEnum Evaluate_ex(double t, double& x, double& y,
                                           double& z) const; // host
    virtual DataReturnCodeEnum Param_ex(double x, double y, double z,
                                        double& t) const; // host
};

// A circular or elliptical arc: centre, normal, the major axis scaled by
// the major radius, minor over major radius (1 for a circle).
class ZEF_API IEllipseData : public IBaseData,
                             public IDataResourceManager,
                             public ICurveData,
                             public CurveDataVisitor {
public:
    explicit IEllipseData(const IBaseData* owner) : IBaseData(owner) {}
    virtual DataReturnCodeEnum Center(double& x, double& y, double& z) const = 0;
    virtual DataReturnCodeEnum Normal(double& x, double& y, double& z) const = 0;
    virtual DataReturnCodeEnum MajorAxis(double& x, double& y, double& z) const = 0;
    virtual DataReturnCodeEnum RadiusRatio(double& ratio) const = 0;
    void AcceptVisitor(CurveDataVisitor& visitor) const override;
};

// A NURBS curve: degree, knots from 0, control points with their weights.
class ZEF_API INurbsCurveData : public IBaseData,
                                public IDataResourceManager,
                                public ICurveData,
                                public CurveDataVisitor {
public:
    explicit INurbsCurveData(const IBaseData* owner) : IBaseData(owner) {}
    virtual DataReturnCodeEnum Degree(int& degree) const = 0;
    virtual DataReturnCodeEnum KnotCount(int& count) const = 0;
    virtual DataReturnCodeEnum ControlPointCount(int& count) const = 0;
    virtual DataReturnCodeEnum IsRational(bool& rational) const = 0;
    virtual DataReturnCodeEnum Knot(int index, double& knot) const = 0;
    virtual DataReturnCodeEnum ControlPoint(int index, double& x, double& y, double& z,
                                            double& weight) const = 0;
    virtual DataReturnCodeEnum ExtraValueA(double& value) const = 0;
    virtual DataReturnCodeEnum CurveContinuity(int& continuity) const; // host
    virtual DataReturnCodeEnum Negate_ex() const;                      // host
    virtual DataReturnCodeEnum ExtraValueB(double& value) const = 0;
    void AcceptVisitor(CurveDataVisitor& visitor) const override;
};

// A polyline through its points.
class ZEF_API IPolyLineData : public IBaseData,
                              public IDataResourceManager,
                              public ICurveData,
                              public CurveDataVisitor {
public:
    explicit IPolyLineData(const IBaseData* owner) : IBaseData(owner) {}
    virtual DataReturnCodeEnum PolyLineFlag(bool& flag) const = 0;
    virtual DataReturnCodeEnum PointCount(int& count) const = 0;
    virtual DataReturnCodeEnum Point(int index, double& x, double& y, double& z) const = 0;
    virtual DataReturnCodeEnum Direction(int index, double& x, double& y, double& z) const = 0;
    virtual DataReturnCodeEnum IsPlanar_ex(bool& planar) const;            // host
    virtual DataReturnCodeEnum IsSelfIntersect_ex(bool& intersects) const; // host
    void AcceptVisitor(CurveDataVisitor& visitor) const override;
};

// The curve where two surfaces meet: the geometry itself (Curve) and the
// surfaces it lies on, by number.
class ZEF_API IIntCurveData : public IBaseData,
                              public IDataResourceManager,
                              public ICurveData,
                              public CurveDataVisitor {
public:
    explicit IIntCurveData(const IBaseData* owner) : IBaseData(owner) {}
    virtual DataReturnCodeEnum Curve(ICurveData*& curve) const = 0;
    virtual DataReturnCodeEnum ParameterPair(double& first, double& second) const = 0;
    virtual DataReturnCodeEnum FirstOwningSurface(ISurfaceData*& surface) const;  // host
    virtual DataReturnCodeEnum SecondOwningSurface(ISurfaceData*& surface) const; // host
    virtual int FirstOwningSurfaceId() const = 0;
    virtual int SecondOwningSurfaceId() const = 0;
    virtual DataReturnCodeEnum FlagPair(bool& first, bool& second) const = 0;
    virtual DataReturnCodeEnum ExtraValue(double& value) const = 0;
    virtual DataReturnCodeEnum ExtraFlag(bool& flag) const = 0;
    virtual bool PlainFlagA() const = 0;
    virtual bool PlainFlagB() const = 0;
    void AcceptVisitor(CurveDataVisitor& visitor) const override;
};

} // namespace ZEF
