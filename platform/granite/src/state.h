// The toolkit's process-wide state: the session's models, the model-file
// descriptions read so far, injected faults, "none" switches, the call log
// and the event counters. Guarded by the toolkit mutex, which every toolkit
// operation holds for its whole body (through Call).
#pragma once

#include "granite/detail/iref.h"
#include "granite/session.h"
#include "granite/stub.h"
#include "modeldesc.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace granite {
namespace detail {

std::recursive_mutex& toolkitMutex();

// Object registry (object.cpp).
void destroyObject(xobject* object); // for non-ref-countable objects only
void resetObjectCounters();          // also stops the release observer
void setReleaseObserver(gstub::ReleaseObserver observer, void* context);
// Frees the memory of destroyed objects held back from reuse.
void releaseQuarantine();
void fillObjectCounters(gstub::Counters& counters);
std::int32_t liveRefCount(const xobject* object);

struct ModelEntry {
    std::string path; // resolved path of the model file
    iref<KWModel> model;
    iref<KProEComponent> instanceComponent; // for part instance files
    // Loaded only as a component of another model, never retrieved itself:
    // such a model leaves the session with the last model that uses it.
    bool asComponent = false;
};

struct FaultState {
    gstub::Fault fault;
    std::int32_t seen = 0; // matching calls since the fault was added
};

constexpr int kNoneCount = 12;

struct State {
    // Controls.
    bool none[kNoneCount] = {};
    std::vector<FaultState> faults;
    bool logEnabled = true;
    std::vector<std::string> log;

    // Event counters (zeroed by Reset).
    std::int64_t faultsRaised = 0;
    std::int64_t modelFilesRead = 0;
    std::int64_t modelsLoaded = 0;
    std::int64_t modelFilesOpen = 0;
    std::int64_t modelFilesUnclosed = 0;
    std::int64_t modelEditorsOpen = 0;
    std::int64_t modelEditorsUnclosed = 0;
    std::string lastRefusal;
    std::map<std::string, std::string> refusals; // reasons by resolved path

    // Session.
    iref<KWSession> session;
    iref<KBaseSession> baseSession;
    iref<KTranslator> translator;
    // Descriptions by resolved path, read once per session; null: refused.
    std::map<std::string, std::shared_ptr<const ModelDesc>> descriptions;
    std::set<std::string> controlsInstalled; // files whose faults/none are in effect
    std::vector<ModelEntry> models;          // the session's models, in load order
    // Position of each path's entry in `models`: loading a large tree looks
    // up every component's file. Kept by addModel and reindexModels.
    std::unordered_map<std::string, std::size_t> modelIndex;
    void addModel(ModelEntry entry);
    void reindexModels();            // after models were erased
    std::set<std::string> loading;   // files being loaded (cycle guard)
    std::vector<xobject*> uncounted; // non-ref-countable objects the toolkit owns

    bool isNone(gstub::None what) const { return none[static_cast<int>(what)]; }

    // The description of a resolved path (reads it on first use); null when
    // the path is empty or the file is refused.
    std::shared_ptr<const ModelDesc> describe(const std::string& path);
    // Puts the faults and none switches of a file into effect, once per session.
    void installControls(const std::string& path, const ModelDesc& desc);
    ModelEntry* findModelByPath(const std::string& path);
    ModelEntry* findModelByModel(const KWModel* model);
};

State& state();

// Creates a toolkit error as thrown: ref-countable ones carry the caller's
// reference; the others are owned by the state.
xthrowable* makeError(bool kernel, std::int32_t number, bool refCountable);
[[noreturn]] void raise(xthrowable* error);

// The frame of one toolkit operation: holds the toolkit mutex, logs the
// call, puts the controls of a named file into effect and fires faults.
class Call {
public:
    Call(const char* op, const xobject* self) : m_lock(toolkitMutex()), m_op(op), m_self(self) {}

    // Logs "op(args)" when the log is on; `args` makes the argument text.
    template <class F> Call& log(F&& args) {
        State& s = state();
        if (s.logEnabled) {
            s.log.push_back(std::string(m_op) + "(" + args() + ")");
        }
        return *this;
    }
    // Resolves a file name received by the operation and installs the
    // controls of that file; answers the resolved path (empty if none).
    std::string install(const xstring& name);
    // Throws the error of the first fault that fires on this call.
    void check();

private:
    std::unique_lock<std::recursive_mutex> m_lock;
    const char* m_op;
    const xobject* m_self;
};

// The frame of a query of an object's own data: not logged, a fault point.
#define GRANITE_QUERY(op)                                                                          \
    ::granite::detail::Call call(op, this);                                                        \
    call.check()

// Argument texts of the call log.
std::string logText(const xstring& text); // "text" in quotes, null unquoted
std::string logBool(bool value);
std::string logObject(const xobject* object); // class name or null

} // namespace detail
} // namespace granite
