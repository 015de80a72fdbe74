// Dimensions and geometric tolerances in model files: every member read as
// written and its default, owners interned, refusals, and the queries as
// fault points.
#include "fixture.h"

#include <cmath>

namespace {

// The tests here share three helpers: one loads a file into a model, one asks the checker why a
// file is refused, and one reaches an annotation through the model's element list.
class DimensionToleranceTest : public GraniteTest {
protected:
    // Writes the JSON as a part file in the test's own folder and loads it through the session. On
    // refusal the test is marked failed and a null model comes back, so callers assert the model
    // before using it.
    xrchandle<KWModel> retrieve(const std::string& json) {
        const std::string file = write("dims.prt", "#UGC:2 PART", json);
        xrchandle<KWSession> work = xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
        xrchandle<KWModel> model = work->RetrieveModel(file, false, {}, {}, {});
        // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and
        // cannot stand in a function that returns a handle.
        EXPECT_TRUE(model) << gstub::LastRefusal();
        return model;
    }
    // An empty answer means the file was accepted; otherwise the text gives the reason. No model
    // is loaded on this path.
    std::string refusal(const std::string& json) {
        return gstub::CheckModelFile(write("refused.prt", "#UGC:2 PART", json));
    }
    // The index is a zero-based position in "annotationElements", not an annotation id: in
    // kTolerances, index 1 reaches the dimension with id 2. The cast result is used without a
    // check, so the entry must be an annotation element.
    static xrchandle<KAnnotation> annotation(const xrchandle<KWModel>& model, std::int32_t i) {
        return xrchandle_cast<KAnnotationElement>(model->GetAnnotationElements()->GetItem(i))
            ->GetAnnotation();
    }
};

// Annotations 1 and 2 have their members written out, 3 and 4 are left nearly bare to show the
// defaults, and 5 is owned by the note 6. The note has no element of its own, so the tests reach
// it only as an owner. Annotation 1 names owner 2, which stands later in the list, so owners must
// resolve whatever the order. The keys of "values" are out of order on purpose of no rule: they
// are looked up by index.
const char* const kTolerances = R"json({
  "annotations": [
    {"id": 1, "kind": "gtol", "attachment": 0, "owner": 2, "groupKey": 7, "secondGroupKey": -3,
     "characteristic": 10, "text": "\u0001n\u0002", "extraText": "",
     "rowTexts": ["0.1", null], "datumTexts": [["A", null], null, []],
     "values": {"0": {"value": 0.2, "places": 2}, "5": {"value": 1e-3}, "4": {"places": 3}},
     "materialCondition": 2, "zoneModifier": 5, "projectionKind": 1, "composite": true,
     "secondRow": true},
    {"id": 2, "kind": "dimension", "name": "d1", "dimType": 3, "hasReferences": false,
     "fractional": true, "places": 3, "denominator": 16, "override": -0.5, "value": 12.5},
    {"id": 3, "kind": "dimension"},
    {"id": 4, "kind": "gtol", "text": null, "owner": null},
    {"id": 5, "kind": "gtol", "owner": 6},
    {"id": 6, "kind": "note"}
  ],
  "annotationElements": [{"type": 3, "annotation": 1}, {"type": 5, "annotation": 2},
                         {"type": 5, "annotation": 3}, {"type": 3, "annotation": 4},
                         {"type": 3, "annotation": 5}]
})json";

// Element 1 is the dimension with its members written and element 2 the one with nothing but id
// and kind. Asking both the same questions separates a value that was read from a default.
TEST_F(DimensionToleranceTest, DimensionsAnswerWhatWasWrittenOrTheDefaults) {
    xrchandle<KWModel> model = retrieve(kTolerances);
    ASSERT_TRUE(model);
    // The handle that annotation returns ends with this statement, and the raw pointer holds no
    // reference of its own. The model must therefore stay alive for as long as the pointer is
    // used.
    const KDimension* written = KDimension::cast(annotation(model, 1));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->GetType(), 3);
    EXPECT_FALSE(written->HasReferences());
    EXPECT_TRUE(written->IsFractional());
    EXPECT_EQ(written->GetDecimalPlaces(), 3);
    EXPECT_EQ(written->GetDenominator(), 16);
    // The override keeps its sign. Both -0.5 and 12.5 are exact in binary, so comparing for
    // equality is sound here.
    EXPECT_EQ(written->GetOverrideValue(), -0.5);
    EXPECT_EQ(written->GetValue(), 12.5);

    const KDimension* plain = KDimension::cast(annotation(model, 2));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetType(), 0);
    // This default is true, unlike the other flag. The written dimension therefore sets the member
    // to false, the one value that shows it was read.
    EXPECT_TRUE(plain->HasReferences());
    EXPECT_FALSE(plain->IsFractional());
    EXPECT_EQ(plain->GetDecimalPlaces(), 0);
    // The denominator falls back to 1, while the decimal places and both values fall back to 0.
    EXPECT_EQ(plain->GetDenominator(), 1);
    EXPECT_EQ(plain->GetOverrideValue(), 0.0);
    EXPECT_EQ(plain->GetValue(), 0.0);
}

