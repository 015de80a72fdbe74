// A model's material and its tessellation: facet sets with their vertices
// and facets.
//
// A facet set is an item (kind 9) of the model's facet list. Its vertex list
// holds KFacetVertex elements, its facet list KFacetdata elements; a facet
// names its corners by index into the vertex list and may carry a normal.
#pragma once

#include "granite/detail/iref.h"
#include "granite/items.h"
#include "granite/lists.h"
#include "granite/xstring.h"

#include <cstdint>
#include <map>
#include <vector>

// A sequence of 32-bit integers. GetItem outside 0..count-1 throws
// KXKernelError gstub::kIndexErrorNumber.
class GRANITE_API xintsequence : public xobject {
    GRANITE_CLASS(xintsequence)
public:
    std::int32_t GetCount() const;
    std::int32_t GetItem(std::int32_t index) const;

private:
    xintsequence() = default;
    std::vector<std::int32_t> m_values;
};

class GRANITE_API KFacetVertex : public xobject {
    GRANITE_CLASS(KFacetVertex)
public:
    // Empty when the vertex has no point.
    xrchandle<KPoint3D> GetPoint3D() const;

private:
    KFacetVertex() = default;
    granite::detail::iref<KPoint3D> m_point;
};

class GRANITE_API KFacetdata : public xobject {
    GRANITE_CLASS(KFacetdata)
public:
    // The corners as indices into the facet set's vertex list; empty when
    // the facet has no index list.
    xrchandle<xintsequence> GetVertexIndices() const;
    // Empty when the facet has no normal.
    xrchandle<KVector3D> GetNormal() const;

private:
    KFacetdata() = default;
    granite::detail::iref<xintsequence> m_indices;
    granite::detail::iref<KVector3D> m_normal;
};

class GRANITE_API KFacetSet : public KItem {
    GRANITE_CLASS(KFacetSet)
public:
    // KFacetVertex elements; empty when the set has no vertex list.
    xrchandle<KList> FacetVertexList() const;
    // KFacetdata elements; empty when the set has no facet list.
    xrchandle<KList> FacetDataList() const;

private:
    KFacetSet() = default;
    granite::detail::iref<KList> m_vertices;
    granite::detail::iref<KList> m_facets;
};

class GRANITE_API KMaterial : public xobject {
    GRANITE_CLASS(KMaterial)
public:
    xstring MaterialNameQuery() const;
    // The property of that toolkit index; a value of type 0 when the
    // material does not have it.
    xany MaterialPropertyQuery(std::int32_t index) const;

private:
    KMaterial() = default;
    xstring m_name;
    std::map<std::int32_t, xany> m_properties;
};
