#include "model_gen.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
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

// The curve of a block's edge from `a` to `b`: a line, or for the first
// edge a degree-1 B-spline, or for the fifth a curve of type 9 whose geometry
// is the edge's own B-spline form (`form`).
json EdgeCurve(int id, const double (&a)[3], const double (&b)[3], bool spline, bool fromEdge) {
    const json start = json::array({a[0], a[1], a[2]}), end = json::array({b[0], b[1], b[2]});
    if (spline)
        return {{"id", id},
                {"type", "bspline"},
                {"degree", 1},
                {"knots", json::array({0, 0, 1, 1})},
                {"controlPoints", json::array({start, end})}};
    if (fromEdge)
        return {{"id", id}, {"type", "other"}, {"typeCode", 9}};
    return {{"id", id}, {"type", "line"}, {"start", start}, {"end", end}};
}

// A block with a through hole along z whose wall is in two halves, as
// samples/block.prt, of its own size and place: 8 faces, 10 loops, 18 edges
// and 12 vertices. Each edge runs along the loop of the face on its side 0;
// the top face derives from face items 201 and 202. Each edge runs along a
// curve of `curves` (its number plus 100): lines, the four half-circles of
// the hole as arcs, edge 21 a B-spline and edge 25 a curve of type 9.
json BlockBody(Random& r, json& curves) {
    const double x0 = r.Coordinate(50), y0 = r.Coordinate(50), z0 = r.Coordinate(50);
    // Sizes in whole millimetres, the hole's radius a quarter of the
    // smaller side, so that every coordinate is a short exact text.
    const double w = 20 + static_cast<double>(r.Below(41));
    const double d = 16 + static_cast<double>(r.Below(30));
    const double h = 5 + static_cast<double>(r.Below(16));
    const double radius = std::min(w, d) / 4;
    const double cx = x0 + w / 2, cy = y0 + d / 2;
    const double corners[8][3] = {
        {x0, y0, z0},     {x0 + w, y0, z0},     {x0 + w, y0 + d, z0},     {x0, y0 + d, z0},
        {x0, y0, z0 + h}, {x0 + w, y0, z0 + h}, {x0 + w, y0 + d, z0 + h}, {x0, y0 + d, z0 + h}};
    json vertices = json::array();
    for (int i = 0; i < 8; ++i)
        vertices.push_back(
            {{"id", i + 1}, {"point", json::array({corners[i][0], corners[i][1], corners[i][2]})}});
    const double seams[4][3] = {{cx - radius, cy, z0},
                                {cx + radius, cy, z0},
                                {cx - radius, cy, z0 + h},
                                {cx + radius, cy, z0 + h}};
    for (int i = 0; i < 4; ++i)
        vertices.push_back(
            {{"id", i + 9}, {"point", json::array({seams[i][0], seams[i][1], seams[i][2]})}});
    // Edge id, the faces on its sides 0 and 1, its start and end vertex.
    static const int kEdges[18][5] = {
        {21, 13, 11, 1, 2},   {22, 14, 11, 2, 3},   {23, 15, 11, 3, 4},  {24, 16, 11, 4, 1},
        {25, 12, 13, 5, 6},   {26, 12, 14, 6, 7},   {27, 12, 15, 7, 8},  {28, 12, 16, 8, 5},
        {29, 16, 13, 1, 5},   {30, 13, 14, 2, 6},   {31, 14, 15, 3, 7},  {32, 15, 16, 4, 8},
        {33, 17, 12, 11, 12}, {34, 18, 12, 12, 11}, {35, 11, 17, 9, 10}, {36, 11, 18, 10, 9},
        {37, 17, 18, 9, 11},  {38, 18, 17, 10, 12}};
    const auto point = [&](int vertex) -> const double(&)[3] {
        return vertex <= 8 ? corners[vertex - 1] : seams[vertex - 9];
    };
    json edges = json::array();
    curves = json::array();
    for (const auto& e : kEdges) {
        json edge = {{"id", e[0]},
                     {"faces", json::array({e[1], e[2]})},
                     {"vertices", json::array({e[3], e[4]})},
                     {"curve", e[0] + 100}};
        if (e[0] >= 33 && e[0] <= 36) {
            // The hole's half-circles: front halves (33, 35) from angle pi
            // to 2 pi, back halves from 0 to pi.
            const bool front = e[0] == 33 || e[0] == 35;
            const double z = e[0] <= 34 ? z0 + h : z0;
            curves.push_back({{"id", e[0] + 100},
                              {"type", "arc"},
                              {"radius", radius},
                              {"startParameter", front ? kPi : 0.0},
                              {"endParameter", front ? 2 * kPi : kPi},
                              {"csys",
                               {{"origin", json::array({cx, cy, z})},
                                {"zAxis", json::array({0, 0, 1})},
                                {"xAxis", json::array({1, 0, 0})}}}});
        } else {
            curves.push_back(
                EdgeCurve(e[0] + 100, point(e[3]), point(e[4]), e[0] == 21, e[0] == 25));
        }
        if (e[0] == 25) {
            const double(&a)[3] = point(e[3]);
            const double(&b)[3] = point(e[4]);
            edge["bsplineForm"] = {
                {"id", 1250},
                {"degree", 1},
                {"knots", json::array({0, 0, 1, 1})},
                {"controlPoints",
                 json::array({json::array({a[0], a[1], a[2]}), json::array({b[0], b[1], b[2]})})}};
        }
        edges.push_back(edge);
    }
    json faces = json::array({
        {{"id", 11}, {"loops", json::parse("[[24, 23, 22, 21], [35, 36]]")}},
        {{"id", 12},
         {"loops", json::parse("[[25, 26, 27, 28], [34, 33]]")},
         {"derivation", json::parse(R"([{"id": 201, "kind": 1}, {"id": 202, "kind": 1}])")}},
        {{"id", 13}, {"loops", json::parse("[[21, 30, 25, 29]]")}},
        {{"id", 14}, {"loops", json::parse("[[22, 31, 26, 30]]")}},
        {{"id", 15}, {"loops", json::parse("[[23, 32, 27, 31]]")}},
        {{"id", 16}, {"loops", json::parse("[[24, 29, 28, 32]]")}},
        {{"id", 17}, {"loops", json::parse("[[37, 33, 38, 35]]")}},
        {{"id", 18}, {"loops", json::parse("[[36, 38, 34, 37]]")}},
    });
    return {{"id", 1}, {"flag", true}, {"vertices", vertices}, {"faces", faces}, {"edges", edges}};
}

