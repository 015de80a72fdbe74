/*
 * Changes a fuzz input holding one or two model files by parsing the JSON description, altering
 * its tree and writing it out again. MutateModelInput splits off the selector byte, picks one
 * piece and hands it to MutatePiece, which applies one to three MutateOnce steps to one tree and
 * then calls Write. Values that JSON cannot carry travel through the tree as marker strings whose
 * real texts sit in Extras, so the same Extras must serve all the steps and the Write after them.
 * What cannot be parsed, changed or fitted into the buffer goes to LLVMFuzzerMutate with the input
 * still untouched.
 */
#include "model_mutator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

// Supplied by libFuzzer at link time, so it is only declared here. It changes the bytes in place
// and answers the new size, at most maxSize.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace zeffuzz {

namespace {

using nlohmann::json;
using Random = std::minstd_rand;

// What a JSON value cannot hold (numbers beyond a double, NaN, invalid
// UTF-8) and a member given twice are written as markers, "\x01" + kind +
// index + "\x01", and put in place when the description is written back.
struct Extras {
    // The index in a marker is a position in this list, so entries are only appended; removing one
    // would make later markers point at the wrong text.
    std::vector<std::string> raws;  // kind 'r': a number's text
    std::vector<std::string> texts; // kind 't': a string's bytes, not valid UTF-8
    // Numbers the copies, so that two copies of the same member get different names in the tree
    // and do not overwrite each other.
    int duplicates = 0;             // kind 'd': ends a member name given twice
};

std::string Marker(char kind, std::size_t index) {
    return std::string("\x01") + kind + std::to_string(index) + "\x01";
}
// Texts of numbers that would not survive as JSON values: 1e400 is beyond a double, 1e-400 would
// become zero, and NaN and Infinity are not JSON at all. Write puts them in without quotes.
const char* const kRaw[] = {"1e400", "-1e400", "NaN", "Infinity", "-0.0", "1e-400"};
// Each entry breaks UTF-8 in its own way: a byte that cannot occur, an overlong form, a surrogate,
// a sequence cut short after an "a", and a code point above U+10FFFF. Write relies on the bad
// bytes standing at the end and having their high bit set.
const char* const kBadText[] = {"\xff", "\xc0\x80", "\xed\xa0\x80", "a\xe2\x82",
                                "\xf4\x90\x80\x80"};

// Operations of the toolkit and the error numbers its callers handle.
const char* const kOps[] = {"AbortConversion",
                            "AddModelAttribute",
                            "AppendBody",
                            "AppendCurve",
                            "AttachToOwner",
                            "AttributeList",
                            "AttributeOwnerFor",
                            "AttributeTarget",
                            "Blue",
                            "BodyFlagQuery",
                            "BodySameAs",
                            "Category",
                            "Close",
                            "CloseModelEditor",
                            "ColorAttrAmbient",
                            "ColorAttrColor",
                            "ColorAttrDiffuse",
                            "ColorAttrExtraInteger",
                            "ColorAttrExtraScalar",
                            "ColorAttrHighlight",
                            "ColorAttrShininess",
                            "ColorAttrSpecular",
                            "ColorAttrTransparency",
                            "ConvertBody",
                            "CreateConversionSettings",
                            "CreateConverter",
                            "CreateCorrespondenceQuery",
                            "CreateDependencyTracker",
                            "CreateRetrieveOptions",
                            "CurveItemStatus",
                            "CurveKeySameAs",
                            "DatumGeometry",
                            "Descriptor",
                            "EditorAttributeFactory",
                            "EditorCreateCurve",
                            "EndConversion",
                            "Entries",
                            "EraseModel",
                            "EraseModelByName",
                            "FacetDataList",
                            "FacetVertexList",
                            "FileName",
                            "FindComponent",
                            "FindItemOwner",
                            "GetAngularTolerance",
                            "GetAnnotation",
                            "GetAnnotationElements",
                            "GetAnnotationPlane",
                            "GetAttachmentKind",
                            "GetBodies",
                            "GetBody",
                            "GetBsplineForm",
                            "GetCharacteristic",
                            "GetComponentPath",
                            "GetComponentType",
                            "GetComponents",
                            "GetControlPoints",
                            "GetCorrespondences",
                            "GetCount",
                            "GetCsys",
                            "GetCurveItemById",
                            "GetCurveType",
                            "GetDatumAxisById",
                            "GetDatumPlaneById",
                            "GetDatumPointById",
                            "GetDecimalPlaces",
                            "GetDegree",
                            "GetDenominator",
                            "GetDirection",
                            "GetEdgeItemById",
                            "GetEndParameter",
                            "GetEndPoint",
                            "GetEntityNumber",
                            "GetExtraText",
                            "GetFaceContainer",
                            "GetFaceItemById",
                            "GetFeatureById",
                            "GetFeatureItems",
                            "GetFeatureType",
                            "GetFileName",
                            "GetFormFlag",
                            "GetGroupKey",
                            "GetId",
                            "GetItem",
                            "GetItemFeature",
                            "GetItemType",
                            "GetKnots",
                            "GetLinearTolerance",
                            "GetListedComponents",
                            "GetMajorRadius",
                            "GetMaterialCondition",
                            "GetMatrix3D",
                            "GetMaxPoint",
                            "GetMembers",
                            "GetMinPoint",
                            "GetMinorRadius",
                            "GetModelName",
                            "GetModifier",
                            "GetName",
                            "GetNormal",
                            "GetOrigin",
                            "GetOverrideValue",
                            "GetOwner",
                            "GetOwnerEntity",
                            "GetOwnerType",
                            "GetPeriodicFlag",
                            "GetPlacement",
                            "GetPoint3D",
                            "GetPosition",
                            "GetPrimaryDatumReferences",
                            "GetPrimaryDatumTexts",
                            "GetProjectionKind",
                            "GetRadius",
                            "GetReference",
                            "GetReferencePath",
                            "GetReferencePathIds",
                            "GetReferenceType",
                            "GetReferencedEntityId",
                            "GetReferencedId",
                            "GetReferences",
                            "GetResultItem",
                            "GetRowTexts",
                            "GetSecondGroupKey",
                            "GetSecondRow",
                            "GetSecondaryDatumReferences",
                            "GetSecondaryDatumTexts",
                            "GetSourceId",
                            "GetSourceIds",
                            "GetStartParameter",
                            "GetStartPoint",
                            "GetSubAssemblyModel",
                            "GetTertiaryDatumReferences",
                            "GetTertiaryDatumTexts",
                            "GetText",
                            "GetTextAngle",
                            "GetTextLines",
                            "GetType",
                            "GetValue",
                            "GetVertexIndices",
                            "GetWeights",
                            "GetXAxis",
                            "GetZAxis",
                            "GetZoneModifier",
                            "Green",
                            "HasAnnotation",
                            "HasModel",
                            "HasOwner",
                            "HasReferences",
                            "HasValue",
                            "HeaderText",
                            "ImportModel",
                            "IsComposite",
                            "IsExcluded",
                            "IsFractional",
                            "ItemBoxQuery",
                            "ItemKindFilter",
                            "ItemKindQuery",
                            "KBodyList::create",
                            "KBox3D::Create",
                            "KCreateColorRGB",
                            "KCreatePoint3D",
                            "KCurveList::create",
                            "KGetBaseSession",
                            "KGetSession",
                            "KGetTranslator",
                            "KMatrix3D::Get",
                            "KWSession::cast",
                            "LayerItemList",
                            "LayerNameQuery",
                            "LayerSolidQuery",
                            "LayerStateQuery",
                            "LengthUnitCode",
                            "LineEndPoint",
                            "LineStartPoint",
                            "MassUnitCode",
                            "MaterialNameQuery",
                            "MaterialPropertyQuery",
                            "Model",
                            "ModelBodyItemList",
                            "ModelCurveList",
                            "ModelDatumAxisList",
                            "ModelDatumPlaneList",
                            "ModelDatumPointList",
                            "ModelEditTarget",
                            "ModelFacetList",
                            "ModelItemOwner",
                            "ModelLayerList",
                            "ModelMaterial",
                            "ModelOwnBox",
                            "ModelSolidBody",
                            "ModelVersionText",
                            "Name",
                            "NameAttrText",
                            "NameStatus",
                            "Names",
                            "NeutralImportSettings",
                            "NewColorAttribute",
                            "OpenModelEditor",
                            "OpenModelFile",
                            "OwnerStatusQuery",
                            "QueryCode",
                            "QueryFlag",
                            "Red",
                            "RetrieveGAssembly",
                            "RetrieveInstance",
                            "RetrieveModel",
                            "RetrievePart",
                            "SetAttributeCode",
                            "SetAttributeValue",
                            "SetColorAttrColor",
                            "SetColorAttrHighlight",
                            "SetImportFlagA",
                            "SetImportFlagB",
                            "SetMode",
                            "SetModel",
                            "SetQueryCode",
                            "SetRetrieveFlag",
                            "State",
                            "Succeeded",
                            "TargetItemId",
                            "TargetKind",
                            "TypeCode",
                            "TypedItemList",
                            "UnitFactor",
                            "Value",
                            "X",
                            "Y",
                            "Z"};
const std::int32_t kKernelErrors[] = {10069, 10023, 10059, 10062, 10067, 10004, 1, 0};
const char* const kNone[] = {"session",    "workSession", "tracker",       "retrieveOptions",
                             "modelFile",  "retrieval",   "baseSession",   "importSettings",
                             "translator", "component",   "faceContainer", "correspondenceQuery"};
// Sections a model may have, to be added where they are missing.
const char* const kSections[] = {"bodies",
                                 "solidBody",
                                 "faceItems",
                                 "edgeItems",
                                 "bodyItems",
                                 "curveItems",
                                 "layers",
                                 "datums",
                                 "material",
                                 "facetSets",
                                 "components",
                                 "tracker",
                                 "listedComponents",
                                 "component",
                                 "attributes",
                                 "box",
                                 "tolerances",
                                 "annotations",
                                 "class",
                                 "typeCode",
                                 "annotationElements",
                                 "curves",
                                 "features",
                                 "lengthUnit",
                                 "unitFactor",
                                 "name"};

// Points into the live tree, so a Node is good only until the tree changes. MutateOnce therefore
// collects its nodes anew on each call and returns after one change.
struct Node {
    json* value;
    json* parent; // null for the root
    // For a list element this is the key of the list itself, as an element has no name. It is a
    // copy, so it stays usable while the member it names is being erased.
    std::string key;
};

// Walks depth first and adds a value before its children, so out[0] is the root. Nothing is
// inserted into the tree during the walk, which keeps the collected pointers valid.
void Collect(json& v, json* parent, const std::string& key, std::vector<Node>& out) {
    out.push_back({&v, parent, key});
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it)
            Collect(it.value(), &v, it.key(), out);
    } else if (v.is_array()) {
        // Elements inherit the list's key: for {"bodies": [{"id": 1}]} the nodes are the root,
        // then "bodies" for the list, "bodies" again for its element, and "id". The last case of
        // MutateOnce matches on this.
        for (auto& e : v)
            Collect(e, &v, key, out);
    }
}

