// The ruled surface over toolkit surfaces and curves built directly: its
// generator curves made once by the curve factory, the generator that
// needs an edge, the curve flag and the constant answers.
#include "brep/ruled_surf_data.h"
#include "granite/stub_surfaces.h"
#include "support/stand_in.h"
#include "support/toolkit_lock.h"
#include "zef/curve.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ZEF;

// A straight line from the origin to (10, 0, 0). The query flag matters only to the flag test, so
// it defaults to 0.
gstub::CurveSpec Line(std::int32_t id, std::int32_t queryFlag = 0) {
    gstub::CurveSpec spec;
    spec.id = id;
    spec.kind = gstub::CurveKind::Line;
    spec.start = gstub::Point3{0, 0, 0};
    spec.end = gstub::Point3{10, 0, 0};
    spec.queryFlag = queryFlag;
    return spec;
}

// A generator of type 9: its geometry would come from an edge.
gstub::CurveSpec FromEdge(std::int32_t id) {
    gstub::CurveSpec spec;
    spec.id = id;
    spec.kind = gstub::CurveKind::Other;
    spec.typeCode = 9;
    return spec;
}

// Either handle may be null, which gives a surface without that generator. The box runs from 0 to
// 1 in u and from 0 to 10 in v; the unequal ranges would show a swap of the two directions.
xrchandle<KRuledSurface> Ruled(const xrchandle<KCurve>& first, const xrchandle<KCurve>& second) {
    gstub::SurfaceSpec spec;
    spec.typeCode = 6;
    spec.parameterBox = gstub::BoxUVSpec{gstub::PointUV{0, 0}, gstub::PointUV{1, 10}};
    return gstub::MakeRuledSurface(spec, first, second);
}

class RuledSurfData : public zeftest::StandInTest {};

TEST_F(RuledSurfData, GeneratorsAreMadeOnceAndOwnedByTheSurface) {
    // The last argument is the surface id, which SurfaceId returns as 13 and DataId as the text
    // "13".
    const GrRuledSurfData ruled(Ruled(gstub::MakeCurve(Line(31)), gstub::MakeCurve(Line(32))),
                                nullptr, 13);
    ICurveData* first = nullptr;
    ICurveData* second = nullptr;
    ASSERT_EQ(ruled.FirstCurve(first), kDataSuccess);
    ASSERT_EQ(ruled.SecondCurve(second), kDataSuccess);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // A straight toolkit line is answered as poly line data, not as a line type of its own.
    EXPECT_NE(dynamic_cast<const IPolyLineData*>(first), nullptr);
    // The curve names the surface as its owner, so callers must not delete it, and the pointer is
    // good only while the surface lives.
    EXPECT_EQ(dynamic_cast<const IBaseData&>(*first).Owner(), &ruled);

    // The factory does not run again: a failing curve type would show it.
    gstub::FailWithKernelError("GetCurveType", 42, gstub::kEveryCall);
    ICurveData* again = nullptr;
    EXPECT_EQ(ruled.FirstCurve(again), kDataSuccess);
    EXPECT_EQ(again, first);
    EXPECT_EQ(ruled.SecondCurve(again), kDataSuccess);
    EXPECT_EQ(again, second);
    // The fault was armed for every call, so it has to be cleared before anything else asks for a
    // curve type.
    gstub::ClearFaults();
}

// Without a surface the out-parameter is left alone; with a surface but no usable generator it is
// set to null. The return code is the same in all three cases.
TEST_F(RuledSurfData, GeneratorsThatGiveNoCurve) {
    struct Case {
        const char* name;
        bool surface;
        xrchandle<KCurve> first;
        DataReturnCodeEnum rc;
        bool nulled; // the out-parameter written null
    };
    const Case cases[] = {
        {"a generator that needs an edge", true, gstub::MakeCurve(FromEdge(31)), kDataNoObject,
         true},
        {"no generator", true, xrchandle<KCurve>(), kDataNoObject, true},
        {"no surface", false, gstub::MakeCurve(Line(31)), kDataNoObject, false},
    };
    // A marker address that is only compared and never dereferenced. Starting from null would hide
    // whether the call wrote null or wrote nothing.
    ICurveData* const untouched = reinterpret_cast<ICurveData*>(0x10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GrRuledSurfData ruled(c.surface ? Ruled(c.first, xrchandle<KCurve>())
                                              : xrchandle<KRuledSurface>(),
                                    nullptr, 13);
        // The second call checks that a generator without a curve gives the same answer when it is
        // asked for again.
        for (int call = 0; call < 2; ++call) {
            ICurveData* curve = untouched;
            EXPECT_EQ(ruled.FirstCurve(curve), c.rc);
            EXPECT_EQ(curve, c.nulled ? nullptr : untouched);
        }
    }
}

