// GrArcData: a circular arc (KArc) or an elliptical arc (KEllipse) as
// ellipse data. The curve lies in its coordinate system: the centre is its
// origin, the normal its z axis, the major axis its x axis scaled by the
// (major) radius. A circle answers the radius ratio 1. Parameters pass
// through as the toolkit gives them.
#pragma once

#include "granite/granite.h"
#include "zef/curve.h"

class GrArcData : public ZEF::IEllipseData {
public:
    // Both take the lock and read the curve's coordinate system; an empty
    // handle builds a data object without a curve (most queries answer 1).
    GrArcData(const xrchandle<KArc>& arc, const ZEF::IBaseData* owner);
    GrArcData(const xrchandle<KEllipse>& ellipse, const ZEF::IBaseData* owner);
    ~GrArcData() override;

    // An arc with a toolkit number above 0 gives that number and
    // "ZEF_ARC_FROM_PROE"; an ellipse always answers 3. On 3 both texts are
    // left as they were.
    ZEF::DataReturnCodeEnum DataId(ZEF::UTF8String& id, ZEF::UTF16String& sourceTag) const override;

    ZEF::DataReturnCodeEnum Center(double& x, double& y, double& z) const override;
    ZEF::DataReturnCodeEnum Normal(double& x, double& y, double& z) const override;
    ZEF::DataReturnCodeEnum MajorAxis(double& x, double& y, double& z) const override;
    // Minor over major radius; 1 for an arc. An ellipse whose major radius
    // is 0 answers 1 with the ratio 0.
    ZEF::DataReturnCodeEnum RadiusRatio(double& ratio) const override;

    ZEF::DataReturnCodeEnum ParameterRange(ZEF::Interval& range) const override;
    // False, also for a full circle.
    ZEF::DataReturnCodeEnum IsClosed(bool& closed) const override;
    ZEF::DataReturnCodeEnum IsPeriodic(bool& periodic) const override;

private:
    xrchandle<KArc> arc_;
    xrchandle<KEllipse> ellipse_;
    xrchandle<KCsys> frame_;
};
