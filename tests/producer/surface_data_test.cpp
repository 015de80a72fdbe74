// The surface data objects over toolkit surfaces built directly: data ids,
// surface ids, parameter boxes, closed and periodic flags, and each kind's
// geometry, with missing toolkit parts and injected toolkit errors.
#include "brep/cone_data.h"
#include "brep/cylinder_data.h"
#include "brep/nurb_surf_data.h"
#include "brep/plane_data.h"
#include "brep/torus_data.h"
#include "granite/stub_surfaces.h"
#include "support/stand_in.h"
#include "support/toolkit_lock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

using gstub::SurfaceKind;
using gstub::SurfaceSpec;
using namespace ZEF;

// Sets the origin and both axes, so a test that needs a frame with missing parts starts from an
// empty CsysSpec instead. The axes are stored as given, not normalised, which the cone cases rely
// on.
gstub::CsysSpec Frame(gstub::Point3 origin, gstub::Point3 z = {0, 0, 1},
                      gstub::Point3 x = {1, 0, 0}) {
    gstub::CsysSpec csys;
    csys.origin = origin;
    csys.zAxis = z;
    csys.xAxis = x;
    return csys;
}

// The arguments are the two corners, (u0, v0) and (u1, v1), while ParameterBox takes one interval
// per direction. Box(0, -1, 6, 4) is therefore expected back as Interval(0, 6) and Interval(-1,
// 4).
gstub::BoxUVSpec Box(double u0, double v0, double u1, double v1) {
    gstub::BoxUVSpec box;
    box.min = gstub::PointUV{u0, v0};
    box.max = gstub::PointUV{u1, v1};
    return box;
}

// Fills the values of the analytic kinds together, whichever kind is asked for, so one baseline
// serves them all and a test changes just the field it is about. The spline part is left alone;
// Bicubic below supplies that.
SurfaceSpec Spec(SurfaceKind kind) {
    SurfaceSpec spec;
    spec.kind = kind;
    spec.csys = Frame({1, 2, 3});
    spec.parameterBox = Box(0.0, -1.0, 6.0, 4.0);
    spec.radius = 5.0;
    spec.halfAngle = 0.5;
    spec.majorRadius = 4.0;
    spec.minorRadius = 1.0;
    return spec;
}

// T has to be the toolkit class that belongs to spec.kind, since the surface is built from the
// spec and then cast.
template <class T> xrchandle<T> Make(const SurfaceSpec& spec) {
    return xrchandle_cast<T>(gstub::MakeSurface(spec));
}

// A surface adaptor of any kind over the described surface (or none), as the
// host sees it.
struct Kind {
    const char* name;
    SurfaceKind kind;
    // The text DataId is expected to write when it succeeds; on failure the caller's text stays.
    const char16_t* tag;
    // A null spec pointer asks for an adaptor over a null surface handle; the number is the face
    // id.
    std::function<std::unique_ptr<ISurfaceData>(const SurfaceSpec*, std::uint32_t)> make;
};

// Gives the differently typed constructors one signature, so that they fit in a single table. The
// local handle ends with this function, so the surface lives on only if the adaptor holds a
// reference of its own.
template <class Data, class Toolkit>
std::unique_ptr<ISurfaceData> MakeData(const SurfaceSpec* spec, std::uint32_t faceId) {
    const xrchandle<Toolkit> surface = spec ? Make<Toolkit>(*spec) : xrchandle<Toolkit>();
    return std::make_unique<Data>(surface, nullptr, faceId);
}

// Sphere and torus are two adaptors over the same toolkit kind, so SurfaceKind does not tell them
// apart; a test that must do so goes by name.
const Kind kKinds[] = {
    {"plane", SurfaceKind::Plane, u"ZEF_PLANE_FROM_PROE", MakeData<GrPlaneData, KPlane>},
    {"cylinder", SurfaceKind::Cylinder, u"ZEF_CYLINDER_FROM_PROE",
     MakeData<GrCylinderData, KCylinder>},
    {"cone", SurfaceKind::Cone, u"ZEF_CONE_FROM_PROE", MakeData<GrConeData, KCone>},
    {"sphere", SurfaceKind::Torus, u"ZEF_SPHERE_FROM_PROE", MakeData<GrSphereData, KTorus>},
    {"torus", SurfaceKind::Torus, u"ZEF_TORUS_FROM_PROE", MakeData<GrTorusData, KTorus>},
    {"nurbs", SurfaceKind::Bspline, u"ZEF_NURBS_SURFACE_FROM_PROE",
     MakeData<GrNurbSurfData, KBsplsrf>},
};

// DataId is reached through IBaseData. The cast is to a reference, so an adaptor without that base
// throws std::bad_cast instead of yielding a null pointer.
const IBaseData& Base(const ISurfaceData& surface) {
    return dynamic_cast<const IBaseData&>(surface);
}

class SurfaceData : public zeftest::StandInTest {};

