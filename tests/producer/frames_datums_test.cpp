// Feature control frames and datum tags through the annotation converter:
// the compartments of a frame row, composite rows, extra texts and leaders;
// the datum pre-pass, the datum references of the tolerance groups and the
// callouts, datums and datum features they become.
#include "support/converter_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;
using ZEF::UTF8String;

// Datum planes A (20), B (21) and TOP (22), each named on its own list.
std::string Planes(const std::string& more = "") {
    // Plane i gets id 20 + i, an origin at height i and a name attribute under key "4" whose
    // target is the plane itself. For i = 1 that is id 21, origin [0, 0, 1] and the text "B",
    // preceded by the comma that separates it from plane 20.
    std::string planes;
    const char* const names[] = {"A", "B", "TOP"};
    for (int i = 0; i < 3; ++i) {
        const int id = 20 + i;
        planes +=
            (i ? ", " : "") + std::string(R"({"id": )") + std::to_string(id) +
            R"(, "csys": {"origin": [0, 0, )" + std::to_string(i) +
            R"(], "zAxis": [0, 0, 1], "xAxis": [1, 0, 0]}, "attributes": {"4": [{"type": "name",
                   "target": {"item": )" +
            std::to_string(id) + R"(}, "text": ")" + names[i] + R"("}]}})";
    }
    // The result is a bare "datums" member without outer braces, so a caller puts "{" before it
    // and appends further members behind it. The argument lands inside the datums object, after
    // the planes list, and so has to begin with a comma, as in ", \"axes\": [...]".
    return R"("datums": {"planes": [)" + planes + "]" + more + "}";
}

// Each test describes a part as JSON, opens it, runs the converter and reads the resulting
// callouts back as JSON. The helpers search the callouts anew on each call, so they give the state
// after the latest Convert().
class FramesAndDatums : public zeftest::ConverterFixture {
protected:
    // One tolerance (id 1, own callout) with the members given, and an
    // owning dimension (id 2, "d") when a member names it.
    void OpenTolerance(const std::string& members, bool semantic = true, bool visual = true) {
        // The members are spliced in after a trailing comma, so at least one has to be given for
        // the JSON to stay well formed. Dimensions 2 and 3 are missing from the element list; they
        // are there so that a tolerance can name them as its owner, with dimType 3 or 11 to tell
        // the two owner cases apart.
        OpenModel("{" + Planes() + R"(, "annotations": [
            {"id": 2, "kind": "dimension", "name": "d", "dimType": 3},
            {"id": 3, "kind": "dimension", "name": "e", "dimType": 11},
            {"id": 1, "kind": "gtol", )" +
                      members + R"(}],
            "annotationElements": [{"type": 3, "annotation": 1}]})",
                  semantic, visual);
    }
    // The visual tolerance of the only tolerance callout.
    Json Visual() {
        // The first callout whose id contains "|ANNOT_NIL:" wins, which is enough while a model
        // yields one tolerance callout.
        for (const auto* callout : Callouts())
            if (callout->Id().find("|ANNOT_NIL:") != std::string::npos)
                return Content(*callout, VisualType()).at("visual").at(0);
        // The null value returned here makes the at() calls in Rows() throw, so a test without a
        // tolerance callout stops there instead of comparing nothing.
        ADD_FAILURE() << "no tolerance callout";
        return Json();
    }
    Json Rows() {
        // The visual is kept in a local because at() and back() return references into it. The
        // frame is read from the back of the items, since extra texts and leaders are placed ahead
        // of it.
        const Json visual = Visual();
        return visual.at("items").back().at("rows");
    }
};

