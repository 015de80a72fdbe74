// The synthetic model generator: deterministic files, a bounded number of
// files per folder, and trees that the whole pass reads completely, each
// file loaded once.
#include "host_driver/host_driver.h"
#include "model_gen/model_gen.h"
#include "support/model_dir.h"
#include "support/stand_in.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Reads a whole tree into a map from relative path to file content. The paths are relative to the
// given folder, so trees written to different places compare equal when their layout and contents
// match. Directories are skipped, so an empty one does not show up as a difference.
std::map<std::string, std::string> Contents(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file())
            continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        files[fs::relative(e.path(), folder).string()] = text.str();
    }
    return files;
}

class GeneratedModelTest : public zeftest::StandInTest {};

// Bodies of few faces, so that the tests stay quick.
zefgen::GeneratorOptions Small() {
    // Ten is the smallest face count the generator accepts for both kinds of body; nine is refused
    // in OptionsOutOfRangeAreRefused.
    zefgen::GeneratorOptions o;
    o.facesPerBody = 10;
    o.itemBodyFaces = 10;
    return o;
}

bool IsSolid(const zefhost::ObjectRecord& r) {
    // The suffix "|Solid" has six characters. The size test has to come first: for a shorter id,
    // size() - 6 would wrap around and compare() would throw.
    return r.kind == "Brep" && r.id.size() > 6 && r.id.compare(r.id.size() - 6, 6, "|Solid") == 0;
}

TEST_F(GeneratedModelTest, TheSameSeedWritesTheSameFilesAndAnotherSeedOthers) {
    zeftest::ModelDir dir;
    zefgen::GeneratorOptions o = Small();
    o.depth = 2;
    o.breadth = 3;
    o.parts = 4;
    o.convertEvery = 2;
    zefgen::Generate(dir.Join("a"), o);
    zefgen::Generate(dir.Join("b"), o);
    // Nothing but the seed changes, so a difference between the trees a and c can come from the
    // seed alone.
    o.seed = 2;
    zefgen::Generate(dir.Join("c"), o);
    const auto a = Contents(dir.Join("a"));
    // With depth 2 and breadth 3 there is one root assembly and three assemblies below it, and the
    // four parts bring the total to eight files.
    EXPECT_EQ(a.size(), 1u + 3u + 4u);
    EXPECT_EQ(a, Contents(dir.Join("b")));
    EXPECT_NE(a, Contents(dir.Join("c")));
    // An empty answer means that the file was accepted. Checking tree a is enough for b too, as
    // the two were just found equal.
    for (const auto& [name, text] : a)
        EXPECT_EQ(gstub::CheckModelFile(dir.Join("a/" + name)), "") << name;
}

