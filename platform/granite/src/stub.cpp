// The control API of the stand-in (gstub).
#include "granite/stub.h"

#include "builder.h"
#include "modeldesc.h"
#include "paths.h"
#include "state.h"

using granite::detail::State;
using granite::detail::state;
using granite::detail::toolkitMutex;

namespace gstub {

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;
} // namespace

// Controls and inspects the shared toolkit state from outside the toolkit's operations. AddFault
// and the two FailWith functions queue faults that Call::check later fires, while the counters,
// log, refusals and model names are handed out as copies that stay usable once the mutex is
// released. Reset ends the session: it detaches the session's objects from the state, releases
// them, and only then clears controls, log and counters.
void Reset() {
    Lock lock(toolkitMutex());
    State& s = state();
    // Take everything out first: releasing objects may reach the state.
    State old;
    std::swap(old.session, s.session);
    std::swap(old.baseSession, s.baseSession);
    std::swap(old.translator, s.translator);
    std::swap(old.models, s.models);
    std::swap(old.modelIndex, s.modelIndex);
    std::swap(old.descriptions, s.descriptions);
    std::swap(old.uncounted, s.uncounted);
    const bool logEnabled = s.logEnabled;
    old.models.clear();
    old.session.reset();
    old.baseSession.reset();
    old.translator.reset();
    // These objects have no reference count to drop, so they are destroyed by hand. Pointers from
    // makeError with refCountable false end here.
    for (xobject* o : old.uncounted) {
        granite::detail::destroyObject(o);
    }
    old.uncounted.clear();

    // Cleared after the releases, so that anything those log or count is wiped too.
    s.faults.clear();
    for (bool& n : s.none) {
        n = false;
    }
    s.log.clear();
    // The log switch outlives Reset, though the log itself does not.
    s.logEnabled = logEnabled;
    s.faultsRaised = 0;
    s.modelFilesRead = 0;
    s.modelsLoaded = 0;
    s.modelFilesUnclosed = 0;
    s.modelEditorsOpen = 0;
    s.modelEditorsUnclosed = 0;
    s.lastRefusal.clear();
    s.refusals.clear();
    // Forgetting the installed files lets the next session install their faults again, counting
    // from zero.
    s.controlsInstalled.clear();
    s.loading.clear();
    // This also stops the release observer, so it comes after the releases above, and an observer
    // has to be set again for the next session.
    granite::detail::resetObjectCounters();
    // The quarantine watched for stale pointers while the session ran; kept
    // beyond it, every later session would allocate more than it frees, which
    // a leak checker that compares the two (libFuzzer's) takes for a leak.
    granite::detail::releaseQuarantine();
}

void SetReleaseObserver(ReleaseObserver observer, void* context) {
    granite::detail::setReleaseObserver(observer, context);
}

void SetNone(None what, bool on) {
    Lock lock(toolkitMutex());
    // The value is used directly as an index, so it must lie below kNoneCount.
    state().none[static_cast<int>(what)] = on;
}

bool IsNone(None what) {
    Lock lock(toolkitMutex());
    return state().isNone(what);
}

const char* NoneName(None what) {
    return granite::detail::noneName(what);
}

void AddFault(const Fault& fault) {
    Lock lock(toolkitMutex());
    // Counting starts now: if the operation already ran three times, a fault for call 1 fires on
    // its next matching call.
    state().faults.push_back(granite::detail::FaultState{fault, 0});
}

void ClearFaults() {
    Lock lock(toolkitMutex());
    // Faults that came from model files go too, and do not return this session because
    // controlsInstalled still lists those files.
    state().faults.clear();
}

void FailWithKernelError(const std::string& op, std::int32_t number, std::int32_t call) {
    Fault f;
    f.op = op;
    f.kernel = true;
    f.number = number;
    f.call = call;
    AddFault(f);
}

// The number is left at its default, since makeError uses it for kernel errors only.
void FailWithToolkitError(const std::string& op, bool refCountable, std::int32_t call) {
    Fault f;
    f.op = op;
    f.kernel = false;
    f.refCountable = refCountable;
    f.call = call;
    AddFault(f);
}

KXKernelError* MakeKernelError(std::int32_t number, bool refCountable) {
    // The cast holds because makeError creates a KXKernelError when its first argument is true. A
    // ref-countable error carries a reference that the caller must release.
    return static_cast<KXKernelError*>(granite::detail::makeError(true, number, refCountable));
}

KXToolkitError* MakeToolkitError(bool refCountable) {
    return static_cast<KXToolkitError*>(granite::detail::makeError(false, 0, refCountable));
}

Counters GetCounters() {
    // One lock spans both sources, the object registry and the State, so the figures belong to the
    // same moment.
    Lock lock(toolkitMutex());
    Counters c{};
    granite::detail::fillObjectCounters(c);
    const State& s = state();
    c.faultsRaised = s.faultsRaised;
    c.modelFilesRead = s.modelFilesRead;
    c.modelsLoaded = s.modelsLoaded;
    c.modelFilesOpen = s.modelFilesOpen;
    c.modelFilesUnclosed = s.modelFilesUnclosed;
    c.modelEditorsOpen = s.modelEditorsOpen;
    c.modelEditorsUnclosed = s.modelEditorsUnclosed;
    return c;
}

std::int32_t RefCount(const xobject* object) {
    return granite::detail::liveRefCount(object);
}

std::vector<std::string> CallLog() {
    Lock lock(toolkitMutex());
    return state().log;
}

void ClearCallLog() {
    Lock lock(toolkitMutex());
    state().log.clear();
}

void SetCallLogEnabled(bool on) {
    Lock lock(toolkitMutex());
    state().logEnabled = on;
}

std::size_t CountCalls(const std::string& op) {
    Lock lock(toolkitMutex());
    std::size_t n = 0;
    for (const std::string& entry : state().log) {
        // The parenthesis must follow the name directly, so "Get" does not count an entry
        // "GetName(...)". Calls made while the log was off, and queries, which are not logged, are
        // missing from the count.
        if (entry.size() > op.size() && entry.compare(0, op.size(), op) == 0 &&
            entry[op.size()] == '(') {
            ++n;
        }
    }
    return n;
}

std::vector<std::string> SessionModels() {
    Lock lock(toolkitMutex());
    std::vector<std::string> names;
    for (const auto& entry : state().models) {
        names.push_back(granite::detail::Builder::modelDesc(*entry.model.get()).name.ToUtf8());
    }
    return names;
}

std::string LastRefusal() {
    Lock lock(toolkitMutex());
    return state().lastRefusal;
}

std::string RefusalOf(const std::string& name) {
    Lock lock(toolkitMutex());
    const auto& refusals = state().refusals;
    // Refusals are keyed by resolved path, so the name is resolved first. An empty answer also
    // covers a file not yet read.
    const auto it = refusals.find(granite::detail::resolveName(name));
    return it == refusals.end() ? std::string() : it->second;
}

std::string CheckModelFile(const std::string& path) {
    // Reads the file afresh, past the description cache, and leaves the counters and recorded
    // refusals as they were.
    granite::detail::ReadResult r = granite::detail::readModelFile(path);
    return r.desc ? std::string() : r.error;
}

} // namespace gstub