// A row lists the characteristic's symbol, then the tolerance compartment, then the datum
// compartments. A compartment with one piece stands bare and one with several is wrapped in
// "composite": 0.2 with 3 places alone would be {"text": "0.200"}, and with material condition 1
// it becomes a composite of that text and symbol 26.
TEST_F(FramesAndDatums, TheToleranceCompartmentFollowsTheValuesAndModifiers) {
    struct Case {
        const char* what;
        // These members are what OpenTolerance() splices into tolerance 1. The keys of "values"
        // are slots, not positions: "0" is the tolerance itself, while slots "2", "4" and "5" add
        // pieces depending on the other members present.
        const char* members;
        const char* elements; // of the single row
    } cases[] = {
        {"value only", R"("characteristic": 1, "values": {"0": {"value": 0.2, "places": 2}})",
         R"([{"symbol": 1}, {"text": "0.20"}])"},
        {"material condition", R"("characteristic": 7, "materialCondition": 1,
           "values": {"0": {"value": 0.2, "places": 3}})",
         R"([{"symbol": 7}, {"composite": [{"text": "0.200"}, {"symbol": 26}]}])"},
        {"projected zone", R"("characteristic": 10, "materialCondition": 3, "projectionKind": 2,
           "values": {"0": {"value": 0.1, "places": 1}, "2": {"value": 5, "places": 0}})",
         R"([{"symbol": 10}, {"composite": [{"text": "0.1"}, {"symbol": 42}, {"symbol": 27},
             {"text": "5"}]}])"},
        {"projection without value 2", R"("characteristic": 10, "projectionKind": 1,
           "values": {"0": {"value": 0.1, "places": 1}})",
         R"([{"symbol": 10}, {"text": "0.1"}])"},
        {"zone modifiers", R"("characteristic": 6, "zoneModifier": 3,
           "values": {"0": {"value": 0.1, "places": 1}, "5": {"value": 2, "places": 0}})",
         R"([{"symbol": 6}, {"composite": [{"text": "0.1"}, {"symbol": 28}]}])"},
        {"zone 5", R"("characteristic": 6, "zoneModifier": 5, "values": {"0": {"value": 1}})",
         R"([{"symbol": 6}, {"composite": [{"text": "1"}, {"symbol": 29}]}])"},
        {"zone 1", R"("characteristic": 6, "zoneModifier": 1, "values": {"0": {"value": 1}})",
         R"([{"symbol": 6}, {"composite": [{"text": "1"}, {"symbol": 37}]}])"},
        {"value 5 without zone, before the per-unit value", R"("characteristic": 6,
           "values": {"0": {"value": 0.1, "places": 1}, "5": {"value": 2, "places": 1},
                      "4": {"value": 25, "places": 2}})",
         R"([{"symbol": 6}, {"composite": [{"text": "0.1"}, {"symbol": 43}, {"text": "2.0"}]}])"},
        {"per unit", R"("characteristic": 2,
           "values": {"0": {"value": 0.05, "places": 2}, "4": {"value": 25, "places": 2}})",
         R"([{"symbol": 2}, {"composite": [{"text": "0.05"}, {"text": "/"}, {"text": "25.00"},
             {"text": "x"}, {"text": "25.00"}]}])"},
        {"per unit not with a projected zone", R"("characteristic": 2,
           "values": {"0": {"value": 0.05, "places": 2}, "2": {"value": 1}, "4": {"value": 25}})",
         R"([{"symbol": 2}, {"text": "0.05"}])"},
        {"no value", R"("characteristic": 2)", R"([{"symbol": 2}, {"text": ""}])"},
        {"owner of type 3 for position", R"("attachment": 0, "owner": 2, "characteristic": 10,
           "values": {"0": {"value": 0.2, "places": 2}})",
         R"([{"symbol": 10}, {"composite": [{"symbol": 30}, {"text": "0.20"}]}])"},
        {"owner of type 11 for perpendicularity", R"("attachment": 0, "owner": 3,
           "characteristic": 8, "values": {"0": {"value": 0.2, "places": 2}})",
         R"([{"symbol": 8}, {"composite": [{"symbol": 31}, {"text": "0.20"}]}])"},
        {"no owner symbol for straightness", R"("attachment": 0, "owner": 2, "characteristic": 1,
           "values": {"0": {"value": 0.2, "places": 2}})",
         R"([{"symbol": 1}, {"text": "0.20"}])"},
        {"no owner symbol for another attachment", R"("attachment": 4, "owner": 2,
           "characteristic": 10, "values": {"0": {"value": 0.2, "places": 2}})",
         R"([{"symbol": 10}, {"text": "0.20"}])"},
        {"a text is split, its datums are texts", R"("characteristic": 15,
           "text": "\u0001n\u00020.3", "values": {"0": {"value": 0.2, "places": 2}},
           "datumRefs": [[{"type": 7, "entity": 20}], null, null],
           "datumTexts": [["A\u0001m\u0002"], null, ["B-C"]])",
         R"([{"symbol": 0}, {"composite": [{"symbol": 30}, {"text": "0.3"}]},
             {"composite": [{"text": "A"}, {"symbol": 25}]}, {"text": "B-C"}])"},
        {"an empty text is a text", R"("characteristic": 2, "text": "",
           "values": {"0": {"value": 0.2, "places": 2}},
           "datumRefs": [[{"type": 7, "entity": 20}], null, null])",
         R"([{"symbol": 2}, {"text": ""}])"},
        {"datums by reference",
         R"("characteristic": 9, "values": {"0": {"value": 0.1, "places": 2}},
           "datumRefs": [[{"type": 7, "entity": 20, "modifier": 2}, {"type": 7, "entity": 21}],
                         [{"type": 7, "entity": 99}], []])",
         R"([{"symbol": 9}, {"text": "0.10"},
             {"composite": [{"text": "A"}, {"symbol": 25}, {"text": "-"}, {"text": "B"}]},
             {"text": "?"}])"},
    };
    // Several cases fix which piece wins. With slots 4 and 5 both given, slot 5 is shown and the
    // per-unit part is dropped; a zone modifier hides slot 5; and slot 2 suppresses the per-unit
    // part even without a projection kind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenTolerance(c.members);
        converter_->Convert();
        const Json rows = Rows();
        // The size is asserted first because indexing a constant JSON array past its end is
        // undefined.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].at("type"), "SingleFrameRow");
        EXPECT_EQ(rows[0].at("elements"), Json::parse(c.elements)) << rows.dump();
        Close();
    }
}

