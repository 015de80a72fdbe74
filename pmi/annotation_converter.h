// PROEAnnotationConverter: turns the annotations of one part's model into
// annotation callouts of the part and, when the host asked for them, into
// semantic and visual PMI in the part's PMI store. One converter per part
// build: constructed, Convert once, destroyed; what it made stays with the
// part and the collector.
//
// The conversion of each kind of annotation is a member of its own file:
// notes (pmi/notes.cpp), references, shape aspects and leaders
// (pmi/annotation_references.cpp), dimensions (pmi/dimensions.cpp), tolerances
// (pmi/geometric_tolerances.cpp), their frames (pmi/frames.cpp) and the datum tags
// (pmi/datum_conversion.cpp). Toolkit errors are not caught: they leave Convert with everything
// made until then handed over and nothing held.
#pragma once

#include "granite/granite.h"
#include "pmi/datum_tags.h"
#include "pmi/pmi_reference.h"
#include "zef/pmi3da_extension_data.h"
#include "zef/strings.h"

#include <list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace ZEF {

class PROEAnnotationCallout;
class PROEPart;
class PROEPartScopeData;
class PROEPassContext;

class PROEAnnotationConverter {
public:
    // The three ids of a converted annotation.
    struct AnnotationIds {
        UTF8String objectId; // the id of its callout
        UTF16String label;
        UTF8String localId; // also the id of its semantic PMI object
    };
    // A tolerance attached to a dimension (kinds 0, 3, 4), with its local id.
    struct DimensionGtol {
        xrchandle<KGtolerance> gtol;
        UTF8String localId;
    };

    // Takes the model over; the flags come from the pass.
    PROEAnnotationConverter(xrchandle<KWModel> model, PROEPart& part, PROEPassContext& pass);
    ~PROEAnnotationConverter();
    PROEAnnotationConverter(const PROEAnnotationConverter&) = delete;
    PROEAnnotationConverter& operator=(const PROEAnnotationConverter&) = delete;

    // The main loop over the model's annotation elements, then the
    // finishing passes. The part's scope data has the pass lent for the
    // length of the call.
    void Convert();

    // The recorded ids of the annotation; made and recorded when it has none.
    const AnnotationIds& AnnotationId(const xrchandle<KAnnotation>& annotation);
    // New ids for the annotation (recorded), and its callout, made a child of
    // the part at once. Answers the callout (now the collector's).
    PROEAnnotationCallout* CreateCallout(const xrchandle<KAnnotation>& annotation,
                                         UTF8String& localId);
    // Whether the annotation's callout exists already: its object id is in
    // the collector, or its local id has a callout recorded.
    bool IsAlreadyConverted(const xrchandle<KAnnotation>& annotation);
    // Sets the callout's plane (when the plane has a usable coordinate
    // system) and answers the plane's text angle; 0.0 without one.
    double AnnotationPlane(xrchandle<KAnnotationPlane> plane, PROEAnnotationCallout& callout);
    void SetLastAnnotation(const xrchandle<KAnnotation>& annotation);
    // The finishing passes: dimension tolerances, datum references, the
    // frames of the tolerance groups in key order.
    void Finish();

    // ---- Notes (pmi/notes.cpp)
    void ConvertNote(xrchandle<KDNote> note);

    // ---- References, shape aspects, leaders (pmi/annotation_references.cpp)
    // The shared shape aspect of the reference's entity, filed under `owner`
    // the first time; null without an entity, without a store, when the
    // entity resolves to no object or its registration is refused.
    PMI3DAExtensionData::ShapeAspect* ShapeAspectFor(const PmiReference& reference,
                                                     const UTF8String& owner);
    // The shape aspect that stands for the usable references (type neither 8
    // nor 9, with an entity): the one's own, or a composite of all; null for
    // none.
    PMI3DAExtensionData::ShapeAspect* TargetShapeAspect(const std::vector<PmiReference>& references,
                                                        const UTF8String& owner);

