/*
 * Builds typed ids from objects by copying the object's Id(), with an empty id standing for a null
 * object.
 */
#include "zef/ids.h"

#include "zef/object.h"

namespace ZEF {

TypesafeId::~TypesafeId() = default;
TypesafeId::TypesafeId(const IObject* object) : id_(object ? object->Id() : UTF8String()) {}

// The upcast needs the full definition of IFile, hence the include of object.h.
RootId::RootId(const IFile* file) : TypesafeId(static_cast<const IObject*>(file)) {}

AssemblyChildId AssemblyChildId::Create(const IObject* child) {
    return AssemblyChildId(child);
}
PartChildId PartChildId::Create(const IObject* child) {
    return PartChildId(child);
}
AnnotationCalloutChildId AnnotationCalloutChildId::Create(const IObject* child) {
    return AnnotationCalloutChildId(child);
}

} // namespace ZEF
