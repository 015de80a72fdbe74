// The scope data of one part: what the part and its annotation callouts
// share (annotation names, the PMI store, annotation planes, the object ids
// of entities). Counted: the part holds the first reference from
// construction and each callout one more; the last holder destroys it.
#pragma once

#include <cstdint>

namespace ZEF {

class PROEPart;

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

private:
    ~PROEPartScopeData() = default;

    PROEPart* owner_;
    std::int32_t count_ = 1;
};

} // namespace ZEF
