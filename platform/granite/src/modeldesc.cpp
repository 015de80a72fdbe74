// Reading model files: the header lines, then a JSON description checked
// strictly while it streams in (json_reader.h). An unknown member, a value of
// the wrong type or a section that does not fit the model's class refuses
// the whole file, so that a misspelt fixture cannot pass for one that
// describes nothing.
//
// Each object of the format has a handler below: the list of its members,
// what reads each of them, and the checks that need the whole object. Ids
// that other members refer to live in the id spaces of kIdNouns.
#include "modeldesc.h"

#include "json_reader.h"
#include "paths.h"
#include "text.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <set>

namespace granite {
namespace detail {

namespace {

// The position in this table is the value of the gstub::None enumerator: noneFromName casts the
// index it finds and noneName indexes with the enumerator. A name put in the middle shifts those
// after it, so the table and the enum have to change together; "tracker", at index 2, must stay
// the enumerator of value 2.
const char* const kNoneNames[] = {"session",         "workSession",    "tracker",
                                  "retrieveOptions", "modelFile",      "retrieval",
                                  "baseSession",     "importSettings", "translator",
                                  "component",       "faceContainer",  "correspondenceQuery"};

// The id spaces of a description, in the order of kIdNouns.
enum IdSpaces {
    kBodyIds,
    kCurveItemIds,
    kFaceItemIds,
    kEdgeItemIds,
    kAnnotationIds,
    kFeatureIds,
    kCurveIds,
    kVertexIds,
    kFaceIds,
    kEdgeIds,
    kSurfaceIds
};
// Indexed by IdSpaces, so both lists must grow at the same place: kFaceIds is 8 and nouns[8] is
// "face". Both readers below hand the list to JsonReader::read, which otherwise knows an id space
// by its number alone.
const std::vector<std::string>& idNouns() {
    static const std::vector<std::string> nouns = {
        "body",  "curve item", "face item", "edge item", "annotation", "feature",
        "curve", "vertex",     "face",      "edge",      "surface"};
    return nouns;
}

// Gives the one shared instance of a handler type, built on first use. Sharing works because
// handlers hold no state of a reading: what is read goes to the target, and what must wait for the
// end of an object goes to r.scratch. A handler that kept a value in a member of its own would mix
// up nested or repeated objects.
template <class H> const H& the() {
    static const H handler;
    return handler;
}

// Takes the word after the prefix and looks it up exactly, case included. On failure `kind` is
// left as it was, so a caller must test the answer before using it. A line that ends right after
// the prefix gives an empty word and fails as well.
bool headerKindOf(const std::string& line, HeaderKind& kind) {
    static const std::string prefix = "#UGC:2 ";
    if (line.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    // The search starts behind the 7 characters of the prefix. For "#UGC:2 PART 1234" it finds the
    // blank at 11, and the word is the 11 - 7 = 4 characters "PART". Without a further blank the
    // word runs to the end of the line.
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
        // A trailing version is cut off before the suffix is looked at: "top.g.3" becomes "top.g"
        // and is a G assembly. Without the cut the last two characters would be ".3" and the file
        // would count as a Pro/ENGINEER assembly.
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos && isVersionNumber(name.substr(dot + 1))) {
            name.erase(dot);
        }
        // The size test comes first because size() - 2 would wrap around for a name of fewer than
        // two characters.
        const bool g = name.size() >= 2 && (name.compare(name.size() - 2, 2, ".g") == 0 ||
                                            name.compare(name.size() - 2, 2, ".G") == 0);
        return g ? ModelClass::Assembly : ModelClass::ProEAssembly;
    }
    case HeaderKind::Neutral:
        // A neutral file does not tell part from assembly in its first line, so the header lines
        // are searched for the entry that marks an assembly. A file whose header lacks it counts
        // as a part.
        for (const std::string& line : d.headerLines) {
            if (line.find("0 Neutral_assem ->") != std::string::npos) {
                return ModelClass::Assembly;
            }
        }
        return ModelClass::Part;
    case HeaderKind::InstAssembly:
        return ModelClass::ProEAssembly;
    }
    // Each enumerator returns from inside the switch; this line gives the function a value for a
    // kind outside the enumeration.
    return ModelClass::Part;
}

// ---- Texts and values ------------------------------------------------------

// A text: "..." (both forms), null (no string object), or
// {"narrow": "...", "wide": "..."} with the forms given.
class TextHandler final : public ObjectHandler<xstring> {
    // As in the other object handlers, these numbers are positions in the list of names given to
    // the ObjectHandler constructor. readMember, r.seen and refuseMember work with them, so a name
    // added to one list must be added at the same place in the other.
    enum { kNarrow, kWide };
    // Both forms are collected here first, because xstring::FromForms wants them together and the
    // file may give them in either order.
    struct Forms {
        std::string narrow, wide;
    };

public:
    TextHandler() : ObjectHandler({"narrow", "wide"}, false) {}
    std::string expected() const override {
        return "a text (a string, null or {\"narrow\", \"wide\"}) is expected";
    }
    // Handles the two short notations. Null and "" go different ways: null assigns a default
    // xstring, while "" builds one from an empty string.
    void scalar(JsonReader& r, void* target, const Scalar& v) const override {
        xstring& out = *static_cast<xstring*>(target);
        if (v.kind == Scalar::Kind::String) {
            out = xstring(*v.string);
        } else if (v.kind == Scalar::Kind::Null) {
            out = xstring();
        } else {
            r.refuse(expected());
        }
    }

protected:
    void readMember(JsonReader& r, xstring&, int m) const override {
        Forms& forms = r.scratch<Forms>();
        r.read(stringHandler(), m == kNarrow ? &forms.narrow : &forms.wide);
    }
    // Runs once the object is closed. A form that was left out is still the empty string of Forms,
    // so {"wide": "A"} yields an empty narrow form beside the wide one. The wide form is converted
    // because JSON strings arrive as UTF-8 and xstring takes UTF-16.
    void finish(JsonReader& r, xstring& out) const override {
        const Forms& forms = r.scratch<Forms>();
        out = xstring::FromForms(forms.narrow, utf8ToUtf16(forms.wide));
    }
};

// What {"type": T, "value": V} holds as V until T is known.
struct ValuePayload {
    // Keeps the kind and number of a plain value. For a string its pointer is cleared and the
    // characters are held in `string` below.
    Scalar scalar;
    std::string string;
    // Tells an object {"narrow", "wide"} from a plain value. `scalar` is still in its default
    // state in that case, so ValueHandler::finish has to look at this flag before it trusts the
    // scalar's kind.
    bool isTextObject = false;
    xstring text;
};

// Accepts a value of whichever kind comes, since "type" may stand after "value" in the file.
// Nothing is judged here; ValueHandler::finish compares the payload with the type when both are
// known.
class ValuePayloadHandler final : public ObjectHandler<ValuePayload> {
public:
    ValuePayloadHandler() : ObjectHandler({"narrow", "wide"}, false) {}
    std::string expected() const override { return "a value is expected"; }
    void scalar(JsonReader&, void* target, const Scalar& v) const override {
        ValuePayload& p = *static_cast<ValuePayload*>(target);
        p.scalar = v;
        if (v.kind == Scalar::Kind::String) {
            // The characters are moved into the payload because the payload is looked at later,
            // after the reader has gone on. The copied scalar's pointer is cleared so that nobody
            // follows it to the reader's string, which has just been emptied.
            p.string = std::move(*v.string);
            p.scalar.string = nullptr;
        }
    }
    // Only marks the payload; the members that follow are passed to the text handler by `member`
    // and `end`, which fill payload.text.
    void object(JsonReader&, void* target) const override {
        static_cast<ValuePayload*>(target)->isTextObject = true;
    }
    void member(JsonReader& r, void* target, std::string_view key) const override {
        // A text object: read as a text would be.
        the<TextHandler>().member(r, &static_cast<ValuePayload*>(target)->text, key);
    }
    void end(JsonReader& r, void* target) const override {
        the<TextHandler>().end(r, &static_cast<ValuePayload*>(target)->text);
    }

protected:
    // Left empty because `member` above sends the keys straight to TextHandler, so the usual way
    // through readMember is not taken.
    void readMember(JsonReader&, ValuePayload&, int) const override {}
};

// A value: integer (2), true/false (6), a number with a fraction or exponent
// (7), a text (8), null (0), or {"type": code, "value": ...}.
class ValueHandler final : public ObjectHandler<xany> {
    enum { kType, kValue };
    // Holds type and payload until finish. The numeric type selects the xany that is built, and a
    // payload read before its type cannot be turned into one yet.
    struct Parts {
        std::int32_t type = 0;
        ValuePayload value;
    };

public:
    ValueHandler() : ObjectHandler({"type", "value"}, false) {}
    std::string expected() const override { return "a value is expected"; }
    // The short notations, where the JSON kind alone decides the type: 3 becomes an int32 and 3.0
    // a double. A plain null gives an empty xany, unlike {"type": 8}, which gives a text without
    // characters.
    void scalar(JsonReader& r, void* target, const Scalar& v) const override {
        xany& out = *static_cast<xany*>(target);
        switch (v.kind) {
        case Scalar::Kind::Null:
            out = xany();
            break;
        case Scalar::Kind::Bool:
            out = xany::FromBool(v.boolean);
            break;
        case Scalar::Kind::Int:
        case Scalar::Kind::Unsigned:
            // Both integer kinds go through scalarInt32 with the reader at hand, so a number that
            // does not fit is dealt with there and not cut to 32 bits here.
            out = xany::FromInt32(scalarInt32(r, v));
            break;
        case Scalar::Kind::Float:
            out = xany::FromDouble(v.number);
            break;
        case Scalar::Kind::String:
            out = xany::FromText(xstring(*v.string));
            break;
        }
    }

protected:
    void readMember(JsonReader& r, xany&, int m) const override {
        Parts& parts = r.scratch<Parts>();
        if (m == kType) {
            r.read(int32Handler(), &parts.type);
        } else {
            r.read(the<ValuePayloadHandler>(), &parts.value);
        }
    }
    // Builds the value from its two members. "type" must be given; "value" may be left out and
    // then means the zero of the type: 0, false, 0.0 or an empty text. A value that is given has
    // to match the type, and an explicit null does not count as left out.
    void finish(JsonReader& r, xany& out) const override {
        require(r, kType);
        const Parts& parts = r.scratch<Parts>();
        const bool has = r.seen(kValue);
        const ValuePayload& p = parts.value;
        const Scalar& s = p.scalar;
        // When this is true the scalar holds nothing from the file, which is why the checks below
        // test it ahead of the scalar's kind.
        const bool textObject = has && p.isTextObject;
        switch (parts.type) {
        case xany::kInt32:
            if (has && (textObject || !s.isInteger())) {
                refuseMember(r, kValue, "an integer is expected");
            }
            // The payload still has the integer in its wide form, so the range is checked before
            // the cast at the end of this case. 2147483647 passes and 2147483648 is refused. An
            // integer of kind Unsigned is refused whatever its amount, without looking at
            // s.integer.
            if (has && (s.kind == Scalar::Kind::Unsigned ||
                        s.integer < std::numeric_limits<std::int32_t>::min() ||
                        s.integer > std::numeric_limits<std::int32_t>::max())) {
                refuseMember(r, kValue, "the integer is out of the 32-bit range");
            }
            out = xany::FromInt32(has ? static_cast<std::int32_t>(s.integer) : 0);
            break;
        case xany::kBool:
            if (has && (textObject || s.kind != Scalar::Kind::Bool)) {
                refuseMember(r, kValue, "true or false is expected");
            }
            // `has` comes first, so a missing value gives false without consulting the scalar.
            out = xany::FromBool(has && s.boolean);
            break;
        case xany::kDouble:
            if (has && (textObject || !s.isNumber())) {
                refuseMember(r, kValue, "a number is expected");
            }
            out = xany::FromDouble(has ? s.asDouble() : 0.0);
            break;
        // The one typed case that takes a null value and the one that takes an object. Null and a
        // missing value both end as a text built from a default xstring, so the result is still of
        // type text and not an empty xany.
        case xany::kText:
            if (!has) {
                out = xany::FromText(xstring());
            } else if (textObject) {
                out = xany::FromText(p.text);
            } else if (s.kind == Scalar::Kind::String) {
                out = xany::FromText(xstring(p.string));
            } else if (s.kind == Scalar::Kind::Null) {
                out = xany::FromText(xstring());
            } else {
                refuseMember(r, kValue, the<TextHandler>().expected());
            }
            break;
        default:
            // Other type codes can be named but not filled: {"type": 5} makes a value of that type
            // without contents, while {"type": 5, "value": 1} is refused, because there is no rule
            // here for reading it.
            if (has) {
                refuseMember(r, kValue,
                             "a value of type " + std::to_string(parts.type) + " cannot be given");
            }
            out = xany::OfType(parts.type);
            break;
        }
    }
};

// ---- Attributes, boxes -----------------------------------------------------

// A box: {"min": [x, y, z], "max": [x, y, z]}, or null for none.
class BoxHandler final : public ObjectHandler<BoxDesc> {
    enum { kMin, kMax };

public:
    BoxHandler() : ObjectHandler({"min", "max"}, false) {}

protected:
    bool nullable() const override { return true; }
    // Assigns a fresh BoxDesc so that no corner or `present` flag set earlier survives an explicit
    // null.
    void null(JsonReader&, BoxDesc& b) const override { b = BoxDesc(); }
    void readMember(JsonReader& r, BoxDesc& b, int m) const override {
        r.read(tripleHandler(), m == kMin ? b.min : b.max);
    }
    // `present` is set last, after both corners are known to be there. {"min": [0, 0, 0]} alone
    // refuses the file and does not leave a box with one default corner.
    void finish(JsonReader& r, BoxDesc& b) const override {
        if (!r.seen(kMin) || !r.seen(kMax)) {
            r.refuse("a box has both \"min\" and \"max\"");
        }
        b.present = true;
    }
};

// Writes into the AttributeDesc itself, not into a part of its own. That is why AttributeHandler
// passes &a as the target and keeps a.hasTarget as the separate sign that the member was an
// object.
class AttributeTargetHandler final : public ObjectHandler<AttributeDesc> {
    enum { kKind, kItem };

public:
    AttributeTargetHandler() : ObjectHandler({"kind", "item"}, false) {}

protected:
    void readMember(JsonReader& r, AttributeDesc& a, int m) const override {
        r.read(int32Handler(), m == kKind ? &a.targetKind : &a.targetItem);
    }
};

class AttributeReferenceHandler final : public ObjectHandler<AttributeDesc> {
public:
    AttributeReferenceHandler() : ObjectHandler({"pathIds"}) {}

protected:
    // The list and its flag are separate: {"pathIds": null} leaves hasReferencePath false, while
    // {"pathIds": []} is a path that is present and empty.
    void readMember(JsonReader& r, AttributeDesc& a, int) const override {
        r.readOrNull(int32ListHandler(), &a.referencePath, a.hasReferencePath);
    }
};

// An attribute item: null, or an object whose "type" decides which members
// it may have; the type may come after them, so they are checked at its end.
class AttributeHandler final : public ObjectHandler<AttributeDesc> {
    enum {
        kType,
        kTarget,
        kReference,
        kName,
        kCategory,
        kValue,
        kColor,
        kHighlight,
        kAmbient,
        kDiffuse,
        kSpecular,
        kShininess,
        kTransparency,
        kExtraScalar,
        kExtraInteger,
        kText,
        kMembers
    };
    // The type text and the mark for a category that is a number. `type` starts as "general", so
    // an attribute without "type" is checked by the rules of that type.
    struct Parts {
        std::string type = "general";
        bool hasCategory = false;
    };

public:
    AttributeHandler()
        : ObjectHandler({"type", "target", "reference", "name", "category", "value", "color",
                         "highlight", "ambient", "diffuse", "specular", "shininess", "transparency",
                         "extraScalar", "extraInteger", "text"}) {}

protected:
    bool nullable() const override { return true; }
    void null(JsonReader&, AttributeDesc& a) const override { a.null = true; }
    // Stores each member as it comes, even one that will turn out not to belong to the type.
    // finish refuses such an attribute later, so nothing may act on these fields before then.
    void readMember(JsonReader& r, AttributeDesc& a, int m) const override {
        Parts& parts = r.scratch<Parts>();
        switch (m) {
        case kType:
            r.read(stringHandler(), &parts.type);
            break;
        case kTarget:
            r.readOrNull(the<AttributeTargetHandler>(), &a, a.hasTarget);
            break;
        case kReference:
            r.readOrNull(the<AttributeReferenceHandler>(), &a, a.hasReference);
            break;
        case kName:
            r.read(the<TextHandler>(), &a.name);
            break;
        case kCategory:
            // A null category is not the same as none at all. The flag stays in Parts because
            // finish needs both facts: that the member was seen and that it was null.
            r.readOrNull(int32Handler(), &a.category, parts.hasCategory);
            break;
        case kValue:
            r.read(the<ValueHandler>(), &a.value);
            break;
        case kColor:
            r.readOrNull(tripleHandler(), a.color, a.hasColor);
            break;
        case kHighlight:
            r.readOrNull(tripleHandler(), a.highlight, a.hasHighlight);
            break;
        case kAmbient:
            r.read(numberHandler(), &a.ambient);
            break;
        case kDiffuse:
            r.read(numberHandler(), &a.diffuse);
            break;
        case kSpecular:
            r.read(numberHandler(), &a.specular);
            break;
        case kShininess:
            r.read(numberHandler(), &a.shininess);
            break;
        case kTransparency:
            r.read(numberHandler(), &a.transparency);
            break;
        case kExtraScalar:
            r.read(numberHandler(), &a.extraScalar);
            break;
        case kExtraInteger:
            r.read(int32Handler(), &a.extraInteger);
            break;
        case kText:
            r.read(the<TextHandler>(), &a.text);
            break;
        }
    }
    // Picks the list of members the type may have and then looks for one that is not in it.
    // "target" and "reference" are allowed for each type and are therefore in none of the lists.
    // For "other" the list stays empty, so any member from "name" on is refused.
    void finish(JsonReader& r, AttributeDesc& a) const override {
        const Parts& parts = r.scratch<Parts>();
        static const int general[] = {kName, kCategory, kValue};
        static const int color[] = {kColor,        kHighlight,   kAmbient,
                                    kDiffuse,      kSpecular,    kShininess,
                                    kTransparency, kExtraScalar, kExtraInteger};
        static const int name[] = {kText};
        const int* own = nullptr;
        std::size_t count = 0;
        if (parts.type == "general") {
            a.type = AttributeType::General;
            own = general;
            count = std::size(general);
        } else if (parts.type == "other") {
            a.type = AttributeType::Other;
        } else if (parts.type == "color") {
            a.type = AttributeType::Color;
            own = color;
            count = std::size(color);
        } else if (parts.type == "name") {
            a.type = AttributeType::Name;
            own = name;
            count = std::size(name);
        } else {
            refuseMember(r, kType, "\"general\", \"other\", \"color\" or \"name\" is expected");
        }
        // The first member in the file that the type does not have.
        int stray = -1;
        // Starts at kName because the members before it are common to the types. Of several strays
        // the one on the earliest line is reported, so the message points at the first mistake a
        // reader of the file meets; two on the same line keep the order of the enumeration. With
        // {"type": "name", "category": 1} the stray is "category".
        for (int m = kName; m < kMembers; ++m) {
            if (r.seen(m) && std::find(own, own + count, m) == own + count &&
                (stray < 0 || r.memberLine(m) < r.memberLine(stray))) {
                stray = m;
            }
        }
        if (stray >= 0) {
            // The same names in the same order as in the constructor, since `stray` is an index
            // into both. An entry added to one list only would make the message name the wrong
            // member.
            static const char* const names[] = {
                "type",         "target",      "reference",    "name",    "category", "value",
                "color",        "highlight",   "ambient",      "diffuse", "specular", "shininess",
                "transparency", "extraScalar", "extraInteger", "text"};
            refuseMember(r, stray, "unknown member \"" + std::string(names[stray]) + "\"");
        }
        // "category": null takes the descriptor away from the attribute. A category left out does
        // not, and leaves hasDescriptor at its default.
        if (r.seen(kCategory) && !parts.hasCategory) {
            a.hasDescriptor = false;
        }
    }
};

using AttributeListHandler = ListHandler<AttributeDesc>;
// Reads the "attributes" member wherever it occurs: an object whose keys are kinds and whose
// values are lists, such as {"0": [null, {"type": "name"}]}. The map keeps a reference to the list
// handler, so both are function statics and live equally long.
const Handler& attributesHandler() {
    static const AttributeListHandler list(the<AttributeHandler>(),
                                           "a list of attributes is expected");
    static const DecimalMapHandler<AttributeLists> map(
        list, "an object of attribute lists by kind is expected",
        "an attribute kind must be a decimal number");
    return map;
}

// ---- Bodies and items ------------------------------------------------------

const Handler& bodyRefHandler() {
    // The second argument tells the two uses of an id space apart: true for a place that names a
    // body, false for the "id" member with which BodyHandler introduces one.
    static const IdHandler h(kBodyIds, true);
    return h;
}

const Handler& bodyRefListHandler() {
    // For conversions, whose result bodies are given by id. Each element goes through the
    // reference handler above, so these numbers belong to the space of body ids and are not free
    // integers.
    static const ListHandler<std::int32_t> h(bodyRefHandler(), "a list of integers is expected");
    return h;
}

// One source correspondence of a conversion. Its outcome is a face, an item or, with neither
// member given, whatever `result` is by default in CorrespondenceDesc.
class CorrespondenceHandler final : public ObjectHandler<CorrespondenceDesc> {
    enum { kFace, kItem, kSourceIds };

public:
    CorrespondenceHandler() : ObjectHandler({"face", "item", "sourceIds"}) {}

protected:
    bool nullable() const override { return true; }
    void null(JsonReader&, CorrespondenceDesc& c) const override { c.null = true; }
    void readMember(JsonReader& r, CorrespondenceDesc& c, int m) const override {
        switch (m) {
        case kFace:
            // "face" and "item" share the field `id`, and `result` records which of them filled
            // it. Giving both would let the later one overwrite the earlier, hence the check in
            // finish.
            c.result = CorrespondenceDesc::Result::Face;
            r.read(int32Handler(), &c.id);
            break;
        case kItem:
            c.result = CorrespondenceDesc::Result::Item;
            r.read(int32Handler(), &c.id);
            break;
        case kSourceIds:
            r.read(int32ListHandler(), &c.sourceIds);
            break;
        }
    }
    void finish(JsonReader& r, CorrespondenceDesc&) const override {
        if (r.seen(kFace) && r.seen(kItem)) {
            r.refuse("\"face\" and \"item\" exclude each other");
        }
    }
};

// The outcome of converting a body. A null in its place clears hasResult, which is different from
// {"succeeded": false}, where there is a result and it is a failure.
class ConversionHandler final : public ObjectHandler<ConversionDesc> {
    enum { kSucceeded, kBodies, kCorrespondences };

public:
    ConversionHandler() : ObjectHandler({"succeeded", "bodies", "correspondences"}) {}

protected:
    bool nullable() const override { return true; }
    void null(JsonReader&, ConversionDesc& c) const override { c.hasResult = false; }
    void readMember(JsonReader& r, ConversionDesc& c, int m) const override {
        static const ListHandler<CorrespondenceDesc> correspondences(the<CorrespondenceHandler>());
        switch (m) {
        case kSucceeded:
            r.read(boolHandler(), &c.succeeded);
            break;
        case kBodies:
            // Set by the member being there, so "bodies": [] is a result with an empty list and
            // leaving it out is a result without one.
            c.hasBodies = true;
            r.read(bodyRefListHandler(), &c.bodies);
            break;
        case kCorrespondences:
            r.read(correspondences, &c.correspondences);
            break;
        }
    }
};

// ---- Curves ----------------------------------------------------------------

// [x, y, z] or null into std::optional<gstub::Point3>.
class PointHandler final : public Handler {
public:
    std::string expected() const override { return "three numbers [x, y, z] or null are expected"; }
    void scalar(JsonReader& r, void* target, const Scalar& value) const override {
        // refuse has to leave by an exception: the code after it, here and in the other handlers,
        // relies on not being reached. Both parse functions at the end catch it as a Refusal.
        if (value.kind != Scalar::Kind::Null) {
            r.refuse(expected());
        }
        static_cast<std::optional<gstub::Point3>*>(target)->reset();
    }
    void array(JsonReader&, void* target) const override {
        // The point must exist before the first element arrives, because `element` writes through
        // the optional.
        static_cast<std::optional<gstub::Point3>*>(target)->emplace();
    }
    void element(JsonReader& r, void* target, std::size_t index) const override {
        gstub::Point3& p = **static_cast<std::optional<gstub::Point3>*>(target);
        double* const parts[] = {&p.x, &p.y, &p.z};
        // This test has to stand before the indexing, as `parts` has three entries. A fourth
        // number is refused as soon as it starts, not after the list has been read.
        if (index >= 3) {
            r.refuse(expected());
        }
        r.read(numberHandler(), parts[index]);
    }
    // The other half of the length check: too many elements are caught in `element`, too few here,
    // so [1, 2] is refused with a count of 2.
    void end(JsonReader& r, void*) const override {
        if (r.elementCount() != 3) {
            r.refuse(expected());
        }
    }
};

// A list of T or null into std::optional<std::vector<T>>, each element read
// by `element`.
template <class T> class OptionalListHandler final : public Handler {
public:
    // The element handler is kept by reference and must outlive this object. The instances in this
    // file are function statics built on other statics, which fulfils that.
    OptionalListHandler(const Handler& element, std::string expected)
        : m_element(element), m_expected(std::move(expected)) {}
    std::string expected() const override { return m_expected; }
    void scalar(JsonReader& r, void* target, const Scalar& value) const override {
        if (value.kind != Scalar::Kind::Null) {
            r.refuse(expected());
        }
        static_cast<std::optional<std::vector<T>>*>(target)->reset();
    }
    void array(JsonReader&, void* target) const override {
        // An empty list in the file becomes an engaged optional with an empty vector, which
        // differs from the disengaged one that null leaves behind.
        static_cast<std::optional<std::vector<T>>*>(target)->emplace();
    }
    void element(JsonReader& r, void* target, std::size_t) const override {
        auto& list = **static_cast<std::optional<std::vector<T>>*>(target);
        // The slot is made first and its address handed to the reader. The address holds until the
        // next element is appended, which may move the vector's storage. T cannot be bool, since
        // std::vector<bool> has no elements that can be pointed at.
        list.emplace_back();
        r.read(m_element, &list.back());
    }

private:
    const Handler& m_element;
    std::string m_expected;
};

// A curve id or null (an empty member) into std::optional<std::int32_t>.
class MemberHandler final : public Handler {
public:
    std::string expected() const override { return "a curve id or null is expected"; }
    // Null is kept as an entry without an id, so the positions of the other members of the
    // composite do not shift.
    void scalar(JsonReader& r, void* target, const Scalar& value) const override {
        auto& member = *static_cast<std::optional<std::int32_t>*>(target);
        if (value.kind == Scalar::Kind::Null) {
            member.reset();
            return;
        }
        // The value has already been taken from the stream, so the id handler is called directly
        // with it and not through r.read. The optional is engaged first to give that call an int32
        // to write to.
        static const IdHandler ref(kCurveIds, true);
        member.emplace();
        ref.scalar(r, &*member, value);
    }
};

class CsysSpecHandler final : public ObjectHandler<std::optional<gstub::CsysSpec>> {
    enum { kOrigin, kZAxis, kXAxis };

public:
    CsysSpecHandler() : ObjectHandler({"origin", "zAxis", "xAxis"}) {}

protected:
    bool nullable() const override { return true; }
    void null(JsonReader&, std::optional<gstub::CsysSpec>& c) const override { c.reset(); }
    // Engages the optional before any member is read, since readMember goes through c-> at once.
    // It also makes {} a coordinate system that is present but has none of its three points,
    // unlike null.
    void begin(std::optional<gstub::CsysSpec>& c) const override { c.emplace(); }
    void readMember(JsonReader& r, std::optional<gstub::CsysSpec>& c, int m) const override {
        // In the order of the names in the constructor, so that the member number is the index.
        std::optional<gstub::Point3>* const parts[] = {&c->origin, &c->zAxis, &c->xAxis};
        r.read(the<PointHandler>(), parts[m]);
    }
};

// The members of a B-spline curve: those of a `bspline` curve, and all of a
// B-spline form.
enum SplineMember { kDegree, kKnots, kControlPoints, kWeights };
// Shared by the handlers of curves and of B-spline forms. Each passes its own member number minus
// its own kDegree, so the four members must stay next to each other and in the order of
// SplineMember in both enumerations. In CurveHandler kWeights is 13 and kDegree 10; in
// BsplineFormHandler they are 4 and 1; both give 3.
void readSplineMember(JsonReader& r, gstub::SplineSpec& s, SplineMember m) {
    static const OptionalListHandler<double> reals(numberHandler(),
                                                   "a list of numbers or null is expected");
    // Here the elements are optional too, so a null may stand in place of a single point as well
    // as in place of the list.
    static const OptionalListHandler<std::optional<gstub::Point3>> points(
        the<PointHandler>(), "a list of points or null is expected");
    switch (m) {
    case kDegree:
        r.read(int32Handler(), &s.degree);
        break;
    case kKnots:
        r.read(reals, &s.knots);
        break;
    case kControlPoints:
        r.read(points, &s.controlPoints);
        break;
    case kWeights:
        r.read(reals, &s.weights);
        break;
    }
}

// A B-spline form (a B-spline curve of its own) or null.
class BsplineFormHandler final : public ObjectHandler<std::shared_ptr<const gstub::CurveSpec>> {
    enum { kId, kDegree, kKnots, kControlPoints, kWeights, kFormFlag, kPeriodicFlag, kQueryFlag };
    using Target = std::shared_ptr<const gstub::CurveSpec>;
    // The target holds a pointer to const, but the object is still being filled. Writing through
    // the cast is defined because `begin` creates the CurveSpec as a non-const object; a pointer
    // taken from elsewhere must not be passed in.
    static gstub::CurveSpec& spec(Target& t) { return const_cast<gstub::CurveSpec&>(*t); }

public:
    BsplineFormHandler()
        : ObjectHandler({"id", "degree", "knots", "controlPoints", "weights", "formFlag",
                         "periodicFlag", "queryFlag"}) {}

protected:
    bool nullable() const override { return true; }
    void null(JsonReader&, Target& t) const override { t.reset(); }
    // Creates the curve when the object opens, so that readMember has something to write to. The
    // kind is fixed here, as a form has no "type" member of its own.
    void begin(Target& t) const override {
        auto form = std::make_shared<gstub::CurveSpec>();
        form->kind = gstub::CurveKind::Bspline;
        t = std::move(form);
    }
    void readMember(JsonReader& r, Target& t, int m) const override {
        gstub::CurveSpec& s = spec(t);
        switch (m) {
        case kId:
            r.read(int32Handler(), &s.id);
            break;
        case kDegree:
        case kKnots:
        case kControlPoints:
        case kWeights:
            // Inside this class kDegree means the class's enumerator and not that of SplineMember;
            // the subtraction turns the one numbering into the other.
            readSplineMember(r, s.spline, static_cast<SplineMember>(m - kDegree));
            break;
        case kFormFlag:
            r.read(int32Handler(), &s.formFlag);
            break;
        case kPeriodicFlag:
            r.read(int32Handler(), &s.periodicFlag);
            break;
        case kQueryFlag:
            r.read(int32Handler(), &s.queryFlag);
            break;
        }
    }
};

// Reads a curve of the "curves" list. The members are stored as they come and finish decides
// whether they suit the type, because "type" may be the last of them.
class CurveHandler final : public ObjectHandler<gstub::CurveSpec> {
    enum {
        kId,
        kType,
        kStart,
        kEnd,
        kCsys,
        kRadius,
        kMajorRadius,
        kMinorRadius,
        kStartParameter,
        kEndParameter,
        kDegree,
        kKnots,
        kControlPoints,
        kWeights,
        kMembers,
        kTypeCode,
        kFormFlag,
        kPeriodicFlag,
        kQueryFlag,
        kBsplineForm,
        // Not a member but the number of them; it has no name in the constructor's list.
        kMemberCount
    };
    struct Parts {
        std::string type;
    };

public:
    CurveHandler()
        : ObjectHandler({"id",
                         "type",
                         "start",
                         "end",
                         "csys",
                         "radius",
                         "majorRadius",
                         "minorRadius",
                         "startParameter",
                         "endParameter",
                         "degree",
                         "knots",
                         "controlPoints",
                         "weights",
                         "members",
                         "typeCode",
                         "formFlag",
                         "periodicFlag",
                         "queryFlag",
                         "bsplineForm"}) {}

protected:
    void readMember(JsonReader& r, gstub::CurveSpec& c, int m) const override {
        static const IdHandler id(kCurveIds, false);
        // The elements may be null, and the list itself may be null as well. Both cases are kept
        // apart from an empty list.
        static const OptionalListHandler<std::optional<std::int32_t>> members(
            the<MemberHandler>(), "a list of curve ids or null is expected");
        switch (m) {
        case kId:
            r.read(id, &c.id);
            break;
        case kType:
            r.read(stringHandler(), &r.scratch<Parts>().type);
            break;
        case kStart:
            r.read(the<PointHandler>(), &c.start);
            break;
        case kEnd:
            r.read(the<PointHandler>(), &c.end);
            break;
        case kCsys:
            r.read(the<CsysSpecHandler>(), &c.csys);
            break;
        case kRadius:
            r.read(numberHandler(), &c.radius);
            break;
        case kMajorRadius:
            r.read(numberHandler(), &c.majorRadius);
            break;
        case kMinorRadius:
            r.read(numberHandler(), &c.minorRadius);
            break;
        case kStartParameter:
            r.read(numberHandler(), &c.startParameter);
            break;
        case kEndParameter:
            r.read(numberHandler(), &c.endParameter);
            break;
        case kDegree:
        case kKnots:
        case kControlPoints:
        case kWeights:
            readSplineMember(r, c.spline, static_cast<SplineMember>(m - kDegree));
            break;
        case kMembers:
            r.read(members, &c.members);
            break;
        case kTypeCode:
            r.read(int32Handler(), &c.typeCode);
            break;
        case kFormFlag:
            r.read(int32Handler(), &c.formFlag);
            break;
        case kPeriodicFlag:
            r.read(int32Handler(), &c.periodicFlag);
            break;
        case kQueryFlag:
            r.read(int32Handler(), &c.queryFlag);
            break;
        case kBsplineForm:
            r.read(the<BsplineFormHandler>(), &c.bsplineForm);
            break;
        }
    }
    // Checks the curve as a whole: id and type are there, the type is known, and no member of
    // another type was given. Apart from the type code of "other", missing members are not
    // refused, so a line without "end" is accepted and has no end point.
    void finish(JsonReader& r, gstub::CurveSpec& c) const override {
        require(r, kId);
        require(r, kType);
        // The members each type has besides those of every curve.
        struct Kind {
            const char* type;
            gstub::CurveKind kind;
            // Lists what a type has of the range from kStart to kTypeCode. Members outside that
            // range need no entry.
            std::vector<int> members;
        };
        static const std::vector<Kind> kinds = {
            {"line", gstub::CurveKind::Line, {kStart, kEnd}},
            {"arc", gstub::CurveKind::Arc, {kCsys, kRadius, kStartParameter, kEndParameter}},
            {"ellipse",
             gstub::CurveKind::Ellipse,
             {kCsys, kMajorRadius, kMinorRadius, kStartParameter, kEndParameter}},
            {"bspline", gstub::CurveKind::Bspline, {kDegree, kKnots, kControlPoints, kWeights}},
            {"composite", gstub::CurveKind::Composite, {kMembers}},
            {"other", gstub::CurveKind::Other, {kTypeCode}},
        };
        const std::string& type = r.scratch<Parts>().type;
        const Kind* kind = nullptr;
        for (const Kind& k : kinds) {
            if (type == k.type) {
                kind = &k;
            }
        }
        if (kind == nullptr) {
            refuseMember(r, kType,
                         "\"line\", \"arc\", \"ellipse\", \"bspline\", \"composite\" or "
                         "\"other\" is expected");
        }
        c.kind = kind->kind;
        // The range leaves out "id" and "type" in front and the three flags and "bsplineForm"
        // behind, which any curve may have. A new member special to some type has to be placed
        // inside this range, or it would be accepted for all of them. A "radius" in a curve of
        // type "line" is refused here.
        for (int m = kStart; m <= kTypeCode; ++m) {
            const bool mine =
                std::find(kind->members.begin(), kind->members.end(), m) != kind->members.end();
            if (r.seen(m) && !mine) {
                refuseMember(r, m, "a curve of type \"" + type + "\" has no such member");
            }
        }
        // The other types are told apart by their name, but "other" says nothing about the curve,
        // so its numeric code has to be given.
        if (c.kind == gstub::CurveKind::Other) {
            require(r, kTypeCode);
        }
    }
};

// ---- Derivations and the topology of bodies ---------------------------------

// A derivation entry: {"id", "kind"}, or null for an empty item.
class DerivationEntryHandler final : public ObjectHandler<DerivationEntryDesc> {
    enum { kId, kKind };

public:
    DerivationEntryHandler() : ObjectHandler({"id", "kind"}) {}

protected:
    bool nullable() const override { return true; }
    void null(JsonReader&, DerivationEntryDesc& e) const override { e.null = true; }
    void readMember(JsonReader& r, DerivationEntryDesc& e, int m) const override {
        r.read(int32Handler(), m == kId ? &e.id : &e.kind);
    }
    // Concerns entries written as objects: both members are needed there, so an empty item has to
    // be written as null and not as {}.
    void finish(JsonReader& r, DerivationEntryDesc&) const override {
        require(r, kId);
        require(r, kKind);
    }
};

// A derivation: a list of entries, or null for none. Entries name items by
// number without a check: a number no item has is a lookup that finds
// nothing.
void readDerivation(JsonReader& r, DerivationDesc& d) {
    // The flag d.present separates no derivation, null, from a derivation without entries, [].
    // Faces, edges and their items share this function.
    static const ListHandler<DerivationEntryDesc> entries(the<DerivationEntryHandler>());
    r.readOrNull(entries, &d.entries, d.present);
}

const Handler& edgeRefListHandler() {
    // For lists that name edges of a body. References use the space in which EdgeHandler's "id"
    // introduces the edges.
    static const IdHandler edge(kEdgeIds, true);
    static const ListHandler<std::int32_t> h(edge, "a list of edge ids is expected");
    return h;
}

// Two ids, each of `Space` or null: [side 0, side 1] or [start, end].
template <int Space> class IdPairHandler final : public Handler {
public:
    std::string expected() const override { return "a list of two ids (or nulls) is expected"; }
    void array(JsonReader&, void*) const override {}
    void element(JsonReader& r, void* target, std::size_t i) const override {
        // A static in a template member exists once for each Space, so the pairs of faces and the
        // pairs of vertices do not share an id handler.
        static const IdHandler id(Space, true);
        if (i >= 2) {
            r.refuse(expected());
        }
        auto& pair = *static_cast<IdPairDesc*>(target);
        // Each side has its own flag, so a null leaves that side without an id while the other
        // keeps its place: in [null, 5] the 5 is at index 1, not 0.
        r.readOrNull(id, &pair.ids[i], pair.has[i]);
    }
    void end(JsonReader& r, void*) const override {
        if (r.elementCount() != 2) {
            r.refuse(expected());
        }
    }
};

// Two int32: an edge's orientations on its sides.
class OrientationsHandler final : public Handler {
public:
    std::string expected() const override { return "a list of two integers is expected"; }
    void array(JsonReader&, void*) const override {}
    // The target is the first of two int32 in a row, and the index test must come before it is
    // used as an offset.
    void element(JsonReader& r, void* target, std::size_t i) const override {
        if (i >= 2) {
            r.refuse(expected());
        }
        r.read(int32Handler(), &static_cast<std::int32_t*>(target)[i]);
    }
    void end(JsonReader& r, void*) const override {
        if (r.elementCount() != 2) {
            r.refuse(expected());
        }
    }
};

// A loop: the ids of its edges, or null for an empty item of the loop list.
class LoopHandler final : public Handler {
public:
    std::string expected() const override { return "a list of edge ids (or null) is expected"; }
    void scalar(JsonReader& r, void* target, const Scalar& v) const override {
        if (v.kind != Scalar::Kind::Null) {
            r.refuse(expected());
        }
        // A null marks the item itself as empty, whereas [] leaves a loop that exists and has no
        // edges.
        static_cast<LoopDesc*>(target)->null = true;
    }
    void array(JsonReader&, void*) const override {}
    void element(JsonReader& r, void* target, std::size_t) const override {
        static const IdHandler edge(kEdgeIds, true);
        auto& loop = *static_cast<LoopDesc*>(target);
        // The edge's slot is appended before it is read, so an id is stored in the order in which
        // the file gives it.
        loop.edges.emplace_back();
        r.read(edge, &loop.edges.back());
    }
};

class VertexHandler final : public ObjectHandler<VertexDesc> {
    enum { kId, kPoint };

public:
    VertexHandler() : ObjectHandler({"id", "point"}) {}

protected:
    void readMember(JsonReader& r, VertexDesc& v, int m) const override {
        static const IdHandler id(kVertexIds, false);
        if (m == kId) {
            r.read(id, &v.id);
        } else {
            r.read(tripleHandler(), v.point);
        }
    }
    // Both are required: unlike an edge, whose geometry may be missing, a vertex without a point
    // is refused.
    void finish(JsonReader& r, VertexDesc&) const override {
        require(r, kId);
        require(r, kPoint);
    }
};

// A face of a body. Its id must be given, while the loops and the surface may each be null, which
// their flags record; a null surface is a face that has none.
class FaceHandler final : public ObjectHandler<FaceDesc> {
    enum { kId, kSense, kStatus, kLoops, kAttributes, kDerivation, kSurface };

public:
    FaceHandler()
        : ObjectHandler({"id", "sense", "status", "loops", "attributes", "derivation", "surface"}) {
    }

protected:
    void readMember(JsonReader& r, FaceDesc& f, int m) const override {
        static const IdHandler id(kFaceIds, false);
        static const IdHandler surface(kSurfaceIds, true);
        static const ListHandler<LoopDesc> loops(the<LoopHandler>());
        switch (m) {
        case kId:
            r.read(id, &f.id);
            break;
        case kSense:
            r.read(int32Handler(), &f.sense);
            break;
        case kStatus:
            r.read(int32Handler(), &f.status);
            break;
        case kLoops:
            // Three cases remain apart: loops left out, keeping the default of hasLoops; null,
            // with the flag false; and [], with the flag true and no loops.
            r.readOrNull(loops, &f.loops, f.hasLoops);
            break;
        case kAttributes:
            r.read(attributesHandler(), &f.attributes);
            break;
        case kDerivation:
            readDerivation(r, f.derivation);
            break;
        case kSurface:
            r.readOrNull(surface, &f.surface, f.hasSurface);
            break;
        }
    }
    void finish(JsonReader& r, FaceDesc&) const override { require(r, kId); }
};

// An edge of a body, joined to its surroundings by ids: faces on its two sides, its start and end
// vertices, and optionally a curve. The orientations stand in the same order of sides as the
// faces.
class EdgeHandler final : public ObjectHandler<EdgeDesc> {
    enum { kId, kFaces, kOrientations, kVertices, kAttributes, kDerivation, kCurve, kBsplineForm };

public:
    EdgeHandler()
        : ObjectHandler({"id", "faces", "orientations", "vertices", "attributes", "derivation",
                         "curve", "bsplineForm"}) {}

protected:
    void readMember(JsonReader& r, EdgeDesc& e, int m) const override {
        static const IdHandler id(kEdgeIds, false);
        switch (m) {
        case kId:
            r.read(id, &e.id);
            break;
        case kFaces:
            r.read(the<IdPairHandler<kFaceIds>>(), &e.faces);
            break;
        case kOrientations:
            r.read(the<OrientationsHandler>(), e.orientations);
            break;
        case kVertices:
            // The flag is named for the geometry, not for the vertices: "vertices": null is how a
            // description says that an edge has no geometry.
            r.readOrNull(the<IdPairHandler<kVertexIds>>(), &e.vertices, e.hasGeometry);
            break;
        case kAttributes:
            r.read(attributesHandler(), &e.attributes);
            break;
        case kDerivation:
            readDerivation(r, e.derivation);
            break;
        case kCurve: {
            // The curve is named by its id in the model's "curves" list, where CurveHandler
            // introduces it.
            static const IdHandler curve(kCurveIds, true);
            r.readOrNull(curve, &e.curve, e.hasCurve);
            break;
        }
        case kBsplineForm:
            r.read(the<BsplineFormHandler>(), &e.bsplineForm);
            break;
        }
    }
    void finish(JsonReader& r, EdgeDesc&) const override { require(r, kId); }
};

// Face and edge items: {"id", "attributes", "derivation"}, ids unique among
// their kind.
template <int Space> class FaceItemHandler final : public ObjectHandler<FaceItemDesc> {
    enum { kId, kAttributes, kDerivation };

public:
    FaceItemHandler() : ObjectHandler({"id", "attributes", "derivation"}) {}

protected:
    void readMember(JsonReader& r, FaceItemDesc& f, int m) const override {
        // The space is the template argument, so a face item and an edge item can both have id 7
        // although they are read by the same code into the same type.
        static const IdHandler id(Space, false);
        switch (m) {
        case kId:
            r.read(id, &f.id);
            break;
        case kAttributes:
            // Allocated only when the member appears, so a null pointer afterwards means that the
            // item came without attributes. The object must exist before the read, which is given
            // its address.
            f.attributes = std::make_unique<AttributeLists>();
            r.read(attributesHandler(), f.attributes.get());
            break;
        case kDerivation:
            // As with the attributes, the pointer says whether the member was there. A
            // "derivation": null still allocates, and the `present` flag inside it then says that
            // there is none.
            f.derivation = std::make_unique<DerivationDesc>();
            readDerivation(r, *f.derivation);
            break;
        }
    }
    void finish(JsonReader& r, FaceItemDesc&) const override { require(r, kId); }
};

// Reads a body together with its topology. Vertices, faces and edges go into b.topology and refer
// to one another by id; the remaining members go into the body itself.
class BodyHandler final : public ObjectHandler<BodyDesc> {
    enum {
        kId,
        kBox,
        kAttributes,
        kFlag,
        kConversion,
        kVertices,
        kFaces,
        kEdges,
        kEdgeList,
        kRegistrationEdges
    };

public:
    BodyHandler()
        : ObjectHandler({"id", "box", "attributes", "flag", "conversion", "vertices", "faces",
                         "edges", "edgeList", "registrationEdges"}) {}

protected:
    void readMember(JsonReader& r, BodyDesc& b, int m) const override {
        static const IdHandler id(kBodyIds, false);
        static const ListHandler<VertexDesc> vertices(the<VertexHandler>());
        static const ListHandler<FaceDesc> faces(the<FaceHandler>());
        static const ListHandler<EdgeDesc> edges(the<EdgeHandler>());
        TopologyDesc& t = b.topology;
        switch (m) {
        case kVertices:
            r.read(vertices, &t.vertices);
            break;
        case kFaces:
            r.read(faces, &t.faces);
            break;
        case kEdges:
            r.read(edges, &t.edges);
            break;
        case kEdgeList:
            // Two flags for three cases: `given` is set as soon as the member appears, and hasList
            // only when it is a list. So "edgeList": null is an answer of its own and is not
            // confused with leaving the member out.
            t.edgeList.given = true;
            r.readOrNull(edgeRefListHandler(), &t.edgeList.edges, t.edgeList.hasList);
            break;
        case kRegistrationEdges:
            // Kept in the same three cases as the edge list above, and independent of it: the one
            // may be given without the other.
            t.registrationEdges.given = true;
            r.readOrNull(edgeRefListHandler(), &t.registrationEdges.edges,
                         t.registrationEdges.hasList);
            break;
        case kId:
            r.read(id, &b.id);
            break;
        case kBox:
            r.read(the<BoxHandler>(), &b.box);
            break;
        case kAttributes:
            r.read(attributesHandler(), &b.attributes);
            break;
        case kFlag:
            r.read(boolHandler(), &b.flag);
            break;
        case kConversion:
            r.read(the<ConversionHandler>(), &b.conversion);
            break;
        }
    }
    void finish(JsonReader& r, BodyDesc&) const override { require(r, kId); }
};

// An entry of the body item list, which may be null. It points to a body by id and may have none,
// which is an item that exists without a body.
class BodyItemHandler final : public ObjectHandler<BodyItemDesc> {
    enum { kId, kBody, kOwnerType, kAttributes };

public:
    BodyItemHandler() : ObjectHandler({"id", "body", "ownerType", "attributes"}) {}

protected:
    bool nullable() const override { return true; }
    void null(JsonReader&, BodyItemDesc& b) const override { b.null = true; }
    void readMember(JsonReader& r, BodyItemDesc& b, int m) const override {
        switch (m) {
        case kId:
            // Read as a plain integer and not through an id space, and finish does not require it.
            // Repeated item ids are therefore accepted by this handler.
            r.read(int32Handler(), &b.id);
            break;
        case kBody:
            r.readOrNull(bodyRefHandler(), &b.body, b.hasBody);
            break;
        case kOwnerType:
            // Set when the member appears, so that an owner type of 0 can be told from none given.
            b.hasOwnerType = true;
            r.read(int32Handler(), &b.ownerType);
            break;
        case kAttributes:
            r.read(attributesHandler(), &b.attributes);
            break;
        }
    }
};

// A curve item with its entity number, box and form. Its id is required and introduces the item in
// the space of curve item ids, to which layer items of kind 3 refer.
class CurveItemHandler final : public ObjectHandler<CurveItemDesc> {
    enum { kId, kEntity, kBox, kAttributes, kBsplineForm, kStatus };

public:
    CurveItemHandler()
        : ObjectHandler({"id", "entity", "box", "attributes", "bsplineForm", "status"}) {}

protected:
    bool nullable() const override { return true; }
    void null(JsonReader&, CurveItemDesc& c) const override { c.null = true; }
    void readMember(JsonReader& r, CurveItemDesc& c, int m) const override {
        static const IdHandler id(kCurveItemIds, false);
        switch (m) {
        case kId:
            r.read(id, &c.id);
            break;
        case kEntity:
            // The entity is a plain number: it is not looked up among the curves, and null means
            // that the item has no entity.
            r.readOrNull(int32Handler(), &c.entity, c.hasEntity);
            break;
        case kBox:
            r.read(the<BoxHandler>(), &c.box);
            break;
        case kAttributes:
            r.read(attributesHandler(), &c.attributes);
            break;
        case kBsplineForm:
            r.read(the<BsplineFormHandler>(), &c.bsplineForm);
            break;
        case kStatus:
            r.read(int32Handler(), &c.status);
            break;
        }
    }
    void finish(JsonReader& r, CurveItemDesc&) const override { require(r, kId); }
};

// ---- Layers ----------------------------------------------------------------

class OwnerHandler final : public ObjectHandler<OwnerDesc> {
    enum { kStatus, kItems };

public:
    OwnerHandler() : ObjectHandler({"status", "items"}) {}

protected:
    void readMember(JsonReader& r, OwnerDesc& o, int m) const override {
        static const ListHandler<std::int32_t> ids(int32Handler(),
                                                   "a list of item ids is expected");
        static const DecimalMapHandler<std::map<std::int32_t, std::vector<std::int32_t>>> items(
            ids, "an object of item ids by kind is expected",
            "an item kind must be a decimal number");
        if (m == kStatus) {
            r.read(int32Handler(), &o.status);
        } else {
            r.read(items, &o.items);
        }
    }
};

class LayerItemHandler final : public ObjectHandler<LayerItemDesc> {
    enum { kKind, kId, kOwner };

public:
    LayerItemHandler() : ObjectHandler({"kind", "id", "owner"}) {}

protected:
    bool nullable() const override { return true; }
    void null(JsonReader&, LayerItemDesc& li) const override { li.null = true; }
    void readMember(JsonReader& r, LayerItemDesc& li, int m) const override {
        switch (m) {
        case kKind:
            r.read(int32Handler(), &li.kind);
            break;
        case kId:
            r.read(int32Handler(), &li.id);
            break;
        case kOwner:
            r.readOrNull(the<OwnerHandler>(), &li.owner, li.hasOwner);
            break;
        }
    }
    // These checks need the kind, which may follow the other members, so they wait for the end of
    // the object.
    void finish(JsonReader& r, LayerItemDesc& li) const override {
        require(r, kKind);
        // A null owner counts as seen, so "owner": null is refused too for an item of another
        // kind.
        if (r.seen(kOwner) && li.kind != 0) {
            refuseMember(r, kOwner, "only an item of kind 0 stands for an owner");
        }
        // Items of kind 3 are the curve items of that id.
        if (li.kind == 3) {
            // The id was read as a plain integer because its meaning depends on the kind. Now that
            // the kind is known to be 3, the reference is entered by hand, with the member it came
            // from as the place for a message.
            r.refer(kCurveItemIds, li.id, kId, "id");
        }
    }
};

// A layer, or null for an empty entry of the layer list. The id is a plain number, and no member
// is required.
class LayerHandler final : public ObjectHandler<LayerDesc> {
    enum { kId, kName, kState, kItems, kSolid };

public:
    LayerHandler() : ObjectHandler({"id", "name", "state", "items", "solid"}) {}

protected:
    bool nullable() const override { return true; }
    void null(JsonReader&, LayerDesc& l) const override { l.null = true; }
    void readMember(JsonReader& r, LayerDesc& l, int m) const override {
        static const ListHandler<LayerItemDesc> items(the<LayerItemHandler>());
        switch (m) {
        case kId:
            r.read(int32Handler(), &l.id);
            break;
        case kName:
            r.read(the<TextHandler>(), &l.name);
            break;
        case kState:
            r.read(int32Handler(), &l.state);
            break;
        case kItems:
            r.readOrNull(items, &l.items, l.hasItems);
            break;
        case kSolid:
            // Names a body by its id. Null is the way to state that the layer has no solid.
            r.readOrNull(bodyRefHandler(), &l.solid, l.hasSolid);
            break;
        }
    }
};

// ---- Datums ------------------------------------------------------------------

class DatumLineHandler final : public ObjectHandler<DatumDesc> {
public:
    DatumLineHandler() : ObjectHandler({"start", "end"}, false) {}

protected:
    void readMember(JsonReader& r, DatumDesc& d, int m) const override {
        // Start and end are each a triple with its own flag, so a line can lack one of its ends
        // and still count as present. The target is the datum itself, as the two points are fields
        // of it.
        TripleDesc& t = m == 0 ? d.start : d.end;
        r.readOrNull(tripleHandler(), t.xyz, t.present);
    }
};

class DatumCsysHandler final : public ObjectHandler<DatumDesc> {
public:
    DatumCsysHandler() : ObjectHandler({"origin", "zAxis", "xAxis"}, false) {}

protected:
    void readMember(JsonReader& r, DatumDesc& d, int m) const override {
        // The member number follows the constructor's names: 0 is the origin, 1 the z axis and 2
        // what is left, the x axis. Each may be null by itself.
        TripleDesc& t = m == 0 ? d.origin : m == 1 ? d.zAxis : d.xAxis;
        r.readOrNull(tripleHandler(), t.xyz, t.present);
    }
};

// A datum: null, or {"id", "attributes", and the geometry of its kind}:
// "point" for points, "line" {"start", "end"} for axes, "csys" {"origin",
// "zAxis", "xAxis"} for planes; null or left out for none.
template <DatumKind Kind> class DatumHandler final : public ObjectHandler<DatumDesc> {
    enum { kId, kAttributes, kGeometry, kFeature };
    // The kind fixes the third name when the template is instantiated, so a "csys" in a list of
    // points is an unknown member and refuses the file without a check in finish.
    static constexpr const char* kGeometryName = Kind == kDatumPoints ? "point"
                                                 : Kind == kDatumAxes ? "line"
                                                                      : "csys";

public:
    DatumHandler() : ObjectHandler({"id", "attributes", kGeometryName, "feature"}) {}

protected:
    bool nullable() const override { return true; }
    void null(JsonReader&, DatumDesc& d) const override { d.null = true; }
    void readMember(JsonReader& r, DatumDesc& d, int m) const override {
        switch (m) {
        case kId:
            r.read(int32Handler(), &d.id);
            break;
        case kAttributes:
            r.read(attributesHandler(), &d.attributes);
            break;
        case kFeature: {
            // Refers to the space in which FeatureHandler introduces its ids. Null means a datum
            // that belongs to no feature.
            static const IdHandler feature(kFeatureIds, true);
            r.readOrNull(feature, &d.feature, d.hasFeature);
            break;
        }
        // Reached for kGeometry only. The constants in the conditions depend on the template
        // argument, so each instantiation takes one and the same branch. The lines and coordinate
        // systems are read into the datum itself, with d.hasGeometry telling whether there was an
        // object.
        default:
            if (Kind == kDatumPoints) {
                r.readOrNull(tripleHandler(), d.point.xyz, d.hasGeometry);
            } else if (Kind == kDatumAxes) {
                r.readOrNull(the<DatumLineHandler>(), &d, d.hasGeometry);
            } else {
                r.readOrNull(the<DatumCsysHandler>(), &d, d.hasGeometry);
            }
            break;
        }
    }
    void finish(JsonReader& r, DatumDesc& d) const override {
        require(r, kId);
        // For points the flag given to readOrNull was hasGeometry, not that of the triple, so it
        // is copied over here. Lines and coordinate systems set the flags of their triples while
        // they are read.
        if (Kind == kDatumPoints) {
            d.point.present = d.hasGeometry;
        }
    }
};

// A feature: {"id", "type", "items": [int32] | null, "attributes"}; ids unique
// among the features.
class FeatureHandler final : public ObjectHandler<FeatureDesc> {
    enum { kId, kType, kItems, kAttributes };

public:
    FeatureHandler() : ObjectHandler({"id", "type", "items", "attributes"}) {}

protected:
    void readMember(JsonReader& r, FeatureDesc& f, int m) const override {
        static const IdHandler id(kFeatureIds, false);
        switch (m) {
        case kId:
            r.read(id, &f.id);
            break;
        case kType:
            r.read(int32Handler(), &f.type);
            break;
        case kItems:
            // The items of a feature are plain numbers, not references. Null and [] are kept apart
            // by the flag.
            r.readOrNull(int32ListHandler(), &f.items, f.hasItems);
            break;
        case kAttributes:
            r.read(attributesHandler(), &f.attributes);
            break;
        }
    }
    void finish(JsonReader& r, FeatureDesc&) const override { require(r, kId); }
};

// "datums": {"points": [...] | null, "axes": [...] | null, "planes": [...] | null};
// a list left out or null is no list, [] an empty one.
class DatumsHandler final : public ObjectHandler<ModelDesc> {
public:
    DatumsHandler() : ObjectHandler({"points", "axes", "planes"}) {}

protected:
    void readMember(JsonReader& r, ModelDesc& d, int m) const override {
        static const ListHandler<DatumDesc> points(the<DatumHandler<kDatumPoints>>());
        static const ListHandler<DatumDesc> axes(the<DatumHandler<kDatumAxes>>());
        static const ListHandler<DatumDesc> planes(the<DatumHandler<kDatumPlanes>>());
        // The member number picks the handler and at the same time the slot in d.datums and
        // d.hasDatums: 0 for points, 1 for axes, 2 for planes. The order of the names in the
        // constructor therefore fixes the layout of those arrays.
        const Handler* lists[] = {&points, &axes, &planes};
        r.readOrNull(*lists[m], &d.datums[m], d.hasDatums[m]);
    }
};

// ---- Surfaces ----------------------------------------------------------------

// Reads a T into a std::optional<T>: null leaves it empty, any other value
// goes to `inner`.
template <class T> class OptionalHandler final : public Handler {
public:
    // Keeps a reference, so `inner` has to live at least as long; the uses below pass function
    // statics.
    explicit OptionalHandler(const Handler& inner) : m_inner(inner) {}
    std::string expected() const override { return m_inner.expected(); }
    void scalar(JsonReader& r, void* target, const Scalar& value) const override {
        std::optional<T>& o = *static_cast<std::optional<T>*>(target);
        if (value.kind == Scalar::Kind::Null) {
            o.reset();
            return;
        }
        // The optional is engaged with a default T, and the inner handler fills that. After a
        // null, nothing of the inner handler is called.
        m_inner.scalar(r, &o.emplace(), value);
    }
    void object(JsonReader& r, void* target) const override {
        // Opening an object or array engages the optional anew, dropping a value it held. The
        // calls for members, elements and the end then reach the same T through the optional, so
        // they depend on this one having come first.
        m_inner.object(r, &static_cast<std::optional<T>*>(target)->emplace());
    }
    void array(JsonReader& r, void* target) const override {
        m_inner.array(r, &static_cast<std::optional<T>*>(target)->emplace());
    }
    void member(JsonReader& r, void* target, std::string_view key) const override {
        m_inner.member(r, &**static_cast<std::optional<T>*>(target), key);
    }
    void element(JsonReader& r, void* target, std::size_t index) const override {
        m_inner.element(r, &**static_cast<std::optional<T>*>(target), index);
    }
    void end(JsonReader& r, void* target) const override {
        m_inner.end(r, &**static_cast<std::optional<T>*>(target));
    }

private:
    const Handler& m_inner;
};

// [x, y, z] into a gstub::Point3.
class Point3Handler final : public Handler {
public:
    std::string expected() const override { return "three numbers [x, y, z] are expected"; }
    void array(JsonReader&, void*) const override {}
    void element(JsonReader& r, void* target, std::size_t index) const override {
        auto& p = *static_cast<gstub::Point3*>(target);
        double* const parts[] = {&p.x, &p.y, &p.z};
        // Guards the array of three pointers below. It is the same length rule as in PointHandler,
        // but null is no case here: it is taken care of by the OptionalHandler around this one.
        if (index >= 3) {
            r.refuse(expected());
        }
        r.read(numberHandler(), parts[index]);
    }
    // Catches the lists that are too short; `element` has already refused those that are too long.
    void end(JsonReader& r, void*) const override {
        if (r.elementCount() != 3) {
            r.refuse(expected());
        }
    }
};

// [u, v] into a gstub::PointUV.
class PointUVHandler final : public Handler {
public:
    std::string expected() const override { return "two numbers [u, v] are expected"; }
    void array(JsonReader&, void*) const override {}
    void element(JsonReader& r, void* target, std::size_t index) const override {
        auto& p = *static_cast<gstub::PointUV*>(target);
        // Needed although nothing is indexed below: the index is only compared with 0, so a third
        // number would otherwise overwrite v.
        if (index >= 2) {
            r.refuse(expected());
        }
        r.read(numberHandler(), index == 0 ? &p.u : &p.v);
    }
    void end(JsonReader& r, void*) const override {
        if (r.elementCount() != 2) {
            r.refuse(expected());
        }
    }
};

// Shared between the axes of coordinate systems and the control points of B-spline surfaces, where
// a single point may be null.
const Handler& optionalPoint3Handler() {
    static const OptionalHandler<gstub::Point3> h(the<Point3Handler>());
    return h;
}

// {"origin", "zAxis", "xAxis"}, each [x, y, z] or null.
class SurfaceCsysHandler final : public ObjectHandler<gstub::CsysSpec> {
public:
    SurfaceCsysHandler() : ObjectHandler({"origin", "zAxis", "xAxis"}, false) {}

protected:
    void readMember(JsonReader& r, gstub::CsysSpec& c, int m) const override {
        // Listed as in the constructor, so the member number selects the optional to fill. A null
        // empties that one and leaves the others alone.
        std::optional<gstub::Point3>* const parts[] = {&c.origin, &c.zAxis, &c.xAxis};
        r.read(optionalPoint3Handler(), parts[m]);
    }
};

// {"min", "max"}, each [u, v] or null.
class BoxUVHandler final : public ObjectHandler<gstub::BoxUVSpec> {
public:
    BoxUVHandler() : ObjectHandler({"min", "max"}, false) {}

protected:
    void readMember(JsonReader& r, gstub::BoxUVSpec& b, int m) const override {
        static const OptionalHandler<gstub::PointUV> corner(the<PointUVHandler>());
        // Each corner is optional by itself, so a parameter box may be given with one side
        // missing. This differs from BoxHandler, which insists on both.
        r.read(corner, m == 0 ? &b.min : &b.max);
    }
};

// A surface: {"id", "type", and the members of its type}; in a B-spline
// form (Form), a B-spline surface without "id" whose "type" may be left out.
template <bool Form> class SurfaceHandler final : public ObjectHandler<SurfaceDesc> {
    // The order matters to finish: the members from kTypeCode to the last are checked against the
    // kind, and "id" and "type" before them are handled separately.
    enum {
        kId,
        kType,
        kTypeCode,
        kCsys,
        kParameterBox,
        kRadius,
        kHalfAngle,
        kMajorRadius,
        kMinorRadius,
        kUPeriodic,
        kVPeriodic,
        kUDegree,
        kVDegree,
        kUKnots,
        kVKnots,
        kControlPoints,
        kWeights,
        kFirst,
        kSecond,
        kBsplineForm,
        kMemberCount
    };
    // Holds what cannot go into the description yet: the type's name, which is turned into a kind
    // at the end, and the B-spline form, read as a whole surface of its own before its spec is
    // copied out.
    struct Parts {
        std::string type;
        bool hasForm = false;
        SurfaceDesc form;
    };
    using Kind = gstub::SurfaceKind;
    // The kinds a member belongs to, as bits of 1 << kind; csys and the
    // parameter box belong to every kind.
    static unsigned kindsOf(int member) {
        // One bit for each kind lets a member belong to several of them: "uPeriodic" has those of
        // torus and B-spline, so it passes for either and fails for a plane.
        auto bit = [](Kind k) { return 1u << static_cast<unsigned>(k); };
        switch (member) {
        case kRadius:
            return bit(Kind::Cylinder);
        case kHalfAngle:
            return bit(Kind::Cone);
        case kMajorRadius:
        case kMinorRadius:
            return bit(Kind::Torus);
        case kUPeriodic:
        case kVPeriodic:
            return bit(Kind::Torus) | bit(Kind::Bspline);
        case kUDegree:
        case kVDegree:
        case kUKnots:
        case kVKnots:
        case kControlPoints:
        case kWeights:
            return bit(Kind::Bspline);
        case kFirst:
        case kSecond:
            return bit(Kind::Ruled);
        case kTypeCode:
        case kBsplineForm:
            // B-spline is not among the kinds here, so a form cannot contain a form: the inner
            // surface is of kind B-spline, and a "bsplineForm" in it is refused by its own finish.
            return bit(Kind::Ruled) | bit(Kind::Other);
        default:
            // All bits set. A new member without a case of its own lands here and is accepted for
            // any surface, so one that is special to a kind needs a case above.
            return ~0u;
        }
    }

public:
    SurfaceHandler()
        : ObjectHandler({"id",           "type",      "typeCode",  "csys",
                         "parameterBox", "radius",    "halfAngle", "majorRadius",
                         "minorRadius",  "uPeriodic", "vPeriodic", "uDegree",
                         "vDegree",      "uKnots",    "vKnots",    "controlPoints",
                         "weights",      "first",     "second",    "bsplineForm"}) {}

protected:
    // Stores the members in the order of the file, without regard to the kind. The static handlers
    // are built on one another, each keeping a reference to the one inside it.
    void readMember(JsonReader& r, SurfaceDesc& d, int m) const override {
        static const IdHandler id(kSurfaceIds, false);
        static const IdHandler curve(kCurveIds, true);
        static const OptionalHandler<gstub::CsysSpec> csys(the<SurfaceCsysHandler>());
        static const OptionalHandler<gstub::BoxUVSpec> box(the<BoxUVHandler>());
        static const ListHandler<double> reals(numberHandler(), "a list of numbers is expected");
        // The list may be null but its numbers may not; for the control points below, both the
        // list and the single points may be.
        static const OptionalHandler<std::vector<double>> optionalReals(reals);
        static const ListHandler<std::optional<gstub::Point3>> points(
            optionalPoint3Handler(), "a list of points [x, y, z] or null is expected");
        static const OptionalHandler<std::vector<std::optional<gstub::Point3>>> optionalPoints(
            points);
        gstub::SurfaceSpec& s = d.spec;
        Parts& parts = r.scratch<Parts>();
        switch (m) {
        case kId:
            r.read(id, &d.id);
            break;
        case kType:
            r.read(stringHandler(), &parts.type);
            break;
        case kTypeCode:
            r.read(int32Handler(), &s.typeCode);
            break;
        case kCsys:
            r.read(csys, &s.csys);
            break;
        case kParameterBox:
            r.read(box, &s.parameterBox);
            break;
        case kRadius:
            r.read(numberHandler(), &s.radius);
            break;
        case kHalfAngle:
            r.read(numberHandler(), &s.halfAngle);
            break;
        case kMajorRadius:
            r.read(numberHandler(), &s.majorRadius);
            break;
        case kMinorRadius:
            r.read(numberHandler(), &s.minorRadius);
            break;
        // The torus's and the B-spline's flags are read into both; the
        // kind keeps the one it uses.
        case kUPeriodic:
            r.read(int32Handler(), &s.uPeriodic);
            break;
        case kVPeriodic:
            r.read(int32Handler(), &s.vPeriodic);
            break;
        case kUDegree:
            r.read(int32Handler(), &s.spline.uDegree);
            break;
        case kVDegree:
            r.read(int32Handler(), &s.spline.vDegree);
            break;
        case kUKnots:
            r.read(optionalReals, &s.spline.uKnots);
            break;
        case kVKnots:
            r.read(optionalReals, &s.spline.vKnots);
            break;
        case kControlPoints:
            r.read(optionalPoints, &s.spline.controlPoints);
            break;
        case kWeights:
            r.read(optionalReals, &s.spline.weights);
            break;
        case kFirst:
            // The two curves of a ruled surface are kept as ids beside the spec, not inside it,
            // each with a flag for null.
            r.readOrNull(curve, &d.first, d.hasFirst);
            break;
        case kSecond:
            r.readOrNull(curve, &d.second, d.hasSecond);
            break;
        case kBsplineForm:
            // Reads the form with the other instantiation of this same class, which allows no id
            // and needs no type. Its scratch is kept apart as part of the inner object, and the
            // result waits in parts.form.
            r.readOrNull(the<SurfaceHandler<true>>(), &parts.form, parts.hasForm);
            break;
        }
    }
    // Settles the kind first, since the checks after it depend on it: then come the members that
    // do not belong, the type code, and last the values copied between fields.
    void finish(JsonReader& r, SurfaceDesc& d) const override {
        static const std::pair<const char*, Kind> kinds[] = {
            {"plane", Kind::Plane}, {"cylinder", Kind::Cylinder}, {"cone", Kind::Cone},
            {"torus", Kind::Torus}, {"bspline", Kind::Bspline},   {"ruled", Kind::Ruled},
            {"other", Kind::Other},
        };
        Parts& parts = r.scratch<Parts>();
        gstub::SurfaceSpec& s = d.spec;
        // A form is always a B-spline surface, so its kind is set without a lookup. A "type" is
        // tolerated if it says so; any other is refused and not ignored.
        if (Form) {
            if (r.seen(kId)) {
                refuseMember(r, kId, "a B-spline form has no id");
            }
            if (r.seen(kType) && parts.type != "bspline") {
                refuseMember(r, kType, "a B-spline form is of type \"bspline\"");
            }
            s.kind = Kind::Bspline;
        } else {
            require(r, kId);
            require(r, kType);
            // The lookup compares whole words. The branch after it must refuse an unknown type
            // before `kind` is used, as it would then point behind the table.
            const auto* kind = std::find_if(std::begin(kinds), std::end(kinds),
                                            [&](const auto& k) { return parts.type == k.first; });
            if (kind == std::end(kinds)) {
                refuseMember(r, kType,
                             "the type is one of \"plane\", \"cylinder\", \"cone\", \"torus\", "
                             "\"bspline\", \"ruled\" and \"other\"");
            }
            s.kind = kind->second;
        }
        const unsigned bit = 1u << static_cast<unsigned>(s.kind);
        // The kind's bit is tested against the bits of each member that was given. For a cone with
        // "radius", kindsOf answers the cylinder's bit alone, the two have nothing in common, and
        // the member is refused.
        for (int m = kTypeCode; m < kMemberCount; ++m) {
            if (r.seen(m) && !(kindsOf(m) & bit)) {
                refuseMember(r, m, "not a member of a surface of this type");
            }
        }
        // For these two the kind does not say which surface it is. The requirement also ensures
        // that the range check of the ruled types below looks at a code from the file and not at a
        // default.
        if (s.kind == Kind::Ruled || s.kind == Kind::Other) {
            require(r, kTypeCode);
        }
        if (s.kind == Kind::Ruled && !gstub::IsRuledSurfaceType(s.typeCode)) {
            refuseMember(r, kTypeCode, "a ruled surface's type code is 4 to 8 or 10 to 15");
        }
        if (s.kind == Kind::Bspline) {
            // The file has one pair of flags, while the spec has a pair of its own for splines.
            // They are copied at the end because the kind was not known when they were read.
            s.spline.uPeriodic = s.uPeriodic;
            s.spline.vPeriodic = s.vPeriodic;
        }
        // Only the spec is carried over: the id and the curves of the inner description cannot
        // have been given, as its own finish refuses them. Without a form, or with null, the
        // pointer keeps its default.
        if (parts.hasForm) {
            s.bsplineForm = std::make_shared<const gstub::SurfaceSpec>(parts.form.spec);
        }
    }
};

// ---- Material and facet sets -----------------------------------------------

// A material: {"name": text, "properties": {"<index>": value}}.
class MaterialHandler final : public ObjectHandler<MaterialDesc> {
    enum { kName, kProperties };

public:
    MaterialHandler() : ObjectHandler({"name", "properties"}) {}

protected:
    void readMember(JsonReader& r, MaterialDesc& mat, int m) const override {
        // The property values go through ValueHandler, so both notations work: {"1": 2.5, "4":
        // {"type": 8}} gives a number and an empty text.
        static const DecimalMapHandler<std::map<std::int32_t, xany>> properties(
            the<ValueHandler>(), "an object of values by property index is expected",
            "a property index must be a decimal number");
        if (m == kName) {
            r.read(the<TextHandler>(), &mat.name);
        } else {
            r.read(properties, &mat.properties);
        }
    }
};

class FacetVertexHandler final : public ObjectHandler<FacetVertexDesc> {
public:
    FacetVertexHandler() : ObjectHandler({"point"}) {}

protected:
    bool nullable() const override { return true; }
    void null(JsonReader&, FacetVertexDesc& v) const override { v.null = true; }
    void readMember(JsonReader& r, FacetVertexDesc& v, int) const override {
        // A vertex without a point and a null vertex are two things: the first is {"point": null}
        // and clears hasPoint, the second sets `null` on the entry itself.
        r.readOrNull(tripleHandler(), v.point, v.hasPoint);
    }
};

// A facet: its indices and its normal, each of which may be null on its own. The indices are
// stored as they are, without a comparison with the number of vertices.
class FacetHandler final : public ObjectHandler<FacetDesc> {
    enum { kIndices, kNormal };

public:
    FacetHandler() : ObjectHandler({"indices", "normal"}) {}

protected:
    bool nullable() const override { return true; }
    void null(JsonReader&, FacetDesc& f) const override { f.null = true; }
    void readMember(JsonReader& r, FacetDesc& f, int m) const override {
        if (m == kIndices) {
            r.readOrNull(int32ListHandler(), &f.indices, f.hasIndices);
        } else {
            r.readOrNull(tripleHandler(), f.normal, f.hasNormal);
        }
    }
};

class FacetSetHandler final : public ObjectHandler<FacetSetDesc> {
    enum { kId, kVertices, kFacets, kAttributes };

public:
    FacetSetHandler() : ObjectHandler({"id", "vertices", "facets", "attributes"}) {}

protected:
    bool nullable() const override { return true; }
    void null(JsonReader&, FacetSetDesc& f) const override { f.null = true; }
    void readMember(JsonReader& r, FacetSetDesc& f, int m) const override {
        static const ListHandler<FacetVertexDesc> vertices(the<FacetVertexHandler>());
        static const ListHandler<FacetDesc> facets(the<FacetHandler>());
        switch (m) {
        case kId:
            r.read(int32Handler(), &f.id);
            break;
        case kVertices:
            // Vertices and facets are read separately and may come in either order, one reason why
            // no index can be checked while the facets are read. A null list clears the flag; an
            // empty one sets it.
            r.readOrNull(vertices, &f.vertices, f.hasVertices);
            break;
        case kFacets:
            r.readOrNull(facets, &f.facets, f.hasFacets);
            break;
        case kAttributes:
            r.read(attributesHandler(), &f.attributes);
            break;
        }
    }
};

// ---- Assemblies, instances, faults -----------------------------------------

// A placement: 16 numbers, or null for none.
class PlacementHandler final : public Handler {
public:
    std::string expected() const override { return "16 numbers or null are expected"; }
    // The target is the whole component and not the matrix, because null has to clear a flag that
    // lies beside it. With 16 numbers the flag is not touched and keeps its default.
    void scalar(JsonReader& r, void* target, const Scalar& v) const override {
        if (v.kind != Scalar::Kind::Null) {
            r.refuse(expected());
        }
        static_cast<ComponentDesc*>(target)->hasPlacement = false;
    }
    void array(JsonReader&, void*) const override {}
    void element(JsonReader& r, void* target, std::size_t i) const override {
        if (i >= 16) {
            r.refuse(expected());
        }
        // The numbers are stored row by row: the one at index 6 goes to placement[1][2], since 6 /
        // 4 is 1 and 6 % 4 is 2.
        r.read(numberHandler(), &static_cast<ComponentDesc*>(target)->placement[i / 4][i % 4]);
    }
    // A shorter list would leave the rest of the matrix at its defaults, so it is refused as a
    // whole.
    void end(JsonReader& r, void*) const override {
        if (r.elementCount() != 16) {
            r.refuse(expected());
        }
    }
};

class ComponentHandler final : public ObjectHandler<ComponentDesc> {
    enum {
        kName,
        kFileName,
        kState,
        kId,
        kType,
        kModelName,
        kProeFileName,
        kPlacement,
        kAttributes
    };

public:
    ComponentHandler()
        : ObjectHandler({"name", "fileName", "state", "id", "type", "modelName", "proeFileName",
                         "placement", "attributes"}) {}

protected:
    void readMember(JsonReader& r, ComponentDesc& c, int m) const override {
        switch (m) {
        case kName:
            r.read(the<TextHandler>(), &c.name);
            break;
        case kFileName:
            r.read(stringHandler(), &c.fileNameUtf8);
            break;
        case kState:
            r.read(int32Handler(), &c.state);
            break;
        case kId:
            r.read(int32Handler(), &c.id);
            break;
        case kType:
            // Marks that the file gave a type, so that a 0 from the file can be told from the
            // default.
            c.hasType = true;
            r.read(int32Handler(), &c.type);
            break;
        case kModelName:
            r.read(the<TextHandler>(), &c.modelName);
            break;
        case kProeFileName:
            // Set by the member being there, also when its value is null. "proeFileName": null is
            // therefore a name that is given but empty.
            c.hasProeFileName = true;
            r.read(the<TextHandler>(), &c.proeFileName);
            break;
        case kPlacement:
            r.read(the<PlacementHandler>(), &c);
            break;
        case kAttributes:
            r.read(attributesHandler(), &c.attributes);
            break;
        }
    }
    // Fills in what follows from other members. Only "fileName" is required; the name and id are
    // derived from it and from the position in the list.
    void finish(JsonReader& r, ComponentDesc& c) const override {
        require(r, kFileName);
        if (c.fileNameUtf8.empty()) {
            refuseMember(r, kFileName, "a file name cannot be empty");
        }
        // The file name is kept twice: in UTF-8, as it was read and as it is used below, and as an
        // xstring.
        c.fileName = xstring(c.fileNameUtf8);
        // Asks whether the member was given, not whether the name is empty, so "name": null or ""
        // stays as written and is not replaced by the stem of the file name.
        if (!r.seen(kName)) {
            c.name = xstring(stemOf(c.fileNameUtf8));
        }
        // By default the position in the list, from 1.
        if (!r.seen(kId)) {
            // The third component gets 3, whatever ids the two before it were given. These ids are
            // in no id space, so a derived id may equal a written one.
            c.id = static_cast<std::int32_t>(r.indexInList() + 1);
        }
    }
};

class ListedHandler final : public ObjectHandler<ListedComponentDesc> {
public:
    ListedHandler() : ObjectHandler({"path"}) {}

protected:
    bool nullable() const override { return true; }
    void null(JsonReader&, ListedComponentDesc& l) const override { l.null = true; }
    // Runs when the object opens and before "path" is read, so {} ends without a path whatever
    // ListedComponentDesc starts with.
    void begin(ListedComponentDesc& l) const override { l.hasPath = false; }
    void readMember(JsonReader& r, ListedComponentDesc& l, int) const override {
        r.readOrNull(int32ListHandler(), &l.path, l.hasPath);
    }
};

class TrackerEntryHandler final : public ObjectHandler<TrackerEntryDesc> {
    enum { kNames, kState };

public:
    TrackerEntryHandler() : ObjectHandler({"names", "state"}) {}

protected:
    bool nullable() const override { return true; }
    void null(JsonReader&, TrackerEntryDesc& e) const override { e.null = true; }
    // As for the listed components: an entry written as an object has names only if the member
    // says so.
    void begin(TrackerEntryDesc& e) const override { e.hasNames = false; }
    void readMember(JsonReader& r, TrackerEntryDesc& e, int m) const override {
        // The texts may be null, and such a name still takes its place in the list.
        static const ListHandler<xstring> names(the<TextHandler>(), "a list of names is expected");
        if (m == kNames) {
            r.readOrNull(names, &e.names, e.hasNames);
        } else {
            r.read(int32Handler(), &e.state);
        }
    }
};

// A fault's call: a number from 1, or "every".
class FaultCallHandler final : public Handler {
public:
    std::string expected() const override {
        return "a call number from 1, or \"every\", is expected";
    }
    // "every" is the one word that is accepted. Another string goes on to scalarInt32 together
    // with the numbers, and 0 or a negative number is refused after it, since calls are counted
    // from 1.
    void scalar(JsonReader& r, void* target, const Scalar& v) const override {
        std::int32_t& call = *static_cast<std::int32_t*>(target);
        if (v.kind == Scalar::Kind::String && *v.string == "every") {
            call = gstub::kEveryCall;
            return;
        }
        call = scalarInt32(r, v);
        if (call < 1) {
            r.refuse(expected());
        }
    }
};

// A fault to be raised by the operation named in "op": either a kernel error with its number or
// one of the other sort. The call and class members narrow it further and may be left out.
class FaultHandler final : public ObjectHandler<gstub::Fault> {
    enum { kOp, kKernel, kOther, kRefCountable, kCall, kClass };
    struct Parts {
        // Kept only to check that the member says true. The fault itself stores the opposite fact,
        // f.kernel.
        bool other = false;
    };

public:
    FaultHandler() : ObjectHandler({"op", "kernel", "other", "refCountable", "call", "class"}) {}

protected:
    void readMember(JsonReader& r, gstub::Fault& f, int m) const override {
        switch (m) {
        case kOp:
            r.read(stringHandler(), &f.op);
            break;
        case kKernel:
            r.read(int32Handler(), &f.number);
            break;
        case kOther:
            r.read(boolHandler(), &r.scratch<Parts>().other);
            break;
        case kRefCountable:
            r.read(boolHandler(), &f.refCountable);
            break;
        case kCall:
            r.read(the<FaultCallHandler>(), &f.call);
            break;
        case kClass:
            r.read(stringHandler(), &f.className);
            break;
        }
    }
    void finish(JsonReader& r, gstub::Fault& f) const override {
        require(r, kOp);
        // Equal answers mean both or neither, so this one comparison refuses the two wrong cases.
        if (r.seen(kKernel) == r.seen(kOther)) {
            r.refuse("exactly one of \"kernel\" and \"other\" is expected");
        }
        // {"other": false} would name neither sort although the member counts as seen, so it is
        // refused and not read as a kernel fault without a number.
        if (r.seen(kOther) && !r.scratch<Parts>().other) {
            refuseMember(r, kOther, "must be true");
        }
        // Exactly one of the two was seen, so this alone decides the sort; f.number means
        // something only when it is true.
        f.kernel = r.seen(kKernel);
    }
};

class NoneHandler final : public Handler {
public:
    std::string expected() const override { return "a string is expected"; }
    void scalar(JsonReader& r, void* target, const Scalar& v) const override {
        if (v.kind != Scalar::Kind::String) {
            r.refuse(expected());
        }
        // noneFromName writes to the target only when it knows the name, so an unknown one stores
        // nothing and is quoted in the refusal.
        if (!noneFromName(*v.string, *static_cast<gstub::None*>(target))) {
            r.refuse("unknown none switch \"" + *v.string + "\"");
        }
    }
};

class InstanceComponentHandler final : public ObjectHandler<ModelDesc> {
public:
    InstanceComponentHandler() : ObjectHandler({"name", "fileName"}) {}

protected:
    void readMember(JsonReader& r, ModelDesc& d, int m) const override {
        // Overwrites the names that startDescription derived from the file's own name. A member
        // left out keeps that derived name.
        r.read(the<TextHandler>(), m == 0 ? &d.instanceName : &d.instanceFileName);
    }
};

class TolerancesHandler final : public ObjectHandler<ModelDesc> {
public:
    TolerancesHandler() : ObjectHandler({"angular", "linear"}) {}

protected:
    void readMember(JsonReader& r, ModelDesc& d, int m) const override {
        // Writes into the model itself; the tolerance that is not named keeps its default from
        // ModelDesc.
        r.read(numberHandler(), m == 0 ? &d.angularTolerance : &d.linearTolerance);
    }
};

// ---- The model ---------------------------------------------------------------

// ---- Annotations ---------------------------------------------------------------

// A reference: {"type" (required), "entity", "path", "position", "direction"}.
class ReferenceHandler final : public ObjectHandler<ReferenceDesc> {
    enum { kType, kEntity, kPath, kPosition, kDirection };

public:
    ReferenceHandler() : ObjectHandler({"type", "entity", "path", "position", "direction"}) {}

protected:
    void readMember(JsonReader& r, ReferenceDesc& d, int m) const override {
        switch (m) {
        case kType:
            r.read(uint32Handler(), &d.type);
            break;
        case kEntity:
            r.read(int32Handler(), &d.entity);
            break;
        case kPath:
            r.readOrNull(int32ListHandler(), &d.path, d.hasPath);
            break;
        case kPosition:
            // Position and direction use the flag inside their own triple, so either can be null
            // while the other is set.
            r.readOrNull(tripleHandler(), d.position.xyz, d.position.present);
            break;
        case kDirection:
            r.readOrNull(tripleHandler(), d.direction.xyz, d.direction.present);
            break;
        }
    }
    // The type is the only member a reference cannot do without. The entity number is not compared
    // with anything in the model.
    void finish(JsonReader& r, ReferenceDesc&) const override { require(r, kType); }
};

// An annotation plane's coordinate system, as a datum plane's.
class PlaneCsysHandler final : public ObjectHandler<AnnotationPlaneDesc> {
public:
    PlaneCsysHandler() : ObjectHandler({"origin", "zAxis", "xAxis"}, false) {}

protected:
    void readMember(JsonReader& r, AnnotationPlaneDesc& d, int m) const override {
        // Each of the three vectors has its own flag. The target is the plane itself, where
        // hasCsys tells in addition whether the object was there at all.
        TripleDesc& t = m == 0 ? d.origin : m == 1 ? d.zAxis : d.xAxis;
        r.readOrNull(tripleHandler(), t.xyz, t.present);
    }
};

// A plane: {"csys", "textAngle", "entity", "path"}.
class AnnotationPlaneHandler final : public ObjectHandler<AnnotationPlaneDesc> {
    enum { kCsys, kTextAngle, kEntity, kPath };

public:
    AnnotationPlaneHandler() : ObjectHandler({"csys", "textAngle", "entity", "path"}) {}

protected:
    void readMember(JsonReader& r, AnnotationPlaneDesc& d, int m) const override {
        switch (m) {
        case kCsys:
            // hasCsys belongs to the member as a whole: "csys": {} makes it true with no vector
            // present, "csys": null makes it false.
            r.readOrNull(the<PlaneCsysHandler>(), &d, d.hasCsys);
            break;
        case kTextAngle:
            r.read(numberHandler(), &d.textAngle);
            break;
        case kEntity:
            r.read(int32Handler(), &d.entity);
            break;
        case kPath:
            r.readOrNull(int32ListHandler(), &d.path, d.hasPath);
            break;
        }
    }
};

// A datum reference: {"type" (required), "entity", "modifier"}.
class DatumRefHandler final : public ObjectHandler<DatumRefDesc> {
    enum { kType, kEntity, kModifier };

public:
    DatumRefHandler() : ObjectHandler({"type", "entity", "modifier"}) {}

protected:
    void readMember(JsonReader& r, DatumRefDesc& d, int m) const override {
        switch (m) {
        case kType:
            r.read(uint32Handler(), &d.type);
            break;
        case kEntity:
            r.read(int32Handler(), &d.entity);
            break;
        case kModifier:
            r.read(int32Handler(), &d.modifier);
            break;
        }
    }
    // A datum reference needs its type; entity and modifier keep the defaults of DatumRefDesc when
    // they are left out.
    void finish(JsonReader& r, DatumRefDesc&) const override { require(r, kType); }
};

// "datumRefs": three lists (primary, secondary, tertiary), each null or a
// list of datum references.
class DatumRefListsHandler final : public Handler {
public:
    std::string expected() const override { return "a list of three lists is expected"; }
    void array(JsonReader&, void*) const override {}
    // The target is the annotation, because the lists and their flags lie in two arrays of it. The
    // position gives the rank, so a missing primary list has to be written as null: in [null,
    // [...], null] the references are secondary.
    void element(JsonReader& r, void* target, std::size_t index) const override {
        static const ListHandler<DatumRefDesc> list(the<DatumRefHandler>());
        auto& d = *static_cast<AnnotationDesc*>(target);
        if (index >= 3) {
            r.refuse("a list of three lists is expected");
        }
        r.readOrNull(list, &d.datumRefs[index], d.hasDatumRefs[index]);
    }
    void end(JsonReader& r, void*) const override {
        // Two lists would leave open which rank is meant to be empty, so exactly three are
        // demanded.
        if (r.elementCount() != 3) {
            r.refuse("a list of three lists is expected");
        }
    }
};

// A list of texts, each a text or null.
class TextListHandler final : public Handler {
public:
    std::string expected() const override { return "a list of texts is expected"; }
    void array(JsonReader&, void*) const override {}
    void element(JsonReader& r, void* target, std::size_t) const override {
        auto& list = *static_cast<std::vector<xstring>*>(target);
        // A null text also gets a slot, so the number of lines or names is that of the list in the
        // file.
        list.emplace_back();
        r.read(the<TextHandler>(), &list.back());
    }
};

// "datumTexts": three lists (primary, secondary, tertiary), each null or a
// list of texts.
class DatumTextListsHandler final : public Handler {
public:
    std::string expected() const override { return "a list of three lists is expected"; }
    void array(JsonReader&, void*) const override {}
    void element(JsonReader& r, void* target, std::size_t index) const override {
        auto& d = *static_cast<AnnotationDesc*>(target);
        if (index >= 3) {
            r.refuse("a list of three lists is expected");
        }
        // Works as the datum references do, with the index as rank and a flag for each list. It is
        // a separate member, and the two are not compared with each other.
        r.readOrNull(the<TextListHandler>(), &d.datumTexts[index], d.hasDatumTexts[index]);
    }
    void end(JsonReader& r, void*) const override {
        if (r.elementCount() != 3) {
            r.refuse("a list of three lists is expected");
        }
    }
};

// A tolerance value: {"value": number (0), "places": int32 (0)}.
class ToleranceValueHandler final : public ObjectHandler<ToleranceValueDesc> {
    enum { kValue, kPlaces };

public:
    ToleranceValueHandler() : ObjectHandler({"value", "places"}) {}

protected:
    void readMember(JsonReader& r, ToleranceValueDesc& v, int m) const override {
        if (m == kValue) {
            r.read(numberHandler(), &v.value);
        } else {
            r.read(int32Handler(), &v.places);
        }
    }
};

// An annotation: {"id" (required), "kind", "name", "references", "plane"},
// notes with "lines", dimensions with their type, values and text format,
// tolerances with their attachment, owner, group keys, characteristic,
// texts, values, modifiers and datum references.
class AnnotationHandler final : public ObjectHandler<AnnotationDesc> {
    // The members lie in three groups, and finish checks the second and third as ranges. A new
    // member must go into the group of its kind, and into the constructor's list at the same
    // place, or it is accepted or refused for the wrong annotations.
    enum {
        kId,
        kKind,
        kName,
        kReferences,
        kPlane,
        kLines,
        kDatumRefs,
        // Dimensions.
        kDimType,
        kHasReferences,
        kFractional,
        kPlaces,
        kDenominator,
        kOverride,
        kValue,
        // Tolerances.
        kAttachment,
        kOwner,
        kGroupKey,
        kSecondGroupKey,
        kCharacteristic,
        kText,
        kRowTexts,
        kDatumTexts,
        kExtraText,
        kValues,
        kMaterialCondition,
        kZoneModifier,
        kProjectionKind,
        kComposite,
        kSecondRow,
    };
    static constexpr int kFirstDimensionMember = kDimType;
    static constexpr int kFirstToleranceMember = kAttachment;
    // Taken from the last enumerator, so it has to be changed when a member is added behind
    // kSecondRow; otherwise the range check would pass over the new one.
    static constexpr int kMemberCount = kSecondRow + 1;
    // Holds the kind's name until finish, as members of any kind may come before it in the file.
    struct Parts {
        std::string kind;
    };

public:
    AnnotationHandler()
        : ObjectHandler({"id",
                         "kind",
                         "name",
                         "references",
                         "plane",
                         "lines",
                         "datumRefs",
                         "dimType",
                         "hasReferences",
                         "fractional",
                         "places",
                         "denominator",
                         "override",
                         "value",
                         "attachment",
                         "owner",
                         "groupKey",
                         "secondGroupKey",
                         "characteristic",
                         "text",
                         "rowTexts",
                         "datumTexts",
                         "extraText",
                         "values",
                         "materialCondition",
                         "zoneModifier",
                         "projectionKind",
                         "composite",
                         "secondRow"}) {}

protected:
    void readMember(JsonReader& r, AnnotationDesc& d, int m) const override {
        static const IdHandler id(kAnnotationIds, false);
        static const ListHandler<ReferenceDesc> references(the<ReferenceHandler>());
        switch (m) {
        case kId:
            r.read(id, &d.id);
            break;
        case kKind:
            r.read(stringHandler(), &r.scratch<Parts>().kind);
            break;
        case kName:
            r.read(the<TextHandler>(), &d.name);
            break;
        case kReferences:
            r.readOrNull(references, &d.references, d.hasReferences);
            break;
        case kPlane:
            r.readOrNull(the<AnnotationPlaneHandler>(), &d.plane, d.hasPlane);
            break;
        case kLines:
            r.readOrNull(the<TextListHandler>(), &d.lines, d.hasLines);
            break;
        case kDatumRefs:
            // The handler is given the whole annotation, since it fills the lists and the flags
            // beside them.
            r.read(the<DatumRefListsHandler>(), &d);
            break;
        case kDimType:
            r.read(int32Handler(), &d.dimType);
            break;
        case kHasReferences:
            r.read(boolHandler(), &d.dimHasReferences);
            break;
        case kFractional:
            r.read(boolHandler(), &d.fractional);
            break;
        case kPlaces:
            r.read(int32Handler(), &d.places);
            break;
        case kDenominator:
            r.read(int32Handler(), &d.denominator);
            break;
        case kOverride:
            r.read(numberHandler(), &d.overrideValue);
            break;
        case kValue:
            r.read(numberHandler(), &d.value);
            break;
        case kAttachment:
            r.read(int32Handler(), &d.attachment);
            break;
        case kOwner: {
            // Owners are annotations themselves and use the same id space. That an owner is not
            // another tolerance is checked by ModelHandler::finish, which has the kinds of all
            // annotations at hand.
            static const IdHandler owner(kAnnotationIds, true);
            r.readOrNull(owner, &d.owner, d.hasOwner);
            break;
        }
        case kGroupKey:
            r.read(int32Handler(), &d.groupKey);
            break;
        case kSecondGroupKey:
            r.read(int32Handler(), &d.secondGroupKey);
            break;
        case kCharacteristic:
            r.read(int32Handler(), &d.characteristic);
            break;
        case kText:
            r.read(the<TextHandler>(), &d.text);
            break;
        case kRowTexts:
            r.readOrNull(the<TextListHandler>(), &d.rowTexts, d.hasRowTexts);
            break;
        case kDatumTexts:
            r.read(the<DatumTextListsHandler>(), &d);
            break;
        case kExtraText:
            r.read(the<TextHandler>(), &d.extraText);
            break;
        case kValues: {
            using Values = std::map<std::int32_t, ToleranceValueDesc>;
            // The keys are indices of tolerance values, as in {"0": {"value": 0.1, "places": 2}}.
            // The map takes decimal numbers; which of them are allowed is checked in finish.
            static const DecimalMapHandler<Values> values(
                the<ToleranceValueHandler>(), "an object of tolerance values is expected",
                "a value index (0, 1, 2, 4 or 5) is expected");
            r.read(values, &d.values);
            break;
        }
        case kMaterialCondition:
            r.read(int32Handler(), &d.materialCondition);
            break;
        case kZoneModifier:
            r.read(int32Handler(), &d.zoneModifier);
            break;
        case kProjectionKind:
            r.read(int32Handler(), &d.projectionKind);
            break;
        case kComposite:
            r.read(boolHandler(), &d.composite);
            break;
        case kSecondRow:
            r.read(boolHandler(), &d.secondRow);
            break;
        }
    }
    // Turns the kind's name into the enumerator and then refuses members of other kinds. The name
    // must be settled first, as each check after it compares with d.kind.
    void finish(JsonReader& r, AnnotationDesc& d) const override {
        require(r, kId);
        // Without "kind" the annotation keeps the default of AnnotationDesc, and the checks below
        // are made against that default.
        if (r.seen(kKind)) {
            const std::string& kind = r.scratch<Parts>().kind;
            if (kind == "note") {
                d.kind = AnnotationKind::Note;
            } else if (kind == "dimension") {
                d.kind = AnnotationKind::Dimension;
            } else if (kind == "gtol") {
                d.kind = AnnotationKind::Gtol;
            } else if (kind == "other") {
                d.kind = AnnotationKind::Other;
            } else {
                refuseMember(r, kKind,
                             "\"note\", \"dimension\", \"gtol\" or \"other\" is expected");
            }
        }
        if (r.seen(kLines) && d.kind != AnnotationKind::Note) {
            refuseMember(r, kLines, "only a note has lines");
        }
        if (r.seen(kDatumRefs) && d.kind != AnnotationKind::Gtol) {
            refuseMember(r, kDatumRefs, "only a geometric tolerance has datum references");
        }
        // The constants mark where the groups of the enumeration begin: this loop runs from
        // kDimType up to and including kValue, and the next one from kAttachment to the end.
        for (int m = kFirstDimensionMember; m < kFirstToleranceMember; ++m) {
            if (r.seen(m) && d.kind != AnnotationKind::Dimension) {
                refuseMember(r, m, "only a dimension has this member");
            }
        }
        for (int m = kFirstToleranceMember; m < kMemberCount; ++m) {
            if (r.seen(m) && d.kind != AnnotationKind::Gtol) {
                refuseMember(r, m, "only a geometric tolerance has this member");
            }
        }
        for (const auto& value : d.values) {
            // Refuses 3 and the numbers above 5, which leaves the indices in the message. For
            // annotations that are no tolerances the map is empty here, as "values" was refused
            // before.
            if (value.first == 3 || value.first > 5) {
                refuseMember(r, kValues, "a value index (0, 1, 2, 4 or 5) is expected");
            }
        }
    }
};

// An item of the annotation list: null, {"element": false}, or {"type"
// (required), "sourceId", "excluded", "annotation": id | null}.
class AnnotationElementHandler final : public ObjectHandler<AnnotationElementDesc> {
    enum { kElement, kType, kSourceId, kExcluded, kAnnotation };

public:
    AnnotationElementHandler()
        : ObjectHandler({"element", "type", "sourceId", "excluded", "annotation"}) {}

protected:
    bool nullable() const override { return true; }
    void null(JsonReader&, AnnotationElementDesc& d) const override { d.null = true; }
    void readMember(JsonReader& r, AnnotationElementDesc& d, int m) const override {
        static const IdHandler annotation(kAnnotationIds, true);
        switch (m) {
        case kElement:
            r.read(boolHandler(), &d.element);
            break;
        case kType:
            r.read(int32Handler(), &d.type);
            break;
        case kSourceId:
            r.read(int32Handler(), &d.sourceId);
            break;
        case kExcluded:
            r.read(int32Handler(), &d.excluded);
            break;
        case kAnnotation:
            // An entry may name an annotation of the model by its id or have none, with null
            // clearing the flag.
            r.readOrNull(annotation, &d.annotation, d.hasAnnotation);
            break;
        }
    }
    void finish(JsonReader& r, AnnotationElementDesc& d) const override {
        if (!d.element) {
            // Any other member contradicts "element": false, so it is refused and not silently
            // dropped; the object can then contain nothing else. The loop starts behind kElement,
            // which has itself been seen in this case.
            for (int m = kType; m <= kAnnotation; ++m) {
                if (r.seen(m)) {
                    refuseMember(r, m, "an item that is no element has no other members");
                }
            }
            return;
        }
        // Applies to real elements only, which is why the branch above returns before it.
        require(r, kType);
    }
};

// The outermost object. Its target comes from startDescription and already holds what the file
// name and header decide, so the members read here replace defaults, and finish checks them
// against the class.
class ModelHandler final : public ObjectHandler<ModelDesc> {
    enum {
        kFormat,
        kName,
        kTypeCode,
        kClass,
        kLengthUnit,
        kMassUnit,
        kUnitFactor,
        kHeaderText,
        kNameStatus,
        kAttributes,
        kBox,
        kBodies,
        kBodyItems,
        kCurveItems,
        kCurves,
        kLayers,
        kComponents,
        kTracker,
        kComponent,
        kFaults,
        kNone,
        kDatums,
        kMaterial,
        kFacetSets,
        kListedComponents,
        kVersionText,
        kSolidBody,
        kTolerances,
        kFaceItems,
        kEdgeItems,
        kAnnotations,
        kAnnotationElements,
        kFeatures,
        kSurfaces
    };
    // Both are needed only at the end: the format to be compared, the class to be turned into an
    // enumerator. The format starts as 1, so a file that does not state one is read as format 1.
    struct Parts {
        std::int32_t format = 1;
        std::string modelClass;
    };

public:
    ModelHandler()
        : ObjectHandler({"format",
                         "name",
                         "typeCode",
                         "class",
                         "lengthUnit",
                         "massUnit",
                         "unitFactor",
                         "headerText",
                         "nameStatus",
                         "attributes",
                         "box",
                         "bodies",
                         "bodyItems",
                         "curveItems",
                         "curves",
                         "layers",
                         "components",
                         "tracker",
                         "component",
                         "faults",
                         "none",
                         "datums",
                         "material",
                         "facetSets",
                         "listedComponents",
                         "versionText",
                         "solidBody",
                         "tolerances",
                         "faceItems",
                         "edgeItems",
                         "annotations",
                         "annotationElements",
                         "features",
                         "surfaces"}) {}
    std::string expected() const override { return "a JSON object is expected"; }

protected:
    void readMember(JsonReader& r, ModelDesc& d, int m) const override {
        // The handlers of the lists are built on the first call and then shared by later readings;
        // each refers to the shared handler of its elements.
        static const ListHandler<BodyDesc> bodies(the<BodyHandler>());
        static const ListHandler<FeatureDesc> features(the<FeatureHandler>());
        static const ListHandler<FaceItemDesc> faceItems(the<FaceItemHandler<kFaceItemIds>>());
        static const ListHandler<FaceItemDesc> edgeItems(the<FaceItemHandler<kEdgeItemIds>>());
        static const ListHandler<BodyItemDesc> bodyItems(the<BodyItemHandler>());
        static const ListHandler<CurveItemDesc> curveItems(the<CurveItemHandler>());
        static const ListHandler<gstub::CurveSpec> curves(the<CurveHandler>());
        static const ListHandler<LayerDesc> layers(the<LayerHandler>());
        static const ListHandler<FacetSetDesc> facetSets(the<FacetSetHandler>());
        static const ListHandler<ComponentDesc> components(the<ComponentHandler>());
        static const ListHandler<TrackerEntryDesc> tracker(the<TrackerEntryHandler>());
        static const ListHandler<ListedComponentDesc> listed(the<ListedHandler>());
        static const ListHandler<gstub::Fault> faults(the<FaultHandler>());
        static const ListHandler<gstub::None> none(the<NoneHandler>());
        static const ListHandler<AnnotationDesc> annotations(the<AnnotationHandler>());
        static const ListHandler<AnnotationElementDesc> annotationElements(
            the<AnnotationElementHandler>());
        static const ListHandler<SurfaceDesc> surfaces(the<SurfaceHandler<false>>());
        Parts& parts = r.scratch<Parts>();
        switch (m) {
        case kFormat:
            r.read(int32Handler(), &parts.format);
            break;
        case kName:
            r.read(the<TextHandler>(), &d.name);
            break;
        case kTypeCode:
            r.read(int32Handler(), &d.typeCode);
            break;
        case kClass:
            r.read(stringHandler(), &parts.modelClass);
            break;
        case kLengthUnit:
            r.read(uint32Handler(), &d.lengthUnit);
            break;
        case kMassUnit:
            r.read(uint32Handler(), &d.massUnit);
            break;
        case kUnitFactor:
            r.read(numberHandler(), &d.unitFactor);
            break;
        case kHeaderText:
            r.read(the<TextHandler>(), &d.headerText);
            break;
        case kNameStatus:
            r.read(int32Handler(), &d.nameStatus);
            break;
        case kAttributes:
            r.read(attributesHandler(), &d.attributes);
            break;
        case kBox:
            r.read(the<BoxHandler>(), &d.box);
            break;
        case kBodies:
            r.read(bodies, &d.bodies);
            break;
        case kBodyItems:
            // The flag records that the section was there, so "bodyItems": [] is an empty list and
            // leaving it out is none. Curve items, layers, facet sets and listed components are
            // treated alike.
            d.hasBodyItems = true;
            r.read(bodyItems, &d.bodyItems);
            break;
        case kCurves:
            r.read(curves, &d.curves);
            break;
        case kCurveItems:
            d.hasCurveItems = true;
            r.read(curveItems, &d.curveItems);
            break;
        case kLayers:
            d.hasLayers = true;
            r.read(layers, &d.layers);
            break;
        case kComponents:
            r.read(components, &d.components);
            break;
        case kTracker:
            r.read(tracker, &d.tracker);
            break;
        case kComponent:
            // Can be checked at once and on the spot, since the header kind was known before the
            // description began. Checks against the class have to wait for finish, because "class"
            // may still follow.
            if (d.kind != HeaderKind::InstPart) {
                r.refuse("only a part instance file (INST_PART) has a component");
            }
            r.read(the<InstanceComponentHandler>(), &d);
            break;
        case kFaults:
            r.read(faults, &d.faults);
            break;
        case kNone:
            r.read(none, &d.none);
            break;
        case kDatums:
            // Datums, tolerances and the component are objects in the file but no structures of
            // their own in memory, so their handlers get the model as their target.
            r.read(the<DatumsHandler>(), &d);
            break;
        case kMaterial:
            r.readOrNull(the<MaterialHandler>(), &d.material, d.hasMaterial);
            break;
        case kFacetSets:
            d.hasFacetSets = true;
            r.read(facetSets, &d.facetSets);
            break;
        case kListedComponents:
            d.hasListed = true;
            r.read(listed, &d.listed);
            break;
        case kVersionText:
            r.read(the<TextHandler>(), &d.versionText);
            break;
        case kSolidBody:
            r.readOrNull(bodyRefHandler(), &d.solidBody, d.hasSolidBody);
            break;
        case kTolerances:
            r.read(the<TolerancesHandler>(), &d);
            break;
        case kFaceItems:
            r.read(faceItems, &d.faceItems);
            break;
        case kEdgeItems:
            r.read(edgeItems, &d.edgeItems);
            break;
        case kAnnotations:
            r.read(annotations, &d.annotations);
            break;
        case kAnnotationElements:
            // Here null is allowed too and clears the flag, unlike the sections above whose flag
            // is set by the member being there.
            r.readOrNull(annotationElements, &d.annotationElements, d.hasAnnotationElements);
            break;
        case kFeatures:
            r.read(features, &d.features);
            break;
        case kSurfaces:
            r.read(surfaces, &d.surfaces);
            break;
        }
    }
    // The checks that need more than one section. The order counts: the class is settled first,
    // then the type code derived from it, then the sections that suit only some classes, and last
    // the rules between annotations and between curves.
    void finish(JsonReader& r, ModelDesc& d) const override {
        const Parts& parts = r.scratch<Parts>();
        if (parts.format != 1) {
            refuseMember(r, kFormat, "only format 1 is known");
        }
        // A given class replaces the one defaultClass chose from the header and the file name,
        // even if they disagree. Without the member the chosen one stays.
        if (r.seen(kClass)) {
            if (parts.modelClass == "part") {
                d.modelClass = ModelClass::Part;
            } else if (parts.modelClass == "assembly") {
                d.modelClass = ModelClass::Assembly;
            } else if (parts.modelClass == "proeAssembly") {
                d.modelClass = ModelClass::ProEAssembly;
            } else {
                refuseMember(r, kClass, "\"part\", \"assembly\" or \"proeAssembly\" is expected");
            }
        }
        // Must come after the class has been settled: the default is 0 for an assembly and 1 for a
        // part, so "class": "assembly" in a part file changes it. A type code from the file is
        // kept as it is.
        if (!r.seen(kTypeCode)) {
            d.typeCode = d.isAssembly() ? 0 : 1;
        }
        // Asks whether the sections were given, not whether they have entries, so an empty
        // "components" list is refused for a part as well. When both are there the message points
        // at the components.
        if (!d.isAssembly() && (r.seen(kComponents) || r.seen(kTracker))) {
            refuseMember(r, r.seen(kComponents) ? kComponents : kTracker,
                         "only an assembly has components and tracker entries");
        }
        if (r.seen(kListedComponents) && d.modelClass != ModelClass::ProEAssembly) {
            refuseMember(r, kListedComponents, "only a Pro/ENGINEER assembly lists components");
        }
        // A tolerance holds its owner: an owner that is a tolerance could
        // close a cycle of tolerances that never die.
        std::set<std::int32_t> tolerances;
        // The tolerances are collected in a pass of their own, because an owner may stand behind
        // the annotation that names it. With tolerance 7 owned by tolerance 9, a single pass that
        // reached 7 first would not know 9 yet.
        for (const AnnotationDesc& a : d.annotations) {
            if (a.kind == AnnotationKind::Gtol) {
                tolerances.insert(a.id);
            }
        }
        for (const AnnotationDesc& a : d.annotations) {
            // This bars longer chains too: no tolerance can be owned by a tolerance, so a cycle
            // has no first step. Owners that are notes, dimensions or others pass.
            if (a.hasOwner && tolerances.count(a.owner) != 0) {
                refuseMember(r, kAnnotations,
                             "the owner of annotation " + std::to_string(a.id) +
                                 " is a geometric tolerance");
            }
        }
        refuseCompositeMembers(r, d);
    }

