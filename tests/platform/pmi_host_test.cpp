// The host stand-in's PMI containers and the helpers the annotations use:
// the contents they write, unique names, transforms, callout child ids.
#include "zef/pmi3da_extension_data.h"
#include "zef/zef_api.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace ZEF::PMI3DAExtensionData;
using Json = nlohmann::json;

// The first draw of a base returns it bare, and later draws append the delimiter and a number
// counted for that base alone, so a plane between two notes does not advance the note count.
TEST(HostUniqueName, EachBaseCountsItsOwnDraws) {
    ZEF::UniqueName names;
    names.SetDelimiter(u":");
    // The pairs are drawn in this order and each depends on those before it. ANNOT_NOTE:1 given as
    // a base is a base of its own and comes back bare, equal to the label of the second draw.
    const char16_t* expected[][2] = {
        {u"ANNOT_NOTE", u"ANNOT_NOTE"},     {u"ANNOT_NOTE", u"ANNOT_NOTE:1"},
        {u"ANNOT_PLANE", u"ANNOT_PLANE"},   {u"ANNOT_NOTE", u"ANNOT_NOTE:2"},
        {u"ANNOT_NOTE:1", u"ANNOT_NOTE:1"}, {u"ANNOT_PLANE", u"ANNOT_PLANE:1"},
    };
    for (const auto& [base, label] : expected)
        EXPECT_EQ(names.MakeUniqueName(base), label);
}

TEST(HostTransf, RefusesWhatIsNoTransformation) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        // The entries that vary: two on the diagonal, and the first and last of the bottom row,
        // which must read 0 0 0 1. Unequal scales of 2 and 3 are accepted, while a zero scale,
        // which flattens space, and values that are not finite are refused.
        double m00, m11, m30, m33;
        bool accepted;
    } cases[] = {
        {1, 1, 0, 1, true},
        {2, 3, 0, 1, true},
        {nan, 1, 0, 1, false},
        {0, 1, 0, 1, false},
        {1, 1, 1, 1, false},
        {1, 1, 0, 0, false},
        {std::numeric_limits<double>::infinity(), 1, 0, 1, false},
    };
    for (const Case& c : cases) {
        // The fixed 5 in the last column is a translation along z, which shows whether the matrix
        // was taken over.
        const double m[4][4] = {
            {c.m00, 0, 0, 0}, {0, c.m11, 0, 0}, {0, 0, 1, 5}, {c.m30, 0, 0, c.m33}};
        // The flag starts as the opposite of the expected answer, so a call that forgot to set it
        // would fail in every case.
        bool ok = !c.accepted;
        const ZEF::Transf t = ZEF::Transf::HomogeneousTransf(m, ok);
        EXPECT_EQ(ok, c.accepted) << c.m00 << " " << c.m11;
        // A refused matrix yields the identity and not a partly filled one: the translation reads
        // 0 and the first diagonal entry 1.
        EXPECT_EQ(t.Element(2, 3), c.accepted ? 5.0 : 0.0);
        EXPECT_EQ(t.Element(0, 0), c.accepted ? c.m00 : 1.0);
    }
}

TEST(HostIds, CalloutChildIdOfNoObjectIsEmpty) {
    // Without an object there is nothing to build an id from, and the answer is an empty id rather
    // than a crash.
    EXPECT_TRUE(ZEF::AnnotationCalloutChildId::Create(nullptr).IsEmpty());
}

// A path of a single object id, together with the id of a sub-entity inside that object.
PathWithSubEntId Path(const char* object, const char* sub) {
    ZEF::IdSet path;
    path.AddWithoutUniquenessCheck(object);
    PathWithSubEntId item;
    item.SetPath(path);
    item.SetSubEntId(sub);
    return item;
}

