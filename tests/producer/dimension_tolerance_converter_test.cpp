// Dimensions and geometric tolerances through the annotation converter: the
// semantic dimension of each class with its targets, the visual text, the
// tolerance groups (by dimension, by the tolerance before, own callouts),
// their targets at the end of the conversion and the group callouts' planes.
#include "support/converter_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ZEF::PMI3DAExtensionData;
using Json = nlohmann::json;
using ZEF::UTF8String;

// These two ids choose which half of a callout's content a test reads. A callout can carry both,
// one or neither, depending on the flags given to Open.
const UTF8String kSemantic = SemanticExtensionData::kExtensionDataTypeId;
const UTF8String kVisual = VisualPMIExtensionData::kExtensionDataTypeId;

// Datum planes 20 and 22 (the references' entities) and face 101, which no
// object registers.
const char* const kGeometry = R"("datums": {"planes": [
    {"id": 20, "csys": {"origin": [0, 0, 0], "zAxis": [0, 0, 1], "xAxis": [1, 0, 0]}},
    {"id": 22, "csys": {"origin": [0, 0, 20], "zAxis": [0, 0, 1], "xAxis": [1, 0, 0]}}]},
  "faceItems": [{"id": 101}])";
// Same entity and same coordinate system as datum plane 20 above, so a callout on this plane is
// expected to use the registered plane "20".
const char* const kPlaneA = R"({"entity": 20,
    "csys": {"origin": [0, 0, 0], "zAxis": [0, 0, 1], "xAxis": [1, 0, 0]}})";
// Names no entity and matches neither datum plane. A callout on it gets a plane made for the
// annotation, found under "ANNOT_PLANE".
const char* const kPlaneN = R"({"csys": {"origin": [0, 0, 5], "zAxis": [0, 1, 0],
    "xAxis": [1, 0, 0]}, "textAngle": 90})";

class DimensionsAndTolerances : public zeftest::ConverterFixture {
protected:
    // The converter over `annotations` and `elements` on the geometry above.
    void Open(const std::string& annotations, const std::string& elements, bool semantic,
              bool visual, const std::string& extra = "") {
        // `extra` is pasted straight after the geometry, so it has to start with its own comma, as
        // the "faults" member in the last test does.
        OpenModel(std::string("{") + kGeometry + extra + ", \"annotations\": " + annotations +
                      ", \"annotationElements\": " + elements + "}",
                  semantic, visual);
    }
    // "Type id [target]" per semantic object, "-" for none.
    static std::string Objects(const ZEF::PROEAnnotationCallout& callout) {
        // A callout without semantic content gives "-", while content with an empty object list
        // gives "". Tests that care about the difference compare the text directly.
        const Json semantic = Content(callout, kSemantic);
        if (semantic.is_null())
            return "-";
        std::string out;
        for (const Json& o : semantic.at("objects")) {
            out += (out.empty() ? "" : ", ") + o.at("type").get<std::string>() + " " +
                   o.at("id").get<std::string>();
            // The keys are tried in this fixed order, whatever order the object holds them in, so
            // the text can be compared literally. A location between two planes reads
            // "DimensionalLocation d2 relating=singleShapeAspect:20 related=singleShapeAspect:22".
            for (const char* key : {"target", "relating", "related", "toleranced"})
                if (o.contains(key))
                    out += std::string(" ") + key + "=" + o.at(key).get<std::string>();
        }
        return out;
    }
};