template <class T, std::size_t N> const T& Pick(Random& r, const T (&items)[N]) {
    return items[r() % N];
}

// Gives a value at or just past the limits of the integer and floating types. Of the 14 draws, 0
// to 12 give real JSON numbers and 13 gives a marker string, so a caller must not take the result
// to be a number.
json EdgeNumber(Random& r, Extras& extras) {
    switch (r() % 14) {
    case 0:
        return 0;
    case 1:
        return -1;
    case 2:
        return 1;
    case 3:
        return std::numeric_limits<std::int32_t>::min();
    case 4:
        return std::numeric_limits<std::int32_t>::max();
    case 5:
        // Widened before the addition: 2147483647 + 1 would overflow in 32 bits, while here it
        // gives 2147483648, the first value an int32 cannot hold.
        return std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    case 6:
        return std::numeric_limits<std::uint32_t>::max();
    case 7:
        return std::uint64_t(std::numeric_limits<std::uint32_t>::max()) + 1;
    case 8:
        return std::numeric_limits<std::int64_t>::min();
    case 9:
        return std::numeric_limits<std::uint64_t>::max();
    case 10:
        return 1e308;
    case 11:
        return 5e-324;
    case 12:
        return 0.5;
    default:
        // The text is stored first, so its index is the size less one: the first raw text is
        // marker 0.
        extras.raws.push_back(Pick(r, kRaw));
        return Marker('r', extras.raws.size() - 1);
    }
}