// The number of rows comes from the first source that applies: two for a second row, else the
// length of the row texts, else the length of the primary datum texts, else two. The first case
// shows the precedence, as its three row texts still give two rows.
TEST_F(FramesAndDatums, CompositeFramesHaveARowPerTextOrTwo) {
    struct Case {
        const char* what;
        const char* members;
        const char* rows; // each row's tolerance compartment
    } cases[] = {
        {"a second row uses value 1", R"("secondRow": true, "rowTexts": ["x", "y", "z"],
           "values": {"0": {"value": 0.2, "places": 1}, "1": {"value": 0.1, "places": 1}})",
         R"([{"text": "0.2"}, {"text": "0.1"}])"},
        {"row texts", R"("rowTexts": ["x", "\u0001c\u0002", null],
           "values": {"0": {"value": 0.2, "places": 1}})",
         R"([{"text": "0.2"}, {"symbol": 2}, {"text": ""}])"},
        {"no row texts: the primary datum texts", R"("text": "T",
           "datumTexts": [["A", "B", "C"], null, null])",
         R"([{"text": "T"}, {"text": ""}, {"text": ""}])"},
        {"no texts at all: two rows", R"("values": {"0": {"value": 1}})",
         R"([{"text": "1"}, {"text": ""}])"},
        {"an empty row-text list: no row", R"("rowTexts": [])", "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The prefix holds what the cases have in common and ends in a comma, so each case
        // supplies just the members that decide its rows.
        OpenTolerance(std::string(R"("characteristic": 5, "composite": true, )") + c.members);
        converter_->Convert();
        const Json rows = Rows();
        // A composite frame counts as one outer row, and its real rows are nested under "rows".
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_EQ(rows[0].at("type"), "CompositeFrameRow");
        // Collecting the second element of each nested row lets one comparison check the number,
        // order and content of the rows. For the empty row-text list the loop body is not entered
        // and [] is compared with [].
        Json compartments = Json::array();
        for (const Json& row : rows[0].at("rows")) {
            EXPECT_EQ(row.at("elements").at(0), Json::parse(R"({"symbol": 5})"));
            compartments.push_back(row.at("elements").at(1));
        }
        EXPECT_EQ(compartments, Json::parse(c.rows)) << rows.dump();
        Close();
    }
}

