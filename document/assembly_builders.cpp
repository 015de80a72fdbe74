/*
 * Two builders that append no ids and answer false; the first still releases the caller's owner
 * handle.
 */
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

} // namespace PROEUtil
} // namespace ZEF
