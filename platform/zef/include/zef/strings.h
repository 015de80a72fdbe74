// The host's string types: UTF-8 ids and UTF-16 names, paths and texts.
//
// Both are the standard strings with the host's own helpers on top. Case
// mapping and conversion never depend on the process locale: case maps cover
// ASCII and Latin-1 letters, and invalid code units become U+FFFD.
#pragma once

#include "zef/export.h"

#include <cstddef>
#include <string>

namespace ZEF {

class UTF16String;

class ZEF_API UTF8String : public std::string {
public:
    using std::string::string;
    UTF8String() = default;
    UTF8String(const std::string& s) : std::string(s) {}
    UTF8String(std::string&& s) : std::string(std::move(s)) {}
    // Converts from UTF-16; unpaired surrogates become U+FFFD.
    explicit UTF8String(const UTF16String& s);

    bool IsEmpty() const { return empty(); }
    UTF8String ToLower() const;
    UTF8String ToUpper() const;
    const char* c_str_or_empty() const { return c_str(); }
};

class ZEF_API UTF16String : public std::u16string {
public:
    using std::u16string::u16string;
    UTF16String() = default;
    UTF16String(const std::u16string& s) : std::u16string(s) {}
    UTF16String(std::u16string&& s) : std::u16string(std::move(s)) {}
    // Converts from UTF-8; malformed sequences become U+FFFD.
    explicit UTF16String(const UTF8String& s);
    static UTF16String FromUTF8(const std::string& s);

    UTF8String ToUTF8() const { return UTF8String(*this); }
    bool IsEmpty() const { return empty(); }
    UTF16String ToLower() const;
    UTF16String ToUpper() const;
    // Exact comparison: 0 when equal, negative or positive as the code units order.
    int Compare(const UTF16String& other) const { return compare(other); }
};

// Bounded length of a terminated text: at most `max`, 0 for null.
namespace SafeString {
ZEF_API std::size_t wcslen_sf(const char16_t* text, std::size_t max);
ZEF_API std::size_t strlen_sf(const char* text, std::size_t max);
} // namespace SafeString

} // namespace ZEF
