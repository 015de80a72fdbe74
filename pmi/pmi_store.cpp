/*
 * Keeps the PMI objects of each owner in up to two containers, semantic and visual, both made on
 * first use. RegisterObject gives an object its id and name, files it in the owner's semantic
 * container and records id and owner in one index. The lookups go through that index: from id to
 * owner, from owner to container, from container to object. The index spans all owners, so a
 * semantic id is unique in the whole store.
 */
#include "pmi/pmi_store.h"

#include "pmi/pmi_reference.h"

#include <cstdio>

namespace ZEF {

using namespace PMI3DAExtensionData;

namespace {

// Indexed by kind, so the order of the names must follow the values of the kind constants.
constexpr const char* kKindNames[] = {
    "shapeAspect", "dimensionalSize", "dimensionalLocation", "geometricTolerance", "simpleNote",
    "generalNote", "unknown",
};
constexpr int kKindCount = sizeof kKindNames / sizeof kKindNames[0];

// Indexed by reference type: 3 is "curve" and 7 is "datum_plane". An inserted name would shift
// those after it and change the ids that MakeDatumId builds.
constexpr const char* kReferenceTypeNames[] = {
    "feature",     "face",  "edge",      "curve",      "quilt",      "datum_point", "datum_csys",
    "datum_plane", "layer", "component", "intent_obj", "datum_axis", "faceted",
};
constexpr std::uint32_t kReferenceTypeCount =
    sizeof kReferenceTypeNames / sizeof kReferenceTypeNames[0];

PMIIdSet* IdSetOfKind(SemanticExtensionData& container, int kind) {
    switch (kind) {
    case PmiStore::kShapeAspect:
        return &container.ShapeAspectIds();
    case PmiStore::kDimensionalSize:
        return &container.DimensionalSizeIds();
    case PmiStore::kDimensionalLocation:
        return &container.DimensionalLocationIds();
    case PmiStore::kGeometricTolerance:
        return &container.GeometricToleranceIds();
    case PmiStore::kSimpleNote:
        return &container.SimpleNoteIds();
    case PmiStore::kGeneralNote:
        return &container.GeneralNoteIds();
    default:
        return nullptr;
    }
}

std::string Decimal(std::int32_t value) {
    // The longest value, "-2147483648", takes 11 characters and the terminator, which fits.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}

} // namespace

const char* PmiStore::KindName(int kind) {
    return kind >= 0 && kind < kKindCount ? kKindNames[kind] : kKindNames[kUnknown];
}

PmiStore::PmiStore() {
    // Drawing each kind's name once here means that no object registered later is given the bare
    // name as its id.
    kindIds_.SetDelimiter(u":");
    for (int kind = kShapeAspect; kind <= kGeneralNote; ++kind)
        MakeKindId(kind);
}

PmiStore::~PmiStore() = default;

// False means that the object was not added and stays with the caller. After true it belongs to
// the container. An object without an id is given one even before the duplicate check.
bool PmiStore::RegisterObject(const UTF8String& owner, PMIBase* object) {
    if (!object)
        return false;
    const int kind = KindOf(object);
    if (object->Id().empty()) {
        // A drawn id never meets one that an object brought along.
        UTF8String drawn = MakeKindId(kind);
        while (ownerOfId_.count(drawn))
            drawn = MakeKindId(kind);
        object->SetId(drawn);
    }
    const UTF8String id = object->Id();
    // Tested before SemanticFor, so a rejected object does not leave an empty container behind for
    // a new owner.
    if (ownerOfId_.count(id)) {
        AssertOption::IsAssertEnabled();
        return false;
    }
    SemanticExtensionData& container = SemanticFor(owner);
    if (object->Name().empty())
        object->SetName(UTF16String(id));
    container.AddObject(object);
    // An object of unknown kind is still stored and indexed; it is merely missing from the id
    // sets.
    if (PMIIdSet* ids = IdSetOfKind(container, kind))
        ids->Add(id, true);
    else
        AssertOption::IsAssertEnabled();
    ownerOfId_.emplace(id, owner);
    return true;
}

// Visual items are not entered in the id index, so OwnerOf and QueryObject do not find them.
bool PmiStore::AddVisual(const UTF8String& owner, VisualPMI* visual) {
    if (!visual)
        return false;
    VisualFor(owner).AddVisualItem(visual);
    return true;
}

// The container sits on the heap behind the map entry, so the returned reference stays valid while
// further owners are added.
SemanticExtensionData& PmiStore::SemanticFor(const UTF8String& owner) {
    Containers& entry = owners_[owner];
    if (!entry.first)
        entry.first = std::make_unique<SemanticExtensionData>();
    return *entry.first;
}

VisualPMIExtensionData& PmiStore::VisualFor(const UTF8String& owner) {
    Containers& entry = owners_[owner];
    if (!entry.second)
        entry.second = std::make_unique<VisualPMIExtensionData>();
    return *entry.second;
}

SemanticExtensionData* PmiStore::FindSemantic(const UTF8String& owner) const {
    const auto it = owners_.find(owner);
    // An entry may exist with this half still null, when only the other container was made.
    // Callers must expect null in both cases.
    return it == owners_.end() ? nullptr : it->second.first.get();
}

VisualPMIExtensionData* PmiStore::FindVisual(const UTF8String& owner) const {
    const auto it = owners_.find(owner);
    return it == owners_.end() ? nullptr : it->second.second.get();
}

UTF8String PmiStore::OwnerOf(const UTF8String& objectId) const {
    const auto it = ownerOfId_.find(objectId);
    return it == ownerOfId_.end() ? UTF8String() : it->second;
}

PMIBase* PmiStore::QueryObject(const UTF8String& objectId) const {
    const auto it = ownerOfId_.find(objectId);
    if (it == ownerOfId_.end())
        return nullptr;
    const SemanticExtensionData* container = FindSemantic(it->second);
    return container ? container->QueryObject(objectId) : nullptr;
}

ShapeAspect* PmiStore::QueryShapeAspect(const UTF8String& objectId) const {
    return dynamic_cast<ShapeAspect*>(QueryObject(objectId));
}

// Replaces a shape aspect by a datum feature with the same id, name and items. The index needs no
// change, as id and owner stay the same. Pointers to the old aspect are invalid afterwards.
DatumFeature* PmiStore::PromoteToDatumFeature(const UTF8String& objectId) {
    const ShapeAspect* aspect = QueryShapeAspect(objectId);
    if (!aspect)
        return nullptr;
    // The copy must be complete before the removal below, because the aspect is destroyed with the
    // removed object.
    auto feature = std::make_unique<DatumFeature>();
    feature->SetId(objectId);
    feature->SetName(aspect->Name());
    for (const PathWithSubEntId& item : aspect->Items())
        feature->AddItem(item);
    SemanticExtensionData& container = SemanticFor(OwnerOf(objectId));
    std::unique_ptr<PMIBase> removed(container.RemoveObject(objectId));
    if (!removed)
        AssertOption::IsAssertEnabled();
    removed.reset();
    DatumFeature* made = feature.get();
    container.AddObject(feature.release());
    return made;
}

bool PmiStore::ExtensionDataByTypeId(const UTF8String& owner, const UTF8String& typeId,
                                     ExtensionDataContent& content) const {
    const ExtensionData* container = nullptr;
    if (typeId == SemanticExtensionData::kExtensionDataTypeId)
        container = FindSemantic(owner);
    else if (typeId == VisualPMIExtensionData::kExtensionDataTypeId)
        container = FindVisual(owner);
    // A null container, from an unknown type id or an owner without data, fails both casts, so the
    // content stays untouched and the result is false.
    if (const auto* semantic = dynamic_cast<const SemanticExtensionData*>(container)) {
        content = semantic->AsExtensionDataContent(0);
        return true;
    }
    if (const auto* visual = dynamic_cast<const VisualPMIExtensionData*>(container)) {
        content = visual->AsExtensionDataContent(0);
        return true;
    }
    return false;
}

// The first matching cast decides. A class derived from another one tested here has to be tested
// before its base, or it would be reported as the base's kind.
int PmiStore::KindOf(const PMIBase* object) {
    if (!object)
        return kUnknown;
    if (dynamic_cast<const ShapeAspect*>(object))
        return kShapeAspect;
    if (dynamic_cast<const DimensionalLocation*>(object))
        return kDimensionalLocation;
    if (dynamic_cast<const DimensionalSize*>(object))
        return kDimensionalSize;
    if (dynamic_cast<const GeometricTolerance*>(object))
        return kGeometricTolerance;
    if (dynamic_cast<const SimpleNote*>(object))
        return kSimpleNote;
    if (dynamic_cast<const GeneralNote*>(object))
        return kGeneralNote;
    AssertOption::IsAssertEnabled();
    return kUnknown;
}

UTF8String PmiStore::MakeKindId(int kind) {
    return UTF8String(kindIds_.MakeUniqueName(UTF16String::FromUTF8(KindName(kind))));
}

// The path {12, 7} with entity 40 gives "singleShapeAspect:12|7|:|40"; an empty path gives
// "singleShapeAspect:40". Equal keys give equal ids, so the id can be rebuilt from the key to find
// the aspect again.
UTF8String MakeShapeAspectId(const PmiReferenceKey& key) {
    UTF8String id = "singleShapeAspect:";
    if (!key.Path().empty()) {
        for (std::size_t i = 0; i < key.Path().size(); ++i) {
            if (i > 0)
                id += "|";
            id += Decimal(key.Path()[i]);
        }
        id += "|:|";
    }
    return id + Decimal(key.EntityId());
}

// Entity 40 with type 7 gives "datum:datum_plane:40". Types from 13 up share the name "unknown",
// so their ids differ by entity alone.
UTF8String MakeDatumId(std::int32_t entityId, std::uint32_t referenceType) {
    return "datum:" + UTF8String(ReferenceTypeName(referenceType)) + ":" + Decimal(entityId);
}

const char* ReferenceTypeName(std::uint32_t referenceType) {
    return referenceType < kReferenceTypeCount ? kReferenceTypeNames[referenceType] : "unknown";
}

} // namespace ZEF
