// The host's instance object: one placement of a part, a sub-assembly or a
// component file inside an assembly, or the one instance of an instance file.
#pragma once

#include "zef/component.h"
#include "zef/values.h"

namespace ZEF {

class PROEInstance : public IInstance {
public:
    // Units 0, visible, no styles.
    PROEInstance(const UTF8String& id, const UTF8String& versionId, const UTF16String& name,
                 const InstanceChildId& child, const Matrix3d& placement);
    ~PROEInstance() override;

    // ITransformable
    const Matrix3d* Transform() const override { return &placement_; }
    // IInstance
    InstanceChildId ChildId() const override { return child_; }
    IdSet Styles() const override { return styles_; }
    void SetLengthUnit(UnitTypeEnum unit) override { lengthUnit_ = unit; }
    void SetDisplayLengthUnit(UnitTypeEnum unit) override { displayLengthUnit_ = unit; }
    void SetDisplayAngleUnit(UnitTypeEnum unit) override { displayAngleUnit_ = unit; }
    // IObject
    UTF8String Id() const override { return id_; }
    UTF16String Name() const override { return name_; }
    IsValueSpecifiedEnum ChangeKey(SnapshotVersionEnum version, UTF8String& key) const override;
    // Not specified, and `id` untouched, when the version id is empty.
    IsValueSpecifiedEnum VersionPersistentId(UTF8String& id) const override;
    // IUnit
    IsValueSpecifiedEnum LengthUnit(UnitTypeEnum& unit) const override;
    IsValueSpecifiedEnum DisplayAngleUnit(UnitTypeEnum& unit) const override;
    IsValueSpecifiedEnum DisplayLengthUnit(UnitTypeEnum& unit) const override;
    // IVisible
    bool IsVisible() const override { return visible_; }

    void SetVisible(bool visible) { visible_ = visible; }
    void SetStyles(const IdSet& styles) { styles_ = styles; }

private:
    UTF8String id_;
    UTF8String versionId_;
    UTF16String name_;
    InstanceChildId child_;
    Matrix3d placement_;
    UnitTypeEnum lengthUnit_ = kUnitUnknown;
    UnitTypeEnum displayLengthUnit_ = kUnitUnknown;
    UnitTypeEnum displayAngleUnit_ = kUnitUnknown;
    bool visible_ = true;
    IdSet styles_;
};

} // namespace ZEF
