// B-rep data: the interfaces through which the host walks a body's topology
// (body, lump, shell, face, loop, coedge, edge, vertex) and the geometric
// object that offers it, with the checksum that keys it.
//
// Data objects are made and owned by the producer; the host never destroys
// them. Each knows its owner (the object that handed it out); a body has none.
#pragma once

#include "zef/geometry.h"
#include "zef/object.h"

#include <cstdint>
#include <map>
#include <set>

namespace ZEF {

// 0 success; 1 no object behind the data, an index out of range, or nothing
// to give; 3 the value is not available.
enum DataReturnCodeEnum : std::int32_t {
    kDataSuccess = 0,
    kDataNoObject = 1,
    kDataNotAvailable = 3,
};

class IBodyData;
class ILumpData;
class IShellData;
class IFaceData;
class ILoopData;
class ICoEdgeData;
class IEdgeData;
class IVertexData;
class IWireData;
class ICurveData;
class ISurfaceData; // zef/surface.h

// The base of every kind of B-rep data. DataId and EntityColor answer "not
// available" and "nothing" unless a kind overrides them.
class ZEF_API IBaseData {
public:
    explicit IBaseData(const IBaseData* owner) : owner_(owner) {}
    IBaseData(const IBaseData&) = delete;
    IBaseData& operator=(const IBaseData&) = delete;
    virtual ~IBaseData();
    virtual DataReturnCodeEnum DataId(UTF8String& id, UTF16String& sourceTag) const;
    virtual DataReturnCodeEnum EntityColor(Color& color) const;
    const IBaseData* Owner() const { return owner_; }

private:
    const IBaseData* owner_;
};

// Lets data objects be destroyed through one base.
class ZEF_API IDataResourceManager {
public:
    virtual ~IDataResourceManager();
};

class ZEF_API IBodyData : public IBaseData {
public:
    using IBaseData::IBaseData;
    virtual DataReturnCodeEnum LumpCount(int& count) const = 0;
    virtual DataReturnCodeEnum Lump(int index, ILumpData*& lump) const = 0;
    virtual DataReturnCodeEnum NumEdges_ex(int& count) const;
    virtual DataReturnCodeEnum Edge_ex(int index, IEdgeData*& edge) const;
    virtual DataReturnCodeEnum NumFaces_ex(int& count) const;
    virtual DataReturnCodeEnum Face_ex(int index, IFaceData*& face) const;
    virtual DataReturnCodeEnum BBox_ex(double (&min)[3], double (&max)[3]) const;
};

class ZEF_API ILumpData : public IBaseData {
public:
    using IBaseData::IBaseData;
    virtual DataReturnCodeEnum ShellCount(int& count) const = 0;
    virtual DataReturnCodeEnum Shell(int index, IShellData*& shell) const = 0;
    virtual DataReturnCodeEnum QueryFlag(bool& flag) const;
};

class ZEF_API IShellData : public IBaseData {
public:
    using IBaseData::IBaseData;
    virtual DataReturnCodeEnum WireCount(int& count) const;
    virtual DataReturnCodeEnum Wire(int index, IWireData*& wire) const;
    virtual DataReturnCodeEnum FaceCount(int& count) const = 0;
    virtual DataReturnCodeEnum Face(int index, IFaceData*& face) const = 0;
    virtual DataReturnCodeEnum QueryFlag(bool& flag) const;
};

class ZEF_API IFaceData : public IBaseData {
public:
    using IBaseData::IBaseData;
    virtual DataReturnCodeEnum Loop(int index, ILoopData*& loop) const = 0;
    virtual DataReturnCodeEnum Surface(ISurfaceData*& surface) const = 0;
    virtual bool Sense() const = 0;
    virtual DataReturnCodeEnum LoopCount(int& count) const = 0;
    // Two flags of the face whose meaning is the host's; "nothing" unless a
    // producer answers them.
    virtual DataReturnCodeEnum QueryFlag(bool& flag) const;
    virtual DataReturnCodeEnum QuerySecondFlag(bool& flag) const;
};

class ZEF_API ILoopData : public IBaseData {
public:
    using IBaseData::IBaseData;
    virtual DataReturnCodeEnum CoEdgeCount(int& count) const = 0;
    virtual DataReturnCodeEnum CoEdge(int index, ICoEdgeData*& coedge) const = 0;
    virtual bool IsOuter() const;
};

class ZEF_API ICoEdgeData : public IBaseData {
public:
    using IBaseData::IBaseData;
    virtual DataReturnCodeEnum Edge(IEdgeData*& edge) const = 0;
    virtual bool Sense() const = 0;
};

class ZEF_API IEdgeData : public IBaseData {
public:
    using IBaseData::IBaseData;
    virtual bool QueryFlag() const;
    virtual DataReturnCodeEnum StartVertex(IVertexData*& vertex) const = 0;
    virtual DataReturnCodeEnum EndVertex(IVertexData*& vertex) const = 0;
    virtual DataReturnCodeEnum Curve(ICurveData*& curve) const = 0;
    virtual int EdgeId() const;
    virtual bool SetNonMergeable() const;
};

class ZEF_API IVertexData : public IBaseData {
public:
    using IBaseData::IBaseData;
    virtual DataReturnCodeEnum Point(double& x, double& y, double& z) const = 0;
    virtual int VertexId() const;
};

// A wire of a shell: coedges that bound no face (a curve-only body's one
// curve).
class ZEF_API IWireData : public IBaseData {
public:
    using IBaseData::IBaseData;
    virtual DataReturnCodeEnum CoEdgeCount(int& count) const = 0;
    virtual DataReturnCodeEnum CoEdge(int index, ICoEdgeData*& coedge) const = 0;
};

// The numbers of the source items one sub-entity derives from: a set of
// ints, ordered, without repeats.
class ZEF_API PersistentIdSet {
public:
    // Adds the number unless it is there already.
    void Add(std::int32_t id) { ids_.insert(id); }
    bool Contains(std::int32_t id) const { return ids_.count(id) != 0; }
    std::size_t Count() const { return ids_.size(); }
    bool IsEmpty() const { return ids_.empty(); }
    std::set<std::int32_t>::const_iterator begin() const { return ids_.begin(); }
    std::set<std::int32_t>::const_iterator end() const { return ids_.end(); }

