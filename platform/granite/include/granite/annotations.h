// Annotations of a model (gAnnotationsC4): notes, dimensions, geometric
// tolerances and other annotations, the elements of the model's annotation
// list that show them, their references to geometry and their planes.
//
// Annotations are interned: every element, tolerance owner and reference
// that names one annotation answers the same object.
#pragma once

#include "granite/datums.h"
#include "granite/detail/iref.h"
#include "granite/lists.h"
#include "granite/model.h"

#include <cstdint>

// One reference of an annotation to the geometry it annotates.
class GRANITE_API KReference : public xobject {
    GRANITE_CLASS(KReference)
public:
    // The reference type code (1 face, 2 edge, 7 datum plane, 8 the
    // annotation's attachment, ...).
    std::uint32_t GetReferenceType() const;
    // The entity's id in its model; -1 when there is none.
    std::int32_t GetReferencedId() const;
    // The component path to the entity's model; empty for the model itself.
    xrchandle<KIntList> GetReferencePath() const;
    // Where the reference touches the entity, and a direction there; empty
    // when the reference has none.
    xrchandle<KPoint3D> GetPosition() const;
    xrchandle<KVector3D> GetDirection() const;

private:
    KReference() = default;
    std::uint32_t m_type = 0;
    std::int32_t m_entity = -1;
    granite::detail::iref<KIntList> m_path;
    granite::detail::iref<KPoint3D> m_position;
    granite::detail::iref<KVector3D> m_direction;
};

// The plane an annotation lies in.
class GRANITE_API KAnnotationPlane : public xobject {
    GRANITE_CLASS(KAnnotationPlane)
public:
    // Empty when the plane has no coordinate system.
    xrchandle<KCsys> GetCsys() const;
    // The angle of the text in the plane, in degrees.
    double GetTextAngle() const;
    // The entity the plane is defined by; -1 for none.
    std::int32_t GetReferencedEntityId() const;
    // The component path to that entity's model; empty for none.
    xrchandle<KIntList> GetReferencePath() const;

private:
    KAnnotationPlane() = default;
    granite::detail::iref<KCsys> m_csys;
    double m_textAngle = 0.0;
    std::int32_t m_entity = -1;
    granite::detail::iref<KIntList> m_path;
};

// A datum reference of a geometric tolerance.
class GRANITE_API KDatumReference : public xobject {
    GRANITE_CLASS(KDatumReference)
public:
    std::uint32_t GetReferenceType() const;
    std::int32_t GetReferencedId() const;
    // The material condition of the datum: 1, 2 or 3; 0 for none.
    std::int32_t GetModifier() const;

private:
    KDatumReference() = default;
    std::uint32_t m_type = 0;
    std::int32_t m_entity = -1;
    std::int32_t m_modifier = 0;
};

// Any annotation.
class GRANITE_API KAnnotation : public xobject {
    GRANITE_CLASS(KAnnotation)
public:
    // KReference items; empty when the annotation has no reference list.
    xrchandle<KList> GetReferences() const;
    // Empty when the annotation has no plane.
    xrchandle<KAnnotationPlane> GetAnnotationPlane() const;
    // The annotation's name as the model gives it; may be null.
    xstring GetName() const;

protected:
    KAnnotation() = default;

private:
    xstring m_name;
    granite::detail::iref<KList> m_references;
    granite::detail::iref<KAnnotationPlane> m_plane;
};

class GRANITE_API KDNote : public KAnnotation {
    GRANITE_CLASS(KDNote)
public:
    // The note's lines; empty when it has no line list.
    xrchandle<KTextList> GetTextLines() const;

private:
    KDNote() = default;
    granite::detail::iref<KTextList> m_lines;
};

class GRANITE_API KDimension : public KAnnotation {
    GRANITE_CLASS(KDimension)
public:
    // The dimension's type code (angular 6, 7, 17; diameter-like 3 ...).
    std::int32_t GetType() const;
    // True when the dimension's references are known (GetReferences).
    bool HasReferences() const;
    // True when the value is shown as a fraction of GetDenominator.
    bool IsFractional() const;
    std::int32_t GetDecimalPlaces() const;
    std::int32_t GetDenominator() const;
    // The value shown instead of GetValue; 0.0 for none.
    double GetOverrideValue() const;
    double GetValue() const;

private:
    KDimension() = default;
    std::int32_t m_type = 0;
    bool m_hasReferences = true;
    bool m_fractional = false;
    std::int32_t m_places = 0;
    std::int32_t m_denominator = 1;
    double m_override = 0.0;
    double m_value = 0.0;
};

