// The whole document as the command-line host sees it: the part's work
// features, meshes, layers and material, and an assembly's shared parts.
#include "support/model_dir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

struct Outcome {
    int status = -1;
    nlohmann::json json;
};

Outcome InspectJson(const std::string& args) {
    Outcome o;
    const std::string command = std::string(PROE_INSPECT) + " --json " + args + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return o;
    std::string out;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    const int raw = ::pclose(pipe);
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.json = nlohmann::json::parse(out, nullptr, false);
    return o;
}

std::string Sample(const char* name) {
    return std::string(ZEF_SAMPLES_DIR) + "/" + name;
}

// The objects of one kind, in the order the host reached them.
std::vector<nlohmann::json> OfKind(const nlohmann::json& result, const std::string& kind) {
    std::vector<nlohmann::json> found;
    for (const auto& o : result.at("objects"))
        if (o.at("kind") == kind)
            found.push_back(o);
    return found;
}

std::vector<std::string> Kinds(const nlohmann::json& result) {
    std::vector<std::string> kinds;
    for (const auto& o : result.at("objects"))
        kinds.push_back(o.at("kind"));
    return kinds;
}

TEST(Document, PartOffersItsWorkFeaturesUnderTheFilter) {
    Outcome o = InspectJson(Sample("datums.prt"));
    ASSERT_EQ(o.status, 0);
    // Points, then axes, then planes, below the part.
    EXPECT_EQ(Kinds(o.json), (std::vector<std::string>{"File", "Part", "WorkPoint", "WorkAxis",
                                                       "WorkPlane", "WorkPlane", "Layer"}));
    const auto planes = OfKind(o.json, "WorkPlane");
    ASSERT_EQ(planes.size(), 2u);
    EXPECT_EQ(planes[0].at("facts").at("visible"), true);
    EXPECT_EQ(planes[1].at("facts").at("visible"), false); // on a hidden layer
    EXPECT_EQ(planes[0].at("facts").at("extents"), planes[1].at("facts").at("extents"));

    o = InspectJson("--filter WantWorkAxes=no " + Sample("datums.prt"));
    ASSERT_EQ(o.status, 0);
    EXPECT_TRUE(OfKind(o.json, "WorkAxis").empty());
    EXPECT_EQ(OfKind(o.json, "WorkPoint").size(), 1u);
    // Invisible work features are left out when the host does not want them.
    o = InspectJson("--filter WantInvisibleWorkFeature=no " + Sample("datums.prt"));
    EXPECT_EQ(OfKind(o.json, "WorkPlane").size(), 1u);
}

TEST(Document, PartOffersItsMeshLayerAndMaterial) {
    Outcome o = InspectJson("--want material " + Sample("skin.prt"));
    ASSERT_EQ(o.status, 0);
    const auto parts = OfKind(o.json, "Part");
    ASSERT_EQ(parts.size(), 1u);
    const auto& material = parts[0].at("facts").at("material");
    EXPECT_EQ(material.at("name"), "STEEL");
    EXPECT_FALSE(material.at("properties").empty());
    const auto meshes = OfKind(o.json, "PolygonMesh");
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0].at("facts").at("vertices"), 3);
    EXPECT_EQ(meshes[0].at("facts").at("normals"), 1);
    EXPECT_EQ(meshes[0].at("facts").at("polygons"), 1);
    const auto layers = OfKind(o.json, "Layer");
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].at("facts").at("items"), nlohmann::json::array({meshes[0].at("id")}));

    // Without the request there is no material; without WantLayer no layer.
    o = InspectJson("--no-layers " + Sample("skin.prt"));
    ASSERT_EQ(o.status, 0);
    EXPECT_FALSE(OfKind(o.json, "Part")[0].at("facts").contains("material"));
    EXPECT_TRUE(OfKind(o.json, "Layer").empty());
    EXPECT_EQ(OfKind(o.json, "PolygonMesh").size(), 1u);
    o = InspectJson("--filter WantPolygonMeshes=no " + Sample("skin.prt"));
    ASSERT_EQ(o.status, 0);
    EXPECT_TRUE(OfKind(o.json, "PolygonMesh").empty());
}

