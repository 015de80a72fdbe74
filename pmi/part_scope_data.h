// The scope data of one part: what the part and its annotation callouts
// share (annotation names, the PMI store, annotation planes, the object ids
// of entities). Counted: the part holds the first reference from
// construction and each callout one more; the last holder destroys it.
#pragma once

#include "granite/granite.h"
#include "zef/strings.h"

#include <cstdint>
#include <map>
#include <utility>

namespace ZEF {

class PROEPart;
class PROEPassContext;
class PROEWorkPlane;

class PROEPartScopeData {
public:
    // Count 1, held by `owner`.
    explicit PROEPartScopeData(PROEPart* owner) : owner_(owner) {}
    PROEPartScopeData(const PROEPartScopeData&) = delete;
    PROEPartScopeData& operator=(const PROEPartScopeData&) = delete;

    void AddReference() { ++count_; }
    // Drops one reference; destroys the scope data with the last one.
    static void DropReference(PROEPartScopeData*& data);

    std::int32_t ReferenceCount() const { return count_; }
    PROEPart* Owner() const { return owner_; }

    // The pass of the annotation conversion under way: the converter lends
    // it for the length of its Convert and takes it back (null) after; the
    // steps of the scope data that read the pass (the filter, the
    // collector) read it here.
    void SetPass(PROEPassContext* pass) { pass_ = pass; }
    PROEPassContext* Pass() const { return pass_; }

    // Records the object id (and sub-entity id) under which the annotations
    // find the toolkit entity of that key; a key recorded earlier keeps its
    // first entry.
    void RegisterEntity(std::int32_t entityKey, const UTF8String& pathId,
                        const UTF8String& subEntityId);
    // Records a datum plane, so that an annotation on it finds the plane
    // object again; `path` is the component path (empty for the part's own).
    // A plane without a datum records nothing.
    void RegisterWorkPlane(const PROEWorkPlane& plane, const xrchandle<KList>& path);

    // What was recorded; the annotation converter reads it.
    const std::map<std::int32_t, std::pair<UTF8String, UTF8String>>& Entities() const {
        return entities_;
    }
    const std::map<std::int32_t, UTF8String>& DatumPlanes() const { return datumPlanes_; }

private:
    ~PROEPartScopeData() = default;

    PROEPart* owner_;
    std::int32_t count_ = 1;
    PROEPassContext* pass_ = nullptr;
    std::map<std::int32_t, std::pair<UTF8String, UTF8String>> entities_;
    // Datum planes of the part's own model by their entity id.
    std::map<std::int32_t, UTF8String> datumPlanes_;
};

} // namespace ZEF
