// Polygon meshes: vertices, normals shared in first-seen order, polygons,
// facets that cannot be polygons, the index errors, scaling, the change key's
// sensitivity to each part of the mesh, the part's mesh builder and toolkit
// errors while it runs.
#include "document/polygon_mesh.h"
#include "producer/model_items.h"
#include "support/keys.h"
#include "support/pass_fixture.h"
#include "zef/style.h"
#include "zef/util.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ZEF::PROEPolygonMesh;
using ZEF::UTF16String;
using ZEF::UTF8String;
using Corners = std::vector<std::uint32_t>;

// A unit cube as 12 triangles over 24 vertex entries, four per face, the
// faces in the order -x, +x, -y, +y, -z, +z.
std::string Cube() {
    // A comma goes in front of an entry only when its list already has text, so both joined lists
    // stay valid JSON. Faces share no vertex entries: each corner of the cube is written three
    // times, once for each face that meets there.
    std::string vertices, facets;
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            // Axis and sign give the face number 0 to 5. For example, axis 1 with sign +1 gives 1
            // * 2 + 1 = 3, the +y face. The cube test computes its expected indices from this
            // order.
            const int face = axis * 2 + (sign + 1) / 2;
            // The two in-plane axes follow the face's axis cyclically. For axis 2 they are 0 and
            // 1, so the corners run (0, 0), (1, 0), (1, 1), (0, 1) in x and y.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (const auto& c : corners) {
                double p[3] = {0, 0, 0};
                p[axis] = sign > 0 ? 1 : 0;
                p[u] = c[0];
                p[v] = c[1];
                vertices += std::string(vertices.empty() ? "" : ",") + "{\"point\": [" +
                            std::to_string(p[0]) + "," + std::to_string(p[1]) + "," +
                            std::to_string(p[2]) + "]}";
            }
            // The sign stands at the face's own axis and zeros elsewhere. Both triangles of a face
            // carry this same text, so 12 facets name only 6 different normals.
            const std::string normal = "[" + std::string(axis == 0 ? std::to_string(sign) : "0") +
                                       "," + (axis == 1 ? std::to_string(sign) : "0") + "," +
                                       (axis == 2 ? std::to_string(sign) : "0") + "]";
            // The face's four entries start at b and are split along the diagonal from b to b + 2.
            // Face 3 has b = 12 and gives the triangles 12, 13, 14 and 12, 14, 15.
            const int b = face * 4;
            for (const auto& t : {std::vector<int>{b, b + 1, b + 2}, {b, b + 2, b + 3}})
                facets += std::string(facets.empty() ? "" : ",") + "{\"indices\": [" +
                          std::to_string(t[0]) + "," + std::to_string(t[1]) + "," +
                          std::to_string(t[2]) + "], \"normal\": " + normal + "}";
        }
    }
    return R"({"id": 0, "vertices": [)" + vertices + R"(], "facets": [)" + facets + "]}";
}

// Three vertices and one facet over them.
const char* const kTriangle = R"({"id": 0,
  "vertices": [{"point": [0, 0, 0]}, {"point": [1, 0, 0]}, {"point": [0, 1, 0]}],
  "facets": [{"indices": [0, 1, 2], "normal": [0, 0, 1]}]})";

