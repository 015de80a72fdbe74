// The host's PMI extension-data library: semantic PMI (shape aspects,
// dimensions, tolerances, datums, notes), visual PMI (how annotations are
// drawn: text items, leaders, frames) with their text elements, and the
// targeted-object data by which PMI refers to the objects it annotates.
//
// Containers own what is added to them; every Add/Set that takes a pointer
// takes ownership of it. Both containers write their content as one JSON
// document (see docs/architecture.md), in the order things were added.
#pragma once

#include "zef/export.h"
#include "zef/extension_data.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ZEF {
namespace PMI3DAExtensionData {

// Symbols of annotation text (diameter, material conditions, tolerance
// characteristics ...), by the host's number; 0 is none.
enum SymbolTypeEnum : std::uint32_t { kSymbolNone = 0 };
enum LeaderDirectionTypeEnum : std::int32_t { kLeaderDirectionNone = 0 };
enum TextAlignmentTypeEnum : std::int32_t { kTextAlignmentNone = 0 };
enum TextJustificationTypeEnum : std::int32_t { kTextJustificationNone = 0 };
enum TextLineWidthTypeEnum : std::int32_t { kTextLineWidthNone = 0 };
enum TextPlacementTypeEnum : std::int32_t { kTextPlacementNone = 0 };

class ZEF_API Point3d {
public:
    Point3d() = default;
    Point3d(double x, double y, double z) : x_(x), y_(y), z_(z) {}
    double X() const { return x_; }
    double Y() const { return y_; }
    double Z() const { return z_; }

private:
    double x_ = 0.0, y_ = 0.0, z_ = 0.0;
};

// ------------------------------------------------------------ semantic PMI

// The geometry an item of a shape aspect names: the path of object ids to
// the object (a body, a work feature) and a sub-entity of it (empty: the
// object itself).
class ZEF_API PathWithSubEntId {
public:
    void SetPath(const IdSet& path) { path_ = path; }
    const IdSet& Path() const { return path_; }
    void SetSubEntId(const UTF8String& id) { subEntId_ = id; }
    const UTF8String& SubEntId() const { return subEntId_; }

private:
    IdSet path_;
    UTF8String subEntId_;
};

// Ids of PMI objects in the order added.
class ZEF_API PMIIdSet {
public:
    // With `unique` an id already held is not added again.
    void Add(const UTF8String& id, bool unique);
    const std::vector<UTF8String>& Ids() const { return ids_; }
    std::size_t Size() const { return ids_.size(); }
    bool Contains(const UTF8String& id) const;

private:
    std::vector<UTF8String> ids_;
};

class ZEF_API PMIBase {
public:
    PMIBase() = default;
    PMIBase(const PMIBase&) = delete;
    PMIBase& operator=(const PMIBase&) = delete;
    virtual ~PMIBase();
    // The class name, as the content writes it.
    virtual const char* TypeName() const;

