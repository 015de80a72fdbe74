// Watching the toolkit lock from a test: whether it is free, and how many
// toolkit references are released while it is not held.
#pragma once

#include "brep/toolkit_mutex.h"
#include "granite/stub.h"

#include <atomic>
#include <thread>

namespace zeftest {

// True when another thread can take the toolkit lock now.
inline bool ToolkitLockIsFree() {
    std::atomic<bool> taken{false};
    std::thread other([&] {
        if (GrToolkitMutex.try_lock()) {
            taken = true;
            GrToolkitMutex.unlock();
        }
    });
    other.join();
    return taken;
}

// Counts, while it lives, the toolkit references released with and without
// the toolkit lock held (by any thread: use it in single-threaded tests).
class ReleaseWatch {
public:
    ReleaseWatch() { gstub::SetReleaseObserver(&ReleaseWatch::Observe, this); }
    ~ReleaseWatch() { gstub::SetReleaseObserver(nullptr, nullptr); }
    ReleaseWatch(const ReleaseWatch&) = delete;
    ReleaseWatch& operator=(const ReleaseWatch&) = delete;

    int Locked() const { return locked_; }
    int Unlocked() const { return unlocked_; }

private:
    static void Observe(const xobject*, void* context) {
        auto* self = static_cast<ReleaseWatch*>(context);
        ++(ToolkitLockIsFree() ? self->unlocked_ : self->locked_);
    }
    int locked_ = 0;
    int unlocked_ = 0;
};

} // namespace zeftest
