#include "fuzz_support.h"

#include "granite/errors.h"
#include "granite/stub.h"
#include "host_driver/host_driver.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zeffuzz {

namespace {
struct Scratch {
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zeffuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            Finding("cannot make a scratch folder");
        path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};
} // namespace

const std::string& ScratchDir() {
    static Scratch scratch;
    return scratch.path;
}

std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size,
                       const std::string& prefix) {
    const std::string path = ScratchDir() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << prefix;
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

void Finding(const std::string& what) {
    std::fprintf(stderr, "FINDING: %s\n", what.c_str());
    std::abort();
}

void QuietToolkit() {
    gstub::SetCallLogEnabled(false);
}

void BeginInput() {
    gstub::Reset();
    // Files of earlier inputs go, so that each input stands alone and a
    // finding comes back from its own bytes.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ScratchDir(), ec))
        std::filesystem::remove_all(entry.path(), ec);
}

void RunPass(const std::string& path, zefhost::DriverOptions& options) {
    bool begun = false;
    options.afterBegin = [&begun] { begun = true; };
    try {
        // Host exceptions are caught by the driver and are outcomes.
        (void)zefhost::Run(path, options);
    } catch (xthrowable* error) {
        // A getter of a built object may let a toolkit error pass; only an
        // error the input asked for is an outcome.
        const bool injected = gstub::GetCounters().faultsRaised > 0;
        xrcunirelease(error);
        if (!begun)
            Finding("a toolkit error came out of BeginProcess");
        if (!injected)
            Finding("a toolkit error that no input injected reached the host");
    }

    const gstub::Counters c = gstub::GetCounters();
    if (c.callerReferences != 0)
        Finding("toolkit references held after the pass");
    if (c.badReleases != 0 || c.badAttaches != 0)
        Finding("toolkit object released or attached wrongly");
    // An editor whose closing the input made fail stays open.
    if ((c.modelEditorsOpen != 0 || c.modelEditorsUnclosed != 0) && c.faultsRaised == 0)
        Finding("a model editor was left open");
    // Removing the model asks the toolkit for its session and the model's
    // name; when an injected fault makes that fail, or the input switched
    // the session off ("none": ["session"]), the session keeps the model
    // until it ends. Otherwise a model left behind is a finding.
    if (!gstub::SessionModels().empty() && c.faultsRaised == 0 &&
        !gstub::IsNone(gstub::None::Session))
        Finding("a model stayed in the toolkit session");
    // Ending the session here frees within this input all it allocated, so
    // libFuzzer runs its (costly) leak check only on inputs that did leak.
    gstub::Reset();
}

} // namespace zeffuzz