TEST_F(GeneratedModelTest, ThePassReadsEveryFileOnceAndProducesTheWholeTree) {
    struct Case {
        int depth, breadth, parts, perFolder;
    };
    // The shapes range from flat to deep, and the folder limits are small enough that the files
    // have to be spread over several folders; the last case allows a single entry per folder.
    const Case cases[] = {{1, 4, 4, 2}, {2, 3, 5, 3}, {3, 2, 3, 1}};
    for (const Case& c : cases) {
        // The three numbers are packed into one for the failure message, so {2, 3, 5, 3} is
        // reported as 235.
        SCOPED_TRACE(c.depth * 100 + c.breadth * 10 + c.parts);
        zeftest::ModelDir dir;
        zefgen::GeneratorOptions o = Small();
        o.depth = c.depth;
        o.breadth = c.breadth;
        o.parts = c.parts;
        o.filesPerFolder = c.perFolder;
        const zefgen::GeneratedModel m = zefgen::Generate(dir.Path(), o);
        EXPECT_LE(m.largestFolder, c.perFolder);
        for (const auto& e : fs::recursive_directory_iterator(dir.Path())) {
            if (e.is_directory()) {
                // The distance between the iterators counts the direct entries of the folder,
                // subfolders included, so the limit holds for both together. The walk does not
                // yield the top folder itself.
                EXPECT_LE(std::distance(fs::directory_iterator(e.path()), fs::directory_iterator()),
                          c.perFolder);
            }
        }

        gstub::Reset();
        const zefhost::RunResult run = zefhost::Run(m.rootPath, zefhost::DriverOptions());
        ASSERT_FALSE(run.error);
        EXPECT_TRUE(run.missing.empty());
        EXPECT_TRUE(run.events.empty());
        // One load per file is expected even where a part is placed by more than one component:
        // the total is that of assemblies and parts, whereas the instances below are counted by
        // components.
        EXPECT_EQ(gstub::GetCounters().modelsLoaded, m.assemblies + m.parts);
        std::map<std::string, int> kinds;
        for (const auto& object : run.objects)
            ++kinds[object.kind];
        EXPECT_EQ(kinds["Assembly"], m.assemblies);
        EXPECT_EQ(kinds["Instance"], m.components);
        EXPECT_EQ(kinds["Part"], c.parts);
        EXPECT_EQ(std::count_if(run.objects.begin(), run.objects.end(), IsSolid), c.parts);
        EXPECT_EQ(kinds["PolygonMesh"], c.parts);
        EXPECT_EQ(kinds["Layer"], c.parts);
        EXPECT_EQ(kinds["WorkPoint"], c.parts * o.datumPoints);
        // Each part's note lies in a plane of its own; dimension and
        // tolerances lie in datum plane A.
        EXPECT_EQ(kinds["WorkPlane"], c.parts * (o.datumPlanes + 1));
        // The note, the dimension, the two tolerances' one callout, and a
        // datum tag per single-letter datum plane.
        EXPECT_EQ(kinds["AnnotationCallout"], c.parts * (3 + o.datumPlanes));

        // The lean pass reaches what the described run reaches.
        gstub::Reset();
        // The same tree is read a second time through the host's other entry point, after another
        // reset, and has to reach the same number of objects.
        const zefhost::PassRecord pass = zefhost::Pass(m.rootPath, zefhost::DriverOptions(), true);
        EXPECT_FALSE(pass.failed);
        EXPECT_EQ(pass.objects, run.objects.size());
        // Callouts answer no change key (the host's default).
        const auto keyed =
            std::count_if(run.objects.begin(), run.objects.end(),
                          [](const zefhost::ObjectRecord& r) { return bool(r.changeKey); });
        EXPECT_EQ(pass.keyLengths.size(), static_cast<std::size_t>(keyed));
        // The objects with a change key and the callouts together make up the whole list, so no
        // object of another kind may lack a key.
        EXPECT_EQ(keyed + kinds["AnnotationCallout"],
                  static_cast<std::ptrdiff_t>(run.objects.size()));
    }
}

TEST_F(GeneratedModelTest, OptionsOutOfRangeAreRefused) {
    zeftest::ModelDir dir;
    // Each entry spoils the default options in one respect. The bounds are tested right at their
    // edge: 0 where at least one is needed, 9 where ten faces are, and -1 where zero is still
    // allowed. Adding 1 to one share changes the sum of the surface mix.
    const std::function<void(zefgen::GeneratorOptions&)> cases[] = {
        [](zefgen::GeneratorOptions& o) { o.depth = 0; },
        [](zefgen::GeneratorOptions& o) { o.breadth = 0; },
        [](zefgen::GeneratorOptions& o) { o.parts = 0; },
        [](zefgen::GeneratorOptions& o) { o.filesPerFolder = 0; },
        [](zefgen::GeneratorOptions& o) { o.facesPerBody = 9; },
        [](zefgen::GeneratorOptions& o) { o.itemBodyFaces = 9; },
        [](zefgen::GeneratorOptions& o) { o.convertEvery = -1; },
        [](zefgen::GeneratorOptions& o) { o.toleranceFrames = -1; },
        [](zefgen::GeneratorOptions& o) { o.mix.form += 1; },
        [](zefgen::GeneratorOptions& o) {
            o.mix.plane = 110;
            o.mix.cylinder = -10;
        },
    };
    int index = 0;
    for (const auto& change : cases) {
        // Fresh options for each change keep one bad value from hiding the effect of the next.
        zefgen::GeneratorOptions o;
        change(o);
        EXPECT_THROW(zefgen::Generate(dir.Join("x"), o), std::invalid_argument) << index;
        // Counting has to refuse the same options as writing, since both are used with the same
        // settings and their results are compared.
        EXPECT_THROW(zefgen::CountModel(o), std::invalid_argument) << index++;
    }
    // The refused calls must not have created even the target folder, so the options have to be
    // checked before anything is written.
    EXPECT_FALSE(std::filesystem::exists(dir.Join("x")));
}

