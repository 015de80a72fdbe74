// The session, the work session, retrieval, import and the entry points.
#include "builder.h"
#include "paths.h"
#include "rtti.h"
#include "state.h"
#include "text.h"

// Turns names into loaded models and keeps the session that holds them. The entry points hand out
// long-lived objects kept in state(). From there a caller either opens a file and passes it with
// its stem to a Retrieve method or to ImportModel, or gives RetrieveModel a name directly; all
// these routes check the kind in the file's description and end in Builder::loadModel. Public
// methods open a Call and run check() before doing their work. An isNone setting, a missing file
// or a wrong kind gives an empty handle, not an error.
GRANITE_DEFINE_CLASS(KModelFile, xobject)
GRANITE_DEFINE_CLASS(KSession, xobject)
GRANITE_DEFINE_CLASS(KWSession, KSession)
GRANITE_DEFINE_CLASS(KRetrieveOptions, xobject)
GRANITE_DEFINE_CLASS(KTrackerEntry, xobject)
GRANITE_DEFINE_CLASS(KDependencyTracker, xobject)
GRANITE_DEFINE_CLASS(KNeutralImportSettings, xobject)
GRANITE_DEFINE_CLASS(KBaseSession, xobject)
GRANITE_DEFINE_CLASS(KTranslator, xobject)

using granite::detail::Builder;
using granite::detail::Call;
using granite::detail::HeaderKind;
using granite::detail::iref;
using granite::detail::logBool;
using granite::detail::logObject;
using granite::detail::logText;
using granite::detail::ModelDesc;
using granite::detail::state;
using gstub::None;

namespace {

// The description of an opened file that a retrieval may use: the file is
// given, not closed, of the expected kind, and `baseName` is its stem.
const ModelDesc* usableFile(const xrchandle<KModelFile>& file, HeaderKind kind,
                            const xstring& baseName) {
    const ModelDesc* desc = Builder::modelFileDesc(file.get());
    // The null test must stay first, as the later tests read through desc. With the stem
    // "bracket", a baseName of "BRACKET" fits but "bracket.prt" does not. The pointer answered is
    // borrowed, so callers use it while they still hold the file.
    if (desc == nullptr || Builder::isClosed(file.get()) || desc->kind != kind ||
        !granite::detail::caselessEqualUtf8(baseName.ToUtf8(), desc->stem)) {
        return nullptr;
    }
    return desc;
}

template <class T> xrchandle<T> sessionObject(iref<T>& slot) {
    // Created on the first request and kept in the slot, so later calls answer the same object for
    // as long as the slot stays filled.
    if (!slot) {
        slot = iref<T>(Builder::create<T>());
    }
    return slot.handle();
}

} // namespace

// ---- Model file -------------------------------------------------------------

KModelFile::~KModelFile() {
    auto& s = state();
    // Only a file that was never closed is counted here. Together with the test in Close() this
    // lowers modelFilesOpen once per file, whichever way the file ends.
    if (!m_closed) {
        --s.modelFilesOpen;
        ++s.modelFilesUnclosed;
    }
}

void KModelFile::Close() {
    Call call("Close", this);
    call.log([] { return std::string(); });
    call.check();
    // A second Close() changes nothing; without the test the count of open files would drop twice.
    if (!m_closed) {
        m_closed = true;
        --state().modelFilesOpen;
    }
}

// ---- Session ----------------------------------------------------------------

xrchandle<KModelFile> KSession::OpenModelFile(const xstring& name) {
    Call call("OpenModelFile", this);
    call.log([&] { return logText(name); });
    // The path that install answers, not the name as given, is what the description is looked up
    // by.
    const std::string path = call.install(name);
    call.check();
    if (state().isNone(None::ModelFile)) {
        return {};
    }
    std::shared_ptr<const ModelDesc> desc = state().describe(path);
    if (!desc) {
        return {};
    }
    // The file takes a share of the description, which the Retrieve methods read later through
    // modelFileDesc instead of describing the path again.
    return xrchandle<KModelFile>::attach(Builder::newModelFile(path, std::move(desc)));
}

std::int32_t KSession::NameStatus(const xstring& name) {
    Call call("NameStatus", this);
    call.log([&] { return logText(name); });
    const std::string path = call.install(name);
    call.check();
    std::shared_ptr<const ModelDesc> desc = state().describe(path);
    // 0 answers a name without a description. No KModelFile is created, so the count of open files
    // is not touched.
    return desc ? desc->nameStatus : 0;
}

