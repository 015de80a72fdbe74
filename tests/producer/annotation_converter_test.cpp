// The annotation converter on a part's annotation list: the main loop and
// its memory of the last tolerance, callouts and their planes, notes with
// their semantic and visual PMI, shape aspects and leaders, and the datum
// tag registry.
#include "document/part.h"
#include "pmi/annotation_callout.h"
#include "pmi/annotation_converter.h"
#include "pmi/datum_tags.h"
#include "pmi/part_scope_data.h"
#include "pmi/pmi_store.h"
#include "producer/pass_context.h"
#include "support/converter_fixture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ZEF::PMI3DAExtensionData;
using Json = nlohmann::json;
using ZEF::UTF16String;
using ZEF::UTF8String;

// These two ids tell Content which extension data of a callout to read, and AnnotatedPass puts
// them into the id set with which it asks for both PMI kinds.
const UTF8String kSemantic = SemanticExtensionData::kExtensionDataTypeId;
const UTF8String kVisual = VisualPMIExtensionData::kExtensionDataTypeId;

// Add returns the position of the new record, so the results run from 0 to 5 whatever later
// lookups make of the record. The lookups keep the first entry: u"A" is added twice and answers 0,
// not 1.
TEST(DatumTagRegistry, FirstIdAndNameAreIndexedButNeverEmptyOrUnknownNames) {
    ZEF::DatumTagRegistry registry;
    EXPECT_EQ(registry.Add(20, 7, u"A"), 0u);
    EXPECT_EQ(registry.Add(21, 7, u"A"), 1u);
    EXPECT_EQ(registry.Add(20, 11, u"C"), 2u);
    // A record with a negative id is stored and found by its name at index 3, but the lookup by id
    // refuses -1 further down.
    EXPECT_EQ(registry.Add(-1, 13, u"B"), 3u);
    EXPECT_EQ(registry.Add(30, 7, u"?"), 4u);
    EXPECT_EQ(registry.Add(31, 7, u""), 5u);
    EXPECT_EQ(registry.RecordCount(), 6u);
    struct Case {
        const char16_t* name;
        bool found;
        // Compared only when found is true, so the zeros in the last two rows carry no meaning.
        std::size_t index;
    } names[] = {
        {u"A", true, 0}, {u"B", true, 3}, {u"C", true, 2}, {u"?", false, 0}, {u"", false, 0}};
    for (const Case& c : names) {
        // With six records no index reaches 99, so a lookup that reports success without writing
        // its result fails the comparison.
        std::size_t index = 99;
        EXPECT_EQ(registry.FindByName(c.name, index), c.found) << UTF8String(UTF16String(c.name));
        if (c.found) {
            EXPECT_EQ(index, c.index);
        }
    }
    std::size_t index = 99;
    EXPECT_TRUE(registry.FindById(20, 7, index));
    EXPECT_EQ(index, 0u);
    EXPECT_TRUE(registry.FindById(30, 7, index));
    EXPECT_EQ(index, 4u);
    EXPECT_FALSE(registry.FindById(-1, 13, index));
    // An item of an axis feature finds its axis, for axis references only.
    registry.MapSubEntity(77, 20);
    // The sub-entity keeps its first mapping. Item 77 still leads to id 20 and so to index 0; had
    // this call replaced the mapping, the lookup with 11 would give index 5, the record of id 31.
    registry.MapSubEntity(77, 31);
    EXPECT_FALSE(registry.FindById(77, 7, index));
    ASSERT_TRUE(registry.FindById(77, 11, index));
    EXPECT_EQ(index, 0u);
    ASSERT_NE(registry.RecordAt(3), nullptr);
    EXPECT_EQ(registry.RecordAt(3)->name, u"B");
    EXPECT_TRUE(registry.RecordAt(3)->calloutId.empty());
    // Six records occupy 0 to 5, so 6 is the first position past the end and gives null.
    EXPECT_EQ(registry.RecordAt(6), nullptr);
}

