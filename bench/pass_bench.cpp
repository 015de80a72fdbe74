// The whole host pass over generated assembly trees, side by side with the
// toolkit stand-in's own cost and with the least work any producer must do
// for the same models. Prints Google Benchmark's lines, then one table.
//
//   zef_bench [--models FOLDER] [--sizes 1k,10k,100k] [benchmark flags]
#include "host_driver/host_driver.h"
#include "model_gen/model_gen.h"

#include "granite/granite.h"
#include "granite/stub.h"
#include "zef/changekey.h"
#include "zef/collector.h"
#include "zef/object.h"
#include "zef/util.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

// ---- Counting allocator ---------------------------------------------------
// Every allocation of the process, the libraries' included, is counted, so
// that the peak of one pass can be read without a process of its own.
namespace {
std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};

void* Counted(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    const auto now = g_live.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p)),
                                      std::memory_order_relaxed) +
                     static_cast<std::int64_t>(malloc_usable_size(p));
    auto peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
    return p;
}
void Uncounted(void* p) noexcept {
    if (!p)
        return;
    g_live.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
} // namespace

void* operator new(std::size_t n) {
    return Counted(n);
}
void* operator new[](std::size_t n) {
    return Counted(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Counted(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
    return operator new(n, t);
}
void operator delete(void* p) noexcept {
    Uncounted(p);
}
void operator delete[](void* p) noexcept {
    Uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Uncounted(p);
}

namespace {

// ---- Sizes ----------------------------------------------------------------
struct Size {
    const char* name;
    zefgen::GeneratorOptions options;
};

zefgen::GeneratorOptions Tree(int depth, int parts) {
    zefgen::GeneratorOptions o;
    o.depth = depth;
    o.breadth = 10;
    o.parts = parts;
    o.seed = 7;
    return o;
}

// About 1,000, 10,000 and 100,000 produced objects.
const Size kSizes[] = {{"1k", Tree(2, 80)}, {"10k", Tree(3, 800)}, {"100k", Tree(4, 8000)}};

struct Model {
    std::string root;
    zefgen::GeneratedModel generated;
    std::size_t objects = 0;             // produced by the pass
    std::vector<std::size_t> keyLengths; // the producer's key texts, unhashed
    std::int64_t peakBytes = 0;          // heap peak of one pass above what was live
    std::size_t baselineObjects = 0;
};
std::map<std::string, Model> g_models;

zefhost::DriverOptions PassOptions() {
    zefhost::DriverOptions o;
    return o;
}

// ---- (1) the toolkit's own cost ------------------------------------------
// What every opening of an assembly costs in the toolkit: the session, the
// retrieval of the root (which loads every model of the tree), the model
// file closed.
struct Retrieved {
    xrchandle<KSession> session;
    xrchandle<KWModel> model;
};

Retrieved Retrieve(const std::string& path) {
    Retrieved r;
    r.session = KGetSession();
    const auto work = xrchandle<KWSession>::attach(KWSession::cast(r.session));
    const xrchandle<KDependencyTracker> tracker = r.session->CreateDependencyTracker();
    const xrchandle<KRetrieveOptions> options = work->CreateRetrieveOptions(work, 0, 0);
    r.session->NameStatus(path);
    xrchandle<KModelFile> file = r.session->OpenModelFile(path);
    r.model = work->RetrieveModel(path, false, nullptr, options, tracker);
    if (file)
        file->Close();
    return r;
}

void Erase(Retrieved& r) {
    if (r.model)
        r.session->EraseModelByName(r.model->Name());
    r.model.release();
}

// ---- (3) the least work ----------------------------------------------------
class Bare : public ZEF::IObject {
public:
    explicit Bare(ZEF::UTF8String id) : id_(std::move(id)) {}
    ZEF::UTF8String Id() const override { return id_; }
    ZEF::UTF16String Name() const override { return {}; }

private:
    ZEF::UTF8String id_;
};

class Baseline {
public:
    Baseline(const std::vector<std::size_t>& keyLengths) : lengths_(keyLengths) {}

    std::size_t Run(const std::string& path) {
        Retrieved r = Retrieve(path);
        Make(ZEF::UTF8String("root"), "File");
        if (r.model)
            Walk(r.model, ZEF::UTF8String("root"));
        const std::size_t made = collector_.Count();
        collector_.Destroy();
        Erase(r);
        return made;
    }

private:
    // One object: its id composed, a key text of the producer's length for
    // the n-th object hashed, the object handed to the collector.
    void Make(const ZEF::UTF8String& parent, const char* kind, std::int32_t number = 0) {
        ZEF::UTF8String id = ZEF::ObjectIdUtil::ComposeTripleSegmentId(
            parent, ZEF::UTF8String(kind), ZEF::UTF8String(std::to_string(number)));
        ZEF::UTF8String key(id);
        key.resize(lengths_.empty() ? 0 : lengths_[made_++ % lengths_.size()], '#');
        ZEF::ChangeKeyUtil::ToSHA1(key);
        benchmark::DoNotOptimize(key.data());
        collector_.AddObject(new Bare(std::move(id)));
    }

    void Style(const xrchandle<KList>& colours, const ZEF::UTF8String& owner) {
        if (!colours)
            return;
        for (std::int32_t i = 0; i < colours->GetCount(); ++i) {
            const KColorAttribute* colour = KColorAttribute::cast(colours->GetItem(i));
            const xrchandle<KColorRGB> rgb = colour ? colour->ColorAttrColor() : nullptr;
            if (!rgb)
                continue;
            char text[96];
            std::snprintf(text, sizeof text, "%.6f|%.6f|%.6f|%.6f", rgb->Red(), rgb->Green(),
                          rgb->Blue(), colour->ColorAttrDiffuse());
            if (styles_.insert(text).second)
                Make(owner, "Style", i);
        }
    }

    void Items(const xrchandle<KList>& list, const ZEF::UTF8String& owner, const char* kind) {
        if (!list)
            return;
        for (std::int32_t i = 0; i < list->GetCount(); ++i)
            if (const xrchandle<xobject> item = list->GetItem(i))
                Make(owner, kind, i);
    }

    void Walk(const xrchandle<KWModel>& model, const ZEF::UTF8String& id) {
        if (!seen_.insert(model.get()).second)
            return;
        Make(id, "Model");
        Style(model->AttributeList(1), id);
        const KAssembly* assembly = KAssembly::cast(model);
        if (!assembly) {
            if (model->ModelSolidBody())
                Make(id, "Solid");
            Items(model->ModelDatumPointList(), id, "Point");
            Items(model->ModelDatumAxisList(), id, "Axis");
            Items(model->ModelDatumPlaneList(), id, "Plane");
            Items(model->ModelFacetList(), id, "Mesh");
            Items(model->ModelLayerList(), id, "Layer");
            return;
        }
        const xrchandle<KList> components = assembly->GetComponents();
        for (std::int32_t i = 0; components && i < components->GetCount(); ++i) {
            const KComponent* component = KComponent::cast(components->GetItem(i));
            if (!component)
                continue;
            Make(id, "Instance", component->GetId());
            Style(component->AttributeList(1), id);
            if (const xrchandle<KWModel> child = component->Model())
                Walk(child, ZEF::UTF8String(child->Name().ToUtf8()));
        }
    }

    const std::vector<std::size_t>& lengths_;
    ZEF::ObjectCollector collector_;
    std::unordered_set<const KWModel*> seen_;
    std::unordered_set<std::string> styles_;
    std::size_t made_ = 0;
};

// ---- Benchmarks -------------------------------------------------------------
void Fresh(benchmark::State& state) {
    state.PauseTiming();
    gstub::Reset();
    state.ResumeTiming();
}

void BM_Toolkit(benchmark::State& state, const std::string& size) {
    const Model& m = g_models.at(size);
    for (auto _ : state) {
        Fresh(state);
        Retrieved r = Retrieve(m.root);
        benchmark::DoNotOptimize(r.model.get());
        Erase(r);
    }
    state.counters["objects"] = static_cast<double>(m.objects);
}

void BM_Pass(benchmark::State& state, const std::string& size) {
    const Model& m = g_models.at(size);
    const zefhost::DriverOptions options = PassOptions();
    for (auto _ : state) {
        Fresh(state);
        const zefhost::PassRecord pass = zefhost::Pass(m.root, options);
        if (pass.failed || pass.objects != m.objects)
            state.SkipWithError("the pass did not produce what it produced before");
    }
    state.counters["objects"] = static_cast<double>(m.objects);
}

void BM_Baseline(benchmark::State& state, const std::string& size) {
    Model& m = g_models.at(size);
    for (auto _ : state) {
        Fresh(state);
        Baseline baseline(m.keyLengths);
        m.baselineObjects = baseline.Run(m.root);
    }
    state.counters["objects"] = static_cast<double>(m.baselineObjects);
}

// Collects each run's time per iteration, for the table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    TableReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                seconds[run.run_name.function_name] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
    }
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char** argv) {
    std::string folder = "bench-models";
    std::vector<std::string> wanted;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--models") && i + 1 < argc)
            folder = argv[++i];
        else if (!std::strcmp(argv[i], "--sizes") && i + 1 < argc) {
            std::string list = argv[++i];
            for (std::size_t p = 0; p <= list.size();) {
                const std::size_t e = std::min(list.find(',', p), list.size());
                wanted.push_back(list.substr(p, e - p));
                p = e + 1;
            }
        } else
            rest.push_back(argv[i]);
    }
    gstub::SetCallLogEnabled(false);

    std::vector<std::string> sizes;
    for (const Size& s : kSizes) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), s.name) == wanted.end())
            continue;
        Model& m = g_models[s.name];
        const std::string dir = folder + "/" + s.name;
        std::filesystem::remove_all(dir);
        m.generated = zefgen::Generate(dir, s.options);
        m.root = m.generated.rootPath;

        // The producer's key texts before hashing, once.
        gstub::Reset();
        ZEF::ChangeKeyUtil::SetHashingEnabled(false);
        const zefhost::PassRecord texts = zefhost::Pass(m.root, PassOptions(), true);
        ZEF::ChangeKeyUtil::SetHashingEnabled(true);
        // The heap's peak during one pass, above what was live before it.
        gstub::Reset();
        const std::int64_t before = g_live.load();
        g_peak.store(before);
        const zefhost::PassRecord pass = zefhost::Pass(m.root, PassOptions());
        m.peakBytes = g_peak.load() - before;
        if (pass.failed || texts.failed || pass.objects != texts.objects || pass.missing) {
            std::fprintf(stderr, "zef_bench: the pass over %s failed\n", m.root.c_str());
            return 1;
        }
        m.objects = pass.objects;
        m.keyLengths = texts.keyLengths;
        sizes.push_back(s.name);
        const std::string name = s.name;
        benchmark::RegisterBenchmark(("toolkit/" + name).c_str(), BM_Toolkit, name)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
        benchmark::RegisterBenchmark(("pass/" + name).c_str(), BM_Pass, name)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
        benchmark::RegisterBenchmark(("baseline/" + name).c_str(), BM_Baseline, name)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    }

    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-6s %9s %7s %6s %12s %12s %9s %9s %12s\n", "size", "objects", "files", "parts",
                "pass us/obj", "base us/obj", "pass/base", "pass/tk", "peak B/obj");
    double first = 0.0, last = 0.0;
    for (const std::string& s : sizes) {
        const Model& m = g_models.at(s);
        const auto t = [&](const char* kind) {
            const auto it = reporter.seconds.find(std::string(kind) + "/" + s);
            return it == reporter.seconds.end() ? 0.0 : it->second;
        };
        const double n = static_cast<double>(m.objects);
        const double pass = t("pass"), base = t("baseline"), tk = t("toolkit");
        if (first == 0.0)
            first = pass / n;
        last = pass / n;
        std::printf("%-6s %9zu %7d %6d %12.3f %12.3f %9.2f %9.2f %12.0f\n", s.c_str(), m.objects,
                    m.generated.assemblies + m.generated.parts, m.generated.parts, pass / n * 1e6,
                    base / n * 1e6, base > 0 ? pass / base : 0.0, tk > 0 ? pass / tk : 0.0,
                    static_cast<double>(m.peakBytes) / n);
        if (m.baselineObjects != m.objects)
            std::printf("       (the baseline made %zu objects)\n", m.baselineObjects);
    }
    if (first > 0.0)
        std::printf("growth of the time per object, largest size over smallest: %.2f\n",
                    last / first);
    if (!sizes.empty())
        for (const std::string& what : g_models.at(sizes.front()).generated.notProduced)
            std::printf("not generated yet (nothing reads it): %s\n", what.c_str());
    return 0;
}
