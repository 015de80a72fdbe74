// The choice of a face's surface data by the toolkit surface's type: the
// sphere test with the owning body's scale, the B-spline form of the other
// kinds and the toolkit errors around it.
#include "brep/face_surface.h"
#include "granite/stub_surfaces.h"
#include "support/pass_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gstub::SurfaceKind;
using gstub::SurfaceSpec;
using namespace ZEF;

// The kind of surface data as the host tells it apart.
std::string KindOf(const ISurfaceData* surface) {
    if (!surface)
        return "none";
    if (dynamic_cast<const IPlaneData*>(surface))
        return "plane";
    if (dynamic_cast<const IConeData*>(surface)) {
        UTF8String id;
        UTF16String tag;
        dynamic_cast<const IBaseData*>(surface)->DataId(id, tag);
        return tag == UTF16String(u"ZEF_CYLINDER_FROM_PROE") ? "cylinder" : "cone";
    }
    if (dynamic_cast<const ISphereData*>(surface))
        return "sphere";
    if (dynamic_cast<const ITorusData*>(surface))
        return "torus";
    if (auto* nurbs = dynamic_cast<const INurbsSurfaceData*>(surface)) {
        int degree = -1;
        nurbs->UDegree(degree);
        return "nurbs " + std::to_string(degree);
    }
    return "other";
}

SurfaceSpec Of(SurfaceKind kind, std::int32_t typeCode = -1) {
    SurfaceSpec spec;
    spec.kind = kind;
    spec.typeCode = typeCode;
    spec.spline.uDegree = 3;
    return spec;
}

SurfaceSpec Torus(double major) {
    SurfaceSpec spec = Of(SurfaceKind::Torus);
    spec.majorRadius = major;
    spec.minorRadius = 1.0;
    return spec;
}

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
        const std::string json = R"({"unitFactor": )" + std::to_string(unitFactor) +
                                 R"(, "solidBody": 1, "bodies": [{"id": 1, "flag": true}]})";
        if (!Begin(json))
            return nullptr;
        return Body();
    }
};

TEST_F(FaceSurfaceChoice, ByTypeWithTheSphereTestAndTheBsplineForm) {
    struct Case {
        const char* name;
        SurfaceSpec spec;
        double unitFactor; // 0: no owning body
        const char* fault; // on GetBsplineSurfaceForm: "kernel", "other" or none
        const char* kind;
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
        const GrBodyData* body = c.unitFactor > 0.0 ? BodyWithScale(c.unitFactor) : nullptr;
        if (c.unitFactor > 0.0) {
            ASSERT_NE(body, nullptr);
        }
        const xrchandle<KSurface> surface = gstub::MakeSurface(c.spec);
        if (c.fault) {
            gstub::Fault fault;
            fault.op = "GetBsplineSurfaceForm";
            fault.kernel = std::string(c.fault) == "kernel";
            fault.number = 42;
            gstub::AddFault(fault);
        }
        const std::uint64_t hooks = AssertOption::ConsultCount();
        const std::unique_ptr<ISurfaceData> data = GrCreateSurfaceData(surface, body, 7);
        EXPECT_EQ(AssertOption::ConsultCount() - hooks, c.hooks);
        gstub::ClearFaults();
        EXPECT_EQ(KindOf(data.get()), c.kind);
        if (data) {
            EXPECT_EQ(data->SurfaceId(), 7u);
            EXPECT_EQ(dynamic_cast<const IBaseData&>(*data).Owner(), body);
        }
        End();
    }
}

TEST_F(FaceSurfaceChoice, ErrorsOutsideTheFormPassOut) {
    const xrchandle<KSurface> surface = gstub::MakeSurface(Torus(2.0));
    for (const char* op : {"GetSurfaceType", "GetMajorRadius", "GetCsys"}) {
        SCOPED_TRACE(op);
        gstub::FailWithKernelError(op, 42);
        bool thrown = false;
        try {
            GrCreateSurfaceData(surface, nullptr, 7);
        } catch (xthrowable* error) {
            thrown = true;
            xrcunirelease(error);
        }
        gstub::ClearFaults();
        EXPECT_TRUE(thrown);
    }
}

} // namespace
