// The host's registry of the objects a producer has made, by id. It owns them.
#pragma once

#include "zef/object.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ZEF {

class ZEF_API ObjectCollector {
public:
    ObjectCollector() = default;
    ObjectCollector(const ObjectCollector&) = delete;
    ObjectCollector& operator=(const ObjectCollector&) = delete;
    ~ObjectCollector(); // destroys what is still held

    // Takes ownership. An object whose id is already held does not replace the
    // first one: the collector keeps answering the first, still owns the
    // newcomer until Destroy, and consults the assertion hook.
    void AddObject(IObject* object);
    bool HasObject(const UTF8String& id) const;
    IObject* QueryObject(const UTF8String& id) const;
    // Destroys the object of that id, if held.
    void Dispose(const UTF8String& id);
    // Destroys every object, the newest first.
    void Destroy();

    std::size_t Count() const { return byId_.size(); }
    // Objects added under an id already held, by every collector of the
    // process so far (for tests).
    static std::uint64_t RepeatedIds();
    // Ids in order of addition (duplicates left out).
    std::vector<UTF8String> Ids() const;

private:
    std::map<UTF8String, IObject*> byId_;
    // In order of addition; a disposed object leaves an empty slot.
    std::vector<std::unique_ptr<IObject>> owned_;
    std::unordered_map<const IObject*, std::size_t> slotOf_;
};

} // namespace ZEF
