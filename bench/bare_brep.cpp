/*
 * Turns a toolkit body, or a single curve, into a tree of plain objects that answer the host's ZEF
 * interfaces from stored values. MakeBareBody and MakeBareWireBody create a BareBody, whose Add or
 * AddWire walks the source from the top down and has MakeSurface and MakeCurve copy the geometry.
 * All reading is done before the body is returned, and no getter goes back to the toolkit.
 * Ownership runs down the tree through unique_ptr, but the edges and vertices that faces share
 * belong to the body and are found again through its two maps. Absent parts and bad indices are
 * answered with kDataNoObject.
 */
#include "bare_brep.h"

#include "zef/curve.h"
#include "zef/surface.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace zefbench {

namespace {

using ZEF::DataReturnCodeEnum;
using ZEF::kDataNoObject;
using ZEF::kDataSuccess;

// Holds a point or a direction by value, so that no toolkit handle has to be kept. The zero
// defaults are what a missing point turns into.
struct V3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

// A null point becomes the origin (0, 0, 0), so callers need no check of their own.
V3 Of(const xrchandle<KPoint3D>& p) {
    return p ? V3{p->X(), p->Y(), p->Z()} : V3{};
}
// A null direction takes the caller's fallback instead of zeros, because a zero vector has no
// direction and could not serve as an axis.
V3 Of(const xrchandle<KVector3D>& v, V3 otherwise) {
    return v ? V3{v->X(), v->Y(), v->Z()} : otherwise;
}

// Copies a stored value into the host's out parameters and reports success, which lets a getter be
// a single return statement.
DataReturnCodeEnum Give(const V3& v, double& x, double& y, double& z) {
    x = v.x;
    y = v.y;
    z = v.z;
    return kDataSuccess;
}
DataReturnCodeEnum Give(double v, double& out) {
    out = v;
    return kDataSuccess;
}

// A data id: a letter and the toolkit's number.
DataReturnCodeEnum NumberedId(char what, std::int64_t number, ZEF::UTF8String& id) {
    // Large enough for the longest id: one letter, up to 20 characters for a signed 64-bit number
    // and the terminator make 22.
    char text[32];
    // The cast makes the argument match %lld on platforms where std::int64_t is long and not long
    // long. Letter 's' and number 12 give "s12".
    std::snprintf(text, sizeof text, "%c%lld", what, static_cast<long long>(number));
    id = text;
    return kDataSuccess;
}

// ---- Surfaces ----------------------------------------------------------------
struct SurfaceValues {
    // The number of the face the surface lies on; it serves both as the data id after the letter
    // 's' and as SurfaceId.
    std::uint32_t face = 0;
    // Becomes true when both corners of the parameter box were found; while it is false, box holds
    // nothing to hand out.
    bool hasBox = false;
    ZEF::ParameterBox box;
    // Index 0 is the u direction and index 1 the v direction, as in Spline.
    bool closed[2] = {false, false}, periodic[2] = {false, false};
};

template <class I> class BareSurface : public I {
public:
    BareSurface(const ZEF::IBaseData* owner, const SurfaceValues& v) : I(owner), v_(v) {}
    DataReturnCodeEnum DataId(ZEF::UTF8String& id, ZEF::UTF16String&) const override {
        return NumberedId('s', v_.face, id);
    }
    DataReturnCodeEnum ParameterRange(ZEF::ParameterBox& box) const override {
        // Without a box the host's argument is left untouched and the return code alone tells it
        // so.
        if (!v_.hasBox)
            return kDataNoObject;
        box = v_.box;
        return kDataSuccess;
    }
    DataReturnCodeEnum IsClosed(bool& u, bool& v) const override {
        u = v_.closed[0];
        v = v_.closed[1];
        return kDataSuccess;
    }
    DataReturnCodeEnum IsPeriodic(bool& u, bool& v) const override {
        u = v_.periodic[0];
        v = v_.periodic[1];
        return kDataSuccess;
    }
    std::uint32_t SurfaceId() const override { return v_.face; }

private:
    SurfaceValues v_;
};

// A plane needs no more than the origin and z axis of the surface's coordinate system; MakeSurface
// passes the z axis as the normal.
class BarePlane final : public BareSurface<ZEF::IPlaneData> {
public:
    BarePlane(const ZEF::IBaseData* owner, const SurfaceValues& v, V3 origin, V3 normal)
        : BareSurface(owner, v), origin_(origin), normal_(normal) {}
    DataReturnCodeEnum Origin(double& x, double& y, double& z) const override {
        return Give(origin_, x, y, z);
    }
    DataReturnCodeEnum Normal(double& x, double& y, double& z) const override {
        return Give(normal_, x, y, z);
    }

private:
    V3 origin_, normal_;
};

// Serves cylinders as well as cones: a cylinder is passed with a half angle of 0. The radius has
// no getter of its own but is the length of the major axis, so a major axis of (5, 0, 0) means a
// radius of 5 at the centre.
class BareCone final : public BareSurface<ZEF::IConeData> {
public:
    BareCone(const ZEF::IBaseData* owner, const SurfaceValues& v, V3 centre, V3 axis, V3 major,
             double halfAngle)
        : BareSurface(owner, v), centre_(centre), axis_(axis), major_(major),
          halfAngle_(halfAngle) {}
    DataReturnCodeEnum Center(double& x, double& y, double& z) const override {
        return Give(centre_, x, y, z);
    }
    DataReturnCodeEnum Axis(double& x, double& y, double& z) const override {
        return Give(axis_, x, y, z);
    }
    DataReturnCodeEnum MajorAxis(double& x, double& y, double& z) const override {
        return Give(major_, x, y, z);
    }
    // The cross section is a circle for both kinds, so the minor radius equals the major one and
    // the ratio is fixed at 1.
    DataReturnCodeEnum RadiusRatio(double& ratio) const override { return Give(1.0, ratio); }
    DataReturnCodeEnum HalfAngle(double& angle) const override { return Give(halfAngle_, angle); }

private:
    // major_ is already scaled by the radius and is not a unit vector; axis_ is passed on as the
    // toolkit gave it.
    V3 centre_, axis_, major_;
    double halfAngle_;
};

// Made from a toolkit torus whose major radius is 0, with that torus's minor radius as the
// sphere's radius.
class BareSphere final : public BareSurface<ZEF::ISphereData> {
public:
    BareSphere(const ZEF::IBaseData* owner, const SurfaceValues& v, V3 centre, double radius)
        : BareSurface(owner, v), centre_(centre), radius_(radius) {}
    DataReturnCodeEnum Radius(double& radius) const override { return Give(radius_, radius); }
    DataReturnCodeEnum Center(double& x, double& y, double& z) const override {
        return Give(centre_, x, y, z);
    }

private:
    V3 centre_;
    double radius_;
};

// Reached for a nonzero major radius; MakeSurface sends the zero case to BareSphere.
class BareTorus final : public BareSurface<ZEF::ITorusData> {
public:
    BareTorus(const ZEF::IBaseData* owner, const SurfaceValues& v, V3 centre, V3 axis, double major,
              double minor)
        : BareSurface(owner, v), centre_(centre), axis_(axis), major_(major), minor_(minor) {}
    DataReturnCodeEnum Center(double& x, double& y, double& z) const override {
        return Give(centre_, x, y, z);
    }
    DataReturnCodeEnum Axis(double& x, double& y, double& z) const override {
        return Give(axis_, x, y, z);
    }
    DataReturnCodeEnum MajorRadius(double& r) const override { return Give(major_, r); }
    DataReturnCodeEnum MinorRadius(double& r) const override { return Give(minor_, r); }

private:
    V3 centre_, axis_;
    double major_, minor_;
};

// Knots, and control points with their weights (1 where the toolkit gives
// none), read once.
struct Spline {
    // Index 0 is u and index 1 is v. A curve uses index 0 alone and leaves the other at its
    // defaults.
    int degree[2] = {0, 0};
    std::vector<double> knots[2];
    int count[2] = {0, 0};      // control points in u and v (v 1 for a curve)
    // One flat array with four doubles per point. For a surface the v index runs fastest: all
    // points of the first u row come first, then those of the second.
    std::vector<double> points; // x, y, z, w per point
    // True as soon as one weight differs from 1; a weight list made up entirely of ones still
    // counts as not rational.
    bool rational = false;
};

// Appends to out, so callers pass an empty vector. A null sequence counts as length 0 and leaves
// it empty, which the code after it reads as "no knots" or "no weights".
void ReadReals(const xrchandle<xrealsequence>& reals, std::vector<double>& out) {
    const std::int32_t n = reals ? reals->GetCount() : 0;
    out.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i)
        out.push_back(reals->GetItem(i));
}