// Each row sets the dimension type and the references and names the object expected from them.
// Rows without `dimType` use the model's default type. The last five rows expect no dimension
// object: too many references, type 23, references that are not known, no list, or an attachment
// alone.
TEST_F(DimensionsAndTolerances, DimensionsBecomeTheirClassOnTheirReferences) {
    const char* const ref20 = R"({"type": 7, "entity": 20, "position": [0, 0, 0]})";
    const char* const ref22 = R"({"type": 7, "entity": 22, "position": [0, 0, 20]})";
    struct Case {
        const char* what;
        std::string dimension; // members after kind and name
        // An empty text means that no dimension object is expected. The callout may still hold
        // shape aspects or have no semantic content at all.
        const char* objects;   // of the dimension's callout, after its shape aspects
    } cases[] = {
        {"linear between two planes", std::string(R"("references": [)") + ref20 + "," + ref22 + "]",
         "DimensionalLocation d2 relating=singleShapeAspect:20 related=singleShapeAspect:22"},
        {"diameter-like of two references",
         std::string(R"("dimType": 3, "references": [)") + ref20 + "," + ref22 + "]",
         "DimensionalSize d2 target=singleShapeAspect:20"},
        {"angular of two references",
         std::string(R"("dimType": 6, "references": [)") + ref20 + "," + ref22 + "]",
         "AngularLocation d2 relating=singleShapeAspect:20 related=singleShapeAspect:22"},
        {"angular of one", std::string(R"("dimType": 17, "references": [)") + ref22 + "]",
         "AngularSize d2 target=singleShapeAspect:22"},
        {"size of one unregistered face", R"("references": [{"type": 1, "entity": 101}])",
         "DimensionalSize d2"},
        {"three references",
         std::string(R"("references": [)") + ref20 + "," + ref22 + "," + ref20 + "]", ""},
        {"type 23", std::string(R"("dimType": 23, "references": [)") + ref20 + "]", ""},
        {"references not known",
         std::string(R"("hasReferences": false, "references": [)") + ref20 + "]", ""},
        {"no reference list", R"("references": null)", ""},
        {"attachment only", R"("references": [{"type": 8, "position": [1, 1, 1]}])", ""},
    };
    // The rows are independent: each opens its own model, converts it and closes it again, so ids
    // counted in one row do not reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixed part ends in a comma, so a row's `dimension` must supply at least one member.
        Open(R"([{"id": 1, "kind": "dimension", "name": "d", )" + c.dimension + "}]",
             R"([{"type": 5, "annotation": 1}])", true, true);
        converter_->Convert();
        const auto callouts = Callouts();
        ASSERT_EQ(callouts.size(), 1u);
        // Named "d" at two children (the planes): d2.
        EXPECT_EQ(callouts[0]->Id(), IdOf("d2"));
        std::string objects = Objects(*callouts[0]);
        // Shape aspects come first; compare what follows them.
        while (objects.rfind("ShapeAspect ", 0) == 0) {
            // Drops one leading shape aspect per turn. "ShapeAspect singleShapeAspect:20,
            // ShapeAspect singleShapeAspect:22, DimensionalLocation d2 ..." loses its first two
            // entries in two turns. When no comma is left, the list held nothing but shape aspects
            // and becomes empty, which also ends the loop.
            const std::size_t comma = objects.find(", ");
            objects = comma == std::string::npos ? "" : objects.substr(comma + 2);
        }
        // "-" is folded into the empty text here, because a row without a dimension object does
        // not say whether semantic content exists.
        EXPECT_EQ(objects == "-" ? "" : objects, c.objects);
        // The visual dimension is made whatever the semantic one is.
        const Json visual = Content(*callouts[0], kVisual);
        ASSERT_FALSE(visual.is_null());
        EXPECT_EQ(visual.at("visual")[0].at("type"), "VisualDimension");
        // No link to the semantic dimension is written, not even in the rows where both were made
        // from the same annotation.
        EXPECT_FALSE(visual.at("visual")[0].contains("semanticId"));
        Close();
    }
}

