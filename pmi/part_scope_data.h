// The scope data of one part: what the part and its annotation callouts
// share. It names annotations, owns the part's PMI store, maps toolkit
// entity keys to the objects that stand for them, and finds or makes the
// work plane an annotation lies in (one per distinct plane; a plane that is
// one of the part's datum planes is that datum plane).
//
// Counted: the part holds the first reference from construction and each
// callout one more (PROEPartScopeDataReference); the last holder destroys
// it with its store. Producer thread only; the count is a plain counter.
#pragma once

#include "granite/granite.h"
#include "pmi/pmi_reference.h"
#include "zef/pmi3da_extension_data.h"
#include "zef/strings.h"
#include "zef/util.h"
#include "zef/values.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace ZEF {

class PmiStore;
class PROEPart;
class PROEPassContext;
class PROEWorkPlane;

// Orders transforms by their 16 elements, row by row, exactly (no
// tolerance; -0.0 and 0.0 are equal). The host's transforms hold finite
// values only.
struct MatrixLess {
    bool operator()(const Transf& a, const Transf& b) const;
};

class PROEPartScopeData {
public:
    // Count 1; every annotation base name has been drawn once.
    explicit PROEPartScopeData(PROEPart* owner = nullptr);
    PROEPartScopeData(const PROEPartScopeData&) = delete;
    PROEPartScopeData& operator=(const PROEPartScopeData&) = delete;

    void AddReference() { ++count_; }
    // Drops one reference and clears the pointer; destroys the scope data
    // with the last one.
    static void DropReference(PROEPartScopeData*& data);
    std::uint32_t ReferenceCount() const { return count_; }

    // The part whose child count feeds the ids of named annotations; the
    // part clears it before it drops its reference.
    void SetOwner(PROEPart* owner) { owner_ = owner; }
    PROEPart* Owner() const { return owner_; }

    // The pass of the annotation conversion under way: the converter lends
    // it for the length of its Convert and takes it back (null) after. The
    // plane step reads its filter, the reference step its collector;
    // without one they act as without filter options and find no object.
    void SetPass(PROEPassContext* pass) { pass_ = pass; }
    PROEPassContext* Pass() const { return pass_; }

    // The store, made on the first call.
    ::ZEF::PmiStore& PmiStore();
    // The store when it was made; null otherwise. Never makes it.
    ::ZEF::PmiStore* ExistingPmiStore() const { return store_.get(); }

    // Records the object id (and sub-entity id) under which annotations find
    // the toolkit entity of that key; a key recorded earlier keeps its first
    // entry.
    void RegisterEntity(std::int32_t entityKey, const UTF8String& pathId,
                        const UTF8String& subEntityId);
    // Records a datum plane by its entity key (with `path`, the component
    // path; empty for the part's own) and by its frame, so that an
    // annotation in that plane is given it. A plane without a datum records
    // nothing.
    void RegisterWorkPlane(const PROEWorkPlane& plane, const xrchandle<KIntList>& path);

    // The recorded object of the key's entity: the path holds its id alone.
    // False, with `out` untouched, when the entity was not recorded. Only
    // the entity id is looked up.
    bool FillEntityPath(PMI3DAExtensionData::PathWithSubEntId& out,
                        const PmiReferenceKey& key) const;
    // FillEntityPath of the reference's key; a curve reference (type 3)
    // must name a body, and a vertex of the body at its position becomes
    // the sub-entity.
    bool ResolveReferencePath(PMI3DAExtensionData::PathWithSubEntId& out,
                              const PmiReference& reference) const;

    // The local id and label of an annotation, by its class (note 1,
    // dimension 5 with its name, tolerance 3 with its name, other 9). The
    // handle is released.
    void AnnotationIdFor(UTF8String& id, UTF16String& label, xrchandle<KAnnotation> annotation);
    // A named annotation: label the name, id the name and the owner's child
    // count; an unnamed one: a fresh draw of its type's base name. An id
    // whose object id the collector holds, or that the store holds, is
    // drawn again (a named one on itself: d115, d115:1, ...).
    void MakeAnnotationId(UTF8String& id, UTF16String& label, std::int32_t typeCode,
                          const xstring& name);
    // The object id of the work plane the annotation lies in: a recorded
    // plane of the same entity key or the same frame, or a new annotation
    // plane made a child of `part`. Empty without a plane, without a usable
    // coordinate system, or when the filter declines work planes. The handle
    // is released.
    void AnnotationPlaneId(UTF8String& id, xrchandle<KAnnotationPlane> plane, PROEPart& part);

    // What was recorded.
    const std::map<std::int32_t, std::pair<UTF8String, UTF8String>>& Entities() const {
        return entities_;
    }
    const std::map<PmiReferenceKey, UTF8String>& PlanesByKey() const { return planesByKey_; }
    const std::map<Transf, UTF8String, MatrixLess>& PlanesByMatrix() const {
        return planesByMatrix_;
    }

private:
    ~PROEPartScopeData();

    // Draws `base` until the label names neither a collector object of the
    // owner nor a stored PMI object.
    UTF16String DrawFree(const UTF16String& base);
    bool IsTaken(const UTF8String& localId) const;

    std::uint32_t count_ = 1;
    std::unique_ptr<::ZEF::PmiStore> store_;
    UniqueName names_;
    std::map<std::int32_t, std::pair<UTF8String, UTF8String>> entities_;
    std::map<Transf, UTF8String, MatrixLess> planesByMatrix_;
    std::map<PmiReferenceKey, UTF8String> planesByKey_;
    PROEPart* owner_;
    PROEPassContext* pass_ = nullptr;
};

// A counted reference to a part's scope data (null allowed), held by each
// annotation callout.
class PROEPartScopeDataReference {
public:
    explicit PROEPartScopeDataReference(PROEPartScopeData* data);
    virtual ~PROEPartScopeDataReference();
    PROEPartScopeDataReference(const PROEPartScopeDataReference&) = delete;
    PROEPartScopeDataReference& operator=(const PROEPartScopeDataReference&) = delete;

    // The store's PMI of that owner and type; false, with `content`
    // untouched, without a store. Never makes the store.
    bool ExtensionDataByTypeId(const UTF8String& ownerId, const UTF8String& typeId,
                               ExtensionDataContent& content) const;

protected:
    PROEPartScopeData* ScopeData() const { return data_; }

private:
    PROEPartScopeData* data_;
};

} // namespace ZEF
