// proe-modelgen: writes a synthetic assembly tree of model files.
#include "model_gen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

namespace {

// Turns command-line arguments into a call of the model generator and reports what was written.
// main collects the tree options and the large-part options side by side in one pass over argv,
// then calls Generate, or GenerateLargePart when a one-file flag was seen. ReadInt parses the
// numbers, and Usage prints the help text to the stream it is given. Standard output carries only
// the path of the result, so a script can capture it, while summaries and errors go to standard
// error. The exit code is 0 on success, 2 for bad arguments or options and 1 when generation
// fails.
void Usage(std::FILE* to) {
    std::fprintf(to, "usage: proe-modelgen [--depth N] [--breadth N] [--parts N] [--per-folder N]\n"
                     "                     [--seed N] [--faces N] [--mix P,C,K,T,B,F]\n"
                     "                     [--convert-every N] [--item-bodies N] [--item-faces N]\n"
                     "                     [--curves N] [--points N] [--axes N] [--planes N]\n"
                     "                     [--triangles N] [--notes N] [--dimensions N]\n"
                     "                     [--frames N] [--no-layer] [--no-note]\n"
                     "                     [--no-tolerances] FOLDER\n"
                     "       proe-modelgen --large-part BYTES [--seed N] FILE\n"
                     "       proe-modelgen --face-items N FILE\n"
                     "Writes an assembly tree of DEPTH levels, BREADTH components each, over\n"
                     "PARTS distinct parts, and prints the root assembly's path (and on\n"
                     "standard error the mix written); or one part file of about BYTES bytes\n"
                     "of parameters, datums, a facet set, face and edge items, curves and\n"
                     "notes; or one part file of N bare face items. --mix gives the\n"
                     "percentages of planes, cylinders, cones, tori, B-splines and B-spline\n"
                     "forms among a body's bands (they add up to 100).\n");
}

// Succeeds only if the whole text is one decimal number: "12" passes, "12x" and "" fail. Leading
// blanks and a sign are accepted, and a number beyond long long is clamped, not refused, so
// callers check the range. `value` is overwritten even on failure.
bool ReadInt(const char* text, long long& value) {
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0';
}

} // namespace

