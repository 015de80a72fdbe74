// The references of an annotation: read into records, turned into the shape
// aspects its semantic PMI targets, and drawn as leaders of its visual PMI.
#include "pmi/annotation_converter.h"
#include "pmi/part_scope_data.h"
#include "pmi/pmi_store.h"
#include "zef/util.h"

#include <memory>

namespace ZEF {

using namespace PMI3DAExtensionData;

namespace {

// The reference type of a default record: no usable reference.
constexpr std::uint32_t kNoReferenceType = 9;
constexpr auto kLeaderDirection = static_cast<LeaderDirectionTypeEnum>(1);

} // namespace

// Sorting is by reference type alone. With items of types 0, 8, 5 and 8, `references` gains the 0
// and the 5, and `attachment` ends as the second 8. Without a type 8 item `attachment` keeps what
// the caller passed in, which AddLeaders tells by its type.
void CollectReferences(PmiReference& attachment, std::vector<PmiReference>& references,
                       xrchandle<KList> list) {
    if (!list)
        return;
    const std::int32_t count = list->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        xrchandle<KReference> item = xrchandle_cast<KReference>(list->GetItem(i));
        if (!item)
            continue;
        PmiReference reference(std::move(item));
        if (reference.ReferenceType() == PmiReference::kAttachmentType)
            attachment = reference;
        else
            references.push_back(reference);
    }
    list.release();
}

// Type and position play no part in the id, so references with equal keys meet in one shape
// aspect.
UTF8String ShapeAspectIdOfReference(const PmiReference& reference) {
    return MakeShapeAspectId(reference.Key());
}

ShapeAspect* PROEAnnotationConverter::ShapeAspectFor(const PmiReference& reference,
                                                     const UTF8String& owner) {
    PmiStore* store = ScopeData().ExistingPmiStore();
    // An entity id of -1 marks a key without an entity. It must be turned away here, because an id
    // built from it would be shared by unrelated references.
    if (reference.Key().EntityId() == -1 || !store) {
        AssertOption::IsAssertEnabled();
        return nullptr;
    }
    const UTF8String id = ShapeAspectIdOfReference(reference);
    // A shape aspect found here stays with the owner that registered it first; `owner` counts only
    // for a new one.
    if (ShapeAspect* shared = store->QueryShapeAspect(id))
        return shared;
    PathWithSubEntId path;
    // The path is resolved before the aspect is made, so a reference that resolves to nothing
    // leaves no trace in the store.
    if (!ScopeData().ResolveReferencePath(path, reference))
        return nullptr;
    auto aspect = std::make_unique<ShapeAspect>();
    aspect->SetId(id);
    aspect->SetName(UTF16String(id));
    aspect->AddItem(path);
    return store->Register(owner, std::move(aspect));
}

ShapeAspect* PROEAnnotationConverter::TargetShapeAspect(const std::vector<PmiReference>& references,
                                                        const UTF8String& owner) {
    PmiStore* store = ScopeData().ExistingPmiStore();
    if (!store) {
        AssertOption::IsAssertEnabled();
        return nullptr;
    }
    // These pointers look into the caller's vector, which must not change while they are in use.
    std::vector<const PmiReference*> kept;
    for (const PmiReference& reference : references) {
        const std::uint32_t type = reference.ReferenceType();
        if (type != PmiReference::kAttachmentType && type != kNoReferenceType &&
            reference.Key().EntityId() != -1)
            kept.push_back(&reference);
    }
    if (kept.empty())
        return nullptr;
    // A composite is made from two usable references upwards. For types 0, 8 and 3, with an entity
    // each, two are kept and grouped; for 0 and 8 the first one's own aspect is the answer.
    if (kept.size() == 1)
        return ShapeAspectFor(*kept.front(), owner);
    // The components are registered before the composite, which refers to them by id. A reference
    // that yields no aspect is left out of the set.
    PMIIdSet components;
    for (const PmiReference* reference : kept)
        if (const ShapeAspect* aspect = ShapeAspectFor(*reference, owner))
            components.Add(aspect->Id(), true);
    auto composite = std::make_unique<CompositeGroupShapeAspect>();
    composite->SetComponentIds(components);
    return store->Register(owner, std::move(composite));
}

void AddLeaders(VisualPMI& visual, const PmiReference& attachment,
                const std::vector<PmiReference>& references) {
    // A record that was never filled has type 9, so this also covers annotations whose list held
    // no attachment.
    if (references.empty() || attachment.ReferenceType() != PmiReference::kAttachmentType)
        return;
    for (const PmiReference& reference : references) {
        auto line = std::make_unique<VisualPolySegmentItem>();
        line->AddSegment(reference.Position(), attachment.Position());
        auto leader = std::make_unique<VisualLeaderItem>();
        leader->SetLeaderDirection(kLeaderDirection);
        // Each release() passes the object to its new holder: the line to the leader, then the
        // leader to the visual. Two references give two separate leaders ending at the same
        // attachment point.
        leader->AddLeaderLineBreak(line.release());
        visual.AddItem(leader.release());
    }
}

} // namespace ZEF
