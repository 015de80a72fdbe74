// The host driver's lean pass reads what a host reads: every body's whole
// B-rep data, every callout's PMI of the kinds asked for, every change key.
// What it counts must agree with what the described run sees of the same
// files, and what it reads must follow the geometry.
#include "host_driver/host_driver.h"
#include "model_gen/model_gen.h"
#include "support/model_dir.h"
#include "support/stand_in.h"

#include <fstream>
#include <sstream>

namespace {

class LeanPassTest : public zeftest::StandInTest {};

std::string Sample(const char* name) {
    return std::string(ZEF_SAMPLES_DIR) + "/" + name;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

zefhost::DriverOptions WithPmi() {
    zefhost::DriverOptions o;
    o.extensionDataTypeIds = {zefhost::ExtensionDataTypeId("semantic-pmi"),
                              zefhost::ExtensionDataTypeId("visual-pmi")};
    return o;
}

// The counts of the described run: the topology facts of every Brep (its
// surfaces and curves without those that gave none), its callouts and
// their PMI, its keys.
struct Seen {
    std::size_t lumps = 0, shells = 0, faces = 0, surfaces = 0, loops = 0, coedges = 0, edges = 0,
                curves = 0, vertices = 0, bodies = 0, callouts = 0, semantic = 0, visual = 0,
                keys = 0, wires = 0;
};

std::size_t Sum(const nlohmann::json& counts) {
    std::size_t n = 0;
    for (const auto& [kind, count] : counts.items())
        if (kind != "none")
            n += count.get<std::size_t>();
    return n;
}

Seen Described(const zefhost::RunResult& run) {
    Seen s;
    for (const zefhost::ObjectRecord& o : run.objects) {
        s.keys += o.changeKey ? 1 : 0;
        const nlohmann::json& f = o.facts;
        if (o.kind == "AnnotationCallout") {
            ++s.callouts;
            s.semantic += f.contains("pmi") && f["pmi"].contains("semantic") ? 1 : 0;
            s.visual += f.contains("pmi") && f["pmi"].contains("visual") ? 1 : 0;
        }
        if (o.kind != "Brep" || !f.contains("lumps"))
            continue;
        ++s.bodies;
        s.lumps += f["lumps"].get<std::size_t>();
        s.shells += f["shells"].get<std::size_t>();
        s.wires += f["wires"].get<std::size_t>();
        s.faces += f["faces"].get<std::size_t>();
        s.loops += f["loops"].get<std::size_t>();
        s.coedges += f["coedges"].get<std::size_t>();
        s.edges += f["edges"].get<std::size_t>();
        s.vertices += f["vertices"].get<std::size_t>();
        s.surfaces += f.contains("surfaces") ? Sum(f["surfaces"]) : 0;
        s.curves += Sum(f["curves"]);
    }
    return s;
}

TEST_F(LeanPassTest, ReadsEveryBodyCalloutAndKeyTheDescribedRunSees) {
    zeftest::ModelDir dir;
    zefgen::GeneratorOptions g;
    g.depth = 1;
    g.breadth = 3;
    g.parts = 2;
    const std::string generated = zefgen::Generate(dir.Join("gen"), g).rootPath;
    for (const std::string& path :
         {Sample("block.prt"), Sample("annotated.prt"), Sample("top.asm"), generated}) {
        SCOPED_TRACE(path);
        gstub::Reset();
        const zefhost::RunResult run = zefhost::Run(path, WithPmi());
        ASSERT_FALSE(run.error);
        gstub::Reset();
        const zefhost::PassRecord pass = zefhost::Pass(path, WithPmi());
        ASSERT_FALSE(pass.failed);
        const Seen seen = Described(run);
        EXPECT_EQ(pass.objects, run.objects.size());
        EXPECT_EQ(pass.keys, seen.keys);
        EXPECT_EQ(pass.brep.bodies, seen.bodies);
        EXPECT_EQ(pass.brep.lumps, seen.lumps);
        EXPECT_EQ(pass.brep.shells, seen.shells);
        EXPECT_EQ(pass.brep.wires, seen.wires);
        EXPECT_EQ(pass.brep.faces, seen.faces);
        EXPECT_EQ(pass.brep.surfaces, seen.surfaces);
        EXPECT_EQ(pass.brep.loops, seen.loops);
        EXPECT_EQ(pass.brep.coedges, seen.coedges);
        EXPECT_EQ(pass.brep.edges, seen.edges);
        EXPECT_EQ(pass.brep.curves, seen.curves);
        EXPECT_EQ(pass.brep.vertices, seen.vertices);
        EXPECT_EQ(pass.callouts, seen.callouts);
        EXPECT_EQ(pass.semanticPmi, seen.semantic);
        EXPECT_EQ(pass.visualPmi, seen.visual);
        EXPECT_EQ(pass.brep.Entities(), seen.lumps + seen.shells + seen.wires + seen.faces +
                                            seen.loops + seen.coedges + seen.edges + seen.vertices);
    }
}

// The block's topology as its sample describes it, and the annotated part's
// PMI, both of which the test above would also pass with nothing read.
TEST_F(LeanPassTest, TheSamplesGiveWhatTheyHold) {
    const zefhost::PassRecord block = zefhost::Pass(Sample("block.prt"), WithPmi());
    EXPECT_EQ(block.brep.faces, 8u);
    EXPECT_EQ(block.brep.surfaces, 8u);
    EXPECT_EQ(block.brep.loops, 10u);
    EXPECT_EQ(block.brep.coedges, 36u);
    EXPECT_EQ(block.brep.edges, 18u);
    EXPECT_EQ(block.brep.curves, 18u);
    EXPECT_EQ(block.brep.vertices, 12u);
    gstub::Reset();
    const zefhost::PassRecord annotated = zefhost::Pass(Sample("annotated.prt"), WithPmi());
    EXPECT_GT(annotated.callouts, 0u);
    EXPECT_EQ(annotated.semanticPmi, annotated.callouts);
    EXPECT_GT(annotated.pmiBytes, 0u);
}

TEST_F(LeanPassTest, WhatIsReadFollowsTheGeometryAndTheOptions) {
    zeftest::ModelDir dir;
    const std::string text = ReadText(Sample("block.prt"));
    const std::string wider = [&] {
        std::string t = text;
        const std::string from = "\"type\": \"cylinder\", \"radius\": 5,";
        t.replace(t.find(from), from.size(), "\"type\": \"cylinder\", \"radius\": 5.5,");
        return t;
    }();
    // One file name in three folders: data ids carry the model's name.
    for (const char* folder : {"a", "b", "c"})
        dir.MakeFolder(folder);
    const std::string a = dir.Write("a/block.prt", text);
    const std::string b = dir.Write("b/block.prt", text);
    const std::string c = dir.Write("c/block.prt", wider);
    const auto pass = [](const std::string& path, const zefhost::DriverOptions& o) {
        gstub::Reset();
        return zefhost::Pass(path, o);
    };
    const zefhost::PassRecord first = pass(a, WithPmi());
    EXPECT_EQ(pass(b, WithPmi()).brep.digest, first.brep.digest);
    const zefhost::PassRecord moved = pass(c, WithPmi());
    EXPECT_EQ(moved.brep.faces, first.brep.faces);
    EXPECT_NE(moved.brep.digest, first.brep.digest);

    zefhost::DriverOptions bare;
    bare.readBreps = false;
    const zefhost::PassRecord unread = pass(a, bare);
    EXPECT_EQ(unread.objects, first.objects);
    EXPECT_EQ(unread.brep.faces, 0u);
    EXPECT_EQ(unread.brep.digest, 0u);

    // PMI is read only when its kind is asked for; the callouts are reached
    // either way.
    gstub::Reset();
    const zefhost::PassRecord noPmi = zefhost::Pass(Sample("annotated.prt"), bare);
    EXPECT_GT(noPmi.callouts, 0u);
    EXPECT_EQ(noPmi.semanticPmi + noPmi.visualPmi, 0u);
    EXPECT_EQ(noPmi.pmiBytes, 0u);
}

} // namespace

namespace {

// The bodies of one part read from several threads: every body's key and
// whole data, the same as one thread reads (the ThreadSanitizer run covers
// it).
TEST_F(LeanPassTest, ThreadsReadTheBodiesOneThreadReads) {
    zeftest::ModelDir dir;
    zefgen::GeneratorOptions g;
    g.depth = 1;
    g.breadth = 1;
    g.parts = 1;
    g.facesPerBody = 18;
    g.itemBodies = 5;
    g.itemBodyFaces = 10;
    const std::string path = zefgen::Generate(dir.Join("gen"), g).rootPath;
    const zefhost::PassRecord pass = zefhost::Pass(path, WithPmi());
    // The solid, five item bodies and three wire bodies (the datum line and
    // the composite's two members).
    ASSERT_EQ(pass.brep.bodies, 9u);
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        gstub::Reset();
        const zefhost::ThreadedRead read = zefhost::ReadBodiesFromThreads(path, WithPmi(), threads);
        EXPECT_FALSE(read.failed);
        EXPECT_EQ(read.keys, pass.brep.bodies);
        EXPECT_EQ(read.brep.bodies, pass.brep.bodies);
        EXPECT_EQ(read.brep.faces, pass.brep.faces);
        EXPECT_EQ(read.brep.surfaces, pass.brep.surfaces);
        EXPECT_EQ(read.brep.coedges, pass.brep.coedges);
        EXPECT_EQ(read.brep.edges, pass.brep.edges);
        EXPECT_EQ(read.brep.curves, pass.brep.curves);
        EXPECT_EQ(read.brep.vertices, pass.brep.vertices);
    }
}

} // namespace