// The expected items show where a leader runs. With a single reference at (5, 6, 7) it ends one
// unit further in x and y, at (6, 7, 7). With a reference of type 8 at (9, 9, 9), the two others
// each get a leader ending there, and the type 8 reference gets none. An empty extra text adds no
// text item.
TEST_F(FramesAndDatums, ExtraTextsAndLeadersComeBeforeTheFrame) {
    struct Case {
        const char* what;
        const char* members;
        const char* items;
    } cases[] = {
        {"one reference: a leader to a point beside it",
         R"("extraText": "2X", "references": [{"type": 7, "entity": 22, "position": [5, 6, 7]}])",
         R"([{"type": "VisualGDTTextItem", "id": "", "placement": 1, "lines": [{"text": "2X"}]},
             {"type": "VisualLeaderItem", "id": "", "direction": 1,
              "breaks": [{"segments": [[[5.0, 6.0, 7.0], [6.0, 7.0, 7.0]]]}]},
             {"type": "VisualGeometricTolItem"}])"},
        {"an attachment: a leader from each reference",
         R"("extraText": "", "references": [{"type": 7, "entity": 22, "position": [1, 0, 0]},
             {"type": 8, "position": [9, 9, 9]}, {"type": 7, "entity": 20, "position": [2, 0, 0]}])",
         R"([{"type": "VisualLeaderItem", "id": "", "direction": 1,
              "breaks": [{"segments": [[[1.0, 0.0, 0.0], [9.0, 9.0, 9.0]]]}]},
             {"type": "VisualLeaderItem", "id": "", "direction": 1,
              "breaks": [{"segments": [[[2.0, 0.0, 0.0], [9.0, 9.0, 9.0]]]}]},
             {"type": "VisualGeometricTolItem"}])"},
        {"two references without attachment: no leader",
         R"("references": [{"type": 7, "entity": 22}, {"type": 7, "entity": 20}])",
         R"([{"type": "VisualGeometricTolItem"}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenTolerance(std::string(R"("characteristic": 2, )") + c.members);
        converter_->Convert();
        Json visual = Visual();
        EXPECT_EQ(visual.at("semanticId"), "ANNOT_NIL:1");
        // This is a reference into the local copy, so the edit below changes that copy and not the
        // converter's callout.
        Json& items = visual.at("items");
        // The frame is cut down to its type, because its rows are checked by the tests above and
        // would otherwise have to be repeated in each expected list.
        items.back() = Json{{"type", items.back().at("type")}};
        EXPECT_EQ(items, Json::parse(c.items)) << items.dump();
        Close();
    }
}

// Tolerances 1 and 2 share group key 4, while tolerance 3 carries a second group key instead. All
// three still end up in one callout, whose frame has a separate outer row for each.
TEST_F(FramesAndDatums, AGroupHasOneRowPerToleranceInArrivalOrder) {
    OpenModel("{" + Planes() + R"(, "annotations": [
        {"id": 1, "kind": "gtol", "attachment": 1, "characteristic": 2, "groupKey": 4},
        {"id": 2, "kind": "gtol", "attachment": 3, "characteristic": 9, "groupKey": 4},
        {"id": 3, "kind": "gtol", "attachment": 3, "characteristic": 8, "secondGroupKey": 0}],
        "annotationElements": [{"type": 3, "annotation": 1}, {"type": 3, "annotation": 2},
                               {"type": 3, "annotation": 3}]})",
              false, true);
    converter_->Convert();
    const Json rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    // The three characteristics differ, so the leading symbol of a row tells which tolerance it
    // came from: 2, 9, 8 means tolerances 1, 2, 3.
    const int symbols[] = {2, 9, 8};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows[i].at("elements").at(0).at("symbol"), symbols[i]);
    // No semantic PMI: the visual still names the first tolerance's id.
    EXPECT_EQ(Visual().at("semanticId"), "ANNOT_NIL:1");
}