// Three tolerances are examined: element 0 with its members written, element 3 nearly bare, and
// element 4 with a note as its owner.
TEST_F(DimensionToleranceTest, TolerancesAnswerWhatWasWrittenOrTheDefaults) {
    xrchandle<KWModel> model = retrieve(kTolerances);
    ASSERT_TRUE(model);
    const xrchandle<KGtolerance> gtol = xrchandle_cast<KGtolerance>(annotation(model, 0));
    ASSERT_TRUE(gtol);
    EXPECT_EQ(gtol->GetAttachmentKind(), 0);
    EXPECT_TRUE(gtol->HasOwner());
    // The owner is the object the dimension's own element answers.
    EXPECT_EQ(gtol->GetOwner(), annotation(model, 1));
    EXPECT_EQ(gtol->GetGroupKey(), 7);
    EXPECT_EQ(gtol->GetSecondGroupKey(), -3);
    EXPECT_EQ(gtol->GetCharacteristic(), 10);
    EXPECT_EQ(gtol->GetText().ToUtf16(), u"\u0001n\u0002");
    // A text written as "" is empty but not null. The bare tolerance below, which has no such
    // member, answers a null text instead, and callers can tell the two apart.
    EXPECT_FALSE(gtol->GetExtraText().IsNull());
    EXPECT_TRUE(gtol->GetExtraText().IsEmpty());
    const xrchandle<KTextList> rows = gtol->GetRowTexts();
    ASSERT_TRUE(rows);
    // The null row keeps its place, so the count is 2 and entry 1 is a null text.
    ASSERT_EQ(rows->GetCount(), 2);
    EXPECT_TRUE(rows->GetItem(1).IsNull());
    const xrchandle<KTextList> primary = gtol->GetPrimaryDatumTexts();
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->GetItem(0).ToUtf8(), "A");
    // The three datum lists are told apart by position. The second is written as null and gives no
    // list, while the third is written as [] and gives a list with no entries.
    EXPECT_FALSE(gtol->GetSecondaryDatumTexts());
    EXPECT_EQ(gtol->GetTertiaryDatumTexts()->GetCount(), 0);
    // One row per index asked. Index 4 was written with places alone, so it is present with value
    // 0.0; index 5 has a value alone, so its places are 0. Indexes 1 and 2 were not written, and
    // 3, 6 and -1 are not value indexes at all: these answer absent and zero, without an error.
    struct Value {
        std::int32_t index;
        bool present;
        double value;
        std::int32_t places;
    } values[] = {{0, true, 0.2, 2}, {1, false, 0.0, 0}, {2, false, 0.0, 0}, {3, false, 0.0, 0},
                  {4, true, 0.0, 3}, {5, true, 1e-3, 0}, {6, false, 0.0, 0}, {-1, false, 0.0, 0}};
    // The index is streamed into the messages, since the three checks are on the same source lines
    // for each row.
    for (const Value& v : values) {
        EXPECT_EQ(gtol->HasValue(v.index), v.present) << v.index;
        // Exact comparison works for 0.2 and 1e-3 too, because the same decimal text rounds to the
        // same nearest double on both sides.
        EXPECT_EQ(gtol->GetValue(v.index), v.value) << v.index;
        EXPECT_EQ(gtol->GetDecimalPlaces(v.index), v.places) << v.index;
    }
    EXPECT_EQ(gtol->GetMaterialCondition(), 2);
    EXPECT_EQ(gtol->GetZoneModifier(), 5);
    EXPECT_EQ(gtol->GetProjectionKind(), 1);
    EXPECT_TRUE(gtol->IsComposite());
    EXPECT_TRUE(gtol->GetSecondRow());

    // Annotation 4 writes "text" and "owner" as null. The checks below expect the same answers as
    // for members left out.
    const xrchandle<KGtolerance> plain = xrchandle_cast<KGtolerance>(annotation(model, 3));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetAttachmentKind(), 0);
    // HasOwner and GetOwner must agree: false goes with a null owner.
    EXPECT_FALSE(plain->HasOwner());
    EXPECT_FALSE(plain->GetOwner());
    EXPECT_EQ(plain->GetGroupKey(), 0);
    EXPECT_EQ(plain->GetSecondGroupKey(), 0);
    EXPECT_EQ(plain->GetCharacteristic(), 0);
    EXPECT_TRUE(plain->GetText().IsNull());
    // A null text compares equal to the marker text, so the comparison alone does not show which
    // one a caller holds.
    EXPECT_TRUE(plain->GetText() == xstring::MarkerText());
    EXPECT_TRUE(plain->GetExtraText().IsNull());
    // With no "rowTexts" or "datumTexts" there is no list at all, not an empty list, so callers
    // check the handle before counting.
    EXPECT_FALSE(plain->GetRowTexts());
    EXPECT_FALSE(plain->GetPrimaryDatumTexts());
    EXPECT_FALSE(plain->HasValue(0));
    EXPECT_EQ(plain->GetMaterialCondition(), 0);
    EXPECT_EQ(plain->GetZoneModifier(), 0);
    EXPECT_EQ(plain->GetProjectionKind(), 0);
    EXPECT_FALSE(plain->IsComposite());
    EXPECT_FALSE(plain->GetSecondRow());

    // An owner that is no dimension is answered as it is.
    const xrchandle<KGtolerance> noted = xrchandle_cast<KGtolerance>(annotation(model, 4));
    ASSERT_TRUE(noted);
    // The cast succeeds for the note with id 6, which shows that GetOwner is not limited to
    // dimensions.
    EXPECT_TRUE(KDNote::cast(noted->GetOwner()));
}

