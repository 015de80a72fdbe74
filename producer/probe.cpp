/*
 * Names a file's kind from its opening bytes without using the toolkit, and ends the life of the
 * probe record. The extension matters only for part and assembly headers, where it separates G
 * files from the rest.
 */
#include "producer/probe.h"

#include "producer/model_open.h"
#include "zef/util.h"

#include <cstring>

namespace ZEF {
namespace PROEUtil {

namespace {
constexpr std::size_t kProbeBufferSize = 1024;
constexpr std::size_t kMinimumHeaderBytes = 12;

bool HasGExtension(const UTF16String& path) {
    return StringUtil::ExtractExtension(path).ToLower() == u".g";
}
} // namespace

std::uint32_t ProbeFileHeader(const UTF16String& path, bool& isAssembly) {
    isAssembly = false;
    if (!IOUtil::IsFileExisted(path))
        return kFileKindNotRecognized;
    FilePtr file(UTF8String(path), "r");
    if (!file)
        return kFileKindNotRecognized;

    // Reading one byte less than the zero-filled buffer holds keeps the last byte zero, which the
    // string search below relies on.
    char buffer[kProbeBufferSize] = {};
    const std::size_t read = std::fread(buffer, 1, kProbeBufferSize - 1, file.Get());
    // Longer headers need no length check of their own: a file holding just "#UGC:2 ASSEM" passes
    // with 12 bytes, then fails the comparison at the zero that follows.
    if (read < kMinimumHeaderBytes)
        return kFileKindNotRecognized;

    // Only the length of each header is compared: the first line may go on.
    if (std::strncmp(buffer, "#UGC:2 PART", 11) == 0)
        return HasGExtension(path) ? kFileKindG : kFileKindPart;
    if (std::strncmp(buffer, "#UGC:2 ASSEMBLY", 15) == 0) {
        isAssembly = true;
        return HasGExtension(path) ? kFileKindG : kFileKindAssembly;
    }
    if (std::strncmp(buffer, "#UGC:2 NEUTRAL", 14) == 0) {
        // The buffer is always terminated; the search stops at the first zero byte.
        isAssembly = std::strstr(buffer, "0 Neutral_assem ->") != nullptr;
        return kFileKindNeutral;
    }
    if (std::strncmp(buffer, "#UGC:2 INST_ASSEMBLY", 20) == 0) {
        isAssembly = true;
        return kFileKindInstance;
    }
    if (std::strncmp(buffer, "#UGC:2 INST_PART", 16) == 0)
        return kFileKindInstance;
    return kFileKindNotRecognized;
}

} // namespace PROEUtil

PROEFileProbeRecord::PROEFileProbeRecord(const UTF16String& p) : path(p) {}

PROEFileProbeRecord::~PROEFileProbeRecord() {
    // Must come before the releases, since it needs the record's model to remove it from the
    // session.
    PROEUtil::ReleaseModelFromSession(*this);
    component.release();
    model.release();
}

} // namespace ZEF
