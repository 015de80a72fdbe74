// The host's read of a body's B-rep data, as a translator reads it to carry
// the geometry over: every lump, shell, wire, face with its surface, loop
// and coedge as reached; every edge with its curve and every vertex once by
// its id. Only the host interfaces are used, so the same read runs over any
// producer's data (the benchmark runs it over its least-work objects too).
#pragma once

#include <cstddef>
#include <cstdint>

namespace ZEF {
class IBodyData;
}

namespace zefhost {

struct BrepRead {
    std::size_t bodies = 0, lumps = 0, shells = 0, wires = 0, faces = 0, surfaces = 0, loops = 0,
                coedges = 0, edges = 0, curves = 0, vertices = 0;
    // Every answer and value read, folded into one number, so that the read
    // does the work it names and two reads of the same data agree.
    std::uint64_t digest = 0;

    // The entities read as data objects of their own: lumps, shells, wires,
    // faces, loops, coedges, edges and vertices (surfaces and curves are
    // counted apart, as the geometry of faces and edges).
    std::size_t Entities() const {
        return lumps + shells + wires + faces + loops + coedges + edges + vertices;
    }
    BrepRead& operator+=(const BrepRead& o);
};

// Reads the body's whole data into `read` (counts added, digest folded in).
void ReadBody(const ZEF::IBodyData& body, BrepRead& read);

} // namespace zefhost
