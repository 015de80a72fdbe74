// xstring, xany and the UTF-8 / UTF-16 conversions.
#include "text.h"

#include "granite/xstring.h"

namespace granite {
namespace detail {

// Converts text between UTF-8 and UTF-16, compares names without regard to case, and implements
// the xstring and xany values on top of that. An xstring built from one encoding converts at once
// and keeps both forms in a shared Rep, so later reads need no lock or cache. An xstring without a
// Rep is the null string, which is distinct from an empty one. The xany factories pair a type code
// with the one field that belongs to it.
std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // One byte of input never yields more than one UTF-16 unit (four bytes make two units, a bad
    // byte makes one), so this reserve is enough.
    out.reserve(text.size());
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t cp = 0xFFFD;
        // The length stays 1 unless a whole sequence proves valid, so decoding resumes at the very
        // next byte. E2 82 41 gives U+FFFD twice and then "A".
        std::size_t len = 1;
        std::size_t need = 0;
        char32_t min = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F, need = 1, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F, need = 2, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07, need = 3, min = 0x10000;
        } else {
            cp = 0xFFFD;
        }
        if (need > 0) {
            bool ok = true;
            for (std::size_t k = 1; ok && k <= need; ++k) {
                if (i + k >= n) {
                    ok = false;
                    break;
                }
                const unsigned char cc = static_cast<unsigned char>(text[i + k]);
                if ((cc & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                cp = (cp << 6) | (cc & 0x3F);
            }
            // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80. Surrogate code
            // points such as ED A0 80 (U+D800) and values above U+10FFFF are rejected as well.
            if (ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                len = need + 1;
            } else {
                cp = 0xFFFD;
            }
        }
        if (cp >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D
            // give D83D and whose low ten bits 0x200 give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // Joins a high surrogate with the low one right after it, so D83D DE00 becomes U+1F600. A
        // half without its partner falls to the next branch and becomes U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

namespace {
// Upper-case letters of ASCII and Latin-1 lie 0x20 below their lower-case forms, so C9 becomes E9.
// D7 is the multiplication sign, not a letter, and is left alone.
char16_t fold(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return static_cast<char16_t>(c + 0x20);
    }
    return c;
}
} // namespace

bool caselessEqual(std::u16string_view a, std::u16string_view b) {
    // Folding maps one unit to one unit, so different lengths can never match.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

bool caselessEqualUtf8(std::string_view a, std::string_view b) {
    if (a == b) {
        return true;
    }
    return caselessEqual(utf8ToUtf16(a), utf8ToUtf16(b));
}

} // namespace detail
} // namespace granite

using granite::detail::utf16ToUtf8;
using granite::detail::utf8ToUtf16;

// Copies of an xstring share one Rep.
struct xstring::Rep {
    std::string narrow;
    std::u16string wide;
};

xstring::xstring(const char* utf8) : xstring(utf8 ? xstring(std::string_view(utf8)) : xstring()) {}

xstring::xstring(const char16_t* utf16)
    : xstring(utf16 ? xstring(std::u16string_view(utf16)) : xstring()) {}

xstring::xstring(std::string_view utf8)
    : m_rep(std::make_shared<Rep>(Rep{std::string(utf8), utf8ToUtf16(utf8)})) {}

xstring::xstring(std::u16string_view utf16)
    : m_rep(std::make_shared<Rep>(Rep{utf16ToUtf8(utf16), std::u16string(utf16)})) {}

// Stores both forms as given, without converting or comparing them, so they may differ or one may
// be empty.
xstring xstring::FromForms(std::string_view narrow, std::u16string_view wide) {
    xstring s;
    s.m_rep = std::make_shared<Rep>(Rep{std::string(narrow), std::u16string(wide)});
    return s;
}

bool xstring::IsEmpty() const noexcept {
    return !m_rep || (m_rep->narrow.empty() && m_rep->wide.empty());
}

// The pointers point into the Rep and stay valid only while some xstring still holds it. The first
// field is 0 for the null string and 1 otherwise, even for empty text.
xstring_c xstring::getxstring_c() const noexcept {
    if (!m_rep) {
        return xstring_c{0, nullptr, nullptr};
    }
    return xstring_c{1, m_rep->narrow.c_str(), m_rep->wide.c_str()};
}

std::string xstring::ToUtf8() const {
    if (!m_rep) {
        return {};
    }
    // The wide form wins when it has text. An xstring made from the single bad byte FF therefore
    // returns EF BF BD here, the UTF-8 of U+FFFD, and not the original byte.
    return m_rep->wide.empty() ? m_rep->narrow : utf16ToUtf8(m_rep->wide);
}

std::u16string xstring::ToUtf16() const {
    if (!m_rep) {
        return {};
    }
    return m_rep->wide.empty() ? utf8ToUtf16(m_rep->narrow) : m_rep->wide;
}

// Null equals only null, not an empty string. Otherwise both stored forms must match.
bool xstring::operator==(const xstring& other) const {
    if (!m_rep || !other.m_rep) {
        return !m_rep && !other.m_rep;
    }
    return m_rep->narrow == other.m_rep->narrow && m_rep->wide == other.m_rep->wide;
}

bool xstring::operator==(const char* text) const {
    // The marker is recognised by its address, not its characters; like a null pointer, it asks
    // whether this string is null.
    if (text == nullptr || text == MarkerText()) {
        return !m_rep;
    }
    return m_rep && ToUtf8() == text;
}

xany xany::FromInt32(std::int32_t value) {
    xany a;
    a.m_type = kInt32;
    a.m_int = value;
    return a;
}

xany xany::FromBool(bool value) {
    xany a;
    a.m_type = kBool;
    a.m_byte = value ? 1 : 0;
    return a;
}

xany xany::FromDouble(double value) {
    xany a;
    a.m_type = kDouble;
    a.m_double = value;
    return a;
}

xany xany::FromText(const xstring& value) {
    xany a;
    a.m_type = kText;
    a.m_text = value;
    return a;
}

// Sets the type code alone; the value fields keep their defaults.
xany xany::OfType(std::int32_t typeCode) {
    xany a;
    a.m_type = typeCode;
    return a;
}

xstring XanyToXstring(const xany& value) {
    return value.AsXstring();
}
