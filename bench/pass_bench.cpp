// The whole host pass over generated assembly trees, side by side with the
// toolkit stand-in's own cost and with the least work any producer must do
// for the same models, per produced object and per B-rep entity; and the
// bodies of one large part read from several threads. Prints Google
// Benchmark's lines, then the tables.
//
//   zef_bench [--models FOLDER] [--sizes 11k,110k,1.1M] [--no-threads]
//             [--read-sizes 20M,200M|none] [--rounds N] [benchmark flags]
#include "bare_brep.h"
#include "host_driver/host_driver.h"
#include "model_gen/model_gen.h"
#include "read_bench.h"

#include "granite/granite.h"
#include "granite/stub.h"
#include "zef/brep.h"
#include "zef/changekey.h"
#include "zef/collector.h"
#include "zef/object.h"
#include "zef/util.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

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
// Every allocation of the process, the libraries' included, is counted while
// the heap is measured (before the timed benchmarks run), so that the peak of
// one pass can be read without a process of its own. The timed runs count
// nothing: one counter shared by every thread would tie the threads that
// read bodies together through its cache line.
namespace {
std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};
std::atomic<bool> g_counting{true};

void* Counted(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    if (!g_counting.load(std::memory_order_relaxed))
        return p;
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
    if (!g_counting.load(std::memory_order_relaxed)) {
        std::free(p);
        return;
    }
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
namespace zefbench {
std::int64_t HeapLive() {
    return g_live.load();
}
std::int64_t HeapPeak() {
    return g_peak.load();
}
void ResetHeapPeak() {
    g_peak.store(g_live.load());
}
} // namespace zefbench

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

// Three sizes a factor of ten apart in produced objects and in B-rep
// entities, named by the entities (about 11 thousand to 1.1 million with
// the generator's default mix: a solid of about 200 faces and an item body
// of 30 per part).
const Size kSizes[] = {{"11k", Tree(1, 5)}, {"110k", Tree(2, 50)}, {"1.1M", Tree(3, 500)}};

// The one large part whose bodies the host reads from several threads: its
// solid and 63 item bodies of about 200 faces each.
zefgen::GeneratorOptions LargePart() {
    zefgen::GeneratorOptions o = Tree(1, 1);
    o.breadth = 1;
    o.itemBodies = 63;
    o.itemBodyFaces = 200;
    return o;
}
const int kThreads[] = {1, 2, 4, 8};

struct Model {
    std::string root;
    zefgen::GeneratedModel generated;
    std::size_t objects = 0;             // produced by the pass
    zefhost::BrepRead brep;              // what the pass read of the bodies
    std::size_t callouts = 0;            // callouts the pass read the PMI of
    std::vector<std::size_t> keyLengths; // the producer's key texts but bodies', unhashed
    std::int64_t peakBytes = 0;          // heap peak of one pass above what was live
    std::int64_t baselinePeakBytes = 0;  // the same of one baseline
    bool itemBodies = false;             // the producer made bodies of body items
    bool wireBodies = false;             // the producer made bodies of datum curves
    std::size_t baselineObjects = 0;
    zefhost::BrepRead baselineBrep;
};
std::map<std::string, Model> g_models;
Model g_large;

zefhost::DriverOptions PassOptions() {
    zefhost::DriverOptions o;
    // Both kinds of PMI, so that the pass converts the annotations fully.
    o.extensionDataTypeIds = {zefhost::ExtensionDataTypeId("semantic-pmi"),
                              zefhost::ExtensionDataTypeId("visual-pmi")};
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

// A body: the bare object and its B-rep data, destroyed with it.
class BareBrep : public Bare {
public:
    using Bare::Bare;
    std::unique_ptr<ZEF::IBodyData> data;
};

class Baseline {
public:
    // `keyLengths`: the lengths of the producer's key texts of the objects
    // other than bodies; `itemBodies`, `wireBodies`: whether the producer
    // makes the bodies of body items and of datum curves.
    Baseline(const std::vector<std::size_t>& keyLengths, bool itemBodies, bool wireBodies)
        : lengths_(keyLengths), itemBodies_(itemBodies), wireBodies_(wireBodies) {}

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
    static ZEF::UTF8String Compose(const ZEF::UTF8String& parent, const char* kind,
                                   std::int32_t number) {
        return ZEF::ObjectIdUtil::ComposeTripleSegmentId(parent, ZEF::UTF8String(kind),
                                                         ZEF::UTF8String(std::to_string(number)));
    }

    void Make(const ZEF::UTF8String& parent, const char* kind, std::int32_t number = 0) {
        ZEF::UTF8String id = Compose(parent, kind, number);
        ZEF::UTF8String key(id);
        key.resize(lengths_.empty() ? 0 : lengths_[made_++ % lengths_.size()], '#');
        ZEF::ChangeKeyUtil::ToSHA1(key);
        benchmark::DoNotOptimize(key.data());
        collector_.AddObject(new Bare(std::move(id)));
    }

    void Style(const xrchandle<KList>& colours, const ZEF::UTF8String& owner,
               const char* kind = "Style", std::int32_t number = 0) {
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
                Make(owner, kind, number + i);
        }
    }

    void Items(const xrchandle<KList>& list, const ZEF::UTF8String& owner, const char* kind) {
        if (!list)
            return;
        for (std::int32_t i = 0; i < list->GetCount(); ++i)
            if (const xrchandle<xobject> item = list->GetItem(i))
                Make(owner, kind, i);
    }

    // A body: its B-rep data as host-interface objects made once from one
    // walk of the toolkit's body (or of what its conversion gives), read by
    // the host as the pass reads the producer's, and keyed by the host's own
    // checksum walk over it, hashed.
    void Body(const xrchandle<KWModel>& model, const xrchandle<KBody>& body,
              const ZEF::UTF8String& owner, const char* kind, std::int32_t number) {
        xrchandle<KBodyList> list = KBodyList::create();
        bool converted = false;
        if (!body->BodyFlagQuery()) {
            const xrchandle<KWSession> session = xrchandle_cast<KWSession>(KGetSession());
            const xrchandle<KConversionSettings> settings = model->CreateConversionSettings(0, {});
            if (const xrchandle<KConverter> converter =
                    session ? session->CreateConverter(settings) : nullptr) {
                const xrchandle<KConversionResult> result = converter->ConvertBody(body);
                if (result && result->Succeeded())
                    if (xrchandle<KBodyList> bodies = result->GetBodies(0))
                        if (bodies->GetCount() > 0) {
                            list = std::move(bodies);
                            converted = true;
                        }
                converter->EndConversion();
            }
        }
        if (!converted)
            list->AppendBody(body);
        // The colours of the faces as the model holds them (those a
        // conversion gave come from these), one style per appearance.
        const xrchandle<KList> faces = body->GetFaceContainer();
        for (std::int32_t f = 0; faces && f < faces->GetCount(); ++f)
            if (const KFace* face = KFace::cast(faces->GetItem(f)))
                Style(face->AttributeList(1), owner, "FaceStyle", face->GetId());
        auto object = std::make_unique<BareBrep>(Compose(owner, kind, number));
        object->data = zefbench::MakeBareBody(list, object->Id());
        zefhost::ReadBody(*object->data, read_);
        ZEF::UTF8String key;
        ZEF::BodyDataChecksum(object->data.get()).ToString(key, ZEF::kSnapshotVersionCurrent);
        ZEF::ChangeKeyUtil::ToSHA1(key);
        benchmark::DoNotOptimize(key.data());
        collector_.AddObject(object.release());
    }

    // A curve-only body along one curve.
    void WireBody(const KCurve& curve, const ZEF::UTF8String& owner, std::int32_t number) {
        auto object = std::make_unique<BareBrep>(Compose(owner, "Wire", number));
        object->data = zefbench::MakeBareWireBody(curve, number, object->Id());
        zefhost::ReadBody(*object->data, read_);
        ZEF::UTF8String key;
        ZEF::BodyDataChecksum(object->data.get()).ToString(key, ZEF::kSnapshotVersionCurrent);
        ZEF::ChangeKeyUtil::ToSHA1(key);
        benchmark::DoNotOptimize(key.data());
        collector_.AddObject(object.release());
    }

    // The part's datum curves in use as curve-only bodies, a composite's
    // members each a body of its own, with their colours.
    void WireBodies(const xrchandle<KWModel>& model, const ZEF::UTF8String& owner) {
        const xrchandle<KList> items = model->ModelCurveList();
        std::int32_t members = 0;
        for (std::int32_t i = 0; items && i < items->GetCount(); ++i) {
            const KCurve* item = KCurve::cast(items->GetItem(i));
            if (!item || item->CurveItemStatus() != 0)
                continue;
            const xrchandle<KCurve> entity = item->GetOwnerEntity();
            if (!entity)
                continue;
            Style(item->AttributeList(1), owner, "WireStyle", item->GetId());
            const KCompositeCurve* composite = KCompositeCurve::cast(entity);
            if (!composite) {
                WireBody(*entity, owner, item->GetId());
                continue;
            }
            const xrchandle<KList> parts = composite->GetMembers();
            for (std::int32_t j = 0; parts && j < parts->GetCount(); ++j)
                if (const KCurve* member = KCurve::cast(parts->GetItem(j)))
                    WireBody(*member, owner, -(++members));
        }
    }

    // The part's bodies: its solid and, when the producer makes them, its
    // body items' bodies and its datum curves' bodies.
    void Bodies(const xrchandle<KWModel>& model, const ZEF::UTF8String& owner) {
        if (const xrchandle<KBody> body = model->ModelSolidBody())
            Body(model, body, owner, "Solid", 0);
        const xrchandle<KList> items = itemBodies_ ? model->ModelBodyItemList() : nullptr;
        for (std::int32_t i = 0; items && i < items->GetCount(); ++i) {
            const KBodyItem* item = KBodyItem::cast(items->GetItem(i));
            if (const xrchandle<KBody> body = item ? item->GetBody() : nullptr)
                Body(model, body, owner, "Item", item->GetId());
        }
        if (wireBodies_)
            WireBodies(model, owner);
    }

    // One object per annotation (its callout) and per annotation plane; a
    // tolerance drawn in the frame of the one before it (attachment 3) has
    // neither. Then one callout per datum named by a single letter.
    void Annotations(const xrchandle<KWModel>& model, const ZEF::UTF8String& owner) {
        const xrchandle<KList> elements = model->GetAnnotationElements();
        if (!elements)
            return;
        for (std::int32_t i = 0; i < elements->GetCount(); ++i) {
            const KAnnotationElement* element = KAnnotationElement::cast(elements->GetItem(i));
            const xrchandle<KAnnotation> annotation =
                element && element->HasAnnotation() ? element->GetAnnotation() : nullptr;
            if (!annotation)
                continue;
            const KGtolerance* gtol = KGtolerance::cast(annotation);
            if (gtol && gtol->GetAttachmentKind() == 3)
                continue;
            Make(owner, "Callout", i);
            const xrchandle<KAnnotationPlane> plane = annotation->GetAnnotationPlane();
            if (plane && plane->GetCsys() && plane->GetReferencedEntityId() == -1)
                Make(owner, "AnnotationPlane", i);
        }
        const xrchandle<KList> lists[] = {model->ModelDatumAxisList(), model->ModelDatumPlaneList(),
                                          model->ModelDatumPointList()};
        for (const xrchandle<KList>& list : lists) {
            for (std::int32_t i = 0; list && i < list->GetCount(); ++i) {
                const KItem* datum = KItem::cast(list->GetItem(i));
                const xrchandle<KList> names = datum ? datum->AttributeList(4) : nullptr;
                const KNameAttribute* name = names && names->GetCount() > 0
                                                 ? KNameAttribute::cast(names->GetItem(0))
                                                 : nullptr;
                if (name && name->NameAttrText().ToUtf16().size() == 1)
                    Make(owner, "DatumTag", i);
            }
        }
    }

    void Walk(const xrchandle<KWModel>& model, const ZEF::UTF8String& id) {
        if (!seen_.insert(model.get()).second)
            return;
        Make(id, "Model");
        Style(model->AttributeList(1), id);
        const KAssembly* assembly = KAssembly::cast(model);
        if (!assembly) {
            Bodies(model, id);
            Items(model->ModelDatumPointList(), id, "Point");
            Items(model->ModelDatumAxisList(), id, "Axis");
            Items(model->ModelDatumPlaneList(), id, "Plane");
            Items(model->ModelFacetList(), id, "Mesh");
            Items(model->ModelLayerList(), id, "Layer");
            Annotations(model, id);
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

public:
    // What the host read of the bodies' data.
    const zefhost::BrepRead& Read() const { return read_; }

private:
    const std::vector<std::size_t>& lengths_;
    const bool itemBodies_, wireBodies_;
    zefhost::BrepRead read_;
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
        Baseline baseline(m.keyLengths, m.itemBodies, m.wireBodies);
        m.baselineObjects = baseline.Run(m.root);
        m.baselineBrep = baseline.Read();
    }
    state.counters["objects"] = static_cast<double>(m.baselineObjects);
}

// The large part's bodies read from `threads` threads; only the reading is
// timed.
void BM_Threads(benchmark::State& state, const std::string& threads) {
    const zefhost::DriverOptions options = PassOptions();
    const int n = std::stoi(threads);
    for (auto _ : state) {
        Fresh(state);
        const zefhost::ThreadedRead read = zefhost::ReadBodiesFromThreads(g_large.root, options, n);
        if (read.failed || read.brep.faces != g_large.brep.faces)
            state.SkipWithError("the threads did not read what the pass reads");
        state.SetIterationTime(read.seconds);
    }
}

// The kinds of work measured on every size, each a row of the table. A kind
// added here is measured, tabled and given its growth like the others.
struct Kind {
    const char* name;
    void (*run)(benchmark::State&, const std::string&);
};
const Kind kKinds[] = {{"toolkit", BM_Toolkit}, {"pass", BM_Pass}, {"baseline", BM_Baseline}};

// Seconds per iteration of one benchmark, one sample per round.
struct Samples {
    std::vector<double> seconds;

    bool Empty() const { return seconds.empty(); }
    double Min() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double Max() const { return *std::max_element(seconds.begin(), seconds.end()); }
    double Median() const { return MedianOf(seconds); }
    // The range of the rounds relative to their median, in percent.
    double SpreadPercent() const { return (Max() - Min()) / Median() * 100.0; }

    static double MedianOf(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
    }
};

// Keeps each round's time per iteration of every benchmark for the table;
// prints the machine's description once and Google Benchmark's lines of
// every round.
class TableReporter : public benchmark::ConsoleReporter {
public:
    TableReporter() : ConsoleReporter(OO_Tabular) {}
    bool ReportContext(const Context& context) override {
        if (round_ == 0)
            return ConsoleReporter::ReportContext(context);
        std::printf("\nround %d\n", round_ + 1);
        return true;
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                auto& rounds = samples_[run.run_name.function_name];
                rounds.resize(static_cast<std::size_t>(round_) + 1);
                rounds[static_cast<std::size_t>(round_)].push_back(
                    run.real_accumulated_time / static_cast<double>(run.iterations));
            }
    }
    void NextRound() { ++round_; }

    // One sample per round (the median of its repetitions when Google
    // Benchmark repeated it within the round).
    Samples Of(const std::string& kind, const std::string& size) const {
        Samples out;
        const auto it = samples_.find(kind + "/" + size);
        if (it != samples_.end())
            for (const std::vector<double>& round : it->second)
                if (!round.empty())
                    out.seconds.push_back(Samples::MedianOf(round));
        return out;
    }
    // Per round, the time per iteration of `kind` on size `b` over that on
    // size `a`; only rounds that measured both.
    std::vector<double> RatiosPerRound(const std::string& kind, const std::string& a,
                                       const std::string& b) const {
        std::vector<double> out;
        const auto ia = samples_.find(kind + "/" + a), ib = samples_.find(kind + "/" + b);
        if (ia == samples_.end() || ib == samples_.end())
            return out;
        for (std::size_t r = 0; r < std::min(ia->second.size(), ib->second.size()); ++r)
            if (!ia->second[r].empty() && !ib->second[r].empty())
                out.push_back(Samples::MedianOf(ib->second[r]) / Samples::MedianOf(ia->second[r]));
        return out;
    }

    // Per round, the time of `a` over that of `b` on one size, and with
    // `c` given, (a - c) over (b - c); only rounds that measured them all.
    std::vector<double> KindRatiosPerRound(const std::string& a, const std::string& b,
                                           const std::string& c, const std::string& size) const {
        std::vector<double> out;
        const auto ia = samples_.find(a + "/" + size), ib = samples_.find(b + "/" + size);
        const auto ic = c.empty() ? samples_.end() : samples_.find(c + "/" + size);
        if (ia == samples_.end() || ib == samples_.end() || (!c.empty() && ic == samples_.end()))
            return out;
        for (std::size_t r = 0; r < std::min(ia->second.size(), ib->second.size()); ++r) {
            if (ia->second[r].empty() || ib->second[r].empty())
                continue;
            double base = 0.0;
            if (!c.empty()) {
                if (r >= ic->second.size() || ic->second[r].empty())
                    continue;
                base = Samples::MedianOf(ic->second[r]);
            }
            out.push_back((Samples::MedianOf(ia->second[r]) - base) /
                          (Samples::MedianOf(ib->second[r]) - base));
        }
        return out;
    }

private:
    int round_ = 0;
    std::map<std::string, std::vector<std::vector<double>>> samples_;
};

double LoadAverage() {
    double load = 0.0;
    return getloadavg(&load, 1) == 1 ? load : -1.0;
}

// Whole rounds over every benchmark, rather than repetitions of one
// benchmark after another: the machine's speed drifts over seconds when
// other work runs beside the benchmark, and a round measures every size
// and kind within the same few seconds, so that ratios taken within a round
// keep most of their accuracy.
constexpr int kRounds = 5;

} // namespace

