/*
 * Answers sphere and torus queries from one toolkit torus. The shared base reads the torus's
 * coordinate system once at construction; Center and Axis then use that frame, while the radii and
 * the periodic flags are asked of the torus on each call. Outputs are set to defaults before the
 * handles are tested, so a failed call still leaves defined values.
 */
#include "brep/torus_data.h"

#include "brep/surface_values.h"

using namespace ZEF;

template <class Interface>
GrTorusBase<Interface>::GrTorusBase(const xrchandle<KTorus>& torus, const IBaseData* owner,
                                    std::uint32_t faceId, const char16_t* tag)
    : GrSurfaceAdaptor<Interface, KTorus>(torus, owner, faceId, tag) {
    GrToolkitLock lock(GrToolkitMutex);
    // `this->` is needed because `surface_` belongs to a base that depends on the template
    // parameter. Without a torus the frame stays empty, which is what makes Center and Axis fail
    // later.
    if (this->surface_)
        frame_ = this->surface_->GetCsys();
}

template <class Interface> GrTorusBase<Interface>::~GrTorusBase() {
    GrToolkitLock lock(GrToolkitMutex);
    // The frame is released here and the torus afterwards, by the base destructor under its own
    // lock.
    frame_.release();
}

template <class Interface>
DataReturnCodeEnum GrTorusBase<Interface>::Center(double& x, double& y, double& z) const {
    GrToolkitLock lock(GrToolkitMutex);
    GrWrite(x, y, z, 0.0, 0.0, 0.0);
    if (!frame_)
        return kDataNoObject;
    // The result is ignored on purpose of the contract: a frame with an empty origin still
    // succeeds, with the centre at zero.
    GrWritePoint(frame_->GetOrigin(), x, y, z);
    return kDataSuccess;
}

template <class Interface>
DataReturnCodeEnum GrTorusBase<Interface>::IsClosed(bool& inU, bool& inV) const {
    GrToolkitLock lock(GrToolkitMutex);
    // Closure follows from the shape and is not asked of the toolkit; the surface only decides the
    // return code.
    inU = inV = true;
    return this->surface_ ? kDataSuccess : kDataNoObject;
}

template <class Interface>
DataReturnCodeEnum GrTorusBase<Interface>::IsPeriodic(bool& inU, bool& inV) const {
    GrToolkitLock lock(GrToolkitMutex);
    inU = inV = false;
    if (!this->surface_)
        return kDataNoObject;
    // Only a flag of exactly 1 counts as periodic; any other value, nonzero ones included, reads
    // as false.
    inU = this->surface_->GetUPeriodic() == 1;
    inV = this->surface_->GetVPeriodic() == 1;
    return kDataSuccess;
}

template <class Interface>
DataReturnCodeEnum GrTorusBase<Interface>::ReadMinorRadius(double& radius) const {
    GrToolkitLock lock(GrToolkitMutex);
    radius = 0.0;
    if (!this->surface_)
        return kDataNoObject;
    radius = GrNonZeroRadius(this->surface_->GetMinorRadius());
    return kDataSuccess;
}

// The member templates are defined in this source file, so other sources link against these two
// instantiations. A further interface needs its own line here.
template class GrTorusBase<ISphereData>;
template class GrTorusBase<ITorusData>;

GrSphereData::GrSphereData(const xrchandle<KTorus>& torus, const IBaseData* owner,
                           std::uint32_t faceId)
    : GrTorusBase(torus, owner, faceId, kGrSphereSourceTag) {}

// With the major radius at zero the tube's circle turns about its own centre, so the minor radius
// is the sphere's radius.
DataReturnCodeEnum GrSphereData::Radius(double& radius) const {
    return ReadMinorRadius(radius);
}

GrTorusData::GrTorusData(const xrchandle<KTorus>& torus, const IBaseData* owner,
                         std::uint32_t faceId)
    : GrTorusBase(torus, owner, faceId, kGrTorusSourceTag) {}

DataReturnCodeEnum GrTorusData::Axis(double& x, double& y, double& z) const {
    GrToolkitLock lock(GrToolkitMutex);
    GrWrite(x, y, z, 0.0, 0.0, 1.0);
    if (!frame_)
        return kDataNoObject;
    GrWriteVector(frame_->GetZAxis(), x, y, z);
    return kDataSuccess;
}

DataReturnCodeEnum GrTorusData::MajorRadius(double& radius) const {
    GrToolkitLock lock(GrToolkitMutex);
    radius = 0.0;
    if (!surface_)
        return kDataNoObject;
    // Passed on as the toolkit gives it: a zero stays zero here, unlike in the minor radius.
    radius = surface_->GetMajorRadius();
    return kDataSuccess;
}

DataReturnCodeEnum GrTorusData::MinorRadius(double& radius) const {
    return ReadMinorRadius(radius);
}
