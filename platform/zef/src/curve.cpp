/*
 * Gives the curve interfaces their default answers and writes a curve out as labelled lines for
 * the body-data walk. The defaults report kDataNoObject and leave the output arguments alone,
 * while AcceptVisitor sends a curve to the Visit overload for its kind. The walk takes another
 * path: WalkCurve and WalkCurveData hand a curve to CurveWalk, which finds its kind by
 * dynamic_cast, writes the common values first and then those of the kind. An intersection curve
 * leads on to the curve it hands out.
 */
#include "zef/curve.h"

namespace ZEF {

CurveDataVisitor::~CurveDataVisitor() = default;
// The Visit overloads do nothing here, so a visitor need override only those for the kinds it
// handles.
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
// Without an override a curve calls no Visit at all, so the visitor gets no sign that it was
// there.
void ICurveData::AcceptVisitor(CurveDataVisitor&) const {}
// The outputs stay unset in these defaults; callers must look at the code before they read them.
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

// The body looks the same in each class but cannot move to the base: the overload is chosen by the
// static type of *this, which is IEllipseData only here.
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

// The surface pointer is not set to null, so it has no meaning unless the code reports success.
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

#include "curve_walk.h"

#include <initializer_list>
#include <string>

namespace ZEF {
namespace detail {

namespace {

// Writes one line per value of a curve: the operation, its answer code and
// what it gave (only when it succeeded).
class CurveWalk : ValueLines {
public:
    explicit CurveWalk(const WalkLine& line) : ValueLines(line) {}

    // Describes one curve, and through recursion the curve below an intersection. depth is 0 for
    // the curve the caller passed in.
    void Curve(const ICurveData* curve, int depth) {
        if (!curve)
            return;
        line_("curve kind", Kind(curve));
        // The data id comes from a separate interface, so a curve that does not implement
        // IBaseData simply gets no such line.
        if (auto* data = dynamic_cast<const IBaseData*>(curve)) {
            UTF8String id;
            UTF16String tag;
            const DataReturnCodeEnum rc = data->DataId(id, tag);
            line_("curve data id", Code(rc) + " " + id + " " + tag.ToUTF8());
        }
        Interval range;
        // The call stands in its own statement because C++ does not fix the order in which
        // arguments are evaluated; inside the Values call, range could be read before it was
        // filled. The same pattern is kept throughout the class.
        const DataReturnCodeEnum rangeRc = curve->ParameterRange(range);
        Values("curve range", rangeRc, {range.Low(), range.High()});
        // One variable serves both questions; Flag prints it only after a success, so a failed
        // call does not show the earlier answer.
        bool flag = false;
        const DataReturnCodeEnum closedRc = curve->IsClosed(flag);
        Flag("curve closed", closedRc, flag);
        const DataReturnCodeEnum periodicRc = curve->IsPeriodic(flag);
        Flag("curve periodic", periodicRc, flag);

        // The first matching kind wins, and Kind tests in the same order, so the label and the
        // values that follow agree.
        if (auto* intersection = dynamic_cast<const IIntCurveData*>(curve)) {
            line_("owning surfaces", std::to_string(intersection->FirstOwningSurfaceId()) + " " +
                                         std::to_string(intersection->SecondOwningSurfaceId()));
            // The depth test also ends a loop that runs through several curves: depths 0 to 4 are
            // described, five curves at most, and the last gets its "geometry" line but no
            // descent.
            ICurveData* geometry = nullptr;
            const DataReturnCodeEnum rc = intersection->Curve(geometry);
            line_("geometry", Code(rc));
            // A curve that handed out itself would never end.
            if (rc == kDataSuccess && geometry != curve && depth < 4)
                Curve(geometry, depth + 1);
        } else if (auto* ellipse = dynamic_cast<const IEllipseData*>(curve)) {
            Triple("center",
                   [&](double& x, double& y, double& z) { return ellipse->Center(x, y, z); });
            Triple("normal",
                   [&](double& x, double& y, double& z) { return ellipse->Normal(x, y, z); });
            Triple("major axis",
                   [&](double& x, double& y, double& z) { return ellipse->MajorAxis(x, y, z); });
            double ratio = 0.0;
            const DataReturnCodeEnum rc = ellipse->RadiusRatio(ratio);
            Values("radius ratio", rc, {ratio});
        } else if (auto* nurbs = dynamic_cast<const INurbsCurveData*>(curve)) {
            Nurbs(*nurbs);
        } else if (auto* polyline = dynamic_cast<const IPolyLineData*>(curve)) {
            // The count steers the loop only if PointCount succeeded; each point then reports its
            // own code, so one failed point does not stop the rest.
            int count = 0;
            const DataReturnCodeEnum rc = polyline->PointCount(count);
            Int("points", rc, count);
            for (int i = 0; rc == kDataSuccess && i < count; ++i)
                Triple("point", [&](double& x, double& y, double& z) {
                    return polyline->Point(i, x, y, z);
                });
        }
    }

private:
    // Any kind not tested for here is "other" and gets just the common lines.
    static const char* Kind(const ICurveData* curve) {
        if (dynamic_cast<const IIntCurveData*>(curve))
            return "intersection";
        if (dynamic_cast<const IEllipseData*>(curve))
            return "ellipse";
        if (dynamic_cast<const INurbsCurveData*>(curve))
            return "nurbs";
        if (dynamic_cast<const IPolyLineData*>(curve))
            return "polyline";
        return "other";
    }
    // The three counts are asked for and reported independently: if KnotCount fails, the knots are
    // skipped but the control points are still written.
    void Nurbs(const INurbsCurveData& nurbs) {
        int degree = 0, knots = 0, points = 0;
        const DataReturnCodeEnum degreeRc = nurbs.Degree(degree);
        Int("degree", degreeRc, degree);
        const DataReturnCodeEnum knotsRc = nurbs.KnotCount(knots);
        Int("knots", knotsRc, knots);
        const DataReturnCodeEnum pointsRc = nurbs.ControlPointCount(points);
        Int("control points", pointsRc, points);
        bool rational = false;
        const DataReturnCodeEnum rationalRc = nurbs.IsRational(rational);
        Flag("rational", rationalRc, rational);
        for (int i = 0; knotsRc == kDataSuccess && i < knots; ++i) {
            double knot = 0.0;
            const DataReturnCodeEnum rc = nurbs.Knot(i, knot);
            Values("knot", rc, {knot});
        }
        for (int i = 0; pointsRc == kDataSuccess && i < points; ++i) {
            // Fourth value is the weight, written whether or not the curve is rational.
            double x = 0.0, y = 0.0, z = 0.0, w = 0.0;
            const DataReturnCodeEnum rc = nurbs.ControlPoint(i, x, y, z, w);
            Values("control point", rc, {x, y, z, w});
        }
    }

    void Flag(const char* what, DataReturnCodeEnum rc, bool value) {
        line_(what, Code(rc) + (rc == kDataSuccess ? (value ? " 1" : " 0") : ""));
    }
};

} // namespace

// The edge must not be null. A failed Curve call is passed on as a null curve, so the output is
// then the single "curve" line with the code.
void WalkCurve(const IEdgeData* edge, const WalkLine& line) {
    ICurveData* curve = nullptr;
    const DataReturnCodeEnum rc = edge->Curve(curve);
    line("curve", std::to_string(rc));
    CurveWalk(line).Curve(rc == kDataSuccess ? curve : nullptr, 0);
}

void WalkCurveData(const ICurveData* curve, const WalkLine& line) {
    CurveWalk(line).Curve(curve, 0);
}

} // namespace detail
} // namespace ZEF
