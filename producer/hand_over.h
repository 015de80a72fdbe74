// How a builder hands over what it made. A builder holds each new object in
// a std::unique_ptr until this one step gives it to the pass's collector
// (which owns every produced object) and, for a child, appends its typed id
// to the owner's children; a toolkit error before the hand-over destroys the
// object and leaves nothing registered, and none after it can leave a child
// id without its object.
#pragma once

#include "producer/pass_context.h"
#include "zef/collector.h"
#include "zef/ids.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace ZEF {
namespace PROEUtil {

namespace detail {
template <class ChildIdT> ChildIdT ChildIdOf(const IObject* object) {
    if constexpr (std::is_constructible_v<ChildIdT, const IObject*>)
        return ChildIdT(object);
    else
        return ChildIdT::Create(object);
}
} // namespace detail

// Adds the object to the collector; answers it, now the collector's. Null
// stays null.
template <class T> T* HandOver(PROEPassContext& pass, std::unique_ptr<T> object) {
    T* added = object.get();
    pass.Collector().AddObject(object.release());
    return added;
}

// Appends the object's typed id to `children`, then adds it to the collector.
template <class T, class ChildIdT>
T* HandOver(PROEPassContext& pass, std::unique_ptr<T> object, std::vector<ChildIdT>& children) {
    if (!object)
        return nullptr;
    children.push_back(detail::ChildIdOf<ChildIdT>(object.get()));
    return HandOver(pass, std::move(object));
}

} // namespace PROEUtil
} // namespace ZEF
