#include "model_gen.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;
using nlohmann::json;

namespace zefgen {

namespace {

// SplitMix64: the same sequence for a seed on every platform, which the
// standard library's distributions do not promise.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t Below(std::uint64_t n) { return Next() % n; }
    // A multiple of 1/1000 in [-range, range], so that the text is short
    // and reads back exactly as written.
    double Coordinate(int range) {
        const auto steps = static_cast<std::uint64_t>(range) * 2000 + 1;
        return (static_cast<double>(Below(steps)) - range * 1000.0) / 1000.0;
    }
    double Unit() { return static_cast<double>(Below(1001)) / 1000.0; }

private:
    std::uint64_t state_;
};

json Point(Random& r, int range) {
    return json::array({r.Coordinate(range), r.Coordinate(range), r.Coordinate(range)});
}

json Colour(Random& r) {
    return {{"type", "color"},
            {"target", {{"kind", 1}, {"item", -1}}},
            {"color", json::array({r.Unit(), r.Unit(), r.Unit()})},
            {"diffuse", r.Unit()}};
}

// One of eight axis-aligned rotations (exact entries), then a translation,
// in the toolkit's layout: row by row, the translation in the fourth row.
json Placement(Random& r) {
    static const int kCos[4] = {1, 0, -1, 0};
    static const int kSin[4] = {0, 1, 0, -1};
    const auto quarter = r.Below(4);
    const int flip = r.Below(2) ? -1 : 1;
    const int c = kCos[quarter], s = kSin[quarter];
    return json::array({c, s * flip, 0, 0, -s, c * flip, 0, 0, 0, 0, flip, 0, r.Coordinate(500),
                        r.Coordinate(500), r.Coordinate(500), 1});
}

json Name(int kind, int item, const std::string& text) {
    return {{"type", "name"}, {"target", {{"kind", kind}, {"item", item}}}, {"text", text}};
}

constexpr double kPi = 3.141592653589793;

// The kinds of band a turned body is made of, in the order of SurfaceMix.
enum BandKind { kPlaneBand, kCylinderBand, kConeBand, kTorusBand, kBsplineBand, kFormBand, kKinds };

int Share(const SurfaceMix& mix, int kind) {
    const int shares[kKinds] = {mix.plane, mix.cylinder, mix.cone,
                                mix.torus, mix.bspline,  mix.form};
    return shares[kind];
}

// The bands of a body of about `faces` faces: four faces each, besides the
// two caps and the bore's four.
int Bands(int faces) {
    return std::max(1, (faces - 4) / 4);
}

int FacesOfBands(int bands) {
    return 4 * bands + 6;
}

// How many of `bands` bands are of each kind: the shares of the mix, the
// bands left over by rounding down given to the largest remainders (the
// earlier kind first among equal ones). The same for every seed.
std::array<int, kKinds> BandCounts(const SurfaceMix& mix, int bands) {
    std::array<int, kKinds> counts{};
    std::array<int, kKinds> remainders{};
    int given = 0;
    for (int k = 0; k < kKinds; ++k) {
        counts[k] = bands * Share(mix, k) / 100;
        remainders[k] = bands * Share(mix, k) % 100;
        given += counts[k];
    }
    while (given < bands) {
        int best = 0;
        for (int k = 1; k < kKinds; ++k)
            if (remainders[k] > remainders[best])
                best = k;
        ++counts[best];
        remainders[best] = -1;
        ++given;
    }
    // Shoulders alone would give a body no height: one of them is a
    // cylinder then.
    if (counts[kPlaneBand] == bands) {
        --counts[kPlaneBand];
        ++counts[kCylinderBand];
    }
    return counts;
}

// Numbers of the vertices, faces, edges, curves and surfaces of one model:
// one space for all of them, so that no two entities of a model share a
// number.
class Ids {
public:
    int Take() { return next_++; }

private:
    int next_ = 1000;
};

json Triple(double x, double y, double z) {
    return json::array({x, y, z});
}

// A frame at `origin` with its z axis along (zx, zy, zz) and its x axis
// along (xx, xy, xz), all axes whole numbers (no negative zero).
json Frame(const json& origin, int zx, int zy, int zz, int xx, int xy, int xz) {
    return {{"origin", origin},
            {"zAxis", json::array({zx, zy, zz})},
            {"xAxis", json::array({xx, xy, xz})}};
}

json Box(double u0, double v0, double u1, double v1) {
    return {{"min", json::array({u0, v0})}, {"max", json::array({u1, v1})}};
}

// A turned solid about an axis parallel to z through (x0, y0): its profile
// is a walk of points (radius, height), every step one band of four quarter
// faces (quarters at 0, 90, 180 and 270 degrees, so that every coordinate is
// a short exact text), closed by a bottom and a top cap, with a bore of
// radius kBore from cap to cap. Each band lies on one surface of its kind:
// - plane: a shoulder (the radius changes, the height not), facing down
//   where the body widens and up where it narrows;
// - cylinder, cone: the height changes, the radius not or also;
// - torus: a quarter-round fillet;
// - bspline, form: a free-form band, the profile a cubic B-spline, the
//   surface its revolution as a rational B-spline (degree 2 around, 3
//   along); "form" writes that surface as the B-spline form of a surface of
//   type 12, and the profile edges as curves of type 9 with the edges' own
//   B-spline form.
// Latitude edges (at every profile point, one per quarter) are arcs; the
// profile edges of a band are lines, arcs (torus) or B-splines. Each face
// but the caps (outer and inner loop) has one loop; every edge runs along
// the loop of the face on its side 0 and against that of the face on side 1.
class TurnedBody {
public:
    TurnedBody(Random& r, Ids& ids, json& curves, json& surfaces)
        : r_(r), ids_(ids), curves_(curves), surfaces_(surfaces) {}

