// The choice of a face's surface data by the toolkit surface's type: the
// sphere test with the owning body's scale, the B-spline form of the other
// kinds and the toolkit errors around it.
#include "brep/face_surface.h"
#include "granite/stub_surfaces.h"
#include "support/pass_fixture.h"
#include "support/toolkit_lock.h"
#include "zef/util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using gstub::SurfaceKind;
using gstub::SurfaceSpec;
using namespace ZEF;

// The kind of surface data as the host tells it apart.
std::string KindOf(const ISurfaceData* surface) {
    // The casts are tried in turn and the first match wins, so a null pointer and an object of no
    // listed interface both give a plain word rather than a failure.
    if (!surface)
        return "none";
    if (dynamic_cast<const IPlaneData*>(surface))
        return "plane";
    if (dynamic_cast<const IConeData*>(surface)) {
        UTF8String id;
        UTF16String tag;
        // Cylinders and cones share IConeData here, so only the tag from DataId tells them apart.
        // The cast across to IBaseData is used directly, so cone data must implement both
        // interfaces.
        dynamic_cast<const IBaseData*>(surface)->DataId(id, tag);
        return tag == UTF16String(u"ZEF_CYLINDER_FROM_PROE") ? "cylinder" : "cone";
    }
    if (dynamic_cast<const ISphereData*>(surface))
        return "sphere";
    if (dynamic_cast<const ITorusData*>(surface))
        return "torus";
    if (auto* nurbs = dynamic_cast<const INurbsSurfaceData*>(surface)) {
        // The degree becomes part of the answer so that a test can tell which spline the data came
        // from. A degree that UDegree leaves unset would show as "nurbs -1".
        int degree = -1;
        nurbs->UDegree(degree);
        return "nurbs " + std::to_string(degree);
    }
    return "other";
}

// The u degree 3 is set for all kinds but shows up in KindOf only through a B-spline, as "nurbs
// 3".
SurfaceSpec Of(SurfaceKind kind, std::int32_t typeCode = -1) {
    SurfaceSpec spec;
    spec.kind = kind;
    spec.typeCode = typeCode;
    spec.spline.uDegree = 3;
    return spec;
}

// The minor radius stays at 1.0, so the torus cases of the table differ in the major radius alone.
SurfaceSpec Torus(double major) {
    SurfaceSpec spec = Of(SurfaceKind::Torus);
    spec.majorRadius = major;
    spec.minorRadius = 1.0;
    return spec;
}

// The surface itself keeps u degree 3 from Of while its form gets 2, so "nurbs 2" proves that the
// data was built from the form. Codes 4 to 15 except 9 make a Ruled surface: 12 does, 16 becomes
// Other.
SurfaceSpec WithForm(std::int32_t type) {
    SurfaceSpec spec =
        Of(type >= 4 && type != 9 && type <= 15 ? SurfaceKind::Ruled : SurfaceKind::Other, type);
    auto form = std::make_shared<SurfaceSpec>(Of(SurfaceKind::Bspline));
    form->spline.uDegree = 2;
    spec.bsplineForm = form;
    return spec;
}

class FaceSurfaceChoice : public zeftest::PassFixture {
protected:
    // The solid body of a part in units of `unitFactor` metres: its model
    // scale factor is 100 times that.
    const GrBodyData* BodyWithScale(double unitFactor) {
        // std::to_string writes six decimals: 0.01 becomes "0.010000", but a factor below
        // 0.0000005 would be written as zero.
        const std::string json = R"({"unitFactor": )" + std::to_string(unitFactor) +
                                 R"(, "solidBody": 1, "bodies": [{"id": 1, "flag": true}]})";
        // A refused part gives null, which the caller has to check before it uses the body.
        if (!Begin(json))
            return nullptr;
        return Body();
    }
};