// Tests call Open, then Convert on the fixture's converter_, and read the result through Callouts
// and Content. Because the pass does not convert the annotations itself, callouts and counters
// start fresh when the test calls Convert.
class Converter : public zeftest::ConverterFixture {
protected:
    // A pass whose part converts no annotations itself (WantPMI no), with
    // the PMI kinds asked for; the test converts them.
    void Open(const std::string& json, bool semantic, bool visual) {
        OpenModel(json, semantic, visual);
    }
};

// A bare JSON member without surrounding braces or a comma: the text before it must end in a comma
// and the text after it must close the annotation. Its text angle of 30 comes back as the angle of
// the visual note item.
const char* const kPlane = R"("plane": {"csys": {"origin": [0, 0, 5], "zAxis": [0, 1, 0],
                                                "xAxis": [1, 0, 0]}, "textAngle": 30})";

// Every row begins with a tolerance as element 0, which sets the last annotation. What follows
// either leaves it (the expected index stays 0), clears it (-1) or replaces it with a later
// tolerance (1).
TEST_F(Converter, OnlyConvertedElementsChangeTheLastAnnotation) {
    struct Case {
        const char* elements;
        int last; // the element whose tolerance is the last annotation; -1: none
    } cases[] = {
        // Excluded, without annotation, no element, an empty item, a
        // dimension given as a note, a note given as a tolerance: skipped.
        {R"([{"type": 3, "annotation": 1}, {"type": 1, "excluded": 1, "annotation": 2},
             {"type": 5}, {"element": false}, null, {"type": 1, "annotation": 3},
             {"type": 3, "annotation": 2}])",
         0},
        {R"([{"type": 3, "annotation": 1}, {"type": 1, "annotation": 2}])", -1},
        {R"([{"type": 3, "annotation": 1}, {"type": 5, "annotation": 3}])", -1},
        {R"([{"type": 3, "annotation": 1}, {"type": 9, "annotation": 4}])", -1},
        {R"([{"type": 3, "annotation": 1}, {"type": 3, "annotation": 5}])", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elements);
        // The annotations are the same for all rows; only the element list changes. An element's
        // type and its annotation's kind are given separately, which lets the first row pair type
        // 1 with a dimension and type 3 with a note.
        Open(std::string(R"({"annotations": [{"id": 1, "kind": "gtol"}, {"id": 2, "kind": "note"},
              {"id": 3, "kind": "dimension"}, {"id": 4}, {"id": 5, "kind": "gtol"}],
              "annotationElements": )") +
                 c.elements + "}",
             false, false);
        // Taken after Open, so that hooks consulted while the model was opened do not count
        // towards the conversion.
        const std::uint64_t hooks = ZEF::AssertOption::ConsultCount();
        converter_->Convert();
        if (c.last < 0) {
            EXPECT_FALSE(converter_->LastAnnotation());
        } else {
            // The expected handle is fetched from the model's own element list by index, so the
            // comparison is between toolkit handles and not between ids in the JSON.
            const xrchandle<KAnnotation> expected =
                xrchandle_cast<KAnnotationElement>(
                    Model()->GetAnnotationElements()->GetItem(c.last))
                    ->GetAnnotation();
            EXPECT_TRUE(converter_->LastAnnotation() == expected);
        }
        // Items that are no annotation elements consult the hook.
        EXPECT_EQ(ZEF::AssertOption::ConsultCount() > hooks, c.last == 0);
        // Each row opens its own model, so this one is closed before the next Open.
        Close();
    }
}

// The number after the colon counts the callouts made and is not the annotation's id: both
// elements name annotation 1, yet the second callout ends in 2. The plane's id has no such number
// and reads the same on both callouts.
TEST_F(Converter, ANoteMetTwiceGetsTwoCalloutsEachWithItsPlane) {
    Open(std::string(R"({"annotations": [{"id": 1, "kind": "note", "lines": ["X"], )") + kPlane +
             R"(}], "annotationElements": [{"type": 1, "sourceId": -1, "annotation": 1},
                                          {"type": 1, "sourceId": -1, "annotation": 1}]})",
         false, false);
    converter_->Convert();
    const auto callouts = Callouts();
    ASSERT_EQ(callouts.size(), 2u);
    EXPECT_EQ(callouts[0]->Id(), IdOf("ANNOT_NOTE:1"));
    EXPECT_EQ(callouts[1]->Id(), IdOf("ANNOT_NOTE:2"));
    for (const auto* callout : callouts) {
        UTF8String plane;
        ASSERT_EQ(callout->AnnotationPlaneId(plane), ZEF::kSpecified);
        EXPECT_EQ(plane, IdOf("ANNOT_PLANE"));
        EXPECT_TRUE(Content(*callout, kSemantic).is_null()); // neither kind asked for
        EXPECT_TRUE(Content(*callout, kVisual).is_null());
    }
    // Both elements carry sourceId -1 and the same annotation, yet the map keeps an entry for each
    // callout.
    EXPECT_EQ(converter_->AnnotationIdToCalloutIdMap().size(), 2u);
}

