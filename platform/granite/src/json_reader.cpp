// The streaming JSON reader: frames, places of refusals, the checks of ids.
#include "json_reader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>
#include <utility>

namespace granite {
namespace detail {

namespace {
// Turns the events of nlohmann/json's SAX parser into calls on a stack of handler frames that
// write straight into the description. For each value the parent handler names the next handler
// through m_next, take() fetches it, and push() opens a frame if the value is an object or array.
// Ids are collected on the way and checked by checkIds after the parse. When an id fails, the text
// is read a second time, counting definitions or references until the failing one is reached, to
// learn its pointer and line. Refusals leave as exceptions through the parser.
constexpr std::size_t kChunk = 1 << 16;

std::string placeText(const std::string& what, const std::string& pointer, std::uint32_t line) {
    std::string text = what;
    if (!pointer.empty()) {
        text += " at " + pointer;
    }
    return text + " (line " + std::to_string(line) + ")";
}
} // namespace

// The text is composed from the members, not from the parameters, which have been moved from by
// then. This works because reason, pointer and line are declared before text and so are
// initialised first.
Refusal::Refusal(std::string what_, std::string pointer_, std::uint32_t line_)
    : reason(std::move(what_)), pointer(std::move(pointer_)), line(line_),
      text(placeText(reason, pointer, line)) {}

// Escapes in one pass over the key, so the "~" of an escape just written is not escaped again:
// "a/b~c" becomes "a~1b~0c".
std::string pointerSegment(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (const char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

// ---- JsonSource ----------------------------------------------------------

JsonSource::JsonSource(std::string_view text, std::uint32_t firstLine)
    : m_next(text.data()), m_end(text.data() + text.size()), m_line(firstLine),
      m_lastLine(firstLine) {}

// m_next and m_end both start as null, so the first atEnd() sees an empty range and loads the
// first chunk.
JsonSource::JsonSource(std::FILE* file, std::uint32_t firstLine)
    : m_file(file), m_buffer(new char[kChunk]), m_line(firstLine), m_lastLine(firstLine) {}

// Runs once the current chunk is used up, as it overwrites the buffer. A short read is still a
// valid chunk; a read of zero bytes ends the text. A source over memory has no file and ends with
// its one range.
bool JsonSource::refill() {
    if (m_file == nullptr) {
        return false;
    }
    const std::size_t n = std::fread(m_buffer.get(), 1, kChunk, m_file);
    m_next = m_buffer.get();
    m_end = m_next + n;
    return n != 0;
}

// ---- Handler defaults ------------------------------------------------------

void Handler::scalar(JsonReader& r, void*, const Scalar&) const {
    r.refuse(expected());
}
void Handler::object(JsonReader& r, void*) const {
    r.refuse(expected());
}
void Handler::array(JsonReader& r, void*) const {
    r.refuse(expected());
}
void Handler::member(JsonReader& r, void*, std::string_view) const {
    r.refuse(expected());
}
void Handler::element(JsonReader& r, void*, std::size_t) const {
    r.refuse(expected());
}
void Handler::end(JsonReader&, void*) const {}

// ---- JsonReader ------------------------------------------------------------

void JsonReader::read(const Handler& handler, void* target, JsonSource& source,
                      const std::function<Again()>& again,
                      const std::vector<std::string>& idNouns) {
    JsonReader r(source);
    // The spaces must exist before the parse, because handlers address them by their position in
    // idNouns.
    for (const std::string& noun : idNouns) {
        r.m_spaces.push_back(IdSpace{noun, {}, {}});
    }
    r.parse(handler, target);
    r.checkIds(handler, again);
}

void JsonReader::parse(const Handler& handler, void* target) {
    // The outermost value has no parent to name its handler, so it is set here for the first
    // take().
    m_next = {&handler, target, nullptr};
    // The last argument makes the parser strict: anything but white space after the value is an
    // error. The result is not needed, since parse_error ends in a thrown Refusal.
    nlohmann::json::sax_parse(JsonSource::Iterator(&m_source), JsonSource::Iterator(), this,
                              nlohmann::json::input_format_t::json, true);
}

void JsonReader::skip() {
    m_next = {&skipHandler(), nullptr, nullptr};
}

// Frames are reused between values, so the state of the last use must be cleared here. The old key
// and memberLines may stay: they are read only under hasKey and the seen bits, which are reset.
// Growing the vector can move the frames, so a Frame reference taken before a push must not be
// used after it.
JsonReader::Frame& JsonReader::push(const Handler& handler, void* target, bool isArray) {
    if (m_depth == m_frames.size()) {
        m_frames.emplace_back();
    }
    Frame& f = m_frames[m_depth++];
    f.handler = &handler;
    f.target = target;
    f.isArray = isArray;
    f.ended = false;
    f.hasKey = false;
    f.index = 0;
    f.seen = 0;
    f.line = m_source.line();
    f.scratch.reset();
    return f;
}

JsonReader::Next JsonReader::take() {
    // The parser gives no event between array elements, so the element is counted and its handler
    // asked for here; for an object, key() has already done so. The index is raised before
    // element() runs so that a refusal there names the new element: for the third one index
    // becomes 3, element() gets 2 and pointer() ends in "/2".
    if (m_depth > 0 && top().isArray) {
        Frame& f = top();
        ++f.index;
        m_next = {};
        f.handler->element(*this, f.target, f.index - 1);
    }
    const Next n = m_next;
    m_next = {};
    // m_next was cleared before the parent was asked, so a null here means its member() or
    // element() neither chose a handler nor refused. That is a mistake in a handler, not in the
    // text, hence no Refusal.
    if (n.handler == nullptr) {
        throw std::logic_error("a handler gave no handler for a value");
    }
    return n;
}

void JsonReader::scalarEvent(const Scalar& value) {
    const Next n = take();
    if (n.present != nullptr) {
        // For a value read with readOrNull, null leaves both the target and the flag untouched, so
        // the flag must start out false. Without a flag, null goes to the handler like any other
        // scalar.
        if (value.kind == Scalar::Kind::Null) {
            return;
        }
        *n.present = true;
    }
    n.handler->scalar(*this, n.target, value);
}

bool JsonReader::null() {
    scalarEvent(Scalar{});
    return true;
}

bool JsonReader::boolean(bool value) {
    Scalar s;
    s.kind = Scalar::Kind::Bool;
    s.boolean = value;
    scalarEvent(s);
    return true;
}

bool JsonReader::number_integer(std::int64_t value) {
    Scalar s;
    s.kind = Scalar::Kind::Int;
    s.integer = value;
    scalarEvent(s);
    return true;
}

bool JsonReader::number_unsigned(std::uint64_t value) {
    Scalar s;
    // The parser reports non-negative integers as unsigned. Those up to 9223372036854775807 are
    // turned into Int, so that handlers find ordinary integers under one kind and Unsigned means a
    // value too large for int64.
    if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        s.kind = Scalar::Kind::Int;
        s.integer = static_cast<std::int64_t>(value);
    } else {
        s.kind = Scalar::Kind::Unsigned;
        s.unsignedValue = value;
    }
    scalarEvent(s);
    return true;
}

bool JsonReader::number_float(double value, const std::string&) {
    Scalar s;
    s.kind = Scalar::Kind::Float;
    s.number = value;
    scalarEvent(s);
    return true;
}

bool JsonReader::string(std::string& value) {
    Scalar s;
    s.kind = Scalar::Kind::String;
    s.string = &value;
    scalarEvent(s);
    return true;
}

bool JsonReader::start_object(std::size_t) {
    const Next n = take();
    // m_depth counts what is already open, so 64 levels pass and the 65th is refused. take() comes
    // first, so that the refusal names the value that is too deep.
    if (m_depth >= static_cast<std::size_t>(kMaxNesting)) {
        refuse("nested deeper than " + std::to_string(kMaxNesting) + " levels");
    }
    if (n.present != nullptr) {
        *n.present = true;
    }
    // The handler is asked before the frame is pushed: a refusal from object() then names this
    // value through its parent, and scratch() called there would belong to the parent.
    n.handler->object(*this, n.target);
    push(*n.handler, n.target, false);
    return true;
}

bool JsonReader::key(std::string& key) {
    Frame& f = top();
    // Swapping takes the key without a copy and hands the parser the frame's former buffer.
    f.key.swap(key);
    f.hasKey = true;
    m_next = {};
    f.handler->member(*this, f.target, f.key);
    return true;
}

bool JsonReader::end_object() {
    Frame& f = top();
    // Set before end() runs, so that refusals name the object itself and the line it opened on,
    // not its last member or the closing brace. The depth drops afterwards because end() still
    // reads its own frame through seen(), elementCount() and scratch().
    f.ended = true;
    f.handler->end(*this, f.target);
    --m_depth;
    return true;
}

bool JsonReader::start_array(std::size_t) {
    const Next n = take();
    if (m_depth >= static_cast<std::size_t>(kMaxNesting)) {
        refuse("nested deeper than " + std::to_string(kMaxNesting) + " levels");
    }
    if (n.present != nullptr) {
        *n.present = true;
    }
    n.handler->array(*this, n.target);
    push(*n.handler, n.target, true);
    return true;
}

bool JsonReader::end_array() {
    return end_object();
}

void JsonReader::parseError(int id, const std::string& what) {
    // The parser's own place counts from the description; the line here
    // counts from the file.
    std::string detail = what;
    const std::size_t column = detail.find("column ");
    if (column != std::string::npos) {
        const std::size_t colon = detail.find(": ", column);
        if (colon != std::string::npos) {
            detail.erase(0, colon + 2);
        }
    } else if (const std::size_t bracket = detail.find("] "); bracket != std::string::npos) {
        detail.erase(0, bracket + 2);
    }
    const std::string reason = id == 406 ? "a number beyond the range of a double (" + detail + ")"
                                         : "not valid JSON: " + detail;
    throw Refusal(reason, std::string(), m_source.line());
}

// Joins one segment per open frame: key "list", then an array on its third element, then key "id"
// gives "/list/2/id". A frame whose first member or element has not begun adds nothing. If the
// innermost object is ending, the walk stops before its key and gives "/list/2".
std::string JsonReader::pointer() const {
    std::string p;
    for (std::size_t i = 0; i < m_depth; ++i) {
        const Frame& f = m_frames[i];
        if (f.ended) {
            break;
        }
        if (f.isArray) {
            if (f.index > 0) {
                p += '/';
                p += std::to_string(f.index - 1);
            }
        } else if (f.hasKey) {
            p += '/';
            p += pointerSegment(f.key);
        }
    }
    return p;
}

std::uint32_t JsonReader::line() const {
    return m_depth > 0 && top().ended ? top().line : m_source.line();
}

void JsonReader::refuse(const std::string& what) const {
    throw Refusal(what, pointer(), line());
}

void JsonReader::refuseMember(int index, std::string_view name, const std::string& what) const {
    // While the object is ending, pointer() names the object itself, so the member's name is
    // appended here.
    throw Refusal(what, pointer() + "/" + pointerSegment(name), memberLine(index));
}

bool JsonReader::seen(int index) const {
    // The range is tested first, since shifting a 64-bit value by 64 or more is undefined.
    return index >= 0 && index < kTrackedMembers && (top().seen >> index & 1u) != 0;
}

std::uint32_t JsonReader::memberLine(int index) const {
    return seen(index) ? top().memberLines[index] : line();
}

bool JsonReader::markSeen(int index) {
    // Indices outside 0 to 63 have no bit: they are accepted without a record, and seen() answers
    // false for them.
    if (index < 0 || index >= kTrackedMembers) {
        return true;
    }
    Frame& f = top();
    const std::uint64_t bit = std::uint64_t(1) << index;
    if ((f.seen & bit) != 0) {
        return false;
    }
    f.seen |= bit;
    // Runs from the key event, so the line kept is that of the member's name, not of its value.
    f.memberLines[index] = m_source.line();
    return true;
}

std::size_t JsonReader::elementCount() const {
    return top().index;
}

std::size_t JsonReader::indexInList() const {
    // The ending object is still on top, so its list is the frame below. The result is also 0 when
    // the object is not in an array.
    return m_depth >= 2 && m_frames[m_depth - 2].isArray ? m_frames[m_depth - 2].index - 1 : 0;
}

void JsonReader::define(int space, std::int32_t id) {
    // A locating read has no id spaces, so it must return before m_spaces is touched. The counter
    // stands last in the condition and therefore advances just for definitions in the wanted
    // space: with ordinal 2 the third such definition throws.
    if (m_locate.space >= 0) {
        if (m_locate.space == space && !m_locate.reference && m_defineCount++ == m_locate.ordinal) {
            throw Located{pointer(), line()};
        }
        return;
    }
    m_spaces[static_cast<std::size_t>(space)].defined.push_back(id);
}

void JsonReader::refer(int space, std::int32_t id, int memberIndex, std::string_view memberName) {
    if (m_locate.space >= 0) {
        if (m_locate.space == space && m_locate.reference && m_referCount++ == m_locate.ordinal) {
            // A reference reported from end() would get the place of the whole object, so the
            // member's name and its line are used instead.
            if (memberIndex >= 0) {
                throw Located{pointer() + "/" + pointerSegment(memberName),
                              memberLine(memberIndex)};
            }
            throw Located{pointer(), line()};
        }
        return;
    }
    m_spaces[static_cast<std::size_t>(space)].referred.push_back(id);
}

// Spaces are checked in order and the first failure ends the search. Within one space a repeated
// id is reported before a missing one. The failure is kept as an ordinal, the position among the
// definitions or references of that space, which the second read can count up to.
void JsonReader::checkIds(const Handler& handler, const std::function<Again()>& again) {
    struct Failure {
        int space;
        bool reference;
        std::size_t ordinal;
        std::string what;
    };
    std::optional<Failure> failure;
    for (std::size_t s = 0; s < m_spaces.size() && !failure; ++s) {
        IdSpace& space = m_spaces[s];
        // Ids written in increasing order (as generated files have them) are
        // unique and searchable as they are.
        if (std::adjacent_find(space.defined.begin(), space.defined.end(),
                               std::greater_equal<std::int32_t>()) == space.defined.end()) {
            for (std::size_t i = 0; i < space.referred.size() && !failure; ++i) {
                if (!std::binary_search(space.defined.begin(), space.defined.end(),
                                        space.referred[i])) {
                    failure =
                        Failure{static_cast<int>(s), true, i, "no " + space.noun + " has this id"};
                }
            }
            continue;
        }
        // Otherwise the ids with the order they came in: the second of two
        // equal ids is the one refused.
        std::vector<std::pair<std::int32_t, std::uint32_t>> byId(space.defined.size());
        for (std::size_t i = 0; i < space.defined.size(); ++i) {
            byId[i] = {space.defined[i], static_cast<std::uint32_t>(i)};
        }
        // Swapping with an empty vector gives the memory back, which clear() would not do; byId
        // now holds the same ids.
        std::vector<std::int32_t>().swap(space.defined);
        std::sort(byId.begin(), byId.end());
        std::optional<std::size_t> twice;
        for (std::size_t i = 1; i < byId.size(); ++i) {
            // Sorting by id and then by order puts equal ids side by side. For 5, 7, 5, 7 the
            // repeats are at positions 2 and 3, and the smaller is kept, so the repeat that comes
            // first in the text is refused.
            if (byId[i].first == byId[i - 1].first && (!twice || byId[i].second < *twice)) {
                twice = byId[i].second;
            }
        }
        if (twice) {
            failure = Failure{static_cast<int>(s), false, *twice,
                              "the " + space.noun + " id is used twice"};
            break;
        }
        for (std::size_t i = 0; i < space.referred.size(); ++i) {
            const std::int32_t id = space.referred[i];
            // Order 0 is the smallest possible, so the search lands on the pair with this id if
            // there is one, else on a larger id or the end.
            const auto it =
                std::lower_bound(byId.begin(), byId.end(), std::make_pair(id, std::uint32_t(0)));
            if (it == byId.end() || it->first != id) {
                failure =
                    Failure{static_cast<int>(s), true, i, "no " + space.noun + " has this id"};
                break;
            }
        }
    }
    if (!failure) {
        return;
    }
    // Read once more up to the refused id, to learn its place.
    Again second = again();
    JsonReader r(*second.source);
    r.m_locate = {failure->space, failure->reference, failure->ordinal};
    try {
        r.parse(handler, second.target.get());
    } catch (const Located& located) {
        throw Refusal(failure->what, located.pointer, located.line);
    }
    throw Refusal(failure->what, std::string(), 0);
}

// ---- Common handlers -------------------------------------------------------

bool parseDecimalKey(std::string_view key, std::int32_t& out) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
    // Printing the number back rejects other spellings of it: "007" parses as 7, which prints as
    // "7" and differs. The end test rejects "12x", and an empty key fails in from_chars. The
    // output is written on success alone.
    if (error != std::errc() || end != key.data() + key.size() || std::to_string(value) != key) {
        return false;
    }
    out = value;
    return true;
}

std::int32_t scalarInt32(JsonReader& r, const Scalar& v) {
    if (!v.isInteger()) {
        r.refuse("an integer is expected");
    }
    // The kind must be tested as well as the range: for Unsigned the integer field is still 0 and
    // would pass.
    if (v.kind == Scalar::Kind::Unsigned || v.integer < std::numeric_limits<std::int32_t>::min() ||
        v.integer > std::numeric_limits<std::int32_t>::max()) {
        r.refuse("the integer is out of the 32-bit range");
    }
    return static_cast<std::int32_t>(v.integer);
}

namespace {

class Int32Handler final : public Handler {
public:
    std::string expected() const override { return "an integer is expected"; }
    void scalar(JsonReader& r, void* target, const Scalar& v) const override {
        *static_cast<std::int32_t*>(target) = scalarInt32(r, v);
    }
};

class Uint32Handler final : public Handler {
public:
    std::string expected() const override { return "an unsigned 32-bit integer is expected"; }
    void scalar(JsonReader& r, void* target, const Scalar& v) const override {
        // Unsigned values lie beyond int64 and so far beyond 32 bits; testing for Int refuses
        // them. 4294967295 is the largest value taken.
        if (v.kind != Scalar::Kind::Int || v.integer < 0 ||
            v.integer > std::numeric_limits<std::uint32_t>::max()) {
            r.refuse(expected());
        }
        *static_cast<std::uint32_t*>(target) = static_cast<std::uint32_t>(v.integer);
    }
};

class NumberHandler final : public Handler {
public:
    std::string expected() const override { return "a number is expected"; }
    void scalar(JsonReader& r, void* target, const Scalar& v) const override {
        if (!v.isNumber()) {
            r.refuse(expected());
        }
        *static_cast<double*>(target) = v.asDouble();
    }
};

class BoolHandler final : public Handler {
public:
    std::string expected() const override { return "true or false is expected"; }
    void scalar(JsonReader& r, void* target, const Scalar& v) const override {
        if (v.kind != Scalar::Kind::Bool) {
            r.refuse(expected());
        }
        *static_cast<bool*>(target) = v.boolean;
    }
};

class StringHandler final : public Handler {
public:
    std::string expected() const override { return "a string is expected"; }
    void scalar(JsonReader& r, void* target, const Scalar& v) const override {
        if (v.kind != Scalar::Kind::String) {
            r.refuse(expected());
        }
        *static_cast<std::string*>(target) = std::move(*v.string);
    }
};

// Skips nested values by choosing itself again for each member and element. The target is null
// throughout, so none of its methods may touch it.
class SkipHandler final : public Handler {
public:
    std::string expected() const override { return "any value"; }
    void scalar(JsonReader&, void*, const Scalar&) const override {}
    void object(JsonReader&, void*) const override {}
    void array(JsonReader&, void*) const override {}
    void member(JsonReader& r, void*, std::string_view) const override { r.skip(); }
    void element(JsonReader& r, void*, std::size_t) const override { r.skip(); }
};

class TripleHandler final : public Handler {
public:
    std::string expected() const override { return "three numbers [x, y, z] are expected"; }
    void array(JsonReader&, void*) const override {}
    void element(JsonReader& r, void* target, std::size_t index) const override {
        // Refusing a fourth element here keeps the write below within the double[3]. Too few
        // elements can be noticed only in end().
        if (index >= 3) {
            r.refuse(expected());
        }
        r.read(numberHandler(), static_cast<double*>(target) + index);
    }
    void end(JsonReader& r, void*) const override {
        if (r.elementCount() != 3) {
            r.refuse(expected());
        }
    }
};

} // namespace

const Handler& int32Handler() {
    static const Int32Handler h;
    return h;
}
const Handler& uint32Handler() {
    static const Uint32Handler h;
    return h;
}
const Handler& numberHandler() {
    static const NumberHandler h;
    return h;
}
const Handler& boolHandler() {
    static const BoolHandler h;
    return h;
}
const Handler& stringHandler() {
    static const StringHandler h;
    return h;
}
const Handler& skipHandler() {
    static const SkipHandler h;
    return h;
}
const Handler& tripleHandler() {
    static const TripleHandler h;
    return h;
}
const Handler& int32ListHandler() {
    // ListHandler keeps a reference to its element handler, so that handler must live as long;
    // int32Handler() returns a static object.
    static const ListHandler<std::int32_t> h(int32Handler(), "a list of integers is expected");
    return h;
}

std::string IdHandler::expected() const {
    return "an integer is expected";
}

void IdHandler::scalar(JsonReader& r, void* target, const Scalar& value) const {
    // The conversion comes first, so a value that is not a 32-bit integer is refused before it is
    // recorded as an id. Whether a reference has a match is left to checkIds, as the definition
    // may come later in the text.
    const std::int32_t id = scalarInt32(r, value);
    *static_cast<std::int32_t*>(target) = id;
    if (m_reference) {
        r.refer(m_space, id);
    } else {
        r.define(m_space, id);
    }
}

} // namespace detail
} // namespace granite
