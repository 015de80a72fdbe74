// What an annotation points at: the key of a referenced toolkit entity, one
// reference of an annotation, and one datum reference of a tolerance.
#pragma once

#include "granite/granite.h"
#include "zef/pmi3da_extension_data.h"
#include "zef/workfeature.h"

#include <cstdint>
#include <vector>

namespace ZEF {

// A toolkit entity: its id in its model and the component path from the
// part to that model (empty for the part's own model). Equal keys name the
// same entity.
class PmiReferenceKey {
public:
    PmiReferenceKey() = default;
    // The path is the list's items in order; empty for an empty handle. The
    // handle is released.
    PmiReferenceKey(std::int32_t entityId, xrchandle<KIntList> path);
    PmiReferenceKey(std::int32_t entityId, std::vector<std::int32_t> path)
        : entityId_(entityId), path_(std::move(path)) {}

    std::int32_t EntityId() const { return entityId_; }
    const std::vector<std::int32_t>& Path() const { return path_; }

    // By entity id, then path length, then the path's items (all signed).
    bool operator<(const PmiReferenceKey& o) const;
    bool operator==(const PmiReferenceKey& o) const {
        return entityId_ == o.entityId_ && path_ == o.path_;
    }
    bool operator!=(const PmiReferenceKey& o) const { return !(*this == o); }

private:
    std::int32_t entityId_ = -1;
    std::vector<std::int32_t> path_;
};

// One reference of an annotation as the toolkit reports it.
class PmiReference {
public:
    // Reference type 9, no entity, position and direction zero.
    PmiReference() = default;
    // Read from the toolkit reference, which is released.
    explicit PmiReference(xrchandle<KReference> reference);
    // A record made by the conversion itself (a synthetic attachment).
    PmiReference(std::uint32_t type, const PmiReferenceKey& key,
                 const PMI3DAExtensionData::Point3d& position, const Vector& direction)
        : type_(type), key_(key), position_(position), direction_(direction) {}

    // Type 8 is the annotation's attachment.
    static constexpr std::uint32_t kAttachmentType = 8;
    // Type 3 references resolve the vertex at their position.
    static constexpr std::uint32_t kCurveType = 3;

    std::uint32_t ReferenceType() const { return type_; }
    const PmiReferenceKey& Key() const { return key_; }
    const PMI3DAExtensionData::Point3d& Position() const { return position_; }
    const Vector& Direction() const { return direction_; }

    // Same type and key.
    bool operator==(const PmiReference& o) const { return type_ == o.type_ && key_ == o.key_; }
    bool operator!=(const PmiReference& o) const { return !(*this == o); }

private:
    std::uint32_t type_ = 9;
    PmiReferenceKey key_;
    PMI3DAExtensionData::Point3d position_;
    Vector direction_;
};

// One datum reference of a geometric tolerance: the datum by type and
// entity, or by name when given as text, with its modifier symbols.
class DatumReferenceRecord {
public:
    static constexpr std::uint32_t kDefaultType = 13;

    DatumReferenceRecord() = default;
    DatumReferenceRecord(std::uint32_t type, std::int32_t entityId)
        : type_(type), entityId_(entityId) {}
    // Read from the toolkit datum reference, which is released; its
    // modifier 1, 2, 3 becomes the symbol 26, 25, 42 (others: none).
    explicit DatumReferenceRecord(xrchandle<KDatumReference> reference);

    // Back to the default values; the modifiers' storage is kept.
    void Reset();

    std::uint32_t ReferenceType() const { return type_; }
    std::int32_t EntityId() const { return entityId_; }
    const UTF16String& Name() const { return name_; }
    void SetName(const UTF16String& name) { name_ = name; }
    const std::vector<PMI3DAExtensionData::SymbolTypeEnum>& Modifiers() const { return modifiers_; }
    void AddModifier(PMI3DAExtensionData::SymbolTypeEnum symbol) { modifiers_.push_back(symbol); }

private:
    std::uint32_t type_ = kDefaultType;
    std::int32_t entityId_ = -1;
    UTF16String name_;
    std::vector<PMI3DAExtensionData::SymbolTypeEnum> modifiers_;
};

// The material-condition symbol of a toolkit modifier code (1, 2, 3 give
// 26, 25, 42); 0 for other codes.
PMI3DAExtensionData::SymbolTypeEnum MaterialConditionSymbol(std::int32_t code);

} // namespace ZEF
