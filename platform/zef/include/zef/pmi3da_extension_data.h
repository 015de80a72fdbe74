// The host's PMI extension-data library: semantic and visual PMI, and the
// targeted-object data by which PMI refers to the objects it annotates.
#pragma once

#include "zef/export.h"
#include "zef/extension_data.h"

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

// Marks an object that PMI may target. Content "targeted-object;version=<n>".
class ZEF_API TargetedObjectExtensionData : public ExtensionData {
public:
    static const char* const kExtensionDataTypeId;

    UTF8String TypeId() const override;
    ExtensionDataContent AsExtensionDataContent() const override;
    ExtensionDataContent AsExtensionDataContent(int version) const;
    void ChangeKey(UTF8String& key, SnapshotVersionEnum version) const override;
};

} // namespace PMI3DAExtensionData
} // namespace ZEF
