/*
 * Presents a toolkit cylinder through the host's cone interface. Only the frame is fetched at
 * construction; the origin, axes and radius are asked from the toolkit on each request, under the
 * lock. The geometry queries write a fallback first and overwrite it on success, so the return
 * code tells a real answer from a fallback.
 */
#include "brep/cylinder_data.h"

#include "brep/surface_values.h"

using namespace ZEF;

GrCylinderData::GrCylinderData(const xrchandle<KCylinder>& cylinder, const IBaseData* owner,
                               std::uint32_t faceId)
    : GrSurfaceAdaptor(cylinder, owner, faceId, kGrCylinderSourceTag) {
    GrToolkitLock lock(GrToolkitMutex);
    if (surface_)
        frame_ = surface_->GetCsys();
}

GrCylinderData::~GrCylinderData() {
    GrToolkitLock lock(GrToolkitMutex);
    // Released by hand because the member's own destructor runs after this body, when the lock is
    // no longer held.
    frame_.release();
}

DataReturnCodeEnum GrCylinderData::Center(double& x, double& y, double& z) const {
    GrToolkitLock lock(GrToolkitMutex);
    GrWrite(x, y, z, 0.0, 0.0, 0.0);
    if (!surface_ || !frame_)
        return kDataNoObject;
    return GrWritePoint(frame_->GetOrigin(), x, y, z) ? kDataSuccess : kDataNoObject;
}

DataReturnCodeEnum GrCylinderData::Axis(double& x, double& y, double& z) const {
    GrToolkitLock lock(GrToolkitMutex);
    // The fallback is a unit z direction and not zeros, so the caller has a usable direction even
    // on failure.
    GrWrite(x, y, z, 0.0, 0.0, 1.0);
    if (!surface_ || !frame_)
        return kDataNoObject;
    return GrWriteVector(frame_->GetZAxis(), x, y, z) ? kDataSuccess : kDataNoObject;
}

DataReturnCodeEnum GrCylinderData::MajorAxis(double& x, double& y, double& z) const {
    GrToolkitLock lock(GrToolkitMutex);
    GrWrite(x, y, z, 0.0, 0.0, 0.0);
    if (!surface_ || !frame_)
        return kDataNoObject;
    const xrchandle<KVector3D> xAxis = frame_->GetXAxis();
    if (!xAxis)
        return kDataNoObject;
    // The x axis is scaled as it comes, without normalising: 0, 1, 0 with radius 2.5 gives 0, 2.5,
    // 0.
    const double radius = surface_->GetRadius();
    GrWrite(x, y, z, xAxis->X() * radius, xAxis->Y() * radius, xAxis->Z() * radius);
    return kDataSuccess;
}

DataReturnCodeEnum GrCylinderData::RadiusRatio(double& ratio) const {
    GrToolkitLock lock(GrToolkitMutex);
    ratio = 1.0;
    return surface_ ? kDataSuccess : kDataNoObject;
}

DataReturnCodeEnum GrCylinderData::HalfAngle(double& angle) const {
    GrToolkitLock lock(GrToolkitMutex);
    // Zero is both the fallback and the true answer for a cylinder; only the return code differs.
    angle = 0.0;
    return surface_ ? kDataSuccess : kDataNoObject;
}

DataReturnCodeEnum GrCylinderData::IsClosed(bool& inU, bool& inV) const {
    GrToolkitLock lock(GrToolkitMutex);
    if (!surface_)
        return kDataNoObject;
    // Written only after the check, so a caller must not read the flags on failure.
    inU = inV = false;
    return kDataSuccess;
}

DataReturnCodeEnum GrCylinderData::IsPeriodic(bool& inU, bool& inV) const {
    return IsClosed(inU, inV);
}