    const UTF8String& Id() const { return id_; }
    void SetId(const UTF8String& id) { id_ = id; }
    const UTF16String& Name() const { return name_; }
    void SetName(const UTF16String& name) { name_ = name; }

private:
    UTF8String id_;
    UTF16String name_;
};

class ZEF_API ShapeAspect : public PMIBase {
public:
    const char* TypeName() const override;
    void AddItem(const PathWithSubEntId& item) { items_.push_back(item); }
    const std::vector<PathWithSubEntId>& Items() const { return items_; }

private:
    std::vector<PathWithSubEntId> items_;
};

class ZEF_API DatumFeature : public ShapeAspect {
public:
    const char* TypeName() const override;
};

// A shape aspect made of other shape aspects, by id.
class ZEF_API CompositeShapeAspect : public ShapeAspect {
public:
    const char* TypeName() const override;
    void SetComponentIds(const PMIIdSet& ids) { components_ = ids; }
    const std::optional<PMIIdSet>& ComponentIds() const { return components_; }

private:
    std::optional<PMIIdSet> components_;
};

class ZEF_API CompositeGroupShapeAspect : public CompositeShapeAspect {
public:
    const char* TypeName() const override;
};

// A datum: its label and the datum feature it is established by.
class ZEF_API Datum : public PMIBase {
public:
    const char* TypeName() const override;
    void SetDatumID(const UTF8String& label) { datumId_ = label; }
    const std::optional<UTF8String>& DatumID() const { return datumId_; }
    void SetTargetDatumFeatureId(const UTF8String& id) { target_ = id; }
    const std::optional<UTF8String>& TargetDatumFeatureId() const { return target_; }

private:
    std::optional<UTF8String> datumId_;
    std::optional<UTF8String> target_;
};

class ZEF_API DimensionalSize : public PMIBase {
public:
    const char* TypeName() const override;
    void SetTargetId(const UTF8String& id) { target_ = id; }
    const std::optional<UTF8String>& TargetId() const { return target_; }

private:
    std::optional<UTF8String> target_;
};

class ZEF_API AngularSize : public DimensionalSize {
public:
    const char* TypeName() const override;
};

class ZEF_API DimensionalLocation : public PMIBase {
public:
    const char* TypeName() const override;
    void SetRelatingTargetId(const UTF8String& id) { relating_ = id; }
    const std::optional<UTF8String>& RelatingTargetId() const { return relating_; }
    void SetRelatedTargetId(const UTF8String& id) { related_ = id; }
    const std::optional<UTF8String>& RelatedTargetId() const { return related_; }

private:
    std::optional<UTF8String> relating_;
    std::optional<UTF8String> related_;
};

class ZEF_API AngularLocation : public DimensionalLocation {
public:
    const char* TypeName() const override;
};

// What a geometric tolerance applies to: a shape aspect, or a dimension.
class ZEF_API GeometricToleranceTargetId {
public:
    explicit GeometricToleranceTargetId(const ShapeAspect* target);
    explicit GeometricToleranceTargetId(const DimensionalSize* target);
    explicit GeometricToleranceTargetId(const DimensionalLocation* target);
    // Empty for a null target.
    const UTF8String& Id() const { return id_; }

private:
    UTF8String id_;
};

class ZEF_API GeometricTolerance : public PMIBase {
public:
    const char* TypeName() const override;
    void SetTolerancedId(const GeometricToleranceTargetId& target) { toleranced_ = target.Id(); }
    const std::optional<UTF8String>& TolerancedId() const { return toleranced_; }

private:
    std::optional<UTF8String> toleranced_;
};

class ZEF_API GeometricToleranceWithDatumReference : public GeometricTolerance {
public:
    const char* TypeName() const override;
};

#define ZEF_PMI_TOLERANCE(Class, Base)                                                             \
    class ZEF_API Class : public Base {                                                            \
    public:                                                                                        \
        const char* TypeName() const override;                                                     \
    };
ZEF_PMI_TOLERANCE(StraightnessTolerance, GeometricTolerance)
ZEF_PMI_TOLERANCE(FlatnessTolerance, GeometricTolerance)
ZEF_PMI_TOLERANCE(RoundnessTolerance, GeometricTolerance)
ZEF_PMI_TOLERANCE(CylindricityTolerance, GeometricTolerance)
ZEF_PMI_TOLERANCE(LineProfileTolerance, GeometricToleranceWithDatumReference)
ZEF_PMI_TOLERANCE(SurfaceProfileTolerance, GeometricToleranceWithDatumReference)
ZEF_PMI_TOLERANCE(AngularityTolerance, GeometricToleranceWithDatumReference)
ZEF_PMI_TOLERANCE(PerpendicularityTolerance, GeometricToleranceWithDatumReference)
ZEF_PMI_TOLERANCE(ParallelismTolerance, GeometricToleranceWithDatumReference)
ZEF_PMI_TOLERANCE(PositionTolerance, GeometricToleranceWithDatumReference)
ZEF_PMI_TOLERANCE(ConcentricityTolerance, GeometricToleranceWithDatumReference)
ZEF_PMI_TOLERANCE(SymmetryTolerance, GeometricToleranceWithDatumReference)
ZEF_PMI_TOLERANCE(CircularRunoutTolerance, GeometricToleranceWithDatumReference)
ZEF_PMI_TOLERANCE(TotalRunoutTolerance, GeometricToleranceWithDatumReference)
#undef ZEF_PMI_TOLERANCE

class ZEF_API SimpleNote : public PMIBase {
public:
    const char* TypeName() const override;
    void SetValue(const UTF16String& value) { value_ = value; }
    const std::optional<UTF16String>& Value() const { return value_; }
    void SetTargetId(const UTF8String& id) { target_ = id; }
    const std::optional<UTF8String>& TargetId() const { return target_; }

private:
    std::optional<UTF16String> value_;
    std::optional<UTF8String> target_;
};

// One line of a general note: a simple note, by id.
class ZEF_API GeneralNoteSubItemId {
public:
    explicit GeneralNoteSubItemId(const SimpleNote* note) : id_(note ? note->Id() : UTF8String()) {}
    const UTF8String& Id() const { return id_; }

private:
    UTF8String id_;
};

// Not a kind of SimpleNote: a note of several lines, each a simple note.
class ZEF_API GeneralNote : public PMIBase {
public:
    const char* TypeName() const override;
    void AddItem(const GeneralNoteSubItemId& item) { items_.push_back(item.Id()); }
    const std::vector<UTF8String>& Items() const { return items_; }

private:
    std::vector<UTF8String> items_;
};

// The semantic PMI of one object: its PMI objects in the order added and an
// id set per kind. Content: {"objects": [...], "idSets": {...}}.
class ZEF_API SemanticExtensionData : public ExtensionData {
public:
    static const char* const kExtensionDataTypeId;

