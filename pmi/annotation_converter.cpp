/*
 * Walks the model's annotation list once and turns notes, geometric tolerances and dimensions into
 * PMI of the part. Convert lends the pass to the scope data, collects the datum tags, converts the
 * elements in list order and leaves the links between them to Finish. The ids of an annotation are
 * cached by its pointer, and the check for repeated annotations relies on them. The last
 * annotation is state carried from one element to the next, so the order of the list matters.
 */
#include "pmi/annotation_converter.h"

#include "document/part.h"
#include "pmi/annotation_callout.h"
#include "pmi/part_scope_data.h"
#include "producer/model_items.h"
#include "producer/pass_context.h"
#include "zef/util.h"

namespace ZEF {

namespace {

// Element types of the annotation list.
constexpr std::int32_t kNoteElement = 1;
constexpr std::int32_t kToleranceElement = 3;
constexpr std::int32_t kDimensionElement = 5;
// The source id of an element that repeats another's annotation.
constexpr std::int32_t kRepeatedSource = -1;

// Lends the pass to the scope data for as long as it lives.
class PassLoan {
public:
    // The destructor takes the pass back on each way out of the scope, exceptions included. It
    // sets null rather than the earlier pass, so loans on one scope must not be nested.
    PassLoan(PROEPartScopeData& scope, PROEPassContext& pass) : scope_(scope) {
        scope_.SetPass(&pass);
    }
    ~PassLoan() { scope_.SetPass(nullptr); }
    PassLoan(const PassLoan&) = delete;
    PassLoan& operator=(const PassLoan&) = delete;

private:
    PROEPartScopeData& scope_;
};

} // namespace

PROEAnnotationConverter::PROEAnnotationConverter(xrchandle<KWModel> model, PROEPart& part,
                                                 PROEPassContext& pass)
    : model_(std::move(model)), part_(part), visual_(pass.VisualPmiRequested()),
      semantic_(pass.SemanticPmiRequested()), pass_(pass) {}

PROEAnnotationConverter::~PROEAnnotationConverter() = default;

PROEPartScopeData& PROEAnnotationConverter::ScopeData() const {
    // The part must already have its scope data; there is no check for null.
    return *part_.ScopeData();
}

void PROEAnnotationConverter::Convert() {
    if (!model_)
        return;
    // Declared ahead of all the work, so the pass stays available until Finish has returned.
    const PassLoan loan(ScopeData(), pass_);
    const xrchandle<KList> elements = model_->GetAnnotationElements();
    if (!elements)
        return;
    // Must come before the loop, so that the tags are known when the elements are converted.
    CollectDatumTags();
    const std::int32_t count = elements->GetCount();
    for (std::int32_t i = 0; i < count; ++i)
        ConvertElement(elements->GetItem(i));
    Finish();
}

void PROEAnnotationConverter::ConvertElement(const xrchandle<xobject>& item) {
    const xrchandle<KAnnotationElement> element = xrchandle_cast<KAnnotationElement>(item);
    if (!element) {
        AssertOption::IsAssertEnabled();
        return;
    }
    // The early returns for excluded or empty elements leave the last annotation as it was: a
    // tolerance stays the last one across an excluded element that follows it.
    if (element->IsExcluded() != 0)
        return;
    const std::int32_t type = element->GetType();
    const std::int32_t sourceId = element->GetSourceId();
    if (!element->HasAnnotation())
        return;
    const xrchandle<KAnnotation> annotation = element->GetAnnotation();
    switch (type) {
    case kNoteElement: {
        xrchandle<KDNote> note = xrchandle_cast<KDNote>(annotation);
        if (!note)
            return;
        ConvertNote(std::move(note));
        SetLastAnnotation(xrchandle<KAnnotation>());
        return;
    }
    case kToleranceElement: {
        xrchandle<KGtolerance> gtol = xrchandle_cast<KGtolerance>(annotation);
        if (!gtol)
            return;
        // The repeat mark alone is not enough to skip: a marked element whose annotation has not
        // been converted yet is still converted. A skipped one does not change the last
        // annotation.
        if (sourceId == kRepeatedSource && IsAlreadyConverted(annotation))
            return;
        ConvertGeometricTolerance(gtol);
        // Only a tolerance is remembered; notes, dimensions and other types clear the memory. It
        // is set after the conversion, which therefore still sees the previous value.
        SetLastAnnotation(annotation);
        return;
    }
    case kDimensionElement: {
        xrchandle<KDimension> dimension = xrchandle_cast<KDimension>(annotation);
        if (!dimension)
            return;
        if (sourceId == kRepeatedSource && IsAlreadyConverted(annotation))
            return;
        ConvertDimension(std::move(dimension));
        SetLastAnnotation(xrchandle<KAnnotation>());
        return;
    }
    default:
        SetLastAnnotation(xrchandle<KAnnotation>());
        return;
    }
}

void PROEAnnotationConverter::Finish() {
    ResolveDimensionTolerances();
    ResolveDatumReferences();
    // Tolerances are grouped by callout, so each callout gets one visual build from its whole
    // group.
    for (const auto& [calloutId, gtols] : gtolGroups_)
        BuildVisualGeometricTolerance(calloutId, gtols);
}

PROEAnnotationConverter::AnnotationIds
PROEAnnotationConverter::MakeIds(const xrchandle<KAnnotation>& annotation) {
    AnnotationIds ids;
    ScopeData().AnnotationIdFor(ids.localId, ids.label, annotation);
    // The empty third segment gives a two-part id: part "p1" and local id "a|b" make "p1|a%7Cb".
    ids.objectId = ObjectIdUtil::ComposeTripleSegmentId(part_.Id(), ids.localId, UTF8String());
    return ids;
}

// Makes the ids on first request and returns the cached ones afterwards, as long as the handle
// yields the same pointer.
const PROEAnnotationConverter::AnnotationIds&
PROEAnnotationConverter::AnnotationId(const xrchandle<KAnnotation>& annotation) {
    const auto found = ids_.find(annotation.get());
    if (found != ids_.end())
        return found->second;
    return ids_[annotation.get()] = MakeIds(annotation);
}

PROEAnnotationCallout*
PROEAnnotationConverter::CreateCallout(const xrchandle<KAnnotation>& annotation,
                                       UTF8String& localId) {
    // Makes fresh ids and overwrites any cached entry, so that a later AnnotationId gives the ids
    // this callout carries.
    const AnnotationIds& ids = ids_[annotation.get()] = MakeIds(annotation);
    localId = ids.localId;
    auto* callout = new PROEAnnotationCallout(ids.objectId, ids.label, &ScopeData());
    // The callout is already a child of the part when the caller receives the pointer to fill it
    // in.
    part_.AddChild(callout);
    return callout;
}

bool PROEAnnotationConverter::IsAlreadyConverted(const xrchandle<KAnnotation>& annotation) {
    const AnnotationIds& ids = AnnotationId(annotation);
    // Either sign is enough: the collector knows the object id, or a callout is recorded for the
    // local id.
    return pass_.Collector().QueryObject(ids.objectId) != nullptr ||
           calloutOfLocalId_.count(ids.localId) != 0;
}

// Returns the text angle and gives the callout its plane id. Without a plane, or when its
// coordinate system yields no transform, the angle is 0 and the callout gets no plane id.
double PROEAnnotationConverter::AnnotationPlane(xrchandle<KAnnotationPlane> plane,
                                                PROEAnnotationCallout& callout) {
    if (!plane)
        return 0.0;
    Transf frame;
    if (!PROEUtil::CsysTransform(frame, plane->GetCsys()))
        return 0.0;
    // Must be read before the plane handle is moved away below.
    const double angle = plane->GetTextAngle();
    UTF8String planeId;
    ScopeData().AnnotationPlaneId(planeId, std::move(plane), part_);
    callout.SetAnnotationPlaneId(planeId);
    return angle;
}

void PROEAnnotationConverter::SetLastAnnotation(const xrchandle<KAnnotation>& annotation) {
    if (annotation != lastAnnotation_)
        lastAnnotation_ = annotation;
}

} // namespace ZEF
