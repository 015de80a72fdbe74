// Annotations, their elements, references and planes.
#include "builder.h"
#include "rtti.h"
#include "state.h"

// Answers queries on a model's annotations from fields that Builder::buildAnnotations fills out of
// a ModelDesc. Building first creates the annotations and stores them by id, then links tolerances
// to their owners, and last makes the list of annotation elements that refer to them. The later
// steps look objects up by id, so they have to follow the first. After that the getters shown here
// change none of those fields. A part that the description leaves out stays an empty reference,
// which keeps it apart from a part that is present with nothing in it.
GRANITE_DEFINE_CLASS(KTextList, xobject)
GRANITE_DEFINE_CLASS(KReference, xobject)
GRANITE_DEFINE_CLASS(KAnnotationPlane, xobject)
GRANITE_DEFINE_CLASS(KDatumReference, xobject)
GRANITE_DEFINE_CLASS(KAnnotation, xobject)
GRANITE_DEFINE_CLASS(KDNote, KAnnotation)
GRANITE_DEFINE_CLASS(KDimension, KAnnotation)
GRANITE_DEFINE_CLASS(KGtolerance, KAnnotation)
GRANITE_DEFINE_CLASS(KGtoleranceRow, xobject)
GRANITE_DEFINE_CLASS(KAnnotationElement, xobject)

std::int32_t KTextList::GetCount() const {
    GRANITE_QUERY("GetCount");
    return static_cast<std::int32_t>(m_texts.size());
}

xstring KTextList::GetItem(std::int32_t index) const {
    GRANITE_QUERY("GetItem");
    // The size is made signed for the comparison, so a negative index is caught by the first test
    // and an index equal to the count by the second: with 3 texts, 0 to 2 pass while -1 and 3
    // raise the index error. The element access below has no check of its own and depends on raise
    // not returning.
    if (index < 0 || index >= static_cast<std::int32_t>(m_texts.size()))
        granite::detail::raise(granite::detail::makeError(true, gstub::kIndexErrorNumber, true));
    return m_texts[static_cast<std::size_t>(index)];
}

std::uint32_t KReference::GetReferenceType() const {
    GRANITE_QUERY("GetReferenceType");
    return m_type;
}
std::int32_t KReference::GetReferencedId() const {
    GRANITE_QUERY("GetReferencedId");
    return m_entity;
}
xrchandle<KIntList> KReference::GetReferencePath() const {
    GRANITE_QUERY("GetReferencePath");
    return m_path.handle();
}
xrchandle<KPoint3D> KReference::GetPosition() const {
    GRANITE_QUERY("GetPosition");
    return m_position.handle();
}
xrchandle<KVector3D> KReference::GetDirection() const {
    GRANITE_QUERY("GetDirection");
    return m_direction.handle();
}

xrchandle<KCsys> KAnnotationPlane::GetCsys() const {
    GRANITE_QUERY("GetCsys");
    return m_csys.handle();
}
double KAnnotationPlane::GetTextAngle() const {
    GRANITE_QUERY("GetTextAngle");
    return m_textAngle;
}
std::int32_t KAnnotationPlane::GetReferencedEntityId() const {
    GRANITE_QUERY("GetReferencedEntityId");
    return m_entity;
}
xrchandle<KIntList> KAnnotationPlane::GetReferencePath() const {
    GRANITE_QUERY("GetReferencePath");
    return m_path.handle();
}

std::uint32_t KDatumReference::GetReferenceType() const {
    GRANITE_QUERY("GetReferenceType");
    return m_type;
}
std::int32_t KDatumReference::GetReferencedId() const {
    GRANITE_QUERY("GetReferencedId");
    return m_entity;
}
std::int32_t KDatumReference::GetModifier() const {
    GRANITE_QUERY("GetModifier");
    return m_modifier;
}

xrchandle<KList> KAnnotation::GetReferences() const {
    GRANITE_QUERY("GetReferences");
    return m_references.handle();
}
xrchandle<KAnnotationPlane> KAnnotation::GetAnnotationPlane() const {
    GRANITE_QUERY("GetAnnotationPlane");
    return m_plane.handle();
}
xstring KAnnotation::GetName() const {
    GRANITE_QUERY("GetName");
    return m_name;
}

