// The header probe and IsFileRecognized on arbitrary bytes and file names:
// never a crash, and both agree.
#include "fuzz_support.h"

#include "producer/probe.h"
#include "zef_proe/producer.h"

#include <string>

namespace {
const char* const kNames[] = {"m.prt", "m.asm",   "m.g", "m.G",   "m.neu", "m.xpr",
                              "m.xas", "m.prt.3", "m",   "m.g.2", "M.PRT"};
} // namespace

// The first byte picks the file name and the rest becomes the content: 13 % 11 is 2, so "m.g". A
// single byte makes an empty file, which must pass the checks too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
    const std::string path = zeffuzz::WriteInput(name, data + 1, size - 1);
    const ZEF::UTF16String path16 = ZEF::UTF16String::FromUTF8(path);
    bool isAssembly = false;
    const std::uint32_t kind = ZEF::PROEUtil::ProbeFileHeader(path16, isAssembly);
    // Relies on kFileKindNotRecognized being the highest kind; a new kind numbered above it would
    // be reported here.
    if (kind > ZEF::PROEUtil::kFileKindNotRecognized)
        zeffuzz::Finding("kind out of range");
    if (ZEF::PROEProducer::IsFileRecognized(path16) !=
        (kind != ZEF::PROEUtil::kFileKindNotRecognized))
        zeffuzz::Finding("IsFileRecognized disagrees with the probe");
    // Catches a probe that sets the flag and then rejects the file.
    if (kind == ZEF::PROEUtil::kFileKindNotRecognized && isAssembly)
        zeffuzz::Finding("an unrecognised file is an assembly");
    return 0;
}