// Fills points and rational but not count, because a flat list does not tell how many points lie
// in each direction.
void ReadPoints(const xrchandle<xpointsequence>& points, const xrchandle<xrealsequence>& weights,
                Spline& s) {
    std::vector<double> w;
    // The weights are read first so that each point can be stored together with its own in one
    // pass.
    ReadReals(weights, w);
    const std::int32_t n = points ? points->GetCount() : 0;
    s.points.reserve(static_cast<std::size_t>(n) * 4);
    for (std::int32_t i = 0; i < n; ++i) {
        const V3 p = Of(points->GetItem(i));
        // A point beyond the end of the weight list gets weight 1, which also covers a null list.
        // With 4 points and 2 weights, the last two points get 1.
        const double weight = static_cast<std::size_t>(i) < w.size() ? w[i] : 1.0;
        // Once set, the flag stays set for the rest of the loop. The comparison with 1.0 is exact,
        // so a weight of 0.999 makes the form rational.
        s.rational = s.rational || weight != 1.0;
        // The coordinates are stored as read, not multiplied by the weight.
        s.points.insert(s.points.end(), {p.x, p.y, p.z, weight});
    }
}

// Serves the knots and control points from its own copy of the spline data, which the constructor
// moves in instead of copying the vectors.
class BareNurbsSurface final : public BareSurface<ZEF::INurbsSurfaceData> {
public:
    BareNurbsSurface(const ZEF::IBaseData* owner, const SurfaceValues& v, Spline s)
        : BareSurface(owner, v), s_(std::move(s)) {}
    DataReturnCodeEnum UDegree(int& d) const override { return Int(s_.degree[0], d); }
    DataReturnCodeEnum VDegree(int& d) const override { return Int(s_.degree[1], d); }
    DataReturnCodeEnum UKnotCount(int& n) const override {
        return Int(static_cast<int>(s_.knots[0].size()), n);
    }
    DataReturnCodeEnum VKnotCount(int& n) const override {
        return Int(static_cast<int>(s_.knots[1].size()), n);
    }
    DataReturnCodeEnum UControlPointCount(int& n) const override { return Int(s_.count[0], n); }
    DataReturnCodeEnum VControlPointCount(int& n) const override { return Int(s_.count[1], n); }
    DataReturnCodeEnum IsRational(bool& r) const override {
        r = s_.rational;
        return kDataSuccess;
    }
    DataReturnCodeEnum UKnot(int i, double& k) const override { return Knot(0, i, k); }
    DataReturnCodeEnum VKnot(int i, double& k) const override { return Knot(1, i, k); }
    DataReturnCodeEnum ControlPoint(int i, int j, double& x, double& y, double& z,
                                    double& w) const override {
        // Each step in i skips a whole row of v points. With counts 4 and 3, point (2, 1) starts
        // at (2 * 3 + 1) * 4 = 28. A negative index wraps around in the unsigned arithmetic, but k
        // is not used for access until the check below has turned such an index away.
        const std::size_t k = (static_cast<std::size_t>(i) * s_.count[1] + j) * 4;
        // The counts are derived from the knots and not from the points, so the last test is
        // needed as well: it catches a point list shorter than the knots call for.
        if (i < 0 || j < 0 || i >= s_.count[0] || j >= s_.count[1] || k + 4 > s_.points.size())
            return kDataNoObject;
        x = s_.points[k];
        y = s_.points[k + 1];
        z = s_.points[k + 2];
        w = s_.points[k + 3];
        return kDataSuccess;
    }
    DataReturnCodeEnum SurfaceForm(std::int64_t& form) const override {
        form = 0;
        return kDataSuccess;
    }
    DataReturnCodeEnum SurfaceFlags(std::int64_t& flags) const override {
        flags = 0;
        return kDataSuccess;
    }

private:
    // The counterpart of Give for integers; the double& of that overload cannot bind to an int.
    static DataReturnCodeEnum Int(int v, int& out) {
        out = v;
        return kDataSuccess;
    }
    // Shared by UKnot and VKnot, with dir 0 for u and 1 for v. An index outside the knots leaves k
    // untouched.
    DataReturnCodeEnum Knot(int dir, int i, double& k) const {
        if (i < 0 || static_cast<std::size_t>(i) >= s_.knots[dir].size())
            return kDataNoObject;
        k = s_.knots[dir][static_cast<std::size_t>(i)];
        return kDataSuccess;
    }
    Spline s_;
};

