// Name resolution without regard to letter case.
#include "paths.h"

#include "text.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace granite {
namespace detail {

namespace {

std::string join(const std::string& base, const std::string& part) {
    // An empty base stands for the current folder, so "a" stays relative instead of becoming "/a".
    // A base of "/" gets no second slash.
    if (base.empty()) {
        return part;
    }
    return base.back() == '/' ? base + part : base + "/" + part;
}

bool exists(const std::string& path, bool wantDirectory) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    // Any error, such as a folder without access, counts as not existing. Without wantDirectory
    // both files and folders pass.
    if (ec || !fs::exists(st)) {
        return false;
    }
    return !wantDirectory || fs::is_directory(st);
}

std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms do not throw for file system errors: a folder that cannot be read gives
    // no names, and a failure midway keeps those read so far.
    fs::directory_iterator it(folder.empty() ? "." : folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    return names;
}

// Version of `entry` as "<part>.<n>", or 0.
long versionOf(const std::string& entry, const std::string& part) {
    // The length test comes first, so the character after the part can be read. "a.prt.12" for the
    // part "a.prt" leaves the suffix "12" and gives 12.
    if (entry.size() <= part.size() + 1 || entry[part.size()] != '.') {
        return 0;
    }
    const std::string suffix = entry.substr(part.size() + 1);
    // At most nine digits: 999999999 still fits a 32-bit long, so stol cannot overflow.
    if (!isVersionNumber(suffix) || suffix.size() > 9 ||
        !caselessEqualUtf8(entry.substr(0, part.size()), part)) {
        return 0;
    }
    return std::stol(suffix);
}

} // namespace

bool isVersionNumber(const std::string& text) {
    // A leading zero is refused, so "0" and "03" are not versions.
    if (text.empty() || text[0] < '1' || text[0] > '9') {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::string resolveName(const std::string& name) {
    std::string n = name;
    for (char& c : n) {
        if (c == '\\') {
            c = '/';
        }
    }
    std::vector<std::string> parts;
    for (std::size_t pos = 0; pos <= n.size();) {
        std::size_t end = n.find('/', pos);
        if (end == std::string::npos) {
            end = n.size();
        }
        // Empty pieces are dropped, so "a//b/" gives the parts "a" and "b".
        if (end > pos) {
            parts.push_back(n.substr(pos, end - pos));
        }
        pos = end + 1;
    }
    if (parts.empty()) {
        return {};
    }
    std::string base = n[0] == '/' ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        const bool last = i + 1 == parts.size();
        if (part == ".") {
            continue;
        }
        if (part == "..") {
            // Lexically, so that a file named through different folders is
            // one file of the session, read and loaded once.
            const std::size_t slash = base.find_last_of('/');
            const std::string lastPart = slash == std::string::npos ? base : base.substr(slash + 1);
            // Above the root there is nothing, so ".." stays at "/".
            if (base == "/") {
                continue;
            }
            // Nothing is left to strip from a relative name, so the step up is kept: "../.." grows
            // from "" in two rounds. Otherwise the last folder goes: "a/b" becomes "a", "/a"
            // becomes "/".
            if (lastPart.empty() || lastPart == "..") {
                base = join(base, part);
            } else {
                base = slash == std::string::npos ? "" : slash == 0 ? "/" : base.substr(0, slash);
            }
            if (last) {
                return {}; // a folder, not a file
            }
            continue;
        }
        // An exact match wins and saves reading the folder.
        if (exists(join(base, part), !last)) {
            base = join(base, part);
            continue;
        }
        std::string found;
        long bestVersion = 0;
        std::string bestVersioned;
        for (const std::string& entry : entriesOf(base)) {
            if (caselessEqualUtf8(entry, part)) {
                // Several entries may differ only in case; the smallest by byte order is taken, so
                // the result does not depend on the order in which the folder lists them.
                if ((found.empty() || entry < found) && exists(join(base, entry), !last)) {
                    found = entry;
                }
            } else if (last) {
                const long v = versionOf(entry, part);
                // Versions compare as numbers, so "a.prt.10" beats "a.prt.9".
                if (v > bestVersion && exists(join(base, entry), false)) {
                    bestVersion = v;
                    bestVersioned = entry;
                }
            }
        }
        // A versioned file is used only when no entry matches the plain name.
        if (found.empty()) {
            found = bestVersioned;
        }
        if (found.empty()) {
            return {};
        }
        base = join(base, found);
    }
    return base;
}

std::string fileNameOf(const std::string& path) {
    const std::size_t p = path.find_last_of("/\\");
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string folderOf(const std::string& path) {
    const std::size_t p = path.find_last_of("/\\");
    if (p == std::string::npos) {
        return ".";
    }
    // "/a.prt" lies in "/", which cutting at position 0 would turn into an empty string.
    return p == 0 ? "/" : path.substr(0, p);
}

std::string stemOf(const std::string& fileName) {
    std::string name = fileName;
    std::size_t dot = name.rfind('.');
    // The version goes first, so that the next dot found is the one before the extension.
    if (dot != std::string::npos && isVersionNumber(name.substr(dot + 1))) {
        name.erase(dot);
        dot = name.rfind('.');
    }
    // A dot at the very start is no extension: ".prt" stays whole.
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

} // namespace detail
} // namespace granite
