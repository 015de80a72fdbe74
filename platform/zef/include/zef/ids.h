// Typed child ids: the ids by which objects name their children.
#pragma once

#include "zef/strings.h"

namespace ZEF {

class IObject;
class IFile;
class IComponent;

class ZEF_API TypesafeId {
public:
    TypesafeId() = default;
    explicit TypesafeId(const UTF8String& id) : id_(id) {}
    virtual ~TypesafeId();
    UTF8String Id() const { return id_; }
    bool IsEmpty() const { return id_.empty(); }
    bool operator==(const TypesafeId& o) const { return id_ == o.id_; }
    bool operator<(const TypesafeId& o) const { return id_ < o.id_; }

protected:
    explicit TypesafeId(const IObject* object);
    UTF8String id_;
};

// The id of the root object of a pass: the file.
class ZEF_API RootId : public TypesafeId {
public:
    RootId() = default;
    explicit RootId(const IFile* file);
};

// A file's child: the root component or the root instance.
class ZEF_API FileChildId : public TypesafeId {
public:
    FileChildId() = default;
    explicit FileChildId(const IObject* child) : TypesafeId(child) {}
};

// An assembly's child: an instance.
class ZEF_API AssemblyChildId : public TypesafeId {
public:
    AssemblyChildId() = default;
    static AssemblyChildId Create(const IObject* child);

private:
    explicit AssemblyChildId(const IObject* child) : TypesafeId(child) {}
};

// What an instance places: a part, an assembly or a file.
class ZEF_API InstanceChildId : public TypesafeId {
public:
    InstanceChildId() = default;
    explicit InstanceChildId(const IObject* child) : TypesafeId(child) {}
};

// A part's child: bodies, meshes, work features, annotation callouts.
class ZEF_API PartChildId : public TypesafeId {
public:
    PartChildId() = default;
    static PartChildId Create(const IObject* child);

private:
    explicit PartChildId(const IObject* child) : TypesafeId(child) {}
};

// An annotation callout's child.
class ZEF_API AnnotationCalloutChildId : public TypesafeId {
public:
    AnnotationCalloutChildId() = default;
    static AnnotationCalloutChildId Create(const IObject* child);

private:
    explicit AnnotationCalloutChildId(const IObject* child) : TypesafeId(child) {}
};

} // namespace ZEF
