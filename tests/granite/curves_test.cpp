// Curves built directly: classes and type codes, sequences and their
// bounds, B-spline forms, composite members, and the refusals of
// gstub::MakeCurves.
#include "fixture.h"
#include "granite/stub_curves.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

using gstub::CurveKind;
using gstub::CurveSpec;

class CurvesTest : public GraniteTest {};

CurveSpec Spec(std::int32_t id, CurveKind kind) {
    CurveSpec s;
    s.id = id;
    s.kind = kind;
    return s;
}

std::int32_t ErrorNumber(const std::function<void()>& call) {
    try {
        call();
    } catch (xthrowable* e) {
        xrchandle<xthrowable> error = xrchandle<xthrowable>::adopt(e);
        const KXKernelError* kernel = KXKernelError::cast(error.get());
        return kernel ? kernel->ErrorNumber() : -1;
    }
    return 0;
}

TEST_F(CurvesTest, ClassesAndTypeCodes) {
    CurveSpec other = Spec(5, CurveKind::Other);
    other.typeCode = 4;
    CurveSpec composite = Spec(7, CurveKind::Composite);
    composite.members = std::vector<std::optional<std::int32_t>>{1, std::nullopt, 6};
    const auto curves = gstub::MakeCurves({Spec(1, CurveKind::Line), Spec(2, CurveKind::Arc),
                                           Spec(3, CurveKind::Ellipse), other,
                                           Spec(6, CurveKind::Bspline), composite});
    struct Case {
        std::int32_t id;
        std::int32_t type;
        const char* className;
    };
    for (const Case& c : std::vector<Case>{{1, 0, "KLine"},
                                           {2, 1, "KArc"},
                                           {3, 2, "KEllipse"},
                                           {5, 4, "KCurve"},
                                           {6, 6, "KBspline"},
                                           {7, 7, "KCompositeCurve"}}) {
        SCOPED_TRACE(c.id);
        const xrchandle<KCurve>& curve = curves.at(c.id);
        EXPECT_EQ(curve->GetCurveType(), c.type);
        EXPECT_STREQ(curve->getRtti()->name, c.className);
        EXPECT_EQ(curve->GetId(), c.id);
        EXPECT_EQ(curve->GetEntityNumber(), c.id);
        EXPECT_EQ(curve->GetBsplineForm(0, 1), nullptr);
    }
    EXPECT_EQ(KArc::cast(curves.at(3)), nullptr) << "an ellipse is no arc";
    EXPECT_EQ(KEllipse::cast(curves.at(2)), nullptr);
    const xrchandle<KList> members = KCompositeCurve::cast(curves.at(7))->GetMembers();
    ASSERT_TRUE(members);
    EXPECT_EQ(members->GetCount(), 3);
    EXPECT_EQ(members->GetItem(0), curves.at(1)) << "members are the curves themselves";
    EXPECT_EQ(members->GetItem(1), nullptr);
    EXPECT_EQ(KCompositeCurve::cast(gstub::MakeCurve(Spec(8, CurveKind::Composite)))->GetMembers(),
              nullptr);
}

TEST_F(CurvesTest, SplineSequencesAndForms) {
    CurveSpec spline = Spec(6, CurveKind::Bspline);
    spline.spline.degree = 2;
    spline.spline.knots = std::vector<double>{0, 0.5, 1};
    spline.spline.controlPoints =
        std::vector<std::optional<gstub::Point3>>{gstub::Point3{1, 2, 3}, std::nullopt};
    spline.periodicFlag = 2;
    auto form = std::make_shared<CurveSpec>(spline);
    form->id = 0;
    CurveSpec other = Spec(9, CurveKind::Other);
    other.typeCode = 9;
    other.bsplineForm = form;

    const xrchandle<KBspline> s = xrchandle_cast<KBspline>(gstub::MakeCurve(spline));
    EXPECT_EQ(s->GetDegree(), 2);
    EXPECT_EQ(s->GetPeriodicFlag(), 2);
    EXPECT_EQ(s->GetWeights(), nullptr);
    const xrchandle<xrealsequence> knots = s->GetKnots();
    EXPECT_EQ(knots->GetCount(), 3);
    EXPECT_EQ(knots->GetItem(1), 0.5);
    const xrchandle<xpointsequence> points = s->GetControlPoints();
    EXPECT_EQ(points->GetItem(0)->Z(), 3);
    EXPECT_EQ(points->GetItem(1), nullptr);
    for (std::int32_t index : {-1, 3}) {
        EXPECT_EQ(ErrorNumber([&] { knots->GetItem(index); }), gstub::kIndexErrorNumber);
    }
    EXPECT_EQ(ErrorNumber([&] { points->GetItem(2); }), gstub::kIndexErrorNumber);

    const xrchandle<KBspline> got = gstub::MakeCurve(other)->GetBsplineForm(0.25, 2);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->GetCurveType(), 6);
    EXPECT_EQ(got->GetKnots()->GetCount(), 3);
    const xrchandle<KEdge> edge = gstub::MakeEdge({21, form});
    EXPECT_EQ(edge->GetId(), 21);
    EXPECT_EQ(edge->GetBsplineForm(0, 1)->GetDegree(), 2);
    EXPECT_EQ(gstub::MakeEdge({22, nullptr})->GetBsplineForm(0, 1), nullptr);
    const auto log = gstub::CallLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "GetBsplineForm(0.25,2)"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "GetBsplineForm(0,1)"), 2);
}

TEST_F(CurvesTest, QueriesAreFaultPoints) {
    for (const char* op : {"GetCurveType", "GetFormFlag", "GetPeriodicFlag", "QueryFlag",
                           "GetStartPoint", "GetBsplineForm"}) {
        SCOPED_TRACE(op);
        const xrchandle<KLine> line =
            xrchandle_cast<KLine>(gstub::MakeCurve(Spec(1, CurveKind::Line)));
        gstub::FailWithKernelError(op, 10001);
        const std::string name = op;
        EXPECT_EQ(ErrorNumber([&] {
                      if (name == "GetCurveType")
                          line->GetCurveType();
                      else if (name == "GetFormFlag")
                          line->GetFormFlag();
                      else if (name == "GetPeriodicFlag")
                          line->GetPeriodicFlag();
                      else if (name == "QueryFlag")
                          line->QueryFlag();
                      else if (name == "GetStartPoint")
                          line->GetStartPoint();
                      else
                          line->GetBsplineForm(0, 1);
                  }),
                  10001);
        gstub::ClearFaults();
    }
}

TEST_F(CurvesTest, Refusals) {
    CurveSpec composite = Spec(7, CurveKind::Composite);
    composite.members = std::vector<std::optional<std::int32_t>>{3};
    CurveSpec nested = Spec(8, CurveKind::Composite);
    nested.members = std::vector<std::optional<std::int32_t>>{7};
    CurveSpec badForm = Spec(9, CurveKind::Other);
    badForm.bsplineForm = std::make_shared<CurveSpec>(Spec(0, CurveKind::Line));
    const std::vector<std::vector<CurveSpec>> sets = {
        {Spec(1, CurveKind::Line), Spec(1, CurveKind::Arc)}, // one id twice
        {composite},                                         // a member nobody has
        {composite, Spec(3, CurveKind::Line), nested},       // a composite member
        {badForm},                                           // a form that is no B-spline
    };
    for (const auto& set : sets) {
        EXPECT_THROW(gstub::MakeCurves(set), std::invalid_argument);
    }
}

} // namespace