// The mix the report states is what the host reads: the faces of solids
// and item bodies by the kind of their surface and their edges by the kind
// of their curve, the B-rep entities of solids, item bodies and wire bodies
// (as described and as the lean pass reads them), the bands of each kind within one
// of their share, the body and curve items in the parts, and a callout per
// note, dimension, frame and single-letter datum.
TEST_F(GeneratedModelTest, TheReportIsWhatTheHostReads) {
    // The cases vary the face count, the surface mix and how often a part is converted. Two of
    // them put the whole mix into a single kind, and one switches conversion, notes, dimensions
    // and frames off.
    struct Case {
        int faces;
        zefgen::SurfaceMix mix;
        int convertEvery, notes, dimensions, frames;
    };
    const Case cases[] = {
        {30, {}, 2, 1, 1, 1},
        {42, {20, 20, 20, 20, 10, 10}, 1, 2, 3, 2},
        {10, {0, 0, 0, 0, 0, 100}, 0, 0, 0, 0},
        {10, {0, 0, 0, 100, 0, 0}, 3, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faces * 10 + c.convertEvery);
        zeftest::ModelDir dir;
        zefgen::GeneratorOptions o;
        o.depth = 1;
        o.breadth = 3;
        o.parts = 3;
        o.facesPerBody = c.faces;
        o.mix = c.mix;
        o.convertEvery = c.convertEvery;
        o.itemBodies = 2;
        o.itemBodyFaces = 10;
        o.datumCurves = 5;
        o.notes = c.notes;
        o.dimensions = c.dimensions;
        o.toleranceFrames = c.frames;
        const zefgen::GeneratedModel m = zefgen::Generate(dir.Path(), o);
        const zefgen::MixReport& report = m.report;
        // A body has six fixed faces, the two caps and the four of the bore, and the rest comes in
        // bands of four. The integer division makes whole bands: 30 gives 4 * 6 + 6 = 30, 42 gives
        // 4 * 9 + 6 = 42, and a request for 31 would also give 30. Ten is the least, with a single
        // band.
        EXPECT_EQ(report.facesPerBody, std::max(10, 4 * ((c.faces - 4) / 4) + 6));

        gstub::Reset();
        const zefhost::RunResult run = zefhost::Run(m.rootPath, zefhost::DriverOptions());
        ASSERT_FALSE(run.error);
        EXPECT_TRUE(run.events.empty());
        // Solids, item bodies and wire bodies apart, the faces and edges of
        // solids and item bodies by kind together.
        zefgen::BrepCounts solids, items, wires;
        std::map<std::string, std::uint64_t> surfaces, curves;
        std::uint64_t callouts = 0;
        // This guards the comparison with CountPart() further down, which would otherwise be
        // skipped without notice if no id contained the name of the first part.
        bool firstSeen = false;
        for (const auto& object : run.objects) {
            callouts += object.kind == "AnnotationCallout";
            const bool solid = IsSolid(object);
            if (object.kind != "Brep")
                continue;
            const nlohmann::json& f = object.facts;
            const bool wire = f.at("sourceGeometryType") == 5;
            const bool item = !solid && !wire;
            // Each B-rep object is added to exactly one of the three tallies: wire bodies by their
            // source geometry type, solids by the end of their id, and the remaining ones as item
            // bodies.
            zefgen::BrepCounts& read = wire ? wires : item ? items : solids;
            ++read.bodies;
            read.lumps += f.at("lumps").get<std::uint64_t>();
            read.shells += f.at("shells").get<std::uint64_t>();
            read.wires += f.at("wires").get<std::uint64_t>();
            read.faces += f.at("faces").get<std::uint64_t>();
            read.loops += f.at("loops").get<std::uint64_t>();
            read.coedges += f.at("coedges").get<std::uint64_t>();
            read.edges += f.at("edges").get<std::uint64_t>();
            read.vertices += f.at("vertices").get<std::uint64_t>();
            // A body without faces may have no "surfaces" member, so an empty object stands in for
            // it. It is held in a local because items() refers to the object it is called on, and
            // a temporary would be gone before the loop ran.
            const nlohmann::json faceKinds = f.value("surfaces", nlohmann::json::object());
            for (const auto& [kind, n] : faceKinds.items()) {
                surfaces[kind] += n.get<std::uint64_t>();
                read.surfaces += n.get<std::uint64_t>();
            }
            for (const auto& [kind, n] : f.at("curves").items()) {
                // Curves of wire bodies add zero to the totals by kind, because the report's
                // lines, arcs and splines cover the edges of solids and item bodies. They still
                // count in the curve number of their own tally below.
                curves[kind] += wire ? 0 : n.get<std::uint64_t>();
                read.curves += n.get<std::uint64_t>();
            }
            if (wire)
                continue;
            // The first part's solid (it converts where any does) as the
            // report of that part states it.
            if (solid && object.id.find("p000000.prt") != std::string::npos) {
                firstSeen = true;
                // These numbers are computed from the options alone for part index 0, so they are
                // independent of the files the host has just read.
                const zefgen::BrepCounts first = zefgen::CountPart(o, 0).solid;
                EXPECT_EQ(f.at("lumps"), first.lumps);
                EXPECT_EQ(f.at("faces"), first.faces);
                EXPECT_EQ(f.at("coedges"), first.coedges);
            }
            // Each kind's bands (four faces each; the caps are planes, the
            // bore's four faces a cylinder, the second body of a converted
            // solid a sphere or a torus) within one of its share.
            const bool second = f.at("lumps") == 2;
            const bool sphere = f.at("surfaces").contains("sphere");
            // The bands are what is left after the fixed faces are removed. A plain solid of 30
            // faces has (30 - 6) / 4 = 6 bands; converted, it has 31 faces in two lumps, and
            // taking off the second body's one face gives 6 again.
            const double bands = (f.at("faces").get<double>() - 6 - (second ? 1 : 0)) / 4;
            // B-spline and form surfaces are both read as "nurbs", so their shares are added
            // before the comparison.
            const std::pair<const char*, int> shares[] = {{"plane", c.mix.plane},
                                                          {"cylinder", c.mix.cylinder},
                                                          {"cone", c.mix.cone},
                                                          {"torus", c.mix.torus},
                                                          {"nurbs", c.mix.bspline + c.mix.form}};
            for (const auto& [kind, share] : shares) {
                // A kind that does not occur counts as zero. The lines below then take off the
                // faces that belong to no band: two planar caps, the four cylinder faces of the
                // bore, and the torus of a second body when that body is not a sphere.
                double quarters = f.at("surfaces").value(kind, 0.0);
                quarters -= std::string(kind) == "plane" ? 2 : 0;
                quarters -= std::string(kind) == "cylinder" ? 4 : 0;
                quarters -= std::string(kind) == "torus" && second && !sphere ? 1 : 0;
                // Bands are whole, so a share can seldom be met exactly. With 42 faces there are 9
                // bands, and a share of 20 percent asks for 1.8 of them; one or two bands pass,
                // none or three do not.
                EXPECT_NEAR(quarters / 4, bands * share / 100.0, 1.0) << kind;
            }
        }
        EXPECT_TRUE(firstSeen);
        // Each tally read from the host is paired with the report's tally for the same kind of
        // body, so a miscount in one kind cannot be balanced by another.
        const std::pair<const zefgen::BrepCounts*, const zefgen::BrepCounts*> both[] = {
            {&solids, &report.solid}, {&items, &report.item}, {&wires, &report.wire}};
        for (const auto& [read, written] : both) {
            EXPECT_EQ(read->bodies, written->bodies);
            EXPECT_EQ(read->lumps, written->lumps);
            EXPECT_EQ(read->shells, written->shells);
            EXPECT_EQ(read->wires, written->wires);
            EXPECT_EQ(read->faces, written->faces);
            EXPECT_EQ(read->loops, written->loops);
            EXPECT_EQ(read->coedges, written->coedges);
            EXPECT_EQ(read->edges, written->edges);
            EXPECT_EQ(read->vertices, written->vertices);
            EXPECT_EQ(read->surfaces, written->surfaces);
            EXPECT_EQ(read->curves, written->curves);
            EXPECT_EQ(read->Entities(), written->Entities());
        }
        // The host's lean pass reads as many entities of every body.
        gstub::Reset();
        const zefhost::PassRecord pass = zefhost::Pass(m.rootPath, zefhost::DriverOptions());
        ASSERT_FALSE(pass.failed);
        // The lean pass does not separate the kinds of body here, so it is compared with the sum
        // of solids, item bodies and wire bodies.
        const zefgen::BrepCounts all = report.Total();
        EXPECT_EQ(pass.brep.bodies, all.bodies);
        EXPECT_EQ(pass.brep.lumps, all.lumps);
        EXPECT_EQ(pass.brep.shells, all.shells);
        EXPECT_EQ(pass.brep.wires, all.wires);
        EXPECT_EQ(pass.brep.faces, all.faces);
        EXPECT_EQ(pass.brep.surfaces, all.surfaces);
        EXPECT_EQ(pass.brep.loops, all.loops);
        EXPECT_EQ(pass.brep.coedges, all.coedges);
        EXPECT_EQ(pass.brep.edges, all.edges);
        EXPECT_EQ(pass.brep.curves, all.curves);
        EXPECT_EQ(pass.brep.vertices, all.vertices);
        EXPECT_EQ(pass.brep.Entities(), all.Entities());

        const std::pair<const char*, std::uint64_t> kinds[] = {
            {"plane", report.planes},   {"cylinder", report.cylinders},
            {"cone", report.cones},     {"torus", report.tori},
            {"sphere", report.spheres}, {"nurbs", report.bsplines + report.forms}};
        for (const auto& [kind, n] : kinds)
            EXPECT_EQ(surfaces[kind], n) << kind;
        EXPECT_EQ(curves["line"], report.lines);
        EXPECT_EQ(curves["circle"], report.arcs);
        EXPECT_EQ(curves["nurbs"], report.splines + report.splineForms);

        // The body items and datum curves are in every part.
        auto session = KGetSession();
        const auto work = xrchandle<KWSession>::attach(KWSession::cast(session));
        for (const auto& e : fs::recursive_directory_iterator(dir.Path())) {
            // Assemblies are passed over; the items counted here are expected in the parts.
            if (e.path().extension() != ".prt")
                continue;
            xrchandle<KWModel> model =
                work->RetrieveModel(e.path().string(), false, nullptr, nullptr, nullptr);
            ASSERT_TRUE(model) << gstub::LastRefusal();
            EXPECT_EQ(model->ModelBodyItemList()->GetCount(), o.itemBodies);
            EXPECT_EQ(model->ModelCurveList()->GetCount(), o.datumCurves);
            // The model is erased from the session before the next file is retrieved, and its
            // handle has to be valid still because the name is read from it.
            session->EraseModelByName(model->Name());
        }
        session.release();
        // Three parts with two item bodies each give 6, and with five datum curves each give 15.
        EXPECT_EQ(report.itemBodies, 6u);
        EXPECT_EQ(report.curveItems, 15u);
        // A line, a composite of two, a circle, a B-spline and a line: six
        // wire bodies a part.
        EXPECT_EQ(report.wireBodies, 18u);
        // The two tolerances of a frame share one callout, hence the division by two; notes,
        // dimensions and datum tags have one each.
        EXPECT_EQ(callouts,
                  report.notes + report.dimensions + report.tolerances / 2 + report.datumTags);
        // The first part and then each n-th one is converted, so the count is the three parts
        // divided by n and rounded up: (3 + 2 - 1) / 2 = 2 for n = 2, and (3 + 3 - 1) / 3 = 1 for
        // n = 3. Zero switches conversion off and must not reach the division.
        EXPECT_EQ(report.converted,
                  c.convertEvery ? (3u + c.convertEvery - 1) / c.convertEvery : 0u);
    }
}

} // namespace

