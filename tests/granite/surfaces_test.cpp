// Surfaces built directly: their classes and type codes, parameter boxes,
// B-spline forms, the ruled surface's curves, what MakeSurface refuses, and
// every query as a fault point.
#include "fixture.h"
#include "granite/stub_surfaces.h"

#include <cmath>
#include <functional>
#include <stdexcept>

namespace {

using gstub::SurfaceKind;
using gstub::SurfaceSpec;

// Builds surfaces from SurfaceSpec values and checks what the resulting objects answer.
// MakeSurface turns a spec into an object of the class that its kind stands for, and a part left
// unset in the spec comes back as an empty handle or a zero. Specs that break a rule are refused
// with std::invalid_argument, a plain C++ exception, while faults and bad indexes inside a query
// arrive as xthrowable pointers that the catcher has to release. The last test describes surfaces
// in model files instead and compares the reason that CheckModelFile gives.
class SurfacesTest : public GraniteTest {};

// The default of -1 suits the kinds that have a fixed type code; for a ruled surface it is
// refused.
SurfaceSpec Of(SurfaceKind kind, std::int32_t typeCode = -1) {
    SurfaceSpec spec;
    spec.kind = kind;
    spec.typeCode = typeCode;
    return spec;
}

TEST_F(SurfacesTest, KindsAnswerTheirClassAndTypeCode) {
    struct Case {
        SurfaceSpec spec;
        const xrtti* rtti;
        std::int32_t type;
    };
    // The kinds from Plane to Bspline have a fixed type code and do not use the one in the spec,
    // so Plane with 7 still answers 0. Ruled and Other answer the code given, and Other takes a
    // negative one too.
    const Case cases[] = {
        {Of(SurfaceKind::Plane, 7), KPlane::getClassRtti(), 0},
        {Of(SurfaceKind::Cylinder), KCylinder::getClassRtti(), 1},
        {Of(SurfaceKind::Cone), KCone::getClassRtti(), 2},
        {Of(SurfaceKind::Torus), KTorus::getClassRtti(), 3},
        {Of(SurfaceKind::Bspline), KBsplsrf::getClassRtti(), 9},
        {Of(SurfaceKind::Ruled, 4), KRuledSurface::getClassRtti(), 4},
        {Of(SurfaceKind::Ruled, 15), KRuledSurface::getClassRtti(), 15},
        {Of(SurfaceKind::Other, 16), KSurface::getClassRtti(), 16},
        {Of(SurfaceKind::Other, -7), KSurface::getClassRtti(), -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtti->name);
        const xrchandle<KSurface> surface = gstub::MakeSurface(c.spec);
        ASSERT_TRUE(surface);
        // Compares the class itself, since isKindOf would also accept a base, and each of these
        // surfaces is a KSurface.
        EXPECT_EQ(surface->getRtti(), c.rtti);
        EXPECT_EQ(surface->GetSurfaceType(), c.type);
        EXPECT_FALSE(surface->GetCsys());
        EXPECT_FALSE(surface->GetParameterBox());
    }
}

TEST_F(SurfacesTest, BoxesFramesAndValuesAsDescribed) {
    SurfaceSpec spec = Of(SurfaceKind::Torus);
    spec.csys = gstub::CsysSpec{gstub::Point3{1, 2, 3}, std::nullopt, gstub::Point3{1, 0, 0}};
    spec.parameterBox = gstub::BoxUVSpec{gstub::PointUV{0.5, -1}, std::nullopt};
    spec.majorRadius = 4;
    // Minus zero equals zero in a comparison, so the check below asks signbit whether the sign has
    // survived.
    spec.minorRadius = -0.0;
    spec.uPeriodic = 2;
    const xrchandle<KTorus> torus = xrchandle_cast<KTorus>(gstub::MakeSurface(spec));
    ASSERT_TRUE(torus);
    const xrchandle<KCsys> csys = torus->GetCsys();
    ASSERT_TRUE(csys);
    EXPECT_EQ(csys->GetOrigin()->Z(), 3);
    // The second member of CsysSpec was left empty. A missing axis is null by itself and does not
    // take the rest of the frame away.
    EXPECT_FALSE(csys->GetZAxis());
    const xrchandle<KBoxUV> box = torus->GetParameterBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetMinPoint()->U(), 0.5);
    EXPECT_EQ(box->GetMinPoint()->V(), -1);
    EXPECT_FALSE(box->GetMaxPoint());
    EXPECT_EQ(torus->GetMajorRadius(), 4);
    EXPECT_TRUE(std::signbit(torus->GetMinorRadius()));
    EXPECT_EQ(torus->GetUPeriodic(), 2);
    EXPECT_EQ(torus->GetVPeriodic(), 0);