// Datums: what the pre-pass and the tolerance groups record, and the
// callouts they become.
class Datums : public FramesAndDatums {
protected:
    // Label, then the semantic objects of each datum callout ("-" for none).
    std::vector<std::string> DatumCallouts() {
        // Each datum callout is flattened into one line so that a whole result can be compared as
        // a list of strings. Plane 20 gives "A DatumFeature(singleShapeAspect:20)
        // Datum(datum:datum_plane:20) visual:A", and a letter without a datum gives just "X
        // visual:X", since it has no semantic objects to add.
        std::vector<std::string> out;
        for (const auto* callout : Callouts()) {
            if (callout->Id().find("|ANNOT_SET_DATUM_TAG:") == std::string::npos)
                continue;
            std::string line = UTF8String(callout->Name());
            const Json semantic = Content(*callout, SemanticType());
            // The null check has to come before at(), which throws on a null value; the visual
            // content below is guarded in the same way.
            if (!semantic.is_null())
                for (const Json& o : semantic.at("objects"))
                    line += " " + o.at("type").get<std::string>() + "(" +
                            o.at("id").get<std::string>() + ")";
            const Json visual = Content(*callout, VisualType());
            if (!visual.is_null())
                line += " visual:" + visual.at("visual")[0]
                                         .at("items")[0]
                                         .at("lines")[0]
                                         .at("text")
                                         .get<std::string>();
            out.push_back(line);
        }
        return out;
    }
};

// The cases differ in how a datum is reached: not at all, by a letter in a text, or by an entity
// reference. Datums named by the tolerance come first in the order named, and the remaining
// single-letter ones follow as axes, planes, points. TOP has a longer name, so it appears just
// where a tolerance refers to it.
TEST_F(Datums, TheDatumsOfThePartAndOfTheTolerancesBecomeCalloutsOnce) {
    // Axis 30 belongs to feature 5, so that a reference to one of the feature's items can lead to
    // it. Point 40 repeats the letter A of plane 20, which makes a lookup by letter ambiguous and
    // shows that the plane is the one found.
    const std::string axes = R"(, "axes": [{"id": 30, "feature": 5, "attributes": {"4": [
          {"type": "name", "target": {"item": 30}, "text": "C"}]}}],
        "points": [{"id": 40, "attributes": {"4": [{"type": "name", "target": {"item": 40},
          "text": "A"}]}}])";
    // The features are kept apart from the axes because they are a member of the model itself,
    // while the axes go inside the datums object.
    const std::string features = R"(, "features": [{"id": 5, "type": 926, "items": [31, 32]}])";
    struct Case {
        const char* what;
        const char* tolerance; // members of tolerance 1; none: no tolerance
        // A missing list and an empty one are different inputs: without the member there are no
        // datum callouts, with "[]" the part's single-letter datums still get theirs.
        const char* elements;  // null: no element list
        std::vector<std::string> callouts;
    } cases[] = {
        {"no element list: no datum callout", nullptr, nullptr, {}},
        {"an empty list: every single-letter datum, axes, planes, then points",
         nullptr,
         "[]",
         {"C DatumFeature(singleShapeAspect:30) Datum(datum:datum_axis:30) visual:C",
          "A DatumFeature(singleShapeAspect:20) Datum(datum:datum_plane:20) visual:A",
          "B DatumFeature(singleShapeAspect:21) Datum(datum:datum_plane:21) visual:B",
          "A DatumFeature(singleShapeAspect:40) Datum(datum:datum_point:40) visual:A"}},
        // Records are converted when a tolerance names them, the rest after.
        {"by letter: the first A, a letter without datum, nameless datums",
         R"("text": "T", "datumTexts": [["A-X", "-"], ["-A"], null])",
         "[{\"type\": 3, \"annotation\": 1}]",
         {"A DatumFeature(singleShapeAspect:20) Datum(datum:datum_plane:20) visual:A", "X visual:X",
          "C DatumFeature(singleShapeAspect:30) Datum(datum:datum_axis:30) visual:C",
          "B DatumFeature(singleShapeAspect:21) Datum(datum:datum_plane:21) visual:B",
          "A DatumFeature(singleShapeAspect:40) Datum(datum:datum_point:40) visual:A"}},
        {"by entity: an axis item, a long name, an unknown plane",
         R"("datumRefs": [[{"type": 11, "entity": 32}], [{"type": 7, "entity": 22}],
                          [{"type": 7, "entity": 99}, {"type": 7, "entity": 20}]])",
         "[{\"type\": 3, \"annotation\": 1}]",
         {"C DatumFeature(singleShapeAspect:30) Datum(datum:datum_axis:30) visual:C",
          "TOP DatumFeature(singleShapeAspect:22) Datum(datum:datum_plane:22) visual:TOP",
          "? DatumFeature(singleShapeAspect:99) Datum(datum:datum_plane:99) visual:?",
          "A DatumFeature(singleShapeAspect:20) Datum(datum:datum_plane:20) visual:A",
          "B DatumFeature(singleShapeAspect:21) Datum(datum:datum_plane:21) visual:B",
          "A DatumFeature(singleShapeAspect:40) Datum(datum:datum_point:40) visual:A"}},
    };
    // In the letter case "A-X" is split at the dash into A and X, while "-" yields no name and
    // "-A" names A again without a second callout. In the entity case item 32 leads through
    // feature 5 to axis 30, giving C, and the unknown plane 99 gets a "?" callout whose ids are
    // built from 99.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string json = "{" + Planes(axes) + features;
        if (c.tolerance)
            json +=
                std::string(R"(, "annotations": [{"id": 1, "kind": "gtol", "attachment": 1, )") +
                c.tolerance + "}]";
        // A null pointer leaves the member out altogether, which the first case depends on.
        if (c.elements)
            json += std::string(", \"annotationElements\": ") + c.elements;
        OpenModel(json + "}", true, true);
        converter_->Convert();
        EXPECT_EQ(DatumCallouts(), c.callouts);
        Close();
    }
}

