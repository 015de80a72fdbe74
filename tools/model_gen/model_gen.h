// Writes synthetic model files in the toolkit stand-in's model format: an
// assembly tree over a set of distinct parts, for benchmarks and scale
// tests. The same options and seed always give the same files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zefgen {

// Shares of the surface kinds among the bands of a generated body, in
// percent (they add up to 100). A body is a turned solid: a bottom and a top
// cap on planes and, between them, bands of four quarter faces each, one
// band per step of its profile. "form" bands lie on a surface of type code
// 12 that offers its B-spline form.
struct SurfaceMix {
    int plane = 35;
    int cylinder = 25;
    int cone = 10;
    int torus = 10;
    int bspline = 10;
    int form = 10;
};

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
    // Faces of each part's solid body, at least 6: the caps and four faces
    // per band, so that 4 x (facesPerBody / 4) + 2 are written.
    int facesPerBody = 200;
    SurfaceMix mix;
    // Every convertEvery-th part (the first, the 11th ... with 10) has a
    // solid that converts into itself and a second body of one face without
    // loops, on a sphere and a torus in turn; 0 for none.
    int convertEvery = 10;
    // Body items of each part, each with a body of its own of
    // itemBodyFaces faces (built as the solid is).
    int itemBodies = 1;
    int itemBodyFaces = 30;
    // Datum curves (curve items) of each part, in turn a line, a composite
    // of two members (a line and an arc), an arc and a B-spline.
    int datumCurves = 2;
    // What each part carries besides its solid body and colour.
    int datumPoints = 2;
    int datumAxes = 1;
    int datumPlanes = 3;
    int meshTriangles = 4;
    // A layer that lists the part's datum planes.
    bool layer = true;
    // Notes on the first datum plane (an attachment point, one reference to
    // the plane and a plane of its own each), when the part has a datum
    // plane; `note` false writes none.
    bool note = true;
    int notes = 1;
    // Dimensions, and frames of two tolerances each, with datum references
    // to the first two datum planes, when the part has a datum plane; the
    // datum planes are named by single letters. `tolerances` false writes
    // neither.
    bool tolerances = true;
    int dimensions = 1;
    int toleranceFrames = 1;
};

// B-rep entities as the host reads them: lumps, shells, faces, loops and
// coedges as reached, edges and vertices by their distinct ids, a surface
// per face and a curve per edge; wires of wire bodies.
struct BrepCounts {
    std::uint64_t bodies = 0, lumps = 0, shells = 0, faces = 0, loops = 0, coedges = 0, edges = 0,
                  vertices = 0, surfaces = 0, curves = 0, wires = 0;
    // Lumps, shells, faces, loops, coedges, edges, vertices and wires (the
    // host's data objects; surfaces and curves are the values they offer).
    std::uint64_t Entities() const;
    BrepCounts& operator+=(const BrepCounts& other);
};

// What the generator wrote, summed over the distinct parts.
struct MixReport {
    SurfaceMix mix;                          // as asked
    int facesPerBody = 0, itemBodyFaces = 0; // as written (4 per band, 2 caps)
    // Faces by the kind of their surface (caps are planes; the second body
    // of a converted solid lies on a sphere or a torus).
    std::uint64_t planes = 0, cylinders = 0, cones = 0, tori = 0, spheres = 0, bsplines = 0,
                  forms = 0;
    // Edges by the kind of their curve: lines, arcs, B-splines, and curves
    // of type 9 that offer the edge's own B-spline form.
    std::uint64_t lines = 0, arcs = 0, splines = 0, splineForms = 0;
    // Bodies: solids, second bodies of converted solids, item bodies; curve
    // items and the wire bodies they make (one per composite member).
    std::uint64_t solids = 0, converted = 0, itemBodies = 0, curveItems = 0, wireBodies = 0;
    std::uint64_t notes = 0, dimensions = 0, tolerances = 0, datumTags = 0;
    // The solids with their second bodies, the item bodies, the wire bodies.
    BrepCounts solid, item, wire;
    BrepCounts Total() const;
};

// One line of text: the mix asked and the counts written.
std::string Describe(const MixReport& report);

struct GeneratedModel {
    std::string rootPath; // the root assembly file
    int assemblies = 0;   // assembly files, the root included
    int parts = 0;        // part files
    int components = 0;   // components over all assemblies
    int folders = 0;
    int largestFolder = 0; // files in the fullest folder
    MixReport report;      // what the parts hold
    // What the generator does not write yet, because nothing reads it.
    std::vector<std::string> notProduced;
};

// The report Generate gives for these options, without writing anything
// (to size a model first). Throws as Generate does.
MixReport CountModel(const GeneratorOptions& options);
// The same for one part, `index` from 0 (parts differ only where their
// solid converts).
MixReport CountPart(const GeneratorOptions& options, int index);

// Writes the model under `folder` (created when missing; files already
// there are overwritten). Throws std::invalid_argument for options out of
// range and std::runtime_error when a file cannot be written.
GeneratedModel Generate(const std::string& folder, const GeneratorOptions& options);

// One large part file, for measuring how model files are read.
struct LargePartOptions {
    // About this many bytes, spread over parameters, datums, a facet set,
    // face and edge items (some with attributes), curves with the curve
    // items that name them, annotations (notes) with their elements, and
    // one body without topology.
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
