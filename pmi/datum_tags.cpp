/*
 * Keeps datum records in a vector, in the order they were added, and finds them through maps from
 * entity id and from name to a position. Positions stay valid because records are appended and not
 * removed before destruction. Callers look up first and add on a miss; Add itself does not check
 * for duplicates.
 */
#include "pmi/datum_tags.h"

namespace ZEF {

namespace {

constexpr std::uint32_t kDatumAxisType = 11;

bool IsIndexedName(const UTF16String& name) {
    return !name.empty() && name != u"?";
}

} // namespace

DatumTagRegistry::~DatumTagRegistry() {
    records_.clear();
}

std::size_t DatumTagRegistry::Add(std::int32_t entityId, std::uint32_t referenceType,
                                  const UTF16String& name) {
    const std::size_t index = records_.size();
    auto record = std::make_unique<DatumTagRecord>();
    record->entityId = entityId;
    record->referenceType = referenceType;
    record->name = name;
    records_.push_back(std::move(record));
    if (entityId != -1)
        idIndex_.emplace(entityId, index);
    if (IsIndexedName(name))
        nameIndex_.emplace(name, index);
    return index;
}

bool DatumTagRegistry::FindByName(const UTF16String& name, std::size_t& index) const {
    const auto it = nameIndex_.find(name);
    if (it == nameIndex_.end())
        return false;
    index = it->second;
    return true;
}

bool DatumTagRegistry::FindById(std::int32_t entityId, std::uint32_t referenceType,
                                std::size_t& index) const {
    auto it = idIndex_.find(entityId);
    // The direct match goes first. If entity 41 has no record but is mapped to axis 40, a type 11
    // lookup of 41 answers the record of 40; with another type it fails.
    if (it == idIndex_.end() && referenceType == kDatumAxisType) {
        const auto axis = subEntities_.find(entityId);
        if (axis != subEntities_.end())
            it = idIndex_.find(axis->second);
    }
    if (it == idIndex_.end())
        return false;
    index = it->second;
    return true;
}

DatumTagRecord* DatumTagRegistry::RecordAt(std::size_t index) const {
    return index < records_.size() ? records_[index].get() : nullptr;
}

} // namespace ZEF
