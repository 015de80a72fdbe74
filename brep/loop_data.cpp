/*
 * Turns a toolkit loop into coedges that the host can count and fetch by index. The constructor
 * captures the edge list and its count once, and both the index check and the building of coedges
 * rely on that count. The first CoEdge call with a valid index builds the whole set, asking
 * FindCoEdgeSide for the side and direction of each edge, and later calls hand out the stored
 * objects.
 */
#include "brep/loop_data.h"
#include "brep/coedge_data.h"
#include "brep/toolkit_mutex.h"
#include "zef/util.h"

using namespace ZEF;

GrLoopData::GrLoopData(const xrchandle<KLoop>& loop, const IBaseData* face,
                       std::uint32_t faceNumber)
    : ILoopData(face), faceNumber_(faceNumber) {
    GrToolkitLock lock(GrToolkitMutex);
    if (loop)
        edgeList_ = loop->GetLoopEdges();
    if (!edgeList_) {
        AssertOption::IsAssertEnabled();
        return;
    }
    coedgeCount_ = edgeList_->GetCount();
}

GrLoopData::~GrLoopData() {
    GrToolkitLock lock(GrToolkitMutex);
    // Cleared here rather than left to the field destructors, because those run after this body
    // has let go of the lock.
    coedges_.clear();
    edgeList_.release();
}

DataReturnCodeEnum GrLoopData::CoEdgeCount(int& count) const {
    count = coedgeCount_;
    return count < 0 ? kDataNoObject : kDataSuccess;
}

bool GrLoopData::FindCoEdgeSide(const xrchandle<KEdge>& edge, bool& reversed,
                                std::uint32_t& side) const {
    GrToolkitLock lock(GrToolkitMutex);
    const std::int32_t mine = static_cast<std::int32_t>(faceNumber_);
    for (std::int32_t s = 0; s < 2; ++s) {
        xrchandle<KFace> face = edge ? edge->GetFace(s) : xrchandle<KFace>();
        if (face && face->GetId() == mine) {
            side = static_cast<std::uint32_t>(s);
            reversed = edge->GetOrientation(s) == 0;
            return true;
        }
    }
    AssertOption::IsAssertEnabled();
    return false;
}

DataReturnCodeEnum GrLoopData::CoEdge(int index, ICoEdgeData*& coedge) const {
    GrToolkitLock lock(GrToolkitMutex);
    coedge = nullptr;
    if (index < 0 || index >= coedgeCount_)
        return kDataNoObject;
    if (coedges_.empty()) {
        // Filled in a local vector and moved into the field only when complete: if making a coedge
        // throws, coedges_ stays empty and the next call starts over. An empty vector can stand
        // for "not yet made" because a count of 0 has already failed the index check.
        std::vector<std::unique_ptr<GrCoEdgeData>> made;
        made.reserve(static_cast<std::size_t>(coedgeCount_));
        for (int i = 0; i < coedgeCount_; ++i) {
            xrchandle<KEdge> edge = xrchandle_cast<KEdge>(edgeList_->GetItem(i));
            // An edge that does not bound the loop's face is taken along
            // side 0, as it runs.
            bool reversed = false;
            std::uint32_t side = 0;
            FindCoEdgeSide(edge, reversed, side);
            made.push_back(std::make_unique<GrCoEdgeData>(std::move(edge), reversed, side, this));
        }
        coedges_ = std::move(made);
    }
    coedge = coedges_[static_cast<std::size_t>(index)].get();
    return kDataSuccess;
}
