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

// Fixture for curves that the tests build in memory from CurveSpec values, with no model file
// involved.
class CurvesTest : public GraniteTest {};

// Sets just the id and the kind and leaves the other fields at their defaults, so a test adds only
// the fields its case is about.
CurveSpec Spec(std::int32_t id, CurveKind kind) {
    CurveSpec s;
    s.id = id;
    s.kind = kind;
    return s;
}

// Runs the call and turns its outcome into one number: 0 when it returns normally, the kernel's
// own number for a KXKernelError, and -1 for another xthrowable. Exceptions that are not thrown as
// xthrowable pointers, such as std::invalid_argument, pass through to the test.
std::int32_t ErrorNumber(const std::function<void()>& call) {
    try {
        call();
    } catch (xthrowable* e) {
        // The exception arrives as a raw pointer, so a handle holds it while the number is read.
        // The pointer named kernel refers to the same object and must not be used after the handle
        // is gone.
        xrchandle<xthrowable> error = xrchandle<xthrowable>::adopt(e);
        const KXKernelError* kernel = KXKernelError::cast(error.get());
        return kernel ? kernel->ErrorNumber() : -1;
    }
    return 0;
}

TEST_F(CurvesTest, ClassesAndTypeCodes) {
    CurveSpec other = Spec(5, CurveKind::Other);
    // The kind Other takes its type code from the spec. The other kinds here set none and still
    // report a code of their own.
    other.typeCode = 4;
    CurveSpec composite = Spec(7, CurveKind::Composite);
    // Members are given as ids of curves in the same set. An empty optional becomes a null entry
    // that keeps its place, so curve 6 stays at index 2.
    composite.members = std::vector<std::optional<std::int32_t>>{1, std::nullopt, 6};
    // The result is looked up by curve id, not by position in the set, which is why the checks use
    // at(7) although the composite is the sixth spec.
    const auto curves = gstub::MakeCurves({Spec(1, CurveKind::Line), Spec(2, CurveKind::Arc),
                                           Spec(3, CurveKind::Ellipse), other,
                                           Spec(6, CurveKind::Bspline), composite});
    struct Case {
        std::int32_t id;
        std::int32_t type;
        const char* className;
    };
    // Each row holds the id, the expected type code and the expected runtime class. Curve 5 is of
    // kind Other and has no class of its own, so it reports plain KCurve along with the code 4
    // from its spec.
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
        // No spec here sets a bsplineForm, so the answer is null even for curve 6, which is itself
        // a B-spline.
        EXPECT_EQ(curve->GetBsplineForm(0, 1), nullptr);
    }
    EXPECT_EQ(KArc::cast(curves.at(3)), nullptr) << "an ellipse is no arc";
    EXPECT_EQ(KEllipse::cast(curves.at(2)), nullptr);
    // The list must hold the same object that the set returns for id 1, not an equal copy, and
    // must count the null entry: three members, of which two are curves.
    const xrchandle<KList> members = KCompositeCurve::cast(curves.at(7))->GetMembers();
    ASSERT_TRUE(members);
    EXPECT_EQ(members->GetCount(), 3);
    EXPECT_EQ(members->GetItem(0), curves.at(1)) << "members are the curves themselves";
    EXPECT_EQ(members->GetItem(1), nullptr);
    // A composite whose members were never set returns no list at all, which differs from a list
    // with no entries.
    EXPECT_EQ(KCompositeCurve::cast(gstub::MakeCurve(Spec(8, CurveKind::Composite)))->GetMembers(),
              nullptr);
}