    SemanticExtensionData();
    ~SemanticExtensionData() override;
    SemanticExtensionData(const SemanticExtensionData&) = delete;
    SemanticExtensionData& operator=(const SemanticExtensionData&) = delete;

    // Takes ownership; null is ignored.
    void AddObject(PMIBase* object);
    // Hands the first object of that id back to the caller; null when none.
    PMIBase* RemoveObject(const UTF8String& id);
    // The first object of that id; null when none.
    PMIBase* QueryObject(const UTF8String& id) const;
    std::size_t ObjectCount() const { return objects_.size(); }
    const PMIBase* ObjectAt(std::size_t index) const;

    PMIIdSet& ShapeAspectIds() { return shapeAspectIds_; }
    PMIIdSet& DimensionalSizeIds() { return dimensionalSizeIds_; }
    PMIIdSet& DimensionalLocationIds() { return dimensionalLocationIds_; }
    PMIIdSet& GeometricToleranceIds() { return geometricToleranceIds_; }
    PMIIdSet& SimpleNoteIds() { return simpleNoteIds_; }
    PMIIdSet& GeneralNoteIds() { return generalNoteIds_; }

    UTF8String TypeId() const override;
    ExtensionDataContent AsExtensionDataContent() const override;
    // The unit type is the host's; the content does not depend on it.
    ExtensionDataContent AsExtensionDataContent(int unitType) const;
    void ChangeKey(UTF8String& key, SnapshotVersionEnum version) const override;

private:
    std::vector<std::unique_ptr<PMIBase>> objects_;
    PMIIdSet shapeAspectIds_, dimensionalSizeIds_, dimensionalLocationIds_, geometricToleranceIds_,
        simpleNoteIds_, generalNoteIds_;
};

// ------------------------------------------------------------- text elements

class ZEF_API TextElementBase {
public:
    TextElementBase() = default;
    TextElementBase(const TextElementBase&) = delete;
    TextElementBase& operator=(const TextElementBase&) = delete;
    virtual ~TextElementBase();
};

class ZEF_API PureTextElement : public TextElementBase {
public:
    void SetText(const UTF16String& text) { text_ = text; }
    const UTF16String& Text() const { return text_; }

private:
    UTF16String text_;
};

class ZEF_API SymbolElement : public TextElementBase {
public:
    void SetSymbolType(SymbolTypeEnum type) { type_ = type; }
    SymbolTypeEnum SymbolType() const { return type_; }

private:
    SymbolTypeEnum type_ = kSymbolNone;
};

// Elements shown as one.
class ZEF_API CompositeElement : public TextElementBase {
public:
    ~CompositeElement() override;
    void AddElement(TextElementBase* element);
    std::size_t ElementCount() const { return elements_.size(); }
    const TextElementBase* ElementAt(std::size_t index) const;

private:
    std::vector<std::unique_ptr<TextElementBase>> elements_;
};

// --------------------------------------------------------------- visual PMI

class ZEF_API VisualItem {
public:
    VisualItem() = default;
    VisualItem(const VisualItem&) = delete;
    VisualItem& operator=(const VisualItem&) = delete;
    virtual ~VisualItem();
    virtual const char* TypeName() const;
    void SetId(const UTF8String& id) { id_ = id; }
    const UTF8String& Id() const { return id_; }

private:
    UTF8String id_;
};

// A run of text placed in the annotation plane.
class ZEF_API VisualTextItem : public VisualItem {
public:
    const char* TypeName() const override;
    // The id of the TextAttributes item that formats the text.
    void SetTextAttribuesId(const UTF8String& id) { textAttributesId_ = id; }
    const std::optional<UTF8String>& TextAttributesId() const { return textAttributesId_; }
    void SetLeftCenterAnchor(const Point3d& anchor) { anchor_ = anchor; }
    const std::optional<Point3d>& LeftCenterAnchor() const { return anchor_; }
    void SetAngle(double angle) { angle_ = angle; }
    const std::optional<double>& Angle() const { return angle_; }
    // The lines of text, in order.
    std::size_t LineCount() const { return lines_.size(); }
    const TextElementBase* LineAt(std::size_t index) const;

protected:
    void AppendLine(TextElementBase* line);
    void ReplaceLines(TextElementBase* line);

private:
    std::optional<UTF8String> textAttributesId_;
    std::optional<Point3d> anchor_;
    std::optional<double> angle_;
    std::vector<std::unique_ptr<TextElementBase>> lines_;
};

class ZEF_API VisualSimpleNoteItem : public VisualTextItem {
public:
    const char* TypeName() const override;
    // The one line; replaces an earlier one.
    void SetTextLine(TextElementBase* line) { ReplaceLines(line); }
};

class ZEF_API VisualGeneralNoteItem : public VisualTextItem {
public:
    const char* TypeName() const override;
    void AddTextLine(TextElementBase* line) { AppendLine(line); }
};

class ZEF_API VisualGDTTextItem : public VisualTextItem {
public:
    const char* TypeName() const override;
    void AddGdtTextLine(TextElementBase* line) { AppendLine(line); }
    void SetTextPlacementType(TextPlacementTypeEnum placement) { placement_ = placement; }
    const std::optional<TextPlacementTypeEnum>& TextPlacementType() const { return placement_; }

private:
    std::optional<TextPlacementTypeEnum> placement_;
};

class ZEF_API TextAttributes : public VisualItem {
public:
    const char* TypeName() const override;
    void SetTextAlignment(TextAlignmentTypeEnum v) { alignment_ = v; }
    const std::optional<TextAlignmentTypeEnum>& TextAlignment() const { return alignment_; }
    void SetTextJustification(TextJustificationTypeEnum v) { justification_ = v; }
    const std::optional<TextJustificationTypeEnum>& TextJustification() const {
        return justification_;
    }
    void SetTextLineWidthType(TextLineWidthTypeEnum v) { lineWidth_ = v; }
    const std::optional<TextLineWidthTypeEnum>& TextLineWidthType() const { return lineWidth_; }

private:
    std::optional<TextAlignmentTypeEnum> alignment_;
    std::optional<TextJustificationTypeEnum> justification_;
    std::optional<TextLineWidthTypeEnum> lineWidth_;
};

// A polyline of straight segments, each from a start to an end point.
class ZEF_API VisualPolySegmentItem : public VisualItem {
public:
    const char* TypeName() const override;
    void AddSegment(const Point3d& start, const Point3d& end) {
        segments_.emplace_back(start, end);
    }
    const std::vector<std::pair<Point3d, Point3d>>& Segments() const { return segments_; }

private:
    std::vector<std::pair<Point3d, Point3d>> segments_;
};

class ZEF_API VisualLeaderItem : public VisualItem {
public:
    const char* TypeName() const override;
    void SetLeaderDirection(LeaderDirectionTypeEnum direction) { direction_ = direction; }
    const std::optional<LeaderDirectionTypeEnum>& LeaderDirection() const { return direction_; }
    void AddLeaderLineBreak(VisualPolySegmentItem* line);
    std::size_t LineBreakCount() const { return breaks_.size(); }
    const VisualPolySegmentItem* LineBreakAt(std::size_t index) const;

private:
    std::optional<LeaderDirectionTypeEnum> direction_;
    std::vector<std::unique_ptr<VisualPolySegmentItem>> breaks_;
};

// A row of a feature control frame: a single row of compartments, or a
// composite row of single rows.
class ZEF_API FrameRow {
public:
    FrameRow() = default;
    FrameRow(const FrameRow&) = delete;
    FrameRow& operator=(const FrameRow&) = delete;
    virtual ~FrameRow();
};

class ZEF_API SingleFrameRow : public FrameRow {
public:
    void AddFrameElement(TextElementBase* element);
    std::size_t ElementCount() const { return elements_.size(); }
    const TextElementBase* ElementAt(std::size_t index) const;

private:
    std::vector<std::unique_ptr<TextElementBase>> elements_;
};

class ZEF_API CompositeFrameRow : public FrameRow {
public:
    void AddFrameRow(SingleFrameRow* row);
    std::size_t RowCount() const { return rows_.size(); }
    const SingleFrameRow* RowAt(std::size_t index) const;

private:
    std::vector<std::unique_ptr<SingleFrameRow>> rows_;
};

class ZEF_API VisualGeometricTolItem : public VisualItem {
public:
    const char* TypeName() const override;
    void AddFrameRow(FrameRow* row);
    std::size_t RowCount() const { return rows_.size(); }
    const FrameRow* RowAt(std::size_t index) const;

private:
    std::vector<std::unique_ptr<FrameRow>> rows_;
};

// One drawn annotation: its items, and the id of the semantic PMI object it
// shows.
class ZEF_API VisualPMI {
public:
    VisualPMI() = default;
    VisualPMI(const VisualPMI&) = delete;
    VisualPMI& operator=(const VisualPMI&) = delete;
    virtual ~VisualPMI();
    virtual const char* TypeName() const;
    void AddItem(VisualItem* item);
    std::size_t ItemCount() const { return items_.size(); }
    const VisualItem* ItemAt(std::size_t index) const;
    void SetSemanticPMIId(const UTF8String& id) { semanticId_ = id; }
    const std::optional<UTF8String>& SemanticPMIId() const { return semanticId_; }

private:
    std::vector<std::unique_ptr<VisualItem>> items_;
    std::optional<UTF8String> semanticId_;
};

#define ZEF_PMI_VISUAL(Class)                                                                      \
    class ZEF_API Class : public VisualPMI {                                                       \
    public:                                                                                        \
        const char* TypeName() const override;                                                     \
    };
ZEF_PMI_VISUAL(VisualSimpleNote)
ZEF_PMI_VISUAL(VisualGeneralNote)
ZEF_PMI_VISUAL(VisualDimension)
ZEF_PMI_VISUAL(VisualGeometricTol)
ZEF_PMI_VISUAL(VisualDatum)
#undef ZEF_PMI_VISUAL

// The visual PMI of one object, in the order added. Content:
// {"visual": [...]}.
class ZEF_API VisualPMIExtensionData : public ExtensionData {
public:
    static const char* const kExtensionDataTypeId;

