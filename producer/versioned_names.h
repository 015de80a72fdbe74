// Pro/ENGINEER keeps numbered versions of a file side by side: bracket.prt.1,
// bracket.prt.2, ... These helpers read and find such versions.
#pragma once

#include "zef/strings.h"

namespace ZEF {
namespace PROEUtil {

// Empty, or decimal digits without a leading zero.
bool IsVersionNumber(const UTF8String& text);

} // namespace PROEUtil
} // namespace ZEF