// The second row of a composite tolerance frame; only its presence counts.
class GRANITE_API KGtoleranceRow : public xobject {
    GRANITE_CLASS(KGtoleranceRow)
private:
    KGtoleranceRow() = default;
};

class GRANITE_API KGtolerance : public KAnnotation {
    GRANITE_CLASS(KGtolerance)
public:
    // How the tolerance is attached: 0 to a dimension (its owner), 3 to the
    // tolerance before it, 4 to a dimension in its own frame; other kinds to
    // geometry.
    std::int32_t GetAttachmentKind() const;
    bool HasOwner() const;
    // The annotation that owns the tolerance (the same object its own
    // element answers); empty when it has none.
    xrchandle<KAnnotation> GetOwner() const;
    // Keys by which tolerances drawn together are recognised.
    std::int32_t GetGroupKey() const;
    std::int32_t GetSecondGroupKey() const;
    // 1 straightness ... 14 total runout; other codes for none.
    std::int32_t GetCharacteristic() const;
    // KDatumReference items of each of the three datum compartments; empty
    // when the compartment has no list.
    xrchandle<KList> GetPrimaryDatumReferences() const;
    xrchandle<KList> GetSecondaryDatumReferences() const;
    xrchandle<KList> GetTertiaryDatumReferences() const;
    // The frame's text as the model writes it; a null string when the frame
    // is made of the values and datum references below.
    xstring GetText() const;
    // The texts of the frame's rows after the first; empty when none.
    xrchandle<KTextList> GetRowTexts() const;
    // The datum texts of each compartment, one per row (items may be null);
    // empty when the compartment has none.
    xrchandle<KTextList> GetPrimaryDatumTexts() const;
    xrchandle<KTextList> GetSecondaryDatumTexts() const;
    xrchandle<KTextList> GetTertiaryDatumTexts() const;
    // A text shown beside the frame; may be null or empty.
    xstring GetExtraText() const;
    // Tolerance values by index: 0 the first row's, 1 the second row's, 2
    // the projected zone, 4 per unit, 5 the value after the statistical
    // symbol. An index without value answers false, 0.0 and 0.
    bool HasValue(std::int32_t index) const;
    double GetValue(std::int32_t index) const;
    std::int32_t GetDecimalPlaces(std::int32_t index) const;
    // 1, 2, 3 for the material conditions; 0 for none.
    std::int32_t GetMaterialCondition() const;
    std::int32_t GetZoneModifier() const;
    std::int32_t GetProjectionKind() const;
    bool IsComposite() const;
    // The second row of a composite frame; empty when it has none.
    xrchandle<KGtoleranceRow> GetSecondRow() const;

    static constexpr std::int32_t kValueSlots = 6;

private:
    KGtolerance() = default;
    std::int32_t m_attachment = 0;
    granite::detail::iref<KAnnotation> m_owner;
    std::int32_t m_groupKey = 0;
    std::int32_t m_secondGroupKey = 0;
    std::int32_t m_characteristic = 0;
    granite::detail::iref<KList> m_datumRefs[3];
    xstring m_text;
    granite::detail::iref<KTextList> m_rowTexts;
    granite::detail::iref<KTextList> m_datumTexts[3];
    xstring m_extraText;
    bool m_hasValue[kValueSlots] = {};
    double m_values[kValueSlots] = {};
    std::int32_t m_places[kValueSlots] = {};
    std::int32_t m_materialCondition = 0;
    std::int32_t m_zoneModifier = 0;
    std::int32_t m_projectionKind = 0;
    bool m_composite = false;
    granite::detail::iref<KGtoleranceRow> m_secondRow;
};

// An element of the model's annotation list (KWModel::GetAnnotationElements).
class GRANITE_API KAnnotationElement : public xobject {
    GRANITE_CLASS(KAnnotationElement)
public:
    // Non-zero when the element is excluded from the model's display.
    std::int32_t IsExcluded() const;
    // The id of the annotation in its source; -1 for an element that
    // repeats another's annotation.
    std::int32_t GetSourceId() const;
    // 1 note, 3 geometric tolerance, 5 dimension; other codes for other
    // annotations.
    std::int32_t GetType() const;
    bool HasAnnotation() const;
    // Empty when the element has none.
    xrchandle<KAnnotation> GetAnnotation() const;

private:
    KAnnotationElement() = default;
    std::int32_t m_excluded = 0;
    std::int32_t m_sourceId = 0;
    std::int32_t m_type = 0;
    granite::detail::iref<KAnnotation> m_annotation;
};