xrchandle<KTextList> KDNote::GetTextLines() const {
    GRANITE_QUERY("GetTextLines");
    return m_lines.handle();
}

std::int32_t KDimension::GetType() const {
    GRANITE_QUERY("GetType");
    return m_type;
}
bool KDimension::HasReferences() const {
    GRANITE_QUERY("HasReferences");
    return m_hasReferences;
}
bool KDimension::IsFractional() const {
    GRANITE_QUERY("IsFractional");
    return m_fractional;
}
std::int32_t KDimension::GetDecimalPlaces() const {
    GRANITE_QUERY("GetDecimalPlaces");
    return m_places;
}
std::int32_t KDimension::GetDenominator() const {
    GRANITE_QUERY("GetDenominator");
    return m_denominator;
}
double KDimension::GetOverrideValue() const {
    GRANITE_QUERY("GetOverrideValue");
    return m_override;
}
double KDimension::GetValue() const {
    GRANITE_QUERY("GetValue");
    return m_value;
}

std::int32_t KGtolerance::GetAttachmentKind() const {
    GRANITE_QUERY("GetAttachmentKind");
    return m_attachment;
}
bool KGtolerance::HasOwner() const {
    GRANITE_QUERY("HasOwner");
    // Tests the same reference that GetOwner hands out. It is set in the second pass of
    // buildAnnotations, and only for a tolerance whose description names an owner.
    return bool(m_owner);
}
xrchandle<KAnnotation> KGtolerance::GetOwner() const {
    GRANITE_QUERY("GetOwner");
    return m_owner.handle();
}
std::int32_t KGtolerance::GetGroupKey() const {
    GRANITE_QUERY("GetGroupKey");
    return m_groupKey;
}
std::int32_t KGtolerance::GetSecondGroupKey() const {
    GRANITE_QUERY("GetSecondGroupKey");
    return m_secondGroupKey;
}
std::int32_t KGtolerance::GetCharacteristic() const {
    GRANITE_QUERY("GetCharacteristic");
    return m_characteristic;
}

namespace {

// Bounds test for the fixed value arrays of a tolerance. Callers put it first in their conditions,
// so that a negative or too large index is rejected before an array is touched.
bool IsValueSlot(std::int32_t index) {
    return index >= 0 && index < KGtolerance::kValueSlots;
}

} // namespace

xstring KGtolerance::GetText() const {
    GRANITE_QUERY("GetText");
    return m_text;
}
xrchandle<KTextList> KGtolerance::GetRowTexts() const {
    GRANITE_QUERY("GetRowTexts");
    return m_rowTexts.handle();
}
xrchandle<KTextList> KGtolerance::GetPrimaryDatumTexts() const {
    GRANITE_QUERY("GetPrimaryDatumTexts");
    // Slot 0 is the primary datum, 1 the secondary and 2 the tertiary; m_datumTexts and
    // m_datumRefs use the same numbering. A slot without texts in the description has no list at
    // all, not a list of count 0.
    return m_datumTexts[0].handle();
}
xrchandle<KTextList> KGtolerance::GetSecondaryDatumTexts() const {
    GRANITE_QUERY("GetSecondaryDatumTexts");
    return m_datumTexts[1].handle();
}
xrchandle<KTextList> KGtolerance::GetTertiaryDatumTexts() const {
    GRANITE_QUERY("GetTertiaryDatumTexts");
    return m_datumTexts[2].handle();
}
xstring KGtolerance::GetExtraText() const {
    GRANITE_QUERY("GetExtraText");
    return m_extraText;
}
bool KGtolerance::HasValue(std::int32_t index) const {
    GRANITE_QUERY("HasValue");
    // Unlike KTextList::GetItem, an index out of range is no error here: it is answered like a
    // slot without a value.
    return IsValueSlot(index) && m_hasValue[index];
}
double KGtolerance::GetValue(std::int32_t index) const {
    GRANITE_QUERY("GetValue");
    // Gives 0.0 both for a slot that is out of range or unset and for a stored value of 0.0, so
    // callers that need the difference have to ask HasValue first.
    return IsValueSlot(index) && m_hasValue[index] ? m_values[index] : 0.0;
}
std::int32_t KGtolerance::GetDecimalPlaces(std::int32_t index) const {
    GRANITE_QUERY("GetDecimalPlaces");
    // Follows the same rule as GetValue: 0 stands for no value as well as for a value with no
    // decimal places.
    return IsValueSlot(index) && m_hasValue[index] ? m_places[index] : 0;
}
std::int32_t KGtolerance::GetMaterialCondition() const {
    GRANITE_QUERY("GetMaterialCondition");
    return m_materialCondition;
}
std::int32_t KGtolerance::GetZoneModifier() const {
    GRANITE_QUERY("GetZoneModifier");
    return m_zoneModifier;
}
std::int32_t KGtolerance::GetProjectionKind() const {
    GRANITE_QUERY("GetProjectionKind");
    return m_projectionKind;
}
bool KGtolerance::IsComposite() const {
    GRANITE_QUERY("IsComposite");
    return m_composite;
}
xrchandle<KGtoleranceRow> KGtolerance::GetSecondRow() const {
    GRANITE_QUERY("GetSecondRow");
    // buildAnnotations creates this row object without filling in any field, so what a caller
    // learns from it is whether a second row exists.
    return m_secondRow.handle();
}

