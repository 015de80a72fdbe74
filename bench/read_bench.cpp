/*
 * Measures how fast and with how much memory one large part file is read along three paths: the
 * toolkit opening it, a nlohmann/json SAX parse and a simdjson walk of its description.
 * GenerateReadFiles writes the files and returns one record for each; the measuring functions fill
 * in those records, and PrintReadTable joins them with median times looked up by kind and file
 * name. The registered benchmarks hold pointers into the vector of records, so it must not grow,
 * move or die before they have run.
 */
#include "read_bench.h"

#include "model_gen/model_gen.h"

#include "granite/granite.h"
#include "granite/stub.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace zefbench {

namespace {

// The toolkit opens the file as the producer's opening of a part does: the
// session reads the file when it is first named, and the retrieval builds
// the model from what it read.
struct Opened {
    // Declared before the model, so an Opened left to its destructor lets go of the model first,
    // the order Close uses too.
    xrchandle<KSession> session;
    xrchandle<KWModel> model;
};

// A refusal shows as an empty model in the result. The session comes back with the model because
// Close needs it to erase the model.
Opened Open(const std::string& path) {
    Opened o;
    o.session = KGetSession();
    const auto work = xrchandle<KWSession>::attach(KWSession::cast(o.session));
    o.session->NameStatus(path);
    xrchandle<KModelFile> file = o.session->OpenModelFile(path);
    o.model = work->RetrieveModel(path, false, nullptr, nullptr, nullptr);
    if (file)
        file->Close();
    return o;
}

// The erase needs the model's name, so it has to come before the handles are released. Without a
// model there is nothing to erase and just the handles go.
void Close(Opened& o) {
    if (o.model)
        o.session->EraseModelByName(o.model->Name());
    o.model.release();
    o.session.release();
}

// The description's bytes: the file from its first line that opens with "{".
std::string Description(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The match starts at the newline, so the text begins one further on: in "ab\n{1}" the match
    // is at 2 and the description starts at 3. A brace that opens the very first line is not
    // matched. No match gives an empty string, which ParseNlohmann answers with an exception.
    const std::size_t start = text.find("\n{");
    return start == std::string::npos ? std::string() : text.substr(start + 1);
}

// nlohmann/json's SAX parse with nothing done per value.
struct NullSax {
    // Counts scalars, not keys or containers, as Walk does: {"a":[1,2],"b":null} gives 3 in both.
    std::size_t values = 0;
    bool null() { return ++values, true; }
    bool boolean(bool) { return ++values, true; }
    bool number_integer(std::int64_t) { return ++values, true; }
    bool number_unsigned(std::uint64_t) { return ++values, true; }
    bool number_float(double, const std::string&) { return ++values, true; }
    bool string(std::string&) { return ++values, true; }
    template <class B> bool binary(B&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(std::string&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    // Returning false ends the parse and makes sax_parse answer false, which ParseNlohmann turns
    // into an exception.
    template <class E> bool parse_error(std::size_t, const std::string&, const E&) { return false; }
};

std::size_t ParseNlohmann(const std::string& text) {
    NullSax sax;
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &sax))
        throw std::runtime_error("nlohmann/json refused the description");
    return sax.values;
}

// simdjson's On-Demand API reads a value only when asked: every value is
// asked for once, numbers as numbers, strings unescaped.
std::size_t Walk(simdjson::ondemand::value v) {
    using simdjson::ondemand::json_type;
    std::size_t n = 0;
    switch (v.type().value()) {
    case json_type::object:
        // On-Demand moves forward through the text, so each field is consumed by the recursion
        // before the loop steps to the next one. A failed value() throws, so malformed text ends
        // the walk with an exception and not with a short count.
        for (auto field : v.get_object()) {
            std::string_view key = field.unescaped_key().value();
            // The result is otherwise unused; this keeps the compiler from dropping the work of
            // unescaping.
            benchmark::DoNotOptimize(key);
            n += Walk(field.value());
        }
        return n;
    case json_type::array:
        for (auto element : v.get_array())
            n += Walk(element.value());
        return n;
    case json_type::number: {
        simdjson::ondemand::number number = v.get_number().value();
        benchmark::DoNotOptimize(number);
        return 1;
    }
    case json_type::string: {
        std::string_view s = v.get_string().value();
        benchmark::DoNotOptimize(s);
        return 1;
    }
    case json_type::boolean:
        benchmark::DoNotOptimize(v.get_bool().value());
        return 1;
    case json_type::null:
        benchmark::DoNotOptimize(v.is_null().value());
        return 1;
    }
    return n;
}

// The padded copy simdjson needs is part of its parse.
std::size_t ParseSimdjson(const std::string& text) {
    const simdjson::padded_string padded(text);
    // The document refers to both the padded text and the parser's buffers, so both must outlive
    // the walk.
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document doc = parser.iterate(padded);
    // simdjson does not hand out a scalar root as a value; a description opens with a brace, so
    // its root is an object.
    return Walk(doc.get_value().value());
}

void BM_Read(benchmark::State& state, const ReadFile* file) {
    for (auto _ : state) {
        // The reset stays outside the timed stretch, while Close below is inside it: the figure
        // covers opening and letting go.
        state.PauseTiming();
        gstub::Reset();
        state.ResumeTiming();
        Opened o = Open(file->path);
        if (!o.model)
            state.SkipWithError(
                ("the toolkit refused " + file->path + ": " + gstub::LastRefusal()).c_str());
        Close(o);
    }
}

// The parser is a template argument, so each instance has the plain signature that ReadKind::run
// asks for. The file is read and cut to its description with the timer stopped.
template <std::size_t (*Parse)(const std::string&)>
void BM_Floor(benchmark::State& state, const ReadFile* file) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string text = Description(file->path);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Parse(text));
    }
}

