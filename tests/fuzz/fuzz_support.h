// Shared by the fuzz targets: one scratch folder per process, into which each
// input is written as files, and the checks after each whole pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zefhost {
struct DriverOptions;
}

namespace zeffuzz {

// The scratch folder (made on first use, removed at exit).
const std::string& ScratchDir();
// Writes the bytes to the named file in the scratch folder; answers its path.
std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size,
                       const std::string& prefix = std::string());
// Stops the run with a message: a finding.
[[noreturn]] void Finding(const std::string& what);

// Turns the toolkit's call log off: it only grows while fuzzing.
void QuietToolkit();
// Starts a fresh toolkit session and an empty scratch folder for the next
// input.
void BeginInput();
// Runs the whole host pass on `path`. A host exception is an outcome; a
// toolkit error is one only when it comes from a call after BeginProcess and
// the input injected a fault; anything else escaping is a finding, and so is
// a toolkit reference, a wrong release or a model left behind. Ends the
// toolkit session, so that all the input allocated is freed within it.
void RunPass(const std::string& path, zefhost::DriverOptions& options);

} // namespace zeffuzz