TEST(Document, ALayerNeverTakesTheIdOfAChildWithItsNumber) {
    const zeftest::ModelDir dir;
    const std::string path = dir.WriteModel(
        "same.prt", "#UGC:2 PART",
        R"({"facetSets": [{"id": 1, "vertices": [{"point": [0, 0, 0]}, {"point": [1, 0, 0]},
                                                {"point": [0, 1, 0]}],
                           "facets": [{"indices": [0, 1, 2], "normal": [0, 0, 1]}]}],
            "layers": [{"id": 1, "name": "ONE", "state": 0, "items": [{"kind": 9, "id": 1}]}]})");
    const Outcome o = InspectJson(path);
    ASSERT_EQ(o.status, 0);
    const auto meshes = OfKind(o.json, "PolygonMesh");
    const auto layers = OfKind(o.json, "Layer");
    ASSERT_EQ(meshes.size(), 1u);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_NE(meshes[0].at("id"), layers[0].at("id"));
    EXPECT_EQ(layers[0].at("facts").at("items"), nlohmann::json::array({meshes[0].at("id")}));
}

TEST(Document, AssemblySharesOnePartBetweenItsComponents) {
    const Outcome o = InspectJson(Sample("rig.asm"));
    ASSERT_EQ(o.status, 0);
    std::map<std::string, int> placed; // part id -> instances that place it
    for (const auto& instance : OfKind(o.json, "Instance"))
        for (const auto& child : instance.at("children"))
            ++placed[child];
    for (const auto& part : OfKind(o.json, "Part"))
        EXPECT_GE(placed[part.at("id")], 1) << part.at("id");
    EXPECT_EQ(OfKind(o.json, "Assembly").size(), 2u); // rig and the arm used twice
    const auto parts = OfKind(o.json, "Part");
    ASSERT_FALSE(parts.empty());
    bool sharedPart = false;
    for (const auto& [id, count] : placed)
        sharedPart = sharedPart || (count >= 2 && id.find("|Part") != std::string::npos);
    EXPECT_TRUE(sharedPart) << "a part placed twice is one object";
    EXPECT_TRUE(o.json.at("events").empty());
}

struct FaultCase {
    const char* what;
    const char* members; // of a part model, with a fault
    const char* flags = "";
};

TEST(Document, ToolkitErrorsWhileThePartIsBuiltEndTheProcessWithCode10) {
    const FaultCase cases[] = {
        {"datum walk",
         R"("datums": {"points": [{"id": 1, "point": [0, 0, 0]}]},
            "faults": [{"op": "ModelDatumPointList", "kernel": 10059}])"},
        {"mesh builder",
         R"("facetSets": [{"id": 1, "vertices": [{"point": [0, 0, 0]}], "facets": []}],
            "faults": [{"op": "ModelFacetList", "kernel": 10059}])"},
        {"layer builder",
         R"("layers": [{"id": 5, "name": "L", "state": 0}],
            "faults": [{"op": "ModelLayerList", "kernel": 10059}])"},
        {"material",
         R"("material": {"name": "STEEL", "properties": {"3": 7.85e-6}},
            "faults": [{"op": "ModelMaterial", "kernel": 10059}])",
         "--want material "},
    };
    const zeftest::ModelDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path =
            dir.WriteModel("faulty.prt", "#UGC:2 PART", std::string("{") + c.members + "}");
        const Outcome o = InspectJson(c.flags + path);
        EXPECT_EQ(o.status, 3);
        ASSERT_TRUE(o.json.is_object());
        EXPECT_EQ(o.json.at("error").at("exception"), "FileException");
        EXPECT_EQ(o.json.at("error").at("code"), 10);
        EXPECT_EQ(o.json.at("error").at("file"), path);
        EXPECT_TRUE(o.json.at("root").is_null());
    }
}

} // namespace