struct ReadKind {
    const char* name;
    void (*run)(benchmark::State&, const ReadFile*);
};
// These names open the benchmark names and are also the keys PrintReadTable passes to its median
// function, so a change here must be made there as well.
const ReadKind kReadKinds[] = {{"read", BM_Read},
                               {"nlohmann", BM_Floor<ParseNlohmann>},
                               {"simdjson", BM_Floor<ParseSimdjson>}};

long ChildMaxRssKb(const std::string& program, const std::string& file) {
    // argv points into these strings, so they must stay alive and unchanged until the spawn has
    // returned.
    std::vector<std::string> args = {program, "--query", file};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output is discarded, so its query result does not mix with the
    // benchmark's own output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly; on failure there is no child to wait for.
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    // wait4 reaps this one child and gives its usage alone, where RUSAGE_CHILDREN would give the
    // largest of all children so far. A signal or a nonzero exit code counts as not measured.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

double Mb(double bytes) {
    return bytes / 1e6;
}

} // namespace

std::vector<ReadFile> GenerateReadFiles(const std::string& folder,
                                        const std::vector<std::string>& sizes) {
    std::vector<ReadFile> files;
    for (const std::string& size : sizes) {
        // Zero marks an unknown size. The exception comes when the loop reaches it, so files of
        // the sizes before it are already written.
        const std::uint64_t scale = size == "20M" ? 1 : size == "200M" ? 10 : 0;
        if (scale == 0)
            throw std::invalid_argument("unknown reading size '" + size + "' (20M, 200M)");
        zefgen::LargePartOptions part;
        part.bytes = 20000000 * scale;
        ReadFile p;
        p.name = "part-" + size;
        p.what = "part";
        p.path = folder + "/" + p.name + ".prt";
        const zefgen::LargePart made = zefgen::GenerateLargePart(p.path, part);
        p.bytes = made.bytes;
        p.items = made.faceItems + made.edgeItems + made.datums + made.facetVertices + made.facets +
                  made.attributes + 2 * (made.curves + made.annotations);
        files.push_back(p);

        zefgen::LargePartOptions bare;
        bare.bareFaceItems = 1380000 * scale;
        ReadFile f;
        // The name states the count: 1380000 times 10 is 13.8M. It tells just two scales apart, so
        // a further size needs a name of its own here.
        f.name = scale == 1 ? "faces-1.38M" : "faces-13.8M";
        f.what = "bare face items";
        f.path = folder + "/" + f.name + ".prt";
        f.bytes = zefgen::GenerateLargePart(f.path, bare).bytes;
        f.items = bare.bareFaceItems;
        files.push_back(f);
    }
    return files;
}

void RegisterReadBenchmarks(std::vector<ReadFile>& files) {
    // The library copies the name, so the temporary string may go; the file's address is kept as
    // it is.
    for (const ReadKind& kind : kReadKinds)
        for (const ReadFile& file : files)
            benchmark::RegisterBenchmark((std::string(kind.name) + "/" + file.name).c_str(),
                                         kind.run, &file)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
}

