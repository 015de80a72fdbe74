// Reading model files: the header lines, then a JSON description checked
// strictly. An unknown member, a value of the wrong type or a section that
// does not fit the model's class refuses the whole file, so that a misspelt
// fixture cannot pass for one that describes nothing.
#include "modeldesc.h"

#include "paths.h"
#include "text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <stdexcept>

using nlohmann::json;

namespace granite {
namespace detail {

namespace {

const char* const kNoneNames[] = {"session",    "workSession", "tracker",     "retrieveOptions",
                                  "modelFile",  "retrieval",   "baseSession", "importSettings",
                                  "translator", "component"};

struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void refuse(const std::string& where, const std::string& what) {
    throw Refusal(where + ": " + what);
}

std::string member(const std::string& where, const std::string& key) {
    return where.empty() ? key : where + "." + key;
}

std::string element(const std::string& where, std::size_t index) {
    return where + "[" + std::to_string(index) + "]";
}

void onlyMembers(const json& object, std::initializer_list<const char*> known,
                 const std::string& where) {
    if (!object.is_object()) {
        refuse(where, "an object is expected");
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        const bool ok =
            std::any_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; });
        if (!ok) {
            refuse(where.empty() ? "model" : where, "unknown member \"" + it.key() + "\"");
        }
    }
}

std::int32_t readInt32(const json& v, const std::string& where) {
    if (!v.is_number_integer()) {
        refuse(where, "an integer is expected");
    }
    if (v.is_number_unsigned()
            ? v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int32_t>::max())
            : (v.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
               v.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())) {
        refuse(where, "the integer is out of the 32-bit range");
    }
    return static_cast<std::int32_t>(v.get<std::int64_t>());
}

std::uint32_t readUint32(const json& v, const std::string& where) {
    if (!v.is_number_integer() || (!v.is_number_unsigned() && v.get<std::int64_t>() < 0) ||
        v.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
        refuse(where, "an unsigned 32-bit integer is expected");
    }
    return static_cast<std::uint32_t>(v.get<std::uint64_t>());
}

double readNumber(const json& v, const std::string& where) {
    if (!v.is_number()) {
        refuse(where, "a number is expected");
    }
    return v.get<double>();
}

bool readBool(const json& v, const std::string& where) {
    if (!v.is_boolean()) {
        refuse(where, "true or false is expected");
    }
    return v.get<bool>();
}

std::string readString(const json& v, const std::string& where) {
    if (!v.is_string()) {
        refuse(where, "a string is expected");
    }
    return v.get<std::string>();
}

// A text: "..." (both forms), null (no string object), or
// {"narrow": "...", "wide": "..."} with the forms given.
xstring readText(const json& v, const std::string& where) {
    if (v.is_null()) {
        return xstring();
    }
    if (v.is_string()) {
        return xstring(v.get<std::string>());
    }
    onlyMembers(v, {"narrow", "wide"}, where);
    const std::string narrow =
        v.contains("narrow") ? readString(v["narrow"], member(where, "narrow")) : "";
    const std::string wide = v.contains("wide") ? readString(v["wide"], member(where, "wide")) : "";
    return xstring::FromForms(narrow, utf8ToUtf16(wide));
}

// A value: integer (2), true/false (6), a number with a fraction or exponent
// (7), a text (8), null (0), or {"type": code, "value": ...}.
xany readValue(const json& v, const std::string& where) {
    if (v.is_null()) {
        return xany();
    }
    if (v.is_boolean()) {
        return xany::FromBool(v.get<bool>());
    }
    if (v.is_number_integer()) {
        return xany::FromInt32(readInt32(v, where));
    }
    if (v.is_number_float()) {
        return xany::FromDouble(v.get<double>());
    }
    if (v.is_string()) {
        return xany::FromText(xstring(v.get<std::string>()));
    }
    onlyMembers(v, {"type", "value"}, where);
    if (!v.contains("type")) {
        refuse(where, "\"type\" is missing");
    }
    const std::int32_t type = readInt32(v["type"], member(where, "type"));
    const bool hasValue = v.contains("value");
    const std::string at = member(where, "value");
    switch (type) {
    case xany::kInt32:
        return xany::FromInt32(hasValue ? readInt32(v["value"], at) : 0);
    case xany::kBool:
        return xany::FromBool(hasValue && readBool(v["value"], at));
    case xany::kDouble:
        return xany::FromDouble(hasValue ? readNumber(v["value"], at) : 0.0);
    case xany::kText:
        return xany::FromText(hasValue ? readText(v["value"], at) : xstring());
    default:
        if (hasValue) {
            refuse(at, "a value of type " + std::to_string(type) + " cannot be given");
        }
        return xany::OfType(type);
    }
}

