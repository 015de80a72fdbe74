// Reading one large model file: the toolkit stand-in's reader against the
// bare parse of the same bytes by nlohmann/json (the library it reads with)
// and by simdjson (the other candidate), with the heap's peak, what the
// stand-in keeps for the file and the maximum resident set of a process
// that opens it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zefbench {

// The heap as the benchmark's counting allocator sees it.
std::int64_t HeapLive();
std::int64_t HeapPeak();
void ResetHeapPeak(); // the peak becomes what is live now

struct ReadFile {
    std::string name; // "part-200M", "faces-13.8M"
    std::string what; // what the file holds
    std::string path;
    std::uint64_t bytes = 0; // of the file
    std::uint64_t items = 0; // face items, and for a part every list element
    // Measured once (bytes).
    std::int64_t readPeak = 0;     // heap peak while the toolkit opens the file
    std::int64_t kept = 0;         // heap the toolkit holds for the file afterwards
    std::int64_t nlohmannPeak = 0; // heap peak of the bare parses
    std::int64_t simdjsonPeak = 0;
    long maxRssKb = -1; // of `proe-inspect --query FILE`, -1 when not run
};

// Writes the files of the sizes asked for under `folder`: for "20M" a part
// of about 20 MB as zefgen::GenerateLargePart writes it and a part of 1.38
// million bare face items (about 22 MB); for "200M" ten times each.
std::vector<ReadFile> GenerateReadFiles(const std::string& folder,
                                        const std::vector<std::string>& sizes);
// The reading kinds ("read", "nlohmann", "simdjson") on every file.
void RegisterReadBenchmarks(std::vector<ReadFile>& files);
// Heap figures.
void MeasureReadMemory(std::vector<ReadFile>& files);
// With `inspect` set, the maximum resident set of `inspect --query FILE` for
// each file. Run it while this process is small: a spawned child's maximum
// resident set includes its parent's until the child has started.
void MeasureChildRss(std::vector<ReadFile>& files, const std::string& inspect);
// The table: `median(kind, file)` answers seconds per read (0 when not run).
void PrintReadTable(const std::vector<ReadFile>& files, int rounds,
                    const std::function<double(const std::string&, const std::string&)>& median);

} // namespace zefbench