xrchandle<KList> KGtolerance::GetPrimaryDatumReferences() const {
    GRANITE_QUERY("GetPrimaryDatumReferences");
    // The references are described separately from the texts of the same datum, so one of the two
    // lists may be present without the other.
    return m_datumRefs[0].handle();
}
xrchandle<KList> KGtolerance::GetSecondaryDatumReferences() const {
    GRANITE_QUERY("GetSecondaryDatumReferences");
    return m_datumRefs[1].handle();
}
xrchandle<KList> KGtolerance::GetTertiaryDatumReferences() const {
    GRANITE_QUERY("GetTertiaryDatumReferences");
    return m_datumRefs[2].handle();
}

std::int32_t KAnnotationElement::IsExcluded() const {
    GRANITE_QUERY("IsExcluded");
    // Returned as the integer that the description holds, with no reduction to true or false.
    return m_excluded;
}
std::int32_t KAnnotationElement::GetSourceId() const {
    GRANITE_QUERY("GetSourceId");
    return m_sourceId;
}
std::int32_t KAnnotationElement::GetType() const {
    GRANITE_QUERY("GetType");
    return m_type;
}
bool KAnnotationElement::HasAnnotation() const {
    GRANITE_QUERY("HasAnnotation");
    return bool(m_annotation);
}
xrchandle<KAnnotation> KAnnotationElement::GetAnnotation() const {
    GRANITE_QUERY("GetAnnotation");
    return m_annotation.handle();
}

xrchandle<KList> KWModel::GetAnnotationElements() const {
    GRANITE_QUERY("GetAnnotationElements");
    // Entries of this list may be empty, or plain items instead of annotation elements, so callers
    // have to check and cast each one.
    return items().annotationElements.handle();
}