    SurfaceSpec spline = Of(SurfaceKind::Bspline);
    spline.spline.uDegree = 1;
    spline.spline.uKnots = std::vector<double>{0, 0, 1, 1};
    // The empty second point keeps its place: item 1 is null, while index 2 lies beyond the end
    // and throws kIndexErrorNumber.
    spline.spline.controlPoints =
        std::vector<std::optional<gstub::Point3>>{gstub::Point3{1, 2, 3}, std::nullopt};
    const xrchandle<KBsplsrf> b = xrchandle_cast<KBsplsrf>(gstub::MakeSurface(spline));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetUKnots()->GetCount(), 4);
    EXPECT_FALSE(b->GetVKnots());
    EXPECT_FALSE(b->GetWeights());
    EXPECT_EQ(b->GetControlPoints()->GetItem(0)->Y(), 2);
    EXPECT_FALSE(b->GetControlPoints()->GetItem(1));
    try {
        b->GetControlPoints()->GetItem(2);
        ADD_FAILURE() << "an index beyond the points";
    } catch (xthrowable* error) {
        EXPECT_EQ(static_cast<KXKernelError*>(error)->ErrorNumber(), gstub::kIndexErrorNumber);
        // The caught error carries a reference for the catcher; without this release it would stay
        // alive after the test.
        xrcunirelease(error);
    }
}

TEST_F(SurfacesTest, BsplineForms) {
    // The form is a spec of its own, held by a shared pointer, and it has to be of the Bspline
    // kind to be accepted.
    auto form = std::make_shared<SurfaceSpec>(Of(SurfaceKind::Bspline));
    form->spline.uDegree = 2;
    SurfaceSpec other = Of(SurfaceKind::Other, 12);
    other.bsplineForm = form;
    const xrchandle<KSurface> withForm = gstub::MakeSurface(other);
    const xrchandle<KBsplsrf> answered = withForm->GetBsplineSurfaceForm();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->GetUDegree(), 2);
    EXPECT_EQ(withForm->GetBsplineSurfaceForm(), answered) << "the same form every time";

    // An empty handle is the normal answer for a surface without a form, so callers have to test
    // for it.
    EXPECT_FALSE(gstub::MakeSurface(Of(SurfaceKind::Other, 12))->GetBsplineSurfaceForm());
    EXPECT_FALSE(gstub::MakeSurface(Of(SurfaceKind::Plane))->GetBsplineSurfaceForm());
    const xrchandle<KSurface> spline = gstub::MakeSurface(Of(SurfaceKind::Bspline));
    EXPECT_EQ(spline->GetBsplineSurfaceForm(), spline) << "a B-spline is its own form";
}

TEST_F(SurfacesTest, RefusedSpecs) {
    auto plane = std::make_shared<SurfaceSpec>(Of(SurfaceKind::Plane));
    auto spline = std::make_shared<SurfaceSpec>(Of(SurfaceKind::Bspline));
    SurfaceSpec formOfPlane = Of(SurfaceKind::Other, 5);
    formOfPlane.bsplineForm = plane;
    SurfaceSpec formOnCone = Of(SurfaceKind::Cone);
    formOnCone.bsplineForm = spline;
    // These codes lie around the allowed ranges 4 to 8 and 10 to 15: 3 and 16 just outside, 9 in
    // the gap, where it belongs to the B-spline, and -1 as the default of Of.
    for (std::int32_t code : {-1, 0, 3, 9, 16}) {
        SCOPED_TRACE(code);
        EXPECT_THROW(gstub::MakeSurface(Of(SurfaceKind::Ruled, code)), std::invalid_argument);
    }
    // Two separate rules: the form must be a B-spline, and a cone takes no form even when the form
    // itself is right.
    EXPECT_THROW(gstub::MakeSurface(formOfPlane), std::invalid_argument);
    EXPECT_THROW(gstub::MakeSurface(formOnCone), std::invalid_argument);
}

