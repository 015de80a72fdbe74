/*
 * Gives the optional surface queries a default answer and writes a surface out as labelled text
 * lines. WalkSurface asks a face for its surface and hands it to SurfaceWalk, which writes the
 * common values first and then those of the concrete kind. Results pass with their return code to
 * helpers that write the code and add values only on success. Lines leave through the callback
 * supplied by the caller.
 */
#include "zef/surface.h"

#include "surface_walk.h"
#include "zef/changekey.h"

namespace ZEF {

ISurfaceData::~ISurfaceData() = default;
// The optional queries here and in the derived interfaces answer kDataNoObject and leave their
// outputs untouched. SurfaceWalk calls none of them, so overriding one does not change the lines
// it writes.
DataReturnCodeEnum ISurfaceData::IsSurfaceSelfIntersect(bool&) const {
    return kDataNoObject;
}
DataReturnCodeEnum ISurfaceData::Evaluate_ex(double, double, double&, double&, double&) const {
    return kDataNoObject;
}
DataReturnCodeEnum ISurfaceData::Param_ex(double, double, double, double&, double&) const {
    return kDataNoObject;
}
DataReturnCodeEnum ISurfaceData::IsSingular_ex(double, double, bool&) const {
    return kDataNoObject;
}

DataReturnCodeEnum IPlaneData::UAxis(double&, double&, double&) const {
    return kDataNoObject;
}
DataReturnCodeEnum IPlaneData::VAxis_ex(double&, double&, double&) const {
    return kDataNoObject;
}

DataReturnCodeEnum IConeData::Expanding_ex(bool&) const {
    return kDataNoObject;
}
DataReturnCodeEnum IConeData::Hollow_ex(bool&) const {
    return kDataNoObject;
}
DataReturnCodeEnum IConeData::IsCylindrical_ex(bool&) const {
    return kDataNoObject;
}
DataReturnCodeEnum IConeData::Approximated_ex(bool&) const {
    return kDataNoObject;
}
DataReturnCodeEnum IConeData::OriginUDerivativeDirection_ex(double&, double&, double&) const {
    return kDataNoObject;
}
DataReturnCodeEnum IConeData::OriginVDerivativeDirection_ex(double&, double&, double&) const {
    return kDataNoObject;
}

DataReturnCodeEnum ISphereData::OriginDirection(double&, double&, double&) const {
    return kDataNoObject;
}
DataReturnCodeEnum ISphereData::PoleDirection(double&, double&, double&) const {
    return kDataNoObject;
}
DataReturnCodeEnum ISphereData::Hollow_ex(bool&) const {
    return kDataNoObject;
}
DataReturnCodeEnum ISphereData::VAxis_ex(double&, double&, double&) const {
    return kDataNoObject;
}

DataReturnCodeEnum ITorusData::OriginDirection(double&, double&, double&) const {
    return kDataNoObject;
}
DataReturnCodeEnum ITorusData::Hollow_ex(bool&) const {
    return kDataNoObject;
}
DataReturnCodeEnum ITorusData::IsLemon(bool&) const {
    return kDataNoObject;
}
DataReturnCodeEnum ITorusData::TorusType_ex(int&) const {
    return kDataNoObject;
}
DataReturnCodeEnum ITorusData::VAxis_ex(double&, double&, double&) const {
    return kDataNoObject;
}

// The pointer is not set to null here, so the caller must test the code before using it.
DataReturnCodeEnum INurbsSurfaceData::OriginalSurfaceData(ISurfaceData*&) const {
    return kDataNoObject;
}

DataReturnCodeEnum IRuledSurfaceData::RuledSurfToPoint(bool&) const {
    return kDataNoObject;
}
DataReturnCodeEnum IRuledSurfaceData::RuledDirectionExtension(double&, double&) const {
    return kDataNoObject;
}

namespace detail {

namespace {

// Writes one line per value of a surface: the operation, its answer code
// and what it gave (only when it succeeded).
class SurfaceWalk : ValueLines {
public:
    explicit SurfaceWalk(const WalkLine& line) : ValueLines(line) {}

