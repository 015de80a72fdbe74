// Class descriptors, reference counting and the registry of live objects.
//
// The registry knows every live toolkit object by address, so a release
// through a stale pointer is recognised without touching the dead object.
// Memory of destroyed objects is held in a bounded quarantine (and poisoned
// under AddressSanitizer) so that its address is not reused for a newer
// object while a stale pointer may still be around.
#include "granite/detail/iref.h"
#include "granite/stub.h"
#include "granite/xobject.h"
#include "state.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define GRANITE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GRANITE_ASAN 1
#endif
#endif
#if defined(GRANITE_ASAN)
#include <sanitizer/asan_interface.h>
#define GRANITE_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define GRANITE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define GRANITE_POISON(p, n) ((void)(p), (void)(n))
#define GRANITE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace granite {
namespace detail {

namespace {

// Blocks kept before the oldest goes back to the allocator: 65536 stay, and the 65537th pushes one
// out.
constexpr std::size_t kQuarantineBlocks = 1 << 16;

// The addresses of the live objects: an open-addressing table (linear
// probing, at most half full with its removed entries), so that a check
// reads one slot in the common case. Objects close in memory land in
// nearby slots, so the checks that follow a walk over the objects stay
// in few cache lines.
class AddressSet {
public:
    // Answers 1 or 0 by comparing the address alone, so a dead object's memory is not read. Null
    // must be ruled out by the caller, as its key equals kEmpty.
    std::size_t count(const void* p) const { return find(key(p)) != kNone ? 1 : 0; }

    void insert(const void* p) {
        const std::uintptr_t k = key(p);
        // Removed slots count as used, which keeps at least half the table empty so that every
        // probe ends. With 64 slots and 32 used, (32 + 1) * 2 = 66 > 64 rebuilds: 32 live entries
        // ask for 132 slots and get 256, while 1 live entry stays at 64 and only sheds the removed
        // ones.
        if ((used_ + 1) * 2 > slots_.size())
            rehash(std::max<std::size_t>(64, (live_ + 1) * 4));
        // The first removed slot is only remembered at first. The key may still sit further along
        // the chain, so the probe goes on to an empty slot before it is reused; otherwise one
        // address could be stored twice.
        std::size_t gone = kNone;
        for (std::size_t i = slot(k);; i = (i + 1) & mask_) {
            if (slots_[i] == k)
                return;
            if (slots_[i] == kGone && gone == kNone)
                gone = i;
            if (slots_[i] == kEmpty) {
                if (gone != kNone) {
                    i = gone;
                } else {
                    // Only a formerly empty slot raises used_; a reused one was already counted.
                    ++used_;
                }
                slots_[i] = k;
                ++live_;
                return;
            }
        }
    }

