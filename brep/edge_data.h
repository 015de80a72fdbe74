// GrEdgeData: a toolkit edge (KEdge) as the host's edge, seen from one of
// its coedges: its data id, its number, the vertices at the ends of its
// geometry record and whether its two faces may be merged. The start and the
// end vertex are made each on its own first request and owned (and
// destroyed) by the edge, held inside it rather than in blocks of their own; their ids come from
// the owning body, so that the same position has the same id on every edge. Operations that call
// the toolkit or make vertices take GrToolkitMutex.
#pragma once

#include "brep/vertex_data.h"
#include "granite/granite.h"
#include "zef/brep.h"

#include <cstdint>
#include <memory>
#include <optional>

class GrIntCurveData;

class GrEdgeData : public ZEF::IEdgeData, public ZEF::IDataResourceManager {
public:
    // Reads the edge's geometry record (the assertion hook is consulted when
    // there is none).
    GrEdgeData(const xrchandle<KEdge>& edge, std::uint32_t side, const ZEF::IBaseData* coedge);
    ~GrEdgeData() override;

    // The edge's number and "ZEF_EDGE_FROM_PROE"; 3 for a number not above
    // 0. Collects the edge's wanted custom attributes into its body once per
    // data id.
    ZEF::DataReturnCodeEnum DataId(ZEF::UTF8String& id, ZEF::UTF16String& sourceTag) const override;

    // True when the form flag of the geometry record's curve is 1; false
    // without a record or a curve.
    bool QueryFlag() const override;
    // `vertex` is null first; 1 without a geometry record, without an owning
    // body or when the record has no point at that end.
    ZEF::DataReturnCodeEnum StartVertex(ZEF::IVertexData*& vertex) const override;
    ZEF::DataReturnCodeEnum EndVertex(ZEF::IVertexData*& vertex) const override;
    // The edge as an intersection curve (GrIntCurveData, made on the first
    // request and owned by the edge); 1 without an edge.
    ZEF::DataReturnCodeEnum Curve(ZEF::ICurveData*& curve) const override;
    int EdgeId() const override;
    // True when the faces on the edge's two sides carry different styles
    // in the owning body's sub-entity styles.
    bool SetNonMergeable() const override;

    const xrchandle<KEdge>& Handle() const { return edge_; }
    std::uint32_t Side() const { return side_; }

private:
    ZEF::DataReturnCodeEnum Vertex(bool atEnd, std::optional<GrVertexData>& cache,
                                   ZEF::IVertexData*& vertex) const;

    xrchandle<KEdge> edge_;
    std::uint32_t side_;
    xrchandle<KEdgeGeometry> geometry_;
    bool curveFlag_ = false;
    mutable std::unique_ptr<GrIntCurveData> curve_;
    mutable std::optional<GrVertexData> startVertex_;
    mutable std::optional<GrVertexData> endVertex_;
};