TEST_F(SurfacesTest, EveryQueryIsAFaultPoint) {
    SurfaceSpec spec = Of(SurfaceKind::Bspline);
    // Both corners are set because the U case goes through GetMaxPoint, which would otherwise
    // answer null.
    spec.parameterBox = gstub::BoxUVSpec{gstub::PointUV{0, 0}, gstub::PointUV{1, 1}};
    const xrchandle<KBsplsrf> b = xrchandle_cast<KBsplsrf>(gstub::MakeSurface(spec));
    const xrchandle<KTorus> t = xrchandle_cast<KTorus>(gstub::MakeSurface(Of(SurfaceKind::Torus)));
    const xrchandle<KCone> c = xrchandle_cast<KCone>(gstub::MakeSurface(Of(SurfaceKind::Cone)));
    const xrchandle<KCylinder> y =
        xrchandle_cast<KCylinder>(gstub::MakeSurface(Of(SurfaceKind::Cylinder)));
    // Empty curves are enough, since the fault is raised whether or not there is a curve to
    // answer.
    const xrchandle<KRuledSurface> r = gstub::MakeRuledSurface(
        Of(SurfaceKind::Ruled, 6), xrchandle<KCurve>(), xrchandle<KCurve>());
    // Fetched before a fault is set, so the cases that use the box depend only on the call they
    // name.
    const xrchandle<KBoxUV> box = b->GetParameterBox();
    struct Case {
        const char* op;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"GetSurfaceType", [&] { b->GetSurfaceType(); }},
        {"GetParameterBox", [&] { b->GetParameterBox(); }},
        {"GetCsys", [&] { b->GetCsys(); }},
        {"GetBsplineSurfaceForm", [&] { t->GetBsplineSurfaceForm(); }},
        {"GetMinPoint", [&] { box->GetMinPoint(); }},
        {"U", [&] { box->GetMaxPoint()->U(); }},
        {"GetRadius", [&] { y->GetRadius(); }},
        {"GetHalfAngle", [&] { c->GetHalfAngle(); }},
        {"GetMajorRadius", [&] { t->GetMajorRadius(); }},
        {"GetVPeriodic", [&] { t->GetVPeriodic(); }},
        {"GetUDegree", [&] { b->GetUDegree(); }},
        {"GetWeights", [&] { b->GetWeights(); }},
        {"GetControlPoints", [&] { b->GetControlPoints(); }},
        {"GetFirstCurve", [&] { r->GetFirstCurve(); }},
        {"GetSecondCurve", [&] { r->GetSecondCurve(); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.op);
        gstub::FailWithKernelError(k.op, 77);
        try {
            k.call();
            ADD_FAILURE() << "no error";
        } catch (xthrowable* error) {
            // The class is checked first because the static_cast on the next line does no check of
            // its own.
            ASSERT_TRUE(error->isKindOf(KXKernelError::getClassRtti()));
            EXPECT_EQ(static_cast<KXKernelError*>(error)->ErrorNumber(), 77);
            xrcunirelease(error);
        }
        // Keeps a fault that did not fire from reaching the next case.
        gstub::ClearFaults();
    }
}