// The surface's values by its kind, read once; null for a kind that offers
// no form the host reads.
std::unique_ptr<ZEF::ISurfaceData> MakeSurface(const ZEF::IBaseData* face, std::int32_t number,
                                               const KSurface& surface) {
    // Gathers what every kind has in common first; the switch then adds the closed and periodic
    // flags before v is copied into the new object, so a flag set after that would be lost.
    SurfaceValues v;
    v.face = static_cast<std::uint32_t>(number);
    if (const xrchandle<KBoxUV> box = surface.GetParameterBox()) {
        const xrchandle<KPointUV> lo = box->GetMinPoint(), hi = box->GetMaxPoint();
        // Both corners are needed for an interval in each direction, so a box with one missing
        // corner counts as no box.
        v.hasBox = lo && hi;
        if (v.hasBox)
            v.box = ZEF::ParameterBox({lo->U(), hi->U()}, {lo->V(), hi->V()});
    }
    const std::int32_t type = surface.GetSurfaceType();
    // These defaults stand when the coordinate system or one of its axes is missing: the origin, z
    // upwards and x to the right.
    V3 origin, z{0.0, 0.0, 1.0}, x{1.0, 0.0, 0.0};
    // Type 9 is not asked for a coordinate system. It has no case in the switch and goes on to the
    // spline form, which uses none of these three values.
    if (type != 9)
        if (const xrchandle<KCsys> csys = surface.GetCsys()) {
            origin = Of(csys->GetOrigin());
            z = Of(csys->GetZAxis(), z);
            x = Of(csys->GetXAxis(), x);
        }
    // Puts a radius into the length of a direction: (1, 0, 0) with radius 5 gives (5, 0, 0), the
    // form in which BareCone expects its major axis.
    const auto scaled = [](V3 a, double r) { return V3{a.x * r, a.y * r, a.z * r}; };
    // The const is dropped just to call the cast functions; what they return is held as a pointer
    // to const and only read.
    KSurface* any = const_cast<KSurface*>(&surface);
    // The type number picks the case and the cast must then agree with it. If the cast fails, the
    // result is null and the spline form is not tried.
    switch (type) {
    // No cast is needed here, since a plane is fully described by the coordinate system read
    // above.
    case 0:
        return std::make_unique<BarePlane>(face, v, origin, z);
    case 1:
        if (const KCylinder* c = KCylinder::cast(any)) {
            // A cylinder closes around its axis, which is the u direction; v runs along the axis
            // and stays open.
            v.closed[0] = v.periodic[0] = true;
            return std::make_unique<BareCone>(face, v, origin, z, scaled(x, c->GetRadius()), 0.0);
        }
        return nullptr;
    case 2:
        if (const KCone* c = KCone::cast(any)) {
            // The reference circle at the far end of the parameter box.
            const double at = v.hasBox ? v.box.V().High() : 1.0;
            const double angle = c->GetHalfAngle();
            v.closed[0] = v.periodic[0] = true;
            // The centre moves along the axis by at, and the radius there is |tan(angle) * at|.
            // With the origin at zero, z = (0, 0, 1), a half angle of 45 degrees and v up to 3,
            // the centre is (0, 0, 3) and the radius 3. The absolute value keeps the major axis
            // from flipping when the angle or at is negative.
            return std::make_unique<BareCone>(
                face, v, V3{origin.x + z.x * at, origin.y + z.y * at, origin.z + z.z * at}, z,
                scaled(x, std::fabs(std::tan(angle) * at)), angle);
        }
        return nullptr;
    case 3:
        if (const KTorus* t = KTorus::cast(any)) {
            // A torus closes both ways in any case, while whether it is periodic is taken from the
            // toolkit for each direction.
            v.closed[0] = v.closed[1] = true;
            v.periodic[0] = t->GetUPeriodic() == 1;
            v.periodic[1] = t->GetVPeriodic() == 1;
            // With a major radius of 0 the tube's centre circle shrinks to a point and the surface
            // is a sphere. This has to be tested before a BareTorus is made; the comparison is
            // exact, so a tiny nonzero radius still gives a torus.
            if (t->GetMajorRadius() == 0.0)
                return std::make_unique<BareSphere>(face, v, origin, t->GetMinorRadius());
            return std::make_unique<BareTorus>(face, v, origin, z, t->GetMajorRadius(),
                                               t->GetMinorRadius());
        }
        return nullptr;
    default:
        break;
    }
    // Every type without a case of its own ends here. If the toolkit offers no spline form either,
    // the result is null and BareFace::Surface answers kDataNoObject.
    const xrchandle<KBsplsrf> form = surface.GetBsplineSurfaceForm();
    if (!form)
        return nullptr;
    Spline s;
    s.degree[0] = form->GetUDegree();
    s.degree[1] = form->GetVDegree();
    ReadReals(form->GetUKnots(), s.knots[0]);
    ReadReals(form->GetVKnots(), s.knots[1]);
    ReadPoints(form->GetControlPoints(), form->GetWeights(), s);
    // For a B-spline the number of control points is knots - degree - 1, so 10 knots of degree 3
    // give 6 points. The lower bound of 0 covers an empty knot list, which would otherwise give -4
    // for degree 3.
    s.count[0] = std::max(0, static_cast<int>(s.knots[0].size()) - s.degree[0] - 1);
    s.count[1] = std::max(0, static_cast<int>(s.knots[1].size()) - s.degree[1] - 1);
    v.periodic[0] = form->GetUPeriodic() == 1;
    v.periodic[1] = form->GetVPeriodic() == 1;
    return std::make_unique<BareNurbsSurface>(face, v, std::move(s));
}