// The mode goes into the call log only; nothing is stored, so retrievals here do not depend on it.
void KSession::SetMode(std::int32_t mode, bool on) {
    Call call("SetMode", this);
    call.log([&] { return std::to_string(mode) + "," + logBool(on); });
    call.check();
}

xrchandle<KWModel> KSession::RetrievePart(const xrchandle<KModelFile>& file,
                                          const xstring& baseName) {
    Call call("RetrievePart", this);
    call.log([&] { return logObject(file.get()) + "," + logText(baseName); });
    call.check();
    // The file must still be open, so a caller closes it after the retrieval, not before.
    const ModelDesc* desc = usableFile(file, HeaderKind::Part, baseName);
    if (state().isNone(None::Retrieval) || desc == nullptr) {
        return {};
    }
    return Builder::loadModel(desc->path).handle();
}

xrchandle<KWModel> KSession::RetrieveGAssembly(const xrchandle<KModelFile>& file,
                                               const xstring& baseName) {
    Call call("RetrieveGAssembly", this);
    call.log([&] { return logObject(file.get()) + "," + logText(baseName); });
    call.check();
    // Differs from RetrievePart only in the kind: a part file given here yields an empty handle.
    const ModelDesc* desc = usableFile(file, HeaderKind::Assembly, baseName);
    if (state().isNone(None::Retrieval) || desc == nullptr) {
        return {};
    }
    return Builder::loadModel(desc->path).handle();
}

xrchandle<KProEComponent> KSession::RetrieveInstance(const xrchandle<KModelFile>& file,
                                                     const xstring& baseName) {
    Call call("RetrieveInstance", this);
    call.log([&] { return logObject(file.get()) + "," + logText(baseName); });
    call.check();
    const ModelDesc* desc = usableFile(file, HeaderKind::InstPart, baseName);
    // The answer is a component made by a retrieval, so either setting, no retrieval or no
    // component, empties it.
    if (state().isNone(None::Retrieval) || state().isNone(None::Component) || desc == nullptr) {
        return {};
    }
    // Loading comes first because it puts the model into the session, where findModelByPath then
    // finds it by the same path. The result of that lookup is used without a null test, so this
    // order must stay.
    if (!Builder::loadModel(desc->path)) {
        return {};
    }
    // Answers the component that stands for the instance, not the model itself.
    return state().findModelByPath(desc->path)->instanceComponent.handle();
}

xstring KSession::HeaderText(const xrchandle<KModelFile>& file) {
    Call call("HeaderText", this);
    call.log([&] { return logObject(file.get()); });
    call.check();
    const ModelDesc* desc = Builder::modelFileDesc(file.get());
    // Does not ask whether the file is closed: the header text can still be read after Close().
    // Only a handle without a description gives an empty string.
    return desc == nullptr ? xstring() : desc->headerText;
}

xrchandle<KDependencyTracker> KSession::CreateDependencyTracker() {
    Call call("CreateDependencyTracker", this);
    call.log([] { return std::string(); });
    call.check();
    if (state().isNone(None::Tracker)) {
        return {};
    }
    // A new tracker for each call, meant to be passed to RetrieveModel, which fills it.
    return xrchandle<KDependencyTracker>::attach(Builder::newTracker());
}

namespace {
bool sameModel(const KWModel& model, const xstring& name, const std::int32_t* typeCode) {
    const ModelDesc& d = Builder::modelDesc(model);
    // Names match without regard to case. A null typeCode accepts any type, which is how
    // EraseModelByName searches by name alone.
    return granite::detail::caselessEqual(d.name.ToUtf16(), name.ToUtf16()) &&
           (typeCode == nullptr || d.typeCode == *typeCode);
}

// Removes the first session model that matches; answers it. By name alone
// (no type code) a model that was retrieved itself goes before one loaded
// only as a component, which leaves with the model that uses it: an assembly
// and its part may share a name ("m.asm" placing "m.prt").
iref<KWModel> eraseModel(const xstring& name, const std::int32_t* typeCode) {
    auto& models = state().models;
    auto match = models.end();
    for (auto it = models.begin(); it != models.end(); ++it) {
        if (!sameModel(*it->model.get(), name, typeCode)) {
            continue;
        }
        // The first match is kept as a fallback while the search goes on. With a component "m"
        // first and a retrieved "m" second, the second is taken; if only components match, the
        // first of them is.
        if (match == models.end()) {
            match = it;
        }
        if (typeCode != nullptr || !it->asComponent) {
            match = it;
            break;
        }
    }
    if (match == models.end()) {
        return {};
    }
    // Takes a reference before the entry goes, so the model outlives its removal and can be handed
    // to the caller.
    iref<KWModel> erased = match->model;
    models.erase(match);
    // Erasing shifts the later entries, so the index is rebuilt before the next step works on the
    // models. That step then drops component models that no remaining model uses.
    state().reindexModels();
    Builder::eraseUnusedComponentModels();
    return erased;
}
} // namespace

