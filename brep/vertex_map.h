// The positions of a body's vertices with their ids, found again by
// position within a tolerance. Positions are filed in a grid of cubic cells
// as wide as the usual tolerance, so that a lookup looks at the few cells
// around the position, whatever the number of vertices. Not locked: the
// body that holds it locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// A position and the tolerance within which another position is the same.
struct GrPointKey {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double tolerance = 0.0;
};

// Three-way comparison of two positions, axis by axis (x, then y, then z):
// +1 when a exceeds b by more than the tolerance on the first axis where
// they are that far apart, -1 when b exceeds a, 0 when every axis is
// within the tolerance.
int GrComparePoints(const GrPointKey& a, const GrPointKey& b, double tolerance);

class GrVertexMap {
public:
    // `cellSize` is the tolerance most lookups use; one that is not above 0
    // or not finite gives cells of 1e-6.
    explicit GrVertexMap(double cellSize);

    // The id of the stored position nearest to the key's within the key's
    // tolerance (as a distance in space); among equally near ones, the one
    // stored first. A tolerance not above 0 or not finite matches only an
    // identical position. A position with a coordinate that is not finite is
    // never found.
    bool Find(const GrPointKey& key, std::uint32_t& id) const;
    // Stores a position with its id; one with a coordinate that is not
    // finite is not stored.
    void Insert(double x, double y, double z, std::uint32_t id);
    std::size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        double xyz[3];
        std::uint32_t id;
    };
    struct Cell {
        std::int64_t i, j, k;
        bool operator==(const Cell& o) const { return i == o.i && j == o.j && k == o.k; }
    };
    struct CellHash {
        std::size_t operator()(const Cell& c) const;
    };

    std::int64_t CellIndex(double v) const;
    Cell CellOf(const double (&xyz)[3]) const;

    double cell_;
    std::vector<Entry> entries_;                                        // in the order stored
    std::unordered_map<Cell, std::vector<std::size_t>, CellHash> grid_; // entry indexes by cell
};
