// Recognition of Pro/ENGINEER files by their first line, and the record of
// what the probe and the opening found.
#pragma once

#include "granite/granite.h"
#include "zef/strings.h"

#include <cstdint>

namespace ZEF {
namespace PROEUtil {

// File kinds, by the first line of the file.
enum FileKind : std::uint32_t {
    kFileKindG = 0,        // a part or assembly header in a ".g" file
    kFileKindNeutral = 1,  // "#UGC:2 NEUTRAL"
    kFileKindPart = 2,     // "#UGC:2 PART"
    kFileKindAssembly = 3, // "#UGC:2 ASSEMBLY"
    kFileKindInstance = 4, // "#UGC:2 INST_ASSEMBLY" or "#UGC:2 INST_PART"
    kFileKindNotRecognized = 5,
};

// Reads at most the first 1,023 bytes of the file and names its kind; sets
// `isAssembly` for assembly headers and neutral assemblies. Every problem
// (missing, unreadable, too short, unknown header) answers kFileKindNotRecognized.
std::uint32_t ProbeFileHeader(const UTF16String& path, bool& isAssembly);

} // namespace PROEUtil

// What the header probe and the opening of the producer's file found. Owned by
// the producer while its session is open; destroying it takes the model out
// of the toolkit session.
class PROEFileProbeRecord {
public:
    explicit PROEFileProbeRecord(const UTF16String& path);
    ~PROEFileProbeRecord();
    PROEFileProbeRecord(const PROEFileProbeRecord&) = delete;
    PROEFileProbeRecord& operator=(const PROEFileProbeRecord&) = delete;

    // New counted handles; may be empty.
    xrchandle<KWModel> ModelHandle() const { return model; }
    xrchandle<KProEComponent> ComponentHandle() const { return component; }
    UTF8String VersionText() const { return versionText; }

    bool isAssembly = false;
    bool instanceRoute = false;
    bool unsupported = false;
    std::uint32_t kind = PROEUtil::kFileKindNotRecognized;
    UTF16String path;
    UTF8String versionText;
    xrchandle<KWModel> model;
    xrchandle<KProEComponent> component;
};

} // namespace ZEF
