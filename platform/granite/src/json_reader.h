// A streaming reader of strict JSON descriptions: nlohmann/json's SAX parser
// drives a stack of handlers, one per open object or array, that fill the
// description directly. No document tree is built; what the reader holds
// beyond the description is one frame per nesting level and the ids it
// checks once the whole text has been read.
//
// Every refusal carries its place: the JSON pointer of the value (RFC 6901)
// and the line of the file it is on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace granite {
namespace detail {

// Why a text was refused: what is wrong, where (a JSON pointer; empty for
// the description as a whole) and on which line of the file.
struct Refusal : std::exception {
    Refusal(std::string what_, std::string pointer_, std::uint32_t line_);
    const char* what() const noexcept override { return text.c_str(); }
    std::string reason; // what is wrong
    std::string pointer;
    std::uint32_t line;
    std::string text; // `reason at pointer (line N)`
};

// A JSON pointer segment: "~" and "/" written "~0" and "~1".
std::string pointerSegment(std::string_view key);

// The characters of the description, read in chunks from a file or taken
// from memory, counting lines. The line of a value is that of the last
// character that is not white space when the value's event arrives.
class JsonSource {
public:
    // From memory (the text outlives the source).
    JsonSource(std::string_view text, std::uint32_t firstLine);
    // From an open file at its current position; the source does not own it.
    JsonSource(std::FILE* file, std::uint32_t firstLine);

    bool atEnd() { return m_next == m_end && !refill(); }
    char peek() const { return *m_next; }
    void advance() {
        const char c = *m_next++;
        if (c == '\n') {
            ++m_line;
        } else if (c != ' ' && c != '\t' && c != '\r') {
            m_lastLine = m_line;
        }
    }
    std::uint32_t line() const { return m_lastLine; }

    // The input iterator nlohmann/json reads through.
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = char;
        Iterator() = default;
        explicit Iterator(JsonSource* source) : m_source(source) {}
        char operator*() const { return m_source->peek(); }
        Iterator& operator++() {
            m_source->advance();
            return *this;
        }
        // Only ever compared with the end iterator.
        bool operator!=(const Iterator& end) const {
            return !(m_source == end.m_source || (m_source != nullptr && m_source->atEnd()));
        }
        bool operator==(const Iterator& end) const { return !(*this != end); }

    private:
        JsonSource* m_source = nullptr;
    };

private:
    bool refill();

    std::FILE* m_file = nullptr;
    std::unique_ptr<char[]> m_buffer;
    const char* m_next = nullptr;
    const char* m_end = nullptr;
    std::uint32_t m_line = 1;
    std::uint32_t m_lastLine = 1;
};

// A scalar as the parser delivers it.
struct Scalar {
    enum class Kind { Null, Bool, Int, Unsigned, Float, String };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::int64_t integer = 0;        // Int
    std::uint64_t unsignedValue = 0; // Unsigned (beyond int64 only)
    double number = 0.0;             // Float
    std::string* string = nullptr;   // String; the handler may move from it

    bool isInteger() const { return kind == Kind::Int || kind == Kind::Unsigned; }
    bool isNumber() const { return isInteger() || kind == Kind::Float; }
    double asDouble() const {
        return kind == Kind::Float      ? number
               : kind == Kind::Unsigned ? static_cast<double>(unsignedValue)
                                        : static_cast<double>(integer);
    }
};

class JsonReader;

// Reads one JSON value into a target of the handler's own type. Whatever a
// handler does not take refuses the text with expected(). Handlers hold no
// state of a read: they are shared, and a read's state lives in the frames.
class Handler {
public:
    virtual ~Handler() = default;
    // "an integer is expected": the refusal of a value the handler cannot take.
    virtual std::string expected() const = 0;
    virtual void scalar(JsonReader& r, void* target, const Scalar& value) const;
    // The value is an object (array): answers whether the handler reads its
    // members (elements); refuses otherwise.
    virtual void object(JsonReader& r, void* target) const;
    virtual void array(JsonReader& r, void* target) const;
    // Each member (element) must be given a handler with JsonReader::read,
    // skip it, or refuse.
    virtual void member(JsonReader& r, void* target, std::string_view key) const;
    virtual void element(JsonReader& r, void* target, std::size_t index) const;
    // The object or array ended.
    virtual void end(JsonReader& r, void* target) const;
};

// Ids of one kind (bodies, curve items ...) defined in a description and
// the references to them; checked once the whole text has been read, so that
// a reference may come before what it names. A read has one per noun it is
// given, addressed by its position.
struct IdSpace {
    std::string noun;                  // an item of the space in refusals: "body", "curve item"
    std::vector<std::int32_t> defined; // in the order read
    std::vector<std::int32_t> referred;
};

class JsonReader {
public:
    // Values may nest this deep (counted from the description's own braces).
    static constexpr int kMaxNesting = 64;

