/*
 * Answers NURBS queries for one toolkit spline from the sequences and counts fetched in the
 * constructor. Knots, points and weights are then read item by item under the lock, after an index
 * check against the stored counts. The degree and the periodic flag are asked of the spline at
 * each call instead. ControlPoint depends on IsRational to decide whether the weights may be read
 * with the point's index.
 */
#include "brep/nurb_curve_data.h"
#include "brep/curve_data.h"
#include "brep/toolkit_mutex.h"

using namespace ZEF;

GrNurbCurveData::GrNurbCurveData(const xrchandle<KBspline>& spline, const IBaseData* owner)
    : INurbsCurveData(owner) {
    GrToolkitLock lock(GrToolkitMutex);
    spline_ = spline;
    // Without a spline the three counts stay 0, so the count queries succeed with 0 and every
    // index is refused, while Degree and IsPeriodic answer kDataNoObject.
    if (!spline_)
        return;
    controlPoints_ = spline_->GetControlPoints();
    weights_ = spline_->GetWeights();
    knots_ = spline_->GetKnots();
    if (knots_)
        knotCount_ = knots_->GetCount();
    if (controlPoints_)
        controlPointCount_ = controlPoints_->GetCount();
    if (weights_)
        weightCount_ = weights_->GetCount();
}

GrNurbCurveData::~GrNurbCurveData() {
    GrToolkitLock lock(GrToolkitMutex);
    weights_.release();
    controlPoints_.release();
    knots_.release();
    spline_.release();
}

DataReturnCodeEnum GrNurbCurveData::DataId(UTF8String& id, UTF16String& sourceTag) const {
    return GrCurveDataId(spline_.get(), kGrNurbsCurveSourceTag, id, sourceTag);
}

DataReturnCodeEnum GrNurbCurveData::Degree(int& degree) const {
    GrToolkitLock lock(GrToolkitMutex);
    degree = 0;
    if (!spline_)
        return kDataNoObject;
    degree = spline_->GetDegree();
    return degree < 0 ? kDataNoObject : kDataSuccess;
}

DataReturnCodeEnum GrNurbCurveData::KnotCount(int& count) const {
    count = knotCount_;
    return count < 0 ? kDataNoObject : kDataSuccess;
}

DataReturnCodeEnum GrNurbCurveData::ControlPointCount(int& count) const {
    count = controlPointCount_;
    return count < 0 ? kDataNoObject : kDataSuccess;
}

DataReturnCodeEnum GrNurbCurveData::IsRational(bool& rational) const {
    GrToolkitLock lock(GrToolkitMutex);
    // Four weights for four control points make the curve rational; three weights, or no weight
    // sequence, do not.
    rational = weights_ && weightCount_ == controlPointCount_;
    return kDataSuccess;
}

DataReturnCodeEnum GrNurbCurveData::Knot(int index, double& knot) const {
    GrToolkitLock lock(GrToolkitMutex);
    knot = 0.0;
    if (!knots_ || index < 0 || index >= knotCount_)
        return kDataNoObject;
    knot = knots_->GetItem(index);
    return kDataSuccess;
}

DataReturnCodeEnum GrNurbCurveData::ControlPoint(int index, double& x, double& y, double& z,
                                                 double& weight) const {
    GrToolkitLock lock(GrToolkitMutex);
    x = y = z = 0.0;
    weight = 1.0;
    if (index < 0 || index >= controlPointCount_)
        return kDataNoObject;
    bool rational = false;
    // IsRational takes the lock that this method already holds, so the mutex must let the same
    // thread enter again. A true answer means the two counts are equal, so the index checked
    // against the points is also valid for the weights.
    IsRational(rational);
    weight = rational ? weights_->GetItem(index) : 1.0;
    // Unreachable in practice: without control points the count is 0.
    if (!controlPoints_)
        return kDataSuccess;
    xrchandle<KPoint3D> point = controlPoints_->GetItem(index);
    if (!point)
        return kDataNoObject;
    x = point->X();
    y = point->Y();
    z = point->Z();
    return kDataSuccess;
}

DataReturnCodeEnum GrNurbCurveData::ExtraValueA(double& value) const {
    value = 0.0;
    return kDataSuccess;
}

DataReturnCodeEnum GrNurbCurveData::ExtraValueB(double& value) const {
    value = 0.0;
    return kDataSuccess;
}

DataReturnCodeEnum GrNurbCurveData::ParameterRange(Interval& range) const {
    GrToolkitLock lock(GrToolkitMutex);
    // A knot sequence without knots has no last knot to ask for.
    if (!knots_ || knotCount_ <= 0)
        return kDataNoObject;
    // For the knots 0, 0, 0, 1, 1, 1 this gives the interval from 0 to 1. When there are no knots
    // the early return leaves the caller's range as it was.
    const double first = knots_->GetItem(0);
    range = Interval(first, knots_->GetItem(knotCount_ - 1));
    return kDataSuccess;
}

DataReturnCodeEnum GrNurbCurveData::IsClosed(bool& closed) const {
    closed = false;
    return kDataSuccess;
}

DataReturnCodeEnum GrNurbCurveData::IsPeriodic(bool& periodic) const {
    GrToolkitLock lock(GrToolkitMutex);
    periodic = false;
    if (!spline_)
        return kDataNoObject;
    // The flag is compared with 1 and not tested for nonzero, so a value of 2 counts as not
    // periodic.
    periodic = spline_->GetPeriodicFlag() == 1;
    return kDataSuccess;
}
