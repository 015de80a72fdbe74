// Pro/ENGINEER keeps the successive saves of a model side by side as numbered
// files: bracket.prt.1, bracket.prt.2, ... An assembly names its components by
// the plain name. These helpers read and find such versions.
#pragma once

#include "zef/strings.h"

#include <cstdint>

namespace ZEF {
namespace PROEUtil {

// Empty, or decimal digits without a leading zero.
bool IsVersionNumber(const UTF8String& text);

// Splits a path into its folder (ending with the platform's separator; empty
// for a path without a folder) and its file name without a numeric version
// suffix: /m/bracket.prt.3 gives /m/ and bracket.prt.
void SplitComponentPath(const UTF16String& path, UTF16String& folder, UTF16String& fileName);

// The version number at the end of a file name; 0 for none, for ".prt" and
// ".asm" endings, and for a number too large for 32 bits.
std::int32_t FileNameVersion(const UTF16String& fileName);

// The newest numbered version of the base path that exists in its folder
// (bracket.prt.10 before bracket.prt.9), as the name is spelt on disk. Without
// one, the base path, spelt as on disk when the file exists there only under
// another case. Names are matched without regard to case; only names made of
// the base name, "." and a version number count as versions.
UTF16String FindLatestVersionFile(const UTF16String& basePath);

} // namespace PROEUtil
} // namespace ZEF
