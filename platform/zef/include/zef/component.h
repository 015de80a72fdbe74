// The document's components (parts and assemblies) and the instances that
// place them.
#pragma once

#include "zef/fileinfo.h"
#include "zef/object.h"

namespace ZEF {

// A part or an assembly. Its own slots follow those of IObject; each kind
// adds its ChildCount and ChildId with its own typed child id right after
// them.
class ZEF_API IComponent : public IObject, public IAttributeSets, public IUnit {
public:
    // Null when the component has no file properties.
    virtual const ZEF::FileProperties* FileProperties() const;
    virtual IdSet ComponentStyles() const;
    virtual bool IsSingleUnderRoot_ex() const;
};

class ZEF_API IPart : public IComponent {
public:
    virtual std::uint64_t ChildCount() const = 0;
    virtual PartChildId ChildId(std::uint64_t index) const = 0;
};

// An assembly: its children are instances. The overriding visibilities,
// styles and transformations answer none unless a producer overrides them.
class ZEF_API IAssembly : public IComponent {
public:
    virtual std::uint64_t ChildCount() const = 0;
    virtual AssemblyChildId ChildId(std::uint64_t index) const = 0;
    virtual std::uint64_t NumberOfOverridingVisibilities() const;
    virtual bool OverridingVisibility(std::uint64_t index, IdSet& path, bool& visible) const;
    virtual std::uint64_t NumberOfOverridingStyles() const;
    virtual bool OverridingStyles(std::uint64_t index, IdSet& path, IdSet& styles) const;
    virtual std::uint64_t NumberOfOverridingTransformation() const;
    virtual bool OverridingTransformation(std::uint64_t index, IdSet& path, Matrix3d& matrix) const;
};

// The placement of a component (or of a file) under an assembly or a file.
// IsNetVisible and NetStyles answer IsVisible and Styles unless overridden.
class ZEF_API IInstance : public ITransformable, public IObject, public IUnit, public IVisible {
public:
    virtual InstanceChildId ChildId() const = 0;
    virtual bool IsNetVisible() const;
    virtual IdSet Styles() const;
    virtual IdSet NetStyles() const;
    virtual void SetLengthUnit(UnitTypeEnum unit) = 0;
    virtual void SetDisplayLengthUnit(UnitTypeEnum unit) = 0;
    virtual void SetDisplayAngleUnit(UnitTypeEnum unit) = 0;
};

} // namespace ZEF