void MeasureChildRss(std::vector<ReadFile>& files, const std::string& inspect) {
    if (inspect.empty())
        return;
    for (ReadFile& f : files)
        f.maxRssKb = ChildMaxRssKb(inspect, f.path);
}

void MeasureReadMemory(std::vector<ReadFile>& files) {
    for (ReadFile& f : files) {
        gstub::Reset();
        // The figures are differences from this baseline, so what the process already holds is not
        // charged to the file. With 10 MB live before, a peak of 90 and 40 live after opening,
        // readPeak is 80 and kept is 30.
        std::int64_t before = HeapLive();
        ResetHeapPeak();
        Opened o = Open(f.path);
        f.readPeak = HeapPeak() - before;
        f.kept = HeapLive() - before;
        Close(o);
        gstub::Reset();

        const std::string text = Description(f.path);
        // Taken with the text already in memory, so neither parser is charged for it; simdjson's
        // padded copy does count.
        before = HeapLive();
        ResetHeapPeak();
        ParseNlohmann(text);
        f.nlohmannPeak = HeapPeak() - before;
        // Without a second reset a higher peak of the first parse would show up as simdjson's.
        ResetHeapPeak();
        ParseSimdjson(text);
        f.simdjsonPeak = HeapPeak() - before;
    }
}

void PrintReadTable(const std::vector<ReadFile>& files, int rounds,
                    const std::function<double(const std::string&, const std::string&)>& median) {
    if (files.empty())
        return;
    std::printf("\nreading one part file: the toolkit opening it (read), and the bare parse of "
                "its description\nby nlohmann/json (SAX, the reader's library) and by simdjson "
                "(On-Demand, every value read),\nmedians over %d rounds; MB are 10^6 bytes\n",
                rounds);
    std::printf("%-12s %8s %9s | %7s %7s %7s | %8s %8s %8s %7s | %8s %8s | %8s %6s\n", "file", "MB",
                "items", "read", "nl", "simd", "peak", "kept", "reader", "/file", "nl peak",
                "sj peak", "max RSS", "/file");
    std::printf("%-12s %8s %9s | %7s %7s %7s | %8s %8s %8s %7s | %8s %8s | %8s %6s\n", "", "", "",
                "MB/s", "MB/s", "MB/s", "MB", "MB", "MB", "", "MB", "MB", "MB", "");
    for (const ReadFile& f : files) {
        const auto rate = [&](const char* kind) {
            const double s = median(kind, f.name);
            // A median of 0 means the benchmark did not run and prints as 0. A file of 20 MB read
            // in 0.1 s gives 200 MB/s.
            return s > 0 ? Mb(static_cast<double>(f.bytes)) / s : 0.0;
        };
        const double share = static_cast<double>(f.readPeak - f.kept);
        // The kernel's figure is in units of 1024 bytes while the table's MB are 10^6: 100000
        // becomes 102.4 MB. The -1 of a missing measurement is passed through unscaled.
        const double rss = f.maxRssKb < 0 ? -1.0 : static_cast<double>(f.maxRssKb) * 1024.0;
        std::printf("%-12s %8.1f %9llu | %7.1f %7.1f %7.1f | %8.1f %8.1f %8.1f %7.2f | %8.1f "
                    "%8.1f | %8.1f %6.2f\n",
                    f.name.c_str(), Mb(static_cast<double>(f.bytes)),
                    static_cast<unsigned long long>(f.items), rate("read"), rate("nlohmann"),
                    rate("simdjson"), Mb(static_cast<double>(f.readPeak)),
                    Mb(static_cast<double>(f.kept)), Mb(share),
                    share / static_cast<double>(f.bytes), Mb(static_cast<double>(f.nlohmannPeak)),
                    Mb(static_cast<double>(f.simdjsonPeak)), rss < 0 ? -1.0 : Mb(rss),
                    rss < 0 ? -1.0 : rss / static_cast<double>(f.bytes));
    }
    std::printf("peak: the heap's peak while the toolkit opens the file; kept: what it holds "
                "for the file\nafterwards (its description and the model); reader: peak less "
                "kept; max RSS: of\n`proe-inspect --query FILE` in a process of its own.\n");
}

} // namespace zefbench