// Runs the mesh builder by hand under the part id "P", next to the part that the pass builds
// itself, so that a lookup of "P|" plus a facet set id finds only meshes made here. Tests that
// build repeatedly call End() and destroy the record between builds, after their last use of the
// mesh.
class Meshes : public zeftest::PassFixture {
protected:
    void TearDown() override {
        // This also runs for records that a test has already destroyed in its loop or has never
        // filled, so destroying must accept both states.
        ZEF::PROEUtil::DestroyComponentModelRecord(record_);
        PassFixture::TearDown();
        // The count is read after the base class has torn down the pass, because the pass's own
        // part has meshes whose polygons count as live too.
        EXPECT_EQ(ZEF::PolygonFactory::LiveCount(), 0) << "polygons not released";
    }
    // The meshes of a part "P" whose model has these members.
    void Build(const std::string& modelMembers, ZEF::UnitTypeEnum lengthUnit = ZEF::kUnitUnknown) {
        Begin("{" + modelMembers + "}");
        // The pass's part builds its own meshes; what this build consults counts from here.
        consultedAtBuild_ = ZEF::AssertOption::ConsultCount();
        // The record is created from the model and filled with its items before the builder
        // receives it, so the order of these three calls matters.
        record_ = ZEF::PROEUtil::MakeComponentModelRecord(Model());
        ZEF::PROEUtil::CollectModelItems(record_);
        // The angle unit is fixed at 3 and read back later through DisplayAngleUnit. Nothing here
        // empties children_, so the test that checks its size builds just once.
        ZEF::PROEUtil::BuildMeshes(Model(), "P", record_, lengthUnit,
                                   static_cast<ZEF::UnitTypeEnum>(3), children_);
    }
    // The mesh of one facet set with id 0.
    const PROEPolygonMesh& Mesh(const std::string& facetSet) {
        // The facet set must have id 0, because the lookup below joins the part id and the set id
        // into "P|0".
        Build(R"("facetSets": [)" + facetSet + "]");
        const auto* mesh = Find<PROEPolygonMesh>("P|0");
        // An ASSERT macro cannot be used in a function that returns a value, so a missing mesh is
        // recorded as a failure and the empty mesh below is returned instead of a null reference.
        // It is static so that the reference outlives the call.
        EXPECT_NE(mesh, nullptr);
        static const PROEPolygonMesh none({}, "none", "");
        return mesh ? *mesh : none;
    }
    // Copies the polygon's vertex indices, one per corner, into a vector that can be compared as a
    // whole. The polygon index must be in range: PolygonAt throws for others, which ends the test
    // before the pointer is used.
    static Corners VerticesOf(const PROEPolygonMesh& mesh, std::uint32_t polygon) {
        const ZEF::EditablePolygon* p = nullptr;
        mesh.PolygonAt(polygon, p);
        return Corners(p->VertexIndexArray(), p->VertexIndexArray() + p->IndexCount());
    }
    // The normal indices run parallel to the vertex indices, so the same IndexCount bounds both
    // arrays. A facet has one normal, which is therefore repeated for each of its corners.
    static Corners NormalsOf(const PROEPolygonMesh& mesh, std::uint32_t polygon) {
        const ZEF::EditablePolygon* p = nullptr;
        mesh.PolygonAt(polygon, p);
        return Corners(p->NormalIndexArray(), p->NormalIndexArray() + p->IndexCount());
    }
    // Returns the key by value, so it can still be compared after the pass that owned the mesh has
    // ended.
    static std::string Key(const PROEPolygonMesh& mesh) {
        UTF8String key;
        mesh.ChangeKey(ZEF::kSnapshotVersionCurrent, key);
        return key;
    }

    ZEF::PROEComponentModelRecord record_;
    std::vector<ZEF::PartChildId> children_;
    // The assert consult count just before the builder runs. Comparing against it leaves out
    // whatever the pass's own part consulted for the same bad facet.
    std::uint64_t consultedAtBuild_ = 0;
};