namespace granite {
namespace detail {

namespace {

// An absent triple gives an empty reference and not a point at 0,0,0, which would look like a real
// position.
iref<KPoint3D> newPoint(const TripleDesc& t) {
    return t.present ? iref<KPoint3D>(Builder::create<KPoint3D>(t.xyz[0], t.xyz[1], t.xyz[2]))
                     : iref<KPoint3D>();
}

// As with newPoint, absence is kept apart from a real value: a missing direction does not turn
// into a zero vector.
iref<KVector3D> newVector(const TripleDesc& t) {
    return t.present ? iref<KVector3D>(Builder::create<KVector3D>(t.xyz[0], t.xyz[1], t.xyz[2]))
                     : iref<KVector3D>();
}

// The flag decides, not the length of the path. A path that is present but empty gives a list of
// count 0, while an absent one gives no list.
iref<KIntList> newPath(bool present, const std::vector<std::int32_t>& path) {
    return present ? iref<KIntList>(Builder::newIntList(path)) : iref<KIntList>();
}

} // namespace

// Works in three passes over the description: create and store the annotations, link the owners,
// build the element list. It writes items.annotations and items.annotationElements and reads
// nothing else from items, so buildItems can call it before bodies and curves exist.
void Builder::buildAnnotations(const ModelDesc& desc, ModelItems& items) {
    // Copies the texts, so the list does not depend on the description. It is called only when the
    // matching flag is set, which leaves an absent list as an empty reference.
    const auto newTextList = [](const std::vector<xstring>& texts) {
        KTextList* list = create<KTextList>();
        list->m_texts = texts;
        return iref<KTextList>(list);
    };
    for (const AnnotationDesc& ad : desc.annotations) {
        // Set by the case that matches the kind and dereferenced right after the switch, so a new
        // kind needs a case of its own here.
        KAnnotation* annotation = nullptr;
        switch (ad.kind) {
        case AnnotationKind::Note: {
            KDNote* note = create<KDNote>();
            // A note flagged as having lines gets a list even when there are none, and GetCount
            // then answers 0.
            if (ad.hasLines) {
                KTextList* lines = create<KTextList>();
                lines->m_texts = ad.lines;
                note->m_lines = iref<KTextList>(lines);
            }
            annotation = note;
            break;
        }
        case AnnotationKind::Dimension: {
            KDimension* dimension = create<KDimension>();
            // The dimension's fields are copied as described. Decimal places and denominator are
            // both kept whatever the fractional flag says, so readers have to consult IsFractional
            // to choose between them.
            dimension->m_type = ad.dimType;
            dimension->m_hasReferences = ad.dimHasReferences;
            dimension->m_fractional = ad.fractional;
            dimension->m_places = ad.places;
            dimension->m_denominator = ad.denominator;
            dimension->m_override = ad.overrideValue;
            dimension->m_value = ad.value;
            annotation = dimension;
            break;
        }
        case AnnotationKind::Gtol: {
            KGtolerance* gtol = create<KGtolerance>();
            for (int k = 0; k < 3; ++k) {
                // Skipping leaves this slot's reference empty. A slot that is flagged but has no
                // entries goes on and gets an empty list.
                if (!ad.hasDatumRefs[k])
                    continue;
                std::vector<iref<xobject>> refs;
                for (const DatumRefDesc& dd : ad.datumRefs[k]) {
                    KDatumReference* ref = create<KDatumReference>();
                    ref->m_type = dd.type;
                    ref->m_entity = dd.entity;
                    ref->m_modifier = dd.modifier;
                    // The vector takes its reference as soon as the object is filled, before the
                    // next one is created.
                    refs.emplace_back(ref);
                }
                gtol->m_datumRefs[k] = iref<KList>(newList(std::move(refs)));
            }
            gtol->m_attachment = ad.attachment;
            gtol->m_groupKey = ad.groupKey;
            gtol->m_secondGroupKey = ad.secondGroupKey;
            gtol->m_characteristic = ad.characteristic;
            gtol->m_text = ad.text;
            gtol->m_extraText = ad.extraText;
            if (ad.hasRowTexts)
                gtol->m_rowTexts = newTextList(ad.rowTexts);
            for (int k = 0; k < 3; ++k) {
                if (ad.hasDatumTexts[k])
                    gtol->m_datumTexts[k] = newTextList(ad.datumTexts[k]);
            }
            // Entries are sparse and their index is used directly as the array position, so it
            // must lie in 0 to kValueSlots - 1. A single entry for index 1 with value 0.05 and 2
            // places makes HasValue(1) true and GetDecimalPlaces(1) 2, while slot 0 still reports
            // no value.
            for (const auto& [index, value] : ad.values) {
                gtol->m_hasValue[index] = true;
                gtol->m_values[index] = value.value;
                gtol->m_places[index] = value.places;
            }
            gtol->m_materialCondition = ad.materialCondition;
            gtol->m_zoneModifier = ad.zoneModifier;
            gtol->m_projectionKind = ad.projectionKind;
            gtol->m_composite = ad.composite;
            if (ad.secondRow)
                gtol->m_secondRow = iref<KGtoleranceRow>(create<KGtoleranceRow>());
            annotation = gtol;
            break;
        }
        case AnnotationKind::Other:
            // An annotation of another kind is an object of the base class: it keeps its name,
            // references and plane, and casts to the derived classes give null.
            annotation = create<KAnnotation>();
            break;
        }
        // Holds the object while the parts common to all kinds are added through the raw pointer,
        // until the map takes its own reference at the end of the loop body.
        iref<KAnnotation> held(annotation);
        annotation->m_name = ad.name;
        if (ad.hasReferences) {
            std::vector<iref<xobject>> refs;
            for (const ReferenceDesc& rd : ad.references) {
                KReference* ref = create<KReference>();
                ref->m_type = rd.type;
                ref->m_entity = rd.entity;
                // Path, position and direction are independent of one another; each may be missing
                // without affecting the rest of the reference.
                ref->m_path = newPath(rd.hasPath, rd.path);
                ref->m_position = newPoint(rd.position);
                ref->m_direction = newVector(rd.direction);
                refs.emplace_back(ref);
            }
            annotation->m_references = iref<KList>(newList(std::move(refs)));
        }
        if (ad.hasPlane) {
            const AnnotationPlaneDesc& pd = ad.plane;
            KAnnotationPlane* plane = create<KAnnotationPlane>();
            plane->m_textAngle = pd.textAngle;
            plane->m_entity = pd.entity;
            plane->m_path = newPath(pd.hasPath, pd.path);
            // Without a coordinate system the plane object still exists and carries its angle,
            // entity and path.
            if (pd.hasCsys)
                plane->m_csys = newCsys(pd.origin, pd.zAxis, pd.xAxis);
            annotation->m_plane = iref<KAnnotationPlane>(plane);
        }
        // Storing by id is what lets owners and elements find the object later. If an id came
        // twice, the later annotation would replace the earlier one.
        items.annotations[ad.id] = held;
    }
    // Owners may come after the tolerances they own. The reader refuses an
    // owner that is a tolerance, so owners form no cycle.
    for (const AnnotationDesc& ad : desc.annotations) {
        // For example, tolerance 7 may name note 12 as its owner although 12 is described after
        // it; by now both are in the map. The static cast relies on the object under ad.id being
        // the one that the Gtol case made for this description, so ids have to be unique.
        if (ad.kind == AnnotationKind::Gtol && ad.hasOwner) {
            static_cast<KGtolerance*>(items.annotations[ad.id].get())->m_owner =
                items.annotations[ad.owner];
        }
    }
    // Returning here leaves the reference empty, which tells a model without an element list from
    // one whose list has no entries.
    if (!desc.hasAnnotationElements)
        return;
    std::vector<iref<xobject>> list;
    for (const AnnotationElementDesc& ed : desc.annotationElements) {
        // Null entries are kept as empty references, so that positions in the list match those in
        // the description.
        if (ed.null) {
            list.emplace_back();
            continue;
        }
        // Stands in the list for an entry that is not an annotation element: a plain item with id
        // 0 and kind 0. The list takes its own reference before the temporary returned by newItem
        // is gone at the end of the statement.
        if (!ed.element) {
            list.emplace_back(newItem(0, 0).get());
            continue;
        }
        KAnnotationElement* element = create<KAnnotationElement>();
        // Added to the list first, so the element is already held while its fields are filled.
        list.emplace_back(element);
        element->m_type = ed.type;
        element->m_sourceId = ed.sourceId;
        element->m_excluded = ed.excluded;
        // Shares the object created in the first pass, so an element and a tolerance's owner
        // reference can lead to the same annotation.
        if (ed.hasAnnotation)
            element->m_annotation = items.annotations[ed.annotation];
    }
    items.annotationElements = iref<KList>(newList(std::move(list)));
}

} // namespace detail
} // namespace granite