    // The body of `id` with about `faces` faces; the top cap derives from
    // `derivation` when it is not null and carries `colour` when that is not
    // null.
    json Build(int id, int faces, const SurfaceMix& mix, const json& derivation,
               const json& colour) {
        const int bands = Bands(faces);
        const std::array<int, kKinds> counts = BandCounts(mix, bands);
        std::vector<int> kinds;
        for (int k = 0; k < kKinds; ++k)
            kinds.insert(kinds.end(), static_cast<std::size_t>(counts[k]), k);
        for (std::size_t i = kinds.size(); i > 1; --i)
            std::swap(kinds[i - 1], kinds[r_.Below(i)]);

        x0_ = r_.Coordinate(50);
        y0_ = r_.Coordinate(50);
        z0_ = r_.Coordinate(50);
        // The profile's points and, for free-form bands, their control
        // points and for fillets their centres.
        std::vector<double> radius{10.0 + static_cast<double>(r_.Below(21))}, height{0.0};
        std::vector<Step> steps;
        for (std::size_t i = 0; i < kinds.size(); ++i)
            steps.push_back(NextStep(kinds[i], i == 0, i + 1 == kinds.size(), radius, height));

        json vertices = json::array(), facesOut = json::array(), edges = json::array();
        const int m = bands;
        // vertex[i][q], lat[i][q] (the edge at profile point i from quarter q
        // to q + 1), mer[i][q] (the edge of band i at quarter q, upwards),
        // face[i][q].
        std::vector<std::array<int, 4>> vertex(m + 1), lat(m + 1), mer(m), face(m);
        for (int i = 0; i <= m; ++i)
            for (int q = 0; q < 4; ++q) {
                vertex[i][q] = ids_.Take();
                vertices.push_back({{"id", vertex[i][q]}, {"point", At(radius[i], height[i], q)}});
            }
        const int bottom = ids_.Take(), top = ids_.Take();
        for (int i = 0; i < m; ++i)
            for (int q = 0; q < 4; ++q)
                face[i][q] = ids_.Take();
        for (int i = 0; i <= m; ++i)
            for (int q = 0; q < 4; ++q)
                lat[i][q] = ids_.Take();
        for (int i = 0; i < m; ++i)
            for (int q = 0; q < 4; ++q)
                mer[i][q] = ids_.Take();

        // Latitude arcs: the face above on side 0, the face below on side 1.
        for (int i = 0; i <= m; ++i)
            for (int q = 0; q < 4; ++q) {
                const int curve = ids_.Take();
                curves_.push_back(
                    {{"id", curve},
                     {"type", "arc"},
                     {"radius", radius[i]},
                     {"startParameter", q * kPi / 2},
                     {"endParameter", (q + 1) * kPi / 2},
                     {"csys", Frame(Triple(x0_, y0_, z0_ + height[i]), 0, 0, 1, 1, 0, 0)}});
                edges.push_back({{"id", lat[i][q]},
                                 {"faces", json::array({i < m ? face[i][q] : top,
                                                        i > 0 ? face[i - 1][q] : bottom})},
                                 {"vertices", json::array({vertex[i][q], vertex[i][(q + 1) % 4]})},
                                 {"curve", curve}});
            }
        // Profile edges: the face before on side 0, the face after on side 1.
        for (int i = 0; i < m; ++i)
            for (int q = 0; q < 4; ++q) {
                json edge = {{"id", mer[i][q]},
                             {"faces", json::array({face[i][(q + 3) % 4], face[i][q]})},
                             {"vertices", json::array({vertex[i][q], vertex[i + 1][q]})}};
                edge["curve"] = ProfileCurve(steps[static_cast<std::size_t>(i)], radius[i],
                                             height[i], radius[i + 1], height[i + 1], q, edge);
                edges.push_back(std::move(edge));
            }

        // The bore: a cylinder of four quarter faces from cap to cap whose
        // faces look inwards (against the cylinder's normal); its circles
        // are the caps' inner loops. bore[0] bottom, bore[1] top.
        std::array<std::array<int, 4>, 2> boreVertex{}, boreLat{};
        std::array<int, 4> boreMer{}, boreFace{};
        for (int end = 0; end < 2; ++end)
            for (int q = 0; q < 4; ++q) {
                boreVertex[end][q] = ids_.Take();
                vertices.push_back({{"id", boreVertex[end][q]},
                                    {"point", At(kBore, end ? height.back() : height.front(), q)}});
            }
        for (int q = 0; q < 4; ++q) {
            boreFace[q] = ids_.Take();
            boreMer[q] = ids_.Take();
        }
        for (int end = 0; end < 2; ++end)
            for (int q = 0; q < 4; ++q) {
                boreLat[end][q] = ids_.Take();
                const int curve = ids_.Take();
                const double z = end ? height.back() : height.front();
                curves_.push_back({{"id", curve},
                                   {"type", "arc"},
                                   {"radius", kBore},
                                   {"startParameter", q * kPi / 2},
                                   {"endParameter", (q + 1) * kPi / 2},
                                   {"csys", Frame(Triple(x0_, y0_, z0_ + z), 0, 0, 1, 1, 0, 0)}});
                edges.push_back(
                    {{"id", boreLat[end][q]},
                     {"faces",
                      end ? json::array({boreFace[q], top}) : json::array({bottom, boreFace[q]})},
                     {"vertices", json::array({boreVertex[end][q], boreVertex[end][(q + 1) % 4]})},
                     {"curve", curve}});
            }
        for (int q = 0; q < 4; ++q) {
            const int curve = ids_.Take();
            curves_.push_back({{"id", curve},
                               {"type", "line"},
                               {"start", At(kBore, height.front(), q)},
                               {"end", At(kBore, height.back(), q)}});
            edges.push_back({{"id", boreMer[q]},
                             {"faces", json::array({boreFace[q], boreFace[(q + 3) % 4]})},
                             {"vertices", json::array({boreVertex[0][q], boreVertex[1][q]})},
                             {"curve", curve}});
        }

        // Faces: the caps, the bore, then the bands' quarters.
        json bottomFace = {
            {"id", bottom},
            {"surface", CapSurface(radius.front(), height.front(), -1)},
            {"loops", json::array({json::array({lat[0][3], lat[0][2], lat[0][1], lat[0][0]}),
                                   json::array({boreLat[0][0], boreLat[0][1], boreLat[0][2],
                                                boreLat[0][3]})})}};
        json topFace = {
            {"id", top},
            {"surface", CapSurface(radius.back(), height.back(), 1)},
            {"loops", json::array({json::array({lat[m][0], lat[m][1], lat[m][2], lat[m][3]}),
                                   json::array({boreLat[1][3], boreLat[1][2], boreLat[1][1],
                                                boreLat[1][0]})})}};
        if (!derivation.is_null())
            topFace["derivation"] = derivation;
        if (!colour.is_null())
            topFace["attributes"] = {{"1", json::array({colour})}};
        facesOut.push_back(std::move(bottomFace));
        facesOut.push_back(std::move(topFace));
        const int boreSurface = ids_.Take();
        surfaces_.push_back(
            {{"id", boreSurface},
             {"type", "cylinder"},
             {"radius", kBore},
             {"csys", Frame(Triple(x0_, y0_, z0_ + height.front()), 0, 0, 1, 1, 0, 0)},
             {"parameterBox", Box(0, 0, 2 * kPi, height.back() - height.front())}});
        for (int q = 0; q < 4; ++q) {
            json face = {
                {"id", boreFace[q]},
                {"surface", boreSurface},
                {"sense", 0},
                {"loops", json::array({json::array(
                              {boreMer[q], boreLat[1][q], boreMer[(q + 1) % 4], boreLat[0][q]})})}};
            // A solid's bore is grey.
            if (!colour.is_null())
                face["attributes"] = {{"1", json::array({{{"type", "color"},
                                                          {"color", json::array({0.5, 0.5, 0.5})},
                                                          {"diffuse", 0.6}}})}};
            facesOut.push_back(std::move(face));
        }
        for (int i = 0; i < m; ++i) {
            const int surface = BandSurface(steps[static_cast<std::size_t>(i)], radius[i],
                                            height[i], radius[i + 1], height[i + 1]);
            for (int q = 0; q < 4; ++q)
                facesOut.push_back(
                    {{"id", face[i][q]},
                     {"surface", surface},
                     {"loops", json::array({json::array(
                                   {lat[i][q], mer[i][(q + 1) % 4], lat[i + 1][q], mer[i][q]})})}});
        }
        return {{"id", id},
                {"flag", true},
                {"vertices", std::move(vertices)},
                {"faces", std::move(facesOut)},
                {"edges", std::move(edges)}};
    }