// Needs at least one node, because the default case takes a remainder by nodes.size(). The result
// is a value of its own, so the caller may assign it over the very node it was copied from.
json SomeValue(Random& r, const std::vector<Node>& nodes) {
    switch (r() % 9) {
    case 0:
        return json::array();
    case 1:
        return json::object();
    case 2:
        return nullptr;
    case 3:
        return 1;
    case 4:
        return "x";
    case 5:
        return true;
    case 6:
        return json::array({1, 2, 3});
    case 7:
        return json{{"id", 1}};
    default:
        // Index 0 is the root, so now and then the whole description is nested inside itself.
        return *nodes[r() % nodes.size()].value; // a copy of another value
    }
}

// Builds one entry for the "faults" list. A quarter of them carry "other" and the rest a kernel
// error number. A quarter strike on every call, a quarter on one call numbered 1 to 6, and half
// leave "call" out.
json SomeFault(Random& r) {
    json f = {{"op", Pick(r, kOps)}};
    if (r() % 4 == 0)
        f["other"] = true;
    else
        f["kernel"] = Pick(r, kKernelErrors);
    switch (r() % 4) {
    case 0:
        f["call"] = "every";
        break;
    case 1:
        f["call"] = static_cast<int>(r() % 6 + 1);
        break;
    default:
        break;
    }
    if (r() % 5 == 0)
        f["refCountable"] = false;
    return f;
}