    // A composite's members are curves of other kinds: a composite among
    // them could close a cycle.
    void refuseCompositeMembers(JsonReader& r, const ModelDesc& d) const {
        // Filled completely before the members are looked at, as a composite may name curves that
        // come later in the list.
        std::map<std::int32_t, bool> composite;
        for (const gstub::CurveSpec& c : d.curves) {
            composite[c.id] = c.kind == gstub::CurveKind::Composite;
        }
        for (const gstub::CurveSpec& c : d.curves) {
            // Unset for curves that are no composites, whose "members" CurveHandler refuses, and
            // for composites whose list is null or left out.
            if (!c.members) {
                continue;
            }
            for (const auto& member : *c.members) {
                // The first test skips empty members. A composite that names its own id is caught
                // like any other, as its entry in the map is true. The [] operator adds an entry
                // of false for an id it does not find, which is why the map cannot be const.
                if (member && composite[*member]) {
                    refuseMember(r, kCurves,
                                 "the member " + std::to_string(*member) + " of curve " +
                                     std::to_string(c.id) + " is a composite curve");
                }
            }
        }
    }
};

// ---- Header lines and the whole file -------------------------------------------

// Reads the header lines up to the line that opens the description, which
// `next` leaves unread; refuses a first line of no known kind as soon as it
// is read. `next` answers the next byte, EOF at the end; `unread` puts the
// "{" back. Answers false when no description follows.
template <class Next, class Unread>
void readHeader(Next next, Unread unread, std::vector<std::string>& lines, HeaderKind& kind) {
    // Collects the current line. It outlives a single turn of the loop because the input comes
    // byte by byte.
    std::string line;
    bool atLineStart = true;
    for (;;) {
        // An int and not a char, so that EOF stays different from each byte value, 0xFF included.
        const int c = next();
        // A brace opens the description only as the first character of a line; within a line it is
        // header text. It is put back because the JSON reader has to see it. A file that starts
        // with the brace has no header lines and is refused after the loop.
        if (atLineStart && c == '{') {
            unread();
            break;
        }
        if (c == EOF || c == '\n') {
            // The end of the input right after a line break adds no empty line. When the last line
            // lacks its break, atLineStart is false and the line is still recorded below.
            if (c == EOF && atLineStart) {
                break;
            }
            // Files are read as bytes, so a line ending of CR and LF leaves the CR here; it is
            // dropped to give the same text as a plain LF.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            // Empty lines are recorded as well, since the number of lines gives the line at which
            // the description starts. The clear afterwards puts the moved-from string back into a
            // known state.
            lines.push_back(std::move(line));
            line.clear();
            // The size is 1 just once, after the first line, so the check is made a single time
            // and before any more of the file is read.
            if (lines.size() == 1 && !headerKindOf(lines.front(), kind)) {
                throw Refusal("the header names no known kind (\"#UGC:2 PART\" ...)", std::string(),
                              1);
            }
            if (c == EOF) {
                break;
            }
            atLineStart = true;
            continue;
        }
        atLineStart = false;
        line += static_cast<char>(c);
    }
    // Reached with no lines when the input is empty or begins with the brace. After this the
    // callers may use lines.front().
    if (lines.empty()) {
        throw Refusal("the header names no known kind (\"#UGC:2 PART\" ...)", std::string(), 1);
    }
}

// The description before its members are read: what the file's name and
// header decide.
std::shared_ptr<ModelDesc>
startDescription(const std::string& path, const std::vector<std::string>& lines, HeaderKind kind) {
    // Sets defaults that members of the description may later replace: the name and the instance
    // names come from the file name, the header text from the first line. Each call makes a new
    // object, which the repeated reading in the callers below depends on.
    auto d = std::make_shared<ModelDesc>();
    d->path = path;
    d->fileName = fileNameOf(path);
    d->stem = stemOf(d->fileName);
    d->kind = kind;
    d->headerLines = lines;
    // Has to follow the kind, the file name and the header lines, from all of which the class is
    // derived.
    d->modelClass = defaultClass(*d);
    d->name = xstring(d->stem);
    d->headerText = xstring(lines.front());
    d->instanceName = xstring(d->stem);
    d->instanceFileName = xstring(d->fileName);
    return d;
}

// Does not return. Both callers rely on that, as they go on to read a description. The line
// reported is that of the last header line.
void noDescription(const std::vector<std::string>& lines) {
    throw Refusal("no description (a line starting with \"{\") follows the header", std::string(),
                  static_cast<std::uint32_t>(lines.size()));
}

struct FileCloser {
    // std::unique_ptr does not call its deleter for a null pointer, so fclose is not reached after
    // a failed open.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens the file and reads its header lines; null when it cannot be opened.
FilePtr openAtDescription(const std::string& path, std::vector<std::string>& lines,
                          HeaderKind& kind, bool& hasDescription) {
    // Opened in binary mode, so bytes arrive unchanged; readHeader deals with CR itself. If
    // readHeader throws, the local pointer closes the file on the way out.
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return file;
    }
    std::FILE* f = file.get();
    hasDescription = false;
    readHeader([f] { return std::getc(f); },
               [f, &hasDescription] {
                   // The brace is the byte that was read last, and one byte of push-back is what
                   // the C library guarantees. The next read of this stream, by JsonSource, starts
                   // with it.
                   std::ungetc('{', f);
                   hasDescription = true;
               },
               lines, kind);
    return file;
}

} // namespace