// The two references play different parts. The one of type 7 names plane 22, which becomes the
// note's target, while the one of type 8 has only a position, which becomes the text anchor.
TEST_F(Converter, APlainOneLineNoteIsASimpleNoteOnItsTarget) {
    Open(std::string(R"({"datums": {"planes": [{"id": 22, "csys": {"origin": [0, 0, 20],
                         "zAxis": [0, 0, 1], "xAxis": [1, 0, 0]}}]},
        "annotations": [{"id": 1, "kind": "note", "lines": ["DEBURR ALL EDGES"],
          "references": [{"type": 8, "position": [10, 10, 5]},
                         {"type": 7, "entity": 22, "position": [10, 0, 20]}], )") +
             kPlane + R"(}],
        "annotationElements": [{"type": 1, "sourceId": 1, "annotation": 1}]})",
         true, true);
    converter_->Convert();
    const auto callouts = Callouts();
    ASSERT_EQ(callouts.size(), 1u);
    const Json semantic = Content(*callouts[0], kSemantic);
    // Arrays compare in order, so this also fixes that the shape aspect is written before the note
    // that targets it. The order of keys within an object does not matter.
    const Json expected = Json::parse(R"({"objects": [
        {"type": "ShapeAspect", "id": "singleShapeAspect:22", "name": "singleShapeAspect:22",
         "items": [{"path": [")" + IdOf("22") +
                                      R"("], "subEntity": ""}]},
        {"type": "SimpleNote", "id": "ANNOT_NOTE:1", "name": "ANNOT_NOTE:1",
         "value": "DEBURR ALL EDGES", "target": "singleShapeAspect:22"}],
      "idSets": {"shapeAspect": ["singleShapeAspect:22"], "simpleNote": ["ANNOT_NOTE:1"]}})");
    EXPECT_EQ(semantic, expected) << semantic.dump(1);
    const Json visual = Content(*callouts[0], kVisual);
    // The leader has one segment, from the position of the type 7 reference [10, 0, 20] to the
    // anchor [10, 10, 5]. The type 8 reference gets no leader of its own.
    const Json expectedVisual = Json::parse(R"({"visual": [{"type": "VisualSimpleNote",
      "semanticId": "ANNOT_NOTE:1", "items": [
        {"type": "VisualSimpleNoteItem", "id": "", "textAttributesId": "TextAttributes",
         "anchor": [10.0, 10.0, 5.0], "angle": 30.0, "lines": [{"text": "DEBURR ALL EDGES"}]},
        {"type": "VisualLeaderItem", "id": "", "direction": 1,
         "breaks": [{"segments": [[[10.0, 0.0, 20.0], [10.0, 10.0, 5.0]]]}]},
        {"type": "TextAttributes", "id": "TextAttributes", "alignment": 1, "justification": 1,
         "lineWidth": 1}]}]})");
    EXPECT_EQ(visual, expectedVisual) << visual.dump(1);
}