    // A body of one face without loops on a sphere (`sphere`) or a torus,
    // for a solid to convert into besides itself.
    json SecondBody(int id, bool sphere) {
        const int surface = ids_.Take();
        const double minor = 2.0 + static_cast<double>(r_.Below(4));
        surfaces_.push_back({{"id", surface},
                             {"type", "torus"},
                             {"majorRadius", sphere ? 0.0 : minor + 3.0},
                             {"minorRadius", minor},
                             {"uPeriodic", 1},
                             {"vPeriodic", 1},
                             {"csys", Frame(Point(r_, 50), 0, 0, 1, 1, 0, 0)},
                             {"parameterBox", Box(0, 0, 2 * kPi, 2 * kPi)}});
        return {
            {"id", id},
            {"flag", true},
            {"faces",
             json::array({{{"id", ids_.Take()}, {"surface", surface}, {"loops", json::array()}}})}};
    }

private:
    struct Step {
        int kind = kPlaneBand;
        // Fillets: the centre's radius and the fillet's; free-form bands:
        // the profile's four control points (radius, height).
        double centre = 0.0, fillet = 0.0;
        double control[4][2] = {};
    };

    static constexpr int kCos[4] = {1, 0, -1, 0};
    static constexpr int kSin[4] = {0, 1, 0, -1};
    // Every radius of the profile stays above the bore's (control points of
    // free-form bands one below the least radius at most).
    static constexpr double kMinRadius = 4.0, kMaxRadius = 60.0, kBore = 2.0;

    // A radius step of `size` up or down, down when up leaves the range and
    // up when down does.
    double Widen(double radius, double size) {
        const double sign = r_.Below(2) ? 1.0 : -1.0;
        double to = radius + sign * size;
        if (to < kMinRadius || to > kMaxRadius)
            to = radius - sign * size;
        return to;
    }

    // Whether the profile has passed through (r, z) already.
    static bool Visited(const std::vector<double>& radius, const std::vector<double>& height,
                        double r, double z) {
        for (std::size_t i = radius.size(); i-- > 0 && height[i] == z;)
            if (radius[i] == r)
                return true;
        return false;
    }

    // The band after the profile's last point; a shoulder first in the
    // profile widens and one last narrows, so that it faces as the cap
    // beside it does.
    Step NextStep(int kind, bool first, bool last, std::vector<double>& radius,
                  std::vector<double>& height) {
        Step step;
        step.kind = kind;
        const double r = radius.back(), z = height.back();
        double r1 = r, z1 = z;
        switch (kind) {
        case kPlaneBand: {
            // Shoulders in a row at one height keep their direction, and
            // none returns to a point of the profile.
            const double size = 1.0 + static_cast<double>(r_.Below(5));
            const bool row = height.size() > 1 && height[height.size() - 2] == z;
            r1 = row     ? r + (r > radius[radius.size() - 2] ? size : -size)
                 : first ? r + size
                 : last  ? r - size
                         : Widen(r, size);
            if (!Visited(radius, height, r1, z) && r1 >= kMinRadius && r1 <= kMaxRadius)
                break;
            // Out of the range or back: the nearest free radius, outwards
            // beyond the range when a long row has taken every other one.
            for (double d = 1.0;; d += 1.0) {
                if ((r + d <= kMaxRadius || d > kMaxRadius) && !Visited(radius, height, r + d, z)) {
                    r1 = r + d;
                    break;
                }
                if (r - d >= kMinRadius && !Visited(radius, height, r - d, z)) {
                    r1 = r - d;
                    break;
                }
            }
            break;
        }
        case kCylinderBand:
            z1 = z + 1.0 + static_cast<double>(r_.Below(10));
            break;
        case kConeBand:
            r1 = Widen(r, 1.0 + static_cast<double>(r_.Below(5)));
            z1 = z + 2.0 + static_cast<double>(r_.Below(9));
            break;
        case kTorusBand: {
            // From (r, z) to (centre, z + fillet) about the centre (centre, z).
            step.fillet = 1.0 + static_cast<double>(r_.Below(3));
            r1 = Widen(r, step.fillet);
            if (r1 - step.fillet < 1.0)
                r1 = r + step.fillet;
            step.centre = r1;
            z1 = z + step.fillet;
            break;
        }
        default: {
            // Steps of three (the other way where one leaves the range), so
            // that the thirds are exact.
            z1 = z + 3.0 * static_cast<double>(1 + r_.Below(3));
            const double step3 = 3.0 * (static_cast<double>(r_.Below(5)) - 2.0);
            r1 = r + step3 >= kMinRadius && r + step3 <= kMaxRadius ? r + step3 : r - step3;
            for (int j = 0; j < 4; ++j) {
                const double bulge = j == 1 || j == 2 ? static_cast<double>(r_.Below(3)) - 1.0 : 0;
                step.control[j][0] = r + (r1 - r) * j / 3 + bulge;
                step.control[j][1] = z + (z1 - z) * j / 3;
            }
            break;
        }
        }
        radius.push_back(r1);
        height.push_back(z1);
        return step;
    }

    // The point at radius r and height z in quarter q's direction.
    json At(double r, double z, int q) const {
        return Triple(x0_ + r * kCos[q], y0_ + r * kSin[q], z0_ + z);
    }

    int CapSurface(double r, double z, int up) {
        const int id = ids_.Take();
        surfaces_.push_back({{"id", id},
                             {"type", "plane"},
                             {"csys", Frame(Triple(x0_, y0_, z0_ + z), 0, 0, up, 1, 0, 0)},
                             {"parameterBox", Box(-r, -r, r, r)}});
        return id;
    }

    // The revolution of a free-form band's profile: 9 points around (a
    // rational quadratic circle) by the profile's 4, u-major.
    json RevolvedSpline(const Step& s) const {
        static const int kDx[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1};
        static const int kDy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
        const double corner = std::sqrt(0.5);
        json points = json::array(), weights = json::array();
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 4; ++j) {
                points.push_back(Triple(x0_ + s.control[j][0] * kDx[i],
                                        y0_ + s.control[j][0] * kDy[i], z0_ + s.control[j][1]));
                weights.push_back(i % 2 ? corner : 1.0);
            }
        return {{"uDegree", 2},
                {"vDegree", 3},
                {"uKnots", json::array({0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1})},
                {"vKnots", json::array({0, 0, 0, 0, 1, 1, 1, 1})},
                {"controlPoints", std::move(points)},
                {"weights", std::move(weights)}};
    }

