/*
 * Presents one toolkit line segment through the host's polyline interface. The constructor and
 * destructor take and drop the handle under the toolkit lock, and PointCount and Point read it
 * under that lock. Direction, ParameterRange and the flag queries answer constants and succeed
 * even without a line.
 */
#include "brep/polyline_data.h"
#include "brep/curve_data.h"
#include "brep/toolkit_mutex.h"

using namespace ZEF;

GrPolylineData::GrPolylineData(const xrchandle<KLine>& line, const IBaseData* owner)
    : IPolyLineData(owner) {
    GrToolkitLock lock(GrToolkitMutex);
    line_ = line;
}

GrPolylineData::~GrPolylineData() {
    GrToolkitLock lock(GrToolkitMutex);
    // Released by hand while the lock is held: the member's own destructor would run only after
    // `lock` is gone.
    line_.release();
}

DataReturnCodeEnum GrPolylineData::DataId(UTF8String& id, UTF16String& sourceTag) const {
    return GrCurveDataId(line_.get(), kGrPolylineSourceTag, id, sourceTag);
}

DataReturnCodeEnum GrPolylineData::PolyLineFlag(bool& flag) const {
    flag = false;
    return kDataSuccess;
}

DataReturnCodeEnum GrPolylineData::PointCount(int& count) const {
    GrToolkitLock lock(GrToolkitMutex);
    count = 0;
    if (!line_)
        return kDataNoObject;
    count = 2;
    return kDataSuccess;
}

DataReturnCodeEnum GrPolylineData::Point(int index, double& x, double& y, double& z) const {
    GrToolkitLock lock(GrToolkitMutex);
    x = y = z = 0.0;
    // The cast lets one comparison reject both sides of the range: -1 becomes 4294967295 and fails
    // just as 2 does.
    if (!line_ || static_cast<unsigned>(index) > 1u)
        return kDataNoObject;
    // Each end is fetched anew on every call; nothing is cached.
    xrchandle<KPoint3D> point = index == 0 ? line_->GetStartPoint() : line_->GetEndPoint();
    if (!point)
        return kDataNoObject;
    x = point->X();
    y = point->Y();
    z = point->Z();
    return kDataSuccess;
}

DataReturnCodeEnum GrPolylineData::Direction(int, double& x, double& y, double& z) const {
    x = y = 0.0;
    z = 1.0;
    return kDataSuccess;
}

DataReturnCodeEnum GrPolylineData::ParameterRange(Interval& range) const {
    range = Interval(0.0, 0.0);
    return kDataSuccess;
}

DataReturnCodeEnum GrPolylineData::IsClosed(bool& closed) const {
    closed = false;
    return kDataSuccess;
}

DataReturnCodeEnum GrPolylineData::IsPeriodic(bool& periodic) const {
    periodic = false;
    return kDataSuccess;
}
