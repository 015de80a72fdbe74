/*
 * Turns the facet sets of a toolkit model into triangle meshes for the host. BuildMeshes creates
 * one mesh per facet set, fills it through BuildFromTessellation, sets its name, units and
 * visibility, and only then hands it to the running pass, which leaves its id among the part's
 * children. BuildFromTessellation appends to the vertex, normal and polygon lists, so it must run
 * once per mesh; the accessors then read those lists by index. ChangeKey covers the same lists and
 * uses a snapshot taken from the pass instead of the pass itself.
 */
#include "document/polygon_mesh.h"

#include "document/style.h"
#include "producer/change_key.h"
#include "producer/hand_over.h"
#include "producer/model_items.h"
#include "producer/pass_context.h"
#include "producer/toolkit_codes.h"
#include "zef/changekey.h"
#include "zef/exceptions.h"
#include "zef/util.h"

#include <limits>
#include <map>

namespace ZEF {

namespace {

constexpr std::uint32_t kCorners = 3;
// Marks a vertex element without a point. Elements are counted with a signed 32-bit integer, so no
// real position can reach this value.
constexpr std::uint32_t kNoVertex = std::numeric_limits<std::uint32_t>::max();

} // namespace

PROEPolygonMesh::PROEPolygonMesh(const xrchandle<KFacetSet>& facetSet, const UTF8String& id,
                                 const UTF8String& versionPersistentId)
    : id_(id), versionPersistentId_(versionPersistentId), facetSet_(facetSet) {}

PROEPolygonMesh::~PROEPolygonMesh() {
    // The mesh holds one reference per polygon and gives it back here; PolygonAt hands out the
    // same pointers without adding one.
    for (EditablePolygon* polygon : polygons_)
        polygon->Release();
}

void PROEPolygonMesh::BuildFromTessellation(PROEPassContext& pass) {
    // Taken before the early return, so that a mesh without a facet set also has its snapshot for
    // ChangeKey.
    snapshot_ = pass.Snapshot();
    if (!facetSet_)
        return;
    if (const xrchandle<KColorAttribute> colour =
            PROEUtil::FindColorAttribute(xrchandle<KItem>(facetSet_))) {
        IdSet styles;
        PROEUtil::RegisterStyle(pass, colour, &styles);
        styles_ = styles;
    }

    // The position in `vertices_` of each element of the vertex list; an
    // element without a point has none, so that facets keep naming the
    // vertices they meant.
    std::vector<std::uint32_t> position;
    if (const xrchandle<KList> vertices = facetSet_->FacetVertexList()) {
        const std::int32_t count = vertices->GetCount();
        // A negative count must not reach reserve, where the cast would turn it into a huge size.
        if (count > 0) {
            vertices_.reserve(static_cast<std::size_t>(count));
            position.reserve(static_cast<std::size_t>(count));
        }
        for (std::int32_t i = 0; i < count; ++i) {
            const xrchandle<KFacetVertex> vertex =
                xrchandle_cast<KFacetVertex>(vertices->GetItem(i));
            const xrchandle<KPoint3D> point = vertex ? vertex->GetPoint3D() : nullptr;
            if (!point) {
                // Elements A, one without a point, and C give positions 0, kNoVertex, 1 and leave
                // A and C in vertices_; a facet naming element 2 thus gets vertex 1.
                position.push_back(kNoVertex);
                continue;
            }
            position.push_back(static_cast<std::uint32_t>(vertices_.size()));
            vertices_.emplace_back(point->X(), point->Y(), point->Z());
        }
    }

    const xrchandle<KList> facets = facetSet_->FacetDataList();
    if (!facets)
        return;
    std::map<Normal, std::uint32_t> normalIndex;
    const std::int32_t count = facets->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const xrchandle<KFacetdata> facet = xrchandle_cast<KFacetdata>(facets->GetItem(i));
        if (!facet)
            continue;
        std::uint32_t corners[kCorners] = {0, 0, 0};
        bool usable = true;
        const xrchandle<xintsequence> indices = facet->GetVertexIndices();
        const std::int32_t cornerCount = indices ? indices->GetCount() : 0;
        // Anything but three corners fails here, which also keeps the loop below from writing past
        // the end of corners.
        if (cornerCount != static_cast<std::int32_t>(kCorners))
            usable = false;
        for (std::int32_t j = 0; usable && j < cornerCount; ++j) {
            const std::int32_t index = indices->GetItem(j);
            // The range tests stand first because the last test reads position at that index; the
            // first bad corner ends the loop.
            usable = index >= 0 && static_cast<std::size_t>(index) < position.size() &&
                     position[static_cast<std::size_t>(index)] != kNoVertex;
            if (usable)
                corners[j] = position[static_cast<std::size_t>(index)];
        }
        // The normal is fetched only for a usable facet, so one null test covers both kinds of
        // rejection.
        const xrchandle<KVector3D> vector = usable ? facet->GetNormal() : nullptr;
        if (!vector) {
            // Not a triangle with a normal over existing vertices: the host
            // would read past the polygon's arrays or the vertex list.
            AssertOption::IsAssertEnabled();
            continue;
        }
        const Normal normal(vector->X(), vector->Y(), vector->Z());
        // The index offered is the one the normal gets if it is new and appended. Facets with
        // normals A, B, A get 0, 1, 0, and normals_ holds just A and B.
        const auto found = normalIndex.emplace(normal, static_cast<std::uint32_t>(normals_.size()));
        if (found.second)
            normals_.push_back(normal);
        const std::uint32_t n = found.first->second;
        // A facet has a single normal, so its three corners share one index.
        const std::uint32_t normalIndices[kCorners] = {n, n, n};

        EditablePolygon* polygon = PolygonFactory::Create(kCorners);
        polygon->SetVertexIndices(kCorners, corners);
        polygon->SetNormalIndices(kCorners, normalIndices);
        // Rejected facets leave no gap, so a polygon's index can be lower than the index of its
        // facet in the toolkit list.
        polygons_.push_back(polygon);
    }
}

