// The material and the facet sets of a model.
#include "builder.h"
#include "rtti.h"
#include "state.h"

// Builds a model's material and facet sets from a ModelDesc and answers queries about them.
// buildTessellation turns the description into reference-held objects: the facet sets go into one
// list, and each set can hold a list of vertices and a list of facets. The queries read the stored
// members and hand out handles, so building has to come first. A part the description leaves out
// stays unset, which differs from a list that is present but empty.
GRANITE_DEFINE_CLASS(xintsequence, xobject)
GRANITE_DEFINE_CLASS(KFacetVertex, xobject)
GRANITE_DEFINE_CLASS(KFacetdata, xobject)
GRANITE_DEFINE_CLASS(KFacetSet, KItem)
GRANITE_DEFINE_CLASS(KMaterial, xobject)

using granite::detail::Builder;
using granite::detail::Call;
using granite::detail::iref;

std::int32_t xintsequence::GetCount() const {
    GRANITE_QUERY("GetCount");
    return static_cast<std::int32_t>(m_values.size());
}

std::int32_t xintsequence::GetItem(std::int32_t index) const {
    GRANITE_QUERY("GetItem");
    // Indices start at zero: with three values, 0 to 2 pass, while -1 and 3 raise the index error.
    // The subscript below does no checking of its own, so this test has to come first.
    if (index < 0 || index >= static_cast<std::int32_t>(m_values.size())) {
        granite::detail::raise(granite::detail::makeError(true, gstub::kIndexErrorNumber, true));
    }
    return m_values[static_cast<std::size_t>(index)];
}

xrchandle<KPoint3D> KFacetVertex::GetPoint3D() const {
    GRANITE_QUERY("GetPoint3D");
    return m_point.handle();
}

xrchandle<xintsequence> KFacetdata::GetVertexIndices() const {
    GRANITE_QUERY("GetVertexIndices");
    return m_indices.handle();
}

xrchandle<KVector3D> KFacetdata::GetNormal() const {
    GRANITE_QUERY("GetNormal");
    return m_normal.handle();
}

xrchandle<KList> KFacetSet::FacetVertexList() const {
    GRANITE_QUERY("FacetVertexList");
    return m_vertices.handle();
}

xrchandle<KList> KFacetSet::FacetDataList() const {
    GRANITE_QUERY("FacetDataList");
    return m_facets.handle();
}

xstring KMaterial::MaterialNameQuery() const {
    GRANITE_QUERY("MaterialNameQuery");
    return m_name;
}

// The index is a key into the property map, not a position. A key that is not there gives a
// default xany instead of an error, unlike xintsequence::GetItem.
xany KMaterial::MaterialPropertyQuery(std::int32_t index) const {
    GRANITE_QUERY("MaterialPropertyQuery");
    const auto it = m_properties.find(index);
    return it == m_properties.end() ? xany() : it->second;
}

xrchandle<KMaterial> KWModel::ModelMaterial() const {
    GRANITE_QUERY("ModelMaterial");
    return items().material.handle();
}

xrchandle<KList> KWModel::ModelFacetList() const {
    GRANITE_QUERY("ModelFacetList");
    return items().facetSets.handle();
}

namespace granite {
namespace detail {

void Builder::buildTessellation(const ModelDesc& desc, ModelItems& items) {
    if (desc.hasMaterial) {
        iref<KMaterial> material(create<KMaterial>());
        material->m_name = desc.material.name;
        material->m_properties = desc.material.properties;
        items.material = material;
    }
    // Leaves items.facetSets untouched when the description has no sets; a description with an
    // empty set list still gets an empty list at the end.
    if (!desc.hasFacetSets) {
        return;
    }
    std::vector<iref<xobject>> sets;
    for (const FacetSetDesc& fd : desc.facetSets) {
        if (fd.null) {
            // A null entry keeps its slot: for A, null, B the list has three entries and B stays
            // at index 2.
            sets.emplace_back();
            continue;
        }
        KFacetSet* set = create<KFacetSet>();
        // The vector takes hold of the set before it is filled, so the set already has an owner if
        // a later step throws.
        sets.emplace_back(set);
        set->m_id = fd.id;
        set->m_kind = 9;
        setAttributes(*set, fd.attributes);
        if (fd.hasVertices) {
            std::vector<iref<xobject>> vertices;
            for (const FacetVertexDesc& vd : fd.vertices) {
                if (vd.null) {
                    // Null vertices keep their slot too, so later vertices stay at the positions
                    // they have in the description.
                    vertices.emplace_back();
                    continue;
                }
                KFacetVertex* vertex = create<KFacetVertex>();
                vertices.emplace_back(vertex);
                if (vd.hasPoint) {
                    vertex->m_point =
                        iref<KPoint3D>(create<KPoint3D>(vd.point[0], vd.point[1], vd.point[2]));
                }
            }
            set->m_vertices = iref<KList>(newList(std::move(vertices)));
        }
        if (fd.hasFacets) {
            std::vector<iref<xobject>> facets;
            for (const FacetDesc& f : fd.facets) {
                if (f.null) {
                    facets.emplace_back();
                    continue;
                }
                KFacetdata* facet = create<KFacetdata>();
                facets.emplace_back(facet);
                // A facet without indices keeps m_indices unset; one with an empty index list gets
                // an empty sequence.
                if (f.hasIndices) {
                    iref<xintsequence> indices(create<xintsequence>());
                    indices->m_values = f.indices;
                    facet->m_indices = indices;
                }
                if (f.hasNormal) {
                    facet->m_normal =
                        iref<KVector3D>(create<KVector3D>(f.normal[0], f.normal[1], f.normal[2]));
                }
            }
            set->m_facets = iref<KList>(newList(std::move(facets)));
        }
    }
    items.facetSets = iref<KList>(newList(std::move(sets)));
}

} // namespace detail
} // namespace granite