// Tells which integers MutateOnce may replace by a random number. Other integers only receive
// values already found in the description.
bool IsIdKey(const std::string& key) {
    static const char* const keys[] = {"id",   "body",    "solid",   "solidBody", "face",
                                       "item", "entity",  "bodies",  "sourceIds", "kind",
                                       "path", "pathIds", "indices", "state",     "type"};
    return std::any_of(std::begin(keys), std::end(keys), [&](const char* k) { return key == k; });
}

// Gathers the matches before it draws, so each match is equally likely however many other values
// lie between them. Answers null when nothing matches, and callers must check for that. The test
// is a plain function pointer, so only lambdas without captures fit.
Node* PickWhere(std::vector<Node>& nodes, Random& r, bool (*wanted)(const json&)) {
    std::vector<Node*> found;
    for (Node& n : nodes)
        if (wanted(*n.value))
            found.push_back(&n);
    return found.empty() ? nullptr : found[r() % found.size()];
}

// One change of the description.
void MutateOnce(json& root, Random& r, Extras& extras) {
    // Collected afresh for this one change, since the previous change may have moved or destroyed
    // what older nodes pointed to.
    std::vector<Node> nodes;
    Collect(root, nullptr, "", nodes);
    // The description stays an object: the root itself is not changed.
    if (nodes.size() < 2) {
        // An empty description has no node besides the root to pick from, so it gets its first
        // section here. This also keeps the remainder below from dividing by zero.
        root[Pick(r, kSections)] = SomeValue(r, nodes);
        return;
    }
    // Skips index 0, the root: with 5 nodes the result is 1 to 4. Cases that need a certain kind
    // of value ignore this pick and make their own with PickWhere.
    Node& n = nodes[1 + r() % (nodes.size() - 1)];
    json& v = *n.value;
    switch (r() % 12) {
    case 0: // a number to an edge of its range
        if (Node* number = PickWhere(nodes, r, [](const json& j) { return j.is_number(); }))
            *number->value = EdgeNumber(r, extras);
        return;
    case 1: { // an id (or any integer) to one named elsewhere, or to nothing
        // Holds copies, not pointers, so writing the target cannot alter the candidates. It uses
        // the same test as the target's search, so it is not empty once a target has been found.
        std::vector<json> ints;
        for (const Node& m : nodes)
            if (m.value->is_number_integer())
                ints.push_back(*m.value);
        Node* target = PickWhere(nodes, r, [](const json& j) { return j.is_number_integer(); });
        if (!target)
            return;
        // An id takes an integer from elsewhere two times in three, which keeps many references
        // pointing at something. Otherwise it gets a number from -50 to 99949, which is likely to
        // name nothing. An integer under another key always takes an existing one.
        if (r() % 3 != 0 || !IsIdKey(target->key))
            *target->value = ints[r() % ints.size()];
        else
            *target->value = static_cast<std::int32_t>(r() % 100000) - 50;
        return;
    }
    case 2: { // a list shortened, emptied or lengthened
        Node* list = PickWhere(nodes, r, [](const json& j) { return j.is_array(); });
        if (!list)
            return;
        json& a = *list->value;
        switch (r() % 4) {
        case 0:
            if (!a.empty())
                a.erase(a.begin() + static_cast<std::ptrdiff_t>(r() % a.size()));
            return;
        case 1:
            a = json::array();
            return;
        case 2:
            // The argument lies in the list that is growing; push_back on the underlying vector
            // allows for that, so no separate copy is needed.
            if (!a.empty())
                a.push_back(a[r() % a.size()]);
            return;
        default:
            a.push_back(SomeValue(r, nodes));
            return;
        }
    }
    case 3: // a member dropped
        // List elements have no name to erase, so for them this case changes nothing. After the
        // erase v refers to a destroyed value and must not be read.
        if (n.parent && n.parent->is_object())
            n.parent->erase(n.key);
        return;
    case 4: // a member given twice (written back under the same name)
        // A member "id" is copied to "id" plus a 'd' marker, a different name as far as the tree
        // is concerned. Write cuts the marker off, and the text then holds "id" twice. A later
        // step may change just one of the two.
        if (n.parent && n.parent->is_object() && extras.duplicates < 4)
            (*n.parent)[n.key + Marker('d', static_cast<std::size_t>(extras.duplicates++))] = v;
        return;
    case 5: { // a member added: a section, or a name used elsewhere
        // The picked value receives the member if it is an object, else the object around it, else
        // the root. If the chosen name is already there, its value is replaced.
        json* object = v.is_object() ? &v : (n.parent && n.parent->is_object() ? n.parent : &root);
        const std::string key = r() % 2 || n.key.empty() ? Pick(r, kSections) : n.key;
        (*object)[key] = SomeValue(r, nodes);
        return;
    }
    case 6: { // a string emptied, made long, or invalid UTF-8
        Node* string = PickWhere(nodes, r, [](const json& j) { return j.is_string(); });
        if (!string)
            return;
        json& t = *string->value;
        const std::string text = t.get<std::string>();
        switch (r() % 3) {
        case 0:
            t = "";
            return;
        case 1: {
            std::string out = text.empty() ? std::string("x") : text;
            // Doubles until there are at least 5000 bytes: "x" grows through 4096 to 8192.
            while (out.size() < 5000)
                out += out;
            t = out;
            return;
        }
        default:
            // The whole text is kept with the bad bytes after it, and the tree holds only the
            // marker, because dump() would replace invalid UTF-8 instead of writing it.
            extras.texts.push_back(text + Pick(r, kBadText));
            t = Marker('t', extras.texts.size() - 1);
            return;
        }
    }
    case 7: // a fault on any operation
    case 8:
        // An earlier step may have dropped "faults" or turned it into another type, and push_back
        // throws on a string, a number or an object. Faults take two of the twelve cases and so
        // come up twice as often as other changes.
        if (!root.contains("faults") || !root["faults"].is_array())
            root["faults"] = json::array();
        root["faults"].push_back(SomeFault(r));
        return;
    case 9: // a none switch
        if (!root.contains("none") || !root["none"].is_array())
            root["none"] = json::array();
        root["none"].push_back(Pick(r, kNone));
        return;
    case 10: // a value of another type
        v = SomeValue(r, nodes);
        return;
    default: // an element copied into another list of the same name
        // Works because Collect gives an element its list's key. The first matching list in walk
        // order takes the copy; a null, or a value with no such list, gets a value of another type
        // instead.
        for (const Node& m : nodes)
            if (m.value->is_array() && m.key == n.key && m.value != n.value && !v.is_null()) {
                m.value->push_back(v);
                return;
            }
        v = SomeValue(r, nodes);
        return;
    }
}

