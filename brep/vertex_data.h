// GrVertexData: the point at one end of a toolkit edge, as the host's
// vertex, with the id its body gave that position. Point takes
// GrToolkitMutex.
#pragma once

#include "granite/granite.h"
#include "zef/brep.h"

#include <cstdint>

class GrVertexData : public ZEF::IVertexData, public ZEF::IDataResourceManager {
public:
    GrVertexData(xrchandle<KPoint3D> point, const ZEF::IBaseData* edge, std::uint32_t vertexId);
    ~GrVertexData() override;

    // The vertex id and "ZEF_VERTEX_FROM_PROE"; 1 for id 0.
    ZEF::DataReturnCodeEnum DataId(ZEF::UTF8String& id, ZEF::UTF16String& sourceTag) const override;
    // Zeros and 1 without a point.
    ZEF::DataReturnCodeEnum Point(double& x, double& y, double& z) const override;
    // The id as the host's int: ids from 2147483648 on read as negative ints.
    int VertexId() const override;

    std::uint32_t Id() const { return vertexId_; }

private:
    xrchandle<KPoint3D> point_;
    std::uint32_t vertexId_;
};