bool noneFromName(const std::string& name, gstub::None& out) {
    // Exact comparison, case included. The index is the enumerator, so the result is right only
    // while the table follows the order of gstub::None.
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
    // The bounds check covers a value outside the table, which gives an empty string and not a
    // null pointer.
    return i < std::size(kNoneNames) ? kNoneNames[i] : "";
}

// Reads a description that is already in memory; `path` is never opened and only supplies the
// names and the class derived from them. The result has either a description or an error text:
// desc is set as the last step, so a refusal leaves no half-filled model behind. Exceptions other
// than Refusal pass through.
ReadResult parseModelFile(const std::string& contents, const std::string& path) {
    ReadResult result;
    try {
        std::vector<std::string> lines;
        HeaderKind kind = HeaderKind::Part;
        std::size_t pos = 0;
        bool hasDescription = false;
        readHeader(
            [&] {
                // The cast to unsigned char keeps a byte of 0xFF from turning into -1 and being
                // taken for the end of the input.
                return pos < contents.size() ? static_cast<unsigned char>(contents[pos++]) : EOF;
            },
            [&] {
                // Steps back onto the brace, so that the text cut out below begins with it.
                --pos;
                hasDescription = true;
            },
            lines, kind);
        if (!hasDescription) {
            noDescription(lines);
        }
        // A view into `contents`, not a copy, so the string must stay alive and unchanged until
        // the reading is over.
        const std::string_view text(contents.data() + pos, contents.size() - pos);
        const auto firstLine = static_cast<std::uint32_t>(lines.size() + 1);
        std::shared_ptr<ModelDesc> d = startDescription(path, lines, kind);
        JsonSource source(text, firstLine);
        JsonReader::read(
            the<ModelHandler>(), d.get(), source,
            [&] {
                // Lets the reader begin once more, with a source set back to the brace and a fresh
                // description. What the first reading has put into `d` must not be used for this,
                // as its members would be filled twice.
                return JsonReader::Again{std::make_unique<JsonSource>(text, firstLine),
                                         startDescription(path, lines, kind)};
            },
            idNouns());
        result.desc = std::move(d);
    } catch (const Refusal& r) {
        result.error = r.text;
    }
    return result;
}

