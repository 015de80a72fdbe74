// The curve every edge of a solid answers: the intersection curve over the
// toolkit edge, its cache and retry, its surface numbers, the edge's curve
// flag, the body's key over its curves, toolkit errors on the way and
// reading the curves of one body from several threads.
#include "brep/body_data.h"
#include "brep/edge_data.h"
#include "brep/int_curve_data.h"
#include "brep/nurb_curve_data.h"
#include "brep/polyline_data.h"
#include "granite/stub_curves.h"
#include "support/pass_fixture.h"
#include "support/toolkit_lock.h"
#include "zef/util.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using gstub::CurveKind;
using gstub::CurveSpec;
using ZEF::DataReturnCodeEnum;
using ZEF::ICurveData;
using ZEF::Interval;
using ZEF::UTF16String;
using ZEF::UTF8String;

constexpr DataReturnCodeEnum kOk = ZEF::kDataSuccess;
constexpr DataReturnCodeEnum kNone = ZEF::kDataNoObject;

// A curve known by its type code alone, with no geometry. It serves for codes that need the edge's
// form and for codes from which nothing can be built.
CurveSpec Other(std::int32_t id, std::int32_t typeCode) {
    CurveSpec s;
    s.id = id;
    s.typeCode = typeCode;
    return s;
}

CurveSpec Line(std::int32_t id) {
    CurveSpec s;
    s.id = id;
    s.kind = CurveKind::Line;
    s.start = gstub::Point3{0, 0, 0};
    s.end = gstub::Point3{1, 0, 0};
    return s;
}

// Carries a degree but no knots or control points, which is enough for tests that look at the kind
// of curve built and not at its shape.
std::shared_ptr<const CurveSpec> Form(std::int32_t degree) {
    auto form = std::make_shared<CurveSpec>();
    form->kind = CurveKind::Bspline;
    form->spline.degree = degree;
    return form;
}

class EdgeCurve : public zeftest::StandInTest {};

// A second Curve answers the cached curve without the factory; a first call
// that builds nothing answers 1, and the next asks the factory again.
TEST_F(EdgeCurve, CachedAndRetried) {
    {
        // The inner block ends the curve's life before the reference count below is checked.
        const GrIntCurveData curve(gstub::MakeEdge({21, nullptr, gstub::MakeCurve(Line(210))}),
                                   nullptr);
        ICurveData* first = nullptr;
        ASSERT_EQ(curve.Curve(first), kOk);
        ASSERT_NE(dynamic_cast<GrPolylineData*>(first), nullptr);
        // The geometry's owner is the intersection curve that built it, which also keeps it alive.
        EXPECT_EQ(dynamic_cast<ZEF::IBaseData*>(first)->Owner(), &curve);
        // From here on, asking the toolkit for the curve type fails on every call. The second
        // Curve can succeed only if it does not ask again.
        gstub::AddFault({"GetCurveType", true, 10001, true, gstub::kEveryCall, ""});
        ICurveData* second = nullptr;
        EXPECT_EQ(curve.Curve(second), kOk);
        EXPECT_EQ(second, first);
        gstub::ClearFaults();
    }
    // The geometry holds toolkit handles. A count of 0 shows that they went away together with the
    // curve that cached it.
    EXPECT_EQ(gstub::GetCounters().callerReferences, 0) << "the cached curve is destroyed";

    // Type code 10 is one from which no curve is built.
    const GrIntCurveData unknown(gstub::MakeEdge({22, nullptr, gstub::MakeCurve(Other(220, 10))}),
                                 nullptr);
    // Two rounds, because the first failure must not be remembered as an answer.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto hook = ZEF::AssertOption::ConsultCount();
        // A made-up address that is never followed. It shows that a failed call sets the out
        // pointer to null and does not leave it as it was.
        ICurveData* out = reinterpret_cast<ICurveData*>(0x10);
        EXPECT_EQ(unknown.Curve(out), kNone);
        EXPECT_EQ(out, nullptr);
        EXPECT_GT(ZEF::AssertOption::ConsultCount(), hook) << "the factory is asked again";
    }
}

