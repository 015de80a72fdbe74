// The host's processor extension-data library: data that the host's own
// processing steps read back, such as persistent-id deltas of faces.
#pragma once

#include "zef/brep.h"
#include "zef/export.h"
#include "zef/extension_data.h"

namespace ZEF {
namespace ProcessorExtensionData {

class ZEF_API FacePersistentIdDeltaExtensionData {
public:
    static const char* const kExtensionDataTypeId;
};

} // namespace ProcessorExtensionData

namespace PersistentIdExtensionData {

// The persistent ids that the faces of a body took over from others.
// Content "face-delta;entries=<0|1>" until the maps carry their entries.
class ZEF_API FaceDeltaDataIdToPersistentIdMapExtensionData : public ExtensionData {
public:
    static const char* const kExtensionDataTypeId;
    explicit FaceDeltaDataIdToPersistentIdMapExtensionData(
        const EditableDataIdToPersistentIdMap& map)
        : empty_(map.IsEmpty()) {}

    UTF8String TypeId() const override;
    ExtensionDataContent AsExtensionDataContent() const override;
    void ChangeKey(UTF8String& key, SnapshotVersionEnum version) const override;

private:
    bool empty_;
};

} // namespace PersistentIdExtensionData
} // namespace ZEF
