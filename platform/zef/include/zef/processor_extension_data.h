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

// The persistent ids that the faces of a body took over from others: a copy
// of the body's delta map. Content: the line "face-delta;entries=<n>", then
// one line per entry in data-id order, "<data id>:" followed by each set as
// "{<n>;<n>;}" ("%", ":" and line ends in the id written %25, %3A, %0A).
class ZEF_API FaceDeltaDataIdToPersistentIdMapExtensionData : public ExtensionData {
public:
    static const char* const kExtensionDataTypeId;
    explicit FaceDeltaDataIdToPersistentIdMapExtensionData(
        const EditableDataIdToPersistentIdMap& map);

    const EditableDataIdToPersistentIdMap& Map() const { return map_; }

    UTF8String TypeId() const override;
    ExtensionDataContent AsExtensionDataContent() const override;
    void ChangeKey(UTF8String& key, SnapshotVersionEnum version) const override;

    // Reads a content back into `out` (entries added); false, with `out` in
    // any state, for a text that is not such a content.
    static bool FromContent(const ExtensionDataContent& content,
                            EditableDataIdToPersistentIdMap& out);

private:
    EditableDataIdToPersistentIdMap map_;
};

} // namespace PersistentIdExtensionData
} // namespace ZEF