// Only a finished answer may be remembered. An exception on the way must leave the surface able to
// ask the toolkit again.
TEST_F(RuledSurfData, AFailedGeneratorIsAskedAgain) {
    const GrRuledSurfData ruled(Ruled(gstub::MakeCurve(Line(31)), xrchandle<KCurve>()), nullptr,
                                13);
    gstub::FailWithKernelError("GetFirstCurve", 42);
    ICurveData* curve = nullptr;
    bool thrown = false;
    try {
        ruled.FirstCurve(curve);
    } catch (xthrowable* error) {
        thrown = true;
        // The toolkit throws a pointer, so whoever catches it has to release the object;
        // EXPECT_THROW would leak it.
        xrcunirelease(error);
    }
    EXPECT_TRUE(thrown);
    EXPECT_TRUE(zeftest::ToolkitLockIsFree()) << "the lock is released on the way out";
    // The fault hit the first call only. Success here shows that the failure was not stored as the
    // generator's answer.
    EXPECT_EQ(ruled.FirstCurve(curve), kDataSuccess);
    EXPECT_NE(curve, nullptr);
}

// Only a query flag of exactly 1 on the first generator counts: 2 and 0 both answer false, as does
// a missing generator.
TEST_F(RuledSurfData, FlagsAndSharedAnswers) {
    struct Case {
        const char* name;
        xrchandle<KCurve> first;
        bool flag;
    };
    const Case cases[] = {
        {"flag 1", gstub::MakeCurve(Line(31, 1)), true},
        {"flag 2", gstub::MakeCurve(Line(31, 2)), false},
        {"flag 0", gstub::MakeCurve(Line(31, 0)), false},
        {"no generator", xrchandle<KCurve>(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second generator always carries flag 1 here, yet SecondCurveFlag must be false, so
        // that answer does not depend on the curve.
        const GrRuledSurfData ruled(Ruled(c.first, gstub::MakeCurve(Line(32, 1))), nullptr, 13);
        EXPECT_EQ(ruled.FirstCurveFlag(), c.flag);
        EXPECT_FALSE(ruled.SecondCurveFlag());
    }
    const GrRuledSurfData none(xrchandle<KRuledSurface>(), nullptr, 13);
    EXPECT_FALSE(none.FirstCurveFlag());

    // With both generators null, the id, the tag and the parameter range are shown to need no
    // curve.
    const GrRuledSurfData ruled(Ruled(xrchandle<KCurve>(), xrchandle<KCurve>()), nullptr, 13);
    UTF8String id;
    UTF16String tag;
    EXPECT_EQ(ruled.DataId(id, tag), kDataSuccess);
    EXPECT_EQ(id, "13");
    EXPECT_EQ(tag, UTF16String(u"ZEF_RULED_SURFACE_FROM_PROE"));
    EXPECT_EQ(ruled.SurfaceId(), 13u);
    ParameterBox box;
    EXPECT_EQ(ruled.ParameterRange(box), kDataSuccess);
    EXPECT_EQ(box, ParameterBox(Interval(0, 1), Interval(0, 10)));
    EXPECT_EQ(none.ParameterRange(box), kDataNoObject);

    // Closed and periodic answer the same with and without a surface.
    for (const GrRuledSurfData* r : {&ruled, &none}) {
        // Both start as true, so a call that returns success without writing them fails the check.
        bool u = true, v = true;
        EXPECT_EQ(r->IsClosed(u, v), kDataSuccess);
        EXPECT_FALSE(u || v);
        u = v = true;
        EXPECT_EQ(r->IsPeriodic(u, v), kDataSuccess);
        EXPECT_FALSE(u || v);
    }
}

TEST_F(RuledSurfData, TheSurfaceAndItsCurvesReleaseUnderTheLock) {
    auto ruled = std::make_unique<GrRuledSurfData>(
        Ruled(gstub::MakeCurve(Line(31)), gstub::MakeCurve(Line(32))), nullptr, 13);
    ICurveData* curve = nullptr;
    ASSERT_EQ(ruled->FirstCurve(curve), kDataSuccess);
    ASSERT_EQ(ruled->SecondCurve(curve), kDataSuccess);
    // Created after the curves are made, so it counts only the releases caused by the reset below.
    zeftest::ReleaseWatch watch;
    ruled.reset();
    // Makes the next check meaningful: zero unlocked releases would prove nothing if nothing had
    // been released.
    EXPECT_GT(watch.Locked(), 0);
    EXPECT_EQ(watch.Unlocked(), 0);
}

} // namespace
