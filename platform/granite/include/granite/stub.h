// Control of the toolkit stand-in, for tests and tools only: injected
// failures, "none" answers, object and reference counters, the call log and
// the reset of the session. Producer code never includes this header.
//
// All state is process-wide (one copy in the shared library).
#pragma once

#include "granite/errors.h"
#include "granite/export.h"

class xobject;

#include <cstdint>
#include <string>
#include <vector>

namespace gstub {

// ---- Reset --------------------------------------------------------------

// Starts a fresh session: drops every model, model-file description and
// object the stand-in holds, the faults, the none switches, the call log and
// the event counters (bad releases, faults raised, files read ...), and
// frees the non-ref-countable objects and the memory of destroyed objects
// (held back from reuse while the session ran). Objects still referenced by callers
// stay alive and keep counting as live objects. The call log keeps its
// enabled state.
GRANITE_API void Reset();

// ---- "None" answers -----------------------------------------------------

enum class None {
    Session,             // KGetSession answers empty
    WorkSession,         // KWSession::cast answers null
    Tracker,             // CreateDependencyTracker answers empty
    RetrieveOptions,     // CreateRetrieveOptions answers empty
    ModelFile,           // OpenModelFile answers empty
    Retrieval,           // RetrievePart, RetrieveGAssembly, RetrieveInstance, RetrieveModel,
                         // ImportModel answer empty
    BaseSession,         // KGetBaseSession answers empty
    ImportSettings,      // NeutralImportSettings answers empty
    Translator,          // KGetTranslator answers empty
    Component,           // RetrieveInstance and FindComponent answer empty
    FaceContainer,       // KBody::GetFaceContainer answers empty
    CorrespondenceQuery, // KConversionSettings::CreateCorrespondenceQuery answers empty
};
GRANITE_API void SetNone(None what, bool on = true);
GRANITE_API bool IsNone(None what);
// The model-file spelling ("session", "workSession", ...); empty for none.
GRANITE_API const char* NoneName(None what);

// ---- Injected failures --------------------------------------------------

// Fault::call value: raise on every matching call.
constexpr std::int32_t kEveryCall = 0;
// Kernel error number thrown by a list's GetItem for an index out of range.
constexpr std::int32_t kIndexErrorNumber = 10004;

// Raises a toolkit error from a named operation. The operation name is the
// toolkit function's own name ("RetrieveModel", "HeaderText", "FindComponent",
// "Name", "GetItem", "KGetSession", "KWSession::cast" ...); every toolkit
// operation is a fault point. A fault counts the matching calls made after
// it was added and fires on the call-th of them, or on each when call is
// kEveryCall. The call is logged before the fault fires; the fault fires
// before the operation does anything.
struct Fault {
    std::string op;
    bool kernel = true;       // KXKernelError; false: KXToolkitError
    std::int32_t number = 0;  // kernel error number
    bool refCountable = true; // false: the error is not ref-countable
    std::int32_t call = 1;    // 1 = first call, n = n-th call, kEveryCall = every call
    std::string className;    // when set, only calls on objects of this class or a subclass
};
GRANITE_API void AddFault(const Fault& fault);
GRANITE_API void ClearFaults();
// Shorthands for AddFault.
GRANITE_API void FailWithKernelError(const std::string& op, std::int32_t number,
                                     std::int32_t call = 1);
GRANITE_API void FailWithToolkitError(const std::string& op, bool refCountable,
                                      std::int32_t call = 1);

// Error objects as the toolkit throws them: the caller owns one reference
// (for a non-ref-countable error the stand-in owns it until Reset).
GRANITE_API KXKernelError* MakeKernelError(std::int32_t number, bool refCountable = true);
GRANITE_API KXToolkitError* MakeToolkitError(bool refCountable = true);

// ---- Counters -----------------------------------------------------------

struct Counters {
    std::int64_t liveObjects;          // ref-countable toolkit objects alive now
    std::int64_t liveUncounted;        // non-ref-countable objects alive (freed by Reset)
    std::int64_t objectsCreated;       // ref-countable objects created since Reset
    std::int64_t callerReferences;     // references held outside the toolkit now
    std::int64_t badReleases;          // releases of a dead object, or beyond what callers hold
    std::int64_t badAttaches;          // attaches to a dead object
    std::int64_t faultsRaised;         // injected errors thrown since Reset
    std::int64_t modelFilesRead;       // model files read (refused ones included) since Reset
    std::int64_t modelsLoaded;         // models built from model files since Reset
    std::int64_t modelFilesOpen;       // opened model files alive and not closed
    std::int64_t modelFilesUnclosed;   // opened model files destroyed without Close since Reset
    std::int64_t modelEditorsOpen;     // model editors opened and not closed (alive or not)
    std::int64_t modelEditorsUnclosed; // model editors destroyed without CloseModelEditor
};
GRANITE_API Counters GetCounters();

// References held on a live object (callers' and the toolkit's own), or -1
// when `object` is not a live toolkit object. Never dereferences a dead one.
GRANITE_API std::int32_t RefCount(const xobject* object);

// Called on every release of a reference that a caller holds (xrcrelease,
// an xrchandle going), before the release takes effect, in the releasing
// thread; null stops it. Reset stops it too. Lets a test see, for
// instance, which lock the releasing code holds.
using ReleaseObserver = void (*)(const xobject* object, void* context);
GRANITE_API void SetReleaseObserver(ReleaseObserver observer, void* context);

// ---- Call log -----------------------------------------------------------

// One entry per call of the session, work session, retrieval options,
// import settings, translator and model file operations and of the entry
// points, in call order, e.g.
//   OpenModelFile("c:\work\bracket.prt")
//   RetrieveModel("top.asm",false,null,KRetrieveOptions,KDependencyTracker)
// See docs/model-format.md for the exact text of each entry.
GRANITE_API std::vector<std::string> CallLog();
GRANITE_API void ClearCallLog();
GRANITE_API void SetCallLogEnabled(bool on); // on by default
// Number of log entries whose operation name is `op`.
GRANITE_API std::size_t CountCalls(const std::string& op);

// ---- Session contents and model files -----------------------------------

// The names of the models the session holds, in load order.
GRANITE_API std::vector<std::string> SessionModels();
// Why the last model file that could not be read was refused; empty if none.
// The form is `<path>: <reason>`; a reason is `<what> at <JSON pointer>
// (line <n>)`, without the pointer for the file as a whole.
GRANITE_API std::string LastRefusal();
// Why the session refused the file that `name` resolves to, as the session
// resolves names; empty when it read that file or never tried to.
GRANITE_API std::string RefusalOf(const std::string& name);
// Reads a model file as the session would (without loading anything):
// empty when it is readable, otherwise the reason it is refused.
GRANITE_API std::string CheckModelFile(const std::string& path);

} // namespace gstub