    void erase(const void* p) {
        const std::size_t i = find(key(p));
        if (i == kNone)
            return;
        // Marked as removed rather than emptied: an empty slot ends a probe, so entries stored
        // beyond this one would no longer be found. used_ stays as it is.
        slots_[i] = kGone;
        --live_;
    }

private:
    static constexpr std::uintptr_t kEmpty = 0, kGone = 1;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    static std::uintptr_t key(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
    // Dropping the low four bits puts addresses 16 bytes apart into neighbouring slots: with 64
    // slots, 0x1000 and 0x1010 land in 0 and 1. The second shift mixes in higher bits, so that
    // distant memory regions do not all overlap.
    std::size_t slot(std::uintptr_t k) const { return ((k >> 4) ^ (k >> 22)) & mask_; }

    std::size_t find(std::uintptr_t k) const {
        // Before the first insert there is no slot to read, though mask_ is 0 and would point at
        // slot 0.
        if (slots_.empty())
            return kNone;
        for (std::size_t i = slot(k);; i = (i + 1) & mask_) {
            if (slots_[i] == k)
                return i;
            if (slots_[i] == kEmpty)
                return kNone;
        }
    }

    void rehash(std::size_t atLeast) {
        std::size_t size = 64;
        while (size < atLeast)
            size *= 2;
        std::vector<std::uintptr_t> old(size, kEmpty);
        // After the swap `old` holds the previous entries and slots_ the fresh table, which
        // insert() then fills. The counts start from 0 because insert() counts each entry again.
        // The size, at least four times the live entries, keeps these inserts from starting
        // another rehash.
        old.swap(slots_);
        mask_ = size - 1;
        used_ = live_ = 0;
        for (std::uintptr_t k : old)
            if (k != kEmpty && k != kGone)
                insert(reinterpret_cast<const void*>(k));
    }

    std::vector<std::uintptr_t> slots_;
    // used_ counts live and removed slots, live_ only the live ones. mask_ is the table size minus
    // 1, which works because sizes are powers of two.
    std::size_t mask_ = 0, used_ = 0, live_ = 0;
};

// State shared by all objects and guarded by toolkitMutex(). totalRefs includes internalRefs, so
// the difference is what callers hold.
struct Registry {
    AddressSet live;
    // Block and size, oldest in front; the size is needed again to unpoison the block.
    std::deque<std::pair<void*, std::size_t>> quarantine;
    std::int64_t liveCounted = 0;
    std::int64_t liveUncounted = 0;
    std::int64_t created = 0;
    std::int64_t totalRefs = 0;
    std::int64_t internalRefs = 0;
    std::int64_t badReleases = 0;
    std::int64_t badAttaches = 0;
    gstub::ReleaseObserver releaseObserver = nullptr;
    void* releaseContext = nullptr;
};

// Never destroyed: objects held in static handles may be released during
// process exit, after function-local statics are gone.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

} // namespace

std::recursive_mutex& toolkitMutex() {
    // Recursive because release() deletes under the lock, and the destructor and operator delete
    // each take it again. Like the registry it is never destroyed, so releases during process exit
    // still find it.
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}

// Changes an object's counts and the registry's totals together under one lock, so that the sums
// in the registry keep matching the objects.
struct ObjectAccess {
    static void attach(xobject* o, bool internal) {
        if (o == nullptr) {
            return;
        }
        std::lock_guard<std::recursive_mutex> lock(toolkitMutex());
        Registry& r = registry();
        // Must come before any member of o is read: the address may belong to an object already
        // destroyed.
        if (r.live.count(o) == 0) {
            ++r.badAttaches;
            return;
        }
        if (!o->m_refCountable) {
            return;
        }
        ++o->m_refs;
        ++r.totalRefs;
        // An internal reference is counted in both fields. One caller and one internal reference
        // give m_refs 2 and m_internalRefs 1.
        if (internal) {
            ++o->m_internalRefs;
            ++r.internalRefs;
        }
    }

    static void release(xobject* o, bool internal) {
        if (o == nullptr) {
            return;
        }
        std::lock_guard<std::recursive_mutex> lock(toolkitMutex());
        Registry& r = registry();
        if (r.live.count(o) == 0) {
            ++r.badReleases;
            return;
        }
        if (!o->m_refCountable) {
            return;
        }
        // A caller can only release what callers hold; the toolkit's own
        // references stay untouched by an over-release.
        const bool held = internal ? o->m_internalRefs > 0 : o->m_refs > o->m_internalRefs;
        // With m_refs 2 and m_internalRefs 2, a caller's release fails the test 2 > 2; it is
        // counted as bad and the object keeps both references.
        if (!held) {
            ++r.badReleases;
            return;
        }
        // Called before the counts drop, so the observer sees an object that is still alive, even
        // on its last reference. It runs under the lock, and only for caller releases that are
        // valid.
        if (!internal && r.releaseObserver != nullptr) {
            r.releaseObserver(o, r.releaseContext);
        }
        --o->m_refs;
        --r.totalRefs;
        if (internal) {
            --o->m_internalRefs;
            --r.internalRefs;
        }
        // m_internalRefs never exceeds m_refs, so 0 here means neither side holds the object. The
        // delete removes the address from the registry and moves the memory to the quarantine.
        if (o->m_refs == 0) {
            delete o;
        }
    }

