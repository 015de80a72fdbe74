#include "producer/versioned_names.h"

#include "zef/util.h"

#include <algorithm>
#include <vector>

namespace ZEF {
namespace PROEUtil {

namespace {
// The text after the last "." (the whole text without one).
UTF16String AfterLastDot(const UTF16String& text) {
    const std::size_t dot = text.rfind(u'.');
    return dot == UTF16String::npos ? text : UTF16String(text.substr(dot + 1));
}

std::size_t LastSeparator(const UTF16String& path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (StringUtil::IsSeparator(path[i - 1]))
            return i - 1;
    return UTF16String::npos;
}
} // namespace

bool IsVersionNumber(const UTF8String& text) {
    if (text.empty())
        return true;
    if (text[0] < '1' || text[0] > '9')
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

void SplitComponentPath(const UTF16String& path, UTF16String& folder, UTF16String& fileName) {
    fileName = path;
    if (IsVersionNumber(UTF8String(AfterLastDot(path))))
        fileName = StringUtil::ExtractFileNameNoExtension(fileName);
    fileName = StringUtil::ExtractFileName(fileName);

    // Both separators count, as on Windows. A path without a folder keeps an
    // empty folder, so that folder + name still names the same file rather
    // than one in the root folder.
    const std::size_t sep = LastSeparator(path);
    if (sep == UTF16String::npos) {
        folder.clear();
        return;
    }
    folder = path.substr(0, sep);
    folder += Environment::kFolderSeparator;
}

std::int32_t FileNameVersion(const UTF16String& fileName) {
    const std::size_t dot = fileName.rfind(u'.');
    if (dot != UTF16String::npos) {
        const UTF16String ending(fileName.substr(dot));
        if (ending.Compare(u".prt") == 0 || ending.Compare(u".asm") == 0)
            return 0;
    }
    const UTF16String last = AfterLastDot(fileName);
    if (!IsVersionNumber(UTF8String(last)))
        return 0;
    std::int32_t version = 0;
    if (!StringUtil::ToInt(last, version, 10))
        return 0;
    return version;
}

UTF16String FindLatestVersionFile(const UTF16String& basePath) {
    const std::size_t sep = LastSeparator(basePath);
    const UTF16String folder =
        sep == UTF16String::npos ? UTF16String() : UTF16String(basePath.substr(0, sep));
    const UTF16String baseName =
        sep == UTF16String::npos ? basePath : UTF16String(basePath.substr(sep + 1));
    if (baseName.empty())
        return basePath;

    // The listing matches without regard to case, as the file system of the
    // toolkit's home platform does; a candidate must be the base name, ".",
    // and a version number, nothing else. Names are taken in sorted order so
    // that the answer does not depend on the order of the listing.
    std::vector<UTF16String> names = IOUtil::FindFiles(folder, baseName);
    std::sort(names.begin(), names.end());
    std::int32_t best = 0;
    UTF16String bestName, plainName;
    for (const UTF16String& name : names) {
        if (name.size() == baseName.size()) {
            if (plainName.empty() || name == baseName)
                plainName = name;
            continue;
        }
        if (name[baseName.size()] != u'.')
            continue;
        const UTF16String suffix(name.substr(baseName.size() + 1));
        if (suffix.empty() || !IsVersionNumber(UTF8String(suffix)))
            continue;
        const std::int32_t version = FileNameVersion(name);
        if (version > best) {
            best = version;
            bestName = name;
        }
    }
    const UTF16String prefix(basePath.substr(0, sep == UTF16String::npos ? 0 : sep + 1));
    if (best != 0)
        return prefix + bestName;
    // Without a numbered version, the plain file as it is spelt on disk, so
    // that a status check of the answer finds it.
    if (!plainName.empty() && plainName != baseName)
        return prefix + plainName;
    return basePath;
}

} // namespace PROEUtil
} // namespace ZEF
