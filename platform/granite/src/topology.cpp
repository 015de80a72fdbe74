// The topology of bodies: faces, loops, edges, their geometry records and
// what items derive from; built from a body's description.
#include "builder.h"
#include "rtti.h"
#include "state.h"

// Builds a body's faces, loops and edges from a TopologyDesc and answers queries about them. The
// work takes two passes that share a TopologyIndex: buildTopology creates points, faces and edges
// and records them by id, then linkTopology looks those ids up to join edges to faces, geometry,
// loops and the body's lists. The first pass has to finish before the second. Faces own loops and
// loops own edges, while an edge refers back to its faces without owning them.
GRANITE_DEFINE_CLASS(KDerivationEntry, xobject)
GRANITE_DEFINE_CLASS(KDerivation, xobject)
GRANITE_DEFINE_CLASS(KLoop, xobject)
GRANITE_DEFINE_CLASS(KEdgeGeometry, xobject)

using granite::detail::Builder;
using granite::detail::iref;

// ---- Queries ----------------------------------------------------------------

std::int32_t KDerivationEntry::GetId() const {
    GRANITE_QUERY("GetId");
    return m_id;
}

std::int32_t KDerivationEntry::GetItemType() const {
    GRANITE_QUERY("GetItemType");
    return m_kind;
}

xrchandle<KList> KDerivation::GetDerivationEntries() const {
    GRANITE_QUERY("GetDerivationEntries");
    return m_entries.handle();
}

std::int32_t KItem::GetItemType() const {
    GRANITE_QUERY("GetItemType");
    // The value -1 in m_itemType means that no override is set, so the kind given at building time
    // is returned.
    return m_itemType == -1 ? m_kind : m_itemType;
}

xrchandle<KDerivation> KItem::GetDerivation() const {
    GRANITE_QUERY("GetDerivation");
    return m_derivation.handle();
}

xrchandle<KList> KLoop::GetLoopEdges() const {
    GRANITE_QUERY("GetLoopEdges");
    return m_edges.handle();
}

xrchandle<KList> KFace::GetLoops() const {
    GRANITE_QUERY("GetLoops");
    return m_loops.handle();
}

std::int32_t KFace::GetSense() const {
    GRANITE_QUERY("GetSense");
    return m_sense;
}

std::int32_t KFace::GetFaceStatus() const {
    GRANITE_QUERY("GetFaceStatus");
    return m_status;
}

// Only the two ends can be evaluated: exactly 0.0 gives the start point and exactly 1.0 the end
// point. Any other value, such as 0.5, gives an empty handle; the curve is not consulted.
xrchandle<KPoint3D> KEdgeGeometry::GetPointAtParameter(double parameter) const {
    GRANITE_QUERY("GetPointAtParameter");
    if (parameter == 0.0) {
        return m_start.handle();
    }
    if (parameter == 1.0) {
        return m_end.handle();
    }
    return {};
}

xrchandle<KFace> KEdge::GetFace(std::int32_t side) const {
    GRANITE_QUERY("GetFace");
    if (side != 0 && side != 1) {
        return {};
    }
    const Side& s = m_sides[side];
    // The face pointer is not owned, so the weak token must be checked before it is used: once the
    // face is gone the token has expired, and the caller gets an empty handle.
    if (s.face == nullptr || s.alive.expired()) {
        return {};
    }
    return xrchandle<KFace>::attach(const_cast<KFace*>(s.face));
}

std::int32_t KEdge::GetOrientation(std::int32_t side) const {
    GRANITE_QUERY("GetOrientation");
    // Any side other than 0 or 1 answers 0 and never reaches the array.
    return side == 0 || side == 1 ? m_sides[side].orientation : 0;
}

xrchandle<KCurve> KEdgeGeometry::GetCurve() const {
    GRANITE_QUERY("GetCurve");
    return m_curve.handle();
}

xrchandle<KEdgeGeometry> KEdge::GetGeometry() const {
    GRANITE_QUERY("GetGeometry");
    return m_geometry.handle();
}

xrchandle<KList> KBody::GetEdgeList() const {
    GRANITE_QUERY("GetEdgeList");
    return m_edges.handle();
}

xrchandle<KList> KBody::GetRegistrationEdgeList() const {
    GRANITE_QUERY("GetRegistrationEdgeList");
    return m_registrationEdges.handle();
}

// ---- Building ---------------------------------------------------------------

