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

// Runs the command-line host as a child process on one model at a time and checks the JSON
// document it prints. A test builds an argument string, gets the exit status and the parsed
// document back from InspectJson, picks objects by kind with OfKind and compares their facts. The
// models are sample files or descriptions written into a ModelDir, some with a "faults" entry that
// makes one toolkit call fail. The status stays -1 when the process could not be started or did
// not exit normally, so tests look at it before they read the document.
struct Outcome {
    int status = -1;
    nlohmann::json json;
};

// The arguments reach the shell as they are, so options must end in a space before the path and a
// path must need no quoting. Standard error is dropped, which leaves only the document on the
// pipe.
Outcome InspectJson(const std::string& args) {
    Outcome o;
    const std::string command = std::string(PROE_INSPECT) + " --json " + args + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return o;
    std::string out;
    std::array<char, 4096> buffer;
    std::size_t n;
    // Output longer than the buffer comes in several pieces: 10000 bytes arrive as 4096, 4096 and
    // 1808, and then 0 ends the loop. Only n bytes are appended because the last piece leaves old
    // data behind it in the buffer.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    // pclose waits for the child and answers a wait status, not the exit code, so it has to be
    // unpacked: exit code 3 is 768 on Linux. A child ended by a signal has no exit code and gives
    // -1.
    const int raw = ::pclose(pipe);
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // With the last argument false, text that is not JSON gives a discarded value instead of an
    // exception. Calling at() on such a value throws, so check the status or is_object() first.
    o.json = nlohmann::json::parse(out, nullptr, false);
    return o;
}

std::string Sample(const char* name) {
    return std::string(ZEF_SAMPLES_DIR) + "/" + name;
}

// The objects of one kind, in the order the host reached them.
std::vector<nlohmann::json> OfKind(const nlohmann::json& result, const std::string& kind) {
    // The objects are copied out, so a result stays usable after the test assigns the next run to
    // the same Outcome. An object without "kind" makes at() throw, which fails the test.
    std::vector<nlohmann::json> found;
    for (const auto& o : result.at("objects"))
        if (o.at("kind") == kind)
            found.push_back(o);
    return found;
}

// Order and duplicates are kept, so one comparison with a list checks the sequence and the number
// of objects together.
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
    // The planes come in document order, so index 0 is the shown plane and index 1 the one on the
    // hidden layer. The size is asserted first because indexing a shorter vector is undefined.
    const auto planes = OfKind(o.json, "WorkPlane");
    ASSERT_EQ(planes.size(), 2u);
    EXPECT_EQ(planes[0].at("facts").at("visible"), true);
    EXPECT_EQ(planes[1].at("facts").at("visible"), false); // on a hidden layer
    // Hiding a plane changes its "visible" fact but not its size: both planes of this sample get
    // the same extents.
    EXPECT_EQ(planes[0].at("facts").at("extents"), planes[1].at("facts").at("extents"));

    o = InspectJson("--filter WantWorkAxes=no " + Sample("datums.prt"));
    ASSERT_EQ(o.status, 0);
    EXPECT_TRUE(OfKind(o.json, "WorkAxis").empty());
    // The point is counted as well, since a filter that dropped every work feature would also
    // leave no axis.
    EXPECT_EQ(OfKind(o.json, "WorkPoint").size(), 1u);
    // Invisible work features are left out when the host does not want them.
    o = InspectJson("--filter WantInvisibleWorkFeature=no " + Sample("datums.prt"));
    // Of the two planes only the one that is not on the hidden layer remains, so 2 becomes 1.
    EXPECT_EQ(OfKind(o.json, "WorkPlane").size(), 1u);
}

