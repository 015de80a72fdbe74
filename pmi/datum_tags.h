// The datum tags of one part's model: every datum the annotations meet (by
// entity, by letter or through an axis feature's items) is recorded once
// here and converted into one callout.
#pragma once

#include "granite/granite.h"
#include "zef/strings.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace ZEF {

struct DatumTagRecord {
    // The datum's entity id in the part's model; -1 for none (a datum given
    // by letter only).
    std::int32_t entityId = -1;
    std::uint32_t referenceType = 0;
    // The label; "?" when the entity was found without a name.
    UTF16String name;
    // The object id of the record's callout; empty until converted.
    UTF8String calloutId;
    // The id of the semantic datum made for the record; empty until made.
    UTF8String datumId;
};

class DatumTagRegistry {
public:
    DatumTagRegistry() = default;
    ~DatumTagRegistry();
    DatumTagRegistry(const DatumTagRegistry&) = delete;
    DatumTagRegistry& operator=(const DatumTagRegistry&) = delete;

    // Appends a record and answers its index. The id (unless -1) and the
    // name (unless empty or "?") are indexed when not indexed yet: the first
    // record of an id or a name stays the one found.
    std::size_t Add(std::int32_t entityId, std::uint32_t referenceType, const UTF16String& name);
    bool FindByName(const UTF16String& name, std::size_t& index) const;
    // The record of the entity id; for a datum-axis reference (type 11) also
    // the record of the axis whose feature holds the entity as an item.
    bool FindById(std::int32_t entityId, std::uint32_t referenceType, std::size_t& index) const;
    // Null for an index beyond the records.
    DatumTagRecord* RecordAt(std::size_t index) const;
    std::size_t RecordCount() const { return records_.size(); }

    // Items of datum-axis features: item entity id to the axis's entity id
    // (the first axis of an item stays).
    void MapSubEntity(std::int32_t itemId, std::int32_t axisId) {
        subEntities_.emplace(itemId, axisId);
    }
    // Maps the items of the model's datum-axis features (type 926) to their
    // axes (pmi/datum_conversion.cpp).
    void MapSubEntities(const xrchandle<KWModel>& model);

private:
    std::map<std::int32_t, std::size_t> idIndex_;
    std::map<UTF16String, std::size_t> nameIndex_;
    std::vector<std::unique_ptr<DatumTagRecord>> records_;
    std::map<std::int32_t, std::int32_t> subEntities_;
};

} // namespace ZEF
