// The description of a model, as read from a model file (see
// docs/model-format.md): what the session builds toolkit objects from.
#pragma once

#include "granite/stub.h"
#include "granite/xstring.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace granite {
namespace detail {

// The kind named by the first header line.
enum class HeaderKind { Part, Assembly, Neutral, InstAssembly, InstPart };
enum class ModelClass { Part, Assembly, ProEAssembly };

struct AttributeDesc {
    bool null = false;   // an empty item in the list
    bool general = true; // KGeneralAttribute; otherwise a plain KAttribute
    xstring name;
    bool hasDescriptor = true;
    std::int32_t category = 1;
    xany value;
};

struct ComponentDesc {
    xstring name;
    xstring fileName;
    std::string fileNameUtf8;
    std::int32_t state = 2; // tracker state when the model cannot be had
};

struct TrackerEntryDesc {
    bool null = false;
    bool hasNames = true;
    std::vector<xstring> names;
    std::int32_t state = 2;
};

struct ModelDesc {
    std::string path;     // resolved path
    std::string fileName; // name on disk
    std::string stem;     // fileName without version suffix and extension
    HeaderKind kind = HeaderKind::Part;
    std::vector<std::string> headerLines;

    xstring name;
    std::int32_t typeCode = 1;
    ModelClass modelClass = ModelClass::Part;
    std::uint32_t lengthUnit = 0;
    std::uint32_t massUnit = 0;
    double unitFactor = 1.0;
    xstring headerText;
    std::int32_t nameStatus = 0;
    std::map<std::int32_t, std::vector<AttributeDesc>> attributes;
    std::vector<ComponentDesc> components;
    std::vector<TrackerEntryDesc> tracker;
    xstring instanceName; // the component of a part instance file
    xstring instanceFileName;
    std::vector<gstub::Fault> faults;
    std::vector<gstub::None> none;

    bool isAssembly() const { return modelClass != ModelClass::Part; }
};

struct ReadResult {
    std::shared_ptr<const ModelDesc> desc; // null when refused
    std::string error;                     // why it was refused
};

ReadResult readModelFile(const std::string& path);
// Parses the contents of a model file; `path` gives the file name defaults.
ReadResult parseModelFile(const std::string& contents, const std::string& path);

// The none switch of a model-file name; false when the name is unknown.
bool noneFromName(const std::string& name, gstub::None& out);
const char* noneName(gstub::None what);

} // namespace detail
} // namespace granite
