// The host's physical-material extension-data library.
#pragma once

#include "zef/export.h"

namespace ZEF {
namespace MaterialExtensionData {

class ZEF_API PhysicalMaterialExtensionData2 {
public:
    static const char* const kExtensionDataTypeId;
};

} // namespace MaterialExtensionData
} // namespace ZEF