TEST(Document, PartOffersItsMeshLayerAndMaterial) {
    // The material has to be asked for with --want; the run without it further down shows that the
    // fact is then absent.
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
    // One normal goes with the single polygon although it has three vertices, so the count is not
    // one per vertex.
    EXPECT_EQ(meshes[0].at("facts").at("normals"), 1);
    EXPECT_EQ(meshes[0].at("facts").at("polygons"), 1);
    const auto layers = OfKind(o.json, "Layer");
    ASSERT_EQ(layers.size(), 1u);
    // A layer's items are document ids, not the numbers used in the model file. Comparing with a
    // whole array of one element also proves that the layer holds nothing else.
    EXPECT_EQ(layers[0].at("facts").at("items"), nlohmann::json::array({meshes[0].at("id")}));

    // Without the request there is no material; without WantLayer no layer.
    o = InspectJson("--no-layers " + Sample("skin.prt"));
    ASSERT_EQ(o.status, 0);
    // The member is left out altogether when it was not requested; it is not written as null.
    EXPECT_FALSE(OfKind(o.json, "Part")[0].at("facts").contains("material"));
    EXPECT_TRUE(OfKind(o.json, "Layer").empty());
    // The mesh that the layer listed is still offered, so declining layers does not remove their
    // items.
    EXPECT_EQ(OfKind(o.json, "PolygonMesh").size(), 1u);
    o = InspectJson("--filter WantPolygonMeshes=no " + Sample("skin.prt"));
    ASSERT_EQ(o.status, 0);
    EXPECT_TRUE(OfKind(o.json, "PolygonMesh").empty());
}

// The facet set and the layer both have the number 1 in this model. Their document ids must still
// differ, and the layer's item must lead to the mesh and not back to the layer itself.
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
    // The item given as kind 9 with id 1 has to come out as the mesh's document id, which shows
    // that items are matched by kind as well as by number.
    EXPECT_EQ(layers[0].at("facts").at("items"), nlohmann::json::array({meshes[0].at("id")}));
}

TEST(Document, AssemblySharesOnePartBetweenItsComponents) {
    const Outcome o = InspectJson(Sample("rig.asm"));
    ASSERT_EQ(o.status, 0);
    std::map<std::string, int> placed; // part id -> instances that place it
    // Counts how often each child id appears below an instance. Subassemblies are counted along
    // with parts, since an instance can place either.
    for (const auto& instance : OfKind(o.json, "Instance"))
        for (const auto& child : instance.at("children"))
            ++placed[child];
    // Indexing the map adds a zero for a part that no instance places, so such a part fails here
    // with its id in the message.
    for (const auto& part : OfKind(o.json, "Part"))
        EXPECT_GE(placed[part.at("id")], 1) << part.at("id");
    EXPECT_EQ(OfKind(o.json, "Assembly").size(), 2u); // rig and the arm used twice
    const auto parts = OfKind(o.json, "Part");
    // Without any part the loop above would pass having checked nothing.
    ASSERT_FALSE(parts.empty());
    bool sharedPart = false;
    // The arm assembly is placed twice too, so a count of 2 alone proves nothing about parts.
    // Looking for "|Part" in the id keeps assemblies, whose ids end in "|Assembly", from
    // satisfying the check.
    for (const auto& [id, count] : placed)
        sharedPart = sharedPart || (count >= 2 && id.find("|Part") != std::string::npos);
    EXPECT_TRUE(sharedPart) << "a part placed twice is one object";
    EXPECT_TRUE(o.json.at("events").empty());
}

// One model with a planted toolkit error. The members are written without the outer braces, which
// the test adds, and non-empty flags need a trailing space because the path follows directly.
struct FaultCase {
    const char* what;
    const char* members; // of a part model, with a fault
    const char* flags = "";
};

// Each case makes one toolkit list or material call fail with kernel error 10059. Whichever step
// is hit, the run must end alike: exit status 3, a FileException with code 10 and no root. The
// material case carries a flag because the material is only read on request.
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
        // The same file name is overwritten for each case. That works because every run is a new
        // process, whereas one toolkit session reads a file only once.
        const std::string path =
            dir.WriteModel("faulty.prt", "#UGC:2 PART", std::string("{") + c.members + "}");
        const Outcome o = InspectJson(c.flags + path);
        EXPECT_EQ(o.status, 3);
        // ASSERT leaves the whole test, so the at() calls below are not reached with a discarded
        // value.
        ASSERT_TRUE(o.json.is_object());
        EXPECT_EQ(o.json.at("error").at("exception"), "FileException");
        EXPECT_EQ(o.json.at("error").at("code"), 10);
        EXPECT_EQ(o.json.at("error").at("file"), path);
        // The error replaces the document: objects built before the failing call are not offered
        // under a root.
        EXPECT_TRUE(o.json.at("root").is_null());
    }
}

} // namespace