TEST_F(Meshes, ACubeHas24Vertices6NormalsInFirstSeenOrderAnd12Triangles) {
    const PROEPolygonMesh& mesh = Mesh(Cube());
    // Four entries for each of six faces remain separate although the cube has only 8 distinct
    // points. Entry 5 lies in the +x block 4 to 7 and is (1, 1, 0); entry 23 closes the +z block
    // and is (0, 1, 1).
    ASSERT_EQ(mesh.VertexCount(), 24u);
    EXPECT_EQ(mesh.VertexAt(5).x, 1.0); // the first corner of +x, not merged with others
    EXPECT_EQ(mesh.VertexAt(23).z, 1.0);
    ASSERT_EQ(mesh.VertexNormalCount(), 6u);
    const double expected[6][3] = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                   {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
    // The rows follow the order in which the facets first name each normal, which is the face
    // order of the cube.
    for (std::uint32_t i = 0; i < 6; ++i) {
        const ZEF::Normal& n = mesh.VertexNormalAt(i);
        EXPECT_EQ((std::vector<double>{n.x, n.y, n.z}),
                  (std::vector<double>{expected[i][0], expected[i][1], expected[i][2]}));
    }
    ASSERT_EQ(mesh.PolygonCount(), 12u);
    for (std::uint32_t t = 0; t < 12; ++t) {
        // Triangles come in pairs per face. For t = 7, the face is 3 and b is 12, so the odd
        // triangle has corners 12, 14, 15 and normal index 3 three times.
        const std::uint32_t face = t / 2, b = face * 4;
        EXPECT_EQ(VerticesOf(mesh, t),
                  t % 2 ? (Corners{b, b + 2, b + 3}) : (Corners{b, b + 1, b + 2}));
        EXPECT_EQ(NormalsOf(mesh, t), (Corners{face, face, face}));
    }
    EXPECT_EQ(mesh.MeshTypeCode(), 1u);
    EXPECT_TRUE(mesh.Styles().IsEmpty());
}

TEST_F(Meshes, EquivalentNormalsShareOneIndex) {
    const PROEPolygonMesh& mesh = Mesh(R"({"id": 0,
      "vertices": [{"point": [0, 0, 0]}, {"point": [1, 0, 0]}, {"point": [0, 1, 0]}],
      "facets": [{"indices": [0, 1, 2], "normal": [0, 0, 1]},
                 {"indices": [0, 2, 1], "normal": [0, 0, -1]},
                 {"indices": [1, 2, 0], "normal": [-0.0, 0, 1]},
                 {"indices": [2, 0, 1], "normal": [0, 0, -1]}]})");
    // The third facet writes its x as -0.0 and must still match the first normal, so a comparison
    // of raw bits would not do. The fourth matches the second with another facet in between, so
    // comparing with just the preceding normal would not do either.
    ASSERT_EQ(mesh.VertexNormalCount(), 2u);
    const Corners normalIndices[] = {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}};
    ASSERT_EQ(mesh.PolygonCount(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(NormalsOf(mesh, i), normalIndices[i]) << "polygon " << i;
}

TEST_F(Meshes, AFacetThatCannotBeATriangleIsLeftOutAndTheRestKept) {
    struct Case {
        const char* what;
        const char* vertices;
        const char* badFacet;
        // Counts only the vertices that have a point, so it is 3 where one of the four entries is
        // empty or null.
        std::uint64_t vertexCount;
        Corners goodCorners; // of the facet [0, 2, 3] that follows the bad one
    };
    const char* const four =
        R"([{"point": [0, 0, 0]}, {"point": [1, 0, 0]}, {"point": [0, 1, 0]}, {"point": [0, 0, 1]}])";
    // The bad facet comes first in each set, so the good one has to become polygon 0. Where entry
    // 1 is dropped, old indices 0, 2, 3 become 0, 1, 2; the facet's corners must be translated and
    // not copied.
    const Case cases[] = {
        {"four corners", four, R"({"indices": [0, 1, 2, 3], "normal": [0, 0, 1]})", 4, {0, 2, 3}},
        {"two corners", four, R"({"indices": [0, 1], "normal": [0, 0, 1]})", 4, {0, 2, 3}},
        {"no index list", four, R"({"normal": [0, 0, 1]})", 4, {0, 2, 3}},
        {"no normal", four, R"({"indices": [0, 1, 2]})", 4, {0, 2, 3}},
        {"a corner past the vertex list",
         four,
         R"({"indices": [0, 1, 4], "normal": [0, 0, 1]})",
         4,
         {0, 2, 3}},
        {"a negative corner",
         four,
         R"({"indices": [-1, 1, 2], "normal": [0, 0, 1]})",
         4,
         {0, 2, 3}},
        // Vertex 1 has no point: it is left out, later vertices move down.
        {"a corner at a vertex without a point",
         R"([{"point": [0, 0, 0]}, {}, {"point": [0, 1, 0]}, {"point": [0, 0, 1]}])",
         R"({"indices": [0, 1, 2], "normal": [0, 0, 1]})",
         3,
         {0, 1, 2}},
        {"a corner at a missing vertex",
         R"([{"point": [0, 0, 0]}, null, {"point": [0, 1, 0]}, {"point": [0, 0, 1]}])",
         R"({"indices": [1, 2, 3], "normal": [0, 0, 1]})",
         3,
         {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PROEPolygonMesh& mesh =
            Mesh(std::string(R"({"id": 0, "vertices": )") + c.vertices + R"(, "facets": [)" +
                 c.badFacet + R"(, {"indices": [0, 2, 3], "normal": [1, 0, 0]}]})");
        // One left-out facet consults the assert option exactly once. A vertex without a point
        // adds no consult of its own, since the last two cases expect the same count.
        EXPECT_EQ(ZEF::AssertOption::ConsultCount(), consultedAtBuild_ + 1);
        EXPECT_EQ(mesh.VertexCount(), c.vertexCount);
        ASSERT_EQ(mesh.PolygonCount(), 1u);
        EXPECT_EQ(VerticesOf(mesh, 0), c.goodCorners);
        ASSERT_EQ(mesh.VertexNormalCount(), 1u); // the bad facet's normal is not kept
        // The good facet's normal is (1, 0, 0) while the bad facets have x = 0 or no normal, so x
        // = 1 shows which one was stored.
        EXPECT_EQ(mesh.VertexNormalAt(0).x, 1.0);
        End();
        ZEF::PROEUtil::DestroyComponentModelRecord(record_);
    }
}

TEST_F(Meshes, IndexErrorsRaiseTheirMessages) {
    const PROEPolygonMesh& empty = Mesh(R"({"id": 0})");
    const ZEF::EditablePolygon* polygon = nullptr;
    struct Case {
        const char* what;
        // Wrapping each call lets one loop check different accessors. The lambdas hold references
        // to the mesh and the polygon pointer, so they must run before End() is called below.
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {"a polygon of a mesh without facets", [&] { empty.PolygonAt(0, polygon); },
         "Invalid polygon index."},
        {"a normal of a mesh without normals", [&] { empty.VertexNormalAt(0); },
         "Invalid vertex normal index."},
        {"the second texture set", [&] { empty.VertexTextureSetAt(1); },
         "Invalid vertex texture set index."},
    };
    // Only GeneralException is caught here. An exception of another type leaves the loop and fails
    // the test, so the type is checked along with the exact text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const ZEF::GeneralException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Vertices differ from the other lists: a bad index raises std::out_of_range, not
    // GeneralException. Texture set 0 is also special, giving null although the count is 0, while
    // index 1 throws.
    EXPECT_THROW(empty.VertexAt(0), std::out_of_range);
    EXPECT_EQ(empty.VertexTextureSetCount(), 0u);
    EXPECT_EQ(empty.VertexTextureSetAt(0), nullptr);
    End();
    ZEF::PROEUtil::DestroyComponentModelRecord(record_);

    // With one facet, index 0 is the last valid polygon and normal and 1 is the first invalid one;
    // for the three vertices the first invalid index is 3.
    const PROEPolygonMesh& one = Mesh(kTriangle);
    EXPECT_EQ(one.PolygonAt(0, polygon), ZEF::kSpecified);
    EXPECT_NE(polygon, nullptr);
    EXPECT_THROW(one.PolygonAt(1, polygon), ZEF::GeneralException);
    EXPECT_THROW(one.VertexNormalAt(1), ZEF::GeneralException);
    EXPECT_THROW(one.VertexAt(3), std::out_of_range);
}

TEST_F(Meshes, ScalingOtherThanByOneMakesAUniformScalingTransform) {
    PROEPolygonMesh mesh({}, "m", "");
    struct Step {
        double factor;
        bool transformed;
        double diagonal;
    };
    // The two steps that expect no transform come first, while the mesh still has none. 1 + 1e-13
    // is a double distinct from 1, so the check for one needs a tolerance. The last step expects
    // 0.5 and not 25.4 * 0.5 = 12.7: a new scale replaces the former one.
    const Step steps[] = {
        {1.0, false, 0}, {1.0 + 1e-13, false, 0}, {25.4, true, 25.4}, {0.5, true, 0.5}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.factor);
        mesh.ApplyScale(s.factor);
        ASSERT_EQ(mesh.Transform() != nullptr, s.transformed);
        if (!s.transformed)
            continue;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(mesh.Transform()->Element(i, i), s.diagonal);
        EXPECT_EQ(mesh.Transform()->Element(3, 3), 1.0);
        // Off-diagonal entries stay zero, so the transform neither shears nor moves the mesh.
        EXPECT_EQ(mesh.Transform()->Element(0, 1), 0.0);
        EXPECT_EQ(mesh.Transform()->Element(0, 3), 0.0);
    }
}

TEST_F(Meshes, TheKeyChangesWithEachPartOfTheMesh) {
    const std::string base = Key(Mesh(kTriangle));
    End();
    ZEF::PROEUtil::DestroyComponentModelRecord(record_);
    struct Case {
        const char* what;
        const char* facetSet;
    };
    // Each case departs from kTriangle in one respect. The reconnected one keeps points and normal
    // and swaps two corners, so the key must cover index order; the second facet repeats the
    // first, so it must cover the number of polygons as well.
    const Case cases[] = {
        {"a vertex moved", R"({"id": 0,
          "vertices": [{"point": [0, 0, 0]}, {"point": [2, 0, 0]}, {"point": [0, 1, 0]}],
          "facets": [{"indices": [0, 1, 2], "normal": [0, 0, 1]}]})"},
        {"another normal", R"({"id": 0,
          "vertices": [{"point": [0, 0, 0]}, {"point": [1, 0, 0]}, {"point": [0, 1, 0]}],
          "facets": [{"indices": [0, 1, 2], "normal": [0, 0, -1]}]})"},
        {"the corners reconnected", R"({"id": 0,
          "vertices": [{"point": [0, 0, 0]}, {"point": [1, 0, 0]}, {"point": [0, 1, 0]}],
          "facets": [{"indices": [0, 2, 1], "normal": [0, 0, 1]}]})"},
        {"a second facet", R"({"id": 0,
          "vertices": [{"point": [0, 0, 0]}, {"point": [1, 0, 0]}, {"point": [0, 1, 0]}],
          "facets": [{"indices": [0, 1, 2], "normal": [0, 0, 1]},
                     {"indices": [0, 1, 2], "normal": [0, 0, 1]}]})"},
        {"a colour", R"({"id": 0, "attributes": {"1": [{"type": "color", "color": [1, 0, 0]}]},
          "vertices": [{"point": [0, 0, 0]}, {"point": [1, 0, 0]}, {"point": [0, 1, 0]}],
          "facets": [{"indices": [0, 1, 2], "normal": [0, 0, 1]}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(Key(Mesh(c.facetSet)), base);
        End();
        ZEF::PROEUtil::DestroyComponentModelRecord(record_);
    }
    // Building the first mesh again must give the first key, which shows that the differences
    // above come from the mesh and not from running a new pass.
    EXPECT_EQ(Key(Mesh(kTriangle)), base);
}

