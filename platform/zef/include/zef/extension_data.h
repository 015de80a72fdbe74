// The host's extension-data library: the base of every kind of extension data
// that a producer attaches to an object by type id.
#pragma once

#include "zef/object.h"

namespace ZEF {

class ZEF_API ExtensionData {
public:
    virtual ~ExtensionData();
    virtual UTF8String TypeId() const = 0;
    virtual ExtensionDataContent AsExtensionDataContent() const = 0;
    virtual void ChangeKey(UTF8String& key, SnapshotVersionEnum version) const = 0;
};

} // namespace ZEF
