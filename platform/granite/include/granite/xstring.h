// The toolkit's text and variant value types.
//
// An xstring either holds a string object or holds none ("null"). A string
// object has a narrow (UTF-8) and a wide (UTF-16) form; strings built from
// one text carry both forms, strings built with FromForms carry exactly the
// forms given (an absent form reads as empty text). Copies share the object.
#pragma once

#include "granite/export.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The plain view of an xstring. `valid` is non-zero when the string holds an
// object; then both texts are NUL-terminated and stay valid for as long as
// the xstring (or a copy of it) lives. For a null string both are null.
struct xstring_c {
    std::uint32_t valid;
    const char* narrow;
    const char16_t* wide;
};

class GRANITE_API xstring {
public:
    xstring() noexcept = default; // holds no object
    xstring(const char* utf8);    // null pointer gives a null string
    xstring(const char16_t* utf16);
    xstring(std::string_view utf8);
    xstring(std::u16string_view utf16);
    xstring(const std::string& utf8) : xstring(std::string_view(utf8)) {}
    xstring(const std::u16string& utf16) : xstring(std::u16string_view(utf16)) {}

    // A string object whose narrow and wide forms are exactly the texts given
    // (either may be empty), for strings that carry only one form.
    static xstring FromForms(std::string_view narrow, std::u16string_view wide);

    // True when the string holds no object.
    bool IsNull() const noexcept { return !m_rep; }
    explicit operator bool() const noexcept { return bool(m_rep); }
    // True for a null string and for a string whose forms are both empty.
    bool IsEmpty() const noexcept;

    xstring_c getxstring_c() const noexcept;

    // The text, the wide form preferred; empty for a null string.
    std::string ToUtf8() const;
    std::u16string ToUtf16() const;

    // Same object state and same texts.
    bool operator==(const xstring& other) const;
    bool operator!=(const xstring& other) const { return !(*this == other); }
    // The toolkit's comparison with a character pointer: a null pointer and
    // the marker (MarkerText) match a null string only (the marker is never
    // read); any other pointer matches a string object whose text equals it.
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }
    // The pointer value 1, which the toolkit's callers compare texts with to
    // ask whether the text holds no string object.
    static const char* MarkerText() noexcept { return reinterpret_cast<const char*>(1); }

private:
    struct Rep;
    std::shared_ptr<const Rep> m_rep;
};

// A variant value. Type codes: 0 no value, 2 32-bit integer, 6 boolean held
// in a byte, 7 double, 8 text. Other codes can be built with OfType and carry
// no readable value. Each getter answers 0 (or a null string) for a value of
// another type.
class GRANITE_API xany {
public:
    static constexpr std::int32_t kNone = 0;
    static constexpr std::int32_t kInt32 = 2;
    static constexpr std::int32_t kBool = 6;
    static constexpr std::int32_t kDouble = 7;
    static constexpr std::int32_t kText = 8;

    xany() = default;
    static xany FromInt32(std::int32_t value);
    static xany FromBool(bool value);
    static xany FromDouble(double value);
    static xany FromText(const xstring& value);
    static xany OfType(std::int32_t typeCode);

    std::int32_t Type() const { return m_type; }
    std::int32_t AsInt32() const { return m_type == kInt32 ? m_int : 0; }
    std::uint8_t AsBool() const { return m_type == kBool ? m_byte : 0; }
    double AsDouble() const { return m_type == kDouble ? m_double : 0.0; }
    xstring AsXstring() const { return m_type == kText ? m_text : xstring(); }

private:
    std::int32_t m_type = kNone;
    std::int32_t m_int = 0;
    std::uint8_t m_byte = 0;
    double m_double = 0.0;
    xstring m_text;
};

// The text of a text value; a null string for any other type.
GRANITE_API xstring XanyToXstring(const xany& value);