json PartModel(Random& r, const std::string& name, const GeneratorOptions& o) {
    json curves;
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
        {"bodies", json::array({BlockBody(r, curves)})},
        {"solidBody", 1},
        {"faceItems", json::array({{{"id", 201}}, {{"id", 202}}})},
        {"datums", datums}};
    model["curves"] = curves;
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
    if (o.note && o.datumPlanes > 0) {
        const json at = Point(r, 50);
        const json on = Point(r, 50);
        model["annotations"] = json::array(
            {{{"id", 1},
              {"kind", "note"},
              {"lines", json::array({"NOTE " + name})},
              {"references", json::array({{{"type", 8}, {"position", at}},
                                          {{"type", 7}, {"entity", 300}, {"position", on}}})},
              {"plane",
               {{"csys",
                 {{"origin", at},
                  {"zAxis", json::array({0, 1, 0})},
                  {"xAxis", json::array({1, 0, 0})}}},
                {"textAngle", 0}}}}});
        model["annotationElements"] =
            json::array({{{"type", 1}, {"sourceId", 1}, {"annotation", 1}}});
    }
    if (o.tolerances && o.datumPlanes > 0) {
        // A dimension from plane A (to plane B when there is one), and two
        // tolerances drawn in one frame: a flatness on plane A and, joined by
        // the group key, a parallelism to the datums A and B. Dimension and
        // frame lie on plane A.
        const bool two = o.datumPlanes > 1;
        const json onA = {{"entity", 300}, {"csys", planeFrames[0]}};
        json dimensionReferences =
            json::array({{{"type", 7}, {"entity", 300}, {"position", Point(r, 50)}}});
        if (two)
            dimensionReferences.push_back(
                {{"type", 7}, {"entity", 301}, {"position", Point(r, 50)}});
        json secondary = json::array();
        if (two)
            secondary.push_back({{"type", 7}, {"entity", 301}});
        json& annotations = model["annotations"];
        if (!annotations.is_array())
            annotations = json::array();
        annotations.push_back({{"id", 2},
                               {"kind", "dimension"},
                               {"name", "d"},
                               {"value", r.Coordinate(50)},
                               {"places", 2},
                               {"references", dimensionReferences},
                               {"plane", onA}});
        annotations.push_back(
            {{"id", 3},
             {"kind", "gtol"},
             {"attachment", 1},
             {"characteristic", 2},
             {"groupKey", 1},
             {"values", {{"0", {{"value", 0.05}, {"places", 2}}}}},
             {"references",
              json::array({{{"type", 7}, {"entity", 300}, {"position", Point(r, 50)}}})},
             {"plane", onA}});
        annotations.push_back(
            {{"id", 4},
             {"kind", "gtol"},
             {"attachment", 3},
             {"characteristic", 9},
             {"groupKey", 1},
             {"values", {{"0", {{"value", 0.1}, {"places", 2}}}}},
             {"datumRefs", json::array({json::array({{{"type", 7}, {"entity", 300}}}), secondary,
                                        json::array()})}});
        json& elements = model["annotationElements"];
        if (!elements.is_array())
            elements = json::array();
        elements.push_back({{"type", 5}, {"sourceId", 2}, {"annotation", 2}});
        elements.push_back({{"type", 3}, {"sourceId", 3}, {"annotation", 3}});
        elements.push_back({{"type", 3}, {"sourceId", 4}, {"annotation", 4}});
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

GeneratedModel Generate(const std::string& folder, const GeneratorOptions& o) {
    if (o.depth < 1 || o.breadth < 1 || o.parts < 1 || o.filesPerFolder < 1 || o.datumPoints < 0 ||
        o.datumAxes < 0 || o.datumPlanes < 0 || o.meshTriangles < 0)
        throw std::invalid_argument("generator options out of range");
    GeneratedModel out;
    out.notProduced = {"surfaces of faces"};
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
        writer.Write(file, "#UGC:2 PART", PartModel(random, name, o));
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