// ---- Curves ------------------------------------------------------------------
struct CurveValues {
    // Numbers the curve's data id after the letter 'c': the edge's number in a solid, the caller's
    // number in a wire body.
    std::int32_t edge = 0;
    ZEF::Interval range;
    bool closed = false, periodic = false;
};

// The counterpart of BareSurface for curves: it answers the shared queries from a copy of the
// values, and the derived classes add the geometry.
template <class I> class BareCurve : public I {
public:
    BareCurve(const ZEF::IBaseData* owner, const CurveValues& v) : I(owner), v_(v) {}
    DataReturnCodeEnum DataId(ZEF::UTF8String& id, ZEF::UTF16String&) const override {
        return NumberedId('c', v_.edge, id);
    }
    DataReturnCodeEnum ParameterRange(ZEF::Interval& range) const override {
        range = v_.range;
        return kDataSuccess;
    }
    DataReturnCodeEnum IsClosed(bool& closed) const override {
        closed = v_.closed;
        return kDataSuccess;
    }
    DataReturnCodeEnum IsPeriodic(bool& periodic) const override {
        periodic = v_.periodic;
        return kDataSuccess;
    }

private:
    CurveValues v_;
};

// A straight segment offered through the polyline interface, with its two end points as the only
// points.
class BareLine final : public BareCurve<ZEF::IPolyLineData> {
public:
    // The direction is the full difference and is not normalised: from (1, 0, 0) to (4, 0, 0) it
    // is (3, 0, 0). This fits the range 0 to 1 that MakeCurve sets, as start + t * direction
    // reaches the end point at t = 1.
    BareLine(const ZEF::IBaseData* owner, const CurveValues& v, V3 a, V3 b)
        : BareCurve(owner, v), points_{a, b}, direction_{b.x - a.x, b.y - a.y, b.z - a.z} {}
    DataReturnCodeEnum PolyLineFlag(bool& flag) const override {
        flag = false;
        return kDataSuccess;
    }
    DataReturnCodeEnum PointCount(int& count) const override {
        count = 2;
        return kDataSuccess;
    }
    DataReturnCodeEnum Point(int i, double& x, double& y, double& z) const override {
        return i == 0 || i == 1 ? Give(points_[i], x, y, z) : kDataNoObject;
    }
    DataReturnCodeEnum Direction(int i, double& x, double& y, double& z) const override {
        // There is one segment, so both valid indices give the same direction.
        return i == 0 || i == 1 ? Give(direction_, x, y, z) : kDataNoObject;
    }

private:
    V3 points_[2], direction_;
};

// Stands for circular arcs as well as ellipses; for an arc the ratio is 1. The major axis carries
// the major radius as its length, and the minor radius follows as that length times the ratio.
class BareEllipse final : public BareCurve<ZEF::IEllipseData> {
public:
    BareEllipse(const ZEF::IBaseData* owner, const CurveValues& v, V3 centre, V3 normal, V3 major,
                double ratio)
        : BareCurve(owner, v), centre_(centre), normal_(normal), major_(major), ratio_(ratio) {}
    DataReturnCodeEnum Center(double& x, double& y, double& z) const override {
        return Give(centre_, x, y, z);
    }
    DataReturnCodeEnum Normal(double& x, double& y, double& z) const override {
        return Give(normal_, x, y, z);
    }
    DataReturnCodeEnum MajorAxis(double& x, double& y, double& z) const override {
        return Give(major_, x, y, z);
    }
    DataReturnCodeEnum RadiusRatio(double& ratio) const override { return Give(ratio_, ratio); }

private:
    V3 centre_, normal_, major_;
    double ratio_;
};

