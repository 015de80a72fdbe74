#include "document/part_builders.h"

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

bool BuildPolygonMeshes(const xrchandle<KWModel>&, const UTF8String&,
                        const PROEComponentModelRecord&, std::int32_t, std::int32_t,
                        std::vector<IObject*>&) {
    return false;
}

bool BuildWorkFeatures(WorkFeatureInputRecord&, xrchandle<KBox3D>& box, std::vector<IObject*>&) {
    box.release();
    return true;
}

bool ModelHasDatumPlanes(const xrchandle<KWModel>&) {
    return false;
}

void BuildAnnotations(const xrchandle<KWModel>&, PROEPart&) {}

void BuildLayers(const std::set<UTF8String>&, IdSet&, xrchandle<KWModel>&, const UTF8String&) {}

bool ReadPartMaterial(const xrchandle<KWModel>&, ExtensionDataContent&) {
    return false;
}

void PartMaterialChangeKey(const ExtensionDataContent& content, SnapshotVersionEnum,
                           UTF8String& key) {
    ChangeKeyUtil::Append(key, content.Data());
}

} // namespace PROEUtil
} // namespace ZEF
