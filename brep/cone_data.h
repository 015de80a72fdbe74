// GrConeData: a toolkit cone (KCone) as the host's cone data. The frame's
// origin is the apex; the radius at distance v along the axis is
// |tan(half angle) v|. The reference circle lies at the far end of the
// cone's parameter box in v (v max when it is above 0, else v min); the
// box, the axis and the half angle are read once, at construction, so that
// ParameterRange needs no toolkit call. Neither closed nor periodic.
// Toolkit calls hold GrToolkitMutex.
#pragma once

#include "brep/surface_data.h"

class GrConeData : public GrSurfaceAdaptor<ZEF::IConeData, KCone> {
public:
    GrConeData(const xrchandle<KCone>& cone, const ZEF::IBaseData* owner, std::uint32_t faceId);
    ~GrConeData() override;

    // The centre of the reference circle: the apex moved by the reference
    // distance along the unit axis. 0, 0, 0 and 1 without a frame or axis,
    // or for an axis shorter than 1e-6.
    ZEF::DataReturnCodeEnum Center(double& x, double& y, double& z) const override;
    // The frame's z axis, not normalised; reversed when the reference
    // circle lies on the other side of the apex than the half angle opens.
    ZEF::DataReturnCodeEnum Axis(double& x, double& y, double& z) const override;
    // The frame's x axis times the radius of the reference circle.
    ZEF::DataReturnCodeEnum MajorAxis(double& x, double& y, double& z) const override;
    ZEF::DataReturnCodeEnum RadiusRatio(double& ratio) const override;
    ZEF::DataReturnCodeEnum HalfAngle(double& angle) const override;
    // The box read at construction (zeros when there was none); always 0.
    ZEF::DataReturnCodeEnum ParameterRange(ZEF::ParameterBox& box) const override;
    // False, false; 1 (the flags untouched) without the cone.
    ZEF::DataReturnCodeEnum IsClosed(bool& inU, bool& inV) const override;
    ZEF::DataReturnCodeEnum IsPeriodic(bool& inU, bool& inV) const override;

private:
    void ReadParameterBox();
    // Under the lock, in the reverse order of the fields.
    void ReleaseHandles();

    xrchandle<KVector3D> axis_;
    xrchandle<KCsys> frame_;
    double uMin_ = 0.0, uMax_ = 0.0, vMin_ = 0.0, vMax_ = 0.0;
    double referenceDistance_ = 0.0;
    double halfAngle_ = 0.0;
};
