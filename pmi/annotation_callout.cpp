/*
 * Answers queries about one annotation from the texts stored in it, and hands PMI queries to the
 * scope data base class under its own id. Only the plane id can change after construction.
 */
#include "pmi/annotation_callout.h"

#include "zef/util.h"

namespace ZEF {

PROEAnnotationCallout::PROEAnnotationCallout(const UTF8String& id, const UTF16String& label,
                                             PROEPartScopeData* scope)
    : PROEPartScopeDataReference(scope), label_(label), id_(id) {}

PROEAnnotationCallout::~PROEAnnotationCallout() = default;

UTF8String PROEAnnotationCallout::Id() const {
    return id_;
}

UTF16String PROEAnnotationCallout::Name() const {
    return label_;
}

IsValueSpecifiedEnum
PROEAnnotationCallout::ExtensionDataByTypeId(const UTF8String& typeId,
                                             ExtensionDataContent& content) const {
    // The qualified call reaches the base class lookup, which takes the callout id as an extra
    // argument.
    return PROEPartScopeDataReference::ExtensionDataByTypeId(id_, typeId, content) ? kSpecified
                                                                                   : kNotSpecified;
}

std::uint64_t PROEAnnotationCallout::ChildCount() const {
    return 0;
}

AnnotationCalloutChildId PROEAnnotationCallout::ChildId(std::uint64_t) const {
    // The answer is ignored; the call matters for the consult count it raises.
    AssertOption::IsAssertEnabled();
    return AnnotationCalloutChildId::Create(nullptr);
}

IsValueSpecifiedEnum PROEAnnotationCallout::AnnotationPlaneId(UTF8String& id) const {
    // Empty means no plane, so setting an empty id takes the plane away again.
    if (planeId_.empty())
        return kNotSpecified;
    id = planeId_;
    return kSpecified;
}

bool PROEAnnotationCallout::IsVisible() const {
    return true;
}

} // namespace ZEF
