/*
 * Hands the host one loop's use of an edge, building the edge data on the first successful Edge
 * call and returning that same object afterwards.
 */
#include "brep/coedge_data.h"
#include "brep/edge_data.h"
#include "brep/toolkit_mutex.h"

using namespace ZEF;

GrCoEdgeData::GrCoEdgeData(xrchandle<KEdge> edge, bool reversed, std::uint32_t side,
                           const IBaseData* loop)
    : ICoEdgeData(loop), reversed_(reversed), side_(side) {
    GrToolkitLock lock(GrToolkitMutex);
    edge_ = std::move(edge);
}

GrCoEdgeData::~GrCoEdgeData() {
    GrToolkitLock lock(GrToolkitMutex);
    // Both are let go here because member destructors run only after the lock is released.
    edgeData_.reset();
    edge_.release();
}

DataReturnCodeEnum GrCoEdgeData::Edge(IEdgeData*& edge) const {
    GrToolkitLock lock(GrToolkitMutex);
    edge = nullptr;
    if (!edge_)
        return kDataNoObject;
    if (!edgeData_)
        edgeData_.emplace(edge_, side_, this);
    edge = &*edgeData_;
    return kDataSuccess;
}

bool GrCoEdgeData::Sense() const {
    return !reversed_;
}