TEST_F(Meshes, TheKeyListsCornersThenOrientationAndTypeCode) {
    // Must exist before the key is made, so that the key is readable text whose sections can be
    // compared.
    zeftest::UnhashedKeys unhashed;
    // After the empty style list, the numbers read as points 0 0 0, 1 0 0 and 0 1 0, the normal 0
    // 0 1, the vertex and normal pairs 0 0, 1 0 and 2 0, then ~, 0 and 1.
    const std::string key = Key(Mesh(kTriangle));
    // Geometry sections, then vertices, the normal, the corners' vertex and
    // normal indices with the placeholder for no polygon style, orientation 0
    // and type code 1.
    EXPECT_EQ(zeftest::Section(key, "Styles"), " {} 0 0 0 1 0 0 0 1 0 0 0 1 0 0 1 0 2 0 ~ 0 1");
    // The mesh's own data has no label, which is why it shows up at the end of the Styles section.
    EXPECT_EQ(zeftest::Labels(key),
              "Label,LengthUnit,DisplayAngleUnit,DisplayLengthUnit,AngularTolerance,"
              "LinearTolerance,ParamTolerance,IsVisible,IsNetVisible,Styles,ExtensionData");
}

TEST_F(Meshes, APartsMeshesAreNamedHiddenScaledAndGivenTheColoursStyle) {
    // Set 4 has a name and a colour; set 9 has neither but is listed in a layer of state 2, which
    // hides it. The null between them must yield no child. The model's length unit is 7 while the
    // builder is given 5, so the two can be told apart.
    Build(R"("lengthUnit": 7, "unitFactor": 0.0254,
      "attributes": {"4": [{"type": "name", "target": {"kind": 9, "item": 4}, "text": "SKIN"}]},
      "layers": [{"id": 1, "state": 2, "items": [{"kind": 9, "id": 9}]}],
      "facetSets": [
        {"id": 4, "attributes": {"1": [{"type": "color", "color": [0, 0, 1]}],
                                 "4": [{"type": "name", "target": {"kind": 9, "item": 4}, "text": "SKIN"}]}},
        null,
        {"id": 9}])",
          static_cast<ZEF::UnitTypeEnum>(5));
    ASSERT_EQ(children_.size(), 2u);
    EXPECT_EQ(children_[0].Id(), "P|4");
    EXPECT_EQ(children_[1].Id(), "P|9");
    struct Expected {
        const char* id;
        const char* persistent;
        const char16_t* name;
        bool visible;
        bool styled;
    };
    const Expected expected[] = {{"P|4", "4", u"SKIN", true, true},
                                 {"P|9", "9", u"", false, false}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        const auto* mesh = Find<PROEPolygonMesh>(e.id);
        ASSERT_NE(mesh, nullptr);
        UTF8String persistent;
        // The persistent id is the facet set id alone, without the "P|" prefix of the collector
        // id.
        EXPECT_EQ(mesh->VersionPersistentId(persistent), ZEF::kSpecified);
        EXPECT_EQ(persistent, e.persistent);
        EXPECT_EQ(mesh->Name(), UTF16String(e.name));
        EXPECT_EQ(mesh->IsVisible(), e.visible);
        ZEF::UnitTypeEnum length = ZEF::kUnitUnknown, display = ZEF::kUnitUnknown,
                          angle = ZEF::kUnitUnknown;
        mesh->LengthUnit(length);
        mesh->DisplayLengthUnit(display);
        mesh->DisplayAngleUnit(angle);
        // Both length units are the 5 passed to the builder, not the model's 7.
        EXPECT_EQ((std::vector<int>{length, display, angle}), (std::vector<int>{5, 5, 3}));
        ASSERT_NE(mesh->Transform(), nullptr);
        EXPECT_DOUBLE_EQ(mesh->Transform()->Element(0, 0), 2.54);
        EXPECT_EQ(mesh->Styles().Size(), e.styled ? 1u : 0u);
        if (e.styled) {
            // The style must be reachable by its id and also be recorded in the pass's set of
            // style ids.
            EXPECT_NE(Find<ZEF::IRenderStyle>(mesh->Styles().At(0)), nullptr);
            EXPECT_TRUE(Pass().StyleIds().Contains(mesh->Styles().At(0)));
        }
    }
}