// Writes the description back with the markers put in place.
std::string Write(const json& root, const Extras& extras) {
    // Compact output with non-ASCII bytes left as they are. The replace handler keeps dump() from
    // throwing on a string that is not valid UTF-8.
    const std::string out = root.dump(-1, ' ', false, json::error_handler_t::replace);
    static const std::string open = "\\u0001";
    std::string result;
    result.reserve(out.size());
    // p is the first character of the dump not yet copied or skipped. Texts put in from Extras go
    // straight to the result and are not searched for markers again.
    for (std::size_t p = 0; p < out.size();) {
        const std::size_t at = out.find(open, p);
        if (at == std::string::npos) {
            result.append(out, p, std::string::npos);
            break;
        }
        const std::size_t close = out.find(open, at + open.size());
        if (close == std::string::npos || at + open.size() >= out.size()) {
            result.append(out, p, std::string::npos);
            break;
        }
        const char kind = out[at + open.size()];
        const std::size_t index = std::strtoul(out.c_str() + at + open.size() + 1, nullptr, 10);
        const std::size_t end = close + open.size();
        // True when the marker fills a whole string, with a quote on each side. A 'd' marker
        // follows the member's name, so it is handled without this test.
        const bool whole = at > 0 && out[at - 1] == '"' && end < out.size() && out[end] == '"';
        if (kind == 'd') {
            result.append(out, p, at - p); // the name's text before the marker
            p = end;
        } else if (whole && kind == 'r' && index < extras.raws.size()) {
            result.append(out, p, at - 1 - p);
            result += extras.raws[index];
            p = end + 1;
        } else if (whole && kind == 't' && index < extras.texts.size()) {
            result.append(out, p, at - 1 - p);
            // The bad bytes go in as they are, before the closing quote.
            const std::string& raw = extras.texts[index];
            // Walks back over the trailing bytes with the high bit set. The cut falls after an
            // ASCII byte or at the start, so it does not split a valid character, and the front
            // part can go through dump() for its escapes.
            std::size_t valid = raw.size();
            while (valid > 0 && (static_cast<unsigned char>(raw[valid - 1]) & 0x80))
                --valid;
            // For "Part" followed by the byte ff, valid is 4: dump() gives "Part" in quotes, the
            // closing quote is taken off, and then the raw byte and a new quote follow.
            std::string text = json(raw.substr(0, valid)).dump();
            text.pop_back();
            result += text + raw.substr(valid) + "\"";
            p = end + 1;
        } else {
            // Something that looks like a marker but matches no stored text, perhaps from the
            // input itself, is kept unchanged.
            result.append(out, p, end - p);
            p = end;
        }
    }
    return result;
}