    int BandSurface(const Step& s, double r0, double z0, double r1, double z1) {
        const int id = ids_.Take();
        const json axis = Frame(Triple(x0_, y0_, z0_ + z0), 0, 0, 1, 1, 0, 0);
        json surface = {{"id", id}};
        switch (s.kind) {
        case kPlaneBand: {
            const double outer = std::max(r0, r1);
            surface["type"] = "plane";
            surface["csys"] = Frame(Triple(x0_, y0_, z0_ + z0), 0, 0, r1 > r0 ? -1 : 1, 1, 0, 0);
            surface["parameterBox"] = Box(-outer, -outer, outer, outer);
            break;
        }
        case kCylinderBand:
            surface["type"] = "cylinder";
            surface["radius"] = r0;
            surface["csys"] = axis;
            surface["parameterBox"] = Box(0, 0, 2 * kPi, z1 - z0);
            break;
        case kConeBand: {
            // The apex on the axis where the radius would be 0; v runs from
            // the apex along the axis.
            const double slope = (r1 - r0) / (z1 - z0);
            const double v0 = r0 / slope, v1 = r1 / slope;
            surface["type"] = "cone";
            surface["halfAngle"] = std::atan(slope);
            surface["csys"] = Frame(Triple(x0_, y0_, z0_ + z0 - v0), 0, 0, 1, 1, 0, 0);
            surface["parameterBox"] = Box(0, std::min(v0, v1), 2 * kPi, std::max(v0, v1));
            break;
        }
        case kTorusBand: {
            const bool wider = r1 > r0;
            surface["type"] = "torus";
            surface["majorRadius"] = s.centre;
            surface["minorRadius"] = s.fillet;
            surface["uPeriodic"] = 1;
            surface["csys"] = axis;
            surface["parameterBox"] =
                wider ? Box(0, kPi, 2 * kPi, 1.5 * kPi) : Box(0, 0, 2 * kPi, 0.5 * kPi);
            break;
        }
        case kBsplineBand:
            surface = RevolvedSpline(s);
            surface["id"] = id;
            surface["type"] = "bspline";
            surface["parameterBox"] = Box(0, 0, 1, 1);
            break;
        default:
            surface["type"] = "other";
            surface["typeCode"] = 12;
            surface["bsplineForm"] = RevolvedSpline(s);
            surface["parameterBox"] = Box(0, 0, 1, 1);
            break;
        }
        surfaces_.push_back(std::move(surface));
        return id;
    }

    // The curve of band s's profile edge at quarter q (a new curve's id);
    // a form band's edge gets its own B-spline form.
    int ProfileCurve(const Step& s, double r0, double z0, double r1, double z1, int q, json& edge) {
        const int id = ids_.Take();
        const int c = kCos[q], sn = kSin[q];
        json curve = {{"id", id}};
        switch (s.kind) {
        case kTorusBand: {
            // In the plane of the quarter: x outwards, z along the way
            // round, so that the arc runs from the profile's point to the
            // next with rising parameter.
            const bool wider = r1 > r0;
            curve["type"] = "arc";
            curve["radius"] = s.fillet;
            curve["startParameter"] = wider ? kPi : 0.0;
            curve["endParameter"] = wider ? 1.5 * kPi : 0.5 * kPi;
            curve["csys"] = wider ? Frame(At(s.centre, z0, q), -sn, c, 0, c, sn, 0)
                                  : Frame(At(s.centre, z0, q), sn, -c, 0, c, sn, 0);
            break;
        }
        case kBsplineBand:
        case kFormBand: {
            json spline = {{"degree", 3}, {"knots", json::array({0, 0, 0, 0, 1, 1, 1, 1})}};
            json points = json::array();
            for (const auto& p : s.control)
                points.push_back(At(p[0], p[1], q));
            spline["controlPoints"] = std::move(points);
            if (s.kind == kBsplineBand) {
                curve["type"] = "bspline";
                curve.update(spline);
            } else {
                curve["type"] = "other";
                curve["typeCode"] = 9;
                edge["bsplineForm"] = std::move(spline);
            }
            break;
        }
        default:
            curve["type"] = "line";
            curve["start"] = At(r0, z0, q);
            curve["end"] = At(r1, z1, q);
            break;
        }
        curves_.push_back(std::move(curve));
        return id;
    }

    Random& r_;
    Ids& ids_;
    json& curves_;
    json& surfaces_;
    double x0_ = 0, y0_ = 0, z0_ = 0;
};

bool Converts(const GeneratorOptions& o, int index) {
    return o.convertEvery > 0 && index % o.convertEvery == 0;
}

int Notes(const GeneratorOptions& o) {
    return o.note && o.datumPlanes > 0 ? o.notes : 0;
}

int Dimensions(const GeneratorOptions& o) {
    return o.tolerances && o.datumPlanes > 0 ? o.dimensions : 0;
}

int Frames(const GeneratorOptions& o) {
    return o.tolerances && o.datumPlanes > 0 ? o.toleranceFrames : 0;
}

// What one turned body of about `faces` faces adds to the report.
void CountTurnedBody(const SurfaceMix& mix, int faces, MixReport& report, BrepCounts& counts) {
    const auto m = static_cast<std::uint64_t>(Bands(faces));
    const std::array<int, kKinds> bands = BandCounts(mix, static_cast<int>(m));
    const auto quarters = [&](int kind) { return 4 * static_cast<std::uint64_t>(bands[kind]); };
    counts.bodies += 1;
    counts.lumps += 1;
    counts.shells += 1;
    // Bands of four faces, four loops, 16 coedges, eight edges and four
    // vertices each; the caps with two loops each (16 coedges); the bore's
    // four faces (16 coedges) with the eight arcs and four lines of its
    // edges; four vertices at each end of the profile and of the bore.
    counts.faces += 4 * m + 6;
    counts.loops += 4 * m + 8;
    counts.coedges += 16 * m + 32;
    counts.edges += 8 * m + 16;
    counts.vertices += 4 * m + 12;
    counts.surfaces += 4 * m + 6;
    counts.curves += 8 * m + 16;
    report.planes += quarters(kPlaneBand) + 2;
    report.cylinders += quarters(kCylinderBand) + 4;
    report.cones += quarters(kConeBand);
    report.tori += quarters(kTorusBand);
    report.bsplines += quarters(kBsplineBand);
    report.forms += quarters(kFormBand);
    report.lines += quarters(kPlaneBand) + quarters(kCylinderBand) + quarters(kConeBand) + 4;
    report.arcs += 4 * (m + 1) + quarters(kTorusBand) + 8;
    report.splines += quarters(kBsplineBand);
    report.splineForms += quarters(kFormBand);
}

// What part `index` adds to the report.
void CountPart(const GeneratorOptions& o, int index, MixReport& report) {
    report.solids += 1;
    CountTurnedBody(o.mix, o.facesPerBody, report, report.solid);
    if (Converts(o, index)) {
        report.converted += 1;
        (index / o.convertEvery % 2 == 0 ? report.spheres : report.tori) += 1;
        report.solid.lumps += 1;
        report.solid.shells += 1;
        report.solid.faces += 1;
        report.solid.surfaces += 1;
    }
    for (int i = 0; i < o.itemBodies; ++i) {
        report.itemBodies += 1;
        CountTurnedBody(o.mix, o.itemBodyFaces, report, report.item);
    }
    for (int i = 0; i < o.datumCurves; ++i) {
        // A wire body per curve, one per member of a composite, each of one
        // lump, shell, wire, coedge and edge on its curve.
        const std::uint64_t wires = i % 4 == 1 ? 2 : 1;
        report.curveItems += 1;
        report.wireBodies += wires;
        BrepCounts& w = report.wire;
        w.bodies += wires;
        w.lumps += wires;
        w.shells += wires;
        w.wires += wires;
        w.coedges += wires;
        w.edges += wires;
        w.curves += wires;
    }
    report.notes += static_cast<std::uint64_t>(Notes(o));
    report.dimensions += static_cast<std::uint64_t>(Dimensions(o));
    report.tolerances += 2 * static_cast<std::uint64_t>(Frames(o));
    if (Notes(o) + Dimensions(o) + Frames(o) > 0)
        report.datumTags += static_cast<std::uint64_t>(std::min(o.datumPlanes, 26));
}