TEST_F(Converter, SymbolsOrSeveralLinesMakeAGeneralNote) {
    // The raw string leaves the escapes to the JSON parser, which takes exactly four hex digits
    // for each. The first line therefore is character 1, "n", character 2 and then the plain text
    // "10"; the two control characters enclose the symbol letter.
    Open(R"({"bodies": [{"id": 1}], "solidBody": 1,
        "annotations": [
          {"id": 1, "kind": "note", "lines": ["\u0001n\u000210"],
           "references": [{"type": 1, "entity": 101}]},
          {"id": 2, "kind": "note", "lines": ["ONE", "", null],
           "references": [{"type": 1, "entity": 101}, {"type": 8, "position": [1, 2, 3]}]},
          {"id": 3, "kind": "note"},
          {"id": 4, "kind": "note", "lines": []}],
        "annotationElements": [{"type": 1, "annotation": 1}, {"type": 1, "annotation": 2},
                               {"type": 1, "annotation": 3}, {"type": 1, "annotation": 4}]})",
         true, true);
    // The face must be registered before Convert runs, since a reference to an entity that was
    // never recorded yields no shape aspect. The name given here comes back as the subEntity.
    part_->ScopeData()->RegisterEntity(101, IdOf("Solid"), "face101");
    converter_->Convert();
    const auto callouts = Callouts();
    ASSERT_EQ(callouts.size(), 4u);

    // One line with a symbol: a general note of one simple note without value.
    const Json symbol = Content(*callouts[0], kSemantic);
    ASSERT_EQ(symbol.at("objects").size(), 3u) << symbol.dump(1);
    EXPECT_EQ(symbol["objects"][0].at("id"), "singleShapeAspect:101");
    EXPECT_EQ(symbol["objects"][0].at("items")[0].at("subEntity"), "face101");
    EXPECT_EQ(symbol["objects"][1].at("id"), "simpleNote:1");
    EXPECT_FALSE(symbol["objects"][1].contains("value"));
    EXPECT_EQ(symbol["objects"][1].at("target"), "singleShapeAspect:101");
    EXPECT_EQ(symbol["objects"][2].at("type"), "GeneralNote");
    EXPECT_EQ(symbol["objects"][2].at("items"), Json::array({"simpleNote:1"}));
    const Json symbolVisual = Content(*callouts[0], kVisual).at("visual")[0];
    EXPECT_EQ(symbolVisual.at("type"), "VisualGeneralNote");
    // The line is split at the control characters: the enclosed "n" becomes symbol 30 and the rest
    // stays text.
    EXPECT_EQ(symbolVisual.at("items")[0].at("lines"),
              Json::parse(R"([{"composite": [{"symbol": 30}, {"text": "10"}]}])"));
    EXPECT_FALSE(symbolVisual.at("items")[0].contains("anchor")); // no attachment
    EXPECT_EQ(symbolVisual.at("items").size(), 2u);               // no leaders

    // Three lines (empty ones too): three drawn simple-note ids, one shared
    // target (the shape aspect the first note filed).
    const Json three = Content(*callouts[1], kSemantic);
    // Three simple notes and the general note that groups them. Their numbers go on from the first
    // note's simpleNote:1 to 2, 3 and 4, so the counter is shared by the notes of the part.
    ASSERT_EQ(three.at("objects").size(), 4u) << three.dump(1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(three["objects"][i].at("id"), "simpleNote:" + std::to_string(i + 2));
        EXPECT_EQ(three["objects"][i].at("target"), "singleShapeAspect:101");
    }
    EXPECT_EQ(three["objects"][0].at("value"), "ONE");
    // An empty line has an empty value, unlike the symbol line above, which has no value at all.
    EXPECT_EQ(three["objects"][1].at("value"), "");
    EXPECT_EQ(three["objects"][3].at("items").size(), 3u);
    const Json threeVisual = Content(*callouts[1], kVisual).at("visual")[0];
    EXPECT_EQ(threeVisual.at("items")[0].at("lines").size(), 3u);
    EXPECT_EQ(threeVisual.at("items")[0].at("anchor"), Json::parse("[1.0, 2.0, 3.0]"));
    // The reference to entity 101 is the same as in the first note, which drew no leader. The
    // added reference of type 8 supplies the anchor, and with it a point for the leader to end at.
    EXPECT_EQ(threeVisual.at("items")[1].at("type"), "VisualLeaderItem");

    // No line list, an empty one: a general note without lines.
    for (int i = 2; i < 4; ++i) {
        // The third note has no "lines" member and the fourth an empty array; both must give the
        // same result, with the items and lines members left out and not written as empty arrays.
        const Json none = Content(*callouts[i], kSemantic);
        ASSERT_EQ(none.at("objects").size(), 1u);
        EXPECT_EQ(none["objects"][0].at("type"), "GeneralNote");
        EXPECT_FALSE(none["objects"][0].contains("items"));
        const Json noneVisual = Content(*callouts[i], kVisual).at("visual")[0];
        EXPECT_FALSE(noneVisual.at("items")[0].contains("lines"));
    }
    // The shape aspect is filed once, under the first note's callout.
    ZEF::PmiStore& store = *part_->ScopeData()->ExistingPmiStore();
    EXPECT_EQ(store.OwnerOf("singleShapeAspect:101"), callouts[0]->Id());
}