// Every starting value below is chosen to differ from the expected one, so a method that forgets
// to write its result fails the test.
TEST_F(EdgeCurve, WhatTheIntersectionCurveAnswers) {
    struct Case {
        const char* name;
        gstub::EdgeSpec edge;
        // Kept apart from the edge and attached in the loop, so a row can leave it null and test
        // an edge without a curve.
        std::shared_ptr<const CurveSpec> geometry; // null: no geometry record
        DataReturnCodeEnum curveRc;
        const char* builds;
        DataReturnCodeEnum periodicRc;
        bool periodic;
        DataReturnCodeEnum idRc;
        const char* id;
    };
    // Takes the curve by value, so setting the flag changes a copy. The rows show that 0 means not
    // periodic and that both 1 and 2 mean periodic.
    auto periodic = [](CurveSpec s, std::int32_t flag) {
        s.periodicFlag = flag;
        return std::make_shared<CurveSpec>(s);
    };
    const std::vector<Case> cases = {
        {"line", {21, nullptr, {}}, periodic(Line(210), 0), kOk, "polyline", kOk, false, kOk, "21"},
        {"periodic flag 2",
         {21, nullptr, {}},
         periodic(Line(210), 2),
         kOk,
         "polyline",
         kOk,
         true,
         kOk,
         "21"},
        {"type 9 through the edge's form",
         {25, Form(1), {}},
         periodic(Other(250, 9), 1),
         kOk,
         "nurbs",
         kOk,
         true,
         kOk,
         "25"},
        {"type 9 without an edge form",
         {25, nullptr, {}},
         periodic(Other(250, 9), 0),
         kOk,
         "nurbs",
         kOk,
         false,
         kOk,
         "25"},
        {"unknown type",
         {26, nullptr, {}},
         periodic(Other(260, -1), 0),
         kNone,
         "none",
         kOk,
         false,
         kOk,
         "26"},
        {"no geometry record",
         {0, Form(1), {}},
         nullptr,
         kNone,
         "none",
         kNone,
         false,
         ZEF::kDataNotAvailable,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gstub::EdgeSpec spec = c.edge;
        if (c.geometry)
            spec.curve = gstub::MakeCurve(*c.geometry);
        const GrIntCurveData curve(gstub::MakeEdge(spec), nullptr);
        spec.curve.release();
        ICurveData* out = nullptr;
        // The type 9 rows give a spline curve with and without a form on the edge, and the unknown
        // type gives none. In that last case the periodic flag and the id are still answered,
        // since they do not need the geometry.
        EXPECT_EQ(curve.Curve(out), c.curveRc);
        const std::string built = !out                                  ? "none"
                                  : dynamic_cast<GrPolylineData*>(out)  ? "polyline"
                                  : dynamic_cast<GrNurbCurveData*>(out) ? "nurbs"
                                                                        : "other";
        EXPECT_EQ(built, c.builds);
        // Starts as the opposite of the expected value. Without a geometry record the call answers
        // kNone but still has to write false.
        bool isPeriodic = !c.periodic;
        EXPECT_EQ(curve.IsPeriodic(isPeriodic), c.periodicRc);
        EXPECT_EQ(isPeriodic, c.periodic);
        // DataId has to replace this text even where it answers kDataNotAvailable. A leftover
        // "before" would fail the comparison.
        UTF8String id = "before";
        UTF16String tag;
        EXPECT_EQ(curve.DataId(id, tag), c.idRc);
        EXPECT_EQ(id, UTF8String(c.id));
        // The tag is compared only on success, because a failed call makes no promise about it
        // here.
        if (c.idRc == kOk) {
            EXPECT_EQ(tag.ToUTF8(), UTF8String("ZEF_INTCURVE_FROM_PROE"));
        }
        // Whatever the curve: the range (0, 0), not closed, no faces.
        Interval range(7, 7);
        bool closed = true;
        EXPECT_EQ(curve.ParameterRange(range), kOk);
        EXPECT_EQ(range, Interval(0, 0));
        EXPECT_EQ(curve.IsClosed(closed), kOk);
        EXPECT_FALSE(closed);
        // These edges are built by themselves, without an owner or faces, so there is no surface
        // to name. EdgeCurvePass below checks real numbers.
        EXPECT_EQ(curve.FirstOwningSurfaceId(), 0);
        EXPECT_EQ(curve.SecondOwningSurfaceId(), 0);
    }
}

TEST_F(EdgeCurve, ReleasesUnderTheLock) {
    xrchandle<KEdge> edge = gstub::MakeEdge({21, Form(2), gstub::MakeCurve(Other(210, 9))});
    // Starts after the edge is made and spans the inner block, so it counts what the curve's calls
    // and its destructor release.
    zeftest::ReleaseWatch watch;
    {
        // The curve dies at the end of this block while the watch is still running, which brings
        // the releases of its destructor into the count.
        const GrIntCurveData curve(edge, nullptr);
        ICurveData* out = nullptr;
        EXPECT_EQ(curve.Curve(out), kOk);
        bool periodic = false;
        curve.IsPeriodic(periodic);
        curve.FirstOwningSurfaceId();
    }
    // Guards the next check: with no release seen at all, zero unlocked ones would prove nothing.
    EXPECT_GT(watch.Locked(), 0);
    EXPECT_EQ(watch.Unlocked(), 0);
}

// The same through a part: a block-like body whose edges run along curves.
class EdgeCurvePass : public zeftest::PassFixture {
protected:
    // Faces 1 and 2 meet along edges 10 (a line), 11 (an arc) and 12 (a
    // curve of type 9 with a form of its own).
    static std::string Part(const std::string& curves) {
        // Edge 11 lists its faces as 2, 1 and the others as 1, 2, and face 2 runs through the loop
        // in reverse. Both give the tests an order that can go wrong. The form of edge 12 has the
        // id 1020, different from its curve's 102, so that the two can be told apart.
        return R"({"solidBody": 1, "bodies": [{"id": 1, "flag": true,
            "vertices": [{"id": 1, "point": [0, 0, 0]}, {"id": 2, "point": [10, 0, 0]},
                         {"id": 3, "point": [0, 10, 0]}],
            "faces": [{"id": 1, "loops": [[10, 11, 12]]}, {"id": 2, "loops": [[12, 11, 10]]}],
            "edges": [{"id": 10, "faces": [1, 2], "vertices": [1, 2], "curve": 100},
                      {"id": 11, "faces": [2, 1], "vertices": [2, 3], "curve": 101},
                      {"id": 12, "faces": [1, 2], "vertices": [3, 1], "curve": 102,
                       "bsplineForm": {"id": 1020, "degree": 1, "knots": [0, 0, 1, 1],
                                       "controlPoints": [[0, 10, 0], [0, 0, 0]]}}]}],
            "curves": [)" +
               curves + "]}";
    }
    // The first two arguments change the geometry for the key test. The third becomes the line's
    // `formFlag`, which the edge's flag is read from.
    static std::string Curves(double endX = 10, double radius = 10, std::int32_t lineForm = 0) {
        return R"({"id": 100, "type": "line", "start": [0, 0, 0], "end": [)" +
               std::to_string(endX) + R"(, 0, 0], "formFlag": )" + std::to_string(lineForm) +
               R"(},
                {"id": 101, "type": "arc", "radius": )" +
               std::to_string(radius) + R"(, "startParameter": 0, "endParameter": 1.5708,
                 "csys": {"origin": [0, 0, 0], "zAxis": [0, 0, 1], "xAxis": [1, 0, 0]}},
                {"id": 102, "type": "other", "typeCode": 9})";
    }
    // The edge of coedge `c` of face `f`'s loop.
    ZEF::IEdgeData* Edge(int f, int c) {
        // Walks down from the first lump, shell and loop. For face 0, coedges 0, 1 and 2 lead to
        // the edges 10, 11 and 12.
        ZEF::ILumpData* lump = nullptr;
        ZEF::IShellData* shell = nullptr;
        ZEF::IFaceData* face = nullptr;
        ZEF::ILoopData* loop = nullptr;
        ZEF::ICoEdgeData* coedge = nullptr;
        ZEF::IEdgeData* edge = nullptr;
        GrBodyData* body = Body();
        // Each step runs only if the one before it succeeded, so no null pointer is followed. A
        // failure anywhere ends in the null result below.
        if (body && body->Lump(0, lump) == kOk && lump->Shell(0, shell) == kOk &&
            shell->Face(f, face) == kOk && face->Loop(0, loop) == kOk &&
            loop->CoEdge(c, coedge) == kOk && coedge->Edge(edge) == kOk)
            return edge;
        return nullptr;
    }
    // The walk behind the body's key, without its first line (the body's
    // id names the part file, which differs from pass to pass).
    std::string Walk() {
        const std::string walk = ZEF::BodyDataChecksum(Body()).WalkText();
        // Everything after the first line break. If there were none, find would give npos, adding
        // 1 would wrap to 0, and the whole text would be returned.
        return walk.substr(walk.find('\n') + 1);
    }
};

