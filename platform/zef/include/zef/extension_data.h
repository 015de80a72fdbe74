// The host's extension-data library: the base of every kind of extension data
// that a producer attaches to an object by type id, and the kinds that bodies
// carry (custom attributes of a Pro/ENGINEER producer, weldment identity).
#pragma once

#include "zef/namevalue.h"
#include "zef/object.h"

#include <map>
#include <utility>

namespace ZEF {

class ZEF_API ExtensionData {
public:
    virtual ~ExtensionData();
    virtual UTF8String TypeId() const = 0;
    virtual ExtensionDataContent AsExtensionDataContent() const = 0;
    virtual void ChangeKey(UTF8String& key, SnapshotVersionEnum version) const = 0;
};

namespace ProeProducerExtensionData {

// Custom attributes (name/value pairs) by data id and a flag that tells the
// body's own attributes (true) from its sub-entities' (false). The content
// is one line per pair in the order of (flag, data id), then as added:
// "<flag>|<data id>|<name>=<value>" with "|", "=", "%" and line ends inside
// texts written as %7C, %3D, %25, %0A.
class ZEF_API ProeCustomAttributeExtensionData : public ExtensionData {
public:
    static const char* const kExtensionDataTypeId;

    // Appends the pairs to those held for (id, flag).
    void AddCustomAttributes(const UTF8String& id, const NameValuePairSet& pairs, bool flag);
    // Replaces `out` with the pairs held for (id, flag); empty when none.
    void CustomAttributes(const UTF8String& id, NameValuePairSet& out, bool flag) const;
    bool IsEmpty() const { return pairs_.empty(); }

    UTF8String TypeId() const override;
    ExtensionDataContent AsExtensionDataContent() const override;
    void ChangeKey(UTF8String& key, SnapshotVersionEnum version) const override;

private:
    std::map<std::pair<bool, UTF8String>, NameValuePairSet> pairs_;
};

} // namespace ProeProducerExtensionData

namespace WeldmentExtensionData {

// Whether a body belongs to a weldment. Content "weldment=1" or "weldment=0".
class ZEF_API WeldmentIdentityExtensionData2 : public ExtensionData {
public:
    static const char* const kExtensionDataTypeId;
    explicit WeldmentIdentityExtensionData2(bool weldment) : weldment_(weldment) {}
    bool IsWeldment() const { return weldment_; }

    UTF8String TypeId() const override;
    ExtensionDataContent AsExtensionDataContent() const override;
    void ChangeKey(UTF8String& key, SnapshotVersionEnum version) const override;

private:
    bool weldment_;
};

} // namespace WeldmentExtensionData
} // namespace ZEF