TEST_F(DimensionsAndTolerances, TheVisualDimensionShowsTheToolkitsValue) {
    struct Case {
        const char* dimension;
        // The one line expected in the text item, as JSON: a bare text when there is no symbol,
        // otherwise a composite whose parts stand in reading order.
        const char* line;
    } cases[] = {
        {R"("dimType": 3, "value": 12.5, "places": 3)",
         R"({"composite": [{"symbol": 30}, {"text": "12.5"}]})"},
        {R"("value": 20.0, "places": 2)", R"({"text": "20"})"},
        {R"("value": 20.0, "override": 7.5, "places": 2)", R"({"text": "7.5"})"},
        {R"("value": 20.0, "override": 0.0, "places": 2)", R"({"text": "20"})"},
        {R"("dimType": 7, "value": 2.75, "fractional": true, "denominator": 4, "places": 6)",
         R"({"composite": [{"text": "2-3/4"}, {"symbol": 31}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dimension);
        // Semantic PMI is off and visual PMI on, so whatever the callout holds comes from the
        // visual path alone.
        Open(std::string(R"([{"id": 1, "kind": "dimension", )") + c.dimension + "}]",
             R"([{"type": 5, "annotation": 1}])", false, true);
        converter_->Convert();
        const auto callouts = Callouts();
        ASSERT_EQ(callouts.size(), 1u);
        EXPECT_TRUE(Content(*callouts[0], kSemantic).is_null());
        const Json item = Content(*callouts[0], kVisual).at("visual")[0].at("items");
        // The whole dimension is one text item with a single line. Symbol and number are parts of
        // that line, not items of their own.
        ASSERT_EQ(item.size(), 1u);
        EXPECT_EQ(item[0].at("type"), "VisualGDTTextItem");
        EXPECT_EQ(item[0].at("lines"), Json::array({Json::parse(c.line)}));
        // Visual only: no shape aspect was made.
        EXPECT_EQ(part_->ScopeData()->ExistingPmiStore()->QueryObject("singleShapeAspect:20"),
                  nullptr);
        Close();
    }
}

// With both kinds of PMI off, the dimension still yields a callout and its plane is still
// resolved. What drops out is the content.
TEST_F(DimensionsAndTolerances, DimensionsWithoutPmiKeepTheirCalloutAndPlane) {
    Open(std::string(R"([{"id": 1, "kind": "dimension", "name": "d", "plane": )") + kPlaneA +
             R"(, "references": [{"type": 7, "entity": 20}]}])",
         R"([{"type": 5, "annotation": 1}])", false, false);
    converter_->Convert();
    const auto callouts = Callouts();
    ASSERT_EQ(callouts.size(), 1u);
    EXPECT_EQ(PlaneOf(*callouts[0]), IdOf("20")); // the datum plane A itself
    EXPECT_TRUE(Content(*callouts[0], kVisual).is_null());
    // The reference to plane 20 would need a shape aspect in the PMI store. Without PMI nothing
    // asks for one, and the store is not even created.
    EXPECT_EQ(part_->ScopeData()->ExistingPmiStore(), nullptr);
}

// Tolerances: a dimension (id 1, "d", one reference to plane 20), a note
// (id 9), and the tolerances of each case.
std::string ToleranceModel(const std::string& tolerances) {
    // The dimension and the note are present in every tolerance model, so a row can refer to them
    // as owner 1 or 9. The separating comma is written only when tolerances follow, which keeps
    // the JSON valid for an empty argument.
    return std::string(R"([{"id": 1, "kind": "dimension", "name": "d",
        "references": [{"type": 7, "entity": 20, "position": [0, 0, 0]}]},
        {"id": 9, "kind": "note", "lines": ["N"]})") +
           (tolerances.empty() ? "" : ", ") + tolerances + "]";
}