    // The order of the lines is part of the output: kind, data id, surface id, range, closed,
    // periodic, then the values of the kind. Text compared with earlier output depends on keeping
    // it.
    void Surface(const ISurfaceData* surface) {
        // A null surface writes nothing, which WalkSurface relies on when the query fails.
        if (!surface)
            return;
        line_("surface kind", Kind(surface));
        // The data id comes from a separate interface; a surface that does not implement it gets
        // no such line.
        if (auto* data = dynamic_cast<const IBaseData*>(surface)) {
            UTF8String id;
            UTF16String tag;
            const DataReturnCodeEnum rc = data->DataId(id, tag);
            // Unlike the other values, id and tag are written whatever the code is; they start out
            // empty.
            line_("surface data id", Code(rc) + " " + id + " " + tag.ToUTF8());
        }
        line_("surface id", std::to_string(surface->SurfaceId()));
        ParameterBox box;
        // The query runs in its own statement before the values are read. Inside the argument list
        // the order of evaluation would be unspecified, and the box could be read before it is
        // filled.
        const DataReturnCodeEnum boxRc = surface->ParameterRange(box);
        Values("range", boxRc, {box.U().Low(), box.U().High(), box.V().Low(), box.V().High()});
        bool u = false, v = false;
        const DataReturnCodeEnum closedRc = surface->IsClosed(u, v);
        Flags("closed", closedRc, u, v);
        // Reuses u and v. If this query fails they may still hold the closed flags, but Flags then
        // leaves them out.
        const DataReturnCodeEnum periodicRc = surface->IsPeriodic(u, v);
        Flags("periodic", periodicRc, u, v);

        // The first matching interface decides. The tests run in the same order as in Kind, so
        // that the label and the values agree even for an object with several of these interfaces.
        if (auto* plane = dynamic_cast<const IPlaneData*>(surface)) {
            Triple("origin",
                   [&](double& x, double& y, double& z) { return plane->Origin(x, y, z); });
            Triple("normal",
                   [&](double& x, double& y, double& z) { return plane->Normal(x, y, z); });
        } else if (auto* cone = dynamic_cast<const IConeData*>(surface)) {
            Triple("center",
                   [&](double& x, double& y, double& z) { return cone->Center(x, y, z); });
            Triple("axis", [&](double& x, double& y, double& z) { return cone->Axis(x, y, z); });
            Triple("major axis",
                   [&](double& x, double& y, double& z) { return cone->MajorAxis(x, y, z); });
            // The ratio and the half angle are scalars, each written with its own return code, so
            // one failing does not suppress the other.
            Single("radius ratio", [&](double& r) { return cone->RadiusRatio(r); });
            Single("half angle", [&](double& a) { return cone->HalfAngle(a); });
        } else if (auto* sphere = dynamic_cast<const ISphereData*>(surface)) {
            Single("radius", [&](double& r) { return sphere->Radius(r); });
            Triple("center",
                   [&](double& x, double& y, double& z) { return sphere->Center(x, y, z); });
        } else if (auto* torus = dynamic_cast<const ITorusData*>(surface)) {
            Triple("center",
                   [&](double& x, double& y, double& z) { return torus->Center(x, y, z); });
            Triple("axis", [&](double& x, double& y, double& z) { return torus->Axis(x, y, z); });
            Single("major radius", [&](double& r) { return torus->MajorRadius(r); });
            Single("minor radius", [&](double& r) { return torus->MinorRadius(r); });
        } else if (auto* nurbs = dynamic_cast<const INurbsSurfaceData*>(surface)) {
            Nurbs(*nurbs);
        } else if (auto* ruled = dynamic_cast<const IRuledSurfaceData*>(surface)) {
            // These flags come without a return code, so the line holds just 1 or 0.
            line_("first curve flag", ruled->FirstCurveFlag() ? "1" : "0");
            line_("second curve flag", ruled->SecondCurveFlag() ? "1" : "0");
        }
    }

private:
    // A new surface kind needs a test here and a branch in Surface, at the same position in both.
    static const char* Kind(const ISurfaceData* surface) {
        if (dynamic_cast<const IPlaneData*>(surface))
            return "plane";
        if (dynamic_cast<const IConeData*>(surface))
            return "cone";
        if (dynamic_cast<const ISphereData*>(surface))
            return "sphere";
        if (dynamic_cast<const ITorusData*>(surface))
            return "torus";
        if (dynamic_cast<const INurbsSurfaceData*>(surface))
            return "nurbs";
        if (dynamic_cast<const IRuledSurfaceData*>(surface))
            return "ruled";
        // Such a surface still gets the common lines but no values of its own kind.
        return "other";
    }
    // Writes degrees, counts and the rational flag first, then the knots and control points those
    // counts announce. A count that cannot be read still leaves a line with its code, but its list
    // is skipped.
    void Nurbs(const INurbsSurfaceData& nurbs) {
        int uDegree = 0, vDegree = 0, uKnots = 0, vKnots = 0, uCount = 0, vCount = 0;
        const DataReturnCodeEnum uDegreeRc = nurbs.UDegree(uDegree);
        Int("u degree", uDegreeRc, uDegree);
        const DataReturnCodeEnum vDegreeRc = nurbs.VDegree(vDegree);
        Int("v degree", vDegreeRc, vDegree);
        const DataReturnCodeEnum uKnotsRc = nurbs.UKnotCount(uKnots);
        Int("u knots", uKnotsRc, uKnots);
        const DataReturnCodeEnum vKnotsRc = nurbs.VKnotCount(vKnots);
        Int("v knots", vKnotsRc, vKnots);
        const DataReturnCodeEnum uCountRc = nurbs.UControlPointCount(uCount);
        Int("u points", uCountRc, uCount);
        const DataReturnCodeEnum vCountRc = nurbs.VControlPointCount(vCount);
        Int("v points", vCountRc, vCount);
        bool rational = false;
        const DataReturnCodeEnum rationalRc = nurbs.IsRational(rational);
        // The value follows the code only on success, so a failed query cannot be mistaken for a
        // non-rational surface.
        line_("rational",
              Code(rationalRc) + (rationalRc == kDataSuccess ? std::string(rational ? " 1" : " 0")
                                                             : std::string()));
        // The code is tested in the loop condition, so a failed count gives no knot lines even if
        // uKnots was changed.
        for (int i = 0; uKnotsRc == kDataSuccess && i < uKnots; ++i)
            Single("u knot", [&](double& k) { return nurbs.UKnot(i, k); });
        for (int i = 0; vKnotsRc == kDataSuccess && i < vKnots; ++i)
            Single("v knot", [&](double& k) { return nurbs.VKnot(i, k); });
        // Both counts must be known. V runs fastest: with 4 by 3 points there are 12 lines, and
        // point (1, 0) is the fourth.
        for (int i = 0; uCountRc == kDataSuccess && vCountRc == kDataSuccess && i < uCount; ++i) {
            for (int j = 0; j < vCount; ++j) {
                double x = 0.0, y = 0.0, z = 0.0, w = 0.0;
                const DataReturnCodeEnum rc = nurbs.ControlPoint(i, j, x, y, z, w);
                // The weight is written for non-rational surfaces too, as whatever ControlPoint
                // returned.
                Values("point", rc, {x, y, z, w});
            }
        }
    }

