// A temporary folder for the model files of one test, removed afterwards.
#pragma once

#include <string>

namespace zeftest {

class ModelDir {
public:
    ModelDir();
    ~ModelDir();
    ModelDir(const ModelDir&) = delete;
    ModelDir& operator=(const ModelDir&) = delete;

    const std::string& Path() const { return path_; }
    // Writes `content` to the file `name` in the folder; answers its full path.
    std::string Write(const std::string& name, const std::string& content) const;
    // A model file: the header line, then the JSON body.
    std::string WriteModel(const std::string& name, const std::string& header,
                           const std::string& json) const;
    std::string MakeFolder(const std::string& name) const;
    std::string Join(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace zeftest