void Check(const GeneratorOptions& o) {
    const SurfaceMix& m = o.mix;
    if (o.depth < 1 || o.breadth < 1 || o.parts < 1 || o.filesPerFolder < 1 || o.datumPoints < 0 ||
        o.datumAxes < 0 || o.datumPlanes < 0 || o.meshTriangles < 0 || o.facesPerBody < 10 ||
        o.itemBodyFaces < 10 || o.convertEvery < 0 || o.itemBodies < 0 || o.datumCurves < 0 ||
        o.notes < 0 || o.dimensions < 0 || o.toleranceFrames < 0 || m.plane < 0 || m.cylinder < 0 ||
        m.cone < 0 || m.torus < 0 || m.bspline < 0 || m.form < 0 ||
        m.plane + m.cylinder + m.cone + m.torus + m.bspline + m.form != 100)
        throw std::invalid_argument("generator options out of range");
}

// The datum curves of a part: curve items 600 and on, in turn a line, a
// composite of a line and a half-circle, a circle and a cubic B-spline.
void DatumCurves(Random& r, Ids& ids, int count, json& curves, json& items) {
    for (int i = 0; i < count; ++i) {
        const json a = Point(r, 50);
        const double x = a[0], y = a[1], z = a[2];
        const double length = 5.0 + static_cast<double>(r.Below(20));
        const int id = ids.Take();
        switch (i % 4) {
        case 0:
            curves.push_back(
                {{"id", id}, {"type", "line"}, {"start", a}, {"end", Triple(x + length, y, z)}});
            break;
        case 1: {
            const int line = ids.Take(), arc = ids.Take();
            curves.push_back(
                {{"id", line}, {"type", "line"}, {"start", a}, {"end", Triple(x + length, y, z)}});
            curves.push_back({{"id", arc},
                              {"type", "arc"},
                              {"radius", length / 2},
                              {"startParameter", kPi},
                              {"endParameter", 2 * kPi},
                              {"csys", Frame(Triple(x + length / 2, y, z), 0, 0, 1, 1, 0, 0)}});
            curves.push_back(
                {{"id", id}, {"type", "composite"}, {"members", json::array({line, arc})}});
            break;
        }
        case 2:
            curves.push_back({{"id", id},
                              {"type", "arc"},
                              {"radius", length / 2},
                              {"startParameter", 0},
                              {"endParameter", 2 * kPi},
                              {"csys", Frame(a, 0, 0, 1, 1, 0, 0)}});
            break;
        default:
            curves.push_back({{"id", id},
                              {"type", "bspline"},
                              {"degree", 3},
                              {"knots", json::array({0, 0, 0, 0, 1, 1, 1, 1})},
                              {"controlPoints", json::array({a, Triple(x + length / 4, y + 2, z),
                                                             Triple(x + length / 2, y - 2, z),
                                                             Triple(x + length, y, z)})}});
            break;
        }
        items.push_back({{"id", 600 + i}, {"entity", id}});
    }
}

json PartModel(Random& r, const std::string& name, const GeneratorOptions& o, int index) {
    Ids ids;
    json curves = json::array(), surfaces = json::array();
    TurnedBody turned(r, ids, curves, surfaces);
    json datums = json::object();
    json points = json::array(), axes = json::array(), planes = json::array();
    json names = json::array();
    for (int i = 0; i < o.datumPoints; ++i)
        points.push_back({{"id", 100 + i}, {"point", Point(r, 50)}});
    for (int i = 0; i < o.datumAxes; ++i)
        axes.push_back(
            {{"id", 200 + i}, {"line", {{"start", Point(r, 50)}, {"end", Point(r, 50)}}}});
    json layerItems = json::array();
    json planeFrames = json::array();
    for (int i = 0; i < o.datumPlanes; ++i) {
        const int id = 300 + i;
        // Axis-aligned planes keep the frame orthonormal as a real model's is.
        json z = json::array({0, 0, 0}), x = json::array({0, 0, 0});
        z[i % 3] = 1;
        x[(i + 1) % 3] = 1;
        const json frame = {{"origin", Point(r, 50)}, {"zAxis", z}, {"xAxis", x}};
        // Single letters, as datum tags name planes; the name on the plane's
        // own list too, where the datum tags look for it.
        const json name =
            Name(7, id, i < 26 ? std::string(1, char('A' + i)) : "DTM" + std::to_string(i + 1));
        planes.push_back(
            {{"id", id}, {"csys", frame}, {"attributes", {{"4", json::array({name})}}}});
        planeFrames.push_back(frame);
        names.push_back(name);
        layerItems.push_back({{"kind", 7}, {"id", id}});
    }
    datums["points"] = points;
    datums["axes"] = axes;
    datums["planes"] = planes;

    json model = {
        {"format", 1},
        {"name", name},
        {"typeCode", 1},
        {"lengthUnit", 2},
        {"massUnit", 1},
        {"unitFactor", 0.001},
        {"tolerances", {{"angular", 0.0001}, {"linear", 0.00005}}},
        {"box", {{"min", json::array({-50, -50, -50})}, {"max", json::array({50, 50, 50})}}},
        {"solidBody", 1},
        {"faceItems", json::array({{{"id", 201}}, {{"id", 202}}})},
        {"datums", datums}};
    // The solid (its top cap derived from face items 201 and 202 and
    // coloured), its second body when it converts, the item bodies.
    const json derivation = json::parse(R"([{"id": 201, "kind": 1}, {"id": 202, "kind": 1}])");
    json bodies = json::array({turned.Build(1, o.facesPerBody, o.mix, derivation, Colour(r))});
    if (Converts(o, index)) {
        bodies[0]["flag"] = false;
        bodies[0]["conversion"] = {{"bodies", json::array({1, 2})}};
        bodies.push_back(turned.SecondBody(2, index / o.convertEvery % 2 == 0));
    }
    json bodyItems = json::array();
    for (int i = 0; i < o.itemBodies; ++i) {
        bodies.push_back(turned.Build(10 + i, o.itemBodyFaces, o.mix, nullptr, nullptr));
        bodyItems.push_back({{"id", 500 + i}, {"body", 10 + i}});
    }
    model["bodies"] = std::move(bodies);
    if (!bodyItems.empty())
        model["bodyItems"] = std::move(bodyItems);
    json curveItems = json::array();
    DatumCurves(r, ids, o.datumCurves, curves, curveItems);
    if (!curveItems.empty())
        model["curveItems"] = std::move(curveItems);
    model["curves"] = std::move(curves);
    model["surfaces"] = std::move(surfaces);
    json attributes = {{"1", json::array({Colour(r)})}};
    if (!names.empty())
        attributes["4"] = names;
    model["attributes"] = attributes;
    if (o.meshTriangles > 0) {
        // A strip: n triangles over n + 2 vertices.
        json vertices = json::array(), facets = json::array();
        for (int i = 0; i < o.meshTriangles + 2; ++i)
            vertices.push_back({{"point", json::array({i / 2, i % 2, 0})}});
        for (int i = 0; i < o.meshTriangles; ++i)
            facets.push_back({{"indices", json::array({i, i + 1, i + 2})},
                              {"normal", json::array({0, 0, i % 2 ? -1 : 1})}});
        model["facetSets"] = json::array({{{"id", 1}, {"vertices", vertices}, {"facets", facets}}});
    }
    // Annotations, numbered from 1 in the order written, each shown by one
    // element of that source id.
    json annotations = json::array(), elements = json::array();
    const auto show = [&](json annotation, int type) {
        const int id = static_cast<int>(annotations.size()) + 1;
        annotation["id"] = id;
        elements.push_back({{"type", type}, {"sourceId", id}, {"annotation", id}});
        annotations.push_back(std::move(annotation));
    };
    for (int i = 0; i < Notes(o); ++i) {
        const json at = Point(r, 50);
        const json on = Point(r, 50);
        show({{"kind", "note"},
              {"lines", json::array({i == 0 ? "NOTE " + name
                                            : "NOTE " + name + " " + std::to_string(i + 1)})},
              {"references", json::array({{{"type", 8}, {"position", at}},
                                          {{"type", 7}, {"entity", 300}, {"position", on}}})},
              {"plane",
               {{"csys",
                 {{"origin", at},
                  {"zAxis", json::array({0, 1, 0})},
                  {"xAxis", json::array({1, 0, 0})}}},
                {"textAngle", 0}}}},
             1);
    }
    // Dimensions from plane A (to plane B when there is one), and frames of
    // two tolerances: a flatness on plane A and, joined by the group key, a
    // parallelism to the datums A and B. Dimensions and frames lie on plane A.
    const bool two = o.datumPlanes > 1;
    for (int i = 0; i < Dimensions(o); ++i) {
        const json onA = {{"entity", 300}, {"csys", planeFrames[0]}};
        json references = json::array({{{"type", 7}, {"entity", 300}, {"position", Point(r, 50)}}});
        if (two)
            references.push_back({{"type", 7}, {"entity", 301}, {"position", Point(r, 50)}});
        show({{"kind", "dimension"},
              {"name", i == 0 ? std::string("d") : "d" + std::to_string(i)},
              {"value", r.Coordinate(50)},
              {"places", 2},
              {"references", std::move(references)},
              {"plane", onA}},
             5);
    }
    for (int i = 0; i < Frames(o); ++i) {
        const json onA = {{"entity", 300}, {"csys", planeFrames[0]}};
        json secondary = json::array();
        if (two)
            secondary.push_back({{"type", 7}, {"entity", 301}});
        show({{"kind", "gtol"},
              {"attachment", 1},
              {"characteristic", 2},
              {"groupKey", i + 1},
              {"values", {{"0", {{"value", 0.05}, {"places", 2}}}}},
              {"references",
               json::array({{{"type", 7}, {"entity", 300}, {"position", Point(r, 50)}}})},
              {"plane", onA}},
             3);
        show({{"kind", "gtol"},
              {"attachment", 3},
              {"characteristic", 9},
              {"groupKey", i + 1},
              {"values", {{"0", {{"value", 0.1}, {"places", 2}}}}},
              {"datumRefs", json::array({json::array({{{"type", 7}, {"entity", 300}}}),
                                         std::move(secondary), json::array()})}},
             3);
    }
    if (!annotations.empty()) {
        model["annotations"] = std::move(annotations);
        model["annotationElements"] = std::move(elements);
    }
    if (o.layer && !layerItems.empty())
        // Not number 1: a layer's object id and that of facet set 1 would
        // be the same text.
        model["layers"] = json::array({{{"id", 50}, {"name", "DATUMS"}, {"items", layerItems}}});
    return model;
}

