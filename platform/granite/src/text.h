// UTF-8 / UTF-16 conversion and caseless comparison used inside the toolkit.
#pragma once

#include <string>
#include <string_view>

namespace granite {
namespace detail {

// Malformed input becomes U+FFFD; never throws on bad bytes.
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

// Equality without regard to the case of ASCII and Latin-1 letters, the way
// the toolkit compares file and model names.
bool caselessEqual(std::u16string_view a, std::u16string_view b);
bool caselessEqualUtf8(std::string_view a, std::string_view b);

} // namespace detail
} // namespace granite