// The same steps as parseModelFile, but streaming from the file. The differences lie in opening
// it, in reopening it for a second reading, and in telling a read error from a faulty description.
ReadResult readModelFile(const std::string& path) {
    ReadResult result;
    std::vector<std::string> lines;
    HeaderKind kind = HeaderKind::Part;
    bool hasDescription = false;
    // Declared outside the try block so that the handler at the end can still ask the stream for
    // an error. It stays null when the file cannot be opened and also when the header is refused,
    // because the assignment is then never made.
    FilePtr file;
    try {
        file = openAtDescription(path, lines, kind, hasDescription);
        if (!file) {
            result.error = "cannot be opened";
            return result;
        }
        if (!hasDescription) {
            noDescription(lines);
        }
        const auto firstLine = static_cast<std::uint32_t>(lines.size() + 1);
        std::shared_ptr<ModelDesc> d = startDescription(path, lines, kind);
        JsonSource source(file.get(), firstLine);
        // Owns the streams opened for a repeated reading. JsonSource gets only the bare FILE
        // pointer, so the stream must stay open for as long as the reader uses that source. Growth
        // of the vector moves the owners, not the streams.
        std::vector<FilePtr> reopened;
        JsonReader::read(
            the<ModelHandler>(), d.get(), source,
            [&] {
                std::vector<std::string> again;
                // Local copies, so that passing over the header again does not add to `lines` or
                // change `kind`, which describe the first opening and are used for the new
                // description.
                HeaderKind k = kind;
                bool has = false;
                reopened.push_back(openAtDescription(path, again, k, has));
                // The file may have gone or become unreadable since it was first opened. The
                // refusal is turned into the error text by the handler below.
                if (!reopened.back()) {
                    throw Refusal("cannot be read", std::string(), 0);
                }
                return JsonReader::Again{
                    std::make_unique<JsonSource>(reopened.back().get(), firstLine),
                    startDescription(path, lines, kind)};
            },
            idNouns());
        // The streams report the end of the file and a read error alike, so a success is believed
        // only after this check; otherwise a cut-off file could pass for a complete one.
        if (std::ferror(file.get())) {
            result.error = "cannot be read";
            return result;
        }
        result.desc = std::move(d);
    } catch (const Refusal& r) {
        // A read error makes the text stop early, and the reader then complains about JSON that
        // may be faultless on disk. The stream's error flag therefore takes precedence over the
        // refusal's text. `file` is tested first, as it is null after a refused header.
        result.error = file && std::ferror(file.get()) ? "cannot be read" : r.text;
    }
    return result;
}

} // namespace detail
} // namespace granite
