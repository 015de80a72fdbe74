// GrCoEdgeData: one use of a toolkit edge by a loop, as the host's coedge:
// the edge, the side of it that bounds the loop's face, and whether it runs
// against the loop. Its edge data object is made on the first request and
// owned (and destroyed) by the coedge, held inside it; making it takes
// GrToolkitMutex.
#pragma once

#include "brep/edge_data.h"
#include "granite/granite.h"
#include "zef/brep.h"

#include <cstdint>
#include <optional>

class GrCoEdgeData : public ZEF::ICoEdgeData, public ZEF::IDataResourceManager {
public:
    GrCoEdgeData(xrchandle<KEdge> edge, bool reversed, std::uint32_t side,
                 const ZEF::IBaseData* loop);
    ~GrCoEdgeData() override;

    // `edge` is null first; 1 without a toolkit edge.
    ZEF::DataReturnCodeEnum Edge(ZEF::IEdgeData*& edge) const override;
    // True unless the edge runs against the loop.
    bool Sense() const override;

    std::uint32_t Side() const { return side_; }

private:
    xrchandle<KEdge> edge_;
    bool reversed_;
    std::uint32_t side_;
    mutable std::optional<GrEdgeData> edgeData_;
};
