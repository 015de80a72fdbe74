// The whole host pass on a fixed assembly whose component files are arbitrary
// bytes: a part used twice and a sub-assembly that may name the part again.
// Every outcome is a finished pass or a host exception, and no toolkit object
// or reference is left behind.
#include "fuzz_support.h"
#include "model_mutator.h"

#include "host_driver/host_driver.h"

#include <cstring>
#include <string>

namespace {
const char kTop[] = "#UGC:2 ASSEMBLY\n"
                    "{\"name\": \"TOP\", \"components\": [\n"
                    " {\"id\": 1, \"name\": \"P\", \"fileName\": \"p.prt\"},\n"
                    " {\"id\": 2, \"name\": \"S\", \"fileName\": \"s.asm\"},\n"
                    " {\"id\": 3, \"name\": \"P\", \"fileName\": \"p.prt\",\n"
                    "  \"placement\": [1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1]}]}\n";
// Splits the part's bytes from the sub-assembly's.
const char kSeparator[] = "\n@@\n";
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zeffuzz::QuietToolkit();
    return 0;
}

// Inputs are mutated as models: the part's or the sub-assembly's file.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned seed) {
    return zeffuzz::MutateModelInput(data, size, maxSize, seed, zeffuzz::MutatorLayout{kSeparator});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // Bit 0: the component files get their headers here (else the bytes
    // carry their own); bits 4 and 5: the producer options.
    const std::uint8_t selector = data[0];
    const char* body = reinterpret_cast<const char*>(data + 1);
    const std::string rest(body, size - 1);
    std::size_t cut = rest.find(kSeparator);
    const std::string part = rest.substr(0, cut);
    const std::string sub =
        cut == std::string::npos ? std::string() : rest.substr(cut + std::strlen(kSeparator));
    const bool headers = (selector & 0x01) != 0;

    zeffuzz::BeginInput();
    zeffuzz::WriteInput("p.prt", reinterpret_cast<const std::uint8_t*>(part.data()), part.size(),
                        headers ? "#UGC:2 PART\n" : "");
    zeffuzz::WriteInput("s.asm", reinterpret_cast<const std::uint8_t*>(sub.data()), sub.size(),
                        headers ? "#UGC:2 ASSEMBLY\n" : "");
    const std::string top = zeffuzz::WriteInput(
        "top.asm", reinterpret_cast<const std::uint8_t*>(kTop), sizeof kTop - 1);

    zefhost::DriverOptions options;
    options.produceFileForComponent = (selector & 0x10) != 0;
    options.produceRefFileInfo = (selector & 0x20) != 0;
    zeffuzz::RunPass(top, options);
    return 0;
}
