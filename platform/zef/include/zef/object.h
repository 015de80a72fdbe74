// The root interface of every object that a producer hands to the host, and
// the document interfaces built on it.
#pragma once

#include "zef/enums.h"
#include "zef/ids.h"
#include "zef/idset.h"
#include "zef/values.h"

#include <cstdint>

namespace ZEF {

class IObject;
class IFile;
// Only a pointer to it is returned here, so a declaration is enough; a caller that reads the
// properties must include fileinfo.h.
class FileProperties;

// Extension data handed over by type id: an opaque text that the host's
// extension-data libraries write and read.
class ZEF_API ExtensionDataContent {
public:
    ExtensionDataContent() = default;
    explicit ExtensionDataContent(const UTF8String& data) : data_(data) {}
    const UTF8String& Data() const { return data_; }
    bool IsEmpty() const { return data_.empty(); }

private:
    UTF8String data_;
};

class ZEF_API ObjectVisitor {
public:
    virtual ~ObjectVisitor();
    virtual void Visit(const IObject& object);
    virtual void VisitFile(const IFile& file);
};

class ZEF_API IObject {
public:
    IObject() = default;
    // Copying through this base would slice the derived object, so objects are passed by pointer
    // or reference.
    IObject(const IObject&) = delete;
    IObject& operator=(const IObject&) = delete;
    virtual ~IObject();

    // The order of the virtuals from here on is part of the binary interface: the slots of
    // IComponent, IGeometry and others follow these, so an insertion shifts theirs and separately
    // built producers must be rebuilt.
    virtual void AcceptVisitor(ObjectVisitor& visitor) const;
    virtual UTF8String Id() const = 0;
    virtual UTF16String Name() const = 0;
    virtual bool IsThreadSafe() const;
    // The type id selects one kind of extension data. ExtensionData::TypeId and
    // AsExtensionDataContent supply a matching id and content, and its ChangeKey has the same
    // version and key parameters as the query below.
    virtual IsValueSpecifiedEnum ExtensionDataByTypeId(const UTF8String& typeId,
                                                       ExtensionDataContent& content) const;
    virtual IsValueSpecifiedEnum ExtensionDataChangeKeyByTypeId(const UTF8String& typeId,
                                                                SnapshotVersionEnum version,
                                                                UTF8String& key) const;
    virtual IsValueSpecifiedEnum ChangeKey(SnapshotVersionEnum version, UTF8String& key) const;
    virtual IsValueSpecifiedEnum VersionPersistentId(UTF8String& id) const;
    virtual IdSet PropertyIds() const;
};

class ZEF_API IAttributeSets {
public:
    virtual IdSet StyleSet() const;
    virtual IdSet TextureSet() const;
    virtual IdSet LayerSet() const;
    virtual IdSet GroupSet() const;
    virtual IdSet LODSet() const;
    virtual IdSet CameraSet() const;
    virtual IdSet ViewSet() const;
    // Declared after the queries, unlike in IObject, so they take the slots before it; moving it
    // up would renumber them.
    virtual ~IAttributeSets();
};

class ZEF_API IUnit {
public:
    // UnitTypeEnum names only kUnitUnknown but can hold any 32-bit number, so a switch over the
    // unit needs a default branch.
    virtual IsValueSpecifiedEnum LengthUnit(UnitTypeEnum& unit) const;
    virtual IsValueSpecifiedEnum DisplayAngleUnit(UnitTypeEnum& unit) const;
    virtual IsValueSpecifiedEnum DisplayLengthUnit(UnitTypeEnum& unit) const;
    virtual ~IUnit();
};

class ZEF_API IVisible {
public:
    virtual bool IsVisible() const;
    virtual ~IVisible();
};

class ZEF_API ITransformable {
public:
    // Null means no transformation.
    virtual const Matrix3d* Transform() const;
    virtual ~ITransformable();
};

// A file of the document: the root of a pass, or a component's own file.
class ZEF_API IFile : public IAttributeSets, public IObject, public IUnit {
public:
    void AcceptVisitor(ObjectVisitor& visitor) const override;

    virtual const ZEF::FileProperties* FileProperties() const;
    virtual std::uint64_t ChildCount() const = 0;
    virtual FileChildId ChildId(std::uint64_t index) const = 0;
    virtual bool IsRootFile() const = 0;
    // Stores the unit that the three unit queries answer.
    virtual void SetDisplayLengthUnit(UnitTypeEnum unit);
    virtual IsValueSpecifiedEnum FilePath(UTF16String& path) const = 0;
    virtual IsValueSpecifiedEnum ModificationTime(Time& time) const = 0;
    virtual std::uint64_t ReferencedFileCount() const;
    // The name is UTF-8 and the path UTF-16, so convert one before joining or comparing them.
    virtual bool ReferencedFile(std::uint64_t index, UTF8String& fileName, UTF16String& path) const;

    IsValueSpecifiedEnum LengthUnit(UnitTypeEnum& unit) const override;
    IsValueSpecifiedEnum DisplayAngleUnit(UnitTypeEnum& unit) const override;
    IsValueSpecifiedEnum DisplayLengthUnit(UnitTypeEnum& unit) const override;

private:
    UnitTypeEnum displayLengthUnit_ = kUnitUnknown;
    // Kept apart from the unit because kUnitUnknown can itself be stored: the flag tells that case
    // from no unit stored.
    bool displayLengthUnitSet_ = false;
};

} // namespace ZEF