IsValueSpecifiedEnum PROEPolygonMesh::VersionPersistentId(UTF8String& id) const {
    if (versionPersistentId_.empty())
        return kNotSpecified;
    id = versionPersistentId_;
    return kSpecified;
}

const PolygonVertex& PROEPolygonMesh::VertexAt(std::uint64_t index) const {
    // A bad index throws std::out_of_range here, unlike the normal, texture and polygon accessors,
    // which throw GeneralException.
    return vertices_.at(static_cast<std::size_t>(index));
}

const Normal& PROEPolygonMesh::VertexNormalAt(std::uint32_t index) const {
    if (index >= normals_.size())
        throw GeneralException("Invalid vertex normal index.");
    return normals_[index];
}

std::uint32_t PROEPolygonMesh::VertexTextureSetCount() const {
    return textureSet_ && textureSet_->Count() != 0 ? 1 : 0;
}

const MeshTextureSet* PROEPolygonMesh::VertexTextureSetAt(std::uint32_t index) const {
    if (index != 0)
        throw GeneralException("Invalid vertex texture set index.");
    // Index 0 is accepted even when the count is 0; the result is then null if no texture set
    // exists.
    return textureSet_.get();
}

IsValueSpecifiedEnum PROEPolygonMesh::PolygonAt(std::uint32_t index,
                                                const EditablePolygon*& polygon) const {
    if (polygons_.empty() || index >= polygons_.size())
        throw GeneralException("Invalid polygon index.");
    polygon = polygons_[index];
    return kSpecified;
}

