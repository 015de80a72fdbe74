// GrPlaneData: a toolkit plane (KPlane) as the host's plane data: the origin
// and normal of the plane's coordinate system (taken at construction). The
// plane gives no in-plane axes of its own; it is neither closed nor periodic.
// Toolkit calls hold GrToolkitMutex.
#pragma once

#include "brep/surface_data.h"

class GrPlaneData : public GrSurfaceAdaptor<ZEF::IPlaneData, KPlane> {
public:
    GrPlaneData(const xrchandle<KPlane>& plane, const ZEF::IBaseData* owner, std::uint32_t faceId);
    ~GrPlaneData() override;

    // 0, 0, 0 first; 1 without a frame. An empty point keeps the zeros.
    ZEF::DataReturnCodeEnum Origin(double& x, double& y, double& z) const override;
    // 0, 0, 1 first; 1 without a frame. An empty vector keeps the default.
    ZEF::DataReturnCodeEnum Normal(double& x, double& y, double& z) const override;
    // False, false without asking the toolkit.
    ZEF::DataReturnCodeEnum IsClosed(bool& inU, bool& inV) const override;
    ZEF::DataReturnCodeEnum IsPeriodic(bool& inU, bool& inV) const override;

private:
    xrchandle<KCsys> frame_;
};