bool KSession::HasModel(const xstring& name, std::int32_t typeCode) {
    Call call("HasModel", this);
    call.log([&] { return logText(name) + "," + std::to_string(typeCode); });
    call.check();
    // Models loaded only as components count as well, since asComponent is not looked at.
    for (const auto& entry : state().models) {
        if (sameModel(*entry.model.get(), name, &typeCode)) {
            return true;
        }
    }
    return false;
}

void KSession::EraseModel(const xstring& name, std::int32_t typeCode) {
    Call call("EraseModel", this);
    call.log([&] { return logText(name) + "," + std::to_string(typeCode); });
    call.check();
    // The reference answered is dropped at once. A model that is not in the session is passed over
    // without an error.
    eraseModel(name, &typeCode);
}

xrchandle<KWModel> KSession::EraseModelByName(const xstring& name) {
    Call call("EraseModelByName", this);
    call.log([&] { return logText(name); });
    call.check();
    // The caller gets the model just taken out of the session, or an empty handle if no name
    // matched.
    return eraseModel(name, nullptr).handle();
}

// ---- Work session -----------------------------------------------------------

KWSession* KWSession::cast(xobject* object) {
    Call call("KWSession::cast", object);
    call.log([&] { return logObject(object); });
    call.check();
    // Null is ruled out before isKindOf is called on the object. The static_cast below does no
    // check of its own and relies on the class test made here.
    if (object == nullptr || state().isNone(None::WorkSession) ||
        !object->isKindOf(KWSession::getClassRtti())) {
        return nullptr;
    }
    return static_cast<KWSession*>(object);
}

xrchandle<KRetrieveOptions> KWSession::CreateRetrieveOptions(const xrchandle<KWSession>& self,
                                                             std::int32_t a, std::int32_t b) {
    Call call("CreateRetrieveOptions", this);
    call.log([&] {
        // A handle to this very session is logged as "self", which shows in the log whether the
        // caller passed the session it called. Like a and b, the handle is only logged and does
        // not shape the options.
        return (self.get() == this ? std::string("self") : logObject(self.get())) + "," +
               std::to_string(a) + "," + std::to_string(b);
    });
    call.check();
    if (state().isNone(None::RetrieveOptions)) {
        return {};
    }
    return xrchandle<KRetrieveOptions>::attach(Builder::create<KRetrieveOptions>());
}

xrchandle<KWModel> KWSession::RetrieveModel(const xstring& name, bool instance,
                                            const xrchandle<xobject>& reserved,
                                            const xrchandle<KRetrieveOptions>& options,
                                            const xrchandle<KDependencyTracker>& tracker) {
    Call call("RetrieveModel", this);
    call.log([&] {
        return logText(name) + "," + logBool(instance) + "," + logObject(reserved.get()) + "," +
               logObject(options.get()) + "," + logObject(tracker.get());
    });
    const std::string path = call.install(name);
    call.check();
    if (state().isNone(None::Retrieval)) {
        return {};
    }
    std::shared_ptr<const ModelDesc> desc = state().describe(path);
    if (!desc) {
        return {};
    }
    // The flag chooses between instance files and ordinary ones, and a part or an assembly will do
    // in either case. A neutral file fits neither and has to go through ImportModel.
    const bool kindFits =
        instance ? (desc->kind == HeaderKind::InstAssembly || desc->kind == HeaderKind::InstPart)
                 : (desc->kind == HeaderKind::Assembly || desc->kind == HeaderKind::Part);
    if (!kindFits) {
        return {};
    }
    iref<KWModel> model = Builder::loadModel(path);
    // Filled only after a successful load, so a failed retrieval leaves the caller's tracker as it
    // was. The options and the reserved handle are logged but do not affect the load.
    if (model && tracker) {
        Builder::fillTracker(*tracker, *model.get());
    }
    return model.handle();
}

// ---- Retrieval options, tracker ---------------------------------------------

void KRetrieveOptions::setFlag(int index, bool on) {
    // There is no range check here: the index has to lie within m_flags, which the setters below
    // ensure by passing fixed numbers.
    m_flags[index] = on;
}

