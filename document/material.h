// The physical material of a part: the toolkit model's material as the
// host's physical-material extension data.
#pragma once

#include "granite/granite.h"
#include "zef/physical_material_extension_data.h"

namespace ZEF {

// The material a part reads once while it is populated, and the part's
// answers for the physical-material extension data.
class PROEPartMaterial {
public:
    using Material = MaterialExtensionData::PhysicalMaterialExtensionData2;

    // Reads the material when the running producer wants physical material
    // (the model's material is not even asked for otherwise); then keeps its
    // content. True when a material with a name was read.
    bool Populate(const xrchandle<KWModel>& model);

    // The model's material with its name and real-valued properties; true
    // when the material has a name (nothing is set otherwise).
    static bool ReadMaterial(const xrchandle<KWModel>& model, Material& material);
    // Sets the property of that kind when the value is a real number.
    static void SetMaterialProperty(MaterialExtensionData::MaterialPropertyTypeEnum kind,
                                    const xany& value, const UTF16String& unit, Material& material);

    // The part's answers: only for the physical-material type id, with a
    // model, and while the content is not empty; otherwise not specified and
    // the out value untouched.
    IsValueSpecifiedEnum ExtensionDataByTypeId(const UTF8String& typeId, bool hasModel,
                                               ExtensionDataContent& content) const;
    IsValueSpecifiedEnum ExtensionDataChangeKeyByTypeId(const UTF8String& typeId, bool hasModel,
                                                        SnapshotVersionEnum version,
                                                        UTF8String& key) const;

    const Material& MaterialData() const { return material_; }
    const ExtensionDataContent& Content() const { return content_; }

private:
    bool Answers(const UTF8String& typeId, bool hasModel) const;

    ExtensionDataContent content_;
    Material material_;
};

} // namespace ZEF