// Uses the u half of Spline for its degree and knots.
class BareNurbsCurve final : public BareCurve<ZEF::INurbsCurveData> {
public:
    BareNurbsCurve(const ZEF::IBaseData* owner, const CurveValues& v, Spline s)
        : BareCurve(owner, v), s_(std::move(s)) {}
    DataReturnCodeEnum Degree(int& d) const override {
        d = s_.degree[0];
        return kDataSuccess;
    }
    DataReturnCodeEnum KnotCount(int& n) const override {
        n = static_cast<int>(s_.knots[0].size());
        return kDataSuccess;
    }
    DataReturnCodeEnum ControlPointCount(int& n) const override {
        // Counted from the stored points, four doubles each, because SplineCurve does not fill
        // count: 20 doubles mean 5 points.
        n = static_cast<int>(s_.points.size() / 4);
        return kDataSuccess;
    }
    DataReturnCodeEnum IsRational(bool& r) const override {
        r = s_.rational;
        return kDataSuccess;
    }
    DataReturnCodeEnum Knot(int i, double& k) const override {
        if (i < 0 || static_cast<std::size_t>(i) >= s_.knots[0].size())
            return kDataNoObject;
        k = s_.knots[0][static_cast<std::size_t>(i)];
        return kDataSuccess;
    }
    DataReturnCodeEnum ControlPoint(int i, double& x, double& y, double& z,
                                    double& w) const override {
        const std::size_t k = static_cast<std::size_t>(i) * 4;
        // The sign is tested first, since a negative i has wrapped to a huge k by now. On failure
        // none of the four outputs is written.
        if (i < 0 || k + 4 > s_.points.size())
            return kDataNoObject;
        x = s_.points[k];
        y = s_.points[k + 1];
        z = s_.points[k + 2];
        w = s_.points[k + 3];
        return kDataSuccess;
    }
    DataReturnCodeEnum ExtraValueA(double& v) const override { return Give(0.0, v); }
    DataReturnCodeEnum ExtraValueB(double& v) const override { return Give(0.0, v); }

private:
    Spline s_;
};

// The common end of all spline paths in MakeCurve. A null spline gives a null curve, which
// BareEdge::Curve reports as kDataNoObject.
std::unique_ptr<ZEF::ICurveData> SplineCurve(const ZEF::IBaseData* edge, const CurveValues& v,
                                             const xrchandle<KBspline>& b) {
    if (!b)
        return nullptr;
    Spline s;
    s.degree[0] = b->GetDegree();
    ReadReals(b->GetKnots(), s.knots[0]);
    ReadPoints(b->GetControlPoints(), b->GetWeights(), s);
    return std::make_unique<BareNurbsCurve>(edge, v, std::move(s));
}

std::unique_ptr<ZEF::ICurveData> MakeCurve(const ZEF::IBaseData* owner, std::int32_t number,
                                           const KEdge* edge, const KCurve& curve) {
    // The kinds are tried from the simplest to the most general: line, arc, ellipse, existing
    // spline and finally a spline form requested from the toolkit.
    CurveValues v;
    v.edge = number;
    v.periodic = curve.GetPeriodicFlag() == 1;
    KCurve* any = const_cast<KCurve*>(&curve);
    // Builds arcs and ellipses alike. A missing coordinate system or axis falls back to the same
    // defaults as in MakeSurface.
    const auto conic = [&](const xrchandle<KCsys>& csys, double major, double minor, double from,
                           double to) -> std::unique_ptr<ZEF::ICurveData> {
        // v is captured by reference and copied into the ellipse below, so the range must be set
        // before that object is made.
        v.range = ZEF::Interval(from, to);
        const V3 o = csys ? Of(csys->GetOrigin()) : V3{};
        const V3 n = csys ? Of(csys->GetZAxis(), {0.0, 0.0, 1.0}) : V3{0.0, 0.0, 1.0};
        const V3 x = csys ? Of(csys->GetXAxis(), {1.0, 0.0, 0.0}) : V3{1.0, 0.0, 0.0};
        // Major 4 and minor 2 along x = (1, 0, 0) give the axis (4, 0, 0) and the ratio 0.5. A
        // major radius of 0 gives the ratio 0 instead of a division by zero.
        return std::make_unique<BareEllipse>(owner, v, o, n,
                                             V3{x.x * major, x.y * major, x.z * major},
                                             major != 0.0 ? minor / major : 0.0);
    };
    if (const KLine* line = KLine::cast(any)) {
        v.range = ZEF::Interval(0.0, 1.0);
        return std::make_unique<BareLine>(owner, v, Of(line->GetStartPoint()),
                                          Of(line->GetEndPoint()));
    }
    // An arc passes its radius as both major and minor, so its ratio comes out as 1.
    if (const KArc* arc = KArc::cast(any))
        return conic(arc->GetCsys(), arc->GetRadius(), arc->GetRadius(), arc->GetStartParameter(),
                     arc->GetEndParameter());
    if (const KEllipse* e = KEllipse::cast(any))
        return conic(e->GetCsys(), e->GetMajorRadius(), e->GetMinorRadius(), e->GetStartParameter(),
                     e->GetEndParameter());
    // A curve that is a spline already is read directly, without asking the toolkit for another
    // spline form.
    if (KBspline* b = KBspline::cast(any))
        return SplineCurve(owner, v, xrchandle<KBspline>::attach(b));
    // For type 9 the spline form comes from the edge and not from the curve. A wire body has no
    // toolkit edge and passes null, so its curve is asked itself in the last line.
    if (curve.GetCurveType() == 9 && edge)
        return SplineCurve(owner, v, edge->GetBsplineForm(0.0, 1.0));
    return SplineCurve(owner, v, curve.GetBsplineForm(0.0, 1.0));
}