// A refusal is for the whole file: one member on the wrong kind of annotation, or one value of the
// wrong form, is enough. An annotation without a kind refuses tolerance members as well. Owners
// may not be tolerances, whether the annotation itself (owner 1 of annotation 1) or another one
// later in the list.
TEST_F(DimensionToleranceTest, MembersOfAnotherKindAndBadValuesRefuseTheFile) {
    struct Case {
        const char* json;
        // Part of the expected reason, not the full text. Some rows include the JSON path, such as
        // /annotations/0/dimType, to pin where the fault is reported. An empty string means that
        // just the refusal matters.
        const char* reason;
    } cases[] = {
        {R"({"annotations": [{"id": 1, "kind": "gtol", "dimType": 3}]})",
         "only a dimension has this member at /annotations/0/dimType"},
        {R"({"annotations": [{"id": 1, "kind": "note", "override": 1.0}]})",
         "only a dimension has this member"},
        {R"({"annotations": [{"id": 1, "kind": "dimension", "characteristic": 2}]})",
         "only a geometric tolerance has this member at /annotations/0/characteristic"},
        {R"({"annotations": [{"id": 1, "secondRow": true}]})",
         "only a geometric tolerance has this member"},
        {R"({"annotations": [{"id": 1, "kind": "gtol", "values": {"3": {}}}]})",
         "a value index (0, 1, 2, 4 or 5) is expected"},
        {R"({"annotations": [{"id": 1, "kind": "gtol", "values": {"6": {}}}]})",
         "a value index (0, 1, 2, 4 or 5) is expected"},
        {R"({"annotations": [{"id": 1, "kind": "gtol", "values": {"x": {}}}]})",
         "a value index (0, 1, 2, 4 or 5) is expected"},
        {R"({"annotations": [{"id": 1, "kind": "gtol", "values": {"0": {"digits": 2}}}]})",
         "unknown member \"digits\""},
        {R"({"annotations": [{"id": 1, "kind": "gtol", "owner": 9}]})",
         "no annotation has this id"},
        {R"({"annotations": [{"id": 1, "kind": "gtol", "owner": 1}]})",
         "the owner of annotation 1 is a geometric tolerance"},
        {R"({"annotations": [{"id": 1, "kind": "gtol", "owner": 2}, {"id": 2, "kind": "gtol"}]})",
         "the owner of annotation 1 is a geometric tolerance"},
        {R"({"annotations": [{"id": 1, "kind": "gtol", "datumTexts": [null, null]}]})",
         "a list of three lists is expected"},
        {R"({"annotations": [{"id": 1, "kind": "gtol", "rowTexts": [1]}]})", ""},
        {R"({"annotations": [{"id": 1, "kind": "dimension", "hasReferences": 1}]})", ""},
        {R"({"annotations": [{"id": 1, "kind": "dimension", "places": 1.5}]})", ""},
    };
    for (const Case& c : cases) {
        // The cases share one file name; opening the stream for writing truncates it, so nothing
        // of the case before is left.
        const std::string reason = refusal(c.json);
        // This check is needed beside the next one: an empty search text is found at position 0
        // even in an empty string, so a row without a reason would pass when the file is accepted.
        EXPECT_FALSE(reason.empty()) << c.json;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.json << "\n" << reason;
    }
    // The counterpart to the refusals: the full description puts the same members on the right
    // kinds and is accepted.
    EXPECT_EQ(refusal(kTolerances), "");
}

