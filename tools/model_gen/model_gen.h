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
    // A note on the first datum plane (an attachment point, one reference to
    // the plane and a plane of its own), when the part has a datum plane.
    bool note = true;
    // A dimension and two tolerances drawn in one frame, with datum
    // references to the first two datum planes, when the part has a datum
    // plane. The datum planes are named by single letters.
    bool tolerances = true;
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

// One large part file, for measuring how model files are read.
struct LargePartOptions {
    // About this many bytes, spread over every member the generator writes:
    // parameters, datums, a facet set, face and edge items (some with
    // attributes), curves with the curve items that name them, annotations
    // (notes) with their elements, bodies.
    std::uint64_t bytes = 200000000;
    // When not zero: a part of this many bare face items ({"id": n}) and
    // nothing else; `bytes` is then not used.
    std::uint64_t bareFaceItems = 0;
    std::uint64_t seed = 1;
};

struct LargePart {
    std::uint64_t bytes = 0; // written
    std::uint64_t faceItems = 0, edgeItems = 0, datums = 0, facetVertices = 0, facets = 0,
                  attributes = 0, curves = 0, annotations = 0;
};

// Writes the part to `path`, streaming (its text is never held whole).
// Throws as Generate does.
LargePart GenerateLargePart(const std::string& path, const LargePartOptions& options);

} // namespace zefgen
