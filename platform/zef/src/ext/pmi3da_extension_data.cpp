#include "zef/pmi3da_extension_data.h"

namespace ZEF {
namespace PMI3DAExtensionData {
const char* const SemanticExtensionData::kExtensionDataTypeId =
    "5C0E2A94-3B1F-4D7E-9A61-0F3D2B7C8E15";
const char* const VisualPMIExtensionData::kExtensionDataTypeId =
    "B8D4F6A2-7E19-4C3B-8F50-2A6E9D1C4B73";
} // namespace PMI3DAExtensionData
} // namespace ZEF
