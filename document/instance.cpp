/*
 * Stores one placement: the child's id, its matrix, units, visibility and styles. The constructor
 * fixes identity and matrix, and the setters supply the rest, so the change key should be taken
 * after they have run. The key folds these values into one digest, in a fixed order.
 */
#include "document/instance.h"

#include "producer/change_key.h"
#include "zef/changekey.h"

#include <set>

namespace ZEF {

PROEInstance::PROEInstance(const UTF8String& id, const UTF8String& versionId,
                           const UTF16String& name, const InstanceChildId& child,
                           const Matrix3d& placement)
    : id_(id), versionId_(versionId), name_(name), child_(child), placement_(placement) {}

PROEInstance::~PROEInstance() = default;

IsValueSpecifiedEnum PROEInstance::VersionPersistentId(UTF8String& id) const {
    if (versionId_.empty())
        return kNotSpecified;
    id = versionId_;
    return kSpecified;
}

IsValueSpecifiedEnum PROEInstance::LengthUnit(UnitTypeEnum& unit) const {
    // Answers specified even before a unit is set, so a caller must test for kUnitUnknown itself;
    // the two display units behave alike.
    unit = lengthUnit_;
    return kSpecified;
}

IsValueSpecifiedEnum PROEInstance::DisplayAngleUnit(UnitTypeEnum& unit) const {
    unit = displayAngleUnit_;
    return kSpecified;
}

IsValueSpecifiedEnum PROEInstance::DisplayLengthUnit(UnitTypeEnum& unit) const {
    unit = displayLengthUnit_;
    return kSpecified;
}

IsValueSpecifiedEnum PROEInstance::ChangeKey(SnapshotVersionEnum version, UTF8String& key) const {
    // The transform comes first here, unlike the components' keys.
    PROEChangeKey::AppendTransform(this, key, version);
    PROEChangeKey::AppendLabel(this, key, version);
    PROEChangeKey::AppendUnits(this, key, version);
    ChangeKeyUtil::dump_description(key, "ChildCount");
    // The count is a constant because an instance holds exactly one child id.
    ChangeKeyUtil::Append(key, static_cast<unsigned long long>(1));
    ChangeKeyUtil::dump_description(key, "ChildId");
    ChangeKeyUtil::Append(key, ChildId().Id());
    ChangeKeyUtil::dump_description(key, "IsVisible");
    ChangeKeyUtil::Append(key, IsVisible());
    ChangeKeyUtil::dump_description(key, "NetVisible");
    ChangeKeyUtil::Append(key, IsNetVisible());
    // A sorted set without duplicates makes the key independent of the order in which styles were
    // added.
    std::set<UTF8String> styles;
    ChangeKeyUtil::dump_description(key, "Styles");
    ChangeKeyUtil::FillSet(Styles(), styles);
    PROEChangeKey::ConcatenateIds(key, styles);
    // The set is reused, so the instance's own styles are removed before the net styles are
    // gathered.
    styles.clear();
    ChangeKeyUtil::dump_description(key, "NetStyles");
    ChangeKeyUtil::FillSet(NetStyles(), styles);
    PROEChangeKey::ConcatenateIds(key, styles);
    PROEChangeKey::AppendExtensionData(this, key, version);
    ChangeKeyUtil::ToSHA1(key);
    return kSpecified;
}

} // namespace ZEF