TEST_F(SurfaceData, DataIdAndSurfaceIdAreTheFaceNumber) {
    struct Case {
        std::uint32_t faceId;
        DataReturnCodeEnum rc;
        const char* id;
    };
    // Face id 0 is answered as not available, yet the id text is still overwritten with "0" and
    // only the tag is left alone. The value -1 becomes 4294967296 - 1 = 4294967295 and counts as
    // an ordinary number.
    const Case cases[] = {
        {17, kDataSuccess, "17"},
        {0, kDataNotAvailable, "0"},
        // A face number the toolkit gave as -1, kept as 32 bits.
        {static_cast<std::uint32_t>(-1), kDataSuccess, "4294967295"},
    };
    for (const Kind& kind : kKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " " + c.id);
            const SurfaceSpec spec = Spec(kind.kind);
            const std::unique_ptr<ISurfaceData> surface = kind.make(&spec, c.faceId);
            // Both outputs start from a text that no answer uses, so a value written and a value
            // left as it was can be told apart.
            UTF8String id = "old";
            UTF16String tag(u"old");
            EXPECT_EQ(Base(*surface).DataId(id, tag), c.rc);
            EXPECT_EQ(id, c.id);
            EXPECT_EQ(tag, c.rc == kDataSuccess ? UTF16String(kind.tag) : UTF16String(u"old"));
            EXPECT_EQ(surface->SurfaceId(), c.faceId);
        }
    }
}

TEST_F(SurfaceData, ParameterRangeNeedsTheBoxAndBothCorners) {
    struct Case {
        const char* name;
        bool surface;
        std::optional<gstub::BoxUVSpec> box;
        DataReturnCodeEnum rc;
    };
    // The corners are optional on their own, so a box can exist with one of them missing. Such a
    // box must be refused as a whole, not answered by half.
    gstub::BoxUVSpec noMin = Box(0, -1, 6, 4);
    noMin.min.reset();
    gstub::BoxUVSpec noMax = Box(0, -1, 6, 4);
    noMax.max.reset();
    const Case cases[] = {
        {"box", true, Box(0, -1, 6, 4), kDataSuccess},
        {"no surface", false, Box(0, -1, 6, 4), kDataNoObject},
        {"no box", true, std::nullopt, kDataNoObject},
        {"no min", true, noMin, kDataNoObject},
        {"no max", true, noMax, kDataNoObject},
    };
    // An interval from 7 to 7 occurs in none of the cases, so any write on a failing path would
    // show.
    const ParameterBox untouched(Interval(7, 7), Interval(7, 7));
    for (const Kind& kind : kKinds) {
        if (kind.kind == SurfaceKind::Cone)
            continue; // answers what it read at construction, below
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
            SurfaceSpec spec = Spec(kind.kind);
            spec.parameterBox = c.box;
            // In the "no surface" case the box in the spec plays no part, because the null pointer
            // keeps the surface from being built.
            const std::unique_ptr<ISurfaceData> surface = kind.make(c.surface ? &spec : nullptr, 5);
            ParameterBox box = untouched;
            EXPECT_EQ(surface->ParameterRange(box), c.rc);
            EXPECT_EQ(box, c.rc == kDataSuccess ? ParameterBox(Interval(0, 6), Interval(-1, 4))
                                                : untouched);
        }
    }
}

TEST_F(SurfaceData, ClosedAndPeriodicFlags) {
    struct Case {
        const char* kind;
        bool surface;
        // Only the value 1 is expected to mean periodic. The torus rows with 0 and 2 and the
        // B-spline row with 2 all give false in u, so the flag must not be read as "anything but
        // zero".
        std::int32_t periodicFlag; // of the torus and the B-spline, in u; v is 1
        DataReturnCodeEnum closedRc;
        bool closedU, closedV;
        DataReturnCodeEnum periodicRc;
        bool periodicU, periodicV;
    };
    // "keep" stands for the flags left as they were: true, true here.
    const Case cases[] = {
        {"plane", true, 1, kDataSuccess, false, false, kDataSuccess, false, false},
        {"plane", false, 1, kDataSuccess, false, false, kDataSuccess, false, false},
        {"cylinder", true, 1, kDataSuccess, false, false, kDataSuccess, false, false},
        {"cylinder", false, 1, kDataNoObject, true, true, kDataNoObject, true, true},
        {"cone", true, 1, kDataSuccess, false, false, kDataSuccess, false, false},
        {"cone", false, 1, kDataNoObject, true, true, kDataNoObject, true, true},
        {"sphere", true, 1, kDataSuccess, true, true, kDataSuccess, true, true},
        {"sphere", false, 1, kDataNoObject, true, true, kDataNoObject, false, false},
        {"torus", true, 0, kDataSuccess, true, true, kDataSuccess, false, true},
        {"torus", true, 2, kDataSuccess, true, true, kDataSuccess, false, true},
        {"torus", false, 1, kDataNoObject, true, true, kDataNoObject, false, false},
        {"nurbs", true, 1, kDataSuccess, false, false, kDataSuccess, true, true},
        {"nurbs", true, 2, kDataSuccess, false, false, kDataSuccess, false, true},
        {"nurbs", false, 1, kDataSuccess, false, false, kDataNoObject, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.surface ? "" : " without surface") + " flag " +
                     std::to_string(c.periodicFlag));
        const Kind* kind = nullptr;
        for (const Kind& k : kKinds) {
            if (std::string(k.name) == c.kind)
                kind = &k;
        }
        // A name in the table above that matches no kind stops the test here, before the pointer
        // is used.
        ASSERT_NE(kind, nullptr);
        SurfaceSpec spec = Spec(kind->kind);
        // The flags are set both on the surface and in its spline part, so one table can drive the
        // torus and the B-spline alike.
        spec.uPeriodic = spec.spline.uPeriodic = c.periodicFlag;
        spec.vPeriodic = spec.spline.vPeriodic = 1;
        const std::unique_ptr<ISurfaceData> surface = kind->make(c.surface ? &spec : nullptr, 5);
        bool u = true, v = true;
        EXPECT_EQ(surface->IsClosed(u, v), c.closedRc);
        EXPECT_EQ(u, c.closedU);
        EXPECT_EQ(v, c.closedV);
        // IsClosed may have written false, so both flags go back to true; otherwise flags that
        // IsPeriodic leaves alone could not be recognised.
        u = v = true;
        EXPECT_EQ(surface->IsPeriodic(u, v), c.periodicRc);
        EXPECT_EQ(u, c.periodicU);
        EXPECT_EQ(v, c.periodicV);
    }
    // The NURBS surface's closed flags ask nothing of the toolkit.
    const GrNurbSurfData nurbs(Make<KBsplsrf>(Spec(SurfaceKind::Bspline)), nullptr, 5);
    // The adaptor is built before the faults are set, so its constructor is not affected. Had
    // IsClosed then called either getter, a fault would have been raised and the counter would
    // have moved.
    const std::int64_t faultsBefore = gstub::GetCounters().faultsRaised;
    gstub::FailWithKernelError("GetUPeriodic", 42, gstub::kEveryCall);
    gstub::FailWithKernelError("GetVPeriodic", 42, gstub::kEveryCall);
    bool u = true, v = true;
    EXPECT_EQ(nurbs.IsClosed(u, v), kDataSuccess);
    EXPECT_EQ(gstub::GetCounters().faultsRaised, faultsBefore);
    // Faults set for every call would otherwise still be in force for whatever runs next.
    gstub::ClearFaults();
}