int main(int argc, char** argv) {
    std::string folder = "bench-models";
    std::vector<std::string> wanted;
    std::vector<std::string> readSizes = {"20M", "200M"};
    std::string inspect;
    std::vector<char*> rest{argv[0]};
    int rounds = kRounds;
    bool withThreads = true;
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
        } else if (!std::strcmp(argv[i], "--read-sizes") && i + 1 < argc) {
            const std::string list = argv[++i];
            readSizes.clear();
            for (std::size_t p = 0; list != "none" && p <= list.size();) {
                const std::size_t e = std::min(list.find(',', p), list.size());
                readSizes.push_back(list.substr(p, e - p));
                p = e + 1;
            }
            for (const std::string& s : readSizes)
                if (s != "20M" && s != "200M") {
                    std::fprintf(stderr, "zef_bench: unknown reading size '%s' (20M, 200M, none)\n",
                                 s.c_str());
                    return 2;
                }
        } else if (!std::strcmp(argv[i], "--inspect") && i + 1 < argc) {
            inspect = argv[++i];
        } else if (!std::strcmp(argv[i], "--no-threads")) {
            withThreads = false;
        } else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
            if (rounds < 1) {
                std::fprintf(stderr, "zef_bench: --rounds takes a number of at least 1\n");
                return 2;
            }
        } else
            rest.push_back(argv[i]);
    }
    for (const std::string& w : wanted)
        if (std::none_of(std::begin(kSizes), std::end(kSizes),
                         [&](const Size& s) { return w == s.name; })) {
            std::fprintf(stderr, "zef_bench: unknown size '%s' (sizes: 11k, 110k, 1.1M)\n",
                         w.c_str());
            return 2;
        }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data()))
        return 2;
    gstub::SetCallLogEnabled(false);

    // The files for reading first, and the resident sets of the processes
    // that open them while this one is still small: a child's maximum
    // resident set counts this process's as well until it has started.
    std::vector<zefbench::ReadFile> readFiles =
        zefbench::GenerateReadFiles(folder + "/read", readSizes);
    zefbench::MeasureChildRss(readFiles, inspect);

    // One pass over a model to learn what the producer makes of it: the key
    // texts before hashing (once), then the heap's peak during one pass above
    // what was live before it, and what the host read.
    const auto prepare = [&](Model& m, const std::string& dir,
                             const zefgen::GeneratorOptions& options) {
        std::filesystem::remove_all(dir);
        m.generated = zefgen::Generate(dir, options);
        m.root = m.generated.rootPath;
        gstub::Reset();
        ZEF::ChangeKeyUtil::SetHashingEnabled(false);
        const zefhost::PassRecord texts = zefhost::Pass(m.root, PassOptions(), true);
        ZEF::ChangeKeyUtil::SetHashingEnabled(true);
        gstub::Reset();
        const std::int64_t before = g_live.load();
        g_peak.store(before);
        const zefhost::PassRecord pass = zefhost::Pass(m.root, PassOptions());
        m.peakBytes = g_peak.load() - before;
        if (pass.failed || texts.failed || pass.objects != texts.objects || pass.missing) {
            std::fprintf(stderr, "zef_bench: the pass over %s failed\n", m.root.c_str());
            return false;
        }
        m.objects = pass.objects;
        m.brep = pass.brep;
        m.callouts = pass.callouts;
        for (std::size_t i = 0; i < texts.keyLengths.size(); ++i)
            if (!texts.keyOfBody[i])
                m.keyLengths.push_back(texts.keyLengths[i]);
        // The producer makes bodies of body items when it read more bodies
        // than the parts' solids give.
        m.wireBodies = pass.brep.wires > 0;
        m.itemBodies =
            pass.brep.bodies - pass.brep.wires > static_cast<std::size_t>(m.generated.parts);
        gstub::Reset();
        const std::int64_t live = g_live.load();
        g_peak.store(live);
        {
            Baseline baseline(m.keyLengths, m.itemBodies, m.wireBodies);
            m.baselineObjects = baseline.Run(m.root);
            m.baselineBrep = baseline.Read();
        }
        m.baselinePeakBytes = g_peak.load() - live;
        return true;
    };

    std::vector<std::string> sizes;
    for (const Size& s : kSizes) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), s.name) == wanted.end())
            continue;
        if (!prepare(g_models[s.name], folder + "/" + s.name, s.options))
            return 1;
        sizes.push_back(s.name);
    }
    // Each kind over every size in a row, so that its growth is measured
    // within a few seconds.
    for (const Kind& kind : kKinds)
        for (const std::string& name : sizes)
            benchmark::RegisterBenchmark((std::string(kind.name) + "/" + name).c_str(), kind.run,
                                         name)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
    if (withThreads) {
        if (!prepare(g_large, folder + "/large-part", LargePart()))
            return 1;
        for (int n : kThreads)
            benchmark::RegisterBenchmark(("threads/" + std::to_string(n)).c_str(), BM_Threads,
                                         std::to_string(n))
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->MinTime(0.5);
    }

    // Reading one large part file, each kind over every file in a row.
    zefbench::MeasureReadMemory(readFiles);
    zefbench::RegisterReadBenchmarks(readFiles);

    g_counting.store(false);
    TableReporter reporter;
    const double loadBefore = LoadAverage();
    for (int r = 0; r < rounds; ++r, reporter.NextRound())
        benchmark::RunSpecifiedBenchmarks(&reporter);
    const double loadAfter = LoadAverage();
    benchmark::Shutdown();
