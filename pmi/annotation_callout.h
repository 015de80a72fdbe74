// ZEF::PROEAnnotationCallout: the host object of one converted annotation (a
// note, a dimension, a group of tolerances, a datum tag). It holds its id,
// label and the id of the work plane it lies in; its PMI lives in the part's
// PMI store under the callout's id, reached (and kept alive) through its
// counted reference to the part's scope data.
#pragma once

#include "pmi/part_scope_data.h"
#include "zef/annotation.h"

namespace ZEF {

class PROEAnnotationCallout : public IAnnotationCallout, public PROEPartScopeDataReference {
public:
    // One more reference on `scope` (may be null).
    PROEAnnotationCallout(const UTF8String& id, const UTF16String& label, PROEPartScopeData* scope);
    ~PROEAnnotationCallout() override;

    UTF8String Id() const override;
    UTF16String Name() const override;
    // The store's semantic or visual PMI of this callout; not specified, with
    // `content` untouched, for anything else.
    IsValueSpecifiedEnum ExtensionDataByTypeId(const UTF8String& typeId,
                                               ExtensionDataContent& content) const override;
    std::uint64_t ChildCount() const override;
    // A callout has no children: the empty id (the assertion hook is
    // consulted), whatever the index.
    AnnotationCalloutChildId ChildId(std::uint64_t index) const override;
    // Not specified, with `id` untouched, while no plane was set.
    IsValueSpecifiedEnum AnnotationPlaneId(UTF8String& id) const override;
    bool IsVisible() const override;

    void SetAnnotationPlaneId(const UTF8String& id) { planeId_ = id; }

private:
    UTF16String label_;
    UTF8String id_;
    UTF8String planeId_;
};

} // namespace ZEF
