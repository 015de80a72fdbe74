/*
 * Answers NURBS surface queries by combining knot, weight and point sequences kept from
 * construction with degrees asked of the toolkit at each call. The size of the control point grid
 * is not stored: it is derived from the knot counts and degrees, both for the count queries and
 * again in ControlPoint. ControlPoint turns an index pair into one position that serves the point
 * sequence and, for a rational surface, the weight sequence. Public methods that read the surface
 * or its sequences take the lock, and the private helpers rely on their callers for it.
 */
#include "brep/nurb_surf_data.h"

#include "brep/surface_values.h"

using namespace ZEF;

GrNurbSurfData::GrNurbSurfData(const xrchandle<KBsplsrf>& surface, const IBaseData* owner,
                               std::uint32_t faceId)
    : GrSurfaceAdaptor(surface, owner, faceId, kGrNurbsSurfaceSourceTag) {
    GrToolkitLock lock(GrToolkitMutex);
    if (!surface_)
        return;
    // If a toolkit call throws, the destructor of this class does not run, and the fields would be
    // destroyed only after the lock has gone. The handles fetched so far are therefore released
    // here, with the lock still held, before the exception goes on.
    try {
        uKnots_ = surface_->GetUKnots();
        if (uKnots_)
            uKnotCount_ = uKnots_->GetCount();
        vKnots_ = surface_->GetVKnots();
        if (vKnots_)
            vKnotCount_ = vKnots_->GetCount();
        weights_ = surface_->GetWeights();
        controlPoints_ = surface_->GetControlPoints();
    } catch (...) {
        ReleaseHandles();
        throw;
    }
}

GrNurbSurfData::~GrNurbSurfData() {
    GrToolkitLock lock(GrToolkitMutex);
    ReleaseHandles();
}

void GrNurbSurfData::ReleaseHandles() {
    controlPoints_.release();
    weights_.release();
    vKnots_.release();
    uKnots_.release();
}

DataReturnCodeEnum GrNurbSurfData::UDegree(int& degree) const {
    GrToolkitLock lock(GrToolkitMutex);
    degree = 0;
    if (!surface_)
        return kDataNoObject;
    degree = surface_->GetUDegree();
    return degree < 0 ? kDataNoObject : kDataSuccess;
}

DataReturnCodeEnum GrNurbSurfData::VDegree(int& degree) const {
    GrToolkitLock lock(GrToolkitMutex);
    degree = 0;
    if (!surface_)
        return kDataNoObject;
    degree = surface_->GetVDegree();
    return degree < 0 ? kDataNoObject : kDataSuccess;
}

DataReturnCodeEnum GrNurbSurfData::UKnotCount(int& count) const {
    GrToolkitLock lock(GrToolkitMutex);
    count = 0;
    if (!surface_)
        return kDataSuccess;
    count = uKnotCount_;
    return count < 0 ? kDataNoObject : kDataSuccess;
}

DataReturnCodeEnum GrNurbSurfData::VKnotCount(int& count) const {
    GrToolkitLock lock(GrToolkitMutex);
    count = 0;
    if (!surface_)
        return kDataNoObject;
    count = vKnotCount_;
    return count < 0 ? kDataNoObject : kDataSuccess;
}

DataReturnCodeEnum GrNurbSurfData::PointCount(std::int32_t knots, std::int32_t degree,
                                              int& count) const {
    // In 64 bits: a degree near the ends of int32 must not wrap around.
    const std::int64_t n = std::int64_t{knots} - degree - 1;
    // Ten knots of degree 3 give 10 - 3 - 1 = 6 points. Three knots of degree 3 give -1 and are
    // refused, and count keeps the 0 the caller wrote. The upper bound keeps the cast below from
    // losing digits.
    if (n < 0 || n > INT32_MAX)
        return kDataNoObject;
    count = static_cast<int>(n);
    return kDataSuccess;
}

DataReturnCodeEnum GrNurbSurfData::UControlPointCount(int& count) const {
    GrToolkitLock lock(GrToolkitMutex);
    count = 0;
    if (!surface_)
        return kDataNoObject;
    return PointCount(uKnotCount_, surface_->GetUDegree(), count);
}

DataReturnCodeEnum GrNurbSurfData::VControlPointCount(int& count) const {
    GrToolkitLock lock(GrToolkitMutex);
    count = 0;
    if (!surface_)
        return kDataNoObject;
    return PointCount(vKnotCount_, surface_->GetVDegree(), count);
}

