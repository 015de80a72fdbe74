// The host's PMI extension-data library: semantic and visual PMI.
#pragma once

#include "zef/export.h"

namespace ZEF {
namespace PMI3DAExtensionData {

class ZEF_API SemanticExtensionData {
public:
    static const char* const kExtensionDataTypeId;
};

class ZEF_API VisualPMIExtensionData {
public:
    static const char* const kExtensionDataTypeId;
};

} // namespace PMI3DAExtensionData
} // namespace ZEF