// Checks one B-spline three ways: as a curve of its own, as the form of another curve, and as the
// form of an edge.
TEST_F(CurvesTest, SplineSequencesAndForms) {
    CurveSpec spline = Spec(6, CurveKind::Bspline);
    spline.spline.degree = 2;
    spline.spline.knots = std::vector<double>{0, 0.5, 1};
    spline.spline.controlPoints =
        std::vector<std::optional<gstub::Point3>>{gstub::Point3{1, 2, 3}, std::nullopt};
    spline.periodicFlag = 2;
    // The form is a copy of the spline as it stands here, so fields set on the spline after this
    // line would not reach it.
    auto form = std::make_shared<CurveSpec>(spline);
    form->id = 0;
    CurveSpec other = Spec(9, CurveKind::Other);
    other.typeCode = 9;
    other.bsplineForm = form;

    const xrchandle<KBspline> s = xrchandle_cast<KBspline>(gstub::MakeCurve(spline));
    EXPECT_EQ(s->GetDegree(), 2);
    EXPECT_EQ(s->GetPeriodicFlag(), 2);
    // Weights were never set, so the sequence itself is null, while a missing control point is a
    // null entry inside a sequence that exists.
    EXPECT_EQ(s->GetWeights(), nullptr);
    const xrchandle<xrealsequence> knots = s->GetKnots();
    EXPECT_EQ(knots->GetCount(), 3);
    EXPECT_EQ(knots->GetItem(1), 0.5);
    const xrchandle<xpointsequence> points = s->GetControlPoints();
    EXPECT_EQ(points->GetItem(0)->Z(), 3);
    EXPECT_EQ(points->GetItem(1), nullptr);
    // With three knots the valid indexes are 0 to 2, so -1 and 3 are the nearest values outside on
    // either side.
    for (std::int32_t index : {-1, 3}) {
        EXPECT_EQ(ErrorNumber([&] { knots->GetItem(index); }), gstub::kIndexErrorNumber);
    }
    // A null point still counts towards the length: there are two entries, index 1 can be read and
    // gives null, and index 2 is the first one refused.
    EXPECT_EQ(ErrorNumber([&] { points->GetItem(2); }), gstub::kIndexErrorNumber);

    // The arguments 0.25 and 2 differ from the 0 and 1 used below, so this call can be told apart
    // in the log.
    const xrchandle<KBspline> got = gstub::MakeCurve(other)->GetBsplineForm(0.25, 2);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->GetCurveType(), 6);
    EXPECT_EQ(got->GetKnots()->GetCount(), 3);
    const xrchandle<KEdge> edge = gstub::MakeEdge({21, form});
    EXPECT_EQ(edge->GetId(), 21);
    EXPECT_EQ(edge->GetBsplineForm(0, 1)->GetDegree(), 2);
    // An edge without a form answers null, but the call is still logged.
    EXPECT_EQ(gstub::MakeEdge({22, nullptr})->GetBsplineForm(0, 1), nullptr);
    const auto log = gstub::CallLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "GetBsplineForm(0.25,2)"), 1);
    // Curves and edges log this query under the same name. The two entries come from edges 21 and
    // 22, and whole numbers appear without decimals.
    EXPECT_EQ(std::count(log.begin(), log.end(), "GetBsplineForm(0,1)"), 2);
}

// Arms one query at a time to fail with kernel error 10001, then makes that query on a line and
// expects the number back.
TEST_F(CurvesTest, QueriesAreFaultPoints) {
    for (const char* op : {"GetCurveType", "GetFormFlag", "GetPeriodicFlag", "QueryFlag",
                           "GetStartPoint", "GetBsplineForm"}) {
        SCOPED_TRACE(op);
        // The line is built before the fault is armed, so the failure can only come from the query
        // below.
        const xrchandle<KLine> line =
            xrchandle_cast<KLine>(gstub::MakeCurve(Spec(1, CurveKind::Line)));
        gstub::FailWithKernelError(op, 10001);
        // Held as a std::string so that == compares the text. Comparing two const char pointers
        // would compare addresses.
        const std::string name = op;
        // The last branch stands for GetBsplineForm. A name added to the list above needs its own
        // branch, or it would end up there, where its fault is not the one being asked for.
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
        // Leaves nothing armed for the next pass, so each pass tests a single query.
        gstub::ClearFaults();
    }
}