// ---- Topology ----------------------------------------------------------------
class BareVertex final : public ZEF::IVertexData {
public:
    // The id is the running number that BareBody::Vertex assigns, not one from the toolkit.
    BareVertex(const ZEF::IBaseData* owner, V3 p, int id) : IVertexData(owner), p_(p), id_(id) {}
    DataReturnCodeEnum DataId(ZEF::UTF8String& id, ZEF::UTF16String&) const override {
        return NumberedId('v', id_, id);
    }
    DataReturnCodeEnum Point(double& x, double& y, double& z) const override {
        return Give(p_, x, y, z);
    }
    int VertexId() const override { return id_; }

private:
    V3 p_;
    int id_;
};

// Holds its curve, but merely points to its end vertices, which the body owns because several
// edges can meet in one.
class BareEdge final : public ZEF::IEdgeData {
public:
    BareEdge(const ZEF::IBaseData* owner, int id) : IEdgeData(owner), id_(id) {}
    DataReturnCodeEnum DataId(ZEF::UTF8String& id, ZEF::UTF16String&) const override {
        return NumberedId('e', id_, id);
    }
    DataReturnCodeEnum StartVertex(ZEF::IVertexData*& v) const override { return End(start, v); }
    DataReturnCodeEnum EndVertex(ZEF::IVertexData*& v) const override { return End(end, v); }
    DataReturnCodeEnum Curve(ZEF::ICurveData*& c) const override {
        c = curve.get();
        return c ? kDataSuccess : kDataNoObject;
    }
    int EdgeId() const override { return id_; }

    // Both stay null for the edge of a wire body and for an edge without geometry or end point;
    // the getters then answer kDataNoObject.
    BareVertex* start = nullptr;
    BareVertex* end = nullptr;
    std::unique_ptr<ZEF::ICurveData> curve;

private:
    static DataReturnCodeEnum End(BareVertex* at, ZEF::IVertexData*& v) {
        v = at;
        return at ? kDataSuccess : kDataNoObject;
    }
    int id_;
};

// One use of an edge by a loop or a wire. The edge is borrowed: in a solid the body owns it, since
// the coedges of neighbouring faces point to the same one, and in a wire body the wire does.
class BareCoEdge final : public ZEF::ICoEdgeData {
public:
    BareCoEdge(const ZEF::IBaseData* owner, BareEdge* edge, bool sense)
        : ICoEdgeData(owner), edge_(edge), sense_(sense) {}
    DataReturnCodeEnum Edge(ZEF::IEdgeData*& edge) const override {
        edge = edge_;
        return edge_ ? kDataSuccess : kDataNoObject;
    }
    bool Sense() const override { return sense_; }

private:
    BareEdge* edge_;
    bool sense_;
};

template <class T>
DataReturnCodeEnum At(const std::vector<std::unique_ptr<T>>& items, int i, T*& out) {
    // Shared by the indexed getters. A bad index leaves out untouched, so callers start it as
    // null; the item itself stays owned by the vector.
    if (i < 0 || static_cast<std::size_t>(i) >= items.size())
        return kDataNoObject;
    out = items[static_cast<std::size_t>(i)].get();
    return kDataSuccess;
}
template <class T> DataReturnCodeEnum CountOf(const std::vector<T>& items, int& count) {
    count = static_cast<int>(items.size());
    return kDataSuccess;
}

class BareLoop final : public ZEF::ILoopData {
public:
    using ILoopData::ILoopData;
    DataReturnCodeEnum CoEdgeCount(int& n) const override { return CountOf(coedges, n); }
    DataReturnCodeEnum CoEdge(int i, ZEF::ICoEdgeData*& c) const override {
        // At needs a reference to a pointer of the vector's own type, and the host's interface
        // pointer cannot bind to that. The result therefore goes through a local variable, which
        // also leaves c null when the index is bad.
        BareCoEdge* found = nullptr;
        const DataReturnCodeEnum rc = At(coedges, i, found);
        c = found;
        return rc;
    }
    bool IsOuter() const override { return outer; }

    std::vector<std::unique_ptr<BareCoEdge>> coedges;
    // Set by BareBody::Face for the loop at the head of the toolkit's list.
    bool outer = false;
};

// Owns its loops and its surface; BareBody::Face fills both right after construction.
class BareFace final : public ZEF::IFaceData {
public:
    BareFace(const ZEF::IBaseData* owner, int id, bool sense)
        : IFaceData(owner), id_(id), sense_(sense) {}
    DataReturnCodeEnum DataId(ZEF::UTF8String& id, ZEF::UTF16String&) const override {
        return NumberedId('f', id_, id);
    }
    DataReturnCodeEnum Loop(int i, ZEF::ILoopData*& l) const override {
        BareLoop* found = nullptr;
        const DataReturnCodeEnum rc = At(loops, i, found);
        l = found;
        return rc;
    }
    DataReturnCodeEnum Surface(ZEF::ISurfaceData*& s) const override {
        s = surface.get();
        // Null when the toolkit face has no surface or when MakeSurface knows no form for it.
        return s ? kDataSuccess : kDataNoObject;
    }
    bool Sense() const override { return sense_; }
    DataReturnCodeEnum LoopCount(int& n) const override { return CountOf(loops, n); }