class Writer {
public:
    Writer(const fs::path& root, int filesPerFolder, GeneratedModel& out)
        : root_(root), perFolder_(filesPerFolder), out_(out) {}

    // The path relative to the root folder for the next file of a kind;
    // each kind fills its own folders.
    std::string Place(const std::string& kind, int index, const std::string& fileName) {
        const int folder = index / perFolder_;
        char name[32];
        std::snprintf(name, sizeof name, "%s%04d", kind.c_str(), folder);
        if (index % perFolder_ == 0) {
            fs::create_directories(root_ / name);
            ++out_.folders;
        }
        const int inFolder = index % perFolder_ + 1;
        if (inFolder > out_.largestFolder)
            out_.largestFolder = inFolder;
        return std::string(name) + "/" + fileName;
    }

    void Write(const std::string& relative, const char* header, const json& model) {
        const fs::path path = root_ / relative;
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << header << '\n' << model.dump() << '\n';
        if (!file)
            throw std::runtime_error("cannot write " + path.string());
    }

private:
    fs::path root_;
    int perFolder_;
    GeneratedModel& out_;
};

} // namespace

std::uint64_t BrepCounts::Entities() const {
    return lumps + shells + faces + loops + coedges + edges + vertices + wires;
}

BrepCounts& BrepCounts::operator+=(const BrepCounts& o) {
    bodies += o.bodies;
    lumps += o.lumps;
    shells += o.shells;
    faces += o.faces;
    loops += o.loops;
    coedges += o.coedges;
    edges += o.edges;
    vertices += o.vertices;
    surfaces += o.surfaces;
    curves += o.curves;
    wires += o.wires;
    return *this;
}

BrepCounts MixReport::Total() const {
    BrepCounts total = solid;
    total += item;
    total += wire;
    return total;
}

std::string Describe(const MixReport& m) {
    const auto u = [](std::uint64_t n) { return static_cast<unsigned long long>(n); };
    const BrepCounts t = m.Total();
    char text[2048];
    std::snprintf(
        text, sizeof text,
        "surfaces %% plane %d, cylinder %d, cone %d, torus %d, bspline %d, form %d; %d faces per "
        "solid, %d per item body; faces: %llu planes, %llu cylinders, %llu cones, %llu tori, "
        "%llu spheres, %llu B-splines, %llu B-spline forms; edges: %llu lines, %llu arcs, %llu "
        "B-splines, %llu B-spline forms; bodies: %llu solids (%llu converted), %llu item bodies, "
        "%llu wire bodies of %llu curve items; %llu notes, %llu dimensions, %llu tolerances, "
        "%llu datum tags; B-rep entities %llu (lumps %llu, shells %llu, faces %llu, loops %llu, "
        "coedges %llu, edges %llu, vertices %llu, wires %llu), surfaces %llu, curves %llu",
        m.mix.plane, m.mix.cylinder, m.mix.cone, m.mix.torus, m.mix.bspline, m.mix.form,
        m.facesPerBody, m.itemBodyFaces, u(m.planes), u(m.cylinders), u(m.cones), u(m.tori),
        u(m.spheres), u(m.bsplines), u(m.forms), u(m.lines), u(m.arcs), u(m.splines),
        u(m.splineForms), u(m.solids), u(m.converted), u(m.itemBodies), u(m.wireBodies),
        u(m.curveItems), u(m.notes), u(m.dimensions), u(m.tolerances), u(m.datumTags),
        u(t.Entities()), u(t.lumps), u(t.shells), u(t.faces), u(t.loops), u(t.coedges), u(t.edges),
        u(t.vertices), u(t.wires), u(t.surfaces), u(t.curves));
    return text;
}