// The frame labels and the datum callouts have to agree. Item 31 resolves through feature 5 to
// axis C, plane 22 to TOP, and the unknown axis 77 to "?", and the same three names head the list
// of callouts.
TEST_F(Datums, TheFramesNameTheDatumsTheRegistryFound) {
    OpenModel("{" + Planes(R"(, "axes": [{"id": 30, "feature": 5, "attributes": {"4": [
          {"type": "name", "target": {"item": 30}, "text": "C"}]}}])") +
                  R"(, "features": [{"id": 5, "type": 926, "items": [31]}],
        "annotations": [{"id": 1, "kind": "gtol", "attachment": 1, "characteristic": 9,
          "datumRefs": [[{"type": 11, "entity": 31}], [{"type": 7, "entity": 22}],
                        [{"type": 11, "entity": 77}]]},
          {"id": 2, "kind": "gtol", "attachment": 1, "characteristic": 9,
          "datumRefs": [[{"type": 7, "entity": 22}], null, null]}],
        "annotationElements": [{"type": 3, "annotation": 1}, {"type": 3, "annotation": 2}]})",
              false, true);
    converter_->Convert();
    std::vector<Json> labels;
    for (const auto* callout : Callouts())
        if (callout->Id().find("|ANNOT_NIL:") != std::string::npos) {
            const Json row =
                Content(*callout, VisualType()).at("visual")[0].at("items").back().at("rows")[0];
            // Elements 0 and 1 are the characteristic and the tolerance compartment, so the datum
            // labels start at index 2. The two iterators build a new JSON array from that tail,
            // and both have to come from the same local row.
            labels.push_back(Json(row.at("elements").begin() + 2, row.at("elements").end()));
        }
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0], Json::parse(R"([{"text": "C"}, {"text": "TOP"}, {"text": "?"}])"));
    EXPECT_EQ(labels[1], Json::parse(R"([{"text": "TOP"}])"));
    // TOP is recorded once though two tolerances name it; the unknown axis
    // got a record of its own.
    std::vector<std::string> names;
    for (const auto* callout : Callouts())
        if (callout->Id().find("|ANNOT_SET_DATUM_TAG:") != std::string::npos)
            names.push_back(UTF8String(callout->Name()));
    // C, TOP and "?" stand in the order in which the tolerances name them; A and B, which no
    // tolerance names, follow.
    EXPECT_EQ(names, (std::vector<std::string>{"C", "TOP", "?", "A", "B"}));
}