    std::vector<std::unique_ptr<BareLoop>> loops;
    std::unique_ptr<ZEF::ISurfaceData> surface;

private:
    int id_;
    bool sense_;
};

// A wire of exactly one coedge. AddWire must fill number, edge and coedge after construction, as
// the inherited constructor takes just the owner.
class BareWire final : public ZEF::IWireData {
public:
    using IWireData::IWireData;
    DataReturnCodeEnum DataId(ZEF::UTF8String& id, ZEF::UTF16String&) const override {
        return NumberedId('w', number, id);
    }
    DataReturnCodeEnum CoEdgeCount(int& n) const override {
        n = 1;
        return kDataSuccess;
    }
    DataReturnCodeEnum CoEdge(int i, ZEF::ICoEdgeData*& c) const override {
        c = i == 0 ? coedge.get() : nullptr;
        return c ? kDataSuccess : kDataNoObject;
    }

    std::int32_t number = 0;
    // The wire owns this edge itself, unlike the edges of faces, because no other coedge uses it.
    std::unique_ptr<BareEdge> edge;
    std::unique_ptr<BareCoEdge> coedge;
};

// Holds faces when made by BareBody::Add and wires when made by AddWire; the other list stays
// empty.
class BareShell final : public ZEF::IShellData {
public:
    using IShellData::IShellData;
    DataReturnCodeEnum WireCount(int& n) const override { return CountOf(wires, n); }
    DataReturnCodeEnum Wire(int i, ZEF::IWireData*& w) const override {
        BareWire* found = nullptr;
        const DataReturnCodeEnum rc = At(wires, i, found);
        w = found;
        return rc;
    }
    DataReturnCodeEnum FaceCount(int& n) const override { return CountOf(faces, n); }
    DataReturnCodeEnum Face(int i, ZEF::IFaceData*& f) const override {
        BareFace* found = nullptr;
        const DataReturnCodeEnum rc = At(faces, i, found);
        f = found;
        return rc;
    }

    std::vector<std::unique_ptr<BareFace>> faces;
    std::vector<std::unique_ptr<BareWire>> wires;
};

// Reports one shell without looking, so whoever makes a lump must give it its shell, as Add and
// AddWire do at once.
class BareLump final : public ZEF::ILumpData {
public:
    using ILumpData::ILumpData;
    DataReturnCodeEnum ShellCount(int& n) const override {
        n = 1;
        return kDataSuccess;
    }
    DataReturnCodeEnum Shell(int i, ZEF::IShellData*& s) const override {
        s = i == 0 ? shell.get() : nullptr;
        return s ? kDataSuccess : kDataNoObject;
    }

    std::unique_ptr<BareShell> shell;
};

// The root of the tree, without an owner of its own. It is filled by Add, once per toolkit body,
// or by AddWire, and keeps the edges and vertices that the faces below share.
class BareBody final : public ZEF::IBodyData {
public:
    explicit BareBody(std::string id) : IBodyData(nullptr), id_(std::move(id)) {}
    DataReturnCodeEnum DataId(ZEF::UTF8String& id, ZEF::UTF16String&) const override {
        id = id_;
        return kDataSuccess;
    }
    DataReturnCodeEnum LumpCount(int& n) const override { return CountOf(lumps, n); }
    DataReturnCodeEnum Lump(int i, ZEF::ILumpData*& l) const override {
        BareLump* found = nullptr;
        const DataReturnCodeEnum rc = At(lumps, i, found);
        l = found;
        return rc;
    }

    // One walk of the toolkit's body: each face, loop and surface value
    // once, each edge and its curve and each end point once.
    void Add(const KBody& body) {
        lumps.push_back(std::make_unique<BareLump>(this));
        // The lump lives on the heap behind a unique_ptr, so this reference, and the owner pointer
        // given to the shell, stay valid when the vector grows with later calls.
        BareLump& lump = *lumps.back();
        lump.shell = std::make_unique<BareShell>(&lump);
        BareShell& shell = *lump.shell;
        const xrchandle<KList> faces = body.GetFaceContainer();
        const std::int32_t count = faces ? faces->GetCount() : 0;
        shell.faces.reserve(static_cast<std::size_t>(count));
        for (std::int32_t f = 0; f < count; ++f) {
            const KFace* face = KFace::cast(faces->GetItem(f));
            // An entry that is not a KFace is skipped, so the shell may hold fewer faces than were
            // reserved.
            if (face)
                shell.faces.push_back(Face(*face, shell));
        }
    }

    // A wire body's one lump, shell, wire, coedge and edge along the curve.
    void AddWire(const KCurve& curve, std::int32_t number) {
        lumps.push_back(std::make_unique<BareLump>(this));
        BareLump& lump = *lumps.back();
        lump.shell = std::make_unique<BareShell>(&lump);
        lump.shell->wires.push_back(std::make_unique<BareWire>(lump.shell.get()));
        BareWire& wire = *lump.shell->wires.back();
        wire.number = number;
        // The edge comes before its curve and the coedge, since the curve takes it as owner and
        // the coedge points to it.
        wire.edge = std::make_unique<BareEdge>(&wire, number);
        // The null stands for the toolkit edge, which a lone curve does not have. The end vertices
        // are not set either.
        wire.edge->curve = MakeCurve(wire.edge.get(), number, nullptr, curve);
        wire.coedge = std::make_unique<BareCoEdge>(&wire, wire.edge.get(), true);
    }