namespace {

MixReport EmptyReport(const GeneratorOptions& o) {
    Check(o);
    MixReport report;
    report.mix = o.mix;
    report.facesPerBody = FacesOfBands(Bands(o.facesPerBody));
    report.itemBodyFaces = FacesOfBands(Bands(o.itemBodyFaces));
    return report;
}

} // namespace

MixReport CountModel(const GeneratorOptions& o) {
    MixReport report = EmptyReport(o);
    for (int p = 0; p < o.parts; ++p)
        CountPart(o, p, report);
    return report;
}

MixReport CountPart(const GeneratorOptions& o, int index) {
    MixReport report = EmptyReport(o);
    if (index < 0 || index >= o.parts)
        throw std::invalid_argument("no part of this index");
    CountPart(o, index, report);
    return report;
}

GeneratedModel Generate(const std::string& folder, const GeneratorOptions& o) {
    Check(o);
    GeneratedModel out;
    out.report = CountModel(o);
    Random random(o.seed);
    fs::create_directories(folder);
    Writer writer(folder, o.filesPerFolder, out);

    // Every file but the root lies one folder below the root folder, and
    // the root assembly one folder below it too: a component's path is then
    // the same text relative to any assembly, and relative to the root's.
    std::vector<std::string> partFiles;
    for (int p = 0; p < o.parts; ++p) {
        char stem[32];
        std::snprintf(stem, sizeof stem, "p%06d", p);
        const std::string file = writer.Place("prt", p, std::string(stem) + ".prt");
        std::string name(stem);
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        writer.Write(file, "#UGC:2 PART", PartModel(random, name, o, p));
        partFiles.push_back(file);
    }
    out.parts = o.parts;

    // Leaf components go over the parts in a shuffled order, every part
    // used once before any twice.
    std::vector<int> order(static_cast<std::size_t>(o.parts));
    for (int i = 0; i < o.parts; ++i)
        order[static_cast<std::size_t>(i)] = i;
    for (std::size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[random.Below(i)]);
    long long leaf = 0;
    int assemblyIndex = 0;

    // Level by level from the bottom, so that a parent names files that
    // exist. `below` holds the files of the level under the current one.
    std::vector<std::string> below;
    long long count = 1;
    for (int level = 1; level < o.depth; ++level)
        count *= o.breadth;
    for (int level = o.depth - 1; level >= 0; --level, count /= o.breadth) {
        std::vector<std::string> files;
        for (long long a = 0; a < count; ++a) {
            char stem[40];
            std::snprintf(stem, sizeof stem, "a%d_%06lld", level, a);
            std::string name(stem);
            for (char& c : name)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            json components = json::array();
            for (int b = 0; b < o.breadth; ++b) {
                std::string target;
                if (level == o.depth - 1)
                    target = partFiles[static_cast<std::size_t>(
                        order[static_cast<std::size_t>(leaf++ % o.parts)])];
                else
                    target = below[static_cast<std::size_t>(a * o.breadth + b)];
                json component = {
                    {"id", b + 1}, {"fileName", "../" + target}, {"placement", Placement(random)}};
                if (random.Below(5) == 0)
                    component["attributes"] = {{"1", json::array({Colour(random)})}};
                components.push_back(component);
                ++out.components;
            }
            json model = {{"format", 1},
                          {"name", name},
                          {"lengthUnit", 2},
                          {"unitFactor", 0.001},
                          {"components", components}};
            const std::string file =
                level == 0 ? "top/" + std::string(stem) + ".asm"
                           : writer.Place("asm", assemblyIndex++, std::string(stem) + ".asm");
            if (level == 0)
                fs::create_directories(fs::path(folder) / "top");
            writer.Write(file, "#UGC:2 ASSEMBLY", model);
            files.push_back(file);
            ++out.assemblies;
        }
        below = std::move(files);
    }
    ++out.folders; // top/
    out.rootPath = (fs::path(folder) / below.front()).string();
    return out;
}

} // namespace zefgen

