// Polygon meshes and their value types.
#pragma once

#include "zef/geometry.h"

#include <cstdint>
#include <vector>

namespace ZEF {

struct ZEF_API PolygonVertex {
    PolygonVertex() = default;
    PolygonVertex(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    double x = 0.0, y = 0.0, z = 0.0;
};

// A normal vector. The order is exact and lexicographic over (x, y, z), so
// two normals are equivalent only when their components are equal (0.0 and
// -0.0 are equal).
struct ZEF_API Normal {
    Normal() = default;
    Normal(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    bool operator<(const Normal& o) const;
    double x = 0.0, y = 0.0, z = 0.0;
};

struct ZEF_API MeshTextureVertex2D {
    double u = 0.0, v = 0.0;
};

// The texture coordinates of a mesh's vertices.
class ZEF_API MeshTextureSet {
public:
    virtual ~MeshTextureSet();
    virtual std::uint32_t Count() const = 0;
    // Null for an index without a texture vertex.
    virtual const MeshTextureVertex2D* At(std::uint32_t index) const = 0;
};

// The corners of one polygon, by index into the mesh's vertices, normals
// and texture vertices. Made by PolygonFactory, given back with Release.
class ZEF_API EditablePolygon {
public:
    EditablePolygon(const EditablePolygon&) = delete;
    EditablePolygon& operator=(const EditablePolygon&) = delete;

    std::uint32_t IndexCount() const { return count_; }
    // Copies `count` indices from `indices`; the count must be IndexCount.
    void SetVertexIndices(std::uint32_t count, const std::uint32_t* indices);
    void SetNormalIndices(std::uint32_t count, const std::uint32_t* indices);
    // Null until set.
    const std::uint32_t* VertexIndexArray() const;
    const std::uint32_t* NormalIndexArray() const;
    // The texture index arrays, one per texture set; not specified (count 0,
    // null arrays) until set.
    IsValueSpecifiedEnum TextureIndexArrays(std::uint32_t& count,
                                            const std::uint32_t* const*& arrays) const;
    void SetTextureIndices(std::uint32_t count, const std::uint32_t* indices);
    void Release();

private:
    friend class PolygonFactory;
    explicit EditablePolygon(std::uint32_t count) : count_(count) {}
    ~EditablePolygon() = default;

    std::uint32_t count_;
    std::vector<std::uint32_t> vertices_;
    std::vector<std::uint32_t> normals_;
    std::vector<std::uint32_t> textures_;
    const std::uint32_t* textureArrays_[1] = {nullptr};
};

class ZEF_API PolygonFactory {
public:
    // A polygon of `count` corners.
    static EditablePolygon* Create(std::uint32_t count);
    // Polygons made and not yet released (for tests).
    static std::int64_t LiveCount();
};

class ZEF_API PolygonIndexSet {
public:
    void Add(std::uint32_t index) { indices_.push_back(index); }
    std::vector<std::uint32_t>::const_iterator begin() const { return indices_.begin(); }
    std::vector<std::uint32_t>::const_iterator end() const { return indices_.end(); }
    std::size_t Size() const { return indices_.size(); }

private:
    std::vector<std::uint32_t> indices_;
};

class ZEF_API FaceSegmentInfo {
public:
    IsValueSpecifiedEnum FacePolygonIndexSet(PolygonIndexSet& set) const;
    void SetFacePolygonIndexSet(const PolygonIndexSet& set);

private:
    bool specified_ = false;
    PolygonIndexSet set_;
};

// A list of id sets (the styles of a mesh's polygons).
class ZEF_API IdSetSet {
public:
    void Add(const IdSet& set) { sets_.push_back(set); }
    std::size_t Size() const { return sets_.size(); }
    const IdSet& At(std::size_t index) const { return sets_.at(index); }
    std::vector<IdSet>::const_iterator begin() const { return sets_.begin(); }
    std::vector<IdSet>::const_iterator end() const { return sets_.end(); }

private:
    std::vector<IdSet> sets_;
};

// A polygon mesh. Its own slots follow those of IGeometry. The host's
// defaults: orientation 0, LOD 0, no mesh, face or edge segments, no vertex
// or polygon styles, double-sided.
class ZEF_API IPolygonMesh : public IGeometry {
public:
    virtual std::uint64_t VertexCount() const = 0;
    virtual const PolygonVertex& VertexAt(std::uint64_t index) const = 0;
    virtual std::uint64_t VertexNormalCount() const = 0;
    virtual const Normal& VertexNormalAt(std::uint32_t index) const = 0;
    virtual std::uint32_t VertexTextureSetCount() const = 0;
    virtual const MeshTextureSet* VertexTextureSetAt(std::uint32_t index) const = 0;
    virtual std::uint64_t PolygonCount() const = 0;
    virtual IsValueSpecifiedEnum PolygonAt(std::uint32_t index,
                                           const EditablePolygon*& polygon) const = 0;
    virtual std::uint32_t MeshTypeCode() const = 0;
    virtual unsigned long MeshOrientation() const;
    virtual std::uint32_t LodId() const;
    virtual std::uint32_t MeshSegmentCount() const;
    virtual IsValueSpecifiedEnum MeshSegmentAt(std::uint32_t index, PolygonIndexSet& set) const;
    virtual bool MeshSegmentVisibilityAt(std::uint32_t index) const;
    virtual std::uint32_t FaceSegmentCount() const;
    virtual IsValueSpecifiedEnum FaceSegmentAt(std::uint32_t index, FaceSegmentInfo& info) const;
    virtual std::uint32_t EdgeSegmentCount() const;
    virtual IsValueSpecifiedEnum EdgeSegmentAt(std::uint32_t index,
                                               std::vector<std::uint32_t>& vertices) const;
    virtual IsValueSpecifiedEnum EdgeSegmentAt(std::uint32_t index, UTF8String& subEntityId,
                                               std::vector<std::uint32_t>& vertices) const;
    virtual IsValueSpecifiedEnum VertexStyles(IdSetSet& styles) const;
    virtual IsValueSpecifiedEnum PolygonStyleAt(std::uint32_t index, unsigned long& style) const;
    virtual void PolygonStyles(IdSetSet& styles) const;
    virtual bool IsSingleSided() const;
};

} // namespace ZEF
