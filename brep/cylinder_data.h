// GrCylinderData: a toolkit cylinder (KCylinder) as the host's cone data: a
// cone of half angle 0 whose reference circle is the circle of the frame
// (centre at its origin, axis its z axis, major axis its x axis times the
// radius, ratio 1.0), whatever the parameter box. Neither closed nor
// periodic. Toolkit calls hold GrToolkitMutex.
#pragma once

#include "brep/surface_data.h"

class GrCylinderData : public GrSurfaceAdaptor<ZEF::IConeData, KCylinder> {
public:
    GrCylinderData(const xrchandle<KCylinder>& cylinder, const ZEF::IBaseData* owner,
                   std::uint32_t faceId);
    ~GrCylinderData() override;

    // 0, 0, 0 first; 1 without the cylinder, its frame or the origin.
    ZEF::DataReturnCodeEnum Center(double& x, double& y, double& z) const override;
    // 0, 0, 1 first; 1 without the cylinder, its frame or the z axis.
    ZEF::DataReturnCodeEnum Axis(double& x, double& y, double& z) const override;
    // 0, 0, 0 first; 1 without the cylinder, its frame or the x axis.
    ZEF::DataReturnCodeEnum MajorAxis(double& x, double& y, double& z) const override;
    ZEF::DataReturnCodeEnum RadiusRatio(double& ratio) const override;
    ZEF::DataReturnCodeEnum HalfAngle(double& angle) const override;
    // False, false; 1 (the flags untouched) without the cylinder.
    ZEF::DataReturnCodeEnum IsClosed(bool& inU, bool& inV) const override;
    ZEF::DataReturnCodeEnum IsPeriodic(bool& inU, bool& inV) const override;

private:
    xrchandle<KCsys> frame_;
};