namespace zefgen {

namespace {

// Buffered text output to a file.
class Out {
public:
    explicit Out(const std::string& path) : file_(std::fopen(path.c_str(), "wb")), path_(path) {
        if (!file_)
            throw std::runtime_error("cannot write " + path);
        buffer_.reserve(kFlush + 4096);
    }
    ~Out() {
        if (file_)
            std::fclose(file_);
    }
    Out& operator<<(const std::string& text) {
        buffer_ += text;
        return Flush(false);
    }
    Out& operator<<(const char* text) {
        buffer_ += text;
        return Flush(false);
    }
    Out& operator<<(long long n) {
        buffer_ += std::to_string(n);
        return Flush(false);
    }
    // A multiple of 1/1000, in its shortest text.
    Out& Number(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", v);
        std::string t(text);
        while (t.back() == '0')
            t.pop_back();
        if (t.back() == '.')
            t.pop_back();
        buffer_ += t == "-0" ? "0" : t;
        return Flush(false);
    }
    Out& Triple(Random& r, int range) {
        *this << "[";
        Number(r.Coordinate(range)) << ",";
        Number(r.Coordinate(range)) << ",";
        return Number(r.Coordinate(range)) << "]";
    }
    std::uint64_t Written() const { return written_ + buffer_.size(); }
    void Close() {
        Flush(true);
        if (std::fclose(file_) != 0) {
            file_ = nullptr;
            throw std::runtime_error("cannot write " + path_);
        }
        file_ = nullptr;
    }

private:
    static constexpr std::size_t kFlush = 1 << 20;
    Out& Flush(bool always) {
        if (buffer_.size() >= kFlush || always) {
            if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
                throw std::runtime_error("cannot write " + path_);
            written_ += buffer_.size();
            buffer_.clear();
        }
        return *this;
    }
    std::FILE* file_;
    std::string path_;
    std::string buffer_;
    std::uint64_t written_ = 0;
};

} // namespace

LargePart GenerateLargePart(const std::string& path, const LargePartOptions& o) {
    if (o.bareFaceItems == 0 && o.bytes < 4096)
        throw std::invalid_argument("a large part has at least 4096 bytes");
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty())
        fs::create_directories(parent);
    LargePart part;
    Random r(o.seed);
    Out out(path);
    out << "#UGC:2 PART\n{\"format\":1,\"name\":\"LARGE\"";
    if (o.bareFaceItems != 0) {
        out << ",\"faceItems\":[";
        for (std::uint64_t i = 0; i < o.bareFaceItems; ++i)
            out << (i ? ",\n{\"id\":" : "\n{\"id\":") << static_cast<long long>(i) << "}";
        out << "]}\n";
        part.faceItems = o.bareFaceItems;
        part.bytes = out.Written();
        out.Close();
        return part;
    }
    // Each section fills its share of the bytes: parameters 2%, datums 10%,
    // the facet set 28%, face items 22%, edge items 16%, curves with their
    // curve items 12%, annotations with their elements 10%.
    const auto until = [&](double share) {
        return out.Written() + static_cast<std::uint64_t>(static_cast<double>(o.bytes) * share);
    };
    out << ",\"typeCode\":1,\"lengthUnit\":2,\"unitFactor\":0.001,"
           "\"tolerances\":{\"angular\":0.0001,\"linear\":0.00005},"
           "\"box\":{\"min\":[-50,-50,-50],\"max\":[50,50,50]},"
           "\"bodies\":[{\"id\":1,\"flag\":true}],\"solidBody\":1,\"attributes\":{\"2\":[";
    const std::uint64_t attributesEnd = until(0.02);
    for (long long i = 0; out.Written() < attributesEnd; ++i, ++part.attributes) {
        out << (i ? ",\n" : "\n") << "{\"name\":\"PARAM_" << i << "\",\"value\":";
        out.Number(r.Coordinate(1000)) << "}";
    }
    out << "]},\"datums\":{\"points\":[";
    const std::uint64_t datumEnd = until(0.10);
    const std::uint64_t pointsEnd = out.Written() + (datumEnd - out.Written()) / 3;
    long long id = 1000;
    for (long long i = 0; out.Written() < pointsEnd; ++i, ++part.datums) {
        out << (i ? ",\n" : "\n") << "{\"id\":" << id++ << ",\"point\":";
        out.Triple(r, 50) << "}";
    }
    out << "],\"axes\":[";
    const std::uint64_t axesEnd = out.Written() + (datumEnd - out.Written()) / 2;
    for (long long i = 0; out.Written() < axesEnd; ++i, ++part.datums) {
        out << (i ? ",\n" : "\n") << "{\"id\":" << id++ << ",\"line\":{\"start\":";
        out.Triple(r, 50) << ",\"end\":";
        out.Triple(r, 50) << "}}";
    }
    out << "],\"planes\":[";
    for (long long i = 0; out.Written() < datumEnd; ++i, ++part.datums) {
        static const char* const frames[] = {"\"zAxis\":[0,0,1],\"xAxis\":[1,0,0]",
                                             "\"zAxis\":[1,0,0],\"xAxis\":[0,1,0]",
                                             "\"zAxis\":[0,1,0],\"xAxis\":[0,0,1]"};
        out << (i ? ",\n" : "\n") << "{\"id\":" << id++ << ",\"csys\":{\"origin\":";
        out.Triple(r, 50) << "," << frames[i % 3] << "}}";
    }
    // A triangle strip: vertices first, then as many triangles as fit.
    out << "]},\"facetSets\":[{\"id\":1,\"vertices\":[";
    const std::uint64_t facetEnd = until(0.28);
    const std::uint64_t verticesEnd = out.Written() + (facetEnd - out.Written()) * 2 / 5;
    for (long long i = 0; out.Written() < verticesEnd || i < 3; ++i, ++part.facetVertices) {
        out << (i ? ",\n" : "\n") << "{\"point\":";
        out.Triple(r, 50) << "}";
    }
    out << "],\"facets\":[";
    for (long long i = 0; (out.Written() < facetEnd || i == 0) &&
                          static_cast<std::uint64_t>(i) + 2 < part.facetVertices;
         ++i, ++part.facets)
        out << (i ? ",\n" : "\n") << "{\"indices\":[" << i << "," << i + 1 << "," << i + 2
            << "],\"normal\":[0,0," << (i % 2 ? -1LL : 1LL) << "]}";
    // Face and edge items; one in eight with a general attribute.
    out << "]}],\"faceItems\":[";
    const std::uint64_t faceItemsEnd = until(0.22);
    for (long long i = 0; out.Written() < faceItemsEnd; ++i, ++part.faceItems) {
        out << (i ? ",\n" : "\n") << "{\"id\":" << i;
        if (i % 8 == 0)
            out << ",\"attributes\":{\"2\":[{\"name\":\"FINISH\",\"category\":0,\"value\":\"N"
                << i % 13 << "\"}]}";
        out << "}";
    }
    out << "],\"edgeItems\":[";
    const std::uint64_t edgeItemsEnd = until(0.16);
    for (long long i = 0; out.Written() < edgeItemsEnd; ++i, ++part.edgeItems) {
        out << (i ? ",\n" : "\n") << "{\"id\":" << i;
        if (i % 8 == 0)
            out << ",\"attributes\":{\"2\":[{\"name\":\"EDGE\",\"value\":" << i % 5 << "}]}";
        out << "}";
    }
    // Curves (lines, arcs and B-splines in turn) and one curve item for each.
    out << "],\"curves\":[";
    // What the lists written after them will take, so that the sections
    // end within their shares.
    const auto digits = [](long long n) {
        return static_cast<std::uint64_t>(std::to_string(n).size());
    };
    const std::uint64_t curvesEnd = until(0.12);
    std::uint64_t curveItemBytes = 0;
    for (long long i = 0; out.Written() + curveItemBytes < curvesEnd || i == 0;
         ++i, ++part.curves) {
        curveItemBytes += 19 + 2 * digits(i);
        out << (i ? ",\n" : "\n") << "{\"id\":" << i;
        switch (i % 3) {
        case 0:
            out << ",\"type\":\"line\",\"start\":";
            out.Triple(r, 50) << ",\"end\":";
            out.Triple(r, 50) << "}";
            break;
        case 1:
            out << ",\"type\":\"arc\",\"csys\":{\"origin\":";
            out.Triple(r, 50) << ",\"zAxis\":[0,0,1],\"xAxis\":[1,0,0]},\"radius\":";
            out.Number(r.Unit() * 10 + 1) << ",\"startParameter\":0,\"endParameter\":3.141}";
            break;
        default:
            out << ",\"type\":\"bspline\",\"degree\":3,\"knots\":[0,0,0,0,1,1,1,1],"
                   "\"weights\":[1,1,1,1],\"controlPoints\":[";
            for (int k = 0; k < 4; ++k)
                out.Triple(r, 50) << (k < 3 ? "," : "]}");
            break;
        }
    }
    out << "],\"curveItems\":[";
    for (std::uint64_t i = 0; i < part.curves; ++i)
        out << (i ? ",\n" : "\n") << "{\"id\":" << static_cast<long long>(i)
            << ",\"entity\":" << static_cast<long long>(i) << "}";
    // Notes of two lines, each shown by one element.
    out << "],\"annotations\":[";
    // The layer that closes the part takes about 75 bytes.
    const std::uint64_t annotationsEnd = o.bytes - std::min<std::uint64_t>(o.bytes, 75);
    std::uint64_t elementBytes = 0;
    for (long long i = 0; out.Written() + elementBytes < annotationsEnd || i == 0;
         ++i, ++part.annotations, elementBytes += 26 + digits(i))
        out << (i ? ",\n" : "\n") << "{\"id\":" << i << ",\"kind\":\"note\",\"name\":\"NOTE_" << i
            << "\",\"lines\":[\"Line one of " << i << "\",\"Ra " << i % 7 << ".2\"]}";
    out << "],\"annotationElements\":[";
    for (std::uint64_t i = 0; i < part.annotations; ++i)
        out << (i ? ",\n" : "\n") << "{\"type\":1,\"annotation\":" << static_cast<long long>(i)
            << "}";
    out << "],\"layers\":[{\"id\":50,\"name\":\"DATUMS\",\"items\":[{\"kind\":7,\"id\":" << id - 1
        << "}]}]}\n";
    part.bytes = out.Written();
    out.Close();
    return part;
}

} // namespace zefgen
