/*
 * Presents a toolkit cone to the host by way of one reference circle. The constructor reads the
 * frame, half angle, z axis and parameter box under the toolkit lock, and ReadParameterBox picks
 * the reference distance from the box. Center, Axis and MajorAxis all work from these kept values,
 * so they describe the same circle.
 */
#include "brep/cone_data.h"

#include "brep/surface_values.h"

#include <cmath>

using namespace ZEF;

GrConeData::GrConeData(const xrchandle<KCone>& cone, const IBaseData* owner, std::uint32_t faceId)
    : GrSurfaceAdaptor(cone, owner, faceId, kGrConeSourceTag) {
    GrToolkitLock lock(GrToolkitMutex);
    try {
        if (surface_) {
            frame_ = surface_->GetCsys();
            halfAngle_ = surface_->GetHalfAngle();
        }
        if (frame_)
            axis_ = frame_->GetZAxis();
        ReadParameterBox();
    } catch (...) {
        // The destructor does not run for a constructor that throws, and the members' own
        // destructors would run only after the lock is gone, so the handles are released here
        // while it is held.
        ReleaseHandles();
        throw;
    }
}

GrConeData::~GrConeData() {
    GrToolkitLock lock(GrToolkitMutex);
    ReleaseHandles();
}

void GrConeData::ReleaseHandles() {
    frame_.release();
    axis_.release();
}

void GrConeData::ReadParameterBox() {
    // Without a cone, box or corner point the range stays zero and the reference distance keeps
    // its initial 0.0; Center then answers the frame's origin and MajorAxis a zero vector.
    uMin_ = uMax_ = vMin_ = vMax_ = 0.0;
    if (!surface_)
        return;
    const xrchandle<KBoxUV> box = surface_->GetParameterBox();
    if (!box)
        return;
    const xrchandle<KPointUV> min = box->GetMinPoint();
    const xrchandle<KPointUV> max = box->GetMaxPoint();
    if (!min || !max)
        return;
    uMin_ = min->U();
    uMax_ = max->U();
    vMin_ = min->V();
    vMax_ = max->V();
    // A v range of 0 to 10 gives 10, -3 to 0 gives -3, and -5 to -2 gives -5.
    referenceDistance_ = vMax_ > 0.0 ? vMax_ : vMin_;
}

DataReturnCodeEnum GrConeData::Center(double& x, double& y, double& z) const {
    GrToolkitLock lock(GrToolkitMutex);
    GrWrite(x, y, z, 0.0, 0.0, 0.0);
    if (!frame_ || !axis_)
        return kDataNoObject;
    const Vector axis = GrVectorOf(*axis_);
    const double length = axis.Len();
    // Must come before the division by the length below; on this way out the outputs keep their
    // zeros.
    if (PROECodes::kMinConeAxisLength > length)
        return kDataNoObject;
    // Normalises first, then scales: an axis of 0, 0, 2 with distance -3 gives the offset 0, 0,
    // -3.
    const Vector offset = axis / length * referenceDistance_;
    const xrchandle<KPoint3D> origin = frame_->GetOrigin();
    if (!origin)
        return kDataNoObject;
    const Vector center = Vector(origin->X(), origin->Y(), origin->Z()) + offset;
    GrWrite(x, y, z, center.X(), center.Y(), center.Z());
    return kDataSuccess;
}

DataReturnCodeEnum GrConeData::Axis(double& x, double& y, double& z) const {
    GrToolkitLock lock(GrToolkitMutex);
    GrWrite(x, y, z, 0.0, 0.0, 0.0);
    if (!frame_ || !axis_)
        return kDataNoObject;
    // Has the sign of the tangent. A half angle of 0.5 gives about 0.42, so distance -3 reverses
    // the axis and 3 keeps it; when either value is zero the axis is kept too.
    const double sc = std::sin(halfAngle_) * std::cos(halfAngle_);
    const bool reversed =
        (sc > 0.0 && referenceDistance_ < 0.0) || (sc < 0.0 && referenceDistance_ > 0.0);
    const double sign = reversed ? -1.0 : 1.0;
    GrWrite(x, y, z, sign * axis_->X(), sign * axis_->Y(), sign * axis_->Z());
    return kDataSuccess;
}

DataReturnCodeEnum GrConeData::MajorAxis(double& x, double& y, double& z) const {
    GrToolkitLock lock(GrToolkitMutex);
    GrWrite(x, y, z, 0.0, 0.0, 0.0);
    if (!surface_ || !frame_)
        return kDataNoObject;
    const xrchandle<KVector3D> xAxis = frame_->GetXAxis();
    if (!xAxis)
        return kDataNoObject;
    // The absolute value drops the side of the apex, which Axis expresses by its sign: tangent 1
    // and distance -4 give radius 4.
    const double radius = std::fabs(std::tan(halfAngle_) * referenceDistance_);
    GrWrite(x, y, z, xAxis->X() * radius, xAxis->Y() * radius, xAxis->Z() * radius);
    return kDataSuccess;
}

DataReturnCodeEnum GrConeData::RadiusRatio(double& ratio) const {
    GrToolkitLock lock(GrToolkitMutex);
    ratio = 1.0;
    return surface_ ? kDataSuccess : kDataNoObject;
}

DataReturnCodeEnum GrConeData::HalfAngle(double& angle) const {
    GrToolkitLock lock(GrToolkitMutex);
    angle = 0.0;
    if (!surface_)
        return kDataNoObject;
    angle = halfAngle_;
    return kDataSuccess;
}

DataReturnCodeEnum GrConeData::ParameterRange(ParameterBox& box) const {
    // Needs no lock, since these numbers are written only during construction.
    box = ParameterBox(Interval(uMin_, uMax_), Interval(vMin_, vMax_));
    return kDataSuccess;
}

DataReturnCodeEnum GrConeData::IsClosed(bool& inU, bool& inV) const {
    GrToolkitLock lock(GrToolkitMutex);
    if (!surface_)
        return kDataNoObject;
    inU = inV = false;
    return kDataSuccess;
}

DataReturnCodeEnum GrConeData::IsPeriodic(bool& inU, bool& inV) const {
    return IsClosed(inU, inV);
}