namespace {

// The annotated sample: the note's callout on a plane of its own, with its
// semantic and visual PMI when the host asks for them.
TEST(Document, TheNoteOfTheAnnotatedSampleBecomesACalloutWithPmi) {
    Outcome o = InspectJson("--want semantic-pmi --want visual-pmi " + Sample("annotated.prt"));
    ASSERT_EQ(o.status, 0);
    const auto callouts = OfKind(o.json, "AnnotationCallout");
    ASSERT_GE(callouts.size(), 1u);
    const auto& note = callouts[0];
    EXPECT_EQ(note.at("id"), "annotated.prt%7CPart|ANNOT_NOTE:1");
    EXPECT_EQ(note.at("name"), "ANNOT_NOTE:1");
    std::map<std::string, nlohmann::json> planes; // by name
    for (const auto& plane : OfKind(o.json, "WorkPlane"))
        planes[plane.at("name")] = plane;
    ASSERT_EQ(planes.count("ANNOT_PLANE"), 1u);
    ASSERT_EQ(planes.count("TOP"), 1u);
    const auto& made = planes["ANNOT_PLANE"];
    EXPECT_EQ(note.at("facts").at("annotationPlane"), made.at("id"));
    EXPECT_EQ(made.at("facts").at("position"), nlohmann::json::parse("[0.0, 0.0, 5.0]"));
    EXPECT_EQ(made.at("facts").at("normal"), nlohmann::json::parse("[0.0, 1.0, 0.0]"));

    const auto& pmi = note.at("facts").at("pmi");
    const nlohmann::json semantic = nlohmann::json::parse(R"([
        {"type": "ShapeAspect", "id": "singleShapeAspect:22", "name": "singleShapeAspect:22",
         "items": [{"path": [")" + planes["TOP"].at("id").get<std::string>() +
                                                          R"("],
                    "subEntity": ""}]},
        {"type": "SimpleNote", "id": "ANNOT_NOTE:1", "name": "ANNOT_NOTE:1",
         "value": "DEBURR ALL EDGES", "target": "singleShapeAspect:22"}])");
    EXPECT_EQ(pmi.at("semantic"), semantic) << pmi.dump(1);
    EXPECT_EQ(pmi.at("idSets").at("simpleNote"), nlohmann::json::array({"ANNOT_NOTE:1"}));
    const auto& visual = pmi.at("visual");
    ASSERT_EQ(visual.size(), 1u);
    EXPECT_EQ(visual[0].at("type"), "VisualSimpleNote");
    EXPECT_EQ(visual[0].at("semanticId"), "ANNOT_NOTE:1");
    const auto& items = visual[0].at("items");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].at("anchor"), nlohmann::json::parse("[10.0, 10.0, 5.0]"));
    EXPECT_EQ(items[0].at("angle"), 90.0);
    EXPECT_EQ(items[0].at("lines"), nlohmann::json::parse(R"([{"text": "DEBURR ALL EDGES"}])"));
    EXPECT_EQ(items[1].at("breaks"),
              nlohmann::json::parse(R"([{"segments": [[[10.0, 0.0, 20.0], [10.0, 10.0, 5.0]]]}])"));
    EXPECT_EQ(items[2].at("type"), "TextAttributes");

    // Without the request: the callout and its plane, no PMI.
    o = InspectJson(Sample("annotated.prt"));
    ASSERT_EQ(o.status, 0);
    ASSERT_FALSE(OfKind(o.json, "AnnotationCallout").empty());
    EXPECT_FALSE(OfKind(o.json, "AnnotationCallout")[0].at("facts").contains("pmi"));
    EXPECT_TRUE(OfKind(o.json, "AnnotationCallout")[0].at("facts").contains("annotationPlane"));
    // Annotations declined: no callout and no annotation plane.
    o = InspectJson("--filter WantPMI=no " + Sample("annotated.prt"));
    ASSERT_EQ(o.status, 0);
    EXPECT_TRUE(OfKind(o.json, "AnnotationCallout").empty());
    EXPECT_EQ(OfKind(o.json, "WorkPlane").size(), 3u);
    // Work planes declined: the callout has no plane.
    o = InspectJson("--filter WantWorkPlanes=no " + Sample("annotated.prt"));
    ASSERT_EQ(o.status, 0);
    ASSERT_FALSE(OfKind(o.json, "AnnotationCallout").empty());
    EXPECT_FALSE(OfKind(o.json, "AnnotationCallout")[0].at("facts").contains("annotationPlane"));
    EXPECT_TRUE(OfKind(o.json, "WorkPlane").empty());
}

// A toolkit error while a note is converted ends the pass as a file
// exception of code 0 for the part's file.
TEST(Document, AToolkitErrorInANoteEndsThePass) {
    const zeftest::ModelDir dir;
    const std::string path =
        dir.WriteModel("faulty.prt", "#UGC:2 PART",
                       R"({"annotations": [{"id": 1, "kind": "note", "lines": ["A"]}],
            "annotationElements": [{"type": 1, "annotation": 1}],
            "faults": [{"op": "GetTextLines", "kernel": 10100}]})");
    const Outcome o = InspectJson("--want semantic-pmi " + path);
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(o.json.at("error").at("exception"), "FileException");
    EXPECT_EQ(o.json.at("error").at("code"), 0);
}

} // namespace
