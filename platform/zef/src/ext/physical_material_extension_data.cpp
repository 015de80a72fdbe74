#include "zef/physical_material_extension_data.h"

namespace ZEF {
namespace MaterialExtensionData {
const char* const PhysicalMaterialExtensionData2::kExtensionDataTypeId =
    "66A95D96-E267-4B3C-940D-EFC0B536759F";
} // namespace MaterialExtensionData
} // namespace ZEF