// Runs one table through GrCreateSurfaceData and checks the kind, the id, the owner and how often
// the assert hook was consulted. The torus rows bracket the sphere test. A radius of 1e-7 is a
// sphere at scale 1 but a torus at scale 100, where the scaled value is 1e-5. Without a body the
// rows come out as at scale 1. The row with -2 shows that a negative radius is not taken for a
// small one.
TEST_F(FaceSurfaceChoice, ByTypeWithTheSphereTestAndTheBsplineForm) {
    struct Case {
        const char* name;
        SurfaceSpec spec;
        double unitFactor; // 0: no owning body
        const char* fault; // on GetBsplineSurfaceForm: "kernel", "other" or none
        const char* kind;
        // The expected rise of the consult count during creation. A kernel error in the form
        // raises it by one. The other error also ends in "none" but leaves the count alone.
        std::uint64_t hooks;
    };
    const Case cases[] = {
        {"plane", Of(SurfaceKind::Plane), 0, nullptr, "plane", 0},
        {"cylinder", Of(SurfaceKind::Cylinder), 0, nullptr, "cylinder", 0},
        {"cone", Of(SurfaceKind::Cone), 0, nullptr, "cone", 0},
        {"B-spline", Of(SurfaceKind::Bspline), 0, nullptr, "nurbs 3", 0},
        {"major radius 0", Torus(0.0), 0.01, nullptr, "sphere", 0},
        {"major radius 2, scale 1", Torus(2.0), 0.01, nullptr, "torus", 0},
        {"major radius -2, scale 1", Torus(-2.0), 0.01, nullptr, "torus", 0},
        {"major radius 1e-7, scale 100", Torus(1e-7), 1.0, nullptr, "torus", 0},
        {"major radius 1e-7, scale 1", Torus(1e-7), 0.01, nullptr, "sphere", 0},
        {"major radius 1e-7 without a body", Torus(1e-7), 0, nullptr, "sphere", 0},
        {"major radius 2 without a body", Torus(2.0), 0, nullptr, "torus", 0},
        {"type 12 with a form", WithForm(12), 0, nullptr, "nurbs 2", 0},
        {"type 4 with a form", WithForm(4), 0, nullptr, "nurbs 2", 0},
        {"type 15 without a form", Of(SurfaceKind::Ruled, 15), 0, nullptr, "none", 0},
        {"type 12, kernel error", WithForm(12), 0, "kernel", "none", 1},
        {"type 12, other error", WithForm(12), 0, "other", "none", 0},
        {"type 16", WithForm(16), 0, nullptr, "none", 0},
        {"type -1", Of(SurfaceKind::Other, -1), 0, nullptr, "none", 0},
        // A type whose class the surface is not: the kind all the same,
        // over no toolkit object.
        {"type 0 of another class", Of(SurfaceKind::Other, 0), 0, nullptr, "plane", 0},
        {"type 3 of another class", Of(SurfaceKind::Other, 3), 0, nullptr, "sphere", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A factor of 0 stands for no owner, so the null body is then intended and the assertion
        // below is skipped.
        const GrBodyData* body = c.unitFactor > 0.0 ? BodyWithScale(c.unitFactor) : nullptr;
        if (c.unitFactor > 0.0) {
            ASSERT_NE(body, nullptr);
        }
        const xrchandle<KSurface> surface = gstub::MakeSurface(c.spec);
        // The fault is added after MakeSurface, so it can only meet calls made from here on.
        if (c.fault) {
            gstub::Fault fault;
            fault.op = "GetBsplineSurfaceForm";
            // "kernel" and "other" use the same number 42, so the two rows differ in the kind of
            // error and nothing else.
            fault.kernel = std::string(c.fault) == "kernel";
            fault.number = 42;
            gstub::AddFault(fault);
        }
        // The count keeps running across cases, so the test compares the difference around the one
        // call.
        const std::uint64_t hooks = AssertOption::ConsultCount();
        const std::unique_ptr<ISurfaceData> data = GrCreateSurfaceData(surface, body, 7);
        EXPECT_EQ(AssertOption::ConsultCount() - hooks, c.hooks);
        // Faults are cleared before the data is examined, so one that was not used up cannot reach
        // KindOf or the next case.
        gstub::ClearFaults();
        EXPECT_EQ(KindOf(data.get()), c.kind);
        // Rows that expect "none" have no data to ask. For the others the id is the 7 passed in,
        // and the owner is the body, or null where the case has none.
        if (data) {
            EXPECT_EQ(data->SurfaceId(), 7u);
            EXPECT_EQ(dynamic_cast<const IBaseData&>(*data).Owner(), body);
        }
        End();
    }
}

// An error in these three calls leaves GrCreateSurfaceData as an exception, while an error from
// the B-spline form ends in a null result. A torus serves for all three: its type is read, its
// major radius is tested and its placement is fetched.
TEST_F(FaceSurfaceChoice, ErrorsOutsideTheFormPassOut) {
    // Made once, before any fault is set, so building the surface cannot fail by the errors under
    // test.
    const xrchandle<KSurface> surface = gstub::MakeSurface(Torus(2.0));
    for (const char* op : {"GetSurfaceType", "GetMajorRadius", "GetCsys"}) {
        SCOPED_TRACE(op);
        gstub::FailWithKernelError(op, 42);
        bool thrown = false;
        try {
            GrCreateSurfaceData(surface, nullptr, 7);
        } catch (xthrowable* error) {
            thrown = true;
            // The toolkit throws a pointer to a counted object, so the handler has to give its
            // reference back or the error object would leak.
            xrcunirelease(error);
        }
        // Without this the fault for one call could still be pending when the next is tried, and
        // the wrong one would throw.
        gstub::ClearFaults();
        EXPECT_TRUE(thrown);
    }
}

// A part whose solid body (read as it is, in units of `unitFactor` metres)
// has one loopless face of each given surface, face i + 1 on surface i + 1.
std::string PartWithFaces(const std::vector<std::string>& surfaces, double unitFactor = 0.001,
                          const std::string& more = "") {
    std::string faces, list;
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        // The std::string wrapper is needed because two character pointers cannot be added. Two
        // surfaces give {"id": 1, "surface": 1}, {"id": 2, "surface": 2}.
        faces += (i ? ", " : "") + std::string(R"({"id": )") + n + R"(, "surface": )" + n + "}";
        // The id is put in front of the caller's text, so each surface is passed as bare JSON
        // members without braces.
        list += (i ? ", " : "") + std::string(R"({"id": )") + n + ", " + surfaces[i] + "}";
    }
    // Face 99 is appended last and names no surface, so Face(surfaces.size()) is a face without a
    // toolkit surface. The text in `more` is added as further top-level members, for example
    // "faults".
    return R"({"unitFactor": )" + std::to_string(unitFactor) +
           R"(, "solidBody": 1, "bodies": [{"id": 1, "flag": true, "faces": [)" + faces +
           R"(, {"id": 99}]}], "surfaces": [)" + list + "]" + (more.empty() ? "" : ", " + more) +
           "}";
}

