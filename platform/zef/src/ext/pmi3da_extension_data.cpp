#include "zef/pmi3da_extension_data.h"

namespace ZEF {
namespace PMI3DAExtensionData {
const char* const SemanticExtensionData::kExtensionDataTypeId =
    "5C0E2A94-3B1F-4D7E-9A61-0F3D2B7C8E15";
const char* const VisualPMIExtensionData::kExtensionDataTypeId =
    "B8D4F6A2-7E19-4C3B-8F50-2A6E9D1C4B73";
} // namespace PMI3DAExtensionData
} // namespace ZEF

#include "zef/changekey.h"

#include <string>

namespace ZEF {
namespace PMI3DAExtensionData {

const char* const TargetedObjectExtensionData::kExtensionDataTypeId =
    "7A3E5C1B-9D24-4F6A-B8E0-3C5D7F9A1B26";

UTF8String TargetedObjectExtensionData::TypeId() const {
    return kExtensionDataTypeId;
}
ExtensionDataContent TargetedObjectExtensionData::AsExtensionDataContent() const {
    return AsExtensionDataContent(0);
}
ExtensionDataContent TargetedObjectExtensionData::AsExtensionDataContent(int version) const {
    return ExtensionDataContent("targeted-object;version=" + std::to_string(version));
}
void TargetedObjectExtensionData::ChangeKey(UTF8String& key, SnapshotVersionEnum) const {
    ChangeKeyUtil::Append(key, AsExtensionDataContent().Data());
}

} // namespace PMI3DAExtensionData
} // namespace ZEF
