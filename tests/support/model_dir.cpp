/*
 * Makes a uniquely named folder under the system's temporary directory and removes it with its
 * contents on destruction. Files go through Write, which first creates the folders on the way;
 * WriteModel just puts the header line ahead of the JSON.
 */
#include "support/model_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace zeftest {

ModelDir::ModelDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zefproe-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern holds the real path afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

ModelDir::~ModelDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ModelDir::Write(const std::string& name, const std::string& content) const {
    const std::string full = Join(name);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary);
    out << content;
    return full;
}

std::string ModelDir::WriteModel(const std::string& name, const std::string& header,
                                 const std::string& json) const {
    return Write(name, header + "\n" + json + "\n");
}

std::string ModelDir::MakeFolder(const std::string& name) const {
    const std::string full = Join(name);
    std::filesystem::create_directories(full);
    return full;
}

} // namespace zeftest