    // ---- Dimensions, tolerances, frames and datum tags (their own files)
    void CollectDatumTags();
    void ConvertDimension(xrchandle<KDimension> dimension);
    void ConvertGeometricTolerance(xrchandle<KGtolerance> gtol);
    // ---- Tolerances (pmi/geometric_tolerances.cpp)
    // The callout of the tolerance converted last, when the tolerance joins
    // it by either group key; null (the assertion hook consulted) otherwise.
    PROEAnnotationCallout* FindGroupCallout(xrchandle<KGtolerance> gtol);
    // What a tolerance's semantic object adds to the dimension links once
    // the store has accepted it.
    struct DimensionLink {
        bool listed = false;         // kinds 0, 3, 4: an entry of DimensionGtolList
        UTF8String dimensionLocalId; // the owning dimension's local id; empty for none
    };
    // The tolerance's semantic object (null for a characteristic outside 1
    // to 14), with its id and, for kinds other than 0, 3 and 4, its
    // toleranced shape aspect; `link` says what the caller records after
    // the store accepted it.
    std::unique_ptr<PMI3DAExtensionData::GeometricTolerance>
    CreateGeometricTolerance(const UTF8String& localId, xrchandle<KGtolerance> gtol,
                             PROEAnnotationCallout& callout,
                             const std::vector<PmiReference>& references, DimensionLink& link);
    void ResolveDimensionTolerances();
    void ResolveDatumReferences();
    void BuildVisualGeometricTolerance(const UTF8String& calloutId,
                                       const std::vector<xrchandle<KGtolerance>>& gtols);
    // ---- Datum tags (pmi/datum_conversion.cpp)
    // Records the datum references (or, for a tolerance with a text, the
    // datum texts) of the list, and converts what they name.
    void ResolveDatumReferenceList(xrchandle<KList> references);
    void ResolveDatumTexts(xrchandle<KTextList> texts);
    void RegisterDatumReference(const DatumReferenceRecord& reference);
    // The record's callout with its datum feature, datum and visual datum;
    // nothing for a record converted before.
    void ConvertDatumTag(DatumTagRecord& record);
    // ---- Frames (pmi/frames.cpp)
    // The rows of tolerance `gtol` in its group's frame; `first` is the
    // group's first tolerance, empty for the first itself.
    std::unique_ptr<PMI3DAExtensionData::CompositeFrameRow>
    BuildCompositeFrameRow(const xrchandle<KGtolerance>& gtol, const xrchandle<KGtolerance>& first);
    std::unique_ptr<PMI3DAExtensionData::SingleFrameRow>
    BuildSingleFrameRow(const xrchandle<KGtolerance>& gtol, const xrchandle<KGtolerance>& first,
                        std::int32_t n);

    // What the kinds' steps share.
    PROEPart& Part() const { return part_; }
    PROEPartScopeData& ScopeData() const;
    PROEPassContext& Pass() const { return pass_; }
    const xrchandle<KWModel>& Model() const { return model_; }
    bool WantsVisual() const { return visual_; }
    bool WantsSemantic() const { return semantic_; }
    std::list<DimensionGtol>& DimensionGtolList() { return dimensionGtols_; }
    const xrchandle<KAnnotation>& LastAnnotation() const { return lastAnnotation_; }
    std::map<UTF8String, UTF8String>& AnnotationIdToCalloutIdMap() { return calloutOfLocalId_; }
    std::map<UTF8String, std::vector<xrchandle<KGtolerance>>>& CalloutIdToGtolGroupMap() {
        return gtolGroups_;
    }
    std::map<UTF8String, UTF8String>& DimensionIdToGtolIdMap() { return gtolOfDimension_; }
    DatumTagRegistry& DatumTags() { return datumTags_; }

private:
    AnnotationIds MakeIds(const xrchandle<KAnnotation>& annotation);
    void ConvertElement(const xrchandle<xobject>& item);

    xrchandle<KWModel> model_;
    PROEPart& part_;
    bool visual_;
    bool semantic_;
    std::list<DimensionGtol> dimensionGtols_;
    xrchandle<KAnnotation> lastAnnotation_;
    std::map<UTF8String, UTF8String> calloutOfLocalId_;
    std::map<UTF8String, std::vector<xrchandle<KGtolerance>>> gtolGroups_;
    std::map<UTF8String, UTF8String> gtolOfDimension_;
    DatumTagRegistry datumTags_;
    // The ids last made for each annotation, by the toolkit object (the
    // stand-in and the toolkit answer one object per annotation).
    std::map<const xobject*, AnnotationIds> ids_;
    PROEPassContext& pass_;
};

// Reads the annotation's references: the last one of type 8 replaces
// `attachment`, the others are appended to `references` in order. Nothing
// for an empty list handle; empty items are skipped. The list is released.
void CollectReferences(PmiReference& attachment, std::vector<PmiReference>& references,
                       xrchandle<KList> list);
// MakeShapeAspectId of the reference's key.
UTF8String ShapeAspectIdOfReference(const PmiReference& reference);
// One leader per reference, from its position to the attachment's, when
// there is an attachment (type 8) and any reference.
void AddLeaders(PMI3DAExtensionData::VisualPMI& visual, const PmiReference& attachment,
                const std::vector<PmiReference>& references);

} // namespace ZEF
