// The whole host pass on arbitrary bytes after each of the five headers (and
// in ".g" files): every outcome is a finished pass or a host exception, and
// no toolkit object or reference is left behind.
#include "fuzz_support.h"
#include "model_mutator.h"

#include "host_driver/host_driver.h"

#include <string>

namespace {
struct Kind {
    const char* name;
    const char* header;
};
const Kind kKinds[] = {
    {"m.prt", "#UGC:2 PART\n"},      {"m.asm", "#UGC:2 ASSEMBLY\n"},
    {"m.neu", "#UGC:2 NEUTRAL\n"},   {"m.xas", "#UGC:2 INST_ASSEMBLY\n"},
    {"m.xpr", "#UGC:2 INST_PART\n"}, {"m.g", "#UGC:2 PART\n"},
    {"n.g", "#UGC:2 ASSEMBLY\n"},    {"n.neu", "#UGC:2 NEUTRAL\n0 Neutral_assem ->\n"},
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zeffuzz::QuietToolkit();
    return 0;
}

// Inputs are mutated as models; the selector byte is a field of its own.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned seed) {
    return zeffuzz::MutateModelInput(data, size, maxSize, seed, zeffuzz::MutatorLayout{});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const Kind& kind = kKinds[data[0] % (sizeof kKinds / sizeof kKinds[0])];
    zeffuzz::BeginInput();
    const std::string path = zeffuzz::WriteInput(kind.name, data + 1, size - 1, kind.header);

    zefhost::DriverOptions options;
    options.produceFileForComponent = (data[0] & 0x10) != 0;
    options.produceRefFileInfo = (data[0] & 0x20) != 0;
    if ((data[0] & 0x40) != 0)
        options.extensionDataTypeIds = {zefhost::ExtensionDataTypeId("semantic-pmi"),
                                        zefhost::ExtensionDataTypeId("visual-pmi")};
    zeffuzz::RunPass(path, options);
    return 0;
}