// The second reference has entity -1 and still gets a leader, since a leader needs only the
// position. With the text item and the text attributes that makes four items.
TEST_F(Converter, VisualOnlyReadsReferencesForLeadersButMakesNoShapeAspect) {
    Open(R"({"datums": {"planes": [{"id": 22, "csys": {"origin": [0, 0, 0],
                         "zAxis": [0, 0, 1], "xAxis": [1, 0, 0]}}]},
        "annotations": [{"id": 1, "kind": "note", "lines": ["X"],
          "references": [{"type": 7, "entity": 22, "position": [1, 0, 0]},
                         {"type": 7, "entity": -1, "position": [2, 0, 0]},
                         {"type": 8, "position": [5, 5, 5]}]}],
        "annotationElements": [{"type": 1, "annotation": 1}]})",
         false, true);
    converter_->Convert();
    const auto callouts = Callouts();
    ASSERT_EQ(callouts.size(), 1u);
    EXPECT_TRUE(Content(*callouts[0], kSemantic).is_null());
    const Json visual = Content(*callouts[0], kVisual).at("visual")[0];
    ASSERT_EQ(visual.at("items").size(), 4u);
    EXPECT_EQ(visual["items"][1].at("breaks")[0].at("segments")[0][0],
              Json::parse("[1.0, 0.0, 0.0]"));
    EXPECT_EQ(visual["items"][2].at("breaks")[0].at("segments")[0][0],
              Json::parse("[2.0, 0.0, 0.0]"));
    EXPECT_EQ(part_->ScopeData()->ExistingPmiStore()->QueryObject("singleShapeAspect:22"), nullptr);
}

// Only entities 22 and 20 become components. Entity 20 is named twice, by references of type 9 and
// type 7, but is listed once, and the type 8 reference names no entity.
TEST_F(Converter, TwoReferencesMakeACompositeTargetInOrder) {
    Open(R"({"datums": {"planes": [
          {"id": 20, "csys": {"origin": [0, 0, 0], "zAxis": [0, 0, 1], "xAxis": [1, 0, 0]}},
          {"id": 22, "csys": {"origin": [0, 0, 9], "zAxis": [0, 0, 1], "xAxis": [1, 0, 0]}}]},
        "annotations": [{"id": 1, "kind": "note", "lines": ["X"],
          "references": [{"type": 7, "entity": 22}, {"type": 8}, {"type": 9, "entity": 20},
                         {"type": 7, "entity": 20}, {"type": 7, "entity": 404}]}],
        "annotationElements": [{"type": 1, "annotation": 1}]})",
         true, false);
    converter_->Convert();
    const auto callouts = Callouts();
    ASSERT_EQ(callouts.size(), 1u);
    const Json semantic = Content(*callouts[0], kSemantic);
    const Json& objects = semantic.at("objects");
    // Two single shape aspects, the composite over them and then the simple note, whose target is
    // the composite and not either of its parts.
    ASSERT_EQ(objects.size(), 4u) << semantic.dump(1);
    EXPECT_EQ(objects[2].at("type"), "CompositeGroupShapeAspect");
    EXPECT_EQ(objects[2].at("id"), "shapeAspect:1");
    // Entity 404 was never recorded: no shape aspect, no component.
    EXPECT_EQ(objects[2].at("components"),
              Json::array({"singleShapeAspect:22", "singleShapeAspect:20"}));
    EXPECT_EQ(objects[3].at("target"), "shapeAspect:1");
    EXPECT_TRUE(Content(*callouts[0], kVisual).is_null());
}