    // Writes both flags as one pair without a space between them: closed in u but not in v gives
    // "10" after the code.
    void Flags(const char* what, DataReturnCodeEnum rc, bool u, bool v) {
        line_(what,
              Code(rc) + (rc == kDataSuccess ? std::string(" ") + (u ? "1" : "0") + (v ? "1" : "0")
                                             : std::string()));
    }
};

} // namespace

// On failure the line holds the code alone, so values that were never filled in do not reach the
// output. On success the numbers are appended in list order by the same routine that builds change
// keys.
void ValueLines::Values(const char* what, DataReturnCodeEnum rc,
                        std::initializer_list<double> values) const {
    UTF8String text = Code(rc);
    if (rc == kDataSuccess) {
        for (double value : values)
            ChangeKeyUtil::Append(text, value);
    }
    line_(what, text);
}

// The face must not be null. The line with the return code is written even on failure, so a face
// without a readable surface still leaves a trace.
void WalkSurface(const IFaceData* face, const WalkLine& line) {
    ISurfaceData* surface = nullptr;
    const DataReturnCodeEnum rc = face->Surface(surface);
    line("surface", std::to_string(rc));
    // After a failure the pointer is not relied on; null is passed instead, and no further lines
    // follow.
    SurfaceWalk(line).Surface(rc == kDataSuccess ? surface : nullptr);
}

} // namespace detail

} // namespace ZEF