    // A new source over the same text and a new target like the first.
    struct Again {
        std::unique_ptr<JsonSource> source;
        std::shared_ptr<void> target;
    };
    // Reads a JSON text into `target` with `handler`, with one id space per
    // noun. An id refused once all is read is found again by a second read
    // from `again`, so that no place is kept for each id while all goes well.
    // Throws Refusal.
    static void read(const Handler& handler, void* target, JsonSource& source,
                     const std::function<Again()>& again, const std::vector<std::string>& idNouns);

    // ---- For handlers -----------------------------------------------------

    // The next value (of the member or element being read) goes to `h`.
    void read(const Handler& h, void* target) { m_next = {&h, target, nullptr}; }
    // The same, where null means "none": `present` tells which came.
    void readOrNull(const Handler& h, void* target, bool& present) {
        m_next = {&h, target, &present};
    }
    // The next value is taken as it is, whatever it is (a comment).
    void skip();

    // Refuses the text at the value being read (or, from end(), at the
    // object or array that ends).
    [[noreturn]] void refuse(const std::string& what) const;
    // From end(): refuses at a member of the ending object, on its line.
    [[noreturn]] void refuseMember(int index, std::string_view name, const std::string& what) const;

    // The member of the object being read that JsonReader::member tracks by
    // index (ObjectHandler): whether it came, and its line.
    bool seen(int index) const;
    std::uint32_t memberLine(int index) const;
    // Marks member `index` of the open object as read; false when it was
    // read already.
    bool markSeen(int index);
    // From end() of an array: how many elements it had.
    std::size_t elementCount() const;
    // From end() of an object in an array: its index there.
    std::size_t indexInList() const;

    // Scratch state of the innermost open object or array, for handlers whose
    // members only make sense together (made on first use).
    template <class T> T& scratch() {
        Frame& f = top();
        if (!f.scratch) {
            f.scratch = std::make_shared<T>();
        }
        return *static_cast<T*>(f.scratch.get());
    }

    // An id defined at the value being read / a reference to one. A
    // reference named at a member of an ending object gives its index and name.
    void define(int space, std::int32_t id);
    void refer(int space, std::int32_t id, int memberIndex = -1, std::string_view memberName = {});

    // ---- nlohmann/json's SAX interface ------------------------------------
    bool null();
    bool boolean(bool value);
    bool number_integer(std::int64_t value);
    bool number_unsigned(std::uint64_t value);
    bool number_float(double value, const std::string&);
    bool string(std::string& value);
    template <class B> bool binary(B&) { return false; }
    bool start_object(std::size_t);
    bool key(std::string& key);
    bool end_object();
    bool start_array(std::size_t);
    bool end_array();
    template <class E> bool parse_error(std::size_t, const std::string&, const E& error) {
        parseError(error.id, error.what());
        return false;
    }

private:
    struct Next {
        const Handler* handler = nullptr;
        void* target = nullptr;
        bool* present = nullptr;
    };
    static constexpr int kTrackedMembers = 64;
    struct Frame {
        const Handler* handler = nullptr;
        void* target = nullptr;
        bool isArray = false;
        bool ended = false;     // its end() runs: refusals point at the frame itself
        bool hasKey = false;    // objects: a member is being read
        std::size_t index = 0;  // arrays: elements so far
        std::string key;        // objects: the member being read
        std::uint64_t seen = 0; // objects: members marked seen
        std::uint32_t line = 0; // where it opened
        std::uint32_t memberLines[kTrackedMembers] = {};
        std::shared_ptr<void> scratch;
    };
    // A second read stops at one definition or reference to learn its place.
    struct Locate {
        int space = -1;
        bool reference = false;
        std::size_t ordinal = 0;
    };
    struct Located {
        std::string pointer;
        std::uint32_t line;
    };

    explicit JsonReader(JsonSource& source) : m_source(source) {}
    void parse(const Handler& handler, void* target);
    Next take();
    void scalarEvent(const Scalar& value);
    void parseError(int id, const std::string& what);
    std::string pointer() const;
    std::uint32_t line() const;
    void checkIds(const Handler& handler, const std::function<Again()>& again);
    Frame& push(const Handler& handler, void* target, bool isArray);
    Frame& top() { return m_frames[m_depth - 1]; }
    const Frame& top() const { return m_frames[m_depth - 1]; }

    JsonSource& m_source;
    std::vector<IdSpace> m_spaces;
    std::vector<Frame> m_frames; // reused: m_depth are open
    std::size_t m_depth = 0;
    Next m_next;
    Locate m_locate;
    std::size_t m_defineCount = 0, m_referCount = 0; // in the located space
};

// ---- Handlers of common values -------------------------------------------

