/*
 * Holds the index lists of editable polygons, counts the polygons made by the factory, and gives
 * the default answers of the polygon mesh interface. PolygonFactory::Create allocates a polygon
 * and EditablePolygon::Release destroys it, both adjusting one shared atomic counter. A mesh class
 * overrides the segment and style queries it supports.
 */
#include "zef/mesh.h"

#include <atomic>
#include <tuple>

namespace ZEF {

namespace {
std::atomic<std::int64_t> g_livePolygons{0};
} // namespace

// Orders by x, then y, then z with exact comparison, so normals that differ by rounding count as
// different.
bool Normal::operator<(const Normal& o) const {
    return std::tie(x, y, z) < std::tie(o.x, o.y, o.z);
}

MeshTextureSet::~MeshTextureSet() = default;

// Copies count indices, so the caller's array may go away afterwards. The same holds for the
// normal and texture setters.
void EditablePolygon::SetVertexIndices(std::uint32_t count, const std::uint32_t* indices) {
    vertices_.assign(indices, indices + count);
}

void EditablePolygon::SetNormalIndices(std::uint32_t count, const std::uint32_t* indices) {
    normals_.assign(indices, indices + count);
}

void EditablePolygon::SetTextureIndices(std::uint32_t count, const std::uint32_t* indices) {
    textures_.assign(indices, indices + count);
    // The assignment may move the buffer, so the cached pointer has to be refreshed each time.
    textureArrays_[0] = textures_.data();
}

// Gives null rather than an unspecified pointer when there are no indices. The pointer is valid
// until the indices are next set or the polygon is released.
const std::uint32_t* EditablePolygon::VertexIndexArray() const {
    return vertices_.empty() ? nullptr : vertices_.data();
}

const std::uint32_t* EditablePolygon::NormalIndexArray() const {
    return normals_.empty() ? nullptr : normals_.data();
}

IsValueSpecifiedEnum
EditablePolygon::TextureIndexArrays(std::uint32_t& count,
                                    const std::uint32_t* const*& arrays) const {
    if (textures_.empty()) {
        count = 0;
        arrays = nullptr;
        return kNotSpecified;
    }
    // There is a single texture index list, so the array of arrays has one element. It points into
    // this polygon and must not outlive it.
    count = 1;
    arrays = textureArrays_;
    return kSpecified;
}

// Deletes the object, so it may be called once, and only on a polygon allocated with new, as
// Create does.
void EditablePolygon::Release() {
    --g_livePolygons;
    delete this;
}

EditablePolygon* PolygonFactory::Create(std::uint32_t count) {
    ++g_livePolygons;
    return new EditablePolygon(count);
}

// Reports polygons created but not yet released, which makes it usable as a leak check.
std::int64_t PolygonFactory::LiveCount() {
    return g_livePolygons;
}

// Leaves set untouched until SetFacePolygonIndexSet has been called. An empty set that was set
// explicitly still counts as specified.
IsValueSpecifiedEnum FaceSegmentInfo::FacePolygonIndexSet(PolygonIndexSet& set) const {
    if (!specified_) {
        return kNotSpecified;
    }
    set = set_;
    return kSpecified;
}

void FaceSegmentInfo::SetFacePolygonIndexSet(const PolygonIndexSet& set) {
    set_ = set;
    specified_ = true;
}

unsigned long IPolygonMesh::MeshOrientation() const {
    return 0;
}
std::uint32_t IPolygonMesh::LodId() const {
    return 0;
}
// The count and the matching At query belong together; a mesh with segments overrides both. The
// face and edge segment queries follow the same pattern.
std::uint32_t IPolygonMesh::MeshSegmentCount() const {
    return 0;
}
IsValueSpecifiedEnum IPolygonMesh::MeshSegmentAt(std::uint32_t, PolygonIndexSet&) const {
    return kNotSpecified;
}
// Segments count as visible unless a mesh says otherwise.
bool IPolygonMesh::MeshSegmentVisibilityAt(std::uint32_t) const {
    return true;
}
std::uint32_t IPolygonMesh::FaceSegmentCount() const {
    return 0;
}
IsValueSpecifiedEnum IPolygonMesh::FaceSegmentAt(std::uint32_t, FaceSegmentInfo&) const {
    return kNotSpecified;
}
std::uint32_t IPolygonMesh::EdgeSegmentCount() const {
    return 0;
}
IsValueSpecifiedEnum IPolygonMesh::EdgeSegmentAt(std::uint32_t, std::vector<std::uint32_t>&) const {
    return kNotSpecified;
}
IsValueSpecifiedEnum IPolygonMesh::EdgeSegmentAt(std::uint32_t, UTF8String&,
                                                 std::vector<std::uint32_t>&) const {
    return kNotSpecified;
}
IsValueSpecifiedEnum IPolygonMesh::VertexStyles(IdSetSet&) const {
    return kNotSpecified;
}
IsValueSpecifiedEnum IPolygonMesh::PolygonStyleAt(std::uint32_t, unsigned long&) const {
    return kNotSpecified;
}
void IPolygonMesh::PolygonStyles(IdSetSet&) const {}
bool IPolygonMesh::IsSingleSided() const {
    return false;
}

} // namespace ZEF