namespace granite {
namespace detail {

// Without a derivation in the description the item's member is left as it is. A derivation that is
// present but has no entries still produces an object with an empty list, and null entries keep
// their slots.
void Builder::setDerivation(KItem& item, const DerivationDesc& desc) {
    if (!desc.present) {
        return;
    }
    std::vector<iref<xobject>> entries;
    for (const DerivationEntryDesc& e : desc.entries) {
        if (e.null) {
            entries.emplace_back();
        } else {
            entries.emplace_back(create<KDerivationEntry>(e.id, e.kind));
        }
    }
    iref<KDerivation> derivation(create<KDerivation>());
    derivation->m_entries = iref<KList>(newList(std::move(entries)));
    item.m_derivation = derivation;
}

// Replaces the edge's whole geometry record with one that has only a curve. End points set earlier
// by linkTopology are lost, so call order matters when both are used on one edge.
void Builder::setEdgeCurve(KEdge& edge, const iref<KCurve>& curve) {
    iref<KEdgeGeometry> geometry(create<KEdgeGeometry>());
    geometry->m_curve = curve;
    edge.m_geometry = geometry;
}

void Builder::buildTopology(const TopologyDesc& desc, KBody& body, TopologyIndex& index) {
    for (const VertexDesc& v : desc.vertices) {
        // If a vertex id repeats, the later point replaces the earlier one.
        index.points[v.id] = iref<KPoint3D>(create<KPoint3D>(v.point[0], v.point[1], v.point[2]));
    }
    for (const FaceDesc& fd : desc.faces) {
        iref<KFace> face = newFace(fd.id);
        face->m_sense = fd.sense;
        face->m_status = fd.status;
        setAttributes(*face.get(), fd.attributes);
        setDerivation(*face.get(), fd.derivation);
        index.faces[fd.id] = face;
    }
    for (const EdgeDesc& ed : desc.edges) {
        iref<KEdge> edge(create<KEdge>());
        edge->m_id = ed.id;
        edge->m_kind = 2;
        for (int side = 0; side < 2; ++side) {
            edge->m_sides[side].orientation = ed.orientations[side];
        }
        setAttributes(*edge.get(), ed.attributes);
        setDerivation(*edge.get(), ed.derivation);
        setBsplineForm(*edge.get(), ed.bsplineForm);
        // The index keeps a plain pointer; the reference pushed to m_allEdges on the next line
        // keeps the edge alive until linkTopology uses it.
        index.edges[ed.id] = edge.get();
        body.m_allEdges.push_back(edge);
    }
}

void Builder::linkTopology(const TopologyDesc& desc, KBody& body, const TopologyIndex& index) {
    for (const EdgeDesc& ed : desc.edges) {
        KEdge& edge = *index.edges.at(ed.id);
        for (int side = 0; side < 2; ++side) {
            if (ed.faces.has[side]) {
                const KFace* face = index.faces.at(ed.faces.ids[side]).get();
                // A counted reference here would close a cycle from face to loop to edge and back
                // to the face, and none of them would be freed. The plain pointer goes with a copy
                // of the face's life token, which KEdge::GetFace checks.
                edge.m_sides[side].face = face;
                edge.m_sides[side].alive = face->m_alive;
            }
        }
        // End points are attached only when this record is made; vertex ids alone do not create
        // one.
        if (ed.hasGeometry || ed.hasCurve) {
            iref<KEdgeGeometry> geometry(create<KEdgeGeometry>());
            // The curve table is optional: without it the geometry is still made, but its curve
            // stays unset.
            if (ed.hasCurve && index.curves != nullptr) {
                geometry->m_curve = index.curves->at(ed.curve);
            }
            if (ed.vertices.has[0]) {
                geometry->m_start = index.points.at(ed.vertices.ids[0]);
            }
            if (ed.vertices.has[1]) {
                geometry->m_end = index.points.at(ed.vertices.ids[1]);
            }
            edge.m_geometry = geometry;
        }
    }
    // Turns ids into a list of the edges already built, in the order given. Loops that name the
    // same id share one edge object, and an id missing from the index makes at() throw.
    const auto edgesOf = [&](const std::vector<std::int32_t>& ids) {
        std::vector<iref<xobject>> edges;
        edges.reserve(ids.size());
        for (std::int32_t id : ids) {
            edges.emplace_back(index.edges.at(id));
        }
        return iref<KList>(newList(std::move(edges)));
    };
    std::vector<iref<xobject>> faces;
    for (const FaceDesc& fd : desc.faces) {
        const iref<KFace>& face = index.faces.at(fd.id);
        faces.emplace_back(face.get());
        // A face without loops still goes into the body's face list, but its own loop list stays
        // unset.
        if (!fd.hasLoops) {
            continue;
        }
        std::vector<iref<xobject>> loops;
        for (const LoopDesc& ld : fd.loops) {
            if (ld.null) {
                loops.emplace_back();
                continue;
            }
            iref<KLoop> loop(create<KLoop>());
            loop->m_edges = edgesOf(ld.edges);
            loops.emplace_back(loop.get());
        }
        face->m_loops = iref<KList>(newList(std::move(loops)));
    }
    body.m_faces = iref<KList>(newList(std::move(faces)));
    std::vector<std::int32_t> all;
    for (const EdgeDesc& ed : desc.edges) {
        all.push_back(ed.id);
    }
    const auto edgeList = [&](const EdgeListDesc& list) {
        // There are three cases. For edges 4 and 7, a list that is not given holds both in
        // description order, one given as {7} holds only that edge, and one given without a list
        // leaves the member unset.
        if (!list.given) {
            return edgesOf(all);
        }
        return list.hasList ? edgesOf(list.edges) : iref<KList>();
    };
    body.m_edges = edgeList(desc.edgeList);
    body.m_registrationEdges = edgeList(desc.registrationEdges);
}

} // namespace detail
} // namespace granite
