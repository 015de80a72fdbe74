#include "zef/processor_extension_data.h"

namespace ZEF {
namespace ProcessorExtensionData {
const char* const FacePersistentIdDeltaExtensionData::kExtensionDataTypeId =
    "E3A1C7D9-2F64-4B8A-A5D0-7C19B2E4F680";
} // namespace ProcessorExtensionData
} // namespace ZEF

#include "zef/changekey.h"

namespace ZEF {
namespace PersistentIdExtensionData {

const char* const FaceDeltaDataIdToPersistentIdMapExtensionData::kExtensionDataTypeId =
    "DF592103-ECD0-4312-A2CC-2E527358641E";

UTF8String FaceDeltaDataIdToPersistentIdMapExtensionData::TypeId() const {
    return kExtensionDataTypeId;
}
ExtensionDataContent FaceDeltaDataIdToPersistentIdMapExtensionData::AsExtensionDataContent() const {
    return ExtensionDataContent(empty_ ? "face-delta;entries=0" : "face-delta;entries=1");
}
void FaceDeltaDataIdToPersistentIdMapExtensionData::ChangeKey(UTF8String& key,
                                                              SnapshotVersionEnum) const {
    ChangeKeyUtil::Append(key, AsExtensionDataContent().Data());
}

} // namespace PersistentIdExtensionData
} // namespace ZEF