#ifdef NDEBUG
    std::printf("\nThe producer, the stand-ins and this program are an optimised build; a "
                "DEBUG warning above\nconcerns only the benchmark library's own code "
                "(its timer and reporting).\n");
#else
    std::printf("\nThis program was built without NDEBUG: its figures are not those of an "
                "optimised build.\n");
#endif

    const std::string first = sizes.empty() ? "" : sizes.front();
    const std::string last = sizes.empty() ? "" : sizes.back();
    const auto median = [&](const std::string& kind, const std::string& size) {
        const Samples t = reporter.Of(kind, size);
        return t.Empty() ? 0.0 : t.Median();
    };
    // A ratio is left out ("-") when either figure is missing.
    const auto ratio = [](double a, double b) {
        char text[32] = "-";
        if (a > 0 && b > 0)
            std::snprintf(text, sizeof text, "%.2f", a / b);
        return std::string(text);
    };

    // The models: what the pass produced and read.
    std::printf("\nthe models (B-rep entities: lumps, shells, wires, faces, loops, coedges, edges "
                "and vertices the pass read;\nsurfaces and curves beside them)\n");
    std::printf("%-6s %9s %7s %6s %7s %10s %9s %9s %9s %9s %9s %8s\n", "size", "objects", "files",
                "parts", "bodies", "entities", "faces", "surfaces", "coedges", "edges", "curves",
                "callouts");
    for (const std::string& s : sizes) {
        const Model& m = g_models.at(s);
        std::printf("%-6s %9zu %7d %6d %7zu %10zu %9zu %9zu %9zu %9zu %9zu %8zu\n", s.c_str(),
                    m.objects, m.generated.assemblies + m.generated.parts, m.generated.parts,
                    m.brep.bodies, m.brep.Entities(), m.brep.faces, m.brep.surfaces, m.brep.coedges,
                    m.brep.edges, m.brep.curves, m.callouts);
        if (m.baselineObjects != m.objects || m.baselineBrep.faces != m.brep.faces ||
            m.baselineBrep.edges != m.brep.edges || m.baselineBrep.vertices != m.brep.vertices ||
            m.baselineBrep.surfaces != m.brep.surfaces || m.baselineBrep.curves != m.brep.curves)
            std::printf("       (the baseline made %zu objects and read %zu faces, %zu surfaces, "
                        "%zu edges, %zu curves, %zu vertices)\n",
                        m.baselineObjects, m.baselineBrep.faces, m.baselineBrep.surfaces,
                        m.baselineBrep.edges, m.baselineBrep.curves, m.baselineBrep.vertices);
    }

    if (!sizes.empty())
        std::printf("the mix (%s): %s\n", last.c_str(),
                    zefgen::Describe(g_models.at(last).generated.report).c_str());

    // Time per object and per entity by kind and size: the median of the
    // rounds, their least and greatest, and that range relative to the median.
    std::printf("\ntime over %d rounds: microseconds per produced object and nanoseconds per "
                "B-rep entity\n(median; least and greatest per object; spread: greatest minus "
                "least, over the median)\n",
                rounds);
    std::printf("%-10s %-6s %12s %12s %12s %12s %8s\n", "kind", "size", "us/object", "ns/entity",
                "least", "greatest", "spread");
    for (const Kind& kind : kKinds)
        for (const std::string& s : sizes) {
            const Samples t = reporter.Of(kind.name, s);
            if (t.Empty())
                continue;
            const Model& m = g_models.at(s);
            const double n = static_cast<double>(m.objects) / 1e6;
            const double e = static_cast<double>(std::max<std::size_t>(m.brep.Entities(), 1));
            std::printf("%-10s %-6s %12.3f %12.1f %12.3f %12.3f %7.1f%%\n", kind.name, s.c_str(),
                        t.Median() / n, t.Median() / e * 1e9, t.Min() / n, t.Max() / n,
                        t.SpreadPercent());
        }

    // The ratios of the medians, the producer's own share, the heap's peak.
    std::printf("\n%-6s %9s %9s %9s %13s %13s %12s %12s\n", "size", "pass/base", "pass/tk", "share",
                "peak B/obj", "peak B/ent", "base B/obj", "base B/ent");
    for (const std::string& s : sizes) {
        const Model& m = g_models.at(s);
        const double pass = median("pass", s), base = median("baseline", s),
                     tk = median("toolkit", s);
        const double objects = static_cast<double>(m.objects);
        const double entities = static_cast<double>(std::max<std::size_t>(m.brep.Entities(), 1));
        std::printf("%-6s %9s %9s %9s %13.0f %13.0f %12.0f %12.0f\n", s.c_str(),
                    ratio(pass, base).c_str(), ratio(pass, tk).c_str(),
                    ratio(pass - tk, base - tk).c_str(), static_cast<double>(m.peakBytes) / objects,
                    static_cast<double>(m.peakBytes) / entities,
                    static_cast<double>(m.baselinePeakBytes) / objects,
                    static_cast<double>(m.baselinePeakBytes) / entities);
    }
    // The same ratios within each round: their least and greatest.
    for (const std::string& s : sizes) {
        const Samples over{reporter.KindRatiosPerRound("pass", "baseline", "", s)};
        const Samples share{reporter.KindRatiosPerRound("pass", "baseline", "toolkit", s)};
        if (!over.Empty() && !share.Empty())
            std::printf(
                "%-6s within one round: pass/base %.2f to %.2f (median %.2f), share %.2f to "
                "%.2f (median %.2f)\n",
                s.c_str(), over.Min(), over.Max(), over.Median(), share.Min(), share.Max(),
                share.Median());
    }
    std::printf("(share: the producer's own share, (pass - toolkit) / (baseline - toolkit); "
                "peak: the heap's peak during one\npass, and during one baseline, per produced "
                "object and per B-rep entity)\n");

    // Growth of the time per object from the smallest size to the largest:
    // the ratio of the medians, and as its spread the least and greatest
    // ratio within one round.
    if (sizes.size() > 1) {
        const double scale = static_cast<double>(g_models.at(first).objects) /
                             static_cast<double>(g_models.at(last).objects);
        std::printf("\ngrowth of the time per object, %s to %s (ratio of the medians; least and "
                    "greatest within one round):\n",
                    first.c_str(), last.c_str());
        std::map<std::string, std::vector<double>> perRound;
        for (const Kind& kind : kKinds) {
            const Samples a = reporter.Of(kind.name, first), b = reporter.Of(kind.name, last);
            Samples ratios{reporter.RatiosPerRound(kind.name, first, last)};
            if (a.Empty() || b.Empty() || ratios.Empty())
                continue;
            perRound[kind.name] = ratios.seconds;
            std::printf("  %-10s %6.2f  (%.2f to %.2f)\n", kind.name,
                        b.Median() / a.Median() * scale, ratios.Min() * scale,
                        ratios.Max() * scale);
        }
        // Whether the pass grows faster than the least work: per round, the
        // pass's growth over the baseline's.
        const auto& p = perRound["pass"];
        const auto& q = perRound["baseline"];
        if (!p.empty() && p.size() == q.size()) {
            Samples over;
            for (std::size_t r = 0; r < p.size(); ++r)
                over.seconds.push_back(p[r] / q[r]);
            std::printf("  the pass's growth over the baseline's: %.2f  (%.2f to %.2f)\n",
                        over.Median(), over.Min(), over.Max());
        }
    }

    // The large part's bodies read from threads.
    if (withThreads && !reporter.Of("threads", "1").Empty()) {
        const double one = median("threads", "1");
        std::printf(
            "\nthe bodies of one part (%zu bodies, %zu B-rep entities) read by the host from "
            "threads,\neach body's key and whole B-rep data (median over %d rounds; least "
            "and greatest)\n",
            g_large.brep.bodies, g_large.brep.Entities(), rounds);
        std::printf("%8s %12s %12s %12s %9s\n", "threads", "ms", "least", "greatest", "speed-up");
        for (int n : kThreads) {
            const Samples t = reporter.Of("threads", std::to_string(n));
            if (t.Empty())
                continue;
            std::printf("%8d %12.2f %12.2f %12.2f %9.2f\n", n, t.Median() * 1e3, t.Min() * 1e3,
                        t.Max() * 1e3, one / t.Median());
        }
    }
    zefbench::PrintReadTable(readFiles, rounds,
                             [&](const std::string& kind, const std::string& file) {
                                 const Samples t = reporter.Of(kind, file);
                                 return t.Empty() ? 0.0 : t.Median();
                             });

    std::printf("\nload average of the machine (1 minute): %.2f before the benchmarks, %.2f "
                "after, on %ld processors;\nother work on the machine widens the spread.\n",
                loadBefore, loadAfter, sysconf(_SC_NPROCESSORS_ONLN));
    if (!sizes.empty())
        for (const std::string& what : g_models.at(sizes.front()).generated.notProduced)
            std::printf("not generated yet (nothing reads it): %s\n", what.c_str());
    return 0;
}
