// The process-wide state, the call frame and the raising of faults.
#include "state.h"

#include "builder.h"
#include "paths.h"

namespace granite {
namespace detail {

// Keeps the process-wide State and the steps a toolkit operation takes through it. Call::install
// resolves a file name, describe reads that file or answers from its cache, and installControls
// puts its faults and none switches into effect. Call::check then counts the matching faults and
// throws by way of makeError and raise. The models vector and modelIndex describe the same
// entries, so they have to change together.
State& state() {
    // Never destroyed, like the object registry (see object.cpp).
    static State* s = new State;
    return *s;
}

std::shared_ptr<const ModelDesc> State::describe(const std::string& path) {
    if (path.empty()) {
        return nullptr;
    }
    auto it = descriptions.find(path);
    if (it != descriptions.end()) {
        return it->second;
    }
    ++modelFilesRead;
    ReadResult read = readModelFile(path);
    if (!read.desc) {
        lastRefusal = path + ": " + read.error;
        refusals[path] = read.error;
    }
    // A refusal is cached as null, so a refused file is not read again until Reset empties the
    // descriptions.
    descriptions[path] = read.desc;
    return read.desc;
}

void State::installControls(const std::string& path, const ModelDesc& desc) {
    // Installing a file twice would add fresh copies with seen at 0: a fault for call 2 that had
    // already fired would fire again two calls later.
    if (!controlsInstalled.insert(path).second) {
        return;
    }
    for (const gstub::Fault& f : desc.faults) {
        faults.push_back(FaultState{f, 0});
    }
    for (gstub::None what : desc.none) {
        none[static_cast<int>(what)] = true;
    }
}

void State::addModel(ModelEntry entry) {
    // The size before push_back is the new entry's position, and the path has to be read before
    // the entry is moved.
    modelIndex.emplace(entry.path, models.size());
    models.push_back(std::move(entry));
}

void State::reindexModels() {
    // Erasing shifts later entries down: with entry 1 of three gone, entry 2 becomes 1 and its old
    // index is wrong.
    modelIndex.clear();
    for (std::size_t i = 0; i < models.size(); ++i) {
        modelIndex.emplace(models[i].path, i);
    }
}

ModelEntry* State::findModelByPath(const std::string& path) {
    const auto it = modelIndex.find(path);
    if (it == modelIndex.end()) {
        return nullptr;
    }
    // An outdated position yields null instead of another model's entry. The pointer returned is
    // good only until models next grows or shrinks.
    return it->second < models.size() && models[it->second].path == path ? &models[it->second]
                                                                         : nullptr;
}

ModelEntry* State::findModelByModel(const KWModel* model) {
    for (ModelEntry& e : models) {
        if (model != nullptr && e.model.get() == model) {
            return &e;
        }
    }
    return nullptr;
}

xthrowable* makeError(bool kernel, std::int32_t number, bool refCountable) {
    std::lock_guard<std::recursive_mutex> lock(toolkitMutex());
    xthrowable* e = nullptr;
    if (kernel) {
        e = Builder::create<KXKernelError>(number, refCountable);
    } else {
        e = Builder::create<KXToolkitError>(refCountable);
    }
    if (refCountable) {
        xrcattach(e); // the catcher's reference
    } else {
        state().uncounted.push_back(e);
    }
    return e;
}

void raise(xthrowable* error) {
    // The static type thrown is xthrowable*, so a handler for a derived pointer type does not
    // match.
    throw error;
}

std::string Call::install(const xstring& name) {
    State& s = state();
    const std::string path = resolveName(name.ToUtf8());
    // Only faults installed before check runs can fire on the same operation.
    if (auto desc = s.describe(path)) {
        s.installControls(path, *desc);
    }
    return path;
}

namespace {
bool classMatches(const xrtti* rtti, const std::string& className) {
    for (; rtti != nullptr; rtti = rtti->base) {
        if (className == rtti->name) {
            return true;
        }
    }
    return false;
}
} // namespace

void Call::check() {
    State& s = state();
    if (s.faults.empty()) {
        return;
    }
    const gstub::Fault* fire = nullptr;
    // The loop goes on after a fault is chosen so that later ones keep counting. With faults for
    // calls 1 and 2 of one operation, the second fires on call 2; stopping early would delay it to
    // call 3.
    for (FaultState& f : s.faults) {
        if (f.fault.op != m_op) {
            continue;
        }
        if (!f.fault.className.empty() &&
            (m_self == nullptr || !classMatches(m_self->getRtti(), f.fault.className))) {
            continue;
        }
        ++f.seen;
        if (fire == nullptr && (f.fault.call == gstub::kEveryCall || f.seen == f.fault.call)) {
            fire = &f.fault;
        }
    }
    if (fire != nullptr) {
        ++s.faultsRaised;
        raise(makeError(fire->kernel, fire->number, fire->refCountable));
    }
}

std::string logText(const xstring& text) {
    return text.IsNull() ? std::string("null") : "\"" + text.ToUtf8() + "\"";
}

std::string logBool(bool value) {
    return value ? "true" : "false";
}

std::string logObject(const xobject* object) {
    return object == nullptr ? std::string("null") : std::string(object->getRtti()->name);
}

} // namespace detail
} // namespace granite
