/*
 * Wraps one toolkit point and a vertex number as the host's vertex. The point handle is taken over
 * and released under the toolkit lock, and Point reads the coordinates from it on each call. The
 * number is independent of the point and remains available without one.
 */
#include "brep/vertex_data.h"
#include "brep/brep_util.h"
#include "brep/toolkit_mutex.h"
#include "producer/toolkit_codes.h"

using namespace ZEF;

GrVertexData::GrVertexData(xrchandle<KPoint3D> point, const IBaseData* edge, std::uint32_t vertexId)
    : IVertexData(edge), vertexId_(vertexId) {
    GrToolkitLock lock(GrToolkitMutex);
    point_ = std::move(point);
}

GrVertexData::~GrVertexData() {
    GrToolkitLock lock(GrToolkitMutex);
    point_.release();
}

DataReturnCodeEnum GrVertexData::DataId(UTF8String& id, UTF16String& sourceTag) const {
    GrToolkitLock lock(GrToolkitMutex);
    return PROEUtil::MakeVertexDataId(id, sourceTag, vertexId_, PROECodes::kVertexDataIdMode);
}

DataReturnCodeEnum GrVertexData::Point(double& x, double& y, double& z) const {
    GrToolkitLock lock(GrToolkitMutex);
    x = y = z = 0.0;
    if (!point_)
        return kDataNoObject;
    x = point_->X();
    y = point_->Y();
    z = point_->Z();
    return kDataSuccess;
}

int GrVertexData::VertexId() const {
    // The same 32 bits read as signed: 4294967295 comes out as -1.
    return static_cast<int>(vertexId_);
}
