/*
 * Converts between UTF-8 and UTF-16, changes letter case and measures bounded strings. Conversions
 * go through single code points: one side decodes, the other appends. Malformed input does not
 * stop a conversion but yields U+FFFD in its place. Case changes cover ASCII letters in UTF-8
 * strings and also Latin-1 letters in UTF-16 strings.
 */
#include "zef/strings.h"

namespace ZEF {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Picks the shortest form by range. U+20AC takes three bytes: 0xE2, 0x82, 0xAC. The caller must
// pass a valid code point, as surrogates are not checked here.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // Leaves 20 bits, split into two halves of 10. U+1F600 becomes 0xF600, which gives 0xD83D
        // and 0xDE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// Decodes one code point starting at s[i]; advances i past it. Malformed,
// overlong and surrogate encodings give U+FFFD and consume one byte.
char32_t DecodeUtf8(const std::string& s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    // The smallest value that needs this length, used below to detect overlong forms.
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // The last continuation byte would lie past the end, so the sequence is truncated.
    if (i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            // Moving on by a single byte lets decoding resume at the byte that broke the sequence,
            // which may start a valid character.
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // For example, 0xC0 0x80 decodes to 0, which is below the two-byte minimum of 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += extra + 1;
    return cp;
}

// Bytes of multi-byte UTF-8 characters fall outside the tested range, so they stay unchanged and
// the length is kept.
template <typename C> C LowerOf(C c) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<C>(c + 32);
    return c;
}
template <typename C> C UpperOf(C c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<C>(c - 32);
    return c;
}
char16_t Lower16(char16_t c) {
    // In Latin-1 the capitals also lie 32 below their small letters. 0xD7 is the multiplication
    // sign, not a letter.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<char16_t>(c + 32);
    return LowerOf(c);
}
char16_t Upper16(char16_t c) {
    // 0xF7 is the division sign. 0xFF is left out because its capital is not in Latin-1.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<char16_t>(c - 32);
    return UpperOf(c);
}

} // namespace

UTF8String::UTF8String(const UTF16String& s) {
    reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form.
            c = kReplacement;
        }
        AppendUtf8(*this, c);
    }
}

UTF8String UTF8String::ToLower() const {
    UTF8String r(*this);
    for (auto& c : r)
        c = LowerOf(c);
    return r;
}

UTF8String UTF8String::ToUpper() const {
    UTF8String r(*this);
    for (auto& c : r)
        c = UpperOf(c);
    return r;
}

UTF16String::UTF16String(const UTF8String& s) : UTF16String(FromUTF8(s)) {}

UTF16String UTF16String::FromUTF8(const std::string& s) {
    UTF16String r;
    // Enough for the whole result, as no UTF-8 sequence yields more UTF-16 units than it has
    // bytes.
    r.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size())
        AppendUtf16(r, DecodeUtf8(s, i));
    return r;
}

UTF16String UTF16String::ToLower() const {
    UTF16String r(*this);
    for (auto& c : r)
        c = Lower16(c);
    return r;
}

UTF16String UTF16String::ToUpper() const {
    UTF16String r(*this);
    for (auto& c : r)
        c = Upper16(c);
    return r;
}

namespace SafeString {
std::size_t wcslen_sf(const char16_t* text, std::size_t max) {
    if (!text)
        return 0;
    std::size_t n = 0;
    // The limit is tested before the read, so text needs no terminator within max characters; the
    // result is then max.
    while (n < max && text[n] != 0)
        ++n;
    return n;
}
std::size_t strlen_sf(const char* text, std::size_t max) {
    if (!text)
        return 0;
    std::size_t n = 0;
    while (n < max && text[n] != 0)
        ++n;
    return n;
}
} // namespace SafeString

} // namespace ZEF
