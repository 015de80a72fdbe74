// The host's physical-material extension-data library.
#pragma once

#include "zef/export.h"
#include "zef/extension_data.h"

#include <cstdint>
#include <map>

namespace ZEF {
namespace MaterialExtensionData {

// The kinds of physical property; the host owns what each stands for.
enum MaterialPropertyTypeEnum : std::int32_t {
    kMaterialProperty0 = 0,
    kMaterialProperty1 = 1,
    kMaterialProperty2 = 2,
    kMaterialProperty3 = 3,
    kMaterialProperty4 = 4,
    kMaterialProperty5 = 5,
    kMaterialProperty6 = 6,
    kMaterialProperty7 = 7,
};

struct ZEF_API PhysicalMaterialProperty {
    PhysicalMaterialProperty() = default;
    PhysicalMaterialProperty(double value_, const UTF16String& unit_)
        : value(value_), unit(unit_) {}
    bool operator==(const PhysicalMaterialProperty& o) const {
        return value == o.value && unit == o.unit;
    }
    double value = 0.0;
    UTF16String unit;
};

// A material: its name and its properties by kind.
//
// The content text is "PhysicalMaterial", then a line "Name:" with the name,
// then one line "Property:<kind>:<value>:<unit>" per property in ascending
// kind order (the value in the shortest text that reads back exactly); in
// names and units "%", CR and LF are written "%25", "%0D", "%0A". The
// content is empty while the material has no name.
class ZEF_API PhysicalMaterialExtensionData2 : public ExtensionData {
public:
    static const char* const kExtensionDataTypeId;

    void SetMaterialName(const UTF16String& name) { name_ = name; }
    const UTF16String& MaterialName() const { return name_; }
    void SetMaterialProperty(MaterialPropertyTypeEnum kind, const PhysicalMaterialProperty& p) {
        properties_[kind] = p;
    }
    // False, and `p` untouched, when the property is not set.
    bool MaterialProperty(MaterialPropertyTypeEnum kind, PhysicalMaterialProperty& p) const;
    const std::map<MaterialPropertyTypeEnum, PhysicalMaterialProperty>& Properties() const {
        return properties_;
    }

    UTF8String TypeId() const override;
    ExtensionDataContent AsExtensionDataContent() const override;
    // "MaterialName", then "MaterialProperty" with kind, value and unit for
    // each property in ascending kind order.
    void ChangeKey(UTF8String& key, SnapshotVersionEnum version) const override;

    // Reads a content text back; false, and `out` untouched, for a text that
    // is not one.
    static bool FromContent(const ExtensionDataContent& content,
                            PhysicalMaterialExtensionData2& out);

private:
    UTF16String name_;
    std::map<MaterialPropertyTypeEnum, PhysicalMaterialProperty> properties_;
};

} // namespace MaterialExtensionData
} // namespace ZEF
