/*
 * Copies toolkit references into plain records, so that nothing needs the toolkit handle
 * afterwards. Each constructor reads all it needs before it releases the handle, and an empty
 * handle leaves the member defaults in place.
 */
#include "pmi/pmi_reference.h"

#include "pmi/pmi_numbers.h"

#include <utility>

namespace ZEF {

PmiReferenceKey::PmiReferenceKey(std::int32_t entityId, xrchandle<KIntList> path)
    : entityId_(entityId) {
    if (!path)
        return;
    const std::int32_t count = path->GetCount();
    // A negative count would turn into a huge size when cast, so it reserves nothing, and the loop
    // below then adds nothing.
    path_.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
    for (std::int32_t i = 0; i < count; ++i)
        path_.push_back(path->GetItem(i));
    path.release();
}

// Length is compared before content, so for one entity the path {5} sorts before {1, 2}. Two keys
// are equivalent here exactly when operator== holds, so maps keyed this way agree with it.
bool PmiReferenceKey::operator<(const PmiReferenceKey& o) const {
    if (entityId_ != o.entityId_)
        return entityId_ < o.entityId_;
    if (path_.size() != o.path_.size())
        return path_.size() < o.path_.size();
    return path_ < o.path_;
}

PmiReference::PmiReference(xrchandle<KReference> reference) {
    if (!reference)
        return;
    type_ = reference->GetReferenceType();
    const std::int32_t entity = reference->GetReferencedId();
    key_ = PmiReferenceKey(entity, reference->GetReferencePath());
    position_ = MakePoint3d(reference->GetPosition());
    direction_ = MakeVector(reference->GetDirection());
    reference.release();
}

PMI3DAExtensionData::SymbolTypeEnum MaterialConditionSymbol(std::int32_t code) {
    switch (code) {
    case 1:
        return static_cast<PMI3DAExtensionData::SymbolTypeEnum>(26);
    case 2:
        return static_cast<PMI3DAExtensionData::SymbolTypeEnum>(25);
    case 3:
        return static_cast<PMI3DAExtensionData::SymbolTypeEnum>(42);
    default:
        return PMI3DAExtensionData::kSymbolNone;
    }
}

DatumReferenceRecord::DatumReferenceRecord(xrchandle<KDatumReference> reference) {
    if (!reference)
        return;
    type_ = reference->GetReferenceType();
    entityId_ = reference->GetReferencedId();
    const PMI3DAExtensionData::SymbolTypeEnum symbol =
        MaterialConditionSymbol(reference->GetModifier());
    // Codes without a symbol add no entry, so an empty modifier list means that none applied.
    if (symbol != PMI3DAExtensionData::kSymbolNone)
        modifiers_.push_back(symbol);
    reference.release();
}

void DatumReferenceRecord::Reset() {
    type_ = kDefaultType;
    entityId_ = -1;
    name_.clear();
    modifiers_.clear();
}

} // namespace ZEF