IsValueSpecifiedEnum PROEPolygonMesh::ChangeKey(SnapshotVersionEnum version,
                                                UTF8String& key) const {
    // The order of the appends is part of the key: moving one would give an unchanged mesh a
    // different key.
    PROEChangeKey::AppendGeometry(this, key, version);
    for (std::uint64_t i = 0; i < VertexCount(); ++i) {
        const PolygonVertex& v = VertexAt(i);
        ChangeKeyUtil::Append(key, v.x, v.y, v.z);
    }
    for (std::uint64_t i = 0; i < VertexNormalCount(); ++i) {
        const Normal& n = VertexNormalAt(static_cast<std::uint32_t>(i));
        ChangeKeyUtil::Append(key, n.x, n.y, n.z);
    }
    if (textureSet_) {
        for (std::uint32_t i = 0; i < textureSet_->Count(); ++i)
            if (const MeshTextureVertex2D* t = textureSet_->At(i))
                ChangeKeyUtil::Append(key, t->u, t->v);
    }
    IdSetSet polygonStyles;
    PolygonStyles(polygonStyles);
    for (const IdSet& set : polygonStyles)
        ChangeKeyUtil::Append(key, set);

    // Every polygon's corners count, with or without texture indices, so
    // that facets reconnected over the same vertices change the key.
    for (std::uint64_t i = 0; i < PolygonCount(); ++i) {
        const EditablePolygon* polygon = nullptr;
        PolygonAt(static_cast<std::uint32_t>(i), polygon);
        if (!polygon || !polygon->VertexIndexArray() || !polygon->NormalIndexArray())
            continue;
        std::uint32_t textureCount = 0;
        const std::uint32_t* const* textures = nullptr;
        polygon->TextureIndexArrays(textureCount, textures);
        const bool textured = textureCount != 0 && textures && textures[0];
        for (std::uint32_t j = 0; j < polygon->IndexCount(); ++j) {
            // Indices are interleaved per corner: without textures, vertices 0, 1, 2 with normal 4
            // append 0, 4, 1, 4, 2, 4.
            ChangeKeyUtil::Append(key, static_cast<unsigned long>(polygon->VertexIndexArray()[j]));
            ChangeKeyUtil::Append(key, static_cast<unsigned long>(polygon->NormalIndexArray()[j]));
            if (textured)
                ChangeKeyUtil::Append(key, static_cast<unsigned long>(textures[0][j]));
        }
        unsigned long style = 0;
        // Each polygon that gets this far adds one style entry; the placeholder fills the position
        // when no style is specified.
        if (polygonStyles.Size() != 0 &&
            PolygonStyleAt(static_cast<std::uint32_t>(i), style) == kSpecified)
            ChangeKeyUtil::Append(key, style);
        else
            ChangeKeyUtil::Append(key, ChangeKeyUtil::s_placeholder);
    }

    ChangeKeyUtil::Append(key, MeshOrientation());
    ChangeKeyUtil::Append(key, static_cast<unsigned long>(MeshTypeCode()));
    // A segment that gives no info or no index set adds nothing to the key.
    for (std::uint32_t i = 0; i < FaceSegmentCount(); ++i) {
        FaceSegmentInfo info;
        PolygonIndexSet set;
        if (FaceSegmentAt(i, info) == kSpecified && info.FacePolygonIndexSet(set) == kSpecified)
            for (const std::uint32_t index : set)
                ChangeKeyUtil::Append(key, static_cast<unsigned long>(index));
    }
    PROEChangeKey::AppendExtensionData(this, snapshot_.RequestedTypeIds(), key, version);
    ChangeKeyUtil::ToSHA1(key);
    return kSpecified;
}

namespace PROEUtil {

void BuildMeshes(const xrchandle<KWModel>& model, const UTF8String& partId,
                 const PROEComponentModelRecord& record, UnitTypeEnum lengthUnit,
                 UnitTypeEnum displayAngleUnit, std::vector<PartChildId>& children) {
    PROEPassContext* pass = PROEPassContext::Running();
    if (!model || !pass)
        return;
    const xrchandle<KList> facetSets = model->ModelFacetList();
    if (!facetSets)
        return;
    // The count is read again before each element, as the toolkit may grow
    // the list while sets are read.
    for (std::int32_t i = 0; i < facetSets->GetCount(); ++i) {
        const xrchandle<KFacetSet> facetSet = xrchandle_cast<KFacetSet>(facetSets->GetItem(i));
        if (!facetSet)
            continue;
        const std::int32_t number = facetSet->GetId();
        // The set's number as text serves as both the id segment and the persistent version id:
        // set 42 uses "42" for both, while the number itself is looked up among the hidden items.
        const UTF8String text(StringUtil::FromInt(number, "%d"));
        const UTF8String id = ObjectIdUtil::ComposeTripleSegmentId(partId, text, UTF8String());
        auto mesh = std::make_unique<PROEPolygonMesh>(facetSet, id, text);
        mesh->BuildFromTessellation(*pass);
        const bool visible = !ContainsInt(record.hiddenItemIds, number);
        mesh->SetName(EntityName(xrchandle<KItem>(facetSet)));
        mesh->Frame().Set(lengthUnit, displayAngleUnit, visible,
                          PROEGeometryFrame::ModelScale(model));
        HandOver(*pass, std::move(mesh), children);
    }
}

} // namespace PROEUtil
} // namespace ZEF