namespace {

// The status stays at -1 if the program could not be started or did not exit normally, so it
// cannot be mistaken for one of the exit codes the tests expect.
struct Command {
    int status = -1;
    std::string out, err;
};

Command RunModelGen(const std::string& args, const std::string& errFile) {
    Command c;
    // The command runs through a shell, which splits the arguments into flags and sends standard
    // error to a file. The pipe carries standard output alone, so the two streams can be checked
    // separately.
    const std::string command = std::string(PROE_MODELGEN) + " " + args + " 2>" + errFile;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return c;
    char buffer[4096];
    std::size_t n;
    // Reading goes on until the pipe is empty, so the program cannot block on a full pipe and
    // output longer than the buffer is kept whole.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        c.out.append(buffer, n);
    // Closing the pipe waits for the program to end, so the error file is complete when it is read
    // below. The raw value also encodes death by a signal and has to be taken apart before it can
    // serve as an exit code.
    const int raw = ::pclose(pipe);
    c.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errFile);
    std::stringstream text;
    text << in.rdbuf();
    c.err = text.str();
    return c;
}

// proe-modelgen's flags reach the generator's options: the files are those
// the library writes for the same options, standard error ends with their
// report, and flags out of range end with status 2 and write nothing.
TEST_F(GeneratedModelTest, TheCommandLineWritesWhatItsFlagsAsk) {
    zeftest::ModelDir dir;
    // These options mirror the flags passed further down one by one. A change to either side has
    // to be made on the other too, or the two trees will differ.
    zefgen::GeneratorOptions o;
    o.depth = 1;
    o.breadth = 2;
    o.parts = 2;
    o.seed = 5;
    o.facesPerBody = 14;
    o.mix = {0, 50, 0, 0, 25, 25};
    o.convertEvery = 1;
    o.itemBodies = 2;
    o.itemBodyFaces = 10;
    o.datumCurves = 3;
    o.notes = 2;
    o.dimensions = 0;
    o.toleranceFrames = 2;
    zefgen::Generate(dir.Join("lib"), o);
    const Command c = RunModelGen("--depth 1 --breadth 2 --parts 2 --seed 5 --faces 14 --mix "
                                  "0,50,0,0,25,25 --convert-every 1 --item-bodies 2 --item-faces "
                                  "10 --curves 3 --notes 2 --dimensions 0 --frames 2 " +
                                      dir.Join("cli"),
                                  dir.Join("err.txt"));
    ASSERT_EQ(c.status, 0) << c.err;
    // Standard output holds the path of the root assembly and a line end, nothing more, so that it
    // can be used directly by a caller.
    EXPECT_EQ(c.out, dir.Join("cli/top/a0_000000.asm") + "\n");
    EXPECT_EQ(Contents(dir.Join("cli")), Contents(dir.Join("lib")));
    const std::string last = zefgen::Describe(zefgen::CountModel(o)) + "\n";
    // The length is asserted first because the subtraction below would wrap around for shorter
    // output, and substr() would then throw.
    ASSERT_GE(c.err.size(), last.size());
    // Just the end of standard error is compared, which leaves room for other messages ahead of
    // the report.
    EXPECT_EQ(c.err.substr(c.err.size() - last.size()), last);

    // The mixes fail in three ways: five shares instead of six, a sum of 99, and a share that is
    // not a number. The other flags are one below their lowest accepted value.
    const char* const refused[] = {"--mix 0,50,0,0,25",    "--mix 0,50,0,0,25,24",
                                   "--mix 0,50,a,0,25,25", "--faces 9",
                                   "--item-faces 9",       "--frames -1"};
    for (const char* flags : refused) {
        const Command r =
            RunModelGen(std::string(flags) + " " + dir.Join("no"), dir.Join("err.txt"));
        EXPECT_EQ(r.status, 2) << flags;
        EXPECT_FALSE(fs::exists(dir.Join("no"))) << flags;
    }
}

