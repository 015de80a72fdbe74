// What the host driver (and so proe-inspect) shows of layers, meshes and a
// material, for objects built from a pass's model.
#include "document/layer.h"
#include "document/material.h"
#include "document/polygon_mesh.h"
#include "host_driver/host_driver.h"
#include "support/pass_fixture.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// An object that answers the material extension data as a part does, by
// forwarding to its PROEPartMaterial.
class MaterialHolder : public ZEF::IObject {
public:
    // Keeps a reference, not a copy, so the material passed in must outlive the holder.
    explicit MaterialHolder(const ZEF::PROEPartMaterial& material) : material_(material) {}
    ZEF::UTF8String Id() const override { return "holder"; }
    ZEF::UTF16String Name() const override { return u"holder"; }
    ZEF::IsValueSpecifiedEnum
    ExtensionDataByTypeId(const ZEF::UTF8String& typeId,
                          ZEF::ExtensionDataContent& content) const override {
        // The holder adds nothing of its own to the answer. The facts read from it below are
        // therefore the material's.
        return material_.ExtensionDataByTypeId(typeId, true, content);
    }

private:
    const ZEF::PROEPartMaterial& material_;
};

class Describe : public zeftest::PassFixture {};

// The two triangles share vertices 1 and 2 and carry the same normal. That lets the test tell
// shared data from data counted once per facet.
const char* const kPart = R"json({
  "material": {"name": "STEEL", "properties": {"3": 7.85, "7": 2.1e11, "1": 3}},
  "layers": [{"id": 2, "name": "MESHES", "state": 2, "items": [{"kind": 9, "id": 4}]}],
  "facetSets": [{"id": 4,
    "vertices": [{"point": [0, 0, 0]}, {"point": [1, 0, 0]}, {"point": [0, 1, 0]}, {"point": [1, 1, 0]}],
    "facets": [{"indices": [0, 1, 2], "normal": [0, 0, 1]}, {"indices": [1, 3, 2], "normal": [0, 0, 1]}]}]
})json";

TEST_F(Describe, LayersMeshesAndTheMaterialShowTheirFacts) {
    ZEF::IdSet typeIds;
    // The material's type id is put in the set handed to Begin, before the model is built.
    typeIds.AddWithUniquenessCheck(zefhost::ExtensionDataTypeId("material"));
    Begin(kPart, nullptr, typeIds);
    ZEF::PROEComponentModelRecord record;
    std::vector<ZEF::PartChildId> children;
    ZEF::PROEUtil::BuildMeshes(Model(), "P", record, ZEF::kUnitUnknown, ZEF::kUnitUnknown,
                               children);
    ZEF::IdSet layerIds;
    // The layer's item 4 is found through the id the mesh was built under, "P|4", so BuildMeshes
    // runs first.
    ZEF::PROEUtil::BuildLayers({"P|4"}, &layerIds, Model(), "P");
    ZEF::PROEPartMaterial material;
    ASSERT_TRUE(material.Populate(Model()));

    zefhost::ObjectRecord mesh, layer, holder;
    zefhost::Describe(*Collector().QueryObject("P|4"), mesh);
    zefhost::Describe(*Collector().QueryObject("P|2|Layer"), layer);
    zefhost::Describe(MaterialHolder(material), holder);

    EXPECT_EQ(mesh.kind, "PolygonMesh");
    EXPECT_EQ(mesh.facts["vertices"], 4);
    // Two facets with the normal (0, 0, 1) give one normal: equal normals are stored once.
    EXPECT_EQ(mesh.facts["normals"], 1);
    EXPECT_EQ(mesh.facts["polygons"], 2);
    EXPECT_EQ(layer.kind, "Layer");
    EXPECT_EQ(layer.name, "MESHES");
    EXPECT_EQ(layer.facts["items"], json::array({"P|4"}));
    // The layer's state 2 in the model shows as not visible.
    EXPECT_EQ(layer.facts["visible"], false);
    EXPECT_EQ(layer.facts["layerId"], 2);
    // Property codes are mapped on the way: 3 comes out as "0" and 7 as "5". Code 1, with the
    // value 3, is left out of the properties.
    EXPECT_EQ(holder.facts["material"], json({{"name", "STEEL"},
                                              {"properties",
                                               {{"0", {{"value", 7.85}, {"unit", ""}}},
                                                {"5", {{"value", 2.1e11}, {"unit", ""}}}}}}));
    // The mesh was built in the same pass, but it has no material to answer with.
    EXPECT_FALSE(mesh.facts.contains("material"));
}

} // namespace