namespace {

// The annotated sample: the note's callout on a plane of its own, with its
// semantic and visual PMI when the host asks for them.
TEST(Document, TheNoteOfTheAnnotatedSampleBecomesACalloutWithPmi) {
    // Semantic and visual PMI are separate requests, and both are needed because the checks below
    // compare the two views of one note.
    Outcome o = InspectJson("--want semantic-pmi --want visual-pmi " + Sample("annotated.prt"));
    ASSERT_EQ(o.status, 0);
    const auto callouts = OfKind(o.json, "AnnotationCallout");
    ASSERT_GE(callouts.size(), 1u);
    const auto& note = callouts[0];
    // The part's id "annotated.prt|Part" is the prefix, with its own bar percent-encoded as %7C.
    // That leaves one plain bar, which separates the parent from the local id "ANNOT_NOTE:1".
    EXPECT_EQ(note.at("id"), "annotated.prt%7CPart|ANNOT_NOTE:1");
    EXPECT_EQ(note.at("name"), "ANNOT_NOTE:1");
    std::map<std::string, nlohmann::json> planes; // by name
    for (const auto& plane : OfKind(o.json, "WorkPlane"))
        planes[plane.at("name")] = plane;
    // The names are counted first because indexing a map with an unknown name would insert a null
    // value, and the at() calls on it would then throw.
    ASSERT_EQ(planes.count("ANNOT_PLANE"), 1u);
    ASSERT_EQ(planes.count("TOP"), 1u);
    const auto& made = planes["ANNOT_PLANE"];
    EXPECT_EQ(note.at("facts").at("annotationPlane"), made.at("id"));
    EXPECT_EQ(made.at("facts").at("position"), nlohmann::json::parse("[0.0, 0.0, 5.0]"));
    EXPECT_EQ(made.at("facts").at("normal"), nlohmann::json::parse("[0.0, 1.0, 0.0]"));

    const auto& pmi = note.at("facts").at("pmi");
    // The expected list is spliced around the id that this run gave the plane TOP. The arrays are
    // compared whole, so order counts: the shape aspect comes before the note whose target names
    // it.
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
    // The visual note has three items in a fixed order: the text, the leader and the text
    // attributes.
    const auto& items = visual[0].at("items");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].at("anchor"), nlohmann::json::parse("[10.0, 10.0, 5.0]"));
    EXPECT_EQ(items[0].at("angle"), 90.0);
    EXPECT_EQ(items[0].at("lines"), nlohmann::json::parse(R"([{"text": "DEBURR ALL EDGES"}])"));
    // The leader ends at [10, 10, 5], the same point as the anchor of the text item above, so the
    // line meets its text.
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
    // The failing call reads the note's text. This error, kernel number 10100, ends in code 0,
    // while the 10059 errors planted in the building steps end in code 10.
    const Outcome o = InspectJson("--want semantic-pmi " + path);
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(o.json.at("error").at("exception"), "FileException");
    EXPECT_EQ(o.json.at("error").at("code"), 0);
}

} // namespace

