// Layers of the document: named groups of objects, each with a number.
#pragma once

#include "zef/object.h"

#include <cstdint>

namespace ZEF {

// A layer. Its own slots follow those of IObject.
class ZEF_API ILayer : public IObject, public IVisible {
public:
    virtual UTF16String Description() const = 0;
    virtual std::uint32_t LayerID() const = 0;
    // The ids of the objects on the layer.
    virtual const IdSet& Items() const = 0;
    virtual const IdSet& Styles() const = 0;
};

} // namespace ZEF
