/*
 * Reads the plane's coordinate system once at construction and answers the origin and normal from
 * it. Both queries write a default first, so the outputs are set even when there is no frame.
 */
#include "brep/plane_data.h"

#include "brep/surface_values.h"

using namespace ZEF;

GrPlaneData::GrPlaneData(const xrchandle<KPlane>& plane, const IBaseData* owner,
                         std::uint32_t faceId)
    : GrSurfaceAdaptor(plane, owner, faceId, kGrPlaneSourceTag) {
    GrToolkitLock lock(GrToolkitMutex);
    if (surface_)
        frame_ = surface_->GetCsys();
}

GrPlaneData::~GrPlaneData() {
    GrToolkitLock lock(GrToolkitMutex);
    // Released by hand so that it happens under the lock, which is gone by the time the fields are
    // destroyed.
    frame_.release();
}

DataReturnCodeEnum GrPlaneData::Origin(double& x, double& y, double& z) const {
    GrToolkitLock lock(GrToolkitMutex);
    GrWrite(x, y, z, 0.0, 0.0, 0.0);
    if (!frame_)
        return kDataNoObject;
    GrWritePoint(frame_->GetOrigin(), x, y, z);
    return kDataSuccess;
}

DataReturnCodeEnum GrPlaneData::Normal(double& x, double& y, double& z) const {
    GrToolkitLock lock(GrToolkitMutex);
    GrWrite(x, y, z, 0.0, 0.0, 1.0);
    if (!frame_)
        return kDataNoObject;
    // The plane's normal is the z axis of its frame.
    GrWriteVector(frame_->GetZAxis(), x, y, z);
    return kDataSuccess;
}

DataReturnCodeEnum GrPlaneData::IsClosed(bool& inU, bool& inV) const {
    inU = inV = false;
    return kDataSuccess;
}

DataReturnCodeEnum GrPlaneData::IsPeriodic(bool& inU, bool& inV) const {
    inU = inV = false;
    return kDataSuccess;
}