// The fault makes GetTextLines fail with kernel code 10100, and Convert must let that error
// through to its caller with the code unchanged.
TEST_F(Converter, AToolkitErrorInANoteLeavesTheConversionWithNothingHeld) {
    Open(R"({"annotations": [{"id": 1, "kind": "note", "lines": ["A"],
               "references": [{"type": 8, "position": [0, 0, 0]}]}],
             "annotationElements": [{"type": 1, "annotation": 1}],
             "faults": [{"op": "GetTextLines", "kernel": 10100}]})",
         true, true);
    ExpectKernelError([&] { converter_->Convert(); }, 10100);
    // The callout was made before the error and stays; the scope data has
    // its pass back.
    EXPECT_EQ(Callouts().size(), 1u);
    EXPECT_EQ(part_->ScopeData()->Pass(), nullptr);
}

// The model has an annotation but no element list. The conversion is driven by the elements, so
// the note is not reached.
TEST_F(Converter, NoElementListConvertsNothing) {
    Open(R"({"annotations": [{"id": 1, "kind": "note"}]})", true, true);
    converter_->Convert();
    EXPECT_TRUE(Callouts().empty());
    // Both PMI kinds were asked for, but asking alone does not create the store.
    EXPECT_EQ(part_->ScopeData()->ExistingPmiStore(), nullptr);
}

} // namespace

namespace {

// Unlike Converter, these tests run a whole pass with Begin, so the part decides for itself
// whether to convert its annotations.
class AnnotatedPass : public zeftest::PassFixture {};

// Through the part's own build: a kernel error in the middle of a note ends
// the pass as a file exception, with no toolkit object or reference left
// (the fixture's checks after the test).
TEST_F(AnnotatedPass, AKernelErrorInANoteEndsThePassWithNothingHeld) {
    ZEF::IdSet types;
    types.AddWithoutUniquenessCheck(kSemantic);
    types.AddWithoutUniquenessCheck(kVisual);
    // Begin gives false when the pass ends in an exception and leaves its code in thrown_. Kernel
    // code 10100 does not reach the host as such; it becomes the general kOtherKernelError.
    EXPECT_FALSE(Begin(R"({"annotations": [{"id": 1, "kind": "note", "lines": ["A"],
                             "references": [{"type": 8, "position": [0, 0, 0]}]}],
                          "annotationElements": [{"type": 1, "annotation": 1}],
                          "faults": [{"op": "GetTextLines", "kernel": 10100}]})",
                       nullptr, types));
    EXPECT_EQ(thrown_, ZEF::FileException::kOtherKernelError);
}

// The part converts its annotations when the filter does not decline them,
// with or without PMI asked for.
TEST_F(AnnotatedPass, ThePartConvertsItsNotesUnlessPmiIsDeclined) {
    const std::string json = R"({"annotations": [{"id": 1, "kind": "note", "lines": ["A"]}],
                                 "annotationElements": [{"type": 1, "annotation": 1}]})";
    // Begin without a filter and without ids asks for no PMI data. The callout is made all the
    // same, but no PMI store is.
    ASSERT_TRUE(Begin(json));
    const auto* part = Part();
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->ChildCount(), 1u);
    const auto* callout = Find<ZEF::PROEAnnotationCallout>(part->ChildId(0).Id());
    ASSERT_NE(callout, nullptr);
    EXPECT_EQ(callout->Name(), u"ANNOT_NOTE:1");
    EXPECT_EQ(part->ScopeData()->Pass(), nullptr); // taken back after the conversion
    EXPECT_EQ(part->ScopeData()->ExistingPmiStore(), nullptr);

    ZEF::FilterOptions noPmi;
    // The same JSON is run again with PMI declined, so the missing child can only come from the
    // filter.
    noPmi.Set(ZEF::FilterOptions::kWantPMI, false);
    ASSERT_TRUE(Begin(json, &noPmi));
    EXPECT_EQ(Part()->ChildCount(), 0u);
}

} // namespace
