#include "brep/vertex_map.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kDefaultCell = 1e-6;
// Cells beyond this index are folded into the last one, so that an index
// never overflows; positions that far out are still compared exactly.
constexpr double kMaxCellIndex = 4.0e18;

bool Finite(const double (&xyz)[3]) {
    return std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]);
}

bool UsableTolerance(double t) {
    return std::isfinite(t) && t > 0.0;
}

// How far apart two positions are in units of the tolerance, or a negative
// value when they are farther apart than the tolerance. Axis checks first,
// so that squares neither overflow nor drown a far axis.
double Separation(const double (&a)[3], const double (&b)[3], double tolerance) {
    if (!UsableTolerance(tolerance))
        return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] ? 0.0 : -1.0;
    double sum = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double d = std::fabs(a[axis] - b[axis]);
        if (!(d <= tolerance))
            return -1.0;
        const double r = d / tolerance;
        sum += r * r;
    }
    return sum <= 1.0 ? sum : -1.0;
}

} // namespace

int GrComparePoints(const GrPointKey& a, const GrPointKey& b, double tolerance) {
    const double pa[3] = {a.x, a.y, a.z};
    const double pb[3] = {b.x, b.y, b.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (pa[axis] - pb[axis] > tolerance)
            return 1;
        if (pb[axis] - pa[axis] > tolerance)
            return -1;
    }
    return 0;
}

GrVertexMap::GrVertexMap(double cellSize)
    : cell_(UsableTolerance(cellSize) ? cellSize : kDefaultCell) {}

std::size_t GrVertexMap::CellHash::operator()(const Cell& c) const {
    std::uint64_t h = static_cast<std::uint64_t>(c.i) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(c.j) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(c.k) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
}

std::int64_t GrVertexMap::CellIndex(double v) const {
    double c = std::floor(v / cell_);
    if (c > kMaxCellIndex)
        c = kMaxCellIndex;
    if (c < -kMaxCellIndex)
        c = -kMaxCellIndex;
    return static_cast<std::int64_t>(c);
}

GrVertexMap::Cell GrVertexMap::CellOf(const double (&xyz)[3]) const {
    return Cell{CellIndex(xyz[0]), CellIndex(xyz[1]), CellIndex(xyz[2])};
}

void GrVertexMap::Insert(double x, double y, double z, std::uint32_t id) {
    const Entry entry{{x, y, z}, id};
    if (!Finite(entry.xyz))
        return;
    grid_[CellOf(entry.xyz)].push_back(entries_.size());
    entries_.push_back(entry);
}

bool GrVertexMap::Find(const GrPointKey& key, std::uint32_t& id) const {
    const double at[3] = {key.x, key.y, key.z};
    if (!Finite(at) || entries_.empty())
        return false;
    const double t = key.tolerance;
    std::size_t best = entries_.size();
    double bestSeparation = 0.0;
    const auto consider = [&](std::size_t index) {
        const double s = Separation(entries_[index].xyz, at, t);
        if (s < 0.0)
            return;
        if (best == entries_.size() || s < bestSeparation ||
            (s == bestSeparation && index < best)) {
            best = index;
            bestSeparation = s;
        }
    };
    // Cells a position within the tolerance may lie in, on each side.
    const double reach = UsableTolerance(t) ? std::ceil(t / cell_) : 0.0;
    const double span = 2.0 * reach + 1.0;
    if (span * span * span > static_cast<double>(entries_.size())) {
        // A tolerance far wider than the cells: fewer positions than cells.
        for (std::size_t i = 0; i < entries_.size(); ++i)
            consider(i);
    } else {
        const Cell c = CellOf(at);
        const auto r = static_cast<std::int64_t>(reach);
        for (std::int64_t i = c.i - r; i <= c.i + r; ++i) {
            for (std::int64_t j = c.j - r; j <= c.j + r; ++j) {
                for (std::int64_t k = c.k - r; k <= c.k + r; ++k) {
                    const auto it = grid_.find(Cell{i, j, k});
                    if (it == grid_.end())
                        continue;
                    for (std::size_t index : it->second)
                        consider(index);
                }
            }
        }
    }
    if (best == entries_.size())
        return false;
    id = entries_[best].id;
    return true;
}
