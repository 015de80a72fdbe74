#include "zef/curve.h"

namespace ZEF {

CurveDataVisitor::~CurveDataVisitor() = default;
void CurveDataVisitor::Visit(const ITrimmedCurveData&) {}
void CurveDataVisitor::Visit(const IEvaluatedCurveData&) {}
void CurveDataVisitor::Visit(const IOffsetCurveData&) {}
void CurveDataVisitor::Visit(const IHelixData&) {}
void CurveDataVisitor::Visit(const ITransformedCurveData&) {}
void CurveDataVisitor::Visit(const IIntCurveData&) {}
void CurveDataVisitor::Visit(const IConicData&) {}
void CurveDataVisitor::Visit(const IPowerBasisCurveData&) {}
void CurveDataVisitor::Visit(const ICompositeCurveData&) {}
void CurveDataVisitor::Visit(const INurbsCurveData&) {}
void CurveDataVisitor::Visit(const IEllipseData&) {}
void CurveDataVisitor::Visit(const IPolyLineData&) {}
void CurveDataVisitor::Visit(const IRayData&) {}
void CurveDataVisitor::Visit(const IStraightData&) {}

ICurveData::~ICurveData() = default;
void ICurveData::AcceptVisitor(CurveDataVisitor&) const {}
DataReturnCodeEnum ICurveData::StartPoint_ex(double&, double&, double&) const {
    return kDataNoObject;
}
DataReturnCodeEnum ICurveData::EndPoint_ex(double&, double&, double&) const {
    return kDataNoObject;
}
DataReturnCodeEnum ICurveData::Evaluate_ex(double, double&, double&, double&) const {
    return kDataNoObject;
}
DataReturnCodeEnum ICurveData::Param_ex(double, double, double, double&) const {
    return kDataNoObject;
}

void IEllipseData::AcceptVisitor(CurveDataVisitor& visitor) const {
    visitor.Visit(*this);
}

DataReturnCodeEnum INurbsCurveData::CurveContinuity(int&) const {
    return kDataNoObject;
}
DataReturnCodeEnum INurbsCurveData::Negate_ex() const {
    return kDataNoObject;
}
void INurbsCurveData::AcceptVisitor(CurveDataVisitor& visitor) const {
    visitor.Visit(*this);
}

DataReturnCodeEnum IPolyLineData::IsPlanar_ex(bool&) const {
    return kDataNoObject;
}
DataReturnCodeEnum IPolyLineData::IsSelfIntersect_ex(bool&) const {
    return kDataNoObject;
}
void IPolyLineData::AcceptVisitor(CurveDataVisitor& visitor) const {
    visitor.Visit(*this);
}

DataReturnCodeEnum IIntCurveData::FirstOwningSurface(ISurfaceData*&) const {
    return kDataNoObject;
}
DataReturnCodeEnum IIntCurveData::SecondOwningSurface(ISurfaceData*&) const {
    return kDataNoObject;
}
void IIntCurveData::AcceptVisitor(CurveDataVisitor& visitor) const {
    visitor.Visit(*this);
}

} // namespace ZEF
