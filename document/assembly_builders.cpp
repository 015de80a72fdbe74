#include "document/assembly_builders.h"

namespace ZEF {
namespace PROEUtil {

bool BuildBodies(const BodyInputRecord&, std::vector<UTF8String>&, xrchandle<KAssembly>& owner) {
    owner.release();
    return false;
}

bool BuildWireBodies(const WireBodyInputRecord&, std::vector<UTF8String>&) {
    return false;
}

bool BuildWorkFeatures(WorkFeatureInputRecord& record, xrchandle<KBox3D>& box,
                       std::vector<IObject*>&) {
    record.model.release();
    box.release();
    return true;
}

void BuildLayers(const std::set<UTF8String>&, IdSet*, const xrchandle<KWModel>&,
                 const UTF8String&) {}

} // namespace PROEUtil
} // namespace ZEF