TEST(HostPmiContent, SemanticObjectsInOrderWithWhatWasSet) {
    SemanticExtensionData data;
    // The objects are created with new and handed to the container, which owns them from AddObject
    // on. The raw pointers stay usable here only because the container is alive.
    auto* aspect = new ShapeAspect;
    aspect->SetId("sa");
    aspect->AddItem(Path("body", "face"));
    data.AddObject(aspect);
    auto* composite = new CompositeGroupShapeAspect;
    composite->SetId("group");
    PMIIdSet parts;
    parts.Add("sa", true);
    // The repeated sa is dropped, so the content lists the components as sa, sb.
    parts.Add("sa", true);
    parts.Add("sb", false);
    composite->SetComponentIds(parts);
    data.AddObject(composite);
    auto* size = new AngularSize;
    size->SetId("d1");
    data.AddObject(size);
    auto* location = new DimensionalLocation;
    location->SetId("d2");
    location->SetRelatingTargetId("sa");
    // A related id set to the empty text is still written, as an empty string, and not left out.
    location->SetRelatedTargetId("");
    data.AddObject(location);
    auto* tolerance = new PositionTolerance;
    tolerance->SetId("g");
    // The tolerance refers to the dimension object itself, and the content writes that object's
    // id, d1.
    tolerance->SetTolerancedId(GeometricToleranceTargetId(size));
    data.AddObject(tolerance);
    auto* datum = new Datum;
    datum->SetId("datum:datum_plane:7");
    datum->SetDatumID("A");
    datum->SetTargetDatumFeatureId("sa");
    data.AddObject(datum);
    auto* note = new SimpleNote;
    note->SetId("n");
    note->SetName(u"N\u00E4me");
    note->SetValue(u"DEBURR");
    data.AddObject(note);
    auto* general = new GeneralNote;
    general->SetId("gn");
    // The general note refers to the simple note in the same way, so its items list the id n and
    // not the text of the note.
    general->AddItem(GeneralNoteSubItemId(note));
    data.AddObject(general);
    // The accessors give access to the container's own sets, so ids added through them appear
    // under idSets. Sets that received nothing are absent from the expected text.
    data.SimpleNoteIds().Add("n", true);
    data.ShapeAspectIds().Add("sa", true);

    const Json j = Json::parse(data.AsExtensionDataContent(0).Data());
    // Both sides are compared as parsed JSON, so the order of keys does not matter but the order
    // of the objects in the array does. In the raw string the escape for the umlaut is decoded by
    // the JSON parser, not by the compiler.
    const Json expected = Json::parse(R"({"objects": [
        {"type": "ShapeAspect", "id": "sa", "name": "",
         "items": [{"path": ["body"], "subEntity": "face"}]},
        {"type": "CompositeGroupShapeAspect", "id": "group", "name": "", "components": ["sa", "sb"]},
        {"type": "AngularSize", "id": "d1", "name": ""},
        {"type": "DimensionalLocation", "id": "d2", "name": "", "relating": "sa", "related": ""},
        {"type": "PositionTolerance", "id": "g", "name": "", "toleranced": "d1"},
        {"type": "Datum", "id": "datum:datum_plane:7", "name": "", "datumId": "A",
         "targetDatumFeature": "sa"},
        {"type": "SimpleNote", "id": "n", "name": "N\u00e4me", "value": "DEBURR"},
        {"type": "GeneralNote", "id": "gn", "name": "", "items": ["n"]}],
      "idSets": {"shapeAspect": ["sa"], "simpleNote": ["n"]}})");
    EXPECT_EQ(j, expected) << j.dump(1);

    // Taking an object back hands over its ownership and drops it from the content.
    std::unique_ptr<PMIBase> taken(data.RemoveObject("d1"));
    // It must be the very object that was added and not a copy. The unique_ptr now deletes it, as
    // the container no longer does.
    ASSERT_EQ(taken.get(), size);
    EXPECT_EQ(data.RemoveObject("d1"), nullptr);
    EXPECT_EQ(data.QueryObject("d1"), nullptr);
    // Eight objects were added and one was taken back, so seven remain. The tolerance that refers
    // to d1 stays among them.
    EXPECT_EQ(Json::parse(data.AsExtensionDataContent().Data())["objects"].size(), 7u);
}