// The dimension refers to planes 20 and 21, and the tolerance then uses both as datums. The
// reference to plane 21 goes through component path 4, which decides whether the existing shape
// aspect is reused.
TEST_F(Datums, AShapeAspectOfTheEntityBecomesItsDatumFeatureWhereItIs) {
    OpenModel("{" + Planes() + R"(, "annotations": [
          {"id": 1, "kind": "dimension", "name": "d", "references": [
            {"type": 7, "entity": 20}, {"type": 7, "entity": 21, "path": [4]}]},
          {"id": 2, "kind": "gtol", "attachment": 1, "characteristic": 9,
           "datumRefs": [[{"type": 7, "entity": 20}], [{"type": 7, "entity": 21}], null]}],
        "annotationElements": [{"type": 5, "annotation": 1}, {"type": 3, "annotation": 2}]})",
              true, false);
    converter_->Convert();
    const auto callouts = Callouts();
    // Callouts up to index 3 are read below, so a shorter list has to end the test here. Index 0
    // is the dimension's callout and index 3 that of datum B.
    ASSERT_GE(callouts.size(), 4u);
    // The dimension's shape aspect of plane 20 is its datum feature now, with
    // its item; plane 21 through a component path is another key, so B gets
    // a datum feature of its own, without items.
    const Json dimension = Content(*callouts[0], SemanticType()).at("objects");
    ASSERT_EQ(dimension.size(), 3u) << dimension.dump();
    // The id carries the component path as well as the entity, "4|:|21", so it differs from the
    // "singleShapeAspect:21" under which datum B looks for its feature.
    EXPECT_EQ(dimension[0].at("id"), "singleShapeAspect:4|:|21");
    EXPECT_EQ(dimension[1].at("type"), "DimensionalLocation");
    EXPECT_EQ(dimension[2].at("type"), "DatumFeature");
    // Plane 20 keeps its id when it turns from a shape aspect into a datum feature, and it stays
    // in the dimension's callout, now behind the location.
    EXPECT_EQ(dimension[2].at("id"), "singleShapeAspect:20");
    EXPECT_EQ(dimension[2].at("items")[0].at("path"), Json::array({IdOf("20")}));
    const Json b = Content(*callouts[3], SemanticType()).at("objects");
    ASSERT_EQ(b.size(), 2u) << b.dump();
    EXPECT_EQ(b[0].at("type"), "DatumFeature");
    EXPECT_EQ(b[0].at("id"), "singleShapeAspect:21");
    EXPECT_FALSE(b[0].contains("items"));
    // The datum points at its feature by id, so this value has to equal the id of object 0 checked
    // above.
    EXPECT_EQ(b[1].at("targetDatumFeature"), "singleShapeAspect:21");
    // Datums are in no id set.
    EXPECT_FALSE(Content(*callouts[2], SemanticType()).at("idSets").contains("datum"));
}

TEST_F(Datums, AKernelErrorInTheDatumWalkLeavesNothingHeld) {
    // The injected fault makes the lookup of a datum plane by id fail, and the tolerance's
    // reference to plane 22 is what leads the converter to that lookup.
    OpenModel("{" + Planes() + R"(, "annotations": [{"id": 1, "kind": "gtol", "attachment": 1,
          "datumRefs": [[{"type": 7, "entity": 22}], null, null]}],
        "annotationElements": [{"type": 3, "annotation": 1}],
        "faults": [{"op": "GetDatumPlaneById", "kernel": 10133}]})",
              true, true);
    ExpectKernelError([&] { converter_->Convert(); }, 10133);
    // The error has to unwind through the converter, and afterwards the part's scope data must no
    // longer point to the pass that was interrupted.
    EXPECT_EQ(part_->ScopeData()->Pass(), nullptr);
}

} // namespace
