// Attributes of models and items, as answered by AttributeList(kind).
//
// Kinds used by readers: 1 colour, 2 general (parameters), 4 name. An
// attribute may have a target: the kind and the item id of what it is
// attached to (item id -1 stands for the model itself).
#pragma once

#include "granite/detail/iref.h"
#include "granite/xstring.h"

#include <cstdint>

#include "granite/lists.h"

// What an attribute is attached to.
class GRANITE_API KAttributeTarget : public xobject {
    GRANITE_CLASS(KAttributeTarget)
public:
    std::int32_t TargetKind() const;
    std::int32_t TargetItemId() const;

private:
    KAttributeTarget(std::int32_t kind, std::int32_t itemId) : m_kind(kind), m_itemId(itemId) {}
    std::int32_t m_kind;
    std::int32_t m_itemId;
};

// Where in an assembly an attribute applies: the path of component ids from
// the assembly down to the component it colours.
class GRANITE_API KAttributeReference : public xobject {
    GRANITE_CLASS(KAttributeReference)
public:
    // Empty when the reference has no path.
    xrchandle<KIntList> GetReferencePathIds() const;

private:
    KAttributeReference() = default;
    granite::detail::iref<KIntList> m_pathIds;
};

class KAttributeOwner;

class GRANITE_API KAttribute : public xobject {
    GRANITE_CLASS(KAttribute)
public:
    // The target, or an empty handle when the attribute has none.
    xrchandle<KAttributeTarget> AttributeTarget() const;
    // The reference, or an empty handle when the attribute has none.
    xrchandle<KAttributeReference> GetReference() const;
    // Puts the attribute at the end of the owner's item's list of the
    // attribute's kind (1 for a colour); an empty owner does nothing.
    void AttachToOwner(const xrchandle<KAttributeOwner>& owner);

protected:
    KAttribute() = default;

private:
    granite::detail::iref<KAttributeTarget> m_target;
    granite::detail::iref<KAttributeReference> m_reference;
};

// Says what kind of parameter a general attribute is.
class GRANITE_API KAttributeDescriptor : public xobject {
    GRANITE_CLASS(KAttributeDescriptor)
public:
    std::int32_t Category() const;

private:
    explicit KAttributeDescriptor(std::int32_t category) : m_category(category) {}
    std::int32_t m_category;
};

// A named parameter with a variant value.
class GRANITE_API KGeneralAttribute : public KAttribute {
    GRANITE_CLASS(KGeneralAttribute)
public:
    // The descriptor, or an empty handle when the attribute has none.
    xrchandle<KAttributeDescriptor> Descriptor() const;
    xstring Name() const;
    xany Value() const;

private:
    KGeneralAttribute() = default;
    granite::detail::iref<KAttributeDescriptor> m_descriptor;
    xstring m_name;
    xany m_value;
};

// A colour: red, green and blue.
class GRANITE_API KColorRGB : public xobject {
    GRANITE_CLASS(KColorRGB)
public:
    double Red() const;
    double Green() const;
    double Blue() const;

private:
    KColorRGB(double r, double g, double b) : m_rgb{r, g, b} {}
    double m_rgb[3];
};

GRANITE_API xrchandle<KColorRGB> KCreateColorRGB(double red, double green, double blue);

// The appearance of a model or an item. The two colour queries answer an
// empty handle when the attribute has no such colour.
class GRANITE_API KColorAttribute : public KAttribute {
    GRANITE_CLASS(KColorAttribute)
public:
    virtual xrchandle<KColorRGB> ColorAttrColor() const;
    virtual double ColorAttrAmbient() const;
    virtual double ColorAttrDiffuse() const;
    virtual double ColorAttrSpecular() const;
    virtual double ColorAttrShininess() const;
    virtual double ColorAttrTransparency() const;
    virtual xrchandle<KColorRGB> ColorAttrHighlight() const;
    virtual double ColorAttrExtraScalar() const;
    virtual std::int32_t ColorAttrExtraInteger() const;

    // The setters of a colour attribute made by KWSession::NewColorAttribute.
    void SetColorAttrColor(const xrchandle<KColorRGB>& color);
    void SetColorAttrAmbient(double value);
    void SetColorAttrDiffuse(double value);
    void SetColorAttrSpecular(double value);
    void SetColorAttrShininess(double value);
    void SetColorAttrTransparency(double value);
    void SetColorAttrHighlight(const xrchandle<KColorRGB>& color);
    void SetColorAttrExtraScalar(double value);

private:
    KColorAttribute() = default;
    granite::detail::iref<KColorRGB> m_color;
    granite::detail::iref<KColorRGB> m_highlight;
    double m_ambient = 0.0;
    double m_diffuse = 0.0;
    double m_specular = 0.0;
    double m_shininess = 0.0;
    double m_transparency = 0.0;
    double m_extraScalar = 0.0;
    std::int32_t m_extraInteger = 0;
};

// The name of a model or an item.
class GRANITE_API KNameAttribute : public KAttribute {
    GRANITE_CLASS(KNameAttribute)
public:
    xstring NameAttrText() const;

private:
    KNameAttribute() = default;
    xstring m_text;
};
