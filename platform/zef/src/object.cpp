/*
 * Provides the default behaviour of the object interfaces: visiting, extension data, attribute
 * sets, units, visibility and transforms. A visited file goes through VisitFile, which falls back
 * to the general Visit, so a visitor can handle files specially or treat them like other objects.
 * IFile also stores a display length unit, which its unit queries report once it has been set.
 */
#include "zef/object.h"

#include "zef/annotation.h"
#include "zef/fileinfo.h"

namespace ZEF {

ObjectVisitor::~ObjectVisitor() = default;
void ObjectVisitor::Visit(const IObject&) {}
// A visitor that overrides only Visit still receives files through this fallback.
void ObjectVisitor::VisitFile(const IFile& file) {
    Visit(file);
}

IObject::~IObject() = default;
void IObject::AcceptVisitor(ObjectVisitor& visitor) const {
    visitor.Visit(*this);
}
// Concurrent use is opt-in: an object must override this to declare itself thread-safe.
bool IObject::IsThreadSafe() const {
    return false;
}
// The default leaves the content untouched, as do the other queries here that return
// kNotSpecified.
IsValueSpecifiedEnum IObject::ExtensionDataByTypeId(const UTF8String&,
                                                    ExtensionDataContent&) const {
    return kNotSpecified;
}
IsValueSpecifiedEnum IObject::ExtensionDataChangeKeyByTypeId(const UTF8String&, SnapshotVersionEnum,
                                                             UTF8String&) const {
    return kNotSpecified;
}
IsValueSpecifiedEnum IObject::ChangeKey(SnapshotVersionEnum, UTF8String&) const {
    return kNotSpecified;
}
IsValueSpecifiedEnum IObject::VersionPersistentId(UTF8String&) const {
    return kNotSpecified;
}
IdSet IObject::PropertyIds() const {
    return IdSet();
}

// An empty set is the default for all of these attribute queries, so callers can iterate over the
// result without a separate check.
IdSet IAttributeSets::StyleSet() const {
    return IdSet();
}
IdSet IAttributeSets::TextureSet() const {
    return IdSet();
}
IdSet IAttributeSets::LayerSet() const {
    return IdSet();
}
IdSet IAttributeSets::GroupSet() const {
    return IdSet();
}
IdSet IAttributeSets::LODSet() const {
    return IdSet();
}
IdSet IAttributeSets::CameraSet() const {
    return IdSet();
}
IdSet IAttributeSets::ViewSet() const {
    return IdSet();
}
IAttributeSets::~IAttributeSets() = default;

IsValueSpecifiedEnum IUnit::LengthUnit(UnitTypeEnum&) const {
    return kNotSpecified;
}
IsValueSpecifiedEnum IUnit::DisplayAngleUnit(UnitTypeEnum&) const {
    return kNotSpecified;
}
IsValueSpecifiedEnum IUnit::DisplayLengthUnit(UnitTypeEnum&) const {
    return kNotSpecified;
}
IUnit::~IUnit() = default;

bool IVisible::IsVisible() const {
    return true;
}
IVisible::~IVisible() = default;

// Null means that no transform is given, so callers have to test the pointer before using it.
const Matrix3d* ITransformable::Transform() const {
    return nullptr;
}
ITransformable::~ITransformable() = default;

// Overrides the general version so that the call is dispatched on the file type.
void IFile::AcceptVisitor(ObjectVisitor& visitor) const {
    visitor.VisitFile(*this);
}
// May be null, in which case there are no properties to query.
const FileProperties* IFile::FileProperties() const {
    return nullptr;
}
void IFile::SetDisplayLengthUnit(UnitTypeEnum unit) {
    displayLengthUnit_ = unit;
    // A separate flag records that a unit was set, so no unit value has to be reserved to mean
    // "unset".
    displayLengthUnitSet_ = true;
}
std::uint64_t IFile::ReferencedFileCount() const {
    return 0;
}
bool IFile::ReferencedFile(std::uint64_t, UTF8String&, UTF16String&) const {
    return false;
}

// Answers with the display length unit, so it is unspecified until SetDisplayLengthUnit is called.
IsValueSpecifiedEnum IFile::LengthUnit(UnitTypeEnum& unit) const {
    return DisplayLengthUnit(unit);
}
IsValueSpecifiedEnum IFile::DisplayAngleUnit(UnitTypeEnum& unit) const {
    return DisplayLengthUnit(unit);
}
IsValueSpecifiedEnum IFile::DisplayLengthUnit(UnitTypeEnum& unit) const {
    if (!displayLengthUnitSet_)
        return kNotSpecified;
    unit = displayLengthUnit_;
    return kSpecified;
}

IsValueSpecifiedEnum IAnnotationCallout::Text(UTF16String&) const {
    return kNotSpecified;
}

} // namespace ZEF