// Kind is the `attachment` member, and a tolerance that leaves it out is of kind 0. With semantic
// PMI, a further kind 0 on a dimension joins the callout of that dimension's first tolerance. Kind
// 3 looks at the element converted just before it: that must be a tolerance, and one of the two
// group keys must match. Keys left out on both sides match as well, as the rows without keys show.
TEST_F(DimensionsAndTolerances, TolerancesFormGroupsByDimensionAndByTheToleranceBefore) {
    // The order in `elements` is part of the input, since it decides what stands before a kind 3.
    // Putting the dimension or the note between two tolerances is enough to leave the second
    // without a callout.
    struct Case {
        const char* what;
        const char* tolerances;
        const char* elements;
        // The flags change the grouping as well as the content. The same two tolerances of kind 0
        // share one callout with semantic PMI and get two without it.
        bool semantic, visual;
        // One entry per tolerance callout: its semantic objects.
        std::vector<std::string> callouts;
        // Counted apart from the callouts because the two can differ. Two tolerances sharing a
        // callout give one entry and the count 2, and a kind 3 that finds no partner is missing
        // from both. In the last row one tolerance is met twice but counts once.
        std::size_t grouped; // tolerances in all groups
    } cases[] = {
        {"two of kind 0 on one dimension share its first tolerance's callout",
         R"({"id": 2, "kind": "gtol", "owner": 1, "characteristic": 10},
            {"id": 3, "kind": "gtol", "owner": 1, "characteristic": 8})",
         R"([{"type": 5, "annotation": 1}, {"type": 3, "annotation": 2}, {"type": 3, "annotation": 3}])",
         true,
         true,
         {"PositionTolerance ANNOT_NIL:1 toleranced=d2, "
          "PerpendicularityTolerance ANNOT_NIL:2 toleranced=d2"},
         2},
        {"without semantic PMI each kind 0 has its own callout",
         R"({"id": 2, "kind": "gtol", "owner": 1, "characteristic": 10},
            {"id": 3, "kind": "gtol", "owner": 1, "characteristic": 8})",
         R"([{"type": 5, "annotation": 1}, {"type": 3, "annotation": 2}, {"type": 3, "annotation": 3}])",
         false,
         true,
         {"-", "-"},
         2},
        {"kind 3 after a matching first key",
         R"({"id": 2, "kind": "gtol", "attachment": 1, "characteristic": 2, "groupKey": 7,
             "secondGroupKey": 1, "references": [{"type": 7, "entity": 22}]},
            {"id": 3, "kind": "gtol", "attachment": 3, "characteristic": 9, "groupKey": 7,
             "secondGroupKey": 2})",
         R"([{"type": 3, "annotation": 2}, {"type": 3, "annotation": 3}])",
         true,
         true,
         {"ShapeAspect singleShapeAspect:22, FlatnessTolerance ANNOT_NIL:1 "
          "toleranced=singleShapeAspect:22, ParallelismTolerance ANNOT_NIL:2"},
         2},
        {"kind 3 after a matching second key",
         R"({"id": 2, "kind": "gtol", "attachment": 1, "characteristic": 2, "groupKey": 1,
             "secondGroupKey": 5},
            {"id": 3, "kind": "gtol", "attachment": 3, "characteristic": 9, "groupKey": 2,
             "secondGroupKey": 5})",
         R"([{"type": 3, "annotation": 2}, {"type": 3, "annotation": 3}])",
         true,
         true,
         {"FlatnessTolerance ANNOT_NIL:1, ParallelismTolerance ANNOT_NIL:2"},
         2},
        {"kind 3 matching no key gets nothing",
         R"({"id": 2, "kind": "gtol", "attachment": 1, "characteristic": 2, "groupKey": 1,
             "secondGroupKey": 5},
            {"id": 3, "kind": "gtol", "attachment": 3, "characteristic": 9, "groupKey": 2,
             "secondGroupKey": 6})",
         R"([{"type": 3, "annotation": 2}, {"type": 3, "annotation": 3}])",
         true,
         true,
         {"FlatnessTolerance ANNOT_NIL:1"},
         1},
        {"kind 3 after a dimension gets nothing",
         R"({"id": 2, "kind": "gtol", "attachment": 1, "characteristic": 2},
            {"id": 3, "kind": "gtol", "attachment": 3, "characteristic": 9})",
         R"([{"type": 3, "annotation": 2}, {"type": 5, "annotation": 1}, {"type": 3, "annotation": 3}])",
         true,
         true,
         {"FlatnessTolerance ANNOT_NIL:1"},
         1},
        {"kind 3 after a note gets nothing",
         R"({"id": 2, "kind": "gtol", "attachment": 1, "characteristic": 2},
            {"id": 3, "kind": "gtol", "attachment": 3, "characteristic": 9})",
         R"([{"type": 3, "annotation": 2}, {"type": 1, "annotation": 9}, {"type": 3, "annotation": 3}])",
         true,
         false,
         {"FlatnessTolerance ANNOT_NIL:1"},
         1},
        {"kind 3 without PMI gets no callout, other kinds do",
         R"({"id": 2, "kind": "gtol", "attachment": 1, "characteristic": 2},
            {"id": 3, "kind": "gtol", "attachment": 3, "characteristic": 9})",
         R"([{"type": 3, "annotation": 2}, {"type": 3, "annotation": 3}])",
         false,
         false,
         {"-"},
         1},
        {"kind 4 has its own callout and the dimension as target",
         R"({"id": 2, "kind": "gtol", "owner": 1, "characteristic": 10},
            {"id": 3, "kind": "gtol", "attachment": 4, "owner": 1, "characteristic": 8})",
         R"([{"type": 5, "annotation": 1}, {"type": 3, "annotation": 2}, {"type": 3, "annotation": 3}])",
         true,
         false,
         {"PositionTolerance ANNOT_NIL:1 toleranced=d2",
          "PerpendicularityTolerance ANNOT_NIL:2 toleranced=d2"},
         2},
        {"kind 3 is kept for the end but gets no target",
         R"({"id": 2, "kind": "gtol", "owner": 1, "characteristic": 10},
            {"id": 3, "kind": "gtol", "attachment": 3, "owner": 1, "characteristic": 8})",
         R"([{"type": 5, "annotation": 1}, {"type": 3, "annotation": 2}, {"type": 3, "annotation": 3}])",
         true,
         false,
         {"PositionTolerance ANNOT_NIL:1 toleranced=d2, PerpendicularityTolerance ANNOT_NIL:2"},
         2},
        {"an owner that is no dimension makes an own callout and no target",
         R"({"id": 2, "kind": "gtol", "owner": 9, "characteristic": 1},
            {"id": 3, "kind": "gtol", "owner": 9, "characteristic": 3})",
         R"([{"type": 3, "annotation": 2}, {"type": 3, "annotation": 3}])",
         true,
         false,
         {"StraightnessTolerance ANNOT_NIL:1", "RoundnessTolerance ANNOT_NIL:2"},
         2},
        {"characteristic 15 keeps callout and group but has no object",
         R"({"id": 2, "kind": "gtol", "attachment": 1, "characteristic": 15})",
         R"([{"type": 3, "annotation": 2}])",
         true,
         true,
         {"-"},
         1},
        {"a tolerance met twice with source id -1 joins its group once",
         R"({"id": 2, "kind": "gtol", "attachment": 1, "characteristic": 2},
            {"id": 3, "kind": "gtol", "attachment": 3, "characteristic": 9})",
         R"([{"type": 3, "annotation": 2}, {"type": 3, "annotation": 3},
             {"type": 3, "sourceId": -1, "annotation": 3}])",
         true,
         false,
         {"FlatnessTolerance ANNOT_NIL:1, ParallelismTolerance ANNOT_NIL:2"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the elements listed by the row are converted. A row that leaves out the dimension's
        // element still has the dimension in the model, where a tolerance can name it as owner.
        Open(ToleranceModel(c.tolerances), c.elements, c.semantic, c.visual);
        converter_->Convert();
        std::vector<std::string> objects;
        // Tolerances here have no name, so their ids are numbered "ANNOT_NIL:1", "ANNOT_NIL:2" and
        // so on. Searching for that part skips the callouts of the dimension "d2" and of the note.
        for (const auto* callout : Callouts())
            if (callout->Id().find("|ANNOT_NIL:") != std::string::npos)
                objects.push_back(Objects(*callout));
        // Compares number, order and text together, so a callout too many fails just as a wrong
        // target does.
        EXPECT_EQ(objects, c.callouts);
        // The map has one group per callout id. Adding up the group sizes gives the number of
        // tolerances that found a place.
        std::size_t grouped = 0;
        for (const auto& group : converter_->CalloutIdToGtolGroupMap())
            grouped += group.second.size();
        EXPECT_EQ(grouped, c.grouped);
        Close();
    }
}

