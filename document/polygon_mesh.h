// Polygon meshes of a part: each facet set of the toolkit model becomes one
// PROEPolygonMesh child, a triangle mesh whose facets share their normals.
#pragma once

#include "granite/granite.h"
#include "producer/geometry_frame.h"
#include "producer/pass_context.h"
#include "producer/units_strings.h"
#include "zef/ids.h"
#include "zef/mesh.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZEF {

class PROEPassContext;

class PROEPolygonMesh : public IPolygonMesh {
public:
    // Keeps a counted copy of the facet set.
    PROEPolygonMesh(const xrchandle<KFacetSet>& facetSet, const UTF8String& id,
                    const UTF8String& versionPersistentId);
    ~PROEPolygonMesh() override;

    // Reads the facet set once, right after construction: its style, its
    // vertices, its facets as polygons and their normals (each distinct
    // normal once, in the order first met); its style joins the pass's, and
    // the pass's requested extension data is kept for the change key, which
    // the host may ask from any thread.
    //
    // A facet that cannot be a polygon of this mesh (not a triangle, no
    // normal, a corner outside the vertex list or at a vertex without a
    // point) is left out and the assertion hook consulted; the rest of the
    // mesh is kept. Vertices without a point are left out of the vertex list
    // and the corners of later vertices renumbered to match.
    void BuildFromTessellation(PROEPassContext& pass);
    // Scales the mesh by `factor` unless it is 1.
    void ApplyScale(double factor) { frame_.ApplyScale(factor); }
    // Units, visibility and scale (PROEGeometryFrame::Set).
    PROEGeometryFrame& Frame() { return frame_; }
    void SetName(const UTF16String& name) { name_ = name; }

    // IObject
    UTF8String Id() const override { return id_; }
    UTF16String Name() const override { return name_; }
    bool IsThreadSafe() const override { return true; }
    IsValueSpecifiedEnum ChangeKey(SnapshotVersionEnum version, UTF8String& key) const override;
    IsValueSpecifiedEnum VersionPersistentId(UTF8String& id) const override;
    // IGeometry
    double AngularTolerance() const override { return -1.0; }
    double LinearTolerance() const override { return -1.0; }
    double ParamTolerance() const override { return -1.0; }
    IdSet Styles() const override { return styles_; }
    // IPolygonMesh
    std::uint64_t VertexCount() const override { return vertices_.size(); }
    const PolygonVertex& VertexAt(std::uint64_t index) const override;
    std::uint64_t VertexNormalCount() const override { return normals_.size(); }
    const Normal& VertexNormalAt(std::uint32_t index) const override;
    std::uint32_t VertexTextureSetCount() const override;
    const MeshTextureSet* VertexTextureSetAt(std::uint32_t index) const override;
    std::uint64_t PolygonCount() const override { return polygons_.size(); }
    IsValueSpecifiedEnum PolygonAt(std::uint32_t index,
                                   const EditablePolygon*& polygon) const override;
    std::uint32_t MeshTypeCode() const override { return meshTypeCode_; }
    // ITransformable, IUnit, IVisible
    const Matrix3d* Transform() const override { return frame_.Transform(); }
    IsValueSpecifiedEnum LengthUnit(UnitTypeEnum& unit) const override {
        return frame_.LengthUnit(unit);
    }
    IsValueSpecifiedEnum DisplayAngleUnit(UnitTypeEnum& unit) const override {
        return frame_.DisplayAngleUnit(unit);
    }
    IsValueSpecifiedEnum DisplayLengthUnit(UnitTypeEnum& unit) const override {
        return frame_.DisplayLengthUnit(unit);
    }
    bool IsVisible() const override { return frame_.IsVisible(); }

private:
    UTF8String id_;
    UTF8String versionPersistentId_;
    UTF16String name_;
    PROEGeometryFrame frame_;
    std::uint32_t meshTypeCode_ = 1;
    std::vector<PolygonVertex> vertices_;
    std::vector<Normal> normals_;
    std::vector<EditablePolygon*> polygons_; // released by the destructor
    IdSet styles_;
    std::unique_ptr<MeshTextureSet> textureSet_; // never made by this producer
    xrchandle<KFacetSet> facetSet_;
    PROEPassSnapshot snapshot_;
};

namespace PROEUtil {

// The part's meshes: one per facet set of the model's facet list, built from
// the tessellation, invisible when the set's number is among the record's
// hidden item ids, named by its name attribute, given the part's units and,
// for length unit code 7, the model's scale. Each goes into the collector and
// its id is appended to `children`. Nothing without a running producer.
void BuildMeshes(const xrchandle<KWModel>& model, const UTF8String& partId,
                 const PROEComponentModelRecord& record, UnitTypeEnum lengthUnit,
                 UnitTypeEnum displayAngleUnit, std::vector<PartChildId>& children);

} // namespace PROEUtil
} // namespace ZEF
