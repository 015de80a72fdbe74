/*
 * Owns the objects given to it and finds them by id. Three members must agree: owned_ holds the
 * objects in order of arrival, slotOf_ maps an object to its index there, and byId_ maps an id to
 * the first object that brought it. A later object with the same id is still owned, but lookups do
 * not reach it.
 */
#include "zef/collector.h"

#include "zef/util.h"

#include <atomic>

namespace ZEF {

namespace {
std::atomic<std::uint64_t> g_repeatedIds{0};
} // namespace

std::uint64_t ObjectCollector::RepeatedIds() {
    return g_repeatedIds.load();
}

ObjectCollector::~ObjectCollector() {
    Destroy();
}

void ObjectCollector::AddObject(IObject* object) {
    if (!object)
        return;
    // The index is taken before the object is appended, so it is the slot the object is about to
    // fill.
    slotOf_.emplace(object, owned_.size());
    owned_.emplace_back(object);
    const UTF8String id = object->Id();
    if (!byId_.emplace(id, object).second) {
        ++g_repeatedIds;
        AssertOption::IsAssertEnabled();
    }
}

bool ObjectCollector::HasObject(const UTF8String& id) const {
    return byId_.count(id) != 0;
}

IObject* ObjectCollector::QueryObject(const UTF8String& id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

void ObjectCollector::Dispose(const UTF8String& id) {
    const auto it = byId_.find(id);
    if (it == byId_.end())
        return;
    IObject* object = it->second;
    byId_.erase(it);
    const auto slot = slotOf_.find(object);
    if (slot == slotOf_.end())
        return;
    const std::size_t index = slot->second;
    slotOf_.erase(slot);
    // The slot is emptied, not erased; erasing it would shift the indices kept in slotOf_.
    owned_[index].reset();
}

void ObjectCollector::Destroy() {
    byId_.clear();
    slotOf_.clear();
    // Objects go in reverse order of arrival, after the maps that point at them are cleared.
    while (!owned_.empty())
        owned_.pop_back();
}

std::vector<UTF8String> ObjectCollector::Ids() const {
    std::vector<UTF8String> ids;
    for (const auto& o : owned_) {
        if (!o)
            continue;
        // An object is listed only if its id leads back to it, so repeated ids appear once.
        const UTF8String id = o->Id();
        const auto it = byId_.find(id);
        if (it != byId_.end() && it->second == o.get())
            ids.push_back(id);
    }
    return ids;
}

} // namespace ZEF