// Here the repeated element has a source id of its own, 4, while the last row of the table above
// repeats with -1. With -1 the repeat is recognised and skipped. With 4 it is tried and refused by
// the store, and that refusal must not add a second entry to the list used at the end.
TEST_F(DimensionsAndTolerances, ARefusedToleranceLeavesNoLinkForTheEnd) {
    // The same kind-3 tolerance met again with a source id of its own joins
    // the group under its recorded id, which the store holds already.
    Open(ToleranceModel(R"({"id": 2, "kind": "gtol", "owner": 1, "characteristic": 10},
            {"id": 3, "kind": "gtol", "attachment": 3, "owner": 1, "characteristic": 8})"),
         R"([{"type": 5, "annotation": 1}, {"type": 3, "annotation": 2},
             {"type": 3, "sourceId": 3, "annotation": 3}, {"type": 3, "sourceId": 4, "annotation": 3}])",
         true, false);
    // Read before the conversion, because the counter keeps running across tests and only its
    // growth says something.
    const std::uint64_t hooks = ZEF::AssertOption::ConsultCount();
    converter_->Convert();
    // The refusal goes through the assertion hook, so the converter reports it and carries on with
    // the conversion.
    EXPECT_GT(ZEF::AssertOption::ConsultCount(), hooks);
    std::vector<UTF8String> listed;
    for (const auto& entry : converter_->DimensionGtolList())
        listed.push_back(entry.localId);
    // One entry per tolerance, in the order met. A third entry would mean that the refused repeat
    // had been queued too.
    EXPECT_EQ(listed, (std::vector<UTF8String>{"ANNOT_NIL:1", "ANNOT_NIL:2"}));
    // The dimension points to its first tolerance, the one whose callout later ones of kind 0
    // join. The kind 3 that followed has not replaced it.
    EXPECT_EQ(converter_->DimensionIdToGtolIdMap().at("d2"), "ANNOT_NIL:1");
}