int main(int argc, char** argv) {
    zefgen::GeneratorOptions o;
    zefgen::LargePartOptions large;
    bool onePart = false;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Acts as soon as it is reached, so a bad argument before it still ends in exit code 2.
        if (arg == "--help") {
            Usage(stdout);
            return 0;
        }
        if (arg == "--no-note") {
            o.note = false;
            continue;
        }
        // Drops both dimensions and tolerance frames, whatever --dimensions and --frames say.
        if (arg == "--no-tolerances") {
            o.tolerances = false;
            continue;
        }
        if (arg == "--no-layer") {
            o.layer = false;
            continue;
        }
        // Options that take a count, each tied to the field it sets. A new one needs only a row
        // here and a line in Usage.
        struct Flag {
            const char* name;
            int* target;
        } const flags[] = {{"--depth", &o.depth},
                           {"--breadth", &o.breadth},
                           {"--parts", &o.parts},
                           {"--per-folder", &o.filesPerFolder},
                           {"--points", &o.datumPoints},
                           {"--axes", &o.datumAxes},
                           {"--planes", &o.datumPlanes},
                           {"--triangles", &o.meshTriangles},
                           {"--faces", &o.facesPerBody},
                           {"--convert-every", &o.convertEvery},
                           {"--item-bodies", &o.itemBodies},
                           {"--item-faces", &o.itemBodyFaces},
                           {"--curves", &o.datumCurves},
                           {"--notes", &o.notes},
                           {"--dimensions", &o.dimensions},
                           {"--frames", &o.toleranceFrames}};
        bool matched = false;
        long long value = 0;
        for (const Flag& f : flags) {
            if (arg != f.name)
                continue;
            // `++i` consumes the value, so the outer loop does not see it as an argument. The
            // upper bound keeps the cast to int lossless. Tighter limits are left to Generate:
            // "--faces 5" passes here and is refused there.
            if (i + 1 >= argc || !ReadInt(argv[++i], value) || value < 0 || value > 1000000000) {
                Usage(stderr);
                return 2;
            }
            *f.target = static_cast<int>(value);
            matched = true;
        }
        if (!matched && arg == "--mix") {
            // The order must match P,C,K,T,B,F in the usage text, since shares are assigned by
            // position.
            int* const shares[] = {&o.mix.plane, &o.mix.cylinder, &o.mix.cone,
                                   &o.mix.torus, &o.mix.bspline,  &o.mix.form};
            // A missing value becomes an empty text, which fails at the first comma search below.
            std::string text = i + 1 < argc ? argv[++i] : "";
            std::size_t at = 0;
            for (int k = 0; k < 6; ++k) {
                // The last share takes the rest of the text, so a seventh value leaves a comma in
                // it and ReadInt refuses it. For "40,20,10,10,10,10" the first comma is at 2, the
                // share is "40" and the next starts at 3. The sum of 100 is checked by Generate.
                const std::size_t comma = k < 5 ? text.find(',', at) : text.size();
                if (comma == std::string::npos ||
                    !ReadInt(text.substr(at, comma - at).c_str(), value) || value < 0 ||
                    value > 100) {
                    Usage(stderr);
                    return 2;
                }
                *shares[k] = static_cast<int>(value);
                at = comma + 1;
            }
            matched = true;
        }
        if (!matched && arg == "--seed") {
            if (i + 1 >= argc || !ReadInt(argv[++i], value)) {
                Usage(stderr);
                return 2;
            }
            // A negative seed wraps to a large unsigned one, -1 becoming 2^64 - 1.
            o.seed = static_cast<std::uint64_t>(value);
            // Both option sets get the seed, so --seed may stand before or after --large-part.
            large.seed = o.seed;
            matched = true;
        }
        if (!matched && (arg == "--large-part" || arg == "--face-items")) {
            // Zero is refused because GenerateLargePart reads a bareFaceItems of 0 as a request
            // for a part sized by bytes.
            if (i + 1 >= argc || !ReadInt(argv[++i], value) || value < 1) {
                Usage(stderr);
                return 2;
            }
            (arg == "--large-part" ? large.bytes : large.bareFaceItems) =
                static_cast<std::uint64_t>(value);
            onePart = true;
            matched = true;
        }
        if (matched)
            continue;
        // Unknown options end up here through the leading dash, as does a second path. A path that
        // starts with a dash has to be written as "./-name".
        if (!folder.empty() || arg.empty() || arg[0] == '-') {
            Usage(stderr);
            return 2;
        }
        folder = arg;
    }
    if (folder.empty()) {
        Usage(stderr);
        return 2;
    }
    try {
        // In this mode `folder` holds the path of the file to write, and the tree options are
        // ignored unchecked.
        if (onePart) {
            const zefgen::LargePart p = zefgen::GenerateLargePart(folder, large);
            std::printf("%s\n", folder.c_str());
            std::fprintf(stderr,
                         "%llu bytes: %llu face items, %llu edge items, %llu datums, %llu facet "
                         "vertices, %llu facets, %llu parameters, %llu curves, %llu "
                         "annotations\n",
                         static_cast<unsigned long long>(p.bytes),
                         static_cast<unsigned long long>(p.faceItems),
                         static_cast<unsigned long long>(p.edgeItems),
                         static_cast<unsigned long long>(p.datums),
                         static_cast<unsigned long long>(p.facetVertices),
                         static_cast<unsigned long long>(p.facets),
                         static_cast<unsigned long long>(p.attributes),
                         static_cast<unsigned long long>(p.curves),
                         static_cast<unsigned long long>(p.annotations));
            return 0;
        }
        const zefgen::GeneratedModel m = zefgen::Generate(folder, o);
        std::printf("%s\n", m.rootPath.c_str());
        std::fprintf(stderr, "%d assemblies, %d parts, %d components, %d folders\n", m.assemblies,
                     m.parts, m.components, m.folders);
        std::fprintf(stderr, "%s\n", zefgen::Describe(m.report).c_str());
        for (const std::string& what : m.notProduced)
            std::fprintf(stderr, "not produced yet: %s\n", what.c_str());
    } catch (const std::invalid_argument& e) {
        // This handler must precede the one for std::exception, its base class, or refused options
        // would exit with 1 instead of 2.
        std::fprintf(stderr, "proe-modelgen: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        // Files written before the failure stay on disk.
        std::fprintf(stderr, "proe-modelgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