class FaceSurface : public zeftest::PassFixture {
protected:
    // The index counts from 0 within the first shell of the first lump, so Face(0) is the face
    // with id 1 in PartWithFaces. Any step that fails gives null.
    ZEF::IFaceData* Face(int index) {
        ZEF::ILumpData* lump = nullptr;
        ZEF::IShellData* shell = nullptr;
        ZEF::IFaceData* face = nullptr;
        const GrBodyData* body = Body();
        // The order of the tests matters: lump and shell are used only after the call that sets
        // them has succeeded.
        if (!body || body->Lump(0, lump) != kDataSuccess || lump->Shell(0, shell) != kDataSuccess ||
            shell->Face(index, face) != kDataSuccess)
            return nullptr;
        return face;
    }
};

TEST_F(FaceSurface, TheFaceOffersItsSurfaceOnceMadeAndRetriesWhatFailed) {
    ASSERT_TRUE(Begin(
        PartWithFaces({R"("type": "plane", "csys": {"origin": [0, 0, 5], "zAxis": [0, 0, 1]})",
                       R"("type": "torus", "majorRadius": 1e-7, "minorRadius": 2)",
                       R"("type": "other", "typeCode": 12, "bsplineForm": {"uDegree": 3})"},
                      1.0, R"("faults": [{"op": "GetBsplineSurfaceForm", "kernel": 42}])")));
    // Three surfaces were listed, so index 3 is the extra face 99.
    ZEF::IFaceData* plane = Face(0);
    ZEF::IFaceData* torus = Face(1);
    ZEF::IFaceData* formed = Face(2);
    ZEF::IFaceData* bare = Face(3);
    ASSERT_TRUE(plane && torus && formed && bare);

    ISurfaceData* first = nullptr;
    ISurfaceData* second = nullptr;
    ASSERT_EQ(plane->Surface(first), kDataSuccess);
    ASSERT_EQ(plane->Surface(second), kDataSuccess);
    EXPECT_EQ(first, second) << "made once and kept";
    EXPECT_EQ(KindOf(first), "plane");
    EXPECT_EQ(first->SurfaceId(), 1u);
    // Data made through a face is owned by that face, whereas the direct calls above pass the body
    // as owner.
    EXPECT_EQ(dynamic_cast<const IBaseData&>(*first).Owner(), plane);

    // The body's model scale (unit factor 1.0: 100) makes 1e-7 a torus.
    ASSERT_EQ(torus->Surface(first), kDataSuccess);
    EXPECT_EQ(KindOf(first), "torus");

    // The form's kernel error: 1 and null, the hook consulted; asked again.
    std::uint64_t hooks = AssertOption::ConsultCount();
    // A value that is not null and is never dereferenced. It shows that Surface writes null on
    // failure instead of leaving the argument alone.
    ISurfaceData* surface = reinterpret_cast<ISurfaceData*>(0x10);
    EXPECT_EQ(formed->Surface(surface), kDataNoObject);
    EXPECT_EQ(surface, nullptr);
    EXPECT_EQ(AssertOption::ConsultCount() - hooks, 1u);
    // The failure is not kept: the fault met the first call, and the second one builds the data
    // from the form.
    EXPECT_EQ(formed->Surface(surface), kDataSuccess);
    EXPECT_EQ(KindOf(surface), "nurbs 3");

    // No toolkit surface: 1 and the hook, every time.
    hooks = AssertOption::ConsultCount();
    surface = reinterpret_cast<ISurfaceData*>(0x10);
    EXPECT_EQ(bare->Surface(surface), kDataNoObject);
    EXPECT_EQ(surface, nullptr);
    EXPECT_EQ(bare->Surface(surface), kDataNoObject);
    // Two calls, two consults: a face without a surface reports again on a repeated request.
    EXPECT_EQ(AssertOption::ConsultCount() - hooks, 2u);
}

