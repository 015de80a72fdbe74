/*
 * Presents an edge to the host as an intersection curve. The constructor keeps the edge and the
 * curve of its geometry record; Curve passes both to the curve factory on first request and owns
 * the result. The face numbers and the periodic flag are read from the toolkit on request, while
 * several other queries answer fixed values.
 */
#include "brep/int_curve_data.h"
#include "brep/curve_data.h"
#include "brep/toolkit_mutex.h"

using namespace ZEF;

GrIntCurveData::GrIntCurveData(const xrchandle<KEdge>& edge, const IBaseData* owner)
    : IIntCurveData(owner) {
    GrToolkitLock lock(GrToolkitMutex);
    edge_ = edge;
    if (!edge_)
        return;
    // The record is needed only to reach the curve; its handle ends with this statement, still
    // under the lock.
    if (xrchandle<KEdgeGeometry> geometry = edge_->GetGeometry())
        curve_ = geometry->GetCurve();
}

GrIntCurveData::~GrIntCurveData() {
    GrToolkitLock lock(GrToolkitMutex);
    // The built curve goes first, as it may rest on the handles released after it.
    cached_.reset();
    curve_.release();
    edge_.release();
}

DataReturnCodeEnum GrIntCurveData::DataId(UTF8String& id, UTF16String& sourceTag) const {
    return GrCurveDataId(edge_.get(), kGrIntCurveSourceTag, id, sourceTag);
}

DataReturnCodeEnum GrIntCurveData::Curve(ICurveData*& curve) const {
    GrToolkitLock lock(GrToolkitMutex);
    curve = nullptr;
    if (!cached_) {
        // Must start as null: the factory leaves it untouched when it builds nothing.
        ICurveData* built = nullptr;
        // Both handles are passed by value, so the factory releases its own copies and the members
        // stay usable.
        GrCreateCurveData(curve_, this, built, edge_);
        // A null result leaves the cache empty, so the next request asks the factory again.
        cached_.reset(built);
    }
    curve = cached_.get();
    return cached_ ? kDataSuccess : kDataNoObject;
}

DataReturnCodeEnum GrIntCurveData::ParameterPair(double& first, double& second) const {
    first = second = 0.0;
    return kDataSuccess;
}

// The two public queries pass side 0 and 1. A missing edge and a side without a face both give 0.
int GrIntCurveData::OwningSurfaceId(std::int32_t side) const {
    GrToolkitLock lock(GrToolkitMutex);
    if (!edge_)
        return 0;
    xrchandle<KFace> face = edge_->GetFace(side);
    return face ? face->GetId() : 0;
}

int GrIntCurveData::FirstOwningSurfaceId() const {
    return OwningSurfaceId(0);
}

int GrIntCurveData::SecondOwningSurfaceId() const {
    return OwningSurfaceId(1);
}

DataReturnCodeEnum GrIntCurveData::FlagPair(bool& first, bool& second) const {
    first = second = false;
    return kDataSuccess;
}

DataReturnCodeEnum GrIntCurveData::ExtraValue(double& value) const {
    value = 0.0;
    return kDataSuccess;
}

DataReturnCodeEnum GrIntCurveData::ExtraFlag(bool& flag) const {
    flag = false;
    return kDataSuccess;
}

bool GrIntCurveData::PlainFlagA() const {
    return false;
}

bool GrIntCurveData::PlainFlagB() const {
    return false;
}

DataReturnCodeEnum GrIntCurveData::ParameterRange(Interval& range) const {
    // A fixed zero-length range, not measured from the curve.
    range = Interval(0.0, 0.0);
    return kDataSuccess;
}

DataReturnCodeEnum GrIntCurveData::IsClosed(bool& closed) const {
    closed = false;
    return kDataSuccess;
}

DataReturnCodeEnum GrIntCurveData::IsPeriodic(bool& periodic) const {
    GrToolkitLock lock(GrToolkitMutex);
    periodic = false;
    // Unlike IsClosed, this depends on the toolkit curve, so an edge without one answers
    // kDataNoObject with the flag false.
    if (!curve_)
        return kDataNoObject;
    periodic = curve_->GetPeriodicFlag() != 0;
    return kDataSuccess;
}
