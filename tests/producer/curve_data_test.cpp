// Curve data built over toolkit curves made directly: the curve factory's
// dispatch, data ids, arcs and ellipses, NURBS curves and polylines, the
// toolkit errors that pass through them and the handles they release.
#include "brep/arc_data.h"
#include "brep/curve_data.h"
#include "brep/nurb_curve_data.h"
#include "brep/polyline_data.h"
#include "granite/stub_curves.h"
#include "support/stand_in.h"
#include "support/toolkit_lock.h"
#include "zef/util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using gstub::CurveKind;
using gstub::CurveSpec;
using ZEF::DataReturnCodeEnum;
using ZEF::ICurveData;
using ZEF::Interval;
using ZEF::UTF16String;
using ZEF::UTF8String;

// Across these tests kNone and kNotAvailable are checked together with the output arguments,
// because a query that finds nothing still has a defined effect on its outputs: some are set to
// defaults and others are left as they were.
constexpr DataReturnCodeEnum kOk = ZEF::kDataSuccess;
constexpr DataReturnCodeEnum kNone = ZEF::kDataNoObject;
constexpr DataReturnCodeEnum kNotAvailable = ZEF::kDataNotAvailable;

CurveSpec Line(std::int32_t id, gstub::Point3 a, gstub::Point3 b) {
    CurveSpec s;
    s.id = id;
    s.kind = CurveKind::Line;
    s.start = a;
    s.end = b;
    return s;
}

gstub::CsysSpec Frame(gstub::Point3 origin, gstub::Point3 z, gstub::Point3 x) {
    return gstub::CsysSpec{origin, z, x};
}

// The parameter bounds are fixed, and ArcsAndEllipses expects exactly Interval(0.25, 2.5) for
// arcs, so changing them here breaks that table. Passing std::nullopt as the frame makes an arc
// with no coordinate system at all, which differs from passing a CsysSpec whose parts are empty.
CurveSpec Arc(std::int32_t id, double radius, std::optional<gstub::CsysSpec> frame) {
    CurveSpec s;
    s.id = id;
    s.kind = CurveKind::Arc;
    s.radius = radius;
    s.csys = frame;
    s.startParameter = 0.25;
    s.endParameter = 2.5;
    return s;
}

// The bounds -1.0 and 1.5 differ from those in Arc, so a range read from the wrong kind of curve
// would show. As with Arc, the table in ArcsAndEllipses repeats these numbers.
CurveSpec Ellipse(std::int32_t id, double major, double minor,
                  std::optional<gstub::CsysSpec> frame) {
    CurveSpec s;
    s.id = id;
    s.kind = CurveKind::Ellipse;
    s.majorRadius = major;
    s.minorRadius = minor;
    s.csys = frame;
    s.startParameter = -1.0;
    s.endParameter = 1.5;
    return s;
}

// Knots, points and weights can each be absent, which is not the same as present but empty; both
// states of the knots are tested. An argument written as {} becomes an empty optional, so it means
// absent. A single point inside the list can be missing too.
CurveSpec Spline(std::int32_t id, std::int32_t degree, std::optional<std::vector<double>> knots,
                 std::optional<std::vector<std::optional<gstub::Point3>>> points,
                 std::optional<std::vector<double>> weights) {
    CurveSpec s;
    s.id = id;
    s.kind = CurveKind::Bspline;
    s.spline = gstub::SplineSpec{degree, std::move(knots), std::move(points), std::move(weights)};
    return s;
}

// Knots and points are the same for any degree, so the degree works purely as a marker: a test
// that reads back 6 knows the data came from the form built with 6.
std::shared_ptr<const CurveSpec> Form(std::int32_t degree) {
    return std::make_shared<CurveSpec>(Spline(
        0, degree, std::vector<double>{0, 0, 1, 1},
        std::vector<std::optional<gstub::Point3>>{gstub::Point3{0, 0, 0}, gstub::Point3{1, 0, 0}},
        std::nullopt));
}

// Describes a curve by bare type code, with no geometry of its own beyond the optional B-spline
// form. A null form stands for a curve that has none to give.
CurveSpec Other(std::int32_t id, std::int32_t typeCode, std::shared_ptr<const CurveSpec> form) {
    CurveSpec s;
    s.id = id;
    s.typeCode = typeCode;
    s.bsplineForm = std::move(form);
    return s;
}

// What a factory call built, by specific interface; "none" for nothing.
std::string KindOf(const ICurveData* curve) {
    if (!curve)
        return "none";
    if (dynamic_cast<const GrPolylineData*>(curve))
        return "polyline";
    if (dynamic_cast<const GrArcData*>(curve))
        return "arc";
    if (dynamic_cast<const GrNurbCurveData*>(curve))
        return "nurbs";
    return "other";
}