// Each set breaks one rule, and MakeCurves must throw std::invalid_argument for the set as a
// whole.
TEST_F(CurvesTest, Refusals) {
    CurveSpec composite = Spec(7, CurveKind::Composite);
    composite.members = std::vector<std::optional<std::int32_t>>{3};
    CurveSpec nested = Spec(8, CurveKind::Composite);
    nested.members = std::vector<std::optional<std::int32_t>>{7};
    CurveSpec badForm = Spec(9, CurveKind::Other);
    badForm.bsplineForm = std::make_shared<CurveSpec>(Spec(0, CurveKind::Line));
    // The composite names member 3. The second set lacks that curve, while the third supplies it,
    // so there the only thing left to refuse is curve 8 taking composite 7 as a member.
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

namespace {

// Fixture for curves described in the JSON of a part file and read back through the session, as a
// model's curve items and their entities.
class CurveModelFileTest : public GraniteTest {
protected:
    // Returns a null handle when the file is refused, after recording a failure with the stub's
    // reason. It returns a value, so it cannot use ASSERT_TRUE itself; callers must assert the
    // model before using it.
    xrchandle<KWModel> retrieve(const std::string& json) {
        // The counter is raised first, so the names run curves1.prt, curves2.prt and so on, and no
        // file is written over within a test.
        const std::string file =
            write("curves" + std::to_string(++files_) + ".prt", "#UGC:2 PART", json);
        xrchandle<KWSession> work = xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
        xrchandle<KWModel> model = work->RetrieveModel(file, false, {}, {}, {});
        EXPECT_TRUE(model) << gstub::LastRefusal();
        return model;
    }
    // The entity of the curve item at `index` of the model's curve list.
    static xrchandle<KCurve> entity(const xrchandle<KWModel>& model, std::int32_t index) {
        return xrchandle_cast<KCurve>(model->ModelCurveList()->GetItem(index))->GetOwnerEntity();
    }
    int files_ = 0;
};

// Item order decides the index used below: items 31 to 34 sit at indexes 0 to 3 and point to
// entities 310, 314, 316 and 315.
TEST_F(CurveModelFileTest, CurveItemsOfferTheDescribedEntities) {
    const xrchandle<KWModel> model = retrieve(R"({
      "curves": [
        {"id": 310, "type": "arc", "radius": 5, "startParameter": 0, "endParameter": 3.5,
         "csys": {"origin": [20, 15, 0], "zAxis": [0, 0, 1], "xAxis": [1, 0, 0]},
         "periodicFlag": 1, "formFlag": 1, "queryFlag": 2},
        {"id": 311, "type": "line", "start": [0, 0, 0], "end": null},
        {"id": 312, "type": "ellipse", "majorRadius": 4, "minorRadius": 2, "csys": null},
        {"id": 313, "type": "bspline", "degree": 1, "knots": [0, 0, 1, 1],
         "controlPoints": [[0, 0, 0], null], "weights": null},
        {"id": 314, "type": "composite", "members": [311, null, 313]},
        {"id": 315, "type": "other", "typeCode": 5,
         "bsplineForm": {"id": 3150, "degree": 2, "knots": [], "periodicFlag": 1}}
      ],
      "curveItems": [{"id": 31, "entity": 310}, {"id": 32, "entity": 314}, {"id": 33, "entity": 316},
                     {"id": 34, "entity": 315, "bsplineForm": {"degree": 3}}]
    })");
    ASSERT_TRUE(model);
    const xrchandle<KArc> arc = xrchandle_cast<KArc>(entity(model, 0));
    ASSERT_TRUE(arc);
    EXPECT_EQ(arc->GetRadius(), 5);
    EXPECT_EQ(arc->GetEndParameter(), 3.5);
    EXPECT_EQ(arc->GetCsys()->GetOrigin()->X(), 20);
    EXPECT_EQ(
        std::vector<std::int32_t>({arc->GetPeriodicFlag(), arc->GetFormFlag(), arc->QueryFlag()}),
        std::vector<std::int32_t>({1, 1, 2}));

    // Index 1 is item 32, whose entity 314 lists 311, null and 313. The members are reached
    // through the composite alone, as no curve item points to them.
    const xrchandle<KCompositeCurve> composite = xrchandle_cast<KCompositeCurve>(entity(model, 1));
    ASSERT_TRUE(composite);
    const xrchandle<KList> members = composite->GetMembers();
    ASSERT_EQ(members->GetCount(), 3);
    const xrchandle<KLine> line = xrchandle_cast<KLine>(members->GetItem(0));
    ASSERT_TRUE(line);
    // An explicit null for "end" leaves the line without that point, and the file is still
    // accepted.
    EXPECT_EQ(line->GetEndPoint(), nullptr);
    EXPECT_EQ(members->GetItem(1), nullptr);
    const xrchandle<KBspline> spline = xrchandle_cast<KBspline>(members->GetItem(2));
    ASSERT_TRUE(spline);
    EXPECT_EQ(spline->GetControlPoints()->GetItem(1), nullptr);
    EXPECT_EQ(spline->GetWeights(), nullptr);

    // Entity 316 has no entry under "curves". The item is still accepted, and its entity carries
    // the id with type code -1.
    const xrchandle<KCurve> plain = entity(model, 2);
    EXPECT_EQ(plain->GetCurveType(), -1) << "an undescribed entity stays plain";
    EXPECT_EQ(plain->GetId(), 316);

    const xrchandle<KCurve> other = entity(model, 3);
    EXPECT_EQ(other->GetCurveType(), 5);
    // This asks the entity, so the form is the one described under curve 315, with id 3150.
    const xrchandle<KBspline> form = other->GetBsplineForm(0, 1);
    EXPECT_EQ(form->GetId(), 3150);
    // An empty knots array gives a sequence of length 0, unlike the null "weights" above, which
    // gives no sequence.
    EXPECT_EQ(form->GetKnots()->GetCount(), 0);
    EXPECT_EQ(form->GetPeriodicFlag(), 1);
    const xrchandle<KCurve> item = xrchandle_cast<KCurve>(model->ModelCurveList()->GetItem(3));
    // The same query on item 34 gives degree 3 from the item's entry, whereas its entity 315 has a
    // form of degree 2.
    EXPECT_EQ(item->GetBsplineForm(0, 1)->GetDegree(), 3) << "the item's own form";
}

TEST_F(CurveModelFileTest, Refusals) {
    struct Case {
        const char* json;
        const char* reason;
    };
    const Case cases[] = {
        {R"({"curves": [{"id": 1}]})", R"("type" is missing at /curves/0 (line 2))"},
        {R"({"curves": [{"type": "line"}]})", R"("id" is missing at /curves/0 (line 2))"},
        {R"({"curves": [{"id": 1, "type": "circle"}]})", "is expected at /curves/0/type (line 2)"},
        {R"({"curves": [{"id": 1, "type": "line", "radius": 2}]})",
         R"(a curve of type "line" has no such member at /curves/0/radius (line 2))"},
        {R"({"curves": [{"radius": 2, "id": 1, "type": "ellipse"}]})",
         R"(a curve of type "ellipse" has no such member at /curves/0/radius (line 2))"},
        {R"({"curves": [{"id": 1, "type": "other"}]})",
         R"("typeCode" is missing at /curves/0 (line 2))"},
        {R"({"curves": [{"id": 1, "type": "line"}, {"id": 1, "type": "arc"}]})",
         "the curve id is used twice at /curves/1/id (line 2)"},
        {R"({"curves": [{"id": 1, "type": "composite", "members": [2]}]})",
         "no curve has this id at /curves/0/members/0 (line 2)"},
        {R"({"curves": [{"id": 1, "type": "composite", "members": [2]},
                        {"id": 2, "type": "composite"}]})",
         "the member 2 of curve 1 is a composite curve at /curves"},
        {R"({"curves": [{"id": 1, "type": "line", "start": [0, 0]}]})",
         "three numbers [x, y, z] or null are expected at /curves/0/start"},
        {R"({"curves": [{"id": 1, "type": "bspline", "knots": [0, "a"]}]})",
         "a number is expected at /curves/0/knots/1"},
        {R"({"curves": [{"id": 1, "type": "other", "typeCode": 3, "bsplineForm": {"type": "bspline"}}]})",
         R"(unknown member "type" at /curves/0/bsplineForm/type (line 2))"},
        {R"({"curves": [{"id": 1, "type": "arc", "csys": {"yAxis": [0, 1, 0]}}]})",
         R"(unknown member "yAxis" at /curves/0/csys/yAxis (line 2))"},
        {R"({"curveItems": [{"id": 1, "bsplineForm": 3}]})",
         "an object is expected at /curveItems/0/bsplineForm (line 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::string reason = gstub::CheckModelFile(write("bad.prt", "#UGC:2 PART", c.json));
        // Looks for a part of the reason, so a row may leave out the line number or the list of
        // accepted types.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

} // namespace
