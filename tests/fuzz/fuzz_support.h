// Shared by the fuzz targets: one scratch folder per process, into which each
// input is written as a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zeffuzz {

// The scratch folder (made on first use, removed at exit).
const std::string& ScratchDir();
// Writes the bytes to the named file in the scratch folder; answers its path.
std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size,
                       const std::string& prefix = std::string());
// Stops the run with a message: a finding.
[[noreturn]] void Finding(const std::string& what);

} // namespace zeffuzz