// An object whose members are a fixed list of names. A member the list does
// not have, or one given twice, refuses the text; "comment" (any value) is
// taken when `comments` is set. Members are handed on by their index in the
// list; end() may ask which came (JsonReader::seen).
template <class T> class ObjectHandler : public Handler {
public:
    ObjectHandler(std::initializer_list<const char*> members, bool comments = true)
        : m_members(members.begin(), members.end()), m_comments(comments) {}
    std::string expected() const override { return "an object is expected"; }
    void scalar(JsonReader& r, void* target, const Scalar& value) const override {
        if (value.kind == Scalar::Kind::Null && nullable()) {
            null(r, *static_cast<T*>(target));
            return;
        }
        Handler::scalar(r, target, value);
    }
    void object(JsonReader&, void* target) const override { begin(*static_cast<T*>(target)); }
    void member(JsonReader& r, void* target, std::string_view key) const override {
        for (std::size_t i = 0; i < m_members.size(); ++i) {
            if (key == m_members[i]) {
                if (!r.markSeen(static_cast<int>(i))) {
                    r.refuse("member \"" + std::string(key) + "\" is given twice");
                }
                readMember(r, *static_cast<T*>(target), static_cast<int>(i));
                return;
            }
        }
        if (m_comments && key == "comment") {
            r.skip();
            return;
        }
        r.refuse("unknown member \"" + std::string(key) + "\"");
    }
    void end(JsonReader& r, void* target) const override { finish(r, *static_cast<T*>(target)); }

protected:
    // Member `index` of the list: give its value a handler.
    virtual void readMember(JsonReader& r, T& target, int index) const = 0;
    // The object opens: what its members leave out differs from the
    // defaults of T.
    virtual void begin(T&) const {}
    // The object ended: defaults, checks of members that only make sense
    // together.
    virtual void finish(JsonReader&, T&) const {}
    // Whether null stands for the object (an empty item in a list).
    virtual bool nullable() const { return false; }
    virtual void null(JsonReader&, T&) const {}
    // Refuses unless member `index` came: "\"name\" is missing".
    void require(JsonReader& r, int index) const {
        if (!r.seen(index)) {
            r.refuse("\"" + std::string(m_members[static_cast<std::size_t>(index)]) +
                     "\" is missing");
        }
    }
    // Refuses at member `index`, which came, on its line.
    [[noreturn]] void refuseMember(JsonReader& r, int index, const std::string& what) const {
        r.refuseMember(index, m_members[static_cast<std::size_t>(index)], what);
    }

private:
    std::vector<std::string_view> m_members;
    bool m_comments;
};

// A list of T, each element read by `element`.
template <class T> class ListHandler final : public Handler {
public:
    explicit ListHandler(const Handler& element, std::string expected = "a list is expected")
        : m_element(element), m_expected(std::move(expected)) {}
    std::string expected() const override { return m_expected; }
    void array(JsonReader&, void*) const override {}
    void element(JsonReader& r, void* target, std::size_t) const override {
        auto& list = *static_cast<std::vector<T>*>(target);
        list.emplace_back();
        r.read(m_element, &list.back());
    }

private:
    const Handler& m_element;
    std::string m_expected;
};

// An object whose member names are decimal numbers without sign or leading
// zeros (attribute kinds, item kinds, property indices), into a map of those
// numbers; each value read by `value`.
template <class Map> class DecimalMapHandler final : public Handler {
public:
    DecimalMapHandler(const Handler& value, std::string expected, std::string keyComplaint)
        : m_value(value), m_expected(std::move(expected)), m_keyComplaint(std::move(keyComplaint)) {
    }
    std::string expected() const override { return m_expected; }
    void object(JsonReader&, void*) const override {}
    void member(JsonReader& r, void* target, std::string_view key) const override;

private:
    const Handler& m_value;
    std::string m_expected;
    std::string m_keyComplaint;
};

// Parses a decimal member name; false when it is not one.
bool parseDecimalKey(std::string_view key, std::int32_t& out);

template <class Map>
void DecimalMapHandler<Map>::member(JsonReader& r, void* target, std::string_view key) const {
    std::int32_t number = 0;
    if (!parseDecimalKey(key, number)) {
        r.refuse(m_keyComplaint);
    }
    auto& map = *static_cast<Map*>(target);
    auto inserted = map.emplace(number, typename Map::mapped_type());
    if (!inserted.second) {
        r.refuse("member \"" + std::string(key) + "\" is given twice");
    }
    r.read(m_value, &inserted.first->second);
}

// Scalars.
const Handler& int32Handler();  // std::int32_t
const Handler& uint32Handler(); // std::uint32_t
const Handler& numberHandler(); // double
const Handler& boolHandler();   // bool
const Handler& stringHandler(); // std::string
const Handler& skipHandler();   // anything, discarded
// [x, y, z] into double[3].
const Handler& tripleHandler();
// A list of int32 into std::vector<std::int32_t>.
const Handler& int32ListHandler();
// An int32 defining an id of `space` / referring to one (std::int32_t).
class IdHandler final : public Handler {
public:
    IdHandler(int space, bool reference) : m_space(space), m_reference(reference) {}
    std::string expected() const override;
    void scalar(JsonReader& r, void* target, const Scalar& value) const override;

private:
    int m_space;
    bool m_reference;
};

// The int32 of a scalar, refusing anything else.
std::int32_t scalarInt32(JsonReader& r, const Scalar& value);

} // namespace detail
} // namespace granite
