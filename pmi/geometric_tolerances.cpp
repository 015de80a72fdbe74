/*
 * Turns toolkit tolerances into semantic tolerance objects and sorts them into groups that share
 * one callout. ConvertGeometricTolerance first settles the callout, joining an existing group or
 * opening a new one, and only then creates and registers the object. The maps from annotation to
 * callout, from callout to group and from dimension to tolerance carry the grouping from one call
 * to the next, so the order of conversion matters. Tolerances on dimensions are registered without
 * a target and listed; ResolveDimensionTolerances sets the target later from the dimension objects
 * in the store.
 */
#include "pmi/geometric_tolerances.h"

#include "pmi/annotation_callout.h"
#include "pmi/annotation_converter.h"
#include "pmi/part_scope_data.h"
#include "pmi/pmi_store.h"
#include "producer/pass_context.h"
#include "producer/toolkit_codes.h"
#include "zef/collector.h"
#include "zef/util.h"

namespace ZEF {

namespace PMI = PMI3DAExtensionData;

// The caller owns the new object, which has neither id nor target yet. A null result makes
// CreateGeometricTolerance give up, so nothing is registered, though the callout and its group
// entry already exist.
std::unique_ptr<PMI::GeometricTolerance> NewGeometricTolerance(std::int32_t characteristic) {
    switch (characteristic) {
    case 1:
        return std::make_unique<PMI::StraightnessTolerance>();
    case 2:
        return std::make_unique<PMI::FlatnessTolerance>();
    case 3:
        return std::make_unique<PMI::RoundnessTolerance>();
    case 4:
        return std::make_unique<PMI::CylindricityTolerance>();
    case 5:
        return std::make_unique<PMI::LineProfileTolerance>();
    case 6:
        return std::make_unique<PMI::SurfaceProfileTolerance>();
    case 7:
        return std::make_unique<PMI::AngularityTolerance>();
    case 8:
        return std::make_unique<PMI::PerpendicularityTolerance>();
    case 9:
        return std::make_unique<PMI::ParallelismTolerance>();
    case 10:
        return std::make_unique<PMI::PositionTolerance>();
    case 11:
        return std::make_unique<PMI::ConcentricityTolerance>();
    case 12:
        return std::make_unique<PMI::SymmetryTolerance>();
    case 13:
        return std::make_unique<PMI::CircularRunoutTolerance>();
    case 14:
        return std::make_unique<PMI::TotalRunoutTolerance>();
    default:
        AssertOption::IsAssertEnabled();
        return nullptr;
    }
}

namespace {

// For these kinds CreateGeometricTolerance lists the tolerance for later and does not give it a
// shape aspect as its target.
bool IsDimensionAttachment(std::int32_t kind) {
    return kind == PROECodes::kGtolAttachedToDimension ||
           kind == PROECodes::kGtolAttachedToPrevious ||
           kind == PROECodes::kGtolOwnFrameOnDimension;
}

// The tolerance's owner when it is a dimension; empty otherwise.
xrchandle<KAnnotation> OwningDimension(const xrchandle<KGtolerance>& gtol) {
    if (!gtol->HasOwner()) {
        return xrchandle<KAnnotation>();
    }
    xrchandle<KAnnotation> owner = gtol->GetOwner();
    // The class is tested before the owner is handed out, so callers can treat any handle they get
    // as a dimension and use its local id as a dimension key.
    if (!owner || !owner->isKindOf(KDimension::getClassRtti())) {
        return xrchandle<KAnnotation>();
    }
    return owner;
}

// The callout recorded for a local id, as the collector holds it; null (the
// assertion hook consulted) when there is none.
PROEAnnotationCallout* RecordedCallout(PROEAnnotationConverter& converter,
                                       const UTF8String& localId) {
    // The lookup has two steps: local id to callout id in the map, then callout id to object in
    // the collector. Either may fail, and the cast also rejects an object that is not a callout.
    const auto recorded = converter.AnnotationIdToCalloutIdMap().find(localId);
    if (recorded == converter.AnnotationIdToCalloutIdMap().end()) {
        AssertOption::IsAssertEnabled();
        return nullptr;
    }
    auto* callout = dynamic_cast<PROEAnnotationCallout*>(
        converter.Pass().Collector().QueryObject(recorded->second));
    if (callout == nullptr) {
        AssertOption::IsAssertEnabled();
    }
    return callout;
}

} // namespace

void PROEAnnotationConverter::ConvertGeometricTolerance(xrchandle<KGtolerance> gtol) {
    const xrchandle<KAnnotation> annotation = gtol;
    const std::int32_t kind = gtol->GetAttachmentKind();
    PROEAnnotationCallout* group = nullptr; // the callout of the group it joins
    bool joins = false;
    if (kind == PROECodes::kGtolAttachedToDimension) {
        if (const xrchandle<KAnnotation> dimension = OwningDimension(gtol)) {
            // The map holds the tolerance that first claimed this dimension, and its callout
            // becomes the group. Without an entry this tolerance joins nothing and opens a callout
            // of its own below.
            const auto first = DimensionIdToGtolIdMap().find(AnnotationId(dimension).localId);
            if (first != DimensionIdToGtolIdMap().end()) {
                group = RecordedCallout(*this, first->second);
                if (group == nullptr) {
                    return;
                }
                joins = true;
            }
        }
    } else if (kind == PROECodes::kGtolAttachedToPrevious) {
        if (!WantsSemantic() && !WantsVisual()) {
            return;
        }
        // This kind never opens a callout: if no group is found the tolerance is dropped here,
        // before any map is changed.
        group = FindGroupCallout(gtol);
        if (group == nullptr) {
            return;
        }
        joins = true;
    }

    UTF8String localId;
    PROEAnnotationCallout* callout = group;
    if (joins) {
        // On the joining path the id must be worked out here; on the other path CreateCallout
        // fills it.
        localId = AnnotationId(annotation).localId;
        AnnotationIdToCalloutIdMap().emplace(localId, callout->Id());
        // The group's list was made together with its callout in the branch below, so a missing
        // list means the callout was not opened by a tolerance.
        const auto members = CalloutIdToGtolGroupMap().find(callout->Id());
        if (members == CalloutIdToGtolGroupMap().end()) {
            AssertOption::IsAssertEnabled();
            return;
        }
        // Members are appended in order of conversion, so the tolerance that opened the callout
        // stays at the front. BuildVisualGeometricTolerance relies on the front of its list for
        // plane, leaders and owner symbol.
        members->second.push_back(gtol);
    } else {
        callout = CreateCallout(annotation, localId);
        AnnotationIdToCalloutIdMap().emplace(localId, callout->Id());
        CalloutIdToGtolGroupMap().emplace(callout->Id(), std::vector<xrchandle<KGtolerance>>{gtol});
    }

    if (!WantsSemantic() && !WantsVisual()) {
        return;
    }
    PmiStore& store = ScopeData().PmiStore();
    PmiReference attachment;
    std::vector<PmiReference> references;
    CollectReferences(attachment, references, gtol->GetReferences());
    if (!WantsSemantic()) {
        return;
    }
    const UTF8String calloutId = callout->Id();
    DimensionLink link;
    std::unique_ptr<PMI::GeometricTolerance> made =
        CreateGeometricTolerance(localId, gtol, *callout, references, link);
    // A refused tolerance leaves no link: Finish would otherwise retarget the
    // object that holds its id.
    if (made && store.Register(calloutId, std::move(made)) != nullptr) {
        if (link.listed) {
            DimensionGtolList().push_back(DimensionGtol{gtol, localId});
        }
        if (!link.dimensionLocalId.empty()) {
            // An existing entry is left alone, so the dimension stays tied to its first tolerance:
            // if T1 and then T2 name the same dimension, the map still gives T1, whose callout
            // both share.
            DimensionIdToGtolIdMap().emplace(link.dimensionLocalId, localId);
        }
    }
}

PROEAnnotationCallout* PROEAnnotationConverter::FindGroupCallout(xrchandle<KGtolerance> gtol) {
    // A group is sought only through the last annotation, so another kind of annotation in between
    // ends the chain.
    const xrchandle<KGtolerance> last = xrchandle_cast<KGtolerance>(LastAnnotation());
    if (!last) {
        AssertOption::IsAssertEnabled();
        return nullptr;
    }
    // One equal key is enough: (5, 7) joins (5, 9), but not (6, 9).
    const bool together = gtol->GetGroupKey() == last->GetGroupKey() ||
                          gtol->GetSecondGroupKey() == last->GetSecondGroupKey();
    gtol.release();
    if (!together) {
        AssertOption::IsAssertEnabled();
        return nullptr;
    }
    // A joined tolerance is recorded under its group's callout, so a chain of three, each attached
    // to the one before, ends in a single callout.
    return RecordedCallout(*this, AnnotationId(last).localId);
}

std::unique_ptr<PMI::GeometricTolerance> PROEAnnotationConverter::CreateGeometricTolerance(
    const UTF8String& localId, xrchandle<KGtolerance> gtol, PROEAnnotationCallout& callout,
    const std::vector<PmiReference>& references, DimensionLink& link) {
    std::unique_ptr<PMI::GeometricTolerance> made =
        NewGeometricTolerance(gtol->GetCharacteristic());
    if (!made) {
        return nullptr;
    }
    // The local id is what ResolveDimensionTolerances later uses to find the object in the store.
    made->SetId(localId);
    const std::int32_t kind = gtol->GetAttachmentKind();
    if (IsDimensionAttachment(kind)) {
        // Listed even when the owner is not a dimension; then the link id stays empty and no
        // dimension entry is made.
        link.listed = true;
        if (const xrchandle<KAnnotation> dimension = OwningDimension(gtol)) {
            link.dimensionLocalId = AnnotationId(dimension).localId;
        }
    } else if (!references.empty()) {
        // Only the first reference decides the target. If no shape aspect comes of it, the
        // tolerance is still returned, without a target.
        if (const PMI::ShapeAspect* target = ShapeAspectFor(references.front(), callout.Id())) {
            made->SetTolerancedId(PMI::GeometricToleranceTargetId(target));
        } else {
            AssertOption::IsAssertEnabled();
        }
    }
    return made;
}

// Has to run after the dimensions have been registered, because it finds them in the store by
// local id. A dimension that is not there leaves its tolerance without a target and raises no
// assertion.
void PROEAnnotationConverter::ResolveDimensionTolerances() {
    PmiStore* store = ScopeData().ExistingPmiStore();
    if (DimensionGtolList().empty() || store == nullptr) {
        return;
    }
    for (const DimensionGtol& entry : DimensionGtolList()) {
        // The cast gives null both for an unknown id and for an object of another class, and such
        // entries are passed over.
        auto* tolerance = dynamic_cast<PMI::GeometricTolerance*>(store->QueryObject(entry.localId));
        if (tolerance == nullptr) {
            continue;
        }
        const std::int32_t kind = entry.gtol->GetAttachmentKind();
        if (kind != PROECodes::kGtolAttachedToDimension &&
            kind != PROECodes::kGtolOwnFrameOnDimension) {
            AssertOption::IsAssertEnabled();
            continue;
        }
        const xrchandle<KAnnotation> dimension = OwningDimension(entry.gtol);
        if (!dimension) {
            continue;
        }
        PMI::PMIBase* target = store->QueryObject(AnnotationId(dimension).localId);
        // The target id is built from the concrete class, so location and size are tried in turn;
        // a null or any other object matches neither.
        if (const auto* location = dynamic_cast<const PMI::DimensionalLocation*>(target)) {
            tolerance->SetTolerancedId(PMI::GeometricToleranceTargetId(location));
        } else if (const auto* size = dynamic_cast<const PMI::DimensionalSize*>(target)) {
            tolerance->SetTolerancedId(PMI::GeometricToleranceTargetId(size));
        }
    }
}

} // namespace ZEF