    bool operator==(const PersistentIdSet& o) const { return ids_ == o.ids_; }
    bool operator!=(const PersistentIdSet& o) const { return ids_ != o.ids_; }
    bool operator<(const PersistentIdSet& o) const { return ids_ < o.ids_; }

private:
    std::set<std::int32_t> ids_;
};

// A set of persistent-id sets, ordered, without repeats.
class ZEF_API PersistentIdSetSet {
public:
    void Add(const PersistentIdSet& set) { sets_.insert(set); }
    std::size_t Count() const { return sets_.size(); }
    bool IsEmpty() const { return sets_.empty(); }
    std::set<PersistentIdSet>::const_iterator begin() const { return sets_.begin(); }
    std::set<PersistentIdSet>::const_iterator end() const { return sets_.end(); }

    bool operator==(const PersistentIdSetSet& o) const { return sets_ == o.sets_; }
    bool operator!=(const PersistentIdSetSet& o) const { return sets_ != o.sets_; }

private:
    std::set<PersistentIdSet> sets_;
};

// Persistent ids of a body's sub-entities by data id, ordered by data id
// (filled through Util::CreateSubObjectIdsMap).
class ZEF_API EditableDataIdToPersistentIdMap {
public:
    virtual ~EditableDataIdToPersistentIdMap();
    std::int64_t Count() const { return static_cast<std::int64_t>(entries_.size()); }
    bool IsEmpty() const { return entries_.empty(); }
    // Null for a data id the map does not hold.
    const PersistentIdSetSet* Find(const UTF8String& dataId) const;
    // The entries in data-id order.
    std::map<UTF8String, PersistentIdSetSet>::const_iterator begin() const {
        return entries_.begin();
    }
    std::map<UTF8String, PersistentIdSetSet>::const_iterator end() const { return entries_.end(); }
    // Adds the sets to those held for the data id.
    void Add(const UTF8String& dataId, const PersistentIdSetSet& sets);

private:
    std::map<UTF8String, PersistentIdSetSet> entries_;
};

class ZEF_API ISubObjectPersistentIds {
public:
    // Null when the object has no map.
    virtual const EditableDataIdToPersistentIdMap* PersistentIDsMap() const;
    virtual ~ISubObjectPersistentIds();
};

// A body: a geometric object whose B-rep data the host walks (a solid
// body, or a curve-only body whose shells hold wires).
class ZEF_API IBrep : public IGeometry, public ISubEntityStyles, public ISubObjectPersistentIds {
public:
    virtual const IBodyData* BodyData() const = 0;
    // 2 converted geometry, 3 geometry as the source system holds it, 5 a
    // curve-only body.
    virtual int SourceGeometryType() const = 0;
    virtual int BrepType_ex() const;
    virtual void SetStyles(IdSet styles) = 0;
    virtual void SetVisible(bool visible) = 0;
};

// The key of a body's B-rep data: a walk over everything the body offers
// (data ids, counts, senses, vertex points, surfaces, curves, and the wires
// of shells that have them), hashed, so that any change of
// topology or geometry changes it. The walk goes only through the data
// interfaces and destroys nothing.
class ZEF_API BodyDataChecksum {
public:
    explicit BodyDataChecksum(const IBodyData* body);
    // Appends the section "BodyData" with the hash of the walk.
    void ToString(UTF8String& key, SnapshotVersionEnum version) const;
    // The walk's text before hashing.
    const UTF8String& WalkText() const { return walk_; }

private:
    UTF8String walk_;
};

} // namespace ZEF
