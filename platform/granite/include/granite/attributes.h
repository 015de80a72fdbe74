// Attributes of models and items, as answered by AttributeList(kind).
//
// Kinds used by readers: 1 colour, 2 general (parameters), 4 name. Only
// general attributes are modelled so far; an attribute of any other class
// is a plain KAttribute.
#pragma once

#include "granite/detail/iref.h"
#include "granite/xstring.h"

#include <cstdint>

class GRANITE_API KAttribute : public xobject {
    GRANITE_CLASS(KAttribute)
protected:
    KAttribute() = default;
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
