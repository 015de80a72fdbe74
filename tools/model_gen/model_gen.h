// Writes synthetic model files in the toolkit stand-in's model format: an
// assembly tree over a set of distinct parts, for benchmarks and scale
// tests. The same options and seed always give the same files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zefgen {

struct GeneratorOptions {
    // Assembly levels: 1 is a root assembly that places parts only.
    int depth = 2;
    // Components of every assembly.
    int breadth = 10;
    // Distinct parts; the leaf components are spread over them.
    int parts = 10;
    // Model files in any one folder (the root assembly's folder holds one).
    int filesPerFolder = 50;
    std::uint64_t seed = 1;
    // What each part carries besides its solid body and colour.
    int datumPoints = 2;
    int datumAxes = 1;
    int datumPlanes = 3;
    int meshTriangles = 4;
    // A layer that lists the part's datum planes.
    bool layer = true;
};

struct GeneratedModel {
    std::string rootPath; // the root assembly file
    int assemblies = 0;   // assembly files, the root included
    int parts = 0;        // part files
    int components = 0;   // components over all assemblies
    int folders = 0;
    int largestFolder = 0; // files in the fullest folder
    // What the generator does not write yet, because nothing reads it.
    std::vector<std::string> notProduced;
};

// Writes the model under `folder` (created when missing; files already
// there are overwritten). Throws std::invalid_argument for options out of
// range and std::runtime_error when a file cannot be written.
GeneratedModel Generate(const std::string& folder, const GeneratorOptions& options);

} // namespace zefgen