AttributeDesc readAttribute(const json& v, const std::string& where) {
    AttributeDesc a;
    if (v.is_null()) {
        a.null = true;
        return a;
    }
    onlyMembers(v, {"type", "name", "category", "value", "comment"}, where);
    const std::string type =
        v.contains("type") ? readString(v["type"], member(where, "type")) : "general";
    if (type == "other") {
        if (v.contains("name") || v.contains("category") || v.contains("value")) {
            refuse(where, "an attribute of type \"other\" has no name, category or value");
        }
        a.general = false;
        return a;
    }
    if (type != "general") {
        refuse(member(where, "type"), "\"general\" or \"other\" is expected");
    }
    if (v.contains("name")) {
        a.name = readText(v["name"], member(where, "name"));
    }
    if (v.contains("category")) {
        if (v["category"].is_null()) {
            a.hasDescriptor = false;
        } else {
            a.category = readInt32(v["category"], member(where, "category"));
        }
    }
    if (v.contains("value")) {
        a.value = readValue(v["value"], member(where, "value"));
    }
    return a;
}

void readAttributes(const json& v, const std::string& where, ModelDesc& d) {
    if (!v.is_object()) {
        refuse(where, "an object of attribute lists by kind is expected");
    }
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string at = member(where, it.key());
        std::int32_t kind = 0;
        try {
            std::size_t used = 0;
            kind = std::stoi(it.key(), &used);
            if (used != it.key().size() || std::to_string(kind) != it.key()) {
                throw std::invalid_argument("kind");
            }
        } catch (const std::exception&) {
            refuse(at, "an attribute kind must be a decimal number");
        }
        if (!it.value().is_array()) {
            refuse(at, "a list of attributes is expected");
        }
        std::vector<AttributeDesc> items;
        for (std::size_t i = 0; i < it.value().size(); ++i) {
            items.push_back(readAttribute(it.value()[i], element(at, i)));
        }
        d.attributes[kind] = std::move(items);
    }
}

ComponentDesc readComponent(const json& v, const std::string& where) {
    onlyMembers(v, {"name", "fileName", "state", "comment"}, where);
    ComponentDesc c;
    if (!v.contains("fileName")) {
        refuse(where, "\"fileName\" is missing");
    }
    c.fileNameUtf8 = readString(v["fileName"], member(where, "fileName"));
    if (c.fileNameUtf8.empty()) {
        refuse(member(where, "fileName"), "a file name cannot be empty");
    }
    c.fileName = xstring(c.fileNameUtf8);
    c.name = v.contains("name") ? readText(v["name"], member(where, "name"))
                                : xstring(stemOf(c.fileNameUtf8));
    if (v.contains("state")) {
        c.state = readInt32(v["state"], member(where, "state"));
    }
    return c;
}

TrackerEntryDesc readTrackerEntry(const json& v, const std::string& where) {
    TrackerEntryDesc e;
    if (v.is_null()) {
        e.null = true;
        return e;
    }
    onlyMembers(v, {"names", "state", "comment"}, where);
    if (!v.contains("names") || v["names"].is_null()) {
        e.hasNames = false;
    } else {
        const json& names = v["names"];
        if (!names.is_array()) {
            refuse(member(where, "names"), "a list of names is expected");
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            e.names.push_back(readText(names[i], element(member(where, "names"), i)));
        }
    }
    if (v.contains("state")) {
        e.state = readInt32(v["state"], member(where, "state"));
    }
    return e;
}

