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
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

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

TEST_F(GeneratedModelTest, TheSameSeedWritesTheSameFilesAndAnotherSeedOthers) {
    zeftest::ModelDir dir;
    zefgen::GeneratorOptions o;
    o.depth = 2;
    o.breadth = 3;
    o.parts = 4;
    zefgen::Generate(dir.Join("a"), o);
    zefgen::Generate(dir.Join("b"), o);
    o.seed = 2;
    zefgen::Generate(dir.Join("c"), o);
    const auto a = Contents(dir.Join("a"));
    EXPECT_EQ(a.size(), 1u + 3u + 4u);
    EXPECT_EQ(a, Contents(dir.Join("b")));
    EXPECT_NE(a, Contents(dir.Join("c")));
    for (const auto& [name, text] : a)
        EXPECT_EQ(gstub::CheckModelFile(dir.Join("a/" + name)), "") << name;
}

TEST_F(GeneratedModelTest, ThePassReadsEveryFileOnceAndProducesTheWholeTree) {
    struct Case {
        int depth, breadth, parts, perFolder;
    };
    const Case cases[] = {{1, 4, 4, 2}, {2, 3, 5, 3}, {3, 2, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth * 100 + c.breadth * 10 + c.parts);
        zeftest::ModelDir dir;
        zefgen::GeneratorOptions o;
        o.depth = c.depth;
        o.breadth = c.breadth;
        o.parts = c.parts;
        o.filesPerFolder = c.perFolder;
        const zefgen::GeneratedModel m = zefgen::Generate(dir.Path(), o);
        EXPECT_LE(m.largestFolder, c.perFolder);
        for (const auto& e : fs::recursive_directory_iterator(dir.Path())) {
            if (e.is_directory()) {
                EXPECT_LE(std::distance(fs::directory_iterator(e.path()), fs::directory_iterator()),
                          c.perFolder);
            }
        }

        gstub::Reset();
        const zefhost::RunResult run = zefhost::Run(m.rootPath, zefhost::DriverOptions());
        ASSERT_FALSE(run.error);
        EXPECT_TRUE(run.missing.empty());
        EXPECT_TRUE(run.events.empty());
        EXPECT_EQ(gstub::GetCounters().modelsLoaded, m.assemblies + m.parts);
        std::map<std::string, int> kinds;
        for (const auto& object : run.objects)
            ++kinds[object.kind];
        EXPECT_EQ(kinds["Assembly"], m.assemblies);
        EXPECT_EQ(kinds["Instance"], m.components);
        EXPECT_EQ(kinds["Part"], c.parts);
        EXPECT_EQ(kinds["Brep"], c.parts);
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
        const zefhost::PassRecord pass = zefhost::Pass(m.rootPath, zefhost::DriverOptions(), true);
        EXPECT_FALSE(pass.failed);
        EXPECT_EQ(pass.objects, run.objects.size());
        // Callouts answer no change key (the host's default).
        const auto keyed =
            std::count_if(run.objects.begin(), run.objects.end(),
                          [](const zefhost::ObjectRecord& r) { return bool(r.changeKey); });
        EXPECT_EQ(pass.keyLengths.size(), static_cast<std::size_t>(keyed));
        EXPECT_EQ(keyed + kinds["AnnotationCallout"],
                  static_cast<std::ptrdiff_t>(run.objects.size()));
    }
}

TEST_F(GeneratedModelTest, OptionsOutOfRangeAreRefused) {
    zeftest::ModelDir dir;
    for (int field = 0; field < 4; ++field) {
        zefgen::GeneratorOptions o;
        (field == 0   ? o.depth
         : field == 1 ? o.breadth
         : field == 2 ? o.parts
                      : o.filesPerFolder) = 0;
        EXPECT_THROW(zefgen::Generate(dir.Join("x"), o), std::invalid_argument) << field;
    }
}

} // namespace

namespace {

// The large part for measuring the reader: about the bytes asked for, and
// every member it reports is there for the toolkit to read.
TEST_F(GeneratedModelTest, ALargePartHoldsWhatItReports) {
    struct Case {
        std::uint64_t bytes, bareFaceItems;
    };
    const Case cases[] = {{8000, 0}, {300000, 0}, {0, 1}, {0, 5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes + c.bareFaceItems);
        zeftest::ModelDir dir;
        zefgen::LargePartOptions o;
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
            EXPECT_GT(part.datums * part.facets * part.edgeItems * part.attributes * part.curves *
                          part.annotations,
                      0u);
        } else {
            EXPECT_EQ(part.faceItems, c.bareFaceItems);
            EXPECT_EQ(part.edgeItems + part.datums + part.facets + part.attributes, 0u);
        }
        ASSERT_EQ(gstub::CheckModelFile(path), "");

        auto session = KGetSession();
        const auto work = xrchandle<KWSession>::attach(KWSession::cast(session));
        xrchandle<KWModel> model = work->RetrieveModel(path, false, nullptr, nullptr, nullptr);
        ASSERT_TRUE(model) << gstub::LastRefusal();
        const auto last = static_cast<std::int32_t>(part.faceItems) - 1;
        EXPECT_TRUE(model->GetFaceItemById(last));
        EXPECT_FALSE(model->GetFaceItemById(last + 1));
        if (c.bytes) {
            EXPECT_TRUE(model->GetEdgeItemById(static_cast<std::int32_t>(part.edgeItems) - 1));
            const std::int64_t datums = model->ModelDatumPointList()->GetCount() +
                                        model->ModelDatumAxisList()->GetCount() +
                                        model->ModelDatumPlaneList()->GetCount();
            EXPECT_EQ(static_cast<std::uint64_t>(datums), part.datums);
            EXPECT_EQ(static_cast<std::uint64_t>(model->AttributeList(2)->GetCount()),
                      part.attributes);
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
