#include "zef/processor_extension_data.h"

namespace ZEF {
namespace ProcessorExtensionData {
const char* const FacePersistentIdDeltaExtensionData::kExtensionDataTypeId =
    "E3A1C7D9-2F64-4B8A-A5D0-7C19B2E4F680";
} // namespace ProcessorExtensionData
} // namespace ZEF
