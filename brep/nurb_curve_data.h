// GrNurbCurveData: a B-spline curve (KBspline) as NURBS curve data: degree,
// knots, control points and weights, the parameter range from the first to
// the last knot. The three counts are read once, at construction, so that
// the count queries and the index checks ask the toolkit nothing.
#pragma once

#include "granite/granite.h"
#include "zef/curve.h"

#include <cstdint>

class GrNurbCurveData : public ZEF::INurbsCurveData {
public:
    // Takes the lock; reads the control points, weights and knots and their
    // counts. An empty handle builds a data object without a spline.
    GrNurbCurveData(const xrchandle<KBspline>& spline, const ZEF::IBaseData* owner);
    ~GrNurbCurveData() override;

    ZEF::DataReturnCodeEnum DataId(ZEF::UTF8String& id, ZEF::UTF16String& sourceTag) const override;

    ZEF::DataReturnCodeEnum Degree(int& degree) const override;
    ZEF::DataReturnCodeEnum KnotCount(int& count) const override;
    ZEF::DataReturnCodeEnum ControlPointCount(int& count) const override;
    // True when there are as many weights as control points; the weights
    // are used only then.
    ZEF::DataReturnCodeEnum IsRational(bool& rational) const override;
    ZEF::DataReturnCodeEnum Knot(int index, double& knot) const override;
    // The point as the toolkit stores it (not multiplied by its weight);
    // weight 1 for a spline that is not rational.
    ZEF::DataReturnCodeEnum ControlPoint(int index, double& x, double& y, double& z,
                                         double& weight) const override;
    ZEF::DataReturnCodeEnum ExtraValueA(double& value) const override;
    ZEF::DataReturnCodeEnum ExtraValueB(double& value) const override;

    // From the first to the last knot; 1 without knots (also for an empty
    // knot sequence).
    ZEF::DataReturnCodeEnum ParameterRange(ZEF::Interval& range) const override;
    ZEF::DataReturnCodeEnum IsClosed(bool& closed) const override;
    // True when the spline's periodic flag is 1.
    ZEF::DataReturnCodeEnum IsPeriodic(bool& periodic) const override;

private:
    xrchandle<KBspline> spline_;
    xrchandle<xrealsequence> knots_;
    xrchandle<xpointsequence> controlPoints_;
    xrchandle<xrealsequence> weights_;
    std::int32_t knotCount_ = 0;
    std::int32_t controlPointCount_ = 0;
    std::int32_t weightCount_ = 0;
};