gstub::Fault readFault(const json& v, const std::string& where) {
    onlyMembers(v, {"op", "kernel", "other", "refCountable", "call", "class", "comment"}, where);
    gstub::Fault f;
    if (!v.contains("op")) {
        refuse(where, "\"op\" is missing");
    }
    f.op = readString(v["op"], member(where, "op"));
    if (v.contains("kernel") == v.contains("other")) {
        refuse(where, "exactly one of \"kernel\" and \"other\" is expected");
    }
    if (v.contains("kernel")) {
        f.kernel = true;
        f.number = readInt32(v["kernel"], member(where, "kernel"));
    } else {
        if (!readBool(v["other"], member(where, "other"))) {
            refuse(member(where, "other"), "must be true");
        }
        f.kernel = false;
    }
    if (v.contains("refCountable")) {
        f.refCountable = readBool(v["refCountable"], member(where, "refCountable"));
    }
    if (v.contains("call")) {
        const json& call = v["call"];
        if (call.is_string() && call.get<std::string>() == "every") {
            f.call = gstub::kEveryCall;
        } else {
            f.call = readInt32(call, member(where, "call"));
            if (f.call < 1) {
                refuse(member(where, "call"), "a call number from 1, or \"every\", is expected");
            }
        }
    }
    if (v.contains("class")) {
        f.className = readString(v["class"], member(where, "class"));
    }
    return f;
}

template <class F> void readArray(const json& v, const std::string& where, F&& each) {
    if (!v.is_array()) {
        refuse(where, "a list is expected");
    }
    for (std::size_t i = 0; i < v.size(); ++i) {
        each(v[i], element(where, i));
    }
}

bool headerKindOf(const std::string& line, HeaderKind& kind) {
    static const std::string prefix = "#UGC:2 ";
    if (line.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    const std::size_t end = line.find(' ', prefix.size());
    const std::string word = line.substr(
        prefix.size(), end == std::string::npos ? std::string::npos : end - prefix.size());
    static const std::pair<const char*, HeaderKind> kinds[] = {
        {"PART", HeaderKind::Part},          {"ASSEMBLY", HeaderKind::Assembly},
        {"NEUTRAL", HeaderKind::Neutral},    {"INST_ASSEMBLY", HeaderKind::InstAssembly},
        {"INST_PART", HeaderKind::InstPart},
    };
    for (const auto& k : kinds) {
        if (word == k.first) {
            kind = k.second;
            return true;
        }
    }
    return false;
}

ModelClass defaultClass(const ModelDesc& d) {
    switch (d.kind) {
    case HeaderKind::Part:
    case HeaderKind::InstPart:
        return ModelClass::Part;
    case HeaderKind::Assembly: {
        // A ".g" assembly is a G assembly.
        std::string name = d.fileName;
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos && isVersionNumber(name.substr(dot + 1))) {
            name.erase(dot);
        }
        const bool g = name.size() >= 2 && (name.compare(name.size() - 2, 2, ".g") == 0 ||
                                            name.compare(name.size() - 2, 2, ".G") == 0);
        return g ? ModelClass::Assembly : ModelClass::ProEAssembly;
    }
    case HeaderKind::Neutral:
        for (const std::string& line : d.headerLines) {
            if (line.find("0 Neutral_assem ->") != std::string::npos) {
                return ModelClass::Assembly;
            }
        }
        return ModelClass::Part;
    case HeaderKind::InstAssembly:
        return ModelClass::ProEAssembly;
    }
    return ModelClass::Part;
}