// Compared exactly, which suits values that are passed through from the spec; computed ones are
// checked with EXPECT_NEAR instead. Under == a -0.0 in a reversed axis still equals 0.
struct Triple {
    double x, y, z;
    bool operator==(const Triple& o) const { return x == o.x && y == o.y && z == o.z; }
};
// Lets a failed comparison print the three numbers.
std::ostream& operator<<(std::ostream& os, const Triple& t) {
    return os << "(" << t.x << ", " << t.y << ", " << t.z << ")";
}

// Calls a getter that fills three doubles and returns its code together with them. The outputs
// start at 9, which no expected triple contains, so a getter that fails without writing its
// defaults does not match {0, 0, 0} or {0, 0, 1}.
template <class F> std::pair<DataReturnCodeEnum, Triple> Ask(F&& get) {
    Triple t{9, 9, 9};
    const DataReturnCodeEnum rc = get(t.x, t.y, t.z);
    return {rc, t};
}

TEST_F(SurfaceData, PlaneOriginAndNormalComeFromItsFrame) {
    struct Case {
        const char* name;
        std::optional<gstub::CsysSpec> frame;
        bool surface;
        DataReturnCodeEnum rc;
        Triple origin, normal;
    };
    // A frame that exists but has no parts succeeds with the defaults, while a missing frame gives
    // the same numbers with kDataNoObject. Only the return code tells the two apart.
    gstub::CsysSpec bare;
    const Case cases[] = {
        {"frame", Frame({1, 2, 3}, {0, 0.6, 0.8}), true, kDataSuccess, {1, 2, 3}, {0, 0.6, 0.8}},
        {"frame without origin and z axis", bare, true, kDataSuccess, {0, 0, 0}, {0, 0, 1}},
        {"no frame", std::nullopt, true, kDataNoObject, {0, 0, 0}, {0, 0, 1}},
        {"no plane", Frame({1, 2, 3}), false, kDataNoObject, {0, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceSpec spec = Spec(SurfaceKind::Plane);
        spec.csys = c.frame;
        const GrPlaneData plane(c.surface ? Make<KPlane>(spec) : xrchandle<KPlane>(), nullptr, 5);
        // The generic lambda takes the three doubles as a pack of references, so the getter writes
        // straight into Ask's triple.
        EXPECT_EQ(Ask([&](auto&... a) { return plane.Origin(a...); }),
                  std::make_pair(c.rc, c.origin));
        EXPECT_EQ(Ask([&](auto&... a) { return plane.Normal(a...); }),
                  std::make_pair(c.rc, c.normal));
    }
}

TEST_F(SurfaceData, ConeReferenceCircle) {
    const double kPi = std::acos(-1.0);
    struct Case {
        const char* name;
        std::optional<gstub::BoxUVSpec> box;
        double halfAngle;
        // Not necessarily of unit length: Axis must answer it with the length it has, while Center
        // must move along its direction only.
        gstub::Point3 zAxis;
        DataReturnCodeEnum centerRc;
        Triple center, axis;
        double radius; // along the frame's x axis (1, 0, 0)
    };
    // In the cases with a box, the circle lies at the v end farther from the apex. Its centre is
    // the origin moved by v along the unit axis: origin z 3 and v 5 give 8 even with axis (0, 0,
    // 2), and v -5 gives -2. The radius is |v| times the tangent of the half angle's size, so 5 at
    // pi/4. The axis is reversed when v and the half angle have opposite signs. A too short axis
    // fails Center alone.
    const Case cases[] = {
        {"v 2 to 5: the circle at 5",
         Box(0, 2, 1, 5),
         kPi / 4,
         {0, 0, 2},
         kDataSuccess,
         {1, 2, 8},
         {0, 0, 2},
         5.0},
        {"v -5 to -2: the circle at -5, axis reversed",
         Box(0, -5, 1, -2),
         kPi / 4,
         {0, 0, 2},
         kDataSuccess,
         {1, 2, -2},
         {0, 0, -2},
         5.0},
        {"v max 0: v min",
         Box(0, -3, 1, 0),
         kPi / 4,
         {0, 0, 1},
         kDataSuccess,
         {1, 2, 0},
         {0, 0, -1},
         3.0},
        {"negative half angle and negative v: as stored",
         Box(0, -5, 1, -2),
         -kPi / 4,
         {0, 0, 1},
         kDataSuccess,
         {1, 2, -2},
         {0, 0, 1},
         5.0},
        {"negative half angle and positive v: reversed",
         Box(0, 2, 1, 5),
         -kPi / 4,
         {0, 0, 1},
         kDataSuccess,
         {1, 2, 8},
         {0, 0, -1},
         5.0},
        {"half angle pi/6 at 3",
         Box(0, 1, 1, 3),
         kPi / 6,
         {0, 0, 1},
         kDataSuccess,
         {1, 2, 6},
         {0, 0, 1},
         3.0 * std::tan(kPi / 6)},
        {"no box: the apex, radius 0",
         std::nullopt,
         kPi / 4,
         {0, 0, 1},
         kDataSuccess,
         {1, 2, 3},
         {0, 0, 1},
         0.0},
        {"axis shorter than 1e-6",
         Box(0, 2, 1, 5),
         kPi / 4,
         {0, 0, 5e-7},
         kDataNoObject,
         {0, 0, 0},
         {0, 0, 5e-7},
         5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceSpec spec = Spec(SurfaceKind::Cone);
        spec.parameterBox = c.box;
        spec.halfAngle = c.halfAngle;
        spec.csys = Frame({1, 2, 3}, c.zAxis);
        const GrConeData cone(Make<KCone>(spec), nullptr, 5);
        const auto center = Ask([&](auto&... a) { return cone.Center(a...); });
        EXPECT_EQ(center.first, c.centerRc);
        // The centre and the radius are computed, so they carry rounding; the tangent of pi/4, for
        // one, need not be exactly 1.
        EXPECT_NEAR(center.second.x, c.center.x, 1e-12);
        EXPECT_NEAR(center.second.y, c.center.y, 1e-12);
        EXPECT_NEAR(center.second.z, c.center.z, 1e-12);
        EXPECT_EQ(Ask([&](auto&... a) { return cone.Axis(a...); }),
                  std::make_pair(kDataSuccess, c.axis));
        const auto major = Ask([&](auto&... a) { return cone.MajorAxis(a...); });
        EXPECT_EQ(major.first, kDataSuccess);
        EXPECT_NEAR(major.second.x, c.radius, 1e-12);
        EXPECT_EQ(major.second.y, 0.0);
        double ratio = 0.0, angle = 9.0;
        EXPECT_EQ(cone.RadiusRatio(ratio), kDataSuccess);
        EXPECT_EQ(ratio, 1.0);
        EXPECT_EQ(cone.HalfAngle(angle), kDataSuccess);
        // The half angle keeps its stored sign, also where that sign has turned the axis.
        EXPECT_EQ(angle, c.halfAngle);
    }
}

TEST_F(SurfaceData, ConeReadsOnceAndAnswersWithoutItsParts) {
    SurfaceSpec spec = Spec(SurfaceKind::Cone);
    spec.parameterBox = Box(0.5, 2, 6, 5);
    // Built before the faults are set, because the constructor is what reads these values; set
    // earlier, they would make it throw.
    const GrConeData cone(Make<KCone>(spec), nullptr, 5);
    // The box, half angle and axis were read: the range needs no toolkit.
    gstub::FailWithKernelError("GetParameterBox", 42, gstub::kEveryCall);
    gstub::FailWithKernelError("GetHalfAngle", 42, gstub::kEveryCall);
    gstub::FailWithKernelError("GetZAxis", 42, gstub::kEveryCall);
    ParameterBox box;
    EXPECT_EQ(cone.ParameterRange(box), kDataSuccess);
    EXPECT_EQ(box, ParameterBox(Interval(0.5, 6), Interval(2, 5)));
    double angle = 0.0;
    EXPECT_EQ(cone.HalfAngle(angle), kDataSuccess);
    EXPECT_EQ(angle, 0.5);
    // The direction is covered by the reference circle cases, so here the code alone matters: the
    // answer must not need GetZAxis again.
    EXPECT_EQ(Ask([&](auto&... a) { return cone.Axis(a...); }).first, kDataSuccess);
    gstub::ClearFaults();

    // Without a cone: the range answers zeros and 0 all the same.
    const GrConeData none(xrchandle<KCone>(), nullptr, 5);
    // The sevens must be overwritten. The other kinds without a surface answer kDataNoObject and
    // leave the caller's box as it was.
    box = ParameterBox(Interval(7, 7), Interval(7, 7));
    EXPECT_EQ(none.ParameterRange(box), kDataSuccess);
    EXPECT_EQ(box, ParameterBox());
    // The three getters share one signature, so pointers to them can be looped over. The axis
    // falls back to {0, 0, 0} here, unlike the {0, 0, 1} of the plane, cylinder and torus.
    for (auto get : {&GrConeData::Center, &GrConeData::Axis, &GrConeData::MajorAxis}) {
        EXPECT_EQ(Ask([&](auto&... a) { return (none.*get)(a...); }),
                  std::make_pair(kDataNoObject, Triple{0, 0, 0}));
    }
    double ratio = 0.0;
    angle = 9.0;
    EXPECT_EQ(none.RadiusRatio(ratio), kDataNoObject);
    // The ratio is set to 1 even though the call fails, and the half angle below to 0.
    EXPECT_EQ(ratio, 1.0);
    EXPECT_EQ(none.HalfAngle(angle), kDataNoObject);
    EXPECT_EQ(angle, 0.0);
}

TEST_F(SurfaceData, CylinderIsTheCircleOfItsFrame) {
    struct Case {
        const char* name;
        bool surface;
        std::optional<gstub::CsysSpec> frame;
        double radius;
        DataReturnCodeEnum rc;
        Triple center, axis, major;
    };
    gstub::CsysSpec originOnly;
    originOnly.origin = gstub::Point3{20, 15, 0};
    // The major axis is the frame's x axis times the radius: (0, 1, 0) times 5 gives (0, 5, 0). A
    // zero radius gives the zero vector with success, the same numbers as a missing frame, which
    // fails.
    const Case cases[] = {
        {"frame",
         true,
         Frame({20, 15, 0}, {0, 0, 1}, {0, 1, 0}),
         5.0,
         kDataSuccess,
         {20, 15, 0},
         {0, 0, 1},
         {0, 5, 0}},
        {"zero radius",
         true,
         Frame({20, 15, 0}),
         0.0,
         kDataSuccess,
         {20, 15, 0},
         {0, 0, 1},
         {0, 0, 0}},
        {"no frame", true, std::nullopt, 5.0, kDataNoObject, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}},
        {"no cylinder",
         false,
         Frame({20, 15, 0}),
         5.0,
         kDataNoObject,
         {0, 0, 0},
         {0, 0, 1},
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceSpec spec = Spec(SurfaceKind::Cylinder);
        spec.csys = c.frame;
        spec.radius = c.radius;
        spec.parameterBox = Box(0, -40, 6.28, 40); // the centre does not move with it
        const GrCylinderData cylinder(c.surface ? Make<KCylinder>(spec) : xrchandle<KCylinder>(),
                                      nullptr, 5);
        EXPECT_EQ(Ask([&](auto&... a) { return cylinder.Center(a...); }),
                  std::make_pair(c.rc, c.center));
        EXPECT_EQ(Ask([&](auto&... a) { return cylinder.Axis(a...); }),
                  std::make_pair(c.rc, c.axis));
        EXPECT_EQ(Ask([&](auto&... a) { return cylinder.MajorAxis(a...); }),
                  std::make_pair(c.rc, c.major));
        double ratio = 0.0, angle = 9.0;
        // These two depend on the cylinder being there and not on its frame, so the "no frame"
        // case succeeds here although the three getters above fail.
        EXPECT_EQ(cylinder.RadiusRatio(ratio), c.surface ? kDataSuccess : kDataNoObject);
        EXPECT_EQ(ratio, 1.0);
        EXPECT_EQ(cylinder.HalfAngle(angle), c.surface ? kDataSuccess : kDataNoObject);
        EXPECT_EQ(angle, 0.0);
    }
    // A frame with an origin but no axes: the centre, but neither axis.
    SurfaceSpec spec = Spec(SurfaceKind::Cylinder);
    // The parts of the frame are judged one by one. Unlike the plane, which answers its default
    // normal with success when the z axis is missing, the cylinder reports kDataNoObject for an
    // axis it lacks.
    spec.csys = originOnly;
    const GrCylinderData partial(Make<KCylinder>(spec), nullptr, 5);
    EXPECT_EQ(Ask([&](auto&... a) { return partial.Center(a...); }),
              std::make_pair(kDataSuccess, Triple{20, 15, 0}));
    EXPECT_EQ(Ask([&](auto&... a) { return partial.Axis(a...); }),
              std::make_pair(kDataNoObject, Triple{0, 0, 1}));
    EXPECT_EQ(Ask([&](auto&... a) { return partial.MajorAxis(a...); }),
              std::make_pair(kDataNoObject, Triple{0, 0, 0}));
}

TEST_F(SurfaceData, SphereAndTorusRadii) {
    struct Case {
        double minor;
        double answered;
    };
    // A minor radius of exactly zero is answered as -1e-9, and -0.0 likewise since it compares
    // equal to 0. The test is not a tolerance: 1e-12 comes back as it is, and so does a negative
    // radius.
    const Case cases[] = {
        {5.0, 5.0}, {0.0, -1e-9}, {-0.0, -1e-9}, {1e-12, 1e-12}, {-2.0, -2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minor);
        SurfaceSpec spec = Spec(SurfaceKind::Torus);
        spec.majorRadius = 0.0;
        spec.minorRadius = c.minor;
        // One torus is put behind both adaptors, so sphere and torus must agree on the minor
        // radius.
        const xrchandle<KTorus> torus = Make<KTorus>(spec);
        const GrSphereData sphere(torus, nullptr, 5);
        const GrTorusData asTorus(torus, nullptr, 5);
        double radius = 9.0;
        EXPECT_EQ(sphere.Radius(radius), kDataSuccess);
        EXPECT_EQ(radius, c.answered);
        radius = 9.0;
        EXPECT_EQ(asTorus.MinorRadius(radius), kDataSuccess);
        EXPECT_EQ(radius, c.answered);
        radius = 9.0;
        EXPECT_EQ(asTorus.MajorRadius(radius), kDataSuccess);
        // The replacement of zero concerns the minor radius only; a major radius of 0 stays 0.
        EXPECT_EQ(radius, 0.0);
        EXPECT_EQ(Ask([&](auto&... a) { return sphere.Center(a...); }),
                  std::make_pair(kDataSuccess, Triple{1, 2, 3}));
    }
    // Without the torus or its frame.
    const GrTorusData none(xrchandle<KTorus>(), nullptr, 5);
    double radius = 9.0;
    EXPECT_EQ(none.MajorRadius(radius), kDataNoObject);
    EXPECT_EQ(radius, 0.0);
    radius = 9.0;
    EXPECT_EQ(none.MinorRadius(radius), kDataNoObject);
    // Without a torus the answer is a plain 0 with kDataNoObject, not the -1e-9 given for a stored
    // zero.
    EXPECT_EQ(radius, 0.0);
    SurfaceSpec spec = Spec(SurfaceKind::Torus);
    // Losing the frame costs the centre and the axis, which fall back to the origin and to z.
    spec.csys.reset();
    const GrTorusData frameless(Make<KTorus>(spec), nullptr, 5);
    EXPECT_EQ(Ask([&](auto&... a) { return frameless.Center(a...); }),
              std::make_pair(kDataNoObject, Triple{0, 0, 0}));
    EXPECT_EQ(Ask([&](auto&... a) { return frameless.Axis(a...); }),
              std::make_pair(kDataNoObject, Triple{0, 0, 1}));
    const GrSphereData frameless2(Make<KTorus>(spec), nullptr, 5);
    EXPECT_EQ(Ask([&](auto&... a) { return frameless2.Center(a...); }),
              std::make_pair(kDataNoObject, Triple{0, 0, 0}));
}

// A bicubic surface of 8 u knots and 9 v knots: 4 by 5 points, point k at
// (k, 10 k, 100 k) with weight k + 1.
SurfaceSpec Bicubic(int points = 20, int weights = 20) {
    // Fewer points or weights than 20 make a surface whose lists do not fit its grid or each
    // other. Neither a frame nor a parameter box is set.
    SurfaceSpec spec;
    spec.kind = SurfaceKind::Bspline;
    spec.spline.uDegree = 3;
    spec.spline.vDegree = 3;
    // The number of points in a direction is knots - degree - 1: 8 - 3 - 1 = 4 in u and 9 - 3 - 1
    // = 5 in v, hence the default of 20.
    spec.spline.uKnots = std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1};
    spec.spline.vKnots = std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    std::vector<std::optional<gstub::Point3>> cps;
    for (int k = 0; k < points; ++k)
        cps.push_back(gstub::Point3{double(k), 10.0 * k, 100.0 * k});
    spec.spline.controlPoints = cps;
    std::vector<double> w;
    for (int k = 0; k < weights; ++k)
        w.push_back(k + 1.0);
    spec.spline.weights = w;
    return spec;
}

// Holds the return code with the four outputs, so one comparison covers the whole answer.
struct Point {
    DataReturnCodeEnum rc;
    double x, y, z, w;
    bool operator==(const Point& o) const {
        return rc == o.rc && x == o.x && y == o.y && z == o.z && w == o.w;
    }
};
std::ostream& operator<<(std::ostream& os, const Point& p) {
    return os << p.rc << " (" << p.x << ", " << p.y << ", " << p.z << ", " << p.w << ")";
}
Point PointAt(const GrNurbSurfData& nurbs, int i, int j) {
    // The nines show an output that was not written. A refused point is expected as 0, 0, 0 with
    // weight 1.
    Point p{kDataSuccess, 9, 9, 9, 9};
    p.rc = nurbs.ControlPoint(i, j, p.x, p.y, p.z, p.w);
    return p;
}

TEST_F(SurfaceData, NurbsCountsKnotsAndPoints) {
    const GrNurbSurfData nurbs(Make<KBsplsrf>(Bicubic()), nullptr, 5);
    int n = -1;
    EXPECT_EQ(nurbs.UDegree(n), kDataSuccess);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(nurbs.UKnotCount(n), kDataSuccess);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(nurbs.VKnotCount(n), kDataSuccess);
    EXPECT_EQ(n, 9);
    EXPECT_EQ(nurbs.UControlPointCount(n), kDataSuccess);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(nurbs.VControlPointCount(n), kDataSuccess);
    EXPECT_EQ(n, 5);
    bool rational = false;
    EXPECT_EQ(nurbs.IsRational(rational), kDataSuccess);
    EXPECT_TRUE(rational);

    struct Case {
        int i, j;
        Point point;
    };
    // The indexes must be checked per direction and not after flattening: (0, 5) would become item
    // 0 * 5 + 5 = 5, which exists but is the point (1, 0).
    const Case cases[] = {
        {0, 0, {kDataSuccess, 0, 0, 0, 1}},
        {1, 2, {kDataSuccess, 7, 70, 700, 8}}, // u-major: item 1 * 5 + 2
        {3, 4, {kDataSuccess, 19, 190, 1900, 20}},
        {4, 0, {kDataNoObject, 0, 0, 0, 1}},
        {0, 5, {kDataNoObject, 0, 0, 0, 1}},
        {-1, 0, {kDataNoObject, 0, 0, 0, 1}},
        {0, -1, {kDataNoObject, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.i) + ", " + std::to_string(c.j));
        EXPECT_EQ(PointAt(nurbs, c.i, c.j), c.point);
    }

    double knot = 9.0;
    // Index 4 is the one inner knot, after the four zeros at the start.
    EXPECT_EQ(nurbs.VKnot(4, knot), kDataSuccess);
    EXPECT_EQ(knot, 0.5);
    // Valid v indexes run from 0 to 8, so these are the nearest ones outside. A refused index sets
    // the knot to 0.
    for (int index : {-1, 9}) {
        knot = 9.0;
        EXPECT_EQ(nurbs.VKnot(index, knot), kDataNoObject);
        EXPECT_EQ(knot, 0.0);
    }
    knot = 9.0;
    EXPECT_EQ(nurbs.UKnot(8, knot), kDataNoObject);
    EXPECT_EQ(knot, 0.0);

    // Both start at 9 to show that the zeros are really written.
    std::int64_t form = 9, flags = 9;
    EXPECT_EQ(nurbs.SurfaceForm(form), kDataSuccess);
    EXPECT_EQ(nurbs.SurfaceFlags(flags), kDataSuccess);
    EXPECT_EQ(form, 0);
    EXPECT_EQ(flags, 0);
}

TEST_F(SurfaceData, NurbsWeightsAndMissingParts) {
    struct Case {
        const char* name;
        SurfaceSpec spec;
        bool rational;
        Point at12;
    };
    SurfaceSpec noWeights = Bicubic();
    noWeights.spline.weights.reset();
    SurfaceSpec noPoints = Bicubic();
    noPoints.spline.controlPoints.reset();
    // Item 7 is the point (1, 2) asked for below. Its weight is still there, so the surface stays
    // rational and weight 8 is answered along with the failure.
    SurfaceSpec holes = Bicubic();
    (*holes.spline.controlPoints)[7].reset();
    // Weights count only when there are as many as points. With 19 for 20 points they are all
    // ignored, so (1, 2) gets weight 1 although item 7 has one. With 6 and 6 the surface is
    // rational, but item 7 lies past the end.
    const Case cases[] = {
        {"weights matching", Bicubic(), true, {kDataSuccess, 7, 70, 700, 8}},
        {"weights not matching", Bicubic(20, 19), false, {kDataSuccess, 7, 70, 700, 1}},
        {"no weights", noWeights, false, {kDataSuccess, 7, 70, 700, 1}},
        {"no control points", noPoints, false, {kDataNoObject, 0, 0, 0, 1}},
        {"an empty point", holes, true, {kDataNoObject, 0, 0, 0, 8}},
        // Fewer points than the grid: no index error out of the toolkit.
        {"fewer points than the grid", Bicubic(6, 6), true, {kDataNoObject, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GrNurbSurfData nurbs(Make<KBsplsrf>(c.spec), nullptr, 5);
        // Starts as the opposite of the expected answer, so a flag that is never written fails the
        // check.
        bool rational = !c.rational;
        EXPECT_EQ(nurbs.IsRational(rational), kDataSuccess);
        EXPECT_EQ(rational, c.rational);
        EXPECT_EQ(PointAt(nurbs, 1, 2), c.at12);
    }
}

TEST_F(SurfaceData, NurbsWithoutSurfaceOrWithBadDegrees) {
    const GrNurbSurfData none(xrchandle<KBsplsrf>(), nullptr, 5);
    int n = -1;
    // Kept as the two counts answer: u 0 with success, v 0 with 1.
    EXPECT_EQ(none.UKnotCount(n), kDataSuccess);
    EXPECT_EQ(n, 0);
    n = -1;
    EXPECT_EQ(none.VKnotCount(n), kDataNoObject);
    EXPECT_EQ(n, 0);
    // Unlike UKnotCount, these four report the missing surface, and they still set the count to 0.
    for (auto get : {&GrNurbSurfData::UDegree, &GrNurbSurfData::VDegree,
                     &GrNurbSurfData::UControlPointCount, &GrNurbSurfData::VControlPointCount}) {
        n = -1;
        EXPECT_EQ((none.*get)(n), kDataNoObject);
        EXPECT_EQ(n, 0);
    }
    bool rational = true;
    EXPECT_EQ(none.IsRational(rational), kDataNoObject);
    EXPECT_TRUE(rational) << "left as it was";
    EXPECT_EQ(PointAt(none, 0, 0), (Point{kDataNoObject, 0, 0, 0, 1}));

    // A degree above the knot count and one far below zero.
    SurfaceSpec spec = Bicubic();
    // With degree 8 and 8 knots the count would be 8 - 8 - 1 = -1, which has to be refused.
    spec.spline.uDegree = 8;
    // 9 - INT32_MIN - 1 does not fit in a 32-bit int, so this degree must be turned down without
    // relying on that subtraction.
    spec.spline.vDegree = INT32_MIN;
    const GrNurbSurfData bad(Make<KBsplsrf>(spec), nullptr, 5);
    EXPECT_EQ(bad.UControlPointCount(n), kDataNoObject);
    EXPECT_EQ(bad.VDegree(n), kDataNoObject);
    EXPECT_EQ(bad.VControlPointCount(n), kDataNoObject);
    EXPECT_EQ(PointAt(bad, 0, 0).rc, kDataNoObject);
}

TEST_F(SurfaceData, ToolkitErrorsPassOutWithTheLockAndHandlesReleased) {
    struct Case {
        // The toolkit call that is made to fail. The run function beside it has to reach that
        // call, either by construction alone or through a getter.
        const char* op;
        SurfaceSpec spec;
        std::function<void(const SurfaceSpec&)> run;
    };
    // The adaptor is a temporary that ends with the statement, so these two exercise construction
    // and destruction only.
    const auto nurbs = [](const SurfaceSpec& s) { GrNurbSurfData(Make<KBsplsrf>(s), nullptr, 5); };
    const auto cone = [](const SurfaceSpec& s) { GrConeData(Make<KCone>(s), nullptr, 5); };
    const Case cases[] = {
        {"GetCsys", Spec(SurfaceKind::Plane),
         [](const SurfaceSpec& s) { GrPlaneData(Make<KPlane>(s), nullptr, 5); }},
        {"GetHalfAngle", Spec(SurfaceKind::Cone), cone},
        {"GetZAxis", Spec(SurfaceKind::Cone), cone},
        {"GetMaxPoint", Spec(SurfaceKind::Cone), cone},
        {"GetRadius", Spec(SurfaceKind::Cylinder),
         [](const SurfaceSpec& s) {
             GrCylinderData cylinder(Make<KCylinder>(s), nullptr, 5);
             double x, y, z;
             cylinder.MajorAxis(x, y, z);
         }},
        {"GetMinorRadius", Spec(SurfaceKind::Torus),
         [](const SurfaceSpec& s) {
             GrSphereData sphere(Make<KTorus>(s), nullptr, 5);
             double r;
             sphere.Radius(r);
         }},
        {"GetParameterBox", Spec(SurfaceKind::Torus),
         [](const SurfaceSpec& s) {
             GrTorusData torus(Make<KTorus>(s), nullptr, 5);
             ParameterBox box;
             torus.ParameterRange(box);
         }},
        {"GetVKnots", Bicubic(), nurbs},
        {"GetControlPoints", Bicubic(), nurbs},
        {"GetItem", Bicubic(),
         [](const SurfaceSpec& s) {
             GrNurbSurfData data(Make<KBsplsrf>(s), nullptr, 5);
             PointAt(data, 1, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        gstub::FailWithKernelError(c.op, 42);
        bool thrown = false;
        try {
            c.run(c.spec);
        } catch (xthrowable* error) {
            thrown = true;
            EXPECT_TRUE(error->isKindOf(KXKernelError::getClassRtti()));
            // The error arrives as a pointer, so the handler has to release it; an error kept here
            // would be left over after the case.
            xrcunirelease(error);
        }
        gstub::ClearFaults();
        // Without this check a case whose call is never reached would pass unnoticed.
        EXPECT_TRUE(thrown);
        EXPECT_TRUE(zeftest::ToolkitLockIsFree());
        // The handles from Make are gone once run has been left, so a reference still counted here
        // was not given back during unwinding.
        EXPECT_EQ(gstub::GetCounters().callerReferences, 0);
    }
}

TEST_F(SurfaceData, HandlesAreReleasedUnderTheLock) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        // Spec fills no spline data, so the B-spline adaptor needs the bicubic surface to have
        // knots and points to hold.
        SurfaceSpec spec = kind.kind == SurfaceKind::Bspline ? Bicubic() : Spec(kind.kind);
        std::unique_ptr<ISurfaceData> surface = kind.make(&spec, 5);
        ParameterBox box;
        // The answer is not checked; the call is there so that anything it takes or keeps is also
        // covered by the release below.
        surface->ParameterRange(box);
        // Begun just before the reset, so the releases made by construction and by the query are
        // not counted.
        zeftest::ReleaseWatch watch;
        surface.reset();
        // Something must have been released at all; otherwise zero unlocked releases would prove
        // nothing.
        EXPECT_GT(watch.Locked(), 0);
        EXPECT_EQ(watch.Unlocked(), 0);
    }
    // A constructor that fails part-way releases what it took under the lock.
    for (const char* op : {"GetHalfAngle", "GetControlPoints"}) {
        SCOPED_TRACE(op);
        const bool cone = std::string(op) == "GetHalfAngle";
        // This handle and the two cast from it outlive the watch, so their own releases, made
        // without the lock, do not count against the constructor.
        const xrchandle<KSurface> surface =
            gstub::MakeSurface(cone ? Spec(SurfaceKind::Cone) : Bicubic());
        const xrchandle<KCone> asCone = xrchandle_cast<KCone>(surface);
        const xrchandle<KBsplsrf> asSpline = xrchandle_cast<KBsplsrf>(surface);
        gstub::FailWithKernelError(op, 42);
        xthrowable* error = nullptr;
        {
            zeftest::ReleaseWatch watch;
            try {
                if (cone)
                    GrConeData(asCone, nullptr, 5);
                else
                    GrNurbSurfData(asSpline, nullptr, 5);
            } catch (xthrowable* thrown) {
                // Kept until the watch has ended, so that releasing the error is not counted among
                // the constructor's releases.
                error = thrown;
            }
            EXPECT_GT(watch.Locked(), 0);
            EXPECT_EQ(watch.Unlocked(), 0);
        }
        // Cleared before the assertion, which leaves the test at once when it fails and would
        // otherwise leave the fault set.
        gstub::ClearFaults();
        ASSERT_NE(error, nullptr);
        xrcunirelease(error);
    }
}

} // namespace
