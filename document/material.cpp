/*
 * Reads a part's material from the toolkit and offers it to the host as extension data. Populate
 * does the reading, when the running pass wants physical materials, and keeps both the material
 * and the content made from it. Later queries are answered from these two copies without going
 * back to the toolkit, so Populate has to run before them.
 */
#include "document/material.h"

#include "producer/pass_context.h"
#include "producer/toolkit_codes.h"
#include "producer/units_strings.h"

namespace ZEF {

namespace {

using MaterialExtensionData::MaterialPropertyTypeEnum;

// The toolkit's property indices in the order they are read, with the host
// kind each one becomes. The host kind 6 has no toolkit counterpart.
struct PropertyMapping {
    std::int32_t toolkitIndex;
    MaterialPropertyTypeEnum kind;
};
// The row {10, kMaterialProperty3} means that the toolkit's property 10 is stored as the host's
// kMaterialProperty3. Indices without a row are not read.
const PropertyMapping kPropertyMap[] = {
    {3, MaterialExtensionData::kMaterialProperty0},
    {1, MaterialExtensionData::kMaterialProperty1},
    {4, MaterialExtensionData::kMaterialProperty2},
    {10, MaterialExtensionData::kMaterialProperty3},
    {12, MaterialExtensionData::kMaterialProperty4},
    {7, MaterialExtensionData::kMaterialProperty5},
    {0, MaterialExtensionData::kMaterialProperty7},
};

} // namespace

bool PROEPartMaterial::Populate(const xrchandle<KWModel>& model) {
    const PROEPassContext* pass = PROEPassContext::Running();
    if (!pass || !pass->WantPhysicalMaterial())
        return false;
    // On failure content_ is not assigned, and empty content is what Answers takes as no material.
    if (!ReadMaterial(model, material_))
        return false;
    // Made after the reading has finished, since the content is a separate member and does not
    // follow later changes to material_.
    content_ = material_.AsExtensionDataContent();
    return true;
}

bool PROEPartMaterial::ReadMaterial(const xrchandle<KWModel>& model, Material& material) {
    if (!model)
        return false;
    const xrchandle<KMaterial> toolkitMaterial = model->ModelMaterial();
    if (!toolkitMaterial)
        return false;
    const xstring name = toolkitMaterial->MaterialNameQuery();
    // A material without a name counts as none, even if it has properties. The test comes before
    // the first write, so a false result leaves the caller's material as it was.
    if (name.IsNull() || name.IsEmpty())
        return false;
    material.SetMaterialName(PROEUtil::XStringToUTF16(name));
    for (const PropertyMapping& row : kPropertyMap)
        SetMaterialProperty(row.kind, toolkitMaterial->MaterialPropertyQuery(row.toolkitIndex),
                            UTF16String(), material);
    return true;
}

void PROEPartMaterial::SetMaterialProperty(MaterialPropertyTypeEnum kind, const xany& value,
                                           const UTF16String& unit, Material& material) {
    // A value of another type, an integer included, is skipped: the property stays unset instead
    // of becoming 0.
    if (value.Type() != xany::kDouble)
        return;
    material.SetMaterialProperty(
        kind, MaterialExtensionData::PhysicalMaterialProperty(value.AsDouble(), unit));
}

bool PROEPartMaterial::Answers(const UTF8String& typeId, bool hasModel) const {
    // Both queries share this test, so a key is given exactly when content is given.
    return typeId == UTF8String(kPhysicalMaterialTypeId) && hasModel && !content_.IsEmpty();
}

IsValueSpecifiedEnum PROEPartMaterial::ExtensionDataByTypeId(const UTF8String& typeId,
                                                             bool hasModel,
                                                             ExtensionDataContent& content) const {
    if (!Answers(typeId, hasModel))
        return kNotSpecified;
    content = content_;
    return kSpecified;
}

IsValueSpecifiedEnum PROEPartMaterial::ExtensionDataChangeKeyByTypeId(const UTF8String& typeId,
                                                                      bool hasModel,
                                                                      SnapshotVersionEnum version,
                                                                      UTF8String& key) const {
    if (!Answers(typeId, hasModel))
        return kNotSpecified;
    // The key comes from the material itself, not from content_, and no digest is taken here.
    material_.ChangeKey(key, version);
    return kSpecified;
}

} // namespace ZEF
