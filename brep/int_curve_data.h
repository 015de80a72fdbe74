// GrIntCurveData: the curve data every edge of a solid answers. It presents
// the toolkit edge as an intersection curve: the numbers of the edge's two
// faces (the same numbers their surfaces report), and, through Curve, the
// edge's real geometry, built by the curve factory on the first request that
// builds something and kept (and destroyed) by this object.
#pragma once

#include "granite/granite.h"
#include "zef/curve.h"

#include <memory>

class GrIntCurveData : public ZEF::IIntCurveData {
public:
    // Takes the lock; keeps the edge and the curve of its geometry record.
    GrIntCurveData(const xrchandle<KEdge>& edge, const ZEF::IBaseData* owner);
    ~GrIntCurveData() override;

    // The edge's number and "ZEF_INTCURVE_FROM_PROE".
    ZEF::DataReturnCodeEnum DataId(ZEF::UTF8String& id, ZEF::UTF16String& sourceTag) const override;

    // The edge's geometry, built once; 1 while the factory builds nothing
    // (the next call asks again).
    ZEF::DataReturnCodeEnum Curve(ZEF::ICurveData*& curve) const override;
    ZEF::DataReturnCodeEnum ParameterPair(double& first, double& second) const override;
    // The number of the edge's face on side 0 (1); 0 without one.
    int FirstOwningSurfaceId() const override;
    int SecondOwningSurfaceId() const override;
    ZEF::DataReturnCodeEnum FlagPair(bool& first, bool& second) const override;
    ZEF::DataReturnCodeEnum ExtraValue(double& value) const override;
    ZEF::DataReturnCodeEnum ExtraFlag(bool& flag) const override;
    bool PlainFlagA() const override;
    bool PlainFlagB() const override;

    // (0, 0), whatever the edge.
    ZEF::DataReturnCodeEnum ParameterRange(ZEF::Interval& range) const override;
    ZEF::DataReturnCodeEnum IsClosed(bool& closed) const override;
    // True when the curve's periodic flag is not 0.
    ZEF::DataReturnCodeEnum IsPeriodic(bool& periodic) const override;

private:
    int OwningSurfaceId(std::int32_t side) const;

    xrchandle<KEdge> edge_;
    xrchandle<KCurve> curve_;
    mutable std::unique_ptr<ZEF::ICurveData> cached_;
};