class CurveData : public zeftest::StandInTest {};

// The factory by type code, with and without an edge: which data object it
// builds, from which toolkit object, and nothing else held afterwards.
TEST_F(CurveData, FactoryDispatch) {
    // Each row names a set of curves, whether an edge goes along, and the expected outcome. Where
    // kind is "none", the degree is not looked at.
    struct Case {
        const char* name;
        std::vector<CurveSpec> curves; // the first is the one handed to the factory
        bool edge;
        const char* kind;
        // A negative value means that Degree must return kNone and write 0, as for the type 3
        // curve that has no form: data is still built, but there is no spline behind it.
        int degree;        // of the NURBS data built: tells which form it came from
        bool consultsHook; // the assertion hook is asked
    };
    // Members are given by curve id and refer to other curves of the same set. The optional layers
    // allow three different failures: no member list, an empty list, and a list whose first entry
    // is empty.
    auto composite = [](std::optional<std::vector<std::optional<std::int32_t>>> members) {
        CurveSpec s;
        s.id = 70;
        s.kind = CurveKind::Composite;
        s.members = std::move(members);
        return s;
    };
    // The degrees show which form was used. The composite has members with forms of degree 2 and 5
    // and must give 2, so the first member counts. Type 9 carries a form of degree 2 but must give
    // 6, the edge's, while type 4 with the same edge keeps its own 4. Type 9 without an edge
    // builds nothing and stays silent, whereas types 10 and -1 build nothing and consult the hook.
    const std::vector<Case> cases = {
        {"line", {Line(10, {0, 0, 0}, {1, 0, 0})}, false, "polyline", 0, false},
        {"arc", {Arc(11, 5, std::nullopt)}, false, "arc", 0, false},
        {"ellipse", {Ellipse(12, 4, 2, std::nullopt)}, false, "arc", 0, false},
        {"type 3", {Other(13, 3, Form(3))}, false, "nurbs", 3, false},
        {"type 4", {Other(14, 4, Form(4))}, true, "nurbs", 4, false},
        {"type 5", {Other(15, 5, Form(5))}, false, "nurbs", 5, false},
        {"type 8", {Other(18, 8, Form(2))}, false, "nurbs", 2, false},
        {"type 3 without a form", {Other(13, 3, nullptr)}, false, "nurbs", -1, false},
        {"bspline",
         {Spline(16, 7, std::vector<double>{0, 1}, std::nullopt, std::nullopt)},
         false,
         "nurbs",
         7,
         false},
        {"composite of several members",
         {composite(std::vector<std::optional<std::int32_t>>{71, 72}), Other(71, 3, Form(2)),
          Other(72, 3, Form(5))},
         false,
         "nurbs",
         2,
         true},
        {"composite without members", {composite(std::nullopt)}, false, "none", 0, true},
        {"composite with an empty member list",
         {composite(std::vector<std::optional<std::int32_t>>{})},
         false,
         "none",
         0,
         true},
        {"composite whose first member is empty",
         {composite(std::vector<std::optional<std::int32_t>>{std::nullopt, 72}),
          Other(72, 3, Form(5))},
         false,
         "none",
         0,
         true},
        {"type 9 with an edge", {Other(19, 9, Form(2))}, true, "nurbs", 6, false},
        {"type 9 without an edge", {Other(19, 9, Form(2))}, false, "none", 0, false},
        {"type 10", {Other(20, 10, Form(2))}, true, "none", 0, true},
        {"type -1", {Other(21, -1, Form(2))}, true, "none", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the case makes any curve or edge, so that the comparison after the inner
        // block sees only what this case added.
        const auto references = gstub::GetCounters().callerReferences;
        {
            auto curves = gstub::MakeCurves(c.curves);
            xrchandle<KCurve> curve = curves.at(c.curves.front().id);
            // Dropping the container leaves the test holding just the curve under test. The
            // members of a composite then have to be reached through the composite itself.
            curves.clear();
            // The handle stays null unless the case asks for an edge. The edge's form has degree
            // 6, which no curve in the table uses, so it cannot be mistaken for a curve's own
            // form.
            xrchandle<KEdge> edge;
            if (c.edge)
                edge = gstub::MakeEdge({29, Form(6)});
            // A made-up address that is never dereferenced. Starting from null could not tell an
            // output the factory left alone from one it set to null, and leaving it alone is the
            // rule when nothing is built.
            ICurveData* const untouched = reinterpret_cast<ICurveData*>(0x10);
            ICurveData* out = untouched;
            const auto hook = ZEF::AssertOption::ConsultCount();
            // Declared before the built object and therefore destroyed after it, so the owner
            // pointer kept by the data stays valid for the object's whole life.
            const ZEF::IBaseData owner(nullptr);
            GrCreateCurveData(std::move(curve), &owner, out, std::move(edge));
            // std::move by itself changes nothing, so a null handle here shows that the call
            // really took the reference over, also when it built nothing.
            EXPECT_TRUE(curve.isNull());
            EXPECT_TRUE(edge.isNull());
            EXPECT_EQ(ZEF::AssertOption::ConsultCount() > hook, c.consultsHook);
            // The marker address must not reach the smart pointer, which would try to delete it,
            // so it is turned into null first.
            const std::unique_ptr<ICurveData> built(out == untouched ? nullptr : out);
            if (std::string(c.kind) == "none") {
                EXPECT_EQ(out, untouched);
                continue;
            }
            EXPECT_EQ(KindOf(built.get()), c.kind);
            // ICurveData does not offer the owner here, so the object is cast across to its other
            // base, IBaseData. The check compares addresses: the very owner passed in must come
            // back.
            EXPECT_EQ(dynamic_cast<const ZEF::IBaseData*>(built.get())->Owner(), &owner);
            if (auto* nurbs = dynamic_cast<const GrNurbCurveData*>(built.get())) {
                int degree = 0;
                EXPECT_EQ(nurbs->Degree(degree), c.degree < 0 ? kNone : kOk);
                EXPECT_EQ(degree, c.degree < 0 ? 0 : c.degree);
            }
        }
        // The inner block has ended, so the built object and the test's own handles are gone. A
        // difference now means a reference that the factory or the data object failed to give
        // back.
        EXPECT_EQ(gstub::GetCounters().callerReferences, references) << "references balanced";
    }
}

// Covers the two sources a form can come from: the curve itself for type 3 and the edge for type
// 9. Both requests must use the range 0 to 1.
TEST_F(CurveData, FactoryAsksBsplineFormsOfTheUnitRange) {
    ICurveData* out = nullptr;
    GrCreateCurveData(gstub::MakeCurve(Other(13, 3, Form(3))), nullptr, out, xrchandle<KEdge>());
    delete out;
    out = nullptr;
    GrCreateCurveData(gstub::MakeCurve(Other(19, 9, nullptr)), nullptr, out,
                      gstub::MakeEdge({29, Form(6)}));
    delete out;
    // One request comes from the type 3 curve and one from the edge. A third would mean that the
    // factory also asked the type 9 curve, whose form is not the one it uses.
    EXPECT_EQ(gstub::CountCalls("GetBsplineForm"), 2u);
    for (const std::string& entry : gstub::CallLog()) {
        if (entry.rfind("GetBsplineForm", 0) == 0) {
            EXPECT_EQ(entry, "GetBsplineForm(0,1)");
        }
    }
}

// A toolkit error inside the factory passes to the caller with nothing
// built, the lock free and every handle released.
TEST_F(CurveData, FactoryErrorsPassOut) {
    // The op field names the toolkit call that is made to fail, so each row breaks the factory at
    // a different step. The three GetBsplineForm rows reach the call through the curve, a
    // composite's member and the edge.
    struct Case {
        const char* name;
        const char* op;
        std::vector<CurveSpec> curves;
        bool edge;
    };
    CurveSpec composite;
    composite.id = 70;
    composite.kind = CurveKind::Composite;
    composite.members = std::vector<std::optional<std::int32_t>>{71};
    const std::vector<Case> cases = {
        {"curve form", "GetBsplineForm", {Other(13, 3, Form(3))}, false},
        {"member form", "GetBsplineForm", {composite, Other(71, 3, Form(2))}, false},
        {"edge form", "GetBsplineForm", {Other(19, 9, Form(2))}, true},
        {"type code", "GetCurveType", {Line(10, {0, 0, 0}, {1, 0, 0})}, false},
        {"arc frame", "GetCsys", {Arc(11, 5, Frame({0, 0, 0}, {0, 0, 1}, {1, 0, 0}))}, false},
        {"spline knots", "GetKnots", {Spline(16, 3, std::vector<double>{0, 1}, {}, {})}, false},
        {"member list", "GetMembers", {composite, Other(71, 3, Form(2))}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto curves = gstub::MakeCurves(c.curves);
        xrchandle<KCurve> curve = curves.at(c.curves.front().id);
        curves.clear();
        xrchandle<KEdge> edge = c.edge ? gstub::MakeEdge({29, Form(6)}) : xrchandle<KEdge>();
        // Armed once the curves and the edge exist, so that the failure falls into the factory
        // call and not into the setup.
        gstub::FailWithKernelError(c.op, 10001);
        ICurveData* out = nullptr;
        // Starts after the setup, so the releases made while building the case are not counted.
        zeftest::ReleaseWatch watch;
        bool thrown = false;
        try {
            GrCreateCurveData(std::move(curve), nullptr, out, std::move(edge));
        } catch (xthrowable* error) {
            thrown = true;
            xrcunirelease(error);
        }
        EXPECT_TRUE(thrown);
        EXPECT_EQ(out, nullptr);
        EXPECT_TRUE(zeftest::ToolkitLockIsFree());
        EXPECT_EQ(watch.Unlocked(), 1) << "only the caught error is released outside the lock";
        // Both handles were moved into the call and the container was cleared earlier, so zero is
        // reachable only if the factory let go of everything while the error was passing through.
        EXPECT_EQ(gstub::GetCounters().callerReferences, 0);
        // Without this the fault would still be armed while the next case sets up its curves.
        gstub::ClearFaults();
    }
}

// The factory and every curve data object release what they hold while the
// toolkit lock is held, the destructors included.
TEST_F(CurveData, ReleasesUnderTheLock) {
    CurveSpec composite;
    composite.id = 70;
    composite.kind = CurveKind::Composite;
    composite.members = std::vector<std::optional<std::int32_t>>{71};
    // One set for each route through the factory that yields data: the line, the arc, the ellipse,
    // the spline, the first member of a composite, and the edge's form for type 9.
    const std::vector<std::vector<CurveSpec>> sets = {
        {Line(10, {0, 0, 0}, {1, 0, 0})},
        {Arc(11, 5, Frame({1, 2, 3}, {0, 0, 1}, {1, 0, 0}))},
        {Ellipse(12, 4, 2, Frame({1, 2, 3}, {0, 0, 1}, {1, 0, 0}))},
        {Spline(16, 1, std::vector<double>{0, 0, 1, 1},
                std::vector<std::optional<gstub::Point3>>{gstub::Point3{0, 0, 0},
                                                          gstub::Point3{1, 1, 1}},
                std::vector<double>{1, 2})},
        {composite, Other(71, 3, Form(2))},
        {Other(19, 9, nullptr)},
    };
    for (const auto& set : sets) {
        auto curves = gstub::MakeCurves(set);
        xrchandle<KCurve> curve = curves.at(set.front().id);
        curves.clear();
        // The edge is handed over with every set, although only type 9 takes its form from it. An
        // edge that the factory does not need must be released under the lock as well.
        xrchandle<KEdge> edge = gstub::MakeEdge({29, Form(6)});
        zeftest::ReleaseWatch watch;
        ICurveData* out = nullptr;
        GrCreateCurveData(std::move(curve), nullptr, out, std::move(edge));
        ASSERT_NE(out, nullptr);
        // The queries run for their side effects and their results are ignored. Any handle fetched
        // while answering them must also be released under the lock.
        Interval range;
        out->ParameterRange(range);
        UTF8String id;
        UTF16String tag;
        dynamic_cast<ZEF::IBaseData*>(out)->DataId(id, tag);
        if (auto* nurbs = dynamic_cast<GrNurbCurveData*>(out)) {
            double x, y, z, w;
            nurbs->ControlPoint(1, x, y, z, w);
        }
        if (auto* arc = dynamic_cast<GrArcData*>(out)) {
            double x, y, z;
            arc->Center(x, y, z);
            arc->MajorAxis(x, y, z);
        }
        // Deleted by hand before the counters are read, so that the releases made by the
        // destructor are part of the count.
        delete out;
        // Guards the next check: zero unlocked releases would prove little if the watch had seen
        // no release at all.
        EXPECT_GT(watch.Locked(), 0);
        EXPECT_EQ(watch.Unlocked(), 0) << set.front().id;
        EXPECT_EQ(gstub::GetCounters().callerReferences, 0);
    }
}

TEST_F(CurveData, DataIds) {
    struct Case {
        const char* name;
        CurveSpec curve;
        DataReturnCodeEnum rc;
        const char* id;  // what the id text holds afterwards
        const char* tag; // what the tag holds afterwards
    };
    // Failure leaves different traces. Arc data leaves both outputs at "before", while spline and
    // line data empty the id and leave the tag alone. Curve numbers 0 and -3 count as having no
    // id. An ellipse reports none even when it is numbered, here 7, although it shares its data
    // class with the arc.
    const std::vector<Case> cases = {
        {"arc", Arc(5, 1, std::nullopt), kOk, "5", "ZEF_ARC_FROM_PROE"},
        {"arc without a number", Arc(0, 1, std::nullopt), kNotAvailable, "before", "before"},
        {"ellipse with a number", Ellipse(7, 2, 1, std::nullopt), kNotAvailable, "before",
         "before"},
        {"spline", Spline(8, 1, {}, {}, {}), kOk, "8", "ZEF_NURBS_CURVE_FROM_PROE"},
        {"spline numbered -3", Spline(-3, 1, {}, {}, {}), kNotAvailable, "", "before"},
        {"line", Line(12, {}, {}), kOk, "12", "ZEF_POLYLINE_FROM_PROE"},
        {"line without a number", Line(0, {}, {}), kNotAvailable, "", "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ICurveData* out = nullptr;
        GrCreateCurveData(gstub::MakeCurve(c.curve), nullptr, out, xrchandle<KEdge>());
        // Takes ownership before the assertion, which may leave the test early.
        const std::unique_ptr<ICurveData> curve(out);
        ASSERT_NE(out, nullptr);
        UTF8String id = "before";
        UTF16String tag = UTF16String::FromUTF8("before");
        EXPECT_EQ(dynamic_cast<ZEF::IBaseData*>(out)->DataId(id, tag), c.rc);
        EXPECT_EQ(id, UTF8String(c.id));
        EXPECT_EQ(tag.ToUTF8(), UTF8String(c.tag));
    }
}

TEST_F(CurveData, ArcsAndEllipses) {
    // Each answer is listed with its own return code, since the values alone can be ambiguous: an
    // arc with no frame and one whose frame has no parts both give centre (0, 0, 0) and normal (0,
    // 0, 1), but the first returns kNone and the second kOk.
    struct Case {
        const char* name;
        CurveSpec curve;
        DataReturnCodeEnum centerRc;
        double center[3];
        DataReturnCodeEnum normalRc;
        double normal[3];
        DataReturnCodeEnum axisRc;
        double axis[3];
        DataReturnCodeEnum ratioRc;
        double ratio;
        Interval range;
    };
    // The major axis is the frame's x direction multiplied by the radius: (0, 1, 0) with radius 5
    // gives (0, 5, 0), and with major radius 4 gives (0, 4, 0).
    const auto frame = Frame({1, 2, 3}, {0, 0, -1}, {0, 1, 0});
    // Vectors are passed on without normalising. The x direction (0, 2, 0) with radius 5 gives (0,
    // 10, 0), and the normal stays (0, 0, 2).
    const auto unnormalised = Frame({1, 2, 3}, {0, 0, 2}, {0, 2, 0});
    const std::vector<Case> cases = {
        {"arc without a frame",
         Arc(1, 5, std::nullopt),
         kNone,
         {0, 0, 0},
         kNone,
         {0, 0, 1},
         kNone,
         {0, 0, 0},
         kOk,
         1.0,
         Interval(0.25, 2.5)},
        {"arc in a frame",
         Arc(1, 5, frame),
         kOk,
         {1, 2, 3},
         kOk,
         {0, 0, -1},
         kOk,
         {0, 5, 0},
         kOk,
         1.0,
         Interval(0.25, 2.5)},
        {"axes not normalised",
         Arc(1, 5, unnormalised),
         kOk,
         {1, 2, 3},
         kOk,
         {0, 0, 2},
         kOk,
         {0, 10, 0},
         kOk,
         1.0,
         Interval(0.25, 2.5)},
        {"frame without parts",
         Arc(1, 5, gstub::CsysSpec{}),
         kOk,
         {0, 0, 0},
         kOk,
         {0, 0, 1},
         kOk,
         {0, 0, 0},
         kOk,
         1.0,
         Interval(0.25, 2.5)},
        {"ellipse of radii 4 and 2",
         Ellipse(2, 4, 2, frame),
         kOk,
         {1, 2, 3},
         kOk,
         {0, 0, -1},
         kOk,
         {0, 4, 0},
         kOk,
         0.5,
         Interval(-1.0, 1.5)},
        {"ellipse without a frame",
         Ellipse(2, 4, 2, std::nullopt),
         kNone,
         {0, 0, 0},
         kNone,
         {0, 0, 1},
         kNone,
         {0, 0, 0},
         kOk,
         0.5,
         Interval(-1.0, 1.5)},
        {"ellipse of major radius 0",
         Ellipse(2, 0, 2, frame),
         kOk,
         {1, 2, 3},
         kOk,
         {0, 0, -1},
         kOk,
         {0, 0, 0},
         kNone,
         0.0,
         Interval(-1.0, 1.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xrchandle<KCurve> curve = gstub::MakeCurve(c.curve);
        const std::unique_ptr<GrArcData> arc =
            c.curve.kind == CurveKind::Arc
                ? std::make_unique<GrArcData>(xrchandle_cast<KArc>(curve), nullptr)
                : std::make_unique<GrArcData>(xrchandle_cast<KEllipse>(curve), nullptr);
        curve.release();
        // The array is reused for all three queries without a reset. This still exposes an output
        // that was not written, because in every row each expected triple differs from the one
        // before it.
        double v[3] = {7, 7, 7};
        EXPECT_EQ(arc->Center(v[0], v[1], v[2]), c.centerRc);
        EXPECT_EQ(std::vector<double>(v, v + 3), std::vector<double>(c.center, c.center + 3));
        EXPECT_EQ(arc->Normal(v[0], v[1], v[2]), c.normalRc);
        EXPECT_EQ(std::vector<double>(v, v + 3), std::vector<double>(c.normal, c.normal + 3));
        EXPECT_EQ(arc->MajorAxis(v[0], v[1], v[2]), c.axisRc);
        EXPECT_EQ(std::vector<double>(v, v + 3), std::vector<double>(c.axis, c.axis + 3));
        double ratio = 7;
        const auto hook = ZEF::AssertOption::ConsultCount();
        // The ratio is minor over major, so radii 4 and 2 give 0.5, and an arc gives 1. A major
        // radius of 0 cannot be divided by: the result is kNone with 0, and this is the one
        // outcome that consults the assertion hook.
        EXPECT_EQ(arc->RadiusRatio(ratio), c.ratioRc);
        EXPECT_EQ(ratio, c.ratio);
        EXPECT_EQ(ZEF::AssertOption::ConsultCount() > hook, c.ratioRc != kOk);
        Interval range(7, 7);
        EXPECT_EQ(arc->ParameterRange(range), kOk);
        EXPECT_EQ(range, c.range);
        // A full circle is neither closed nor periodic either.
        bool closed = true, periodic = true;
        EXPECT_EQ(arc->IsClosed(closed), kOk);
        EXPECT_EQ(arc->IsPeriodic(periodic), kOk);
        EXPECT_FALSE(closed);
        EXPECT_FALSE(periodic);
    }
}

TEST_F(CurveData, WithoutToolkitObject) {
    const GrArcData arc(xrchandle<KArc>(), nullptr);
    const GrNurbCurveData nurbs(xrchandle<KBspline>(), nullptr);
    const GrPolylineData line(xrchandle<KLine>(), nullptr);
    double v = 7, x = 7, y = 7, z = 7;
    int n = 7;
    bool flag = true;
    Interval range(7, 7);
    EXPECT_EQ(arc.RadiusRatio(v), kNone);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(arc.MajorAxis(x, y, z), kNone);
    EXPECT_EQ(arc.ParameterRange(range), kNone);
    EXPECT_EQ(nurbs.Degree(n), kNone);
    // Unlike Degree, the knot count succeeds without a toolkit object and reports 0. A caller
    // cannot use it to find out whether a spline is present.
    EXPECT_EQ(nurbs.KnotCount(n), kOk);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(nurbs.IsPeriodic(flag), kNone);
    EXPECT_EQ(nurbs.ParameterRange(range), kNone);
    // The same interval went through the arc and the NURBS query, so this single check covers
    // both. A failed range query does not write a default.
    EXPECT_EQ(range, Interval(7, 7)) << "range untouched";
    EXPECT_EQ(line.PointCount(n), kNone);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(line.Point(0, x, y, z), kNone);
}

TEST_F(CurveData, NurbsCurves) {
    using Points = std::vector<std::optional<gstub::Point3>>;
    const Points three = {gstub::Point3{0, 0, 0}, gstub::Point3{1, 2, 3}, gstub::Point3{4, 5, 6}};
    struct Case {
        const char* name;
        CurveSpec spline;
        DataReturnCodeEnum rangeRc;
        Interval range;
        bool rational;
        double weight1; // of control point 1
        bool periodic;
    };
    auto periodic = [](CurveSpec s, std::int32_t flag) {
        s.periodicFlag = flag;
        return s;
    };
    const std::vector<double> clamped = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    // The range runs from the first knot to the last, so {-1, 4} gives (-1, 4). A curve is
    // rational only when the weights match the points in number: three for three counts, two for
    // three is treated as no weights at all. Of the periodic flags tested, 1 means periodic and 2
    // does not.
    const std::vector<Case> cases = {
        {"clamped cubic", Spline(1, 3, clamped, three, std::nullopt), kOk, Interval(0, 2), false,
         1.0, false},
        {"rational",
         Spline(1, 2, std::vector<double>{-1, 4}, three, std::vector<double>{1, 0.5, 2}), kOk,
         Interval(-1, 4), true, 0.5, false},
        {"fewer weights than points",
         Spline(1, 2, std::vector<double>{0, 1}, three, std::vector<double>{1, 0.5}), kOk,
         Interval(0, 1), false, 1.0, false},
        {"empty knots", Spline(1, 2, std::vector<double>{}, three, std::nullopt), kNone,
         Interval(7, 7), false, 1.0, false},
        {"no knots", Spline(1, 2, std::nullopt, three, std::nullopt), kNone, Interval(7, 7), false,
         1.0, false},
        {"periodic flag 1", periodic(Spline(1, 2, clamped, three, std::nullopt), 1), kOk,
         Interval(0, 2), false, 1.0, true},
        {"periodic flag 2", periodic(Spline(1, 2, clamped, three, std::nullopt), 2), kOk,
         Interval(0, 2), false, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GrNurbCurveData nurbs(xrchandle_cast<KBspline>(gstub::MakeCurve(c.spline)), nullptr);
        Interval range(7, 7);
        EXPECT_EQ(nurbs.ParameterRange(range), c.rangeRc);
        EXPECT_EQ(range, c.range);
        // Starts as the opposite of the expected answer, so a query that returns success without
        // writing its output fails the next check. The periodic flag below is handled in the same
        // way.
        bool rational = !c.rational;
        EXPECT_EQ(nurbs.IsRational(rational), kOk);
        EXPECT_EQ(rational, c.rational);
        bool isPeriodic = !c.periodic;
        EXPECT_EQ(nurbs.IsPeriodic(isPeriodic), kOk);
        EXPECT_EQ(isPeriodic, c.periodic);

        // Weights that do not match the points are never read.
        if (!c.rational)
            gstub::AddFault({"GetItem", true, 10001, true, gstub::kEveryCall, "xrealsequence"});
        double x = 7, y = 7, z = 7, w = 7;
        EXPECT_EQ(nurbs.ControlPoint(1, x, y, z, w), kOk);
        EXPECT_EQ(std::vector<double>({x, y, z, w}), std::vector<double>({1, 2, 3, c.weight1}));
        // The fault would hit every later item read from a real sequence, so it is lifted before
        // the remaining queries and the next case.
        gstub::ClearFaults();

        // Outside the bounds: 1 with the defaults.
        EXPECT_EQ(nurbs.ControlPoint(3, x, y, z, w), kNone);
        // The default weight is 1, not 0, while the coordinates fall back to 0. With three points
        // the valid indices are 0 to 2, so 3 is the first one past the end.
        EXPECT_EQ(std::vector<double>({x, y, z, w}), std::vector<double>({0, 0, 0, 1}));
        EXPECT_EQ(nurbs.ControlPoint(-1, x, y, z, w), kNone);
        int knots = 0;
        EXPECT_EQ(nurbs.KnotCount(knots), kOk);
        double knot = 7;
        EXPECT_EQ(nurbs.Knot(-1, knot), kNone);
        EXPECT_EQ(knot, 0.0);
        knot = 7;
        EXPECT_EQ(nurbs.Knot(knots, knot), kNone);
        EXPECT_EQ(knot, 0.0);
        // A spline with empty or absent knots has no last knot to read. Otherwise the last knot
        // must equal the upper end of the range, as with index 8 of the nine clamped knots, which
        // holds 2.
        if (knots > 0) {
            EXPECT_EQ(nurbs.Knot(knots - 1, knot), kOk);
            EXPECT_EQ(knot, c.range.High());
        }
    }
}

// The counts come from the toolkit once, when the data object is made: the
// count queries and the bounds checks ask it nothing.
TEST_F(CurveData, NurbsCountsReadOnce) {
    const GrNurbCurveData nurbs(
        xrchandle_cast<KBspline>(gstub::MakeCurve(
            Spline(1, 1, std::vector<double>{0, 0, 1, 1},
                   std::vector<std::optional<gstub::Point3>>{gstub::Point3{}, gstub::Point3{}},
                   std::vector<double>{1, 1}))),
        nullptr);
    // Set after construction, which is allowed to ask for the counts. From here on any such
    // request raises an error.
    gstub::AddFault({"GetCount", true, 10001, true, gstub::kEveryCall, ""});
    int knots = 0, points = 0;
    double x, y, z, w, knot;
    bool rational = false;
    EXPECT_EQ(nurbs.KnotCount(knots), kOk);
    EXPECT_EQ(nurbs.ControlPointCount(points), kOk);
    EXPECT_EQ(std::make_pair(knots, points), std::make_pair(4, 2));
    EXPECT_EQ(nurbs.IsRational(rational), kOk);
    EXPECT_TRUE(rational);
    EXPECT_EQ(nurbs.Knot(4, knot), kNone);
    EXPECT_EQ(nurbs.ControlPoint(2, x, y, z, w), kNone);
    EXPECT_EQ(nurbs.ControlPoint(1, x, y, z, w), kOk);
    // Checks the stub's own tally, so a request is noticed even if the data object caught the
    // error and answered anyway.
    EXPECT_EQ(gstub::GetCounters().faultsRaised, 0);
}

TEST_F(CurveData, NurbsDegreesAndMissingPoints) {
    const GrNurbCurveData negative(
        xrchandle_cast<KBspline>(gstub::MakeCurve(Spline(1, -2, {}, {}, {}))), nullptr);
    int degree = 7;
    EXPECT_EQ(negative.Degree(degree), kNone);

    // A control point the toolkit does not have: 1, with the weight found.
    const GrNurbCurveData gap(
        xrchandle_cast<KBspline>(gstub::MakeCurve(
            Spline(1, 1, {},
                   std::vector<std::optional<gstub::Point3>>{gstub::Point3{1, 1, 1}, std::nullopt},
                   std::vector<double>{3, 4}))),
        nullptr);
    double x = 7, y = 7, z = 7, w = 7;
    EXPECT_EQ(gap.ControlPoint(1, x, y, z, w), kNone);
    // The point and its weight are looked up separately: the coordinates fall back to 0 but the
    // weight 4 survives. An index out of bounds gives weight 1 instead.
    EXPECT_EQ(std::vector<double>({x, y, z, w}), std::vector<double>({0, 0, 0, 4}));
}

TEST_F(CurveData, Polylines) {
    const GrPolylineData line(
        xrchandle_cast<KLine>(gstub::MakeCurve(Line(3, {1, 2, 3}, {4, 5, 6}))), nullptr);
    int count = 0;
    EXPECT_EQ(line.PointCount(count), kOk);
    EXPECT_EQ(count, 2);
    struct Case {
        int index;
        DataReturnCodeEnum rc;
        std::vector<double> point;
    };
    for (const Case& c : std::vector<Case>{{0, kOk, {1, 2, 3}},
                                           {1, kOk, {4, 5, 6}},
                                           {2, kNone, {0, 0, 0}},
                                           {-1, kNone, {0, 0, 0}}}) {
        SCOPED_TRACE(c.index);
        double x = 7, y = 7, z = 7;
        EXPECT_EQ(line.Point(c.index, x, y, z), c.rc);
        EXPECT_EQ(std::vector<double>({x, y, z}), c.point);
    }
    // The range is (0, 0) whatever the line; it is neither closed nor periodic.
    Interval range(7, 7);
    bool closed = true, periodic = true;
    EXPECT_EQ(line.ParameterRange(range), kOk);
    EXPECT_EQ(range, Interval(0, 0));
    EXPECT_EQ(line.IsClosed(closed), kOk);
    EXPECT_EQ(line.IsPeriodic(periodic), kOk);
    EXPECT_FALSE(closed || periodic);

    // A line without an end point.
    const GrPolylineData open(xrchandle_cast<KLine>(gstub::MakeCurve([] {
                                  CurveSpec s = Line(4, {1, 1, 1}, {});
                                  // Line sets both ends, and {} as an argument is still a point,
                                  // so the end has to be removed afterwards to be truly absent.
                                  s.end.reset();
                                  return s;
                              }())),
                              nullptr);
    double x = 7, y = 7, z = 7;
    EXPECT_EQ(open.Point(1, x, y, z), kNone);
    EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({0, 0, 0}));
}

// The specific interface is reached from ICurveData by the host's visitor.
TEST_F(CurveData, VisitorReachesTheSpecificInterface) {
    // The overload that runs records which interface the object presented. If none runs, the kind
    // stays empty and matches no row.
    struct Seen : ZEF::CurveDataVisitor {
        std::string kind;
        void Visit(const ZEF::IEllipseData&) override { kind = "ellipse"; }
        void Visit(const ZEF::INurbsCurveData&) override { kind = "nurbs"; }
        void Visit(const ZEF::IPolyLineData&) override { kind = "polyline"; }
    };
    // An arc is expected to arrive as IEllipseData: the visitor overloads used here have no
    // separate entry for arcs, so a host sees an arc as an ellipse.
    const std::vector<std::pair<CurveSpec, std::string>> cases = {
        {Line(1, {}, {}), "polyline"},
        {Arc(2, 1, std::nullopt), "ellipse"},
        {Spline(3, 1, {}, {}, {}), "nurbs"},
    };
    for (const auto& [spec, kind] : cases) {
        ICurveData* out = nullptr;
        GrCreateCurveData(gstub::MakeCurve(spec), nullptr, out, xrchandle<KEdge>());
        const std::unique_ptr<ICurveData> curve(out);
        Seen seen;
        out->AcceptVisitor(seen);
        EXPECT_EQ(seen.kind, kind);
    }
}

} // namespace
