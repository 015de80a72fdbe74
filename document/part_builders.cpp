/*
 * Connects a part to the material code: one function reads a model's material into generic
 * extension content, the other rebuilds the material from that content to make its change key.
 */
#include "document/part_builders.h"

#include "document/material.h"
#include "zef/physical_material_extension_data.h"

namespace ZEF {
namespace PROEUtil {

bool ReadPartMaterial(const xrchandle<KWModel>& model, ExtensionDataContent& content) {
    PROEPartMaterial material;
    if (!material.Populate(model) || material.Content().IsEmpty())
        return false;
    content = material.Content();
    return true;
}

void PartMaterialChangeKey(const ExtensionDataContent& content, SnapshotVersionEnum version,
                           UTF8String& key) {
    MaterialExtensionData::PhysicalMaterialExtensionData2 material;
    // Content that cannot be turned back into a material leaves the key untouched.
    if (MaterialExtensionData::PhysicalMaterialExtensionData2::FromContent(content, material))
        material.ChangeKey(key, version);
}

} // namespace PROEUtil
} // namespace ZEF