// Tolerance 2 lies on a plane of its own and tolerance 3, with the same group key 7, on datum
// plane A. If the later one set the plane, the first callout would end up on "20". Tolerance 4 is
// of kind 1 and starts a callout on plane A.
TEST_F(DimensionsAndTolerances, GroupCalloutsGetTheFirstTolerancesPlaneWhateverTheFlags) {
    // Semantic PMI stays off in both turns, so the plane cannot depend on either kind of content
    // being made.
    for (bool visual : {false, true}) {
        SCOPED_TRACE(visual);
        Open(
            ToleranceModel(std::string(R"({"id": 2, "kind": "gtol", "attachment": 1,
                  "characteristic": 2, "groupKey": 7, "plane": )") +
                           kPlaneN + R"(},
                 {"id": 3, "kind": "gtol", "attachment": 3, "characteristic": 9, "groupKey": 7,
                  "plane": )" +
                           kPlaneA + "}, " +
                           R"({"id": 4, "kind": "gtol", "attachment": 1, "plane": )" + kPlaneA +
                           "}"),
            R"([{"type": 3, "annotation": 2}, {"type": 3, "annotation": 3}, {"type": 3, "annotation": 4}])",
            false, visual);
        converter_->Convert();
        const auto callouts = Callouts();
        // Three tolerances give two callouts: tolerance 3 adds none of its own.
        ASSERT_EQ(callouts.size(), 2u);
        // The plane of tolerance 2, which matches no datum plane.
        EXPECT_EQ(PlaneOf(*callouts[0]), IdOf("ANNOT_PLANE"));
        EXPECT_EQ(PlaneOf(*callouts[1]), IdOf("20"));
        Close();
    }
}

// The error strikes in the middle of the conversion, after objects have been made, which is where
// state could stay behind.
TEST_F(DimensionsAndTolerances, AKernelErrorInTheCharacteristicLeavesNothingHeld) {
    Open(ToleranceModel(R"({"id": 2, "kind": "gtol", "owner": 1, "characteristic": 10})"),
         R"([{"type": 5, "annotation": 1}, {"type": 3, "annotation": 2}])", true, true,
         R"(, "faults": [{"op": "GetCharacteristic", "kernel": 10117}])");
    // The converter does not swallow the error: the caller gets the toolkit's own code.
    ExpectKernelError([&] { converter_->Convert(); }, 10117);
    // The callouts of the dimension and of the tolerance both exist already. The tolerance's
    // callout is made before its characteristic is read, and the error does not take it back.
    EXPECT_EQ(Callouts().size(), 2u);
    // The scope data must let go of the pass on the error path too, or it would keep pointing to a
    // pass that has ended.
    EXPECT_EQ(part_->ScopeData()->Pass(), nullptr);
}

} // namespace
