#include "document/body_builders.h"

namespace ZEF {
namespace PROEUtil {

bool BuildBodies(const BodyInputRecord&, std::vector<UTF8String>&, xrchandle<KAssembly>) {
    return false;
}

bool BuildWireBodies(const WireBodyInputRecord&, std::vector<UTF8String>&) {
    return false;
}

void BuildSubEntityStyles(GrBodyData&) {}

} // namespace PROEUtil
} // namespace ZEF
