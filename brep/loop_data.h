// GrLoopData: a loop of a toolkit face as the host's loop: one coedge per
// edge of the loop's edge list, oriented by the side of the edge that
// bounds the loop's face. The coedges are made together on the first
// request and owned (and destroyed) by the loop. Operations that call the
// toolkit or make coedges take GrToolkitMutex.
#pragma once

#include "granite/granite.h"
#include "zef/brep.h"

#include <cstdint>
#include <memory>
#include <vector>

class GrCoEdgeData;

class GrLoopData : public ZEF::ILoopData, public ZEF::IDataResourceManager {
public:
    // Keeps the loop's edge list and its count, not the loop entry itself;
    // `faceNumber` is the toolkit number of the loop's face.
    GrLoopData(const xrchandle<KLoop>& loop, const ZEF::IBaseData* face, std::uint32_t faceNumber);
    ~GrLoopData() override;

    // The count read when the loop was made.
    ZEF::DataReturnCodeEnum CoEdgeCount(int& count) const override;
    // `coedge` is null first; an index outside the count answers 1.
    ZEF::DataReturnCodeEnum CoEdge(int index, ZEF::ICoEdgeData*& coedge) const override;

    // The side of `edge` whose face is the loop's face, and whether the edge
    // runs against the loop there (its orientation on that side is 0).
    // False when neither side is the loop's face (a face number compares as
    // a signed number; a side without a face never matches).
    bool FindCoEdgeSide(const xrchandle<KEdge>& edge, bool& reversed, std::uint32_t& side) const;

private:
    std::uint32_t faceNumber_;
    xrchandle<KList> edgeList_;
    int coedgeCount_ = 0;
    mutable std::vector<std::unique_ptr<GrCoEdgeData>> coedges_;
};