TEST_F(EdgeCurvePass, EdgesOfferTheirCurves) {
    // Only the line gets form flag 1, so just the edge at coedge 0 should answer true for its
    // flag.
    ASSERT_TRUE(Begin(Part(Curves(10, 10, 1))));
    struct Case {
        int coedge;
        const char* kind;
        // The order is the one in the edge's own face list. Edge 11 answers 2, 1 although it is
        // reached through face 1.
        int first, second; // owning surface ids
        bool flag;
    };
    for (const Case& c : std::vector<Case>{
             {0, "polyline", 1, 2, true}, {1, "ellipse", 2, 1, false}, {2, "nurbs", 1, 2, false}}) {
        SCOPED_TRACE(c.kind);
        ZEF::IEdgeData* edge = Edge(0, c.coedge);
        ASSERT_NE(edge, nullptr);
        EXPECT_EQ(edge->QueryFlag(), c.flag);
        ICurveData* curve = nullptr;
        ASSERT_EQ(edge->Curve(curve), kOk);
        ICurveData* again = nullptr;
        EXPECT_EQ(edge->Curve(again), kOk);
        // The same pointer must come back, since callers may keep the first one while others ask
        // again.
        EXPECT_EQ(again, curve) << "made once";
        // An edge answers an intersection curve whatever its shape. The line, arc or spline sits
        // one level deeper, behind that curve's own Curve.
        auto* intersection = dynamic_cast<ZEF::IIntCurveData*>(curve);
        ASSERT_NE(intersection, nullptr);
        EXPECT_EQ(dynamic_cast<ZEF::IBaseData*>(curve)->Owner(), edge);
        EXPECT_EQ(intersection->FirstOwningSurfaceId(), c.first);
        EXPECT_EQ(intersection->SecondOwningSurfaceId(), c.second);
        ICurveData* geometry = nullptr;
        ASSERT_EQ(intersection->Curve(geometry), kOk);
        // The interfaces are tested instead of the concrete classes, because this is what a reader
        // of the body sees. An arc arrives as an ellipse.
        const std::string kind = dynamic_cast<ZEF::IPolyLineData*>(geometry)     ? "polyline"
                                 : dynamic_cast<ZEF::IEllipseData*>(geometry)    ? "ellipse"
                                 : dynamic_cast<ZEF::INurbsCurveData*>(geometry) ? "nurbs"
                                                                                 : "other";
        EXPECT_EQ(kind, c.kind);
    }
    // The form the type-9 curve was built from is the edge's own.
    ICurveData* curve = nullptr;
    ICurveData* geometry = nullptr;
    ASSERT_EQ(Edge(0, 2)->Curve(curve), kOk);
    ASSERT_EQ(dynamic_cast<ZEF::IIntCurveData*>(curve)->Curve(geometry), kOk);
    UTF8String id;
    UTF16String tag;
    EXPECT_EQ(dynamic_cast<ZEF::IBaseData*>(geometry)->DataId(id, tag), kOk);
    // The form's id, not the 102 of the edge's curve, so the geometry came from the form.
    EXPECT_EQ(id, UTF8String("1020"));
}

