#include "producer/versioned_names.h"

namespace ZEF {
namespace PROEUtil {

bool IsVersionNumber(const UTF8String& text) {
    if (text.empty())
        return true;
    if (text[0] < '1' || text[0] > '9')
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace PROEUtil
} // namespace ZEF