void readBody(const json& j, ModelDesc& d) {
    onlyMembers(j,
                {"format", "comment", "name", "typeCode", "class", "lengthUnit", "massUnit",
                 "unitFactor", "headerText", "nameStatus", "attributes", "components", "tracker",
                 "component", "faults", "none"},
                "");
    if (j.contains("format") && readInt32(j["format"], "format") != 1) {
        refuse("format", "only format 1 is known");
    }
    if (j.contains("class")) {
        const std::string c = readString(j["class"], "class");
        if (c == "part") {
            d.modelClass = ModelClass::Part;
        } else if (c == "assembly") {
            d.modelClass = ModelClass::Assembly;
        } else if (c == "proeAssembly") {
            d.modelClass = ModelClass::ProEAssembly;
        } else {
            refuse("class", "\"part\", \"assembly\" or \"proeAssembly\" is expected");
        }
    } else {
        d.modelClass = defaultClass(d);
    }
    d.typeCode = d.isAssembly() ? 0 : 1;
    d.name = xstring(d.stem);
    d.headerText = xstring(d.headerLines.empty() ? std::string() : d.headerLines.front());
    d.instanceName = xstring(d.stem);
    d.instanceFileName = xstring(d.fileName);

    if (j.contains("name")) {
        d.name = readText(j["name"], "name");
    }
    if (j.contains("typeCode")) {
        d.typeCode = readInt32(j["typeCode"], "typeCode");
    }
    if (j.contains("lengthUnit")) {
        d.lengthUnit = readUint32(j["lengthUnit"], "lengthUnit");
    }
    if (j.contains("massUnit")) {
        d.massUnit = readUint32(j["massUnit"], "massUnit");
    }
    if (j.contains("unitFactor")) {
        d.unitFactor = readNumber(j["unitFactor"], "unitFactor");
    }
    if (j.contains("headerText")) {
        d.headerText = readText(j["headerText"], "headerText");
    }
    if (j.contains("nameStatus")) {
        d.nameStatus = readInt32(j["nameStatus"], "nameStatus");
    }
    if (j.contains("attributes")) {
        readAttributes(j["attributes"], "attributes", d);
    }
    if (j.contains("components") || j.contains("tracker")) {
        if (!d.isAssembly()) {
            refuse(j.contains("components") ? "components" : "tracker",
                   "only an assembly has components and tracker entries");
        }
    }
    if (j.contains("components")) {
        readArray(j["components"], "components", [&](const json& v, const std::string& at) {
            d.components.push_back(readComponent(v, at));
        });
    }
    if (j.contains("tracker")) {
        readArray(j["tracker"], "tracker", [&](const json& v, const std::string& at) {
            d.tracker.push_back(readTrackerEntry(v, at));
        });
    }
    if (j.contains("component")) {
        if (d.kind != HeaderKind::InstPart) {
            refuse("component", "only a part instance file (INST_PART) has a component");
        }
        const json& c = j["component"];
        onlyMembers(c, {"name", "fileName", "comment"}, "component");
        if (c.contains("name")) {
            d.instanceName = readText(c["name"], "component.name");
        }
        if (c.contains("fileName")) {
            d.instanceFileName = readText(c["fileName"], "component.fileName");
        }
    }
    if (j.contains("faults")) {
        readArray(j["faults"], "faults", [&](const json& v, const std::string& at) {
            d.faults.push_back(readFault(v, at));
        });
    }
    if (j.contains("none")) {
        readArray(j["none"], "none", [&](const json& v, const std::string& at) {
            gstub::None what;
            if (!noneFromName(readString(v, at), what)) {
                refuse(at, "unknown none switch \"" + v.get<std::string>() + "\"");
            }
            d.none.push_back(what);
        });
    }
}

} // namespace

bool noneFromName(const std::string& name, gstub::None& out) {
    for (std::size_t i = 0; i < std::size(kNoneNames); ++i) {
        if (name == kNoneNames[i]) {
            out = static_cast<gstub::None>(i);
            return true;
        }
    }
    return false;
}

const char* noneName(gstub::None what) {
    const auto i = static_cast<std::size_t>(what);
    return i < std::size(kNoneNames) ? kNoneNames[i] : "";
}

ReadResult parseModelFile(const std::string& contents, const std::string& path) {
    ReadResult result;
    auto d = std::make_shared<ModelDesc>();
    d->path = path;
    d->fileName = fileNameOf(path);
    d->stem = stemOf(d->fileName);
    try {
        std::size_t pos = 0;
        std::size_t jsonStart = std::string::npos;
        while (pos < contents.size()) {
            std::size_t end = contents.find('\n', pos);
            if (end == std::string::npos) {
                end = contents.size();
            }
            if (contents[pos] == '{') {
                jsonStart = pos;
                break;
            }
            std::string line = contents.substr(pos, end - pos);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            d->headerLines.push_back(line);
            pos = end + 1;
        }
        if (d->headerLines.empty() || !headerKindOf(d->headerLines.front(), d->kind)) {
            refuse("header", "the first line names no known kind (\"#UGC:2 PART\" ...)");
        }
        if (jsonStart == std::string::npos) {
            refuse("header", "no description (a line starting with \"{\") follows the header");
        }
        const json j = json::parse(contents.begin() + static_cast<std::ptrdiff_t>(jsonStart),
                                   contents.end(), nullptr, false);
        if (j.is_discarded()) {
            refuse("description", "not valid JSON");
        }
        if (!j.is_object()) {
            refuse("description", "a JSON object is expected");
        }
        readBody(j, *d);
        result.desc = std::move(d);
    } catch (const Refusal& r) {
        result.error = r.what();
    } catch (const json::exception& e) {
        result.error = std::string("description: ") + e.what();
    }
    return result;
}

ReadResult readModelFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return ReadResult{nullptr, "cannot be opened"};
    }
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return ReadResult{nullptr, "cannot be read"};
    }
    return parseModelFile(contents, path);
}

} // namespace detail
} // namespace granite
