/*
 * Turns file error codes into short texts and keeps a list of events that several threads may add
 * to and read, each access holding one mutex.
 */
#include "zef/exceptions.h"

namespace ZEF {

Exception::~Exception() = default;
Event::~Event() = default;
EventManager::~EventManager() = default;

// Returns string literals, so the caller never frees them; codes without a case get the general
// text.
const char* FileException::CodeMeaning(FileErrorCodeEnum code) {
    switch (code) {
    case kOtherKernelError:
        return "toolkit kernel error";
    case kFileMissing:
        return "file missing";
    case kUnsupportedModel:
        return "unsupported model";
    case kNotReadable:
        return "not readable as a model";
    case kNothingProduced:
        return "nothing produced";
    case kCode10:
        return "model corrupt or incomplete";
    case kCode11:
        return "retrieval retried";
    case kCode13:
        return "model version not readable";
    default:
        return "file error";
    }
}

// Stores a clone, so the caller keeps its own event and may destroy it after the call. Null is
// ignored.
void EventManager::AddEvent(Event* event) const {
    if (!event)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    events_.emplace_back(event->Clone());
}

std::size_t EventManager::EventCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_.size();
}

// Hands out copies in order of arrival, which stay valid after the lock is released; events of
// other types are left out.
std::vector<ExceptionEvent> EventManager::ExceptionEvents() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<ExceptionEvent> out;
    for (const auto& e : events_)
        if (auto* ee = dynamic_cast<const ExceptionEvent*>(e.get()))
            out.push_back(*ee);
    return out;
}

} // namespace ZEF
