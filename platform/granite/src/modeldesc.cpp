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

const char* const kNoneNames[] = {"session",         "workSession",    "tracker",
                                  "retrieveOptions", "modelFile",      "retrieval",
                                  "baseSession",     "importSettings", "translator",
                                  "component",       "faceContainer",  "correspondenceQuery"};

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

// Deeper than any model needs (a coedge's attribute value sits about a dozen
// levels down); refusing before the parse keeps hostile nesting away from
// every recursive walk of the parsed value.
constexpr int kMaxNesting = 64;

// Refuses a description whose arrays and objects nest deeper than
// kMaxNesting; brackets inside strings do not count.
void checkNesting(std::string::const_iterator first, std::string::const_iterator last) {
    int depth = 0;
    bool inString = false;
    for (auto it = first; it != last; ++it) {
        const char c = *it;
        if (inString) {
            if (c == '\\' && std::next(it) != last) {
                ++it;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) {
                refuse("description",
                       "nested deeper than " + std::to_string(kMaxNesting) + " levels");
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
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

void readTriple(const json& v, const std::string& where, double (&out)[3]) {
    if (!v.is_array() || v.size() != 3) {
        refuse(where, "three numbers [x, y, z] are expected");
    }
    for (std::size_t i = 0; i < 3; ++i) {
        out[i] = readNumber(v[i], element(where, i));
    }
}

// A box: {"min": [x, y, z], "max": [x, y, z]}, or null for none.
BoxDesc readBox(const json& v, const std::string& where) {
    BoxDesc b;
    if (v.is_null()) {
        return b;
    }
    onlyMembers(v, {"min", "max"}, where);
    if (!v.contains("min") || !v.contains("max")) {
        refuse(where, "a box has both \"min\" and \"max\"");
    }
    readTriple(v["min"], member(where, "min"), b.min);
    readTriple(v["max"], member(where, "max"), b.max);
    b.present = true;
    return b;
}

// An optional colour: [r, g, b] or null for none.
bool readColor(const json& v, const std::string& where, double (&out)[3]) {
    if (v.is_null()) {
        return false;
    }
    readTriple(v, where, out);
    return true;
}

std::vector<std::int32_t> readInt32List(const json& v, const std::string& where) {
    if (!v.is_array()) {
        refuse(where, "a list of integers is expected");
    }
    std::vector<std::int32_t> out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        out.push_back(readInt32(v[i], element(where, i)));
    }
    return out;
}

AttributeDesc readAttribute(const json& v, const std::string& where) {
    AttributeDesc a;
    if (v.is_null()) {
        a.null = true;
        return a;
    }
    if (!v.is_object()) {
        refuse(where, "an object is expected");
    }
    const std::string type =
        v.contains("type") ? readString(v["type"], member(where, "type")) : "general";
    if (type == "general") {
        onlyMembers(v, {"type", "target", "name", "category", "value", "comment", "reference"},
                    where);
        a.type = AttributeType::General;
    } else if (type == "other") {
        onlyMembers(v, {"type", "target", "comment", "reference"}, where);
        a.type = AttributeType::Other;
    } else if (type == "color") {
        onlyMembers(v,
                    {"type", "target", "color", "highlight", "ambient", "diffuse", "specular",
                     "shininess", "transparency", "extraScalar", "extraInteger", "comment",
                     "reference"},
                    where);
        a.type = AttributeType::Color;
    } else if (type == "name") {
        onlyMembers(v, {"type", "target", "text", "comment", "reference"}, where);
        a.type = AttributeType::Name;
    } else {
        refuse(member(where, "type"), "\"general\", \"other\", \"color\" or \"name\" is expected");
    }
    if (v.contains("target") && !v["target"].is_null()) {
        const json& t = v["target"];
        const std::string at = member(where, "target");
        onlyMembers(t, {"kind", "item"}, at);
        a.hasTarget = true;
        if (t.contains("kind")) {
            a.targetKind = readInt32(t["kind"], member(at, "kind"));
        }
        if (t.contains("item")) {
            a.targetItem = readInt32(t["item"], member(at, "item"));
        }
    }
    if (v.contains("reference") && !v["reference"].is_null()) {
        const json& r = v["reference"];
        const std::string at = member(where, "reference");
        onlyMembers(r, {"pathIds", "comment"}, at);
        a.hasReference = true;
        if (r.contains("pathIds") && !r["pathIds"].is_null()) {
            a.hasReferencePath = true;
            a.referencePath = readInt32List(r["pathIds"], member(at, "pathIds"));
        }
    }
    switch (a.type) {
    case AttributeType::General:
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
        break;
    case AttributeType::Color: {
        if (v.contains("color")) {
            a.hasColor = readColor(v["color"], member(where, "color"), a.color);
        }
        if (v.contains("highlight")) {
            a.hasHighlight = readColor(v["highlight"], member(where, "highlight"), a.highlight);
        }
        const std::pair<const char*, double*> scalars[] = {
            {"ambient", &a.ambient},           {"diffuse", &a.diffuse},
            {"specular", &a.specular},         {"shininess", &a.shininess},
            {"transparency", &a.transparency}, {"extraScalar", &a.extraScalar},
        };
        for (const auto& [key, out] : scalars) {
            if (v.contains(key)) {
                *out = readNumber(v[key], member(where, key));
            }
        }
        if (v.contains("extraInteger")) {
            a.extraInteger = readInt32(v["extraInteger"], member(where, "extraInteger"));
        }
        break;
    }
    case AttributeType::Name:
        if (v.contains("text")) {
            a.text = readText(v["text"], member(where, "text"));
        }
        break;
    case AttributeType::Other:
        break;
    }
    return a;
}

// A member name that stands for a number (an attribute kind, an item kind, a
// property index): decimal, without sign or leading zeros.
std::int32_t readDecimalKey(const std::string& key, const std::string& where,
                            const char* complaint) {
    try {
        std::size_t used = 0;
        const std::int32_t value = std::stoi(key, &used);
        if (used == key.size() && std::to_string(value) == key) {
            return value;
        }
    } catch (const std::exception&) {
    }
    refuse(where, complaint);
}

AttributeLists readAttributes(const json& v, const std::string& where) {
    if (!v.is_object()) {
        refuse(where, "an object of attribute lists by kind is expected");
    }
    AttributeLists lists;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string at = member(where, it.key());
        const std::int32_t kind =
            readDecimalKey(it.key(), at, "an attribute kind must be a decimal number");
        if (!it.value().is_array()) {
            refuse(at, "a list of attributes is expected");
        }
        std::vector<AttributeDesc> items;
        for (std::size_t i = 0; i < it.value().size(); ++i) {
            items.push_back(readAttribute(it.value()[i], element(at, i)));
        }
        lists[kind] = std::move(items);
    }
    return lists;
}

template <class F> void readArray(const json& v, const std::string& where, F&& each) {
    if (!v.is_array()) {
        refuse(where, "a list is expected");
    }
    for (std::size_t i = 0; i < v.size(); ++i) {
        each(v[i], element(where, i));
    }
}

CorrespondenceDesc readCorrespondence(const json& v, const std::string& where) {
    CorrespondenceDesc c;
    if (v.is_null()) {
        c.null = true;
        return c;
    }
    onlyMembers(v, {"face", "item", "sourceIds", "comment"}, where);
    if (v.contains("face") && v.contains("item")) {
        refuse(where, "\"face\" and \"item\" exclude each other");
    }
    if (v.contains("face")) {
        c.result = CorrespondenceDesc::Result::Face;
        c.id = readInt32(v["face"], member(where, "face"));
    } else if (v.contains("item")) {
        c.result = CorrespondenceDesc::Result::Item;
        c.id = readInt32(v["item"], member(where, "item"));
    }
    if (v.contains("sourceIds")) {
        readArray(
            v["sourceIds"], member(where, "sourceIds"),
            [&](const json& e, const std::string& at) { c.sourceIds.push_back(readInt32(e, at)); });
    }
    return c;
}

ConversionDesc readConversion(const json& v, const std::string& where) {
    ConversionDesc c;
    if (v.is_null()) {
        c.hasResult = false;
        return c;
    }
    onlyMembers(v, {"succeeded", "bodies", "correspondences", "comment"}, where);
    if (v.contains("succeeded")) {
        c.succeeded = readBool(v["succeeded"], member(where, "succeeded"));
    }
    if (v.contains("bodies")) {
        c.hasBodies = true;
        readArray(v["bodies"], member(where, "bodies"), [&](const json& e, const std::string& at) {
            c.bodies.push_back(readInt32(e, at));
        });
    }
    if (v.contains("correspondences")) {
        readArray(v["correspondences"], member(where, "correspondences"),
                  [&](const json& e, const std::string& at) {
                      c.correspondences.push_back(readCorrespondence(e, at));
                  });
    }
    return c;
}

FaceItemDesc readFaceItem(const json& v, const std::string& where) {
    onlyMembers(v, {"id", "attributes", "comment"}, where);
    FaceItemDesc f;
    if (!v.contains("id")) {
        refuse(where, "\"id\" is missing");
    }
    f.id = readInt32(v["id"], member(where, "id"));
    if (v.contains("attributes")) {
        f.attributes = readAttributes(v["attributes"], member(where, "attributes"));
    }
    return f;
}

BodyDesc readBodyDesc(const json& v, const std::string& where) {
    onlyMembers(v, {"id", "box", "attributes", "flag", "conversion", "comment"}, where);
    BodyDesc b;
    if (!v.contains("id")) {
        refuse(where, "\"id\" is missing");
    }
    b.id = readInt32(v["id"], member(where, "id"));
    if (v.contains("box")) {
        b.box = readBox(v["box"], member(where, "box"));
    }
    if (v.contains("attributes")) {
        b.attributes = readAttributes(v["attributes"], member(where, "attributes"));
    }
    if (v.contains("flag")) {
        b.flag = readBool(v["flag"], member(where, "flag"));
    }
    if (v.contains("conversion")) {
        b.conversion = readConversion(v["conversion"], member(where, "conversion"));
    }
    return b;
}

BodyItemDesc readBodyItem(const json& v, const std::string& where) {
    BodyItemDesc b;
    if (v.is_null()) {
        b.null = true;
        return b;
    }
    onlyMembers(v, {"id", "body", "attributes", "comment"}, where);
    if (v.contains("id")) {
        b.id = readInt32(v["id"], member(where, "id"));
    }
    if (v.contains("body") && !v["body"].is_null()) {
        b.hasBody = true;
        b.body = readInt32(v["body"], member(where, "body"));
    }
    if (v.contains("attributes")) {
        b.attributes = readAttributes(v["attributes"], member(where, "attributes"));
    }
    return b;
}

CurveItemDesc readCurveItem(const json& v, const std::string& where) {
    CurveItemDesc c;
    if (v.is_null()) {
        c.null = true;
        return c;
    }
    onlyMembers(v, {"id", "entity", "box", "attributes", "comment"}, where);
    if (!v.contains("id")) {
        refuse(where, "\"id\" is missing");
    }
    c.id = readInt32(v["id"], member(where, "id"));
    if (v.contains("entity") && !v["entity"].is_null()) {
        c.hasEntity = true;
        c.entity = readInt32(v["entity"], member(where, "entity"));
    }
    if (v.contains("box")) {
        c.box = readBox(v["box"], member(where, "box"));
    }
    if (v.contains("attributes")) {
        c.attributes = readAttributes(v["attributes"], member(where, "attributes"));
    }
    return c;
}

OwnerDesc readOwner(const json& v, const std::string& where) {
    onlyMembers(v, {"status", "items", "comment"}, where);
    OwnerDesc o;
    if (v.contains("status")) {
        o.status = readInt32(v["status"], member(where, "status"));
    }
    if (v.contains("items")) {
        const json& items = v["items"];
        const std::string at = member(where, "items");
        if (!items.is_object()) {
            refuse(at, "an object of item ids by kind is expected");
        }
        for (auto it = items.begin(); it != items.end(); ++it) {
            const std::string k = member(at, it.key());
            const std::int32_t kind =
                readDecimalKey(it.key(), k, "an item kind must be a decimal number");
            if (!it.value().is_array()) {
                refuse(k, "a list of item ids is expected");
            }
            std::vector<std::int32_t> ids;
            for (std::size_t i = 0; i < it.value().size(); ++i) {
                ids.push_back(readInt32(it.value()[i], element(k, i)));
            }
            o.items[kind] = std::move(ids);
        }
    }
    return o;
}

LayerItemDesc readLayerItem(const json& v, const std::string& where) {
    LayerItemDesc li;
    if (v.is_null()) {
        li.null = true;
        return li;
    }
    onlyMembers(v, {"kind", "id", "owner", "comment"}, where);
    if (!v.contains("kind")) {
        refuse(where, "\"kind\" is missing");
    }
    li.kind = readInt32(v["kind"], member(where, "kind"));
    if (v.contains("id")) {
        li.id = readInt32(v["id"], member(where, "id"));
    }
    if (v.contains("owner")) {
        if (li.kind != 0) {
            refuse(member(where, "owner"), "only an item of kind 0 stands for an owner");
        }
        if (!v["owner"].is_null()) {
            li.hasOwner = true;
            li.owner = readOwner(v["owner"], member(where, "owner"));
        }
    }
    return li;
}

LayerDesc readLayer(const json& v, const std::string& where) {
    LayerDesc l;
    if (v.is_null()) {
        l.null = true;
        return l;
    }
    onlyMembers(v, {"id", "name", "state", "items", "solid", "comment"}, where);
    if (v.contains("id")) {
        l.id = readInt32(v["id"], member(where, "id"));
    }
    if (v.contains("name")) {
        l.name = readText(v["name"], member(where, "name"));
    }
    if (v.contains("state")) {
        l.state = readInt32(v["state"], member(where, "state"));
    }
    if (v.contains("items") && !v["items"].is_null()) {
        l.hasItems = true;
        const std::string at = member(where, "items");
        if (!v["items"].is_array()) {
            refuse(at, "a list is expected");
        }
        for (std::size_t i = 0; i < v["items"].size(); ++i) {
            l.items.push_back(readLayerItem(v["items"][i], element(at, i)));
        }
    }
    if (v.contains("solid") && !v["solid"].is_null()) {
        l.hasSolid = true;
        l.solid = readInt32(v["solid"], member(where, "solid"));
    }
    return l;
}

// An optional triple: [x, y, z], or null (or left out) for none.
TripleDesc readOptionalTriple(const json& v, const std::string& key, const std::string& where) {
    TripleDesc t;
    if (v.contains(key) && !v[key].is_null()) {
        readTriple(v[key], member(where, key), t.xyz);
        t.present = true;
    }
    return t;
}

// A datum: null, or {"id", "attributes", and the geometry of its kind}:
// "point" for points, "line" {"start", "end"} for axes, "csys" {"origin",
// "zAxis", "xAxis"} for planes; null or left out for none.
DatumDesc readDatum(const json& v, DatumKind kind, const std::string& where) {
    DatumDesc d;
    if (v.is_null()) {
        d.null = true;
        return d;
    }
    static const char* const geometry[] = {"point", "line", "csys"};
    onlyMembers(v, {"id", "attributes", geometry[kind], "comment"}, where);
    if (!v.contains("id")) {
        refuse(where, "\"id\" is missing");
    }
    d.id = readInt32(v["id"], member(where, "id"));
    if (v.contains("attributes")) {
        d.attributes = readAttributes(v["attributes"], member(where, "attributes"));
    }
    const char* key = geometry[kind];
    if (!v.contains(key) || v[key].is_null()) {
        return d;
    }
    d.hasGeometry = true;
    const json& g = v[key];
    const std::string at = member(where, key);
    switch (kind) {
    case kDatumPoints:
        readTriple(g, at, d.point.xyz);
        d.point.present = true;
        break;
    case kDatumAxes:
        onlyMembers(g, {"start", "end"}, at);
        d.start = readOptionalTriple(g, "start", at);
        d.end = readOptionalTriple(g, "end", at);
        break;
    default:
        onlyMembers(g, {"origin", "zAxis", "xAxis"}, at);
        d.origin = readOptionalTriple(g, "origin", at);
        d.zAxis = readOptionalTriple(g, "zAxis", at);
        d.xAxis = readOptionalTriple(g, "xAxis", at);
        break;
    }
    return d;
}

// "datums": {"points": [...] | null, "axes": [...] | null, "planes": [...] | null};
// a list left out or null is no list, [] an empty one.
void readDatums(const json& v, ModelDesc& d) {
    onlyMembers(v, {"points", "axes", "planes", "comment"}, "datums");
    static const char* const names[] = {"points", "axes", "planes"};
    for (int k = 0; k < kDatumKinds; ++k) {
        if (!v.contains(names[k]) || v[names[k]].is_null()) {
            continue;
        }
        const std::string at = member("datums", names[k]);
        if (!v[names[k]].is_array()) {
            refuse(at, "a list is expected");
        }
        d.hasDatums[k] = true;
        const json& list = v[names[k]];
        for (std::size_t i = 0; i < list.size(); ++i) {
            d.datums[k].push_back(readDatum(list[i], static_cast<DatumKind>(k), element(at, i)));
        }
    }
}

// A material: {"name": text, "properties": {"<index>": value}}.
MaterialDesc readMaterial(const json& v, const std::string& where) {
    onlyMembers(v, {"name", "properties", "comment"}, where);
    MaterialDesc m;
    if (v.contains("name")) {
        m.name = readText(v["name"], member(where, "name"));
    }
    if (v.contains("properties")) {
        const json& props = v["properties"];
        const std::string at = member(where, "properties");
        if (!props.is_object()) {
            refuse(at, "an object of values by property index is expected");
        }
        for (auto it = props.begin(); it != props.end(); ++it) {
            const std::string k = member(at, it.key());
            const std::int32_t index =
                readDecimalKey(it.key(), k, "a property index must be a decimal number");
            m.properties[index] = readValue(it.value(), k);
        }
    }
    return m;
}

FacetSetDesc readFacetSet(const json& v, const std::string& where) {
    FacetSetDesc f;
    if (v.is_null()) {
        f.null = true;
        return f;
    }
    onlyMembers(v, {"id", "vertices", "facets", "attributes", "comment"}, where);
    if (v.contains("id")) {
        f.id = readInt32(v["id"], member(where, "id"));
    }
    if (v.contains("vertices") && !v["vertices"].is_null()) {
        f.hasVertices = true;
        const std::string at = member(where, "vertices");
        if (!v["vertices"].is_array()) {
            refuse(at, "a list is expected");
        }
        for (std::size_t i = 0; i < v["vertices"].size(); ++i) {
            const json& e = v["vertices"][i];
            const std::string ea = element(at, i);
            FacetVertexDesc vd;
            if (e.is_null()) {
                vd.null = true;
            } else {
                onlyMembers(e, {"point", "comment"}, ea);
                if (e.contains("point") && !e["point"].is_null()) {
                    vd.hasPoint = true;
                    readTriple(e["point"], member(ea, "point"), vd.point);
                }
            }
            f.vertices.push_back(vd);
        }
    }
    if (v.contains("facets") && !v["facets"].is_null()) {
        f.hasFacets = true;
        const std::string at = member(where, "facets");
        if (!v["facets"].is_array()) {
            refuse(at, "a list is expected");
        }
        for (std::size_t i = 0; i < v["facets"].size(); ++i) {
            const json& e = v["facets"][i];
            const std::string ea = element(at, i);
            FacetDesc fd;
            if (e.is_null()) {
                fd.null = true;
            } else {
                onlyMembers(e, {"indices", "normal", "comment"}, ea);
                if (e.contains("indices") && !e["indices"].is_null()) {
                    fd.hasIndices = true;
                    const std::string ia = member(ea, "indices");
                    if (!e["indices"].is_array()) {
                        refuse(ia, "a list of integers is expected");
                    }
                    for (std::size_t j = 0; j < e["indices"].size(); ++j) {
                        fd.indices.push_back(readInt32(e["indices"][j], element(ia, j)));
                    }
                }
                if (e.contains("normal") && !e["normal"].is_null()) {
                    fd.hasNormal = true;
                    readTriple(e["normal"], member(ea, "normal"), fd.normal);
                }
            }
            f.facets.push_back(std::move(fd));
        }
    }
    if (v.contains("attributes")) {
        f.attributes = readAttributes(v["attributes"], member(where, "attributes"));
    }
    return f;
}

// References between the item sections must name what exists.
void checkItemReferences(const ModelDesc& d) {
    std::map<std::int32_t, std::size_t> bodies;
    for (std::size_t i = 0; i < d.bodies.size(); ++i) {
        if (!bodies.emplace(d.bodies[i].id, i).second) {
            refuse(element("bodies", i) + ".id", "the body id is used twice");
        }
    }
    std::map<std::int32_t, std::size_t> curves;
    for (std::size_t i = 0; i < d.curveItems.size(); ++i) {
        if (!d.curveItems[i].null && !curves.emplace(d.curveItems[i].id, i).second) {
            refuse(element("curveItems", i) + ".id", "the curve item id is used twice");
        }
    }
    for (std::size_t i = 0; i < d.bodyItems.size(); ++i) {
        const BodyItemDesc& b = d.bodyItems[i];
        if (b.hasBody && bodies.count(b.body) == 0) {
            refuse(element("bodyItems", i) + ".body", "no body has this id");
        }
    }
    if (d.hasSolidBody && bodies.count(d.solidBody) == 0) {
        refuse("solidBody", "no body has this id");
    }
    for (std::size_t i = 0; i < d.bodies.size(); ++i) {
        const std::vector<std::int32_t>& results = d.bodies[i].conversion.bodies;
        for (std::size_t k = 0; k < results.size(); ++k) {
            if (bodies.count(results[k]) == 0) {
                refuse(element(element("bodies", i) + ".conversion.bodies", k),
                       "no body has this id");
            }
        }
    }
    std::map<std::int32_t, std::size_t> faces;
    for (std::size_t i = 0; i < d.faceItems.size(); ++i) {
        if (!faces.emplace(d.faceItems[i].id, i).second) {
            refuse(element("faceItems", i) + ".id", "the face item id is used twice");
        }
    }
    std::map<std::int32_t, std::size_t> edges;
    for (std::size_t i = 0; i < d.edgeItems.size(); ++i) {
        if (!edges.emplace(d.edgeItems[i].id, i).second) {
            refuse(element("edgeItems", i) + ".id", "the edge item id is used twice");
        }
    }
    for (std::size_t i = 0; i < d.layers.size(); ++i) {
        const LayerDesc& l = d.layers[i];
        const std::string at = element("layers", i);
        if (l.hasSolid && bodies.count(l.solid) == 0) {
            refuse(at + ".solid", "no body has this id");
        }
        for (std::size_t j = 0; j < l.items.size(); ++j) {
            const LayerItemDesc& li = l.items[j];
            if (!li.null && li.kind == 3 && curves.count(li.id) == 0) {
                refuse(element(at + ".items", j) + ".id", "no curve item has this id");
            }
        }
    }
}

ComponentDesc readComponent(const json& v, const std::string& where) {
    onlyMembers(v,
                {"name", "fileName", "state", "id", "type", "modelName", "proeFileName",
                 "placement", "attributes", "comment"},
                where);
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
    if (v.contains("id")) {
        c.id = readInt32(v["id"], member(where, "id"));
    }
    if (v.contains("type")) {
        c.hasType = true;
        c.type = readInt32(v["type"], member(where, "type"));
    }
    if (v.contains("modelName")) {
        c.modelName = readText(v["modelName"], member(where, "modelName"));
    }
    if (v.contains("proeFileName")) {
        c.hasProeFileName = true;
        c.proeFileName = readText(v["proeFileName"], member(where, "proeFileName"));
    }
    if (v.contains("placement")) {
        const json& p = v["placement"];
        const std::string at = member(where, "placement");
        if (p.is_null()) {
            c.hasPlacement = false;
        } else {
            if (!p.is_array() || p.size() != 16) {
                refuse(at, "16 numbers or null are expected");
            }
            for (std::size_t i = 0; i < 16; ++i) {
                c.placement[i / 4][i % 4] = readNumber(p[i], element(at, i));
            }
        }
    }
    if (v.contains("attributes")) {
        c.attributes = readAttributes(v["attributes"], member(where, "attributes"));
    }
    return c;
}

ListedComponentDesc readListed(const json& v, const std::string& where) {
    ListedComponentDesc l;
    if (v.is_null()) {
        l.null = true;
        return l;
    }
    onlyMembers(v, {"path", "comment"}, where);
    if (!v.contains("path") || v["path"].is_null()) {
        l.hasPath = false;
    } else {
        l.path = readInt32List(v["path"], member(where, "path"));
    }
    return l;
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
    onlyMembers(j, {"format",      "comment",    "name",       "typeCode",   "class",
                    "lengthUnit",  "massUnit",   "unitFactor", "headerText", "nameStatus",
                    "attributes",  "box",        "bodies",     "bodyItems",  "curveItems",
                    "layers",      "components", "tracker",    "component",  "faults",
                    "none",        "datums",     "material",   "facetSets",  "listedComponents",
                    "versionText", "solidBody",  "tolerances", "faceItems",  "edgeItems"},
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
    if (j.contains("versionText")) {
        d.versionText = readText(j["versionText"], "versionText");
    }
    if (j.contains("nameStatus")) {
        d.nameStatus = readInt32(j["nameStatus"], "nameStatus");
    }
    if (j.contains("attributes")) {
        d.attributes = readAttributes(j["attributes"], "attributes");
    }
    if (j.contains("box")) {
        d.box = readBox(j["box"], "box");
    }
    if (j.contains("bodies")) {
        readArray(j["bodies"], "bodies", [&](const json& v, const std::string& at) {
            d.bodies.push_back(readBodyDesc(v, at));
        });
    }
    if (j.contains("solidBody") && !j["solidBody"].is_null()) {
        d.hasSolidBody = true;
        d.solidBody = readInt32(j["solidBody"], "solidBody");
    }
    if (j.contains("tolerances")) {
        const json& t = j["tolerances"];
        onlyMembers(t, {"angular", "linear", "comment"}, "tolerances");
        if (t.contains("angular")) {
            d.angularTolerance = readNumber(t["angular"], "tolerances.angular");
        }
        if (t.contains("linear")) {
            d.linearTolerance = readNumber(t["linear"], "tolerances.linear");
        }
    }
    if (j.contains("faceItems")) {
        readArray(j["faceItems"], "faceItems", [&](const json& v, const std::string& at) {
            d.faceItems.push_back(readFaceItem(v, at));
        });
    }
    if (j.contains("edgeItems")) {
        readArray(j["edgeItems"], "edgeItems", [&](const json& v, const std::string& at) {
            d.edgeItems.push_back(readFaceItem(v, at));
        });
    }
    if (j.contains("bodyItems")) {
        d.hasBodyItems = true;
        readArray(j["bodyItems"], "bodyItems", [&](const json& v, const std::string& at) {
            d.bodyItems.push_back(readBodyItem(v, at));
        });
    }
    if (j.contains("curveItems")) {
        d.hasCurveItems = true;
        readArray(j["curveItems"], "curveItems", [&](const json& v, const std::string& at) {
            d.curveItems.push_back(readCurveItem(v, at));
        });
    }
    if (j.contains("layers")) {
        d.hasLayers = true;
        readArray(j["layers"], "layers", [&](const json& v, const std::string& at) {
            d.layers.push_back(readLayer(v, at));
        });
    }
    if (j.contains("datums")) {
        readDatums(j["datums"], d);
    }
    if (j.contains("material") && !j["material"].is_null()) {
        d.hasMaterial = true;
        d.material = readMaterial(j["material"], "material");
    }
    if (j.contains("facetSets")) {
        d.hasFacetSets = true;
        readArray(j["facetSets"], "facetSets", [&](const json& v, const std::string& at) {
            d.facetSets.push_back(readFacetSet(v, at));
        });
    }
    checkItemReferences(d);
    if (j.contains("components") || j.contains("tracker")) {
        if (!d.isAssembly()) {
            refuse(j.contains("components") ? "components" : "tracker",
                   "only an assembly has components and tracker entries");
        }
    }
    if (j.contains("components")) {
        readArray(j["components"], "components", [&](const json& v, const std::string& at) {
            d.components.push_back(readComponent(v, at));
            if (!v.contains("id")) {
                d.components.back().id = static_cast<std::int32_t>(d.components.size());
            }
        });
    }
    if (j.contains("listedComponents")) {
        if (d.modelClass != ModelClass::ProEAssembly) {
            refuse("listedComponents", "only a Pro/ENGINEER assembly lists components");
        }
        d.hasListed = true;
        readArray(
            j["listedComponents"], "listedComponents",
            [&](const json& v, const std::string& at) { d.listed.push_back(readListed(v, at)); });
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
        const auto first = contents.begin() + static_cast<std::ptrdiff_t>(jsonStart);
        checkNesting(first, contents.end());
        const json j = json::parse(first, contents.end(), nullptr, false);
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