// One model file's text: header lines, then the description.
struct Piece {
    std::string header;
    std::string description;
};

// Cuts before the first line that starts with a brace; a brace further along a header line does
// not count. "#UGC:2 PART\n{}" splits after 12 characters. Without such a line all of the text is
// header, and MutatePiece then gives up.
Piece Split(const std::string& text) {
    std::size_t p = 0;
    while (p < text.size() && text[p] != '{') {
        const std::size_t e = text.find('\n', p);
        if (e == std::string::npos)
            return {text, ""};
        p = e + 1;
    }
    return {text.substr(0, p), text.substr(p)};
}

// Assigns text only as its last step, so on false the caller's piece is as it was.
bool MutatePiece(std::string& text, Random& r) {
    Piece piece = Split(text);
    // The false asks for a discarded value instead of an exception. A piece written earlier with
    // NaN, 1e400 or broken UTF-8 does not parse again, so it ends here and goes to the byte
    // mutator.
    json root = json::parse(piece.description, nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return false;
    // Shared by all the steps of this piece, since marker indices count from its start; a new one
    // for each step would give two texts the same marker.
    Extras extras;
    const int changes = 1 + static_cast<int>(r() % 3);
    try {
        for (int i = 0; i < changes; ++i)
            MutateOnce(root, r, extras);
        text = piece.header + Write(root, extras) + "\n";
    } catch (const json::exception&) {
        return false;
    }
    return true;
}

} // namespace

bool StructureAware() {
    // Read once, on the first call, so setting the variable later has no effect. Being set is what
    // counts, not the value.
    static const bool bytes = std::getenv("ZEF_FUZZ_BYTES") != nullptr;
    return !bytes;
}

std::size_t MutateModelInput(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                             unsigned seed, const MutatorLayout& layout) {
    Random r(seed);
    // An empty input has no selector byte to read. One input in eight goes to the byte mutator
    // anyway, which keeps malformed files in the mix.
    if (!StructureAware() || size == 0 || r() % 8 == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::uint8_t selector = data[0];
    if (r() % 8 == 0)
        selector = static_cast<std::uint8_t>(r());
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> pieces;
    if (layout.separator) {
        const std::string separator = layout.separator;
        // Without a separator cut is npos: the first piece is then the whole rest and the second
        // is empty. If the empty one is chosen, the input goes to the byte mutator.
        const std::size_t cut = rest.find(separator);
        pieces.push_back(rest.substr(0, cut));
        pieces.push_back(cut == std::string::npos ? std::string()
                                                  : rest.substr(cut + separator.size()));
    } else {
        pieces.push_back(rest);
    }
    std::string& chosen = pieces[r() % pieces.size()];
    if (!MutatePiece(chosen, r)) {
        // Not a model: bytes it is.
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    // Built apart from data, which stays intact up to the copy below, so each fallback starts from
    // the original bytes and drops any new selector. With two pieces the separator is always
    // written, even if the input had none.
    std::string out(1, static_cast<char>(selector));
    out += pieces[0];
    if (layout.separator) {
        out += layout.separator;
        out += pieces[1];
    }
    if (out.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

} // namespace zeffuzz
