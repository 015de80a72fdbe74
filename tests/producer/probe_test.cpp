// Recognition of files by their first line.
#include "producer/probe.h"
#include "support/model_dir.h"
#include "zef_proe/producer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ZEF::PROEUtil::ProbeFileHeader;
namespace K = ZEF::PROEUtil;

// One row of the table: a file to create, and the kind and assembly flag that probing it must
// give. The last two members have defaults, so rows for ordinary files can omit them.
struct ProbeCase {
    const char* label;
    std::string name;    // file name in the test folder; empty: use `path` as is
    std::string content; // written unless `folder` or `missing`
    std::uint32_t kind;
    bool isAssembly;
    bool folder = false;
    bool missing = false;
};

std::string Filler(std::size_t n) {
    return std::string(n, 'x');
}

TEST(Probe, HeaderTable) {
    // The literal is split after \x7f because a hex escape would otherwise take in the E that
    // follows. The explicit length 16 keeps the zero bytes, at which the string would otherwise
    // end.
    const std::string binary("\x7f"
                             "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00",
                             16);
    // The header alone is 11 bytes and is refused; one more byte, newline or not, makes it a part.
    // A .g extension in either case decides the kind, while the assembly flag still follows the
    // header. The late neutral marker starts at offset 15 + 1010 = 1025, beyond the bytes
    // searched, so the flag stays false.
    const ProbeCase cases[] = {
        {"exactly the 11 header bytes", "a.prt", "#UGC:2 PART", K::kFileKindNotRecognized, false},
        {"part with newline", "a.prt", "#UGC:2 PART\n", K::kFileKindPart, false},
        {"part header continues", "a.prt", "#UGC:2 PARTX and more", K::kFileKindPart, false},
        {"part in a .g file", "a.g", "#UGC:2 PART\n{}", K::kFileKindG, false},
        {"part in a .G file", "a.G", "#UGC:2 PART\n{}", K::kFileKindG, false},
        {"assembly", "a.asm", "#UGC:2 ASSEMBLY\n{}", K::kFileKindAssembly, true},
        {"assembly in a .g file", "a.g", "#UGC:2 ASSEMBLY\n{}", K::kFileKindG, true},
        {"versioned part", "a.prt.3", "#UGC:2 PART\n{}", K::kFileKindPart, false},
        {"neutral part", "a.neu", "#UGC:2 NEUTRAL\n{}", K::kFileKindNeutral, false},
        {"neutral assembly", "a.neu", "#UGC:2 NEUTRAL\n0 Neutral_assem ->\n{}", K::kFileKindNeutral,
         true},
        {"neutral marker after byte 1023", "a.neu",
         "#UGC:2 NEUTRAL\n" + Filler(1010) + "0 Neutral_assem ->\n", K::kFileKindNeutral, false},
        {"neutral marker after a zero byte", "a.neu",
         std::string("#UGC:2 NEUTRAL\n\0", 16) + "0 Neutral_assem ->\n", K::kFileKindNeutral,
         false},
        {"assembly instance", "a.xas", "#UGC:2 INST_ASSEMBLY\n{}", K::kFileKindInstance, true},
        {"part instance", "a.xpr", "#UGC:2 INST_PART\n{}", K::kFileKindInstance, false},
        {"other header", "a.prt", "#UGC:3 PART and more\n", K::kFileKindNotRecognized, false},
        {"binary file", "a.prt", binary, K::kFileKindNotRecognized, false},
        {"empty file", "a.prt", "", K::kFileKindNotRecognized, false},
        {"a folder", "dir.prt", "", K::kFileKindNotRecognized, false, true},
        {"a missing file", "missing.prt", "", K::kFileKindNotRecognized, false, false, true},
    };
    // Owns the folder that the cases are written to, so it must outlive the loop.
    const zeftest::ModelDir dir;
    int n = 0;
    for (const auto& c : cases) {
        // Each case in a folder of its own, so that names may repeat.
        const std::string name = std::to_string(n++) + "/" + c.name;
        std::string path;
        if (c.folder)
            path = dir.MakeFolder(name);
        else if (c.missing)
            path = dir.Join(name);
        else
            path = dir.Write(name, c.content);
        bool isAssembly = !c.isAssembly; // the probe must set it either way
        const auto path16 = ZEF::UTF16String::FromUTF8(path);
        // These are non-fatal checks, so a failing row does not hide later ones; the label tells
        // which row failed. Folders and missing files must give a plain result as well, with the
        // flag set to false.
        EXPECT_EQ(ProbeFileHeader(path16, isAssembly), c.kind) << c.label;
        EXPECT_EQ(isAssembly, c.isAssembly) << c.label;
        // The producer's public check must agree with the probe: any kind other than not
        // recognized counts as recognized.
        EXPECT_EQ(ZEF::PROEProducer::IsFileRecognized(path16), c.kind != K::kFileKindNotRecognized)
            << c.label;
    }
}

} // namespace