// Generates one setter per letter. The letter is pasted into the method name and also into the
// logged name, so the two cannot drift apart.
#define GRANITE_RETRIEVE_FLAG(Letter, Index)                                                       \
    void KRetrieveOptions::SetRetrieveFlag##Letter(bool on) {                                      \
        Call call("SetRetrieveFlag" #Letter, this);                                                \
        call.log([&] { return logBool(on); });                                                     \
        call.check();                                                                              \
        setFlag(Index, on);                                                                        \
    }
// The second number is the position in m_flags, so each letter needs its own: A to F take 0 to 5.
GRANITE_RETRIEVE_FLAG(A, 0)
GRANITE_RETRIEVE_FLAG(B, 1)
GRANITE_RETRIEVE_FLAG(C, 2)
GRANITE_RETRIEVE_FLAG(D, 3)
GRANITE_RETRIEVE_FLAG(E, 4)
GRANITE_RETRIEVE_FLAG(F, 5)
#undef GRANITE_RETRIEVE_FLAG

xrchandle<KNameList> KTrackerEntry::Names() const {
    Call call("Names", this);
    call.check();
    // The names come as one KNameList, to be read by index from 0.
    return m_names.handle();
}

std::int32_t KTrackerEntry::State() const {
    Call call("State", this);
    call.check();
    return m_state;
}

xrchandle<KList> KDependencyTracker::Entries() const {
    Call call("Entries", this);
    call.check();
    return m_entries.handle();
}

// ---- Neutral import -----------------------------------------------------------

void KNeutralImportSettings::SetImportFlagA(bool on) {
    Call call("SetImportFlagA", this);
    call.log([&] { return logBool(on); });
    call.check();
    // Kept on this settings object only; it is not written to the session.
    m_flagA = on;
}

void KNeutralImportSettings::SetImportFlagB(bool on) {
    Call call("SetImportFlagB", this);
    call.log([&] { return logBool(on); });
    call.check();
    m_flagB = on;
}

xrchandle<KNeutralImportSettings> KBaseSession::NeutralImportSettings() {
    Call call("NeutralImportSettings", this);
    call.log([] { return std::string(); });
    call.check();
    if (state().isNone(None::ImportSettings)) {
        return {};
    }
    // Each call makes new settings, so flags set on one object do not carry over to the next.
    return xrchandle<KNeutralImportSettings>::attach(Builder::create<KNeutralImportSettings>());
}

xrchandle<KWModel> KTranslator::ImportModel(std::int32_t format, const xrchandle<KModelFile>& file,
                                            const xrchandle<KNeutralImportSettings>& settings,
                                            const xrchandle<xobject>& reserved) {
    Call call("ImportModel", this);
    call.log([&] {
        return std::to_string(format) + "," + logObject(file.get()) + "," +
               logObject(settings.get()) + "," + logObject(reserved.get());
    });
    call.check();
    const ModelDesc* desc = Builder::modelFileDesc(file.get());
    // Only format 2 is accepted, with an open file whose kind is Neutral. No base name is
    // compared, unlike in the Retrieve methods. desc is tested for null before its kind is read;
    // the settings and the reserved handle are only logged.
    if (state().isNone(None::Retrieval) || format != 2 || desc == nullptr ||
        Builder::isClosed(file.get()) || desc->kind != HeaderKind::Neutral) {
        return {};
    }
    return Builder::loadModel(desc->path).handle();
}

// ---- Entry points ---------------------------------------------------------------

xrchandle<KSession> KGetSession() {
    // A free function has no object to name, hence the null.
    Call call("KGetSession", nullptr);
    call.log([] { return std::string(); });
    call.check();
    // Tested before sessionObject, so no session is created when none is to be answered.
    if (state().isNone(None::Session)) {
        return {};
    }
    return sessionObject(state().session);
}

xrchandle<KBaseSession> KGetBaseSession() {
    Call call("KGetBaseSession", nullptr);
    call.log([] { return std::string(); });
    call.check();
    if (state().isNone(None::BaseSession)) {
        return {};
    }
    // The base session has its own slot and is created on first use, independently of KGetSession.
    return sessionObject(state().baseSession);
}

xrchandle<KTranslator> KGetTranslator() {
    Call call("KGetTranslator", nullptr);
    call.log([] { return std::string(); });
    call.check();
    if (state().isNone(None::Translator)) {
        return {};
    }
    // Callers share one translator; ImportModel keeps nothing on it between imports.
    return sessionObject(state().translator);
}
