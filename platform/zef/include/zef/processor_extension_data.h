// The host's processor extension-data library: data that the host's own
// processing steps read back, such as persistent-id deltas of faces.
#pragma once

#include "zef/export.h"

namespace ZEF {
namespace ProcessorExtensionData {

class ZEF_API FacePersistentIdDeltaExtensionData {
public:
    static const char* const kExtensionDataTypeId;
};

} // namespace ProcessorExtensionData
} // namespace ZEF