namespace {

// The annotated sample's dimensions, tolerances and datums, by label.
TEST(Document, TheAnnotatedSamplesDimensionsTolerancesAndDatums) {
    using nlohmann::json;
    Outcome o = InspectJson("--want semantic-pmi --want visual-pmi " + Sample("annotated.prt"));
    ASSERT_EQ(o.status, 0);
    std::map<std::string, json> planes; // by name
    for (const auto& plane : OfKind(o.json, "WorkPlane"))
        planes[plane.at("name")] = plane;
    const auto callouts = OfKind(o.json, "AnnotationCallout");
    // The vector keeps the order of the callouts for one comparison, while the map serves the
    // lookups by label below. The labels must be unique for the map to hold them all.
    std::vector<std::string> labels;
    std::map<std::string, json> byLabel;
    for (const auto& c : callouts) {
        labels.push_back(c.at("name"));
        byLabel[c.at("name")] = c;
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"ANNOT_NOTE:1", "d1", "ANNOT_NIL:1", "d2",
                                                "ANNOT_NIL:2", "A", "B"}));
    const std::string part = "annotated.prt%7CPart|";
    // The label and the local id are different things: the dimension shown as "d1" has the id
    // "d15". Semantic objects refer to it by the id, as in "toleranced=d15" below.
    EXPECT_EQ(byLabel["d1"].at("id"), part + "d15");
    EXPECT_EQ(byLabel["d2"].at("id"), part + "d27");
    EXPECT_EQ(byLabel["A"].at("id"), part + "ANNOT_SET_DATUM_TAG:1");
    EXPECT_EQ(byLabel["B"].at("id"), part + "ANNOT_SET_DATUM_TAG:2");
    const struct {
        const char* label;
        std::string plane; // empty: none
    } planesOf[] = {{"d1", planes["A"].at("id")},
                    {"d2", planes["A"].at("id")},
                    {"ANNOT_NIL:1", planes["A"].at("id")},
                    {"ANNOT_NIL:2", planes["ANNOT_PLANE"].at("id")},
                    {"A", ""},
                    {"B", ""}};
    for (const auto& p : planesOf) {
        const json& facts = byLabel[p.label].at("facts");
        // An absent plane is turned into an empty string, so a single comparison covers both the
        // callouts that need a certain plane and those that must have none.
        EXPECT_EQ(facts.contains("annotationPlane") ? facts.at("annotationPlane").get<std::string>()
                                                    : std::string(),
                  p.plane)
            << p.label;
    }
    // Semantic objects as "Type id", with what they name.
    auto objects = [&](const char* label) {
        // Each object becomes one line, such as "DimensionalSize d15". Reference keys are appended
        // in the fixed order of the list and skipped where absent, so an unexpected reference also
        // changes the line.
        std::vector<std::string> out;
        for (const json& x : byLabel[label].at("facts").at("pmi").at("semantic")) {
            std::string line =
                x.at("type").get<std::string>() + " " + x.at("id").get<std::string>();
            for (const char* key :
                 {"target", "relating", "related", "toleranced", "datumId", "targetDatumFeature"})
                if (x.contains(key))
                    line += std::string(" ") + key + "=" + x.at(key).get<std::string>();
            if (x.contains("items"))
                line += " items=" + x.at("items").dump();
            out.push_back(line);
        }
        return out;
    };
    // This must give the same text as the dump of "items" above. It does because nlohmann::json
    // keeps object keys sorted, whatever order they were written in.
    const std::string a =
        json::array({{{"path", {planes["A"].at("id")}}, {"subEntity", ""}}}).dump();
    EXPECT_EQ(objects("d1"), (std::vector<std::string>{"DimensionalSize d15"}));
    // The dimension runs from aspect 20, which is the plane A, to aspect 22, the plane TOP. Aspect
    // 20 is described here because d2 is the first callout to name it; aspect 22 was already
    // described with the note.
    EXPECT_EQ(objects("d2"),
              (std::vector<std::string>{"DimensionalLocation d27 relating=singleShapeAspect:20 "
                                        "related=singleShapeAspect:22",
                                        "DatumFeature singleShapeAspect:20 items=" + a}));
    EXPECT_EQ(objects("ANNOT_NIL:1"),
              (std::vector<std::string>{"PositionTolerance ANNOT_NIL:1 toleranced=d15"}));
    // One callout holds two tolerances. The second gets the next number, ANNOT_NIL:3, although no
    // callout has that name, and it names no toleranced object.
    EXPECT_EQ(
        objects("ANNOT_NIL:2"),
        (std::vector<std::string>{"FlatnessTolerance ANNOT_NIL:2 toleranced=singleShapeAspect:22",
                                  "ParallelismTolerance ANNOT_NIL:3"}));
    EXPECT_EQ(byLabel["ANNOT_NIL:2"].at("facts").at("pmi").at("idSets").at("geometricTolerance"),
              json::array({"ANNOT_NIL:2", "ANNOT_NIL:3"}));
    // Only the datum is listed, since its feature, aspect 20, came with d2. No earlier callout
    // names aspect 21, so B brings its feature along.
    EXPECT_EQ(objects("A"), (std::vector<std::string>{"Datum datum:datum_plane:20 datumId=A "
                                                      "targetDatumFeature=singleShapeAspect:20"}));
    EXPECT_EQ(objects("B"), (std::vector<std::string>{"DatumFeature singleShapeAspect:21",
                                                      "Datum datum:datum_plane:21 datumId=B "
                                                      "targetDatumFeature=singleShapeAspect:21"}));

    // Visual PMI.
    auto visual = [&](const char* label) {
        return byLabel[label].at("facts").at("pmi").at("visual").at(0);
    };
    EXPECT_EQ(visual("d1").at("items").at(0).at("lines"),
              json::parse(R"([{"composite": [{"symbol": 30}, {"text": "12.5"}]}])"));
    EXPECT_EQ(visual("d2").at("items").at(0).at("lines"), json::parse(R"([{"text": "20"}])"));
    EXPECT_EQ(visual("ANNOT_NIL:1").at("semanticId"), "ANNOT_NIL:1");
    EXPECT_EQ(visual("ANNOT_NIL:1").at("items").at(0).at("rows"),
              json::parse(R"([{"type": "SingleFrameRow", "elements": [{"symbol": 10},
                  {"composite": [{"symbol": 30}, {"text": "0.20"}]}]}])"));
    // The lambda returns a copy, so it is kept in a variable first; a reference taken straight
    // from the call would point into a destroyed temporary.
    const json group = visual("ANNOT_NIL:2");
    const json& grouped = group.at("items");
    ASSERT_EQ(grouped.size(), 2u);
    EXPECT_EQ(grouped[0].at("type"), "VisualLeaderItem");
    EXPECT_EQ(grouped[0].at("breaks"),
              json::parse(R"([{"segments": [[[50.0, 25.0, 20.0], [51.0, 26.0, 20.0]]]}])"));
    // The two frame rows match the two tolerances of this callout in order, and the letters A and
    // B at the end of the second are its datum references.
    EXPECT_EQ(grouped[1].at("rows"), json::parse(R"([
        {"type": "SingleFrameRow", "elements": [{"symbol": 2}, {"text": "0.05"}]},
        {"type": "SingleFrameRow", "elements": [{"symbol": 9}, {"text": "0.10"}, {"text": "A"},
                                                {"text": "B"}]}])"));
    EXPECT_EQ(visual("A").at("type"), "VisualDatum");
    EXPECT_EQ(visual("A").at("items").at(0).at("lines"), json::parse(R"([{"text": "A"}])"));
    EXPECT_EQ(visual("B").at("items").at(0).at("lines"), json::parse(R"([{"text": "B"}])"));

    // Without the request: the same callouts with their planes, no PMI.
    o = InspectJson(Sample("annotated.prt"));
    ASSERT_EQ(o.status, 0);
    const auto bare = OfKind(o.json, "AnnotationCallout");
    ASSERT_EQ(bare.size(), callouts.size());
    // The callouts are compared by index, which is why the sizes are asserted equal first.
    for (std::size_t i = 0; i < bare.size(); ++i) {
        EXPECT_EQ(bare[i].at("id"), callouts[i].at("id"));
        EXPECT_FALSE(bare[i].at("facts").contains("pmi"));
        EXPECT_EQ(bare[i].at("facts").contains("annotationPlane"),
                  callouts[i].at("facts").contains("annotationPlane"));
    }
}

// A toolkit error in a tolerance's characteristic or owner ends the pass.
TEST(Document, AToolkitErrorInAToleranceEndsThePass) {
    // One model reaches all three calls: the tolerance has a characteristic, an owner (the
    // dimension) and a datum reference to plane 5. Only the name of the failing call changes
    // between rounds.
    for (const char* op : {"GetCharacteristic", "GetOwner", "GetDatumPlaneById"}) {
        SCOPED_TRACE(op);
        const zeftest::ModelDir dir;
        const std::string path =
            dir.WriteModel("faulty.prt", "#UGC:2 PART",
                           std::string(R"({"annotations": [{"id": 1, "kind": "dimension"},
                {"id": 2, "kind": "gtol", "owner": 1, "characteristic": 1,
                 "datumRefs": [[{"type": 7, "entity": 5}], null, null]}],
                "annotationElements": [{"type": 5, "annotation": 1}, {"type": 3, "annotation": 2}],
                "faults": [{"op": ")") +
                               op + R"(", "kernel": 10100}]})");
        const Outcome o = InspectJson("--want semantic-pmi " + path);
        EXPECT_EQ(o.status, 3);
        EXPECT_EQ(o.json.at("error").at("code"), 0);
    }
}

} // namespace
