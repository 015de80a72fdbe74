/*
 * Wraps a toolkit edge for the host and makes its children on demand. The constructor keeps the
 * edge and its geometry record; the vertices and the intersection curve are built on first
 * request, kept in mutable members and handed out as pointers that the edge still owns. Vertex ids
 * and face styles come from the owning body, which is looked up through the owner chain.
 */
#include "brep/edge_data.h"
#include "brep/body_data.h"
#include "brep/brep_util.h"
#include "brep/int_curve_data.h"
#include "brep/toolkit_mutex.h"
#include "brep/vertex_data.h"
#include "zef/geometry.h"
#include "zef/util.h"

using namespace ZEF;

GrEdgeData::GrEdgeData(const xrchandle<KEdge>& edge, std::uint32_t side, const IBaseData* coedge)
    : IEdgeData(coedge), side_(side) {
    GrToolkitLock lock(GrToolkitMutex);
    edge_ = edge;
    if (edge_)
        geometry_ = edge_->GetGeometry();
    if (!geometry_) {
        AssertOption::IsAssertEnabled();
        return;
    }
    xrchandle<KCurve> curve = geometry_->GetCurve();
    // Worked out once here, so that QueryFlag can answer without the lock or a toolkit call.
    curveFlag_ = curve && curve->GetFormFlag() == 1;
}

GrEdgeData::~GrEdgeData() {
    GrToolkitLock lock(GrToolkitMutex);
    // The children go first, then the handles they were built from, all under the lock. The
    // curve's destructor takes the same lock again, so the mutex must allow nesting.
    curve_.reset();
    startVertex_.reset();
    endVertex_.reset();
    geometry_.release();
    edge_.release();
}

DataReturnCodeEnum GrEdgeData::DataId(UTF8String& id, UTF16String& sourceTag) const {
    GrToolkitLock lock(GrToolkitMutex);
    const DataReturnCodeEnum made = PROEUtil::MakeSubEntityDataId(id, sourceTag, edge_, 0);
    if (made != kDataSuccess)
        return made;
    // Runs only once the id exists, since the attributes are filed under it.
    GrAttachSubEntityAttributes(this, id, edge_);
    return kDataSuccess;
}

bool GrEdgeData::QueryFlag() const {
    return curveFlag_;
}

// Serves both ends; the caller passes the cache that belongs to the end. A failure leaves the
// cache empty, so the next request tries again.
DataReturnCodeEnum GrEdgeData::Vertex(bool atEnd, std::optional<GrVertexData>& cache,
                                      IVertexData*& vertex) const {
    GrToolkitLock lock(GrToolkitMutex);
    vertex = nullptr;
    if (!geometry_)
        return kDataNoObject;
    if (!cache) {
        GrBodyData* body = GrFindOwningBody(this);
        if (!body)
            return kDataNoObject;
        std::uint32_t id = 0;
        xrchandle<KPoint3D> point;
        // One call yields both the shared id and the point, and both go into the new vertex.
        if (body->VertexIdAt(id, point, geometry_, atEnd) != kDataSuccess)
            return kDataNoObject;
        cache.emplace(std::move(point), this, id);
    }
    // Points into the optional itself, so it holds only as long as this edge; a filled cache is
    // not replaced.
    vertex = &*cache;
    return kDataSuccess;
}

DataReturnCodeEnum GrEdgeData::StartVertex(IVertexData*& vertex) const {
    return Vertex(false, startVertex_, vertex);
}

DataReturnCodeEnum GrEdgeData::EndVertex(IVertexData*& vertex) const {
    return Vertex(true, endVertex_, vertex);
}

DataReturnCodeEnum GrEdgeData::Curve(ICurveData*& curve) const {
    GrToolkitLock lock(GrToolkitMutex);
    curve = nullptr;
    if (!edge_)
        return kDataNoObject;
    // Only the edge is required: without a geometry record the curve object is still made and the
    // call succeeds.
    if (!curve_)
        curve_ = std::make_unique<GrIntCurveData>(edge_, this);
    curve = curve_.get();
    return kDataSuccess;
}

int GrEdgeData::EdgeId() const {
    GrToolkitLock lock(GrToolkitMutex);
    return edge_ ? edge_->GetId() : 0;
}

// Changes nothing despite its name. It compares the style sets of the two faces, and answers false
// when the edge, body, a face or the style map is missing.
bool GrEdgeData::SetNonMergeable() const {
    GrToolkitLock lock(GrToolkitMutex);
    const GrBodyData* body = GrFindOwningBody(this);
    if (!edge_ || !body)
        return false;
    xrchandle<KFace> faces[2] = {edge_->GetFace(0), edge_->GetFace(1)};
    if (!faces[0] || !faces[1])
        return false;
    const SubEntityToStylesMap* styles = body->StylesMap();
    if (!styles)
        return false;
    // The styles are keyed by the face's number as an unsigned 32-bit value.
    IdSet sets[2];
    for (int i = 0; i < 2; ++i) {
        // The conversion wraps negative numbers: -1 is looked up as "4294967295".
        const auto number = static_cast<std::uint32_t>(faces[i]->GetId());
        sets[i] = styles->Styles(UTF8String(StringUtil::FromUnsignedlong(number, "%lu")));
    }
    if (sets[0].Size() != sets[1].Size())
        return true;
    // Compares by position, which relies on both sets listing equal ids in the same order: 3, 7
    // against 3, 8 differs at the second place and gives true.
    for (std::size_t i = 0; i < sets[0].Size(); ++i) {
        if (sets[0].At(i) != sets[1].At(i))
            return true;
    }
    return false;
}
