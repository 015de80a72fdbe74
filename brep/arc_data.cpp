/*
 * Answers ellipse queries for a circular or an elliptical arc from toolkit handles. The
 * constructor chosen decides which of the two curve handles can be set, and it reads the
 * coordinate system once; position and direction come from that frame, radii and parameters from
 * the curve. Whatever touches a handle does so under the toolkit lock.
 */
#include "brep/arc_data.h"
#include "brep/curve_data.h"
#include "brep/toolkit_mutex.h"
#include "zef/util.h"

using namespace ZEF;

GrArcData::GrArcData(const xrchandle<KArc>& arc, const IBaseData* owner) : IEllipseData(owner) {
    GrToolkitLock lock(GrToolkitMutex);
    arc_ = arc;
    if (arc_)
        frame_ = arc_->GetCsys();
}

GrArcData::GrArcData(const xrchandle<KEllipse>& ellipse, const IBaseData* owner)
    : IEllipseData(owner) {
    GrToolkitLock lock(GrToolkitMutex);
    ellipse_ = ellipse;
    if (ellipse_)
        frame_ = ellipse_->GetCsys();
}

GrArcData::~GrArcData() {
    GrToolkitLock lock(GrToolkitMutex);
    // Released here because the lock ends with this body; left to the members' own destruction,
    // the handles would go after it.
    frame_.release();
    ellipse_.release();
    arc_.release();
}

DataReturnCodeEnum GrArcData::DataId(UTF8String& id, UTF16String& sourceTag) const {
    GrToolkitLock lock(GrToolkitMutex);
    if (!arc_)
        return kDataNotAvailable;
    const std::int32_t number = arc_->GetId();
    if (number <= 0)
        return kDataNotAvailable;
    id = UTF8String(StringUtil::FromInt(number, "%d"));
    sourceTag = kGrArcSourceTag;
    return kDataSuccess;
}

DataReturnCodeEnum GrArcData::Center(double& x, double& y, double& z) const {
    GrToolkitLock lock(GrToolkitMutex);
    x = y = z = 0.0;
    if (!frame_)
        return kDataNoObject;
    // A frame without an origin still answers success, with the centre at 0, 0, 0.
    if (xrchandle<KPoint3D> origin = frame_->GetOrigin()) {
        x = origin->X();
        y = origin->Y();
        z = origin->Z();
    }
    return kDataSuccess;
}

DataReturnCodeEnum GrArcData::Normal(double& x, double& y, double& z) const {
    GrToolkitLock lock(GrToolkitMutex);
    // The z direction is the default normal, and it also stands, with success, when the frame has
    // no z axis.
    x = y = 0.0;
    z = 1.0;
    if (!frame_)
        return kDataNoObject;
    if (xrchandle<KVector3D> axis = frame_->GetZAxis()) {
        x = axis->X();
        y = axis->Y();
        z = axis->Z();
    }
    return kDataSuccess;
}

DataReturnCodeEnum GrArcData::MajorAxis(double& x, double& y, double& z) const {
    GrToolkitLock lock(GrToolkitMutex);
    x = y = z = 0.0;
    if (!frame_ || (!arc_ && !ellipse_))
        return kDataNoObject;
    xrchandle<KVector3D> axis = frame_->GetXAxis();
    // The check above ensures an ellipse when there is no arc. An x axis of (0, 1, 0) with radius
    // 5 gives (0, 5, 0).
    const double radius = arc_ ? arc_->GetRadius() : ellipse_->GetMajorRadius();
    if (axis) {
        x = axis->X() * radius;
        y = axis->Y() * radius;
        z = axis->Z() * radius;
    }
    return kDataSuccess;
}

DataReturnCodeEnum GrArcData::RadiusRatio(double& ratio) const {
    GrToolkitLock lock(GrToolkitMutex);
    ratio = 0.0;
    if (arc_) {
        ratio = 1.0;
        return kDataSuccess;
    }
    if (!ellipse_)
        return kDataNoObject;
    const double minor = ellipse_->GetMinorRadius();
    const double major = ellipse_->GetMajorRadius();
    // A degenerate ellipse has no ratio; dividing would give inf or NaN.
    if (major == 0.0) {
        AssertOption::IsAssertEnabled();
        return kDataNoObject;
    }
    ratio = minor / major;
    return kDataSuccess;
}

DataReturnCodeEnum GrArcData::ParameterRange(Interval& range) const {
    GrToolkitLock lock(GrToolkitMutex);
    if (arc_) {
        // Read into a local first, since the order in which constructor arguments are evaluated is
        // not fixed; the toolkit is asked for the start before the end.
        const double start = arc_->GetStartParameter();
        range = Interval(start, arc_->GetEndParameter());
        return kDataSuccess;
    }
    if (ellipse_) {
        const double start = ellipse_->GetStartParameter();
        range = Interval(start, ellipse_->GetEndParameter());
        return kDataSuccess;
    }
    return kDataNoObject;
}

DataReturnCodeEnum GrArcData::IsClosed(bool& closed) const {
    // No handle is touched, so no lock is taken.
    closed = false;
    return kDataSuccess;
}

DataReturnCodeEnum GrArcData::IsPeriodic(bool& periodic) const {
    periodic = false;
    return kDataSuccess;
}