TEST_F(Meshes, AToolkitErrorPassesOutOfTheBuilderAndKeepsNothing) {
    // Each name makes a different toolkit call fail, so the builder is interrupted at different
    // stages: reading facets, vertices, colour or name.
    const char* const ops[] = {
        "ModelFacetList",   "FacetVertexList", "FacetDataList",  "GetPoint3D",
        "GetVertexIndices", "GetNormal",       "ColorAttrColor", "X",
        "NameAttrText"};
    const std::string set = R"("facetSets": [{"id": 0,
      "attributes": {"1": [{"type": "color", "color": [1, 0, 0]}],
                     "4": [{"type": "name", "target": {"kind": 9, "item": 0}, "text": "N"}]},
      "vertices": [{"point": [0, 0, 0]}, {"point": [1, 0, 0]}, {"point": [0, 1, 0]}],
      "facets": [{"indices": [0, 1, 2], "normal": [0, 0, 1]}]}])";
    for (const char* op : ops) {
        SCOPED_TRACE(op);
        // The pass has to start before the fault is armed, since its own part builds meshes with
        // the same toolkit calls. The builder is called directly because the error must be caught
        // around that call alone.
        Begin("{" + set + "}");
        const std::size_t before = Collector().Count();
        // The part of the pass has its own mesh already; only what this call makes counts.
        const std::int64_t polygonsBefore = ZEF::PolygonFactory::LiveCount();
        gstub::FailWithKernelError(op, 10059);
        ExpectKernelError(
            [&] {
                ZEF::PROEUtil::BuildMeshes(Model(), "P", record_, ZEF::kUnitUnknown,
                                           ZEF::kUnitUnknown, children_);
            },
            10059);
        EXPECT_TRUE(children_.empty());
        EXPECT_EQ(Find<PROEPolygonMesh>("P|0"), nullptr);
        EXPECT_LE(Collector().Count(), before + 1); // at most the style, owned by the collector
        EXPECT_EQ(ZEF::PolygonFactory::LiveCount(), polygonsBefore);
        // The fault is cleared before the pass ends, so that it cannot affect End() or the next
        // round's Begin().
        gstub::ClearFaults();
        End();
    }
}

} // namespace