TEST_F(FaceSurface, TheBodyKeyFollowsTheSurfaces) {
    const auto keyOf = [&](const std::string& cylinder, const std::string& plane) {
        // A refused part gives a fixed word, so if all parts were refused the comparisons for
        // inequality below would fail.
        if (!Begin(PartWithFaces({cylinder, plane})))
            return std::string("refused");
        // The walk behind the body's key, without the body's own id (each
        // pass reads a file of its own).
        const std::string walk = BodyDataChecksum(Body()).WalkText();
        // Drops the first line of the walk. If there were no line break, npos + 1 is 0 and the
        // whole text would be kept.
        return walk.substr(walk.find('\n') + 1);
    };
    const std::string cylinder =
        R"("type": "cylinder", "radius": 5, "csys": {"origin": [20, 15, 0], "zAxis": [0, 0, 1], "xAxis": [1, 0, 0]})";
    const std::string plane =
        R"("type": "plane", "csys": {"origin": [0, 0, 0], "zAxis": [0, 0, 1]})";
    const std::string base = keyOf(cylinder, plane);
    // The same input has to give the same walk in a new pass; otherwise the differences below
    // would prove nothing.
    EXPECT_EQ(keyOf(cylinder, plane), base);
    // Only the radius changes, from 5 to 6.
    EXPECT_NE(
        keyOf(
            R"("type": "cylinder", "radius": 6, "csys": {"origin": [20, 15, 0], "zAxis": [0, 0, 1], "xAxis": [1, 0, 0]})",
            plane),
        base);
    // Only the plane's origin moves, from z = 0 to z = 1.
    EXPECT_NE(
        keyOf(cylinder, R"("type": "plane", "csys": {"origin": [0, 0, 1], "zAxis": [0, 0, 1]})"),
        base);
}

// Four threads ask the same eight faces for their surfaces while none has been requested by the
// test before, so first creation is contended.
TEST_F(FaceSurface, ThreadsReadTheSurfacesOfOneBody) {
    std::vector<std::string> surfaces;
    for (int i = 0; i < 8; ++i) {
        // Even indices are bilinear patches: each direction has 2 points and degree 1, hence 2 + 1
        // + 1 = 4 knots. Odd indices are cones with a bounded parameter box.
        surfaces.push_back(i % 2
                               ? R"("type": "cone", "halfAngle": 0.5, "csys": {"zAxis": [0, 0, 1]},
                                      "parameterBox": {"min": [0, 1], "max": [6, 4]})"
                               : R"("type": "bspline", "uDegree": 1, "vDegree": 1,
                                      "uKnots": [0, 0, 1, 1], "vKnots": [0, 0, 1, 1],
                                      "controlPoints": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0]])");
    }
    ASSERT_TRUE(Begin(PartWithFaces(surfaces)));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    std::vector<ZEF::IFaceData*> faces;
    for (int i = 0; i < 8; ++i)
        faces.push_back(Face(i));
    // One list per thread, sized beforehand, so the threads append without a lock.
    std::vector<std::vector<const ISurfaceData*>> seen(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes it. The rest is captured
        // by reference and outlives the joins.
        threads.emplace_back([&, t] {
            for (ZEF::IFaceData* face : faces) {
                ISurfaceData* surface = nullptr;
                face->Surface(surface);
                seen[t].push_back(surface);
                ParameterBox box;
                if (surface)
                    surface->ParameterRange(box);
            }
            // The key is asked for while other threads may still be creating surfaces of the same
            // body.
            UTF8String key;
            body->ChangeKey(kSnapshotVersionCurrent, key);
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int t = 1; t < 4; ++t)
        EXPECT_EQ(seen[t], seen[0]) << "one surface data object per face";
    // Equal lists could also be lists of nulls, so this rules out that all threads failed alike.
    EXPECT_EQ(std::count(seen[0].begin(), seen[0].end(), nullptr), 0);
}

} // namespace
