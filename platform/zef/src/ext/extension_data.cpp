#include "zef/extension_data.h"

namespace ZEF {
ExtensionData::~ExtensionData() = default;
} // namespace ZEF