TEST_F(EdgeCurvePass, KeyFollowsTheCurves) {
    ASSERT_TRUE(Begin(Part(Curves())));
    const std::string walk = Walk();
    // A second pass over the same model, so equal walks cannot come from reusing the first body.
    ASSERT_TRUE(Begin(Part(Curves())));
    EXPECT_EQ(Walk(), walk) << "the same curves give the same key";
    // Moves the line's end from x = 10 to x = 12 and leaves the rest of the body alone.
    ASSERT_TRUE(Begin(Part(Curves(12))));
    EXPECT_NE(Walk(), walk) << "a line's end point";
    ASSERT_TRUE(Begin(Part(Curves(10, 5))));
    EXPECT_NE(Walk(), walk) << "an arc's radius";
    EXPECT_NE(walk.find("curve kind: intersection"), std::string::npos);
    // Comes from edge 11, the one that lists its faces in reverse. The walk keeps that order and
    // does not sort the numbers.
    EXPECT_NE(walk.find("owning surfaces: 2 1"), std::string::npos);
    EXPECT_NE(walk.find("radius ratio: 0 1"), std::string::npos);
}

// A toolkit error while an edge's curve is built passes to the host's call
// with the lock free and nothing held; the next call builds it.
TEST_F(EdgeCurvePass, ToolkitErrorsPassOut) {
    // Each name is a toolkit call made somewhere while an edge's curve or its geometry is built.
    for (const char* op : {"GetCurveType", "GetCsys", "GetBsplineForm", "GetCurve"}) {
        SCOPED_TRACE(op);
        ASSERT_TRUE(Begin(Part(Curves())));
        // GetCsys is needed for the arc at coedge 1. The other calls are met on the type 9 curve
        // at coedge 2. The name is turned into a string because comparing two char pointers would
        // compare addresses.
        ZEF::IEdgeData* edge = Edge(0, std::string(op) == "GetCsys" ? 1 : 2);
        ASSERT_NE(edge, nullptr);
        ICurveData* curve = nullptr;
        // Set after the edge has been fetched, so the walk down to it cannot run into the fault.
        gstub::FailWithKernelError(op, 10001);
        bool thrown = false;
        try {
            // The error may come from either level, when the edge's curve is made or when its
            // geometry is. Both calls therefore stand inside the try block.
            if (edge->Curve(curve) == kOk) {
                ICurveData* geometry = nullptr;
                dynamic_cast<ZEF::IIntCurveData*>(curve)->Curve(geometry);
            }
        } catch (xthrowable* error) {
            thrown = true;
            // The toolkit throws a pointer, and whoever catches it has to release it.
            xrcunirelease(error);
        }
        EXPECT_TRUE(thrown);
        EXPECT_TRUE(zeftest::ToolkitLockIsFree());
        // Cleared before the next turn, whose Begin and walk use the same toolkit calls.
        gstub::ClearFaults();
    }
}

// Nothing walks the body before the threads start, so they can meet while its curves are still
// being built and cached.
TEST_F(EdgeCurvePass, SeveralThreadsReadOneBody) {
    ASSERT_TRUE(Begin(Part(Curves())));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    // Sized before the threads start. Each thread writes to its own element, so the strings need
    // no lock and the vector does not move.
    std::vector<std::string> walks(4);
    std::vector<std::thread> threads;
    // The index is captured by value, because the loop variable changes while the threads run. The
    // body and the vector are captured by reference and outlive the threads, which are joined
    // below.
    for (std::size_t t = 0; t < walks.size(); ++t)
        threads.emplace_back([&, t] { walks[t] = ZEF::BodyDataChecksum(body).WalkText(); });
    // All threads are joined before the texts are read, so the comparisons run on this thread
    // alone.
    for (auto& thread : threads)
        thread.join();
    for (const std::string& walk : walks)
        EXPECT_EQ(walk, walks.front());
    // Equal walks could also be equally short. Finding the spline shows that the walk got as far
    // as the curve of edge 12.
    EXPECT_NE(walks.front().find("curve kind: nurbs"), std::string::npos);
}

} // namespace