TEST_F(DimensionToleranceTest, EveryQueryIsAFaultPoint) {
    // GetValue and GetDecimalPlaces are queries of both classes: a fault kept
    // to one class fires in that class's query only.
    struct Point {
        // The bare method name, without its class. GetValue and GetDecimalPlaces therefore appear
        // twice in the table, once for each class.
        const char* op;
        // Serves both as the fault's class filter and as the choice of which call sequence runs
        // below.
        const char* className;
    } points[] = {
        {"GetType", "KDimension"},
        {"HasReferences", "KDimension"},
        {"IsFractional", "KDimension"},
        {"GetDecimalPlaces", "KDimension"},
        {"GetDenominator", "KDimension"},
        {"GetOverrideValue", "KDimension"},
        {"GetValue", "KDimension"},
        {"GetAttachmentKind", "KGtolerance"},
        {"HasOwner", "KGtolerance"},
        {"GetOwner", "KGtolerance"},
        {"GetGroupKey", "KGtolerance"},
        {"GetSecondGroupKey", "KGtolerance"},
        {"GetCharacteristic", "KGtolerance"},
        {"GetText", "KGtolerance"},
        {"GetRowTexts", "KGtolerance"},
        {"GetPrimaryDatumTexts", "KGtolerance"},
        {"GetSecondaryDatumTexts", "KGtolerance"},
        {"GetTertiaryDatumTexts", "KGtolerance"},
        {"GetExtraText", "KGtolerance"},
        {"HasValue", "KGtolerance"},
        {"GetValue", "KGtolerance"},
        {"GetDecimalPlaces", "KGtolerance"},
        {"GetMaterialCondition", "KGtolerance"},
        {"GetZoneModifier", "KGtolerance"},
        {"GetProjectionKind", "KGtolerance"},
        {"IsComposite", "KGtolerance"},
        {"GetSecondRow", "KGtolerance"},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(std::string(p.className) + "::" + p.op);
        gstub::Reset();
        xrchandle<KWModel> model = retrieve(kTolerances);
        ASSERT_TRUE(model);
        // Both annotations are fetched before the fault is set, so the retrieval and the walk
        // through the element list run without it.
        const xrchandle<KAnnotation> tol = annotation(model, 0);
        const xrchandle<KAnnotation> dim = annotation(model, 1);
        gstub::Fault fault;
        fault.op = p.op;
        // The number is checked again in the handler, which tells this fault from another kernel
        // error.
        fault.number = 10201;
        fault.className = p.className;
        gstub::AddFault(fault);
        // These pointers borrow from dim and tol, which live to the end of the round.
        const KDimension* d = KDimension::cast(dim);
        const KGtolerance* g = KGtolerance::cast(tol);
        // The class that is not named answers without fault.
        const bool onDimension = std::string(p.className) == "KDimension";
        bool thrown = false;
        try {
            // The throw leaves the sequence at once. With GetDenominator as the fault, the calls
            // ahead of it return normally and GetOverrideValue and GetValue do not run.
            if (onDimension) {
                g->GetValue(0);
                g->GetDecimalPlaces(0);
                d->GetType();
                d->HasReferences();
                d->IsFractional();
                d->GetDecimalPlaces();
                d->GetDenominator();
                d->GetOverrideValue();
                d->GetValue();
            } else {
                d->GetValue();
                d->GetDecimalPlaces();
                g->GetAttachmentKind();
                g->HasOwner();
                g->GetOwner();
                g->GetGroupKey();
                g->GetSecondGroupKey();
                g->GetCharacteristic();
                g->GetText();
                g->GetRowTexts();
                g->GetPrimaryDatumTexts();
                g->GetSecondaryDatumTexts();
                g->GetTertiaryDatumTexts();
                g->GetExtraText();
                g->HasValue(0);
                g->GetValue(0);
                g->GetDecimalPlaces(0);
                g->GetMaterialCondition();
                g->GetZoneModifier();
                g->GetProjectionKind();
                g->IsComposite();
                g->GetSecondRow();
            }
        } catch (xthrowable* error) {
            // Both the class and the number must match; a toolkit error of another class makes the
            // cast null and leaves thrown false.
            thrown =
                KXKernelError::cast(error) && KXKernelError::cast(error)->ErrorNumber() == 10201;
            // The caught pointer brings a reference that must be given back. This comes after the
            // casts above, since they still read the error.
            xrcunirelease(error);
        }
        EXPECT_TRUE(thrown);
        // Runs before the model and its annotations go out of scope at the end of the round.
        gstub::ClearFaults();
    }
}

} // namespace