    // Deletes whatever the reference count says, which is how an uncounted object can go, since
    // release() leaves those alone.
    static void destroy(xobject* o) { delete o; }
    static std::int32_t refs(const xobject* o) { return o->m_refs; }
};

// The internal pair is for references the toolkit itself holds; a caller's xrcrelease cannot use
// them up.
void internalAttach(xobject* object) {
    ObjectAccess::attach(object, true);
}
void internalRelease(xobject* object) {
    ObjectAccess::release(object, true);
}

void destroyObject(xobject* object) {
    ObjectAccess::destroy(object);
}

void releaseQuarantine() {
    std::lock_guard<std::recursive_mutex> lock(toolkitMutex());
    auto& q = registry().quarantine;
    for (auto [block, size] : q) {
        // Unpoisoned before it goes back, since the allocator may reuse the block for memory that
        // is legitimately accessed.
        GRANITE_UNPOISON(block, size);
        ::operator delete(block);
    }
    // Drop the deque's own blocks too: a session that ends holds nothing.
    std::deque<std::pair<void*, std::size_t>>().swap(q);
}

void setReleaseObserver(gstub::ReleaseObserver observer, void* context) {
    std::lock_guard<std::recursive_mutex> lock(toolkitMutex());
    registry().releaseObserver = observer;
    registry().releaseContext = context;
}

// Clears the history and the observer only. The live and reference totals stay, because they
// describe objects that still exist and will be counted down later.
void resetObjectCounters() {
    std::lock_guard<std::recursive_mutex> lock(toolkitMutex());
    Registry& r = registry();
    r.releaseObserver = nullptr;
    r.releaseContext = nullptr;
    r.created = 0;
    r.badReleases = 0;
    r.badAttaches = 0;
}

void fillObjectCounters(gstub::Counters& c) {
    std::lock_guard<std::recursive_mutex> lock(toolkitMutex());
    const Registry& r = registry();
    c.liveObjects = r.liveCounted;
    c.liveUncounted = r.liveUncounted;
    c.objectsCreated = r.created;
    // With 5 references in total and 3 of them internal, callers hold 2.
    c.callerReferences = r.totalRefs - r.internalRefs;
    c.badReleases = r.badReleases;
    c.badAttaches = r.badAttaches;
}

std::int32_t liveRefCount(const xobject* object) {
    std::lock_guard<std::recursive_mutex> lock(toolkitMutex());
    // -1 tells a null or dead object from a live one with a count of 0. The registry is asked
    // first, so the object is read only when it is live.
    if (object == nullptr || registry().live.count(object) == 0) {
        return -1;
    }
    return ObjectAccess::refs(object);
}

} // namespace detail
} // namespace granite

using granite::detail::ObjectAccess;
using granite::detail::registry;

bool xrtti::isKindOf(const xrtti* other) const {
    if (other == nullptr) {
        return false;
    }
    // Walks from this class up to the root. Comparing addresses is enough because each class has a
    // single static descriptor.
    for (const xrtti* r = this; r != nullptr; r = r->base) {
        if (r == other) {
            return true;
        }
    }
    return false;
}

const xrtti* xobject::getClassRtti() {
    // The null base marks the root and ends the walk in isKindOf.
    static const xrtti r{"xobject", nullptr};
    return &r;
}

const xrtti* xobject::getRtti() const {
    return getClassRtti();
}

bool xobject::isKindOf(const xrtti* rtti) const {
    return getRtti()->isKindOf(rtti);
}

xobject::xobject(bool refCountable) : m_refCountable(refCountable) {
    std::lock_guard<std::recursive_mutex> lock(granite::detail::toolkitMutex());
    auto& r = registry();
    // From here on attach and release accept the address. It is the address of the xobject part,
    // the same one those functions receive as xobject*.
    r.live.insert(this);
    if (m_refCountable) {
        ++r.liveCounted;
        ++r.created;
    } else {
        ++r.liveUncounted;
    }
}

xobject::~xobject() {
    std::lock_guard<std::recursive_mutex> lock(granite::detail::toolkitMutex());
    auto& r = registry();
    // The address leaves the registry before the memory is given up, so a later release through a
    // stale pointer is counted as bad instead of reading the object.
    r.live.erase(this);
    if (m_refCountable) {
        --r.liveCounted;
    } else {
        --r.liveUncounted;
    }
}

void* xobject::operator new(std::size_t size) {
    return ::operator new(size);
}

void xobject::operator delete(void* p, std::size_t size) noexcept {
    if (p == nullptr) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(granite::detail::toolkitMutex());
    auto& q = registry().quarantine;
    // Under AddressSanitizer, touching the block through a stale pointer is now reported; without
    // it the macro does nothing.
    GRANITE_POISON(p, size);
    q.emplace_back(p, size);
    if (q.size() > granite::detail::kQuarantineBlocks) {
        auto [old, oldSize] = q.front();
        q.pop_front();
        GRANITE_UNPOISON(old, oldSize);
        ::operator delete(old);
    }
}

void xrcattach(xobject* object) {
    ObjectAccess::attach(object, false);
}
void xrcrelease(xobject* object) {
    ObjectAccess::release(object, false);
}
// Counts exactly like xrcattach, so a reference taken by either function can be dropped by either
// release function.
void xrcuniattach(xobject* object) {
    ObjectAccess::attach(object, false);
}
void xrcunirelease(xobject* object) {
    ObjectAccess::release(object, false);
}