    std::vector<std::unique_ptr<BareLump>> lumps;

private:
    std::unique_ptr<BareFace> Face(const KFace& face, const BareShell& shell) {
        const std::int32_t number = face.GetId();
        // Any nonzero sense from the toolkit counts as true. The face is made first because its
        // surface and loops need it as their owner.
        auto made = std::make_unique<BareFace>(&shell, number, face.GetSense() != 0);
        if (const xrchandle<KSurface> surface = face.GetSurface())
            made->surface = MakeSurface(made.get(), number, *surface);
        const xrchandle<KList> loops = face.GetLoops();
        const std::int32_t count = loops ? loops->GetCount() : 0;
        made->loops.reserve(static_cast<std::size_t>(count));
        for (std::int32_t l = 0; l < count; ++l) {
            const KLoop* loop = KLoop::cast(loops->GetItem(l));
            if (!loop)
                continue;
            auto bare = std::make_unique<BareLoop>(made.get());
            // The toolkit's first loop is taken as the outer one and the rest as holes; the
            // geometry is not examined.
            bare->outer = l == 0;
            const xrchandle<KList> edges = loop->GetLoopEdges();
            const std::int32_t n = edges ? edges->GetCount() : 0;
            bare->coedges.reserve(static_cast<std::size_t>(n));
            for (std::int32_t e = 0; e < n; ++e) {
                const KEdge* edge = KEdge::cast(edges->GetItem(e));
                if (!edge)
                    continue;
                // An edge keeps one orientation per adjacent face. If its face 0 is this one, side
                // 0 is asked, otherwise side 1: for an edge between A and B with A as face 0, the
                // walk over A reads side 0 and the walk over B side 1. Faces are compared by
                // address.
                const xrchandle<KFace> first = edge->GetFace(0);
                const bool sense = edge->GetOrientation(first.get() == &face ? 0 : 1) != 0;
                // Edge gives back the edge made earlier if a neighbouring face has already met it,
                // so both coedges end up on the same object.
                bare->coedges.push_back(
                    std::make_unique<BareCoEdge>(bare.get(), Edge(*edge), sense));
            }
            made->loops.push_back(std::move(bare));
        }
        return made;
    }

    BareEdge* Edge(const KEdge& edge) {
        // The lookup inserts a null entry for a new edge, and filling known below also fills the
        // map. The reference stays valid, as an unordered_map does not move its elements when it
        // grows. Edges are matched by the address of the KEdge, not by their number.
        BareEdge*& known = edgeOf_[&edge];
        if (known)
            return known;
        const std::int32_t number = edge.GetId();
        // The body is the owner, not the loop that happens to meet the edge first, because other
        // loops will use it too.
        edges_.push_back(std::make_unique<BareEdge>(this, number));
        known = edges_.back().get();
        if (const xrchandle<KEdgeGeometry> geometry = edge.GetGeometry()) {
            // The end points are taken at parameters 0 and 1 of the edge's geometry; a null point
            // leaves that end without a vertex.
            known->start = Vertex(geometry->GetPointAtParameter(0.0));
            known->end = Vertex(geometry->GetPointAtParameter(1.0));
            if (const xrchandle<KCurve> curve = geometry->GetCurve())
                known->curve = MakeCurve(known, number, &edge, *curve);
        }
        return known;
    }

    BareVertex* Vertex(const xrchandle<KPoint3D>& point) {
        if (!point)
            return nullptr;
        // Vertices are shared when the toolkit returns the same point object. Coordinates are not
        // compared, so two objects at the same place give two vertices.
        BareVertex*& known = vertexOf_[point.get()];
        if (!known) {
            // The number is worked out before push_back adds the element, so the first vertex gets
            // 1, the second 2, and so on across all bodies added.
            vertices_.push_back(std::make_unique<BareVertex>(
                this, Of(point), static_cast<int>(vertices_.size()) + 1));
            known = vertices_.back().get();
        }
        return known;
    }

    std::string id_;
    std::vector<std::unique_ptr<BareEdge>> edges_;
    std::vector<std::unique_ptr<BareVertex>> vertices_;
    // Both maps last across calls of Add, so an edge or point that comes up again in a later body
    // of the list is found here. They hold borrowed pointers into the two vectors above.
    std::unordered_map<const KEdge*, BareEdge*> edgeOf_;
    std::unordered_map<const KPoint3D*, BareVertex*> vertexOf_;
};

} // namespace

// Gives a body even when the curve has no form that can be read; its edge then answers
// kDataNoObject for the curve.
std::unique_ptr<ZEF::IBodyData> MakeBareWireBody(const KCurve& curve, std::int32_t number,
                                                 const std::string& id) {
    auto body = std::make_unique<BareBody>(id);
    body->AddWire(curve, number);
    return body;
}

std::unique_ptr<ZEF::IBodyData> MakeBareBody(const xrchandle<KBodyList>& bodies,
                                             const std::string& id) {
    auto body = std::make_unique<BareBody>(id);
    // A null list counts as empty and gives a body without lumps, not a null pointer. Otherwise
    // each non-null entry becomes one lump, in the order of the list.
    const std::int32_t count = bodies ? bodies->GetCount() : 0;
    for (std::int32_t i = 0; i < count; ++i)
        if (const xrchandle<KBody> entry = bodies->GetItem(i))
            body->Add(*entry);
    return body;
}

} // namespace zefbench