// The large part for measuring the reader: about the bytes asked for, and
// every member it reports is there for the toolkit to read.
TEST_F(GeneratedModelTest, ALargePartHoldsWhatItReports) {
    struct Case {
        std::uint64_t bytes, bareFaceItems;
    };
    // A case either asks for a size in bytes or for a number of bare face items, with the other
    // value zero. The sizes are far apart, so that the sharing out among the sections is tested
    // for a small and for a larger file.
    const Case cases[] = {{8000, 0}, {300000, 0}, {0, 1}, {0, 5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes + c.bareFaceItems);
        zeftest::ModelDir dir;
        zefgen::LargePartOptions o;
        // For a case without a size the option keeps its default, and the bare face items decide
        // what is written.
        if (c.bytes)
            o.bytes = c.bytes;
        o.bareFaceItems = c.bareFaceItems;
        const std::string path = dir.Join("large.prt");
        const zefgen::LargePart part = zefgen::GenerateLargePart(path, o);
        EXPECT_EQ(part.bytes, fs::file_size(path));
        if (c.bytes) {
            // Every section stops within about one element of its share.
            EXPECT_NEAR(static_cast<double>(part.bytes), static_cast<double>(c.bytes),
                        static_cast<double>(c.bytes) / 100.0 + 400.0);
            // A product is zero as soon as one factor is, so this one check asks for at least one
            // element in each of the six sections.
            EXPECT_GT(part.datums * part.facets * part.edgeItems * part.attributes * part.curves *
                          part.annotations,
                      0u);
        } else {
            EXPECT_EQ(part.faceItems, c.bareFaceItems);
            // These counts are unsigned, so their sum is zero just when each of them is.
            EXPECT_EQ(part.edgeItems + part.datums + part.facets + part.attributes, 0u);
        }
        ASSERT_EQ(gstub::CheckModelFile(path), "");

        auto session = KGetSession();
        const auto work = xrchandle<KWSession>::attach(KWSession::cast(session));
        xrchandle<KWModel> model = work->RetrieveModel(path, false, nullptr, nullptr, nullptr);
        ASSERT_TRUE(model) << gstub::LastRefusal();
        // Face item ids run from 0 to the count minus one. Finding the last id and missing the
        // next one pins the reported number down; with a single item these are ids 0 and 1.
        const auto last = static_cast<std::int32_t>(part.faceItems) - 1;
        EXPECT_TRUE(model->GetFaceItemById(last));
        EXPECT_FALSE(model->GetFaceItemById(last + 1));
        if (c.bytes) {
            EXPECT_TRUE(model->GetEdgeItemById(static_cast<std::int32_t>(part.edgeItems) - 1));
            // The report gives one number for all datums, while the model keeps points, axes and
            // planes in separate lists.
            const std::int64_t datums = model->ModelDatumPointList()->GetCount() +
                                        model->ModelDatumAxisList()->GetCount() +
                                        model->ModelDatumPlaneList()->GetCount();
            EXPECT_EQ(static_cast<std::uint64_t>(datums), part.datums);
            EXPECT_EQ(static_cast<std::uint64_t>(model->AttributeList(2)->GetCount()),
                      part.attributes);
            // The facets and their vertices are expected in the first facet set, and the cast has
            // to be checked before its lists are used.
            const KFacetSet* set = KFacetSet::cast(model->ModelFacetList()->GetItem(0));
            ASSERT_NE(set, nullptr);
            EXPECT_EQ(static_cast<std::uint64_t>(set->FacetVertexList()->GetCount()),
                      part.facetVertices);
            EXPECT_EQ(static_cast<std::uint64_t>(set->FacetDataList()->GetCount()), part.facets);
            EXPECT_EQ(static_cast<std::uint64_t>(model->ModelCurveList()->GetCount()), part.curves);
            EXPECT_EQ(static_cast<std::uint64_t>(model->GetAnnotationElements()->GetCount()),
                      part.annotations);
        }
        session->EraseModelByName(model->Name());
        model.release();
        session.release();
    }
}

} // namespace
