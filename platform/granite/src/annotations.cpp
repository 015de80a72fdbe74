// Annotations, their elements, references and planes.
#include "builder.h"
#include "rtti.h"
#include "state.h"

GRANITE_DEFINE_CLASS(KTextList, xobject)
GRANITE_DEFINE_CLASS(KReference, xobject)
GRANITE_DEFINE_CLASS(KAnnotationPlane, xobject)
GRANITE_DEFINE_CLASS(KDatumReference, xobject)
GRANITE_DEFINE_CLASS(KAnnotation, xobject)
GRANITE_DEFINE_CLASS(KDNote, KAnnotation)
GRANITE_DEFINE_CLASS(KDimension, KAnnotation)
GRANITE_DEFINE_CLASS(KGtolerance, KAnnotation)
GRANITE_DEFINE_CLASS(KAnnotationElement, xobject)

std::int32_t KTextList::GetCount() const {
    GRANITE_QUERY("GetCount");
    return static_cast<std::int32_t>(m_texts.size());
}

xstring KTextList::GetItem(std::int32_t index) const {
    GRANITE_QUERY("GetItem");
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

xrchandle<KList> KGtolerance::GetPrimaryDatumReferences() const {
    GRANITE_QUERY("GetPrimaryDatumReferences");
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
    return items().annotationElements.handle();
}

namespace granite {
namespace detail {

namespace {

iref<KPoint3D> newPoint(const TripleDesc& t) {
    return t.present ? iref<KPoint3D>(Builder::create<KPoint3D>(t.xyz[0], t.xyz[1], t.xyz[2]))
                     : iref<KPoint3D>();
}

iref<KVector3D> newVector(const TripleDesc& t) {
    return t.present ? iref<KVector3D>(Builder::create<KVector3D>(t.xyz[0], t.xyz[1], t.xyz[2]))
                     : iref<KVector3D>();
}

iref<KIntList> newPath(bool present, const std::vector<std::int32_t>& path) {
    return present ? iref<KIntList>(Builder::newIntList(path)) : iref<KIntList>();
}

} // namespace

void Builder::buildAnnotations(const ModelDesc& desc, ModelItems& items) {
    for (const AnnotationDesc& ad : desc.annotations) {
        KAnnotation* annotation = nullptr;
        switch (ad.kind) {
        case AnnotationKind::Note: {
            KDNote* note = create<KDNote>();
            if (ad.hasLines) {
                KTextList* lines = create<KTextList>();
                lines->m_texts = ad.lines;
                note->m_lines = iref<KTextList>(lines);
            }
            annotation = note;
            break;
        }
        case AnnotationKind::Dimension:
            annotation = create<KDimension>();
            break;
        case AnnotationKind::Gtol: {
            KGtolerance* gtol = create<KGtolerance>();
            for (int k = 0; k < 3; ++k) {
                if (!ad.hasDatumRefs[k])
                    continue;
                std::vector<iref<xobject>> refs;
                for (const DatumRefDesc& dd : ad.datumRefs[k]) {
                    KDatumReference* ref = create<KDatumReference>();
                    ref->m_type = dd.type;
                    ref->m_entity = dd.entity;
                    ref->m_modifier = dd.modifier;
                    refs.emplace_back(ref);
                }
                gtol->m_datumRefs[k] = iref<KList>(newList(std::move(refs)));
            }
            annotation = gtol;
            break;
        }
        case AnnotationKind::Other:
            annotation = create<KAnnotation>();
            break;
        }
        iref<KAnnotation> held(annotation);
        annotation->m_name = ad.name;
        if (ad.hasReferences) {
            std::vector<iref<xobject>> refs;
            for (const ReferenceDesc& rd : ad.references) {
                KReference* ref = create<KReference>();
                ref->m_type = rd.type;
                ref->m_entity = rd.entity;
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
            if (pd.hasCsys)
                plane->m_csys = newCsys(pd.origin, pd.zAxis, pd.xAxis);
            annotation->m_plane = iref<KAnnotationPlane>(plane);
        }
        items.annotations[ad.id] = held;
    }
    if (!desc.hasAnnotationElements)
        return;
    std::vector<iref<xobject>> list;
    for (const AnnotationElementDesc& ed : desc.annotationElements) {
        if (ed.null) {
            list.emplace_back();
            continue;
        }
        if (!ed.element) {
            list.emplace_back(newItem(0, 0).get());
            continue;
        }
        KAnnotationElement* element = create<KAnnotationElement>();
        list.emplace_back(element);
        element->m_type = ed.type;
        element->m_sourceId = ed.sourceId;
        element->m_excluded = ed.excluded;
        if (ed.hasAnnotation)
            element->m_annotation = items.annotations[ed.annotation];
    }
    items.annotationElements = iref<KList>(newList(std::move(list)));
}

} // namespace detail
} // namespace granite
