/*
 * Holds product and manufacturing information in two trees, semantic objects and their visual
 * presentation, and writes each as JSON. The containers own what is added to them through
 * unique_ptr; the accessors lend plain pointers. To produce content, a container walks its items,
 * and the helpers pick the fields by dynamic_cast: ObjectJson for semantic objects, VisualJson for
 * visual ones, which goes down through ItemJson to rows, elements and segments. The change keys of
 * both are made from that JSON, so a change in field names or their order changes the keys.
 * Targeted objects write only a short version text.
 */
#include "zef/pmi3da_extension_data.h"

#include "zef/changekey.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace ZEF {
namespace PMI3DAExtensionData {

using Json = nlohmann::ordered_json;

const char* const SemanticExtensionData::kExtensionDataTypeId =
    "5C0E2A94-3B1F-4D7E-9A61-0F3D2B7C8E15";
const char* const VisualPMIExtensionData::kExtensionDataTypeId =
    "B8D4F6A2-7E19-4C3B-8F50-2A6E9D1C4B73";
const char* const TargetedObjectExtensionData::kExtensionDataTypeId =
    "7A3E5C1B-9D24-4F6A-B8E0-3C5D7F9A1B26";

namespace {

// The JSON writer replaces malformed UTF-8 instead of throwing.
std::string Dump(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json PointJson(const Point3d& p) {
    return Json::array({p.X(), p.Y(), p.Z()});
}

// Starts as an explicit array so that no ids give [] and not null.
Json IdsJson(const std::vector<UTF8String>& ids) {
    Json out = Json::array();
    for (const UTF8String& id : ids)
        out.push_back(id);
    return out;
}

// An absent value leaves the key out altogether, so a reader can tell "not set" from an empty or
// zero value.
template <class T> void PutIf(Json& j, const char* name, const std::optional<T>& value) {
    if (value)
        j[name] = *value;
}

// Chosen over the template for UTF-16 text, which must become UTF-8 before it can be a JSON
// string.
void PutIf(Json& j, const char* name, const std::optional<UTF16String>& value) {
    if (value)
        j[name] = UTF8String(*value);
}

// Writes type, id and name for every object, then the fields of the first class that matches. An
// object that matches none still gets the three common fields. The ordered JSON type keeps keys in
// the order they are set here.
Json ObjectJson(const PMIBase& object) {
    Json j;
    j["type"] = object.TypeName();
    j["id"] = object.Id();
    j["name"] = UTF8String(object.Name());
    if (const auto* aspect = dynamic_cast<const ShapeAspect*>(&object)) {
        if (!aspect->Items().empty()) {
            Json items = Json::array();
            for (const PathWithSubEntId& item : aspect->Items()) {
                Json path = Json::array();
                for (const UTF8String& id : item.Path())
                    path.push_back(id);
                // Both inner pairs begin with a string, so the JSON library reads the braces as an
                // object with two keys and not as nested arrays.
                items.push_back({{"path", path}, {"subEntity", item.SubEntId()}});
            }
            j["items"] = items;
        }
        // Tested inside the ShapeAspect branch because a composite also passes that cast; as a
        // later else branch it would not be reached.
        if (const auto* composite = dynamic_cast<const CompositeShapeAspect*>(&object)) {
            if (composite->ComponentIds())
                j["components"] = IdsJson(composite->ComponentIds()->Ids());
        }
    } else if (const auto* size = dynamic_cast<const DimensionalSize*>(&object)) {
        PutIf(j, "target", size->TargetId());
    } else if (const auto* location = dynamic_cast<const DimensionalLocation*>(&object)) {
        PutIf(j, "relating", location->RelatingTargetId());
        PutIf(j, "related", location->RelatedTargetId());
    } else if (const auto* tolerance = dynamic_cast<const GeometricTolerance*>(&object)) {
        PutIf(j, "toleranced", tolerance->TolerancedId());
    } else if (const auto* datum = dynamic_cast<const Datum*>(&object)) {
        PutIf(j, "datumId", datum->DatumID());
        PutIf(j, "targetDatumFeature", datum->TargetDatumFeatureId());
    } else if (const auto* note = dynamic_cast<const SimpleNote*>(&object)) {
        PutIf(j, "value", note->Value());
        PutIf(j, "target", note->TargetId());
    } else if (const auto* general = dynamic_cast<const GeneralNote*>(&object)) {
        if (!general->Items().empty())
            j["items"] = IdsJson(general->Items());
    }
    return j;
}

// The single key names the kind of element: "text", "symbol" or "composite". Composites recurse,
// so a text followed by a symbol gives {"composite":[{"text":...},{"symbol":...}]}.
Json ElementJson(const TextElementBase* element) {
    if (const auto* text = dynamic_cast<const PureTextElement*>(element))
        return {{"text", UTF8String(text->Text())}};
    if (const auto* symbol = dynamic_cast<const SymbolElement*>(element))
        return {{"symbol", static_cast<std::uint32_t>(symbol->SymbolType())}};
    if (const auto* composite = dynamic_cast<const CompositeElement*>(element)) {
        Json parts = Json::array();
        for (std::size_t i = 0; i < composite->ElementCount(); ++i)
            parts.push_back(ElementJson(composite->ElementAt(i)));
        return {{"composite", parts}};
    }
    // Reached for null as well, since dynamic_cast of a null pointer gives null; the empty object
    // keeps the place in the array.
    return Json::object();
}

// A composite row calls back for each of its rows, so its entries have the same form as a single
// row on its own.
Json RowJson(const FrameRow* row) {
    if (const auto* single = dynamic_cast<const SingleFrameRow*>(row)) {
        Json elements = Json::array();
        for (std::size_t i = 0; i < single->ElementCount(); ++i)
            elements.push_back(ElementJson(single->ElementAt(i)));
        return {{"type", "SingleFrameRow"}, {"elements", elements}};
    }
    if (const auto* composite = dynamic_cast<const CompositeFrameRow*>(row)) {
        Json rows = Json::array();
        for (std::size_t i = 0; i < composite->RowCount(); ++i)
            rows.push_back(RowJson(composite->RowAt(i)));
        return {{"type", "CompositeFrameRow"}, {"rows", rows}};
    }
    return Json::object();
}

// Each segment is a pair of points, and each point three numbers: a line from (0,0,0) to (1,0,0)
// becomes [[[0.0,0.0,0.0],[1.0,0.0,0.0]]].
Json SegmentsJson(const VisualPolySegmentItem& line) {
    Json segments = Json::array();
    for (const auto& [start, end] : line.Segments())
        segments.push_back(Json::array({PointJson(start), PointJson(end)}));
    return segments;
}

// Works as ObjectJson does, for visual items: type and id first, then the fields of the matching
// class. Optional enums are written as their numbers, so renumbering an enum changes the content.
Json ItemJson(const VisualItem& item) {
    Json j;
    j["type"] = item.TypeName();
    j["id"] = item.Id();
    if (const auto* text = dynamic_cast<const VisualTextItem*>(&item)) {
        PutIf(j, "textAttributesId", text->TextAttributesId());
        if (text->LeftCenterAnchor())
            j["anchor"] = PointJson(*text->LeftCenterAnchor());
        PutIf(j, "angle", text->Angle());
        // "lines" is left out when there are none, whereas "rows" and "segments" below are written
        // even when empty.
        if (text->LineCount() > 0) {
            Json lines = Json::array();
            for (std::size_t i = 0; i < text->LineCount(); ++i)
                lines.push_back(ElementJson(text->LineAt(i)));
            j["lines"] = lines;
        }
        // Adds to the text fields already written, so such an item carries both.
        if (const auto* gdt = dynamic_cast<const VisualGDTTextItem*>(&item)) {
            if (gdt->TextPlacementType())
                j["placement"] = static_cast<std::int32_t>(*gdt->TextPlacementType());
        }
    } else if (const auto* attributes = dynamic_cast<const TextAttributes*>(&item)) {
        if (attributes->TextAlignment())
            j["alignment"] = static_cast<std::int32_t>(*attributes->TextAlignment());
        if (attributes->TextJustification())
            j["justification"] = static_cast<std::int32_t>(*attributes->TextJustification());
        if (attributes->TextLineWidthType())
            j["lineWidth"] = static_cast<std::int32_t>(*attributes->TextLineWidthType());
    } else if (const auto* leader = dynamic_cast<const VisualLeaderItem*>(&item)) {
        if (leader->LeaderDirection())
            j["direction"] = static_cast<std::int32_t>(*leader->LeaderDirection());
        if (leader->LineBreakCount() > 0) {
            Json breaks = Json::array();
            for (std::size_t i = 0; i < leader->LineBreakCount(); ++i)
                breaks.push_back({{"segments", SegmentsJson(*leader->LineBreakAt(i))}});
            j["breaks"] = breaks;
        }
    } else if (const auto* line = dynamic_cast<const VisualPolySegmentItem*>(&item)) {
        j["segments"] = SegmentsJson(*line);
    } else if (const auto* frame = dynamic_cast<const VisualGeometricTolItem*>(&item)) {
        Json rows = Json::array();
        for (std::size_t i = 0; i < frame->RowCount(); ++i)
            rows.push_back(RowJson(frame->RowAt(i)));
        j["rows"] = rows;
    }
    return j;
}

// "items" is always present, as [] if the visual holds none; "semanticId" appears only if one is
// set.
Json VisualJson(const VisualPMI& visual) {
    Json j;
    j["type"] = visual.TypeName();
    PutIf(j, "semanticId", visual.SemanticPMIId());
    Json items = Json::array();
    for (std::size_t i = 0; i < visual.ItemCount(); ++i)
        items.push_back(ItemJson(*visual.ItemAt(i)));
    j["items"] = items;
    return j;
}

// Shared by the indexed accessors: an index past the end gives null instead of undefined
// behaviour. The pointer is lent and lives no longer than its container's entry.
template <class T> const T* At(const std::vector<std::unique_ptr<T>>& v, std::size_t index) {
    return index < v.size() ? v[index].get() : nullptr;
}

// Shared by the adding methods. It takes ownership of p, which must come from new, must not be
// deleted by the caller and must not be added to a second container. Null is dropped, so the loops
// that write JSON can dereference each entry without a test.
template <class T, class U> void Append(std::vector<std::unique_ptr<T>>& v, U* p) {
    if (p)
        v.emplace_back(p);
}

} // namespace

// ---------------------------------------------------------------- semantic

void PMIIdSet::Add(const UTF8String& id, bool unique) {
    // Only the caller's unique flag keeps repeats out; without it the same id may be held several
    // times. The check is a linear search.
    if (unique && Contains(id))
        return;
    ids_.push_back(id);
}

bool PMIIdSet::Contains(const UTF8String& id) const {
    return std::find(ids_.begin(), ids_.end(), id) != ids_.end();
}

PMIBase::~PMIBase() = default;

// The class name itself becomes the text, and that text is the "type" field in the JSON, so
// renaming a class changes the written content and the change keys.
#define ZEF_PMI_TYPE_NAME(Class)                                                                   \
    const char* Class::TypeName() const {                                                          \
        return #Class;                                                                             \
    }
// Each class needs its own line: #Class names the class whose TypeName is being defined, not the
// dynamic type of the object.
ZEF_PMI_TYPE_NAME(PMIBase)
ZEF_PMI_TYPE_NAME(ShapeAspect)
ZEF_PMI_TYPE_NAME(DatumFeature)
ZEF_PMI_TYPE_NAME(CompositeShapeAspect)
ZEF_PMI_TYPE_NAME(CompositeGroupShapeAspect)
ZEF_PMI_TYPE_NAME(Datum)
ZEF_PMI_TYPE_NAME(DimensionalSize)
ZEF_PMI_TYPE_NAME(AngularSize)
ZEF_PMI_TYPE_NAME(DimensionalLocation)
ZEF_PMI_TYPE_NAME(AngularLocation)
ZEF_PMI_TYPE_NAME(GeometricTolerance)
ZEF_PMI_TYPE_NAME(GeometricToleranceWithDatumReference)
ZEF_PMI_TYPE_NAME(StraightnessTolerance)
ZEF_PMI_TYPE_NAME(FlatnessTolerance)
ZEF_PMI_TYPE_NAME(RoundnessTolerance)
ZEF_PMI_TYPE_NAME(CylindricityTolerance)
ZEF_PMI_TYPE_NAME(LineProfileTolerance)
ZEF_PMI_TYPE_NAME(SurfaceProfileTolerance)
ZEF_PMI_TYPE_NAME(AngularityTolerance)
ZEF_PMI_TYPE_NAME(PerpendicularityTolerance)
ZEF_PMI_TYPE_NAME(ParallelismTolerance)
ZEF_PMI_TYPE_NAME(PositionTolerance)
ZEF_PMI_TYPE_NAME(ConcentricityTolerance)
ZEF_PMI_TYPE_NAME(SymmetryTolerance)
ZEF_PMI_TYPE_NAME(CircularRunoutTolerance)
ZEF_PMI_TYPE_NAME(TotalRunoutTolerance)
ZEF_PMI_TYPE_NAME(SimpleNote)
ZEF_PMI_TYPE_NAME(GeneralNote)
ZEF_PMI_TYPE_NAME(VisualItem)
ZEF_PMI_TYPE_NAME(VisualTextItem)
ZEF_PMI_TYPE_NAME(VisualSimpleNoteItem)
ZEF_PMI_TYPE_NAME(VisualGeneralNoteItem)
ZEF_PMI_TYPE_NAME(VisualGDTTextItem)
ZEF_PMI_TYPE_NAME(TextAttributes)
ZEF_PMI_TYPE_NAME(VisualPolySegmentItem)
ZEF_PMI_TYPE_NAME(VisualLeaderItem)
ZEF_PMI_TYPE_NAME(VisualGeometricTolItem)
ZEF_PMI_TYPE_NAME(VisualPMI)
ZEF_PMI_TYPE_NAME(VisualSimpleNote)
ZEF_PMI_TYPE_NAME(VisualGeneralNote)
ZEF_PMI_TYPE_NAME(VisualDimension)
ZEF_PMI_TYPE_NAME(VisualGeometricTol)
ZEF_PMI_TYPE_NAME(VisualDatum)
#undef ZEF_PMI_TYPE_NAME

GeometricToleranceTargetId::GeometricToleranceTargetId(const ShapeAspect* target)
    : id_(target ? target->Id() : UTF8String()) {}
// As for a shape aspect, only the id is kept, not the pointer, so the target may go away later. A
// null target gives an empty id.
GeometricToleranceTargetId::GeometricToleranceTargetId(const DimensionalSize* target)
    : id_(target ? target->Id() : UTF8String()) {}
GeometricToleranceTargetId::GeometricToleranceTargetId(const DimensionalLocation* target)
    : id_(target ? target->Id() : UTF8String()) {}

SemanticExtensionData::SemanticExtensionData() = default;
SemanticExtensionData::~SemanticExtensionData() = default;

void SemanticExtensionData::AddObject(PMIBase* object) {
    Append(objects_, object);
}

// Gives the first object with this id back to the caller, who must then delete it. Returns null if
// none matches.
PMIBase* SemanticExtensionData::RemoveObject(const UTF8String& id) {
    for (auto it = objects_.begin(); it != objects_.end(); ++it) {
        if ((*it)->Id() == id) {
            // Released before the erase, which would otherwise destroy the object. The erase moves
            // later objects down, so their indices for ObjectAt drop by one.
            PMIBase* object = it->release();
            objects_.erase(it);
            return object;
        }
    }
    return nullptr;
}

// Returns the first match, still owned here; contrast RemoveObject, which gives ownership away.
PMIBase* SemanticExtensionData::QueryObject(const UTF8String& id) const {
    for (const auto& object : objects_)
        if (object->Id() == id)
            return object.get();
    return nullptr;
}

const PMIBase* SemanticExtensionData::ObjectAt(std::size_t index) const {
    return At(objects_, index);
}

UTF8String SemanticExtensionData::TypeId() const {
    return kExtensionDataTypeId;
}

ExtensionDataContent SemanticExtensionData::AsExtensionDataContent() const {
    return AsExtensionDataContent(0);
}

// The version argument is ignored, so every version gives the same text.
ExtensionDataContent SemanticExtensionData::AsExtensionDataContent(int) const {
    Json objects = Json::array();
    for (const auto& object : objects_)
        objects.push_back(ObjectJson(*object));
    // Starts as an object so that no filled sets give {} and not null.
    Json idSets = Json::object();
    // The order of this table is the order of the keys in the output.
    const std::pair<const char*, const PMIIdSet*> sets[] = {
        {"shapeAspect", &shapeAspectIds_},
        {"dimensionalSize", &dimensionalSizeIds_},
        {"dimensionalLocation", &dimensionalLocationIds_},
        {"geometricTolerance", &geometricToleranceIds_},
        {"simpleNote", &simpleNoteIds_},
        {"generalNote", &generalNoteIds_},
    };
    // Empty sets are left out, so a missing name means that no ids of that kind were recorded.
    for (const auto& [name, set] : sets)
        if (set->Size() > 0)
            idSets[name] = IdsJson(set->Ids());
    Json j;
    j["objects"] = objects;
    j["idSets"] = idSets;
    return ExtensionDataContent(Dump(j));
}

// Uses the whole JSON text, so the order in which objects were added counts: the same objects in
// another order give another key.
void SemanticExtensionData::ChangeKey(UTF8String& key, SnapshotVersionEnum) const {
    ChangeKeyUtil::Append(key, AsExtensionDataContent().Data());
}

// ----------------------------------------------------------- text elements

TextElementBase::~TextElementBase() = default;
CompositeElement::~CompositeElement() = default;

// Takes ownership, so a composite's parts are destroyed with it, down through nested composites.
void CompositeElement::AddElement(TextElementBase* element) {
    Append(elements_, element);
}
const TextElementBase* CompositeElement::ElementAt(std::size_t index) const {
    return At(elements_, index);
}

// ------------------------------------------------------------------ visual

VisualItem::~VisualItem() = default;

const TextElementBase* VisualTextItem::LineAt(std::size_t index) const {
    return At(lines_, index);
}
void VisualTextItem::AppendLine(TextElementBase* line) {
    Append(lines_, line);
}
// The old lines are deleted before the new one is stored, so the argument must not be a line this
// item already holds. Null just leaves the item without lines.
void VisualTextItem::ReplaceLines(TextElementBase* line) {
    lines_.clear();
    Append(lines_, line);
}

// Takes ownership of the break line; null adds nothing.
void VisualLeaderItem::AddLeaderLineBreak(VisualPolySegmentItem* line) {
    Append(breaks_, line);
}
const VisualPolySegmentItem* VisualLeaderItem::LineBreakAt(std::size_t index) const {
    return At(breaks_, index);
}

FrameRow::~FrameRow() = default;

void SingleFrameRow::AddFrameElement(TextElementBase* element) {
    Append(elements_, element);
}
const TextElementBase* SingleFrameRow::ElementAt(std::size_t index) const {
    return At(elements_, index);
}

// Accepts single rows only, so a composite row cannot hold another and RowJson goes at most one
// level down.
void CompositeFrameRow::AddFrameRow(SingleFrameRow* row) {
    Append(rows_, row);
}
const SingleFrameRow* CompositeFrameRow::RowAt(std::size_t index) const {
    return At(rows_, index);
}

// Accepts either kind of row and takes ownership; RowJson tells them apart when writing.
void VisualGeometricTolItem::AddFrameRow(FrameRow* row) {
    Append(rows_, row);
}
const FrameRow* VisualGeometricTolItem::RowAt(std::size_t index) const {
    return At(rows_, index);
}

VisualPMI::~VisualPMI() = default;

// The item belongs to this visual from here on. Order matters, as VisualJson writes items in the
// order they were added.
void VisualPMI::AddItem(VisualItem* item) {
    Append(items_, item);
}
const VisualItem* VisualPMI::ItemAt(std::size_t index) const {
    return At(items_, index);
}

VisualPMIExtensionData::VisualPMIExtensionData() = default;
VisualPMIExtensionData::~VisualPMIExtensionData() = default;

void VisualPMIExtensionData::AddVisualItem(VisualPMI* item) {
    Append(items_, item);
}
// Null past the end, so a caller can step the index upward until it gets null.
const VisualPMI* VisualPMIExtensionData::ItemAt(std::size_t index) const {
    return At(items_, index);
}

UTF8String VisualPMIExtensionData::TypeId() const {
    return kExtensionDataTypeId;
}

ExtensionDataContent VisualPMIExtensionData::AsExtensionDataContent() const {
    return AsExtensionDataContent(0);
}

// The version is ignored here too. The result has one key, "visual", holding an array that is
// empty when nothing was added.
ExtensionDataContent VisualPMIExtensionData::AsExtensionDataContent(int) const {
    Json visual = Json::array();
    for (const auto& item : items_)
        visual.push_back(VisualJson(*item));
    Json j;
    j["visual"] = visual;
    return ExtensionDataContent(Dump(j));
}

// Covers everything VisualJson writes, so moving a text anchor or a segment end changes the key.
void VisualPMIExtensionData::ChangeKey(UTF8String& key, SnapshotVersionEnum) const {
    ChangeKeyUtil::Append(key, AsExtensionDataContent().Data());
}

// -------------------------------------------------------- targeted objects

UTF8String TargetedObjectExtensionData::TypeId() const {
    return kExtensionDataTypeId;
}
ExtensionDataContent TargetedObjectExtensionData::AsExtensionDataContent() const {
    return AsExtensionDataContent(0);
}
// Here the version does count: 2 gives "targeted-object;version=2", and the overload without an
// argument gives version 0.
ExtensionDataContent TargetedObjectExtensionData::AsExtensionDataContent(int version) const {
    return ExtensionDataContent("targeted-object;version=" + std::to_string(version));
}
// Built from the version 0 text, whatever snapshot version is passed, so it is the same for every
// object of this class.
void TargetedObjectExtensionData::ChangeKey(UTF8String& key, SnapshotVersionEnum) const {
    ChangeKeyUtil::Append(key, AsExtensionDataContent().Data());
}

} // namespace PMI3DAExtensionData
} // namespace ZEF
