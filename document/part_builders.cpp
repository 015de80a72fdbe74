#include "document/part_builders.h"

#include "document/material.h"
#include "zef/physical_material_extension_data.h"

namespace ZEF {
namespace PROEUtil {

bool BuildBodies(BodyInputRecord&, std::vector<UTF8String>&, xrchandle<KAssembly> owner) {
    owner.release();
    return false;
}

void BuildSubEntityStyles(GrBodyData*) {}

bool BuildWireBodies(WireBodyInputRecord&, std::vector<UTF8String>&) {
    return false;
}

bool ModelHasDatumPlanes(const xrchandle<KWModel>& model) {
    if (!model)
        return false;
    const xrchandle<KList> planes = model->ModelDatumPlaneList();
    return planes && planes->GetCount() > 0;
}

void BuildAnnotations(const xrchandle<KWModel>&, PROEPart&) {}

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
    if (MaterialExtensionData::PhysicalMaterialExtensionData2::FromContent(content, material))
        material.ChangeKey(key, version);
}

} // namespace PROEUtil
} // namespace ZEF