// The model file's surfaces: what each type takes, and what is refused.
TEST_F(SurfacesTest, ModelFileSurfaces) {
    struct Case {
        const char* what;
        const char* surfaces;
        const char* reason; // empty: readable
    };
    // The readable case puts all the types into one list and mixes null members with absent ones.
    // Each later case breaks one rule. Where the expected text has a path, its indexes count from
    // 0, so /surfaces/1/id is the id of the second surface.
    const Case cases[] = {
        {"every type",
         R"([{"id": 1, "type": "plane", "csys": {"origin": [0, 0, 0], "zAxis": null},
              "parameterBox": {"min": [0, 0], "max": null}},
             {"id": 2, "type": "cylinder", "radius": 5, "csys": null, "parameterBox": null},
             {"id": 3, "type": "cone", "halfAngle": 0.5},
             {"id": 4, "type": "torus", "majorRadius": 0, "minorRadius": -0.0, "uPeriodic": 2},
             {"id": 5, "type": "bspline", "uDegree": 1, "vDegree": 1, "uKnots": [0, 0, 1, 1],
              "vKnots": null, "controlPoints": [[0, 0, 0], null], "weights": [1], "vPeriodic": 1},
             {"id": 6, "type": "ruled", "typeCode": 12, "first": 31, "second": null,
              "bsplineForm": {"uDegree": 2, "type": "bspline"}},
             {"id": 7, "type": "other", "typeCode": -5, "bsplineForm": null,
              "comment": "any code"}])",
         ""},
        {"an unknown type", R"([{"id": 1, "type": "sphere"}])", "the type is one of \"plane\""},
        {"a member of another type", R"([{"id": 1, "type": "plane", "radius": 5}])",
         "not a member of a surface of this type at /surfaces/0/radius"},
        {"a form on a plane", R"([{"id": 1, "type": "plane", "bsplineForm": {"uDegree": 1}}])",
         "not a member of a surface of this type at /surfaces/0/bsplineForm"},
        {"a ruled type code out of range", R"([{"id": 1, "type": "ruled", "typeCode": 9}])",
         "a ruled surface's type code is 4 to 8 or 10 to 15 at /surfaces/0/typeCode"},
        {"a ruled surface without type code", R"([{"id": 1, "type": "ruled"}])",
         R"("typeCode" is missing at /surfaces/0)"},
        {"a form with an id",
         R"([{"id": 1, "type": "other", "typeCode": 4, "bsplineForm": {"id": 2}}])",
         "a B-spline form has no id at /surfaces/0/bsplineForm/id"},
        {"a form of another type",
         R"([{"id": 1, "type": "other", "typeCode": 4, "bsplineForm": {"type": "plane"}}])",
         "a B-spline form is of type \"bspline\""},
        {"a generator no curve has", R"([{"id": 1, "type": "ruled", "typeCode": 4, "first": 99}])",
         "no curve has this id at /surfaces/0/first"},
        {"two surfaces with one id", R"([{"id": 1, "type": "plane"}, {"id": 1, "type": "cone"}])",
         "the surface id is used twice at /surfaces/1/id"},
        {"a parameter point of three numbers",
         R"([{"id": 1, "type": "plane", "parameterBox": {"min": [0, 0, 0]}}])",
         "two numbers [u, v] are expected"},
        {"a knot that is not a number", R"([{"id": 1, "type": "bspline", "uKnots": [0, "1"]}])",
         "a number is expected"},
        {"no id", R"([{"type": "plane"}])", R"("id" is missing at /surfaces/0)"},
        {"a face on a surface no surface list has",
         R"([{"id": 1, "type": "plane"}], "bodies": [{"id": 1, "faces": [{"id": 5, "surface": 2}]}])",
         "no surface has this id at /bodies/0/faces/0/surface"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The surfaces text is pasted in as it stands and only the closing brace is added, which
        // lets the last case end the array itself and go on with bodies. The one curve has id 31,
        // so a first of 31 is found and a first of 99 is not.
        const std::string file = write(std::string(c.what) + ".prt", "#UGC:2 PART",
                                       std::string(R"({"curves": [{"id": 31, "type": "line"}],
                                                      "surfaces": )") +
                                           c.surfaces + "}");
        const std::string reason = gstub::CheckModelFile(file);
        // An empty text is found in any string, so the readable case needs a comparison of its own
        // to notice an unexpected reason.
        if (*c.reason == '\0') {
            EXPECT_EQ(reason, "");
        } else {
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        }
    }
}

} // namespace