    VisualPMIExtensionData();
    ~VisualPMIExtensionData() override;
    VisualPMIExtensionData(const VisualPMIExtensionData&) = delete;
    VisualPMIExtensionData& operator=(const VisualPMIExtensionData&) = delete;

    // Takes ownership; null is ignored.
    void AddVisualItem(VisualPMI* item);
    std::size_t ItemCount() const { return items_.size(); }
    const VisualPMI* ItemAt(std::size_t index) const;

    UTF8String TypeId() const override;
    ExtensionDataContent AsExtensionDataContent() const override;
    ExtensionDataContent AsExtensionDataContent(int unitType) const;
    void ChangeKey(UTF8String& key, SnapshotVersionEnum version) const override;

private:
    std::vector<std::unique_ptr<VisualPMI>> items_;
};

// ------------------------------------------------------- targeted objects

// Marks an object that PMI may target. Content "targeted-object;version=<n>".
class ZEF_API TargetedObjectExtensionData : public ExtensionData {
public:
    static const char* const kExtensionDataTypeId;

    UTF8String TypeId() const override;
    ExtensionDataContent AsExtensionDataContent() const override;
    ExtensionDataContent AsExtensionDataContent(int version) const;
    void ChangeKey(UTF8String& key, SnapshotVersionEnum version) const override;
};

} // namespace PMI3DAExtensionData
} // namespace ZEF
