// Annotation callouts: the document objects that carry a part's notes,
// dimensions, tolerances and datum tags, with their PMI as extension data.
#pragma once

#include "zef/object.h"

#include <cstdint>

namespace ZEF {

// An annotation of a part. Its own slots follow those of IObject; IVisible
// comes second. Text answers "not specified" unless overridden.
class ZEF_API IAnnotationCallout : public IObject, public IVisible {
public:
    virtual std::uint64_t ChildCount() const = 0;
    virtual AnnotationCalloutChildId ChildId(std::uint64_t index) const = 0;
    // The object id of the work plane that carries the annotation.
    virtual IsValueSpecifiedEnum AnnotationPlaneId(UTF8String& id) const = 0;
    virtual IsValueSpecifiedEnum Text(UTF16String& text) const;
};

} // namespace ZEF