TEST(HostPmiContent, VisualItemsWithTheirLinesLeadersAndFrames) {
    // The tree is built from raw pointers, each handed to its parent and the top ones to the
    // container, so nothing is deleted here.
    VisualPMIExtensionData data;
    auto* note = new VisualSimpleNote;
    note->SetSemanticPMIId("n");
    auto* text = new VisualSimpleNoteItem;
    text->SetId("t");
    text->SetTextAttribuesId("TextAttributes");
    text->SetLeftCenterAnchor(Point3d(1, 2, 3));
    text->SetAngle(90);
    // Setting a line again replaces the earlier one, so the expected lines hold only the composite
    // element.
    text->SetTextLine(new PureTextElement); // replaced by the next line
    auto* composite = new CompositeElement;
    auto* symbol = new SymbolElement;
    symbol->SetSymbolType(static_cast<SymbolTypeEnum>(30));
    composite->AddElement(symbol);
    auto* ten = new PureTextElement;
    ten->SetText(u"10");
    composite->AddElement(ten);
    text->SetTextLine(composite);
    note->AddItem(text);
    auto* leader = new VisualLeaderItem;
    leader->SetLeaderDirection(static_cast<LeaderDirectionTypeEnum>(1));
    auto* line = new VisualPolySegmentItem;
    // A segment is a pair of points, so one call gives three levels of brackets: the list of
    // segments, the pair, and the coordinates.
    line->AddSegment(Point3d(0, 0, 0), Point3d(1, 2, 3));
    leader->AddLeaderLineBreak(line);
    note->AddItem(leader);
    auto* attributes = new TextAttributes;
    // The same id was given to the text item above, which is how the text names its attributes.
    // They travel as one more item of the same note.
    attributes->SetId("TextAttributes");
    attributes->SetTextAlignment(static_cast<TextAlignmentTypeEnum>(1));
    attributes->SetTextJustification(static_cast<TextJustificationTypeEnum>(1));
    attributes->SetTextLineWidthType(static_cast<TextLineWidthTypeEnum>(1));
    note->AddItem(attributes);
    data.AddVisualItem(note);

    // No semantic id is set on this one, and the expected text has no semanticId key for it,
    // whereas items without an id write an empty one.
    auto* tol = new VisualGeometricTol;
    auto* gdt = new VisualGDTTextItem;
    gdt->SetTextPlacementType(static_cast<TextPlacementTypeEnum>(1));
    tol->AddItem(gdt);
    auto* frame = new VisualGeometricTolItem;
    auto* row = new SingleFrameRow;
    auto* characteristic = new SymbolElement;
    characteristic->SetSymbolType(static_cast<SymbolTypeEnum>(10));
    row->AddFrameElement(characteristic);
    frame->AddFrameRow(row);
    auto* rows = new CompositeFrameRow;
    // A row without elements is kept and written with an empty list, so the nesting of the
    // composite row stays visible.
    rows->AddFrameRow(new SingleFrameRow);
    frame->AddFrameRow(rows);
    tol->AddItem(frame);
    data.AddVisualItem(tol);
    // A null item is ignored: the expected list has two entries and no null among them.
    data.AddVisualItem(nullptr);

    const Json j = Json::parse(data.AsExtensionDataContent(0).Data());
    const Json expected = Json::parse(R"({"visual": [
      {"type": "VisualSimpleNote", "semanticId": "n", "items": [
        {"type": "VisualSimpleNoteItem", "id": "t", "textAttributesId": "TextAttributes",
         "anchor": [1.0, 2.0, 3.0], "angle": 90.0,
         "lines": [{"composite": [{"symbol": 30}, {"text": "10"}]}]},
        {"type": "VisualLeaderItem", "id": "", "direction": 1,
         "breaks": [{"segments": [[[0.0, 0.0, 0.0], [1.0, 2.0, 3.0]]]}]},
        {"type": "TextAttributes", "id": "TextAttributes", "alignment": 1, "justification": 1,
         "lineWidth": 1}]},
      {"type": "VisualGeometricTol", "items": [
        {"type": "VisualGDTTextItem", "id": "", "placement": 1},
        {"type": "VisualGeometricTolItem", "id": "", "rows": [
          {"type": "SingleFrameRow", "elements": [{"symbol": 10}]},
          {"type": "CompositeFrameRow", "rows": [{"type": "SingleFrameRow", "elements": []}]}]}]}]})");
    EXPECT_EQ(j, expected) << j.dump(1);
}

TEST(HostPmiContent, ContainersAnswerTheirTypeIdsAndKeys) {
    SemanticExtensionData semantic;
    VisualPMIExtensionData visual;
    EXPECT_EQ(semantic.TypeId(), SemanticExtensionData::kExtensionDataTypeId);
    EXPECT_EQ(visual.TypeId(), VisualPMIExtensionData::kExtensionDataTypeId);
    // The two containers must be told apart by type id alone, so equal ids would let one be read
    // as the other.
    EXPECT_NE(semantic.TypeId(), visual.TypeId());
    ZEF::UTF8String before, after;
    // The key of the empty container is taken first, so that the difference below can only come
    // from the added note.
    semantic.ChangeKey(before, ZEF::kSnapshotVersionCurrent);
    auto* note = new SimpleNote;
    note->SetId("n");
    semantic.AddObject(note);
    semantic.ChangeKey(after, ZEF::kSnapshotVersionCurrent);
    EXPECT_NE(before, after);
}

} // namespace