DataReturnCodeEnum GrNurbSurfData::IsRational(bool& rational) const {
    GrToolkitLock lock(GrToolkitMutex);
    if (!surface_)
        return kDataNoObject;
    // Both sequences must exist before their counts are compared, so a surface with neither is not
    // rational. ControlPoint relies on this when it reads a weight after a true answer.
    rational = weights_ && controlPoints_ && weights_->GetCount() == controlPoints_->GetCount();
    return kDataSuccess;
}

// Shared by both directions, so the count must be the one that belongs to the sequence passed in.
// The caller must hold the lock, since none is taken here.
DataReturnCodeEnum GrNurbSurfData::Knot(const xrchandle<xrealsequence>& knots, std::int32_t count,
                                        int index, double& knot) {
    knot = 0.0;
    if (!knots || index < 0 || index >= count)
        return kDataNoObject;
    knot = knots->GetItem(index);
    return kDataSuccess;
}

DataReturnCodeEnum GrNurbSurfData::UKnot(int index, double& knot) const {
    GrToolkitLock lock(GrToolkitMutex);
    if (!surface_) {
        knot = 0.0;
        return kDataNoObject;
    }
    return Knot(uKnots_, uKnotCount_, index, knot);
}

DataReturnCodeEnum GrNurbSurfData::VKnot(int index, double& knot) const {
    GrToolkitLock lock(GrToolkitMutex);
    if (!surface_) {
        knot = 0.0;
        return kDataNoObject;
    }
    return Knot(vKnots_, vKnotCount_, index, knot);
}

DataReturnCodeEnum GrNurbSurfData::ControlPoint(int i, int j, double& x, double& y, double& z,
                                                double& weight) const {
    GrToolkitLock lock(GrToolkitMutex);
    GrWrite(x, y, z, 0.0, 0.0, 0.0);
    weight = 1.0;
    if (!surface_)
        return kDataNoObject;
    // The number of points in v is also the length of one row of the stored grid, so it is needed
    // for the position below as well as for the bounds check.
    const std::int64_t vCount = std::int64_t{vKnotCount_} - surface_->GetVDegree() - 1;
    const std::int64_t uCount = std::int64_t{uKnotCount_} - surface_->GetUDegree() - 1;
    if (i < 0 || j < 0 || i >= uCount || j >= vCount)
        return kDataNoObject;
    // With 4 points in v, the pair (2, 1) is item 2 * 4 + 1 = 9. The product is formed in 64 bits,
    // because the two grid sizes together may exceed what 32 bits hold.
    const std::int64_t k = i * vCount + j;
    // The grid may promise more points than the toolkit holds: such a point
    // is not there, rather than an index error out of the toolkit.
    if (controlPoints_ && k >= controlPoints_->GetCount())
        return kDataNoObject;
    // Where a point sequence exists, k has just been found to be below its 32-bit count, so the
    // cast keeps the value. Where none exists, IsRational answers false and the item is never
    // used.
    const auto item = static_cast<std::int32_t>(k);
    bool rational = false;
    IsRational(rational);
    // Rational means as many weights as points, so an item that passed the check against the point
    // count is also a valid weight item.
    if (rational)
        weight = weights_->GetItem(item);
    if (!controlPoints_)
        return kDataNoObject;
    const xrchandle<KPoint3D> point = controlPoints_->GetItem(item);
    // The weight may already have been written when this fails, so a caller should use the outputs
    // only after kDataSuccess.
    return GrWritePoint(point, x, y, z) ? kDataSuccess : kDataNoObject;
}

DataReturnCodeEnum GrNurbSurfData::SurfaceForm(std::int64_t& form) const {
    form = 0;
    return kDataSuccess;
}

DataReturnCodeEnum GrNurbSurfData::SurfaceFlags(std::int64_t& flags) const {
    flags = 0;
    return kDataSuccess;
}

DataReturnCodeEnum GrNurbSurfData::IsClosed(bool& inU, bool& inV) const {
    inU = inV = false;
    return kDataSuccess;
}

DataReturnCodeEnum GrNurbSurfData::IsPeriodic(bool& inU, bool& inV) const {
    GrToolkitLock lock(GrToolkitMutex);
    inU = inV = false;
    if (!surface_)
        return kDataNoObject;
    // Each direction is periodic only when its own flag equals 1; any other value, nonzero or not,
    // reads as false.
    inU = surface_->GetUPeriodic() == 1;
    inV = surface_->GetVPeriodic() == 1;
    return kDataSuccess;
}
