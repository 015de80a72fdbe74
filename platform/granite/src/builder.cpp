// Building toolkit objects from model-file descriptions, and the loading of
// a model together with the models of its components.
#include "builder.h"

#include "paths.h"
#include "text.h"

namespace granite {
namespace detail {

KList* Builder::newList(std::vector<iref<xobject>> items) {
    KList* list = create<KList>();
    list->m_items = std::move(items);
    return list;
}

KNameList* Builder::newNameList(std::vector<xstring> names) {
    KNameList* list = create<KNameList>();
    list->m_names = std::move(names);
    return list;
}

KTrackerEntry* Builder::newTrackerEntry(const std::vector<xstring>* names, std::int32_t state) {
    KTrackerEntry* entry = create<KTrackerEntry>();
    if (names != nullptr) {
        entry->m_names = iref<KNameList>(newNameList(*names));
    }
    entry->m_state = state;
    return entry;
}

KModelFile* Builder::newModelFile(const std::string& path, std::shared_ptr<const ModelDesc> desc) {
    KModelFile* file = create<KModelFile>();
    file->m_path = path;
    file->m_desc = std::move(desc);
    ++state().modelFilesOpen;
    return file;
}

KDependencyTracker* Builder::newTracker() {
    KDependencyTracker* tracker = create<KDependencyTracker>();
    tracker->m_entries = iref<KList>(newList({}));
    return tracker;
}

const ModelDesc* Builder::modelFileDesc(const KModelFile* file) {
    return file == nullptr ? nullptr : file->m_desc.get();
}

bool Builder::isClosed(const KModelFile* file) {
    return file != nullptr && file->m_closed;
}

const ModelDesc& Builder::modelDesc(const KWModel& model) {
    return *model.m_desc;
}

KWModel* Builder::newModel(const std::shared_ptr<const ModelDesc>& desc) {
    switch (desc->modelClass) {
    case ModelClass::Part:
        return create<KPartModel>(desc);
    case ModelClass::Assembly:
        return create<KAssembly>(desc);
    case ModelClass::ProEAssembly:
        return create<KProEAssembly>(desc);
    }
    return nullptr;
}

KComponent* Builder::newComponent(bool proe, const xstring& name, const xstring& fileName,
                                  std::int32_t state) {
    KComponent* c = proe ? create<KProEComponent>() : create<KComponent>();
    c->m_name = name;
    c->m_fileName = fileName;
    c->m_state = state;
    return c;
}

iref<KList> Builder::attributeList(const std::vector<AttributeDesc>& items) {
    std::vector<iref<xobject>> objects;
    for (const AttributeDesc& a : items) {
        if (a.null) {
            objects.emplace_back();
        } else if (!a.general) {
            objects.emplace_back(create<KAttribute>());
        } else {
            KGeneralAttribute* g = create<KGeneralAttribute>();
            objects.emplace_back(g);
            if (a.hasDescriptor) {
                g->m_descriptor =
                    iref<KAttributeDescriptor>(create<KAttributeDescriptor>(a.category));
            }
            g->m_name = a.name;
            g->m_value = a.value;
        }
    }
    return iref<KList>(newList(std::move(objects)));
}

iref<KWModel> Builder::loadModel(const std::string& path, bool asComponent) {
    State& s = state();
    if (ModelEntry* loaded = s.findModelByPath(path)) {
        loaded->asComponent = loaded->asComponent && asComponent;
        return loaded->model;
    }
    if (s.loading.count(path) != 0) {
        return {}; // a cycle: the file is being loaded further up
    }
    std::shared_ptr<const ModelDesc> desc = s.describe(path);
    if (!desc) {
        return {};
    }
    s.installControls(path, *desc);
    iref<KWModel> model(newModel(desc));
    ++s.modelsLoaded;

    if (auto* assembly = KAssembly::cast(model.get())) {
        const bool proe = KProEAssembly::cast(assembly) != nullptr;
        s.loading.insert(path);
        struct Unmark {
            State& s;
            const std::string& path;
            ~Unmark() { s.loading.erase(path); }
        } unmark{s, path};
        const std::string folder = folderOf(path);
        for (const ComponentDesc& cd : desc->components) {
            iref<KComponent> c(newComponent(proe, cd.name, cd.fileName, cd.state));
            const std::string componentPath = resolveName(folder + "/" + cd.fileNameUtf8);
            if (!componentPath.empty()) {
                c->m_model = loadModel(componentPath, true);
            }
            assembly->m_components.push_back(std::move(c));
        }
    }

    ModelEntry entry{path, model, {}, asComponent};
    if (desc->kind == HeaderKind::InstPart) {
        iref<KComponent> c(newComponent(true, desc->instanceName, desc->instanceFileName, 0));
        c->m_model = model;
        entry.instanceComponent = iref<KProEComponent>(KProEComponent::cast(c.get()));
    }
    s.models.push_back(std::move(entry));
    return model;
}

void Builder::eraseUnusedComponentModels() {
    auto& models = state().models;
    const auto used = [&models](const KWModel* m) {
        for (const ModelEntry& e : models) {
            if (const KAssembly* a = KAssembly::cast(e.model.get())) {
                for (const iref<KComponent>& c : a->m_components) {
                    if (c->m_model.get() == m) {
                        return true;
                    }
                }
            }
        }
        return false;
    };
    // Erasing one may free the components below it: repeat until none goes.
    for (bool erased = true; erased;) {
        erased = false;
        for (auto it = models.begin(); it != models.end(); ++it) {
            if (it->asComponent && !used(it->model.get())) {
                models.erase(it);
                erased = true;
                break;
            }
        }
    }
}

void Builder::collectMissing(const KAssembly& assembly, std::vector<xstring>& path,
                             std::vector<const KAssembly*>& walk, std::vector<iref<xobject>>& out) {
    walk.push_back(&assembly);
    for (const iref<KComponent>& c : assembly.m_components) {
        path.push_back(c->m_name);
        if (!c->m_model) {
            out.emplace_back(newTrackerEntry(&path, c->m_state));
        } else if (const KAssembly* sub = KAssembly::cast(c->m_model.get())) {
            bool onWalk = false;
            for (const KAssembly* a : walk) {
                onWalk = onWalk || a == sub;
            }
            if (!onWalk) {
                collectMissing(*sub, path, walk, out);
            }
        }
        path.pop_back();
    }
    walk.pop_back();
}

void Builder::fillTracker(KDependencyTracker& tracker, const KWModel& model) {
    std::vector<iref<xobject>> entries;
    for (const TrackerEntryDesc& e : model.m_desc->tracker) {
        if (e.null) {
            entries.emplace_back();
        } else {
            entries.emplace_back(newTrackerEntry(e.hasNames ? &e.names : nullptr, e.state));
        }
    }
    if (const KAssembly* assembly = KAssembly::cast(const_cast<KWModel*>(&model))) {
        std::vector<xstring> path;
        std::vector<const KAssembly*> walk;
        collectMissing(*assembly, path, walk, entries);
    }
    tracker.m_entries = iref<KList>(newList(std::move(entries)));
}

KProEComponent* Builder::findComponent(const KAssembly& top, const KNameList* names) {
    if (names == nullptr || names->m_names.empty()) {
        return nullptr;
    }
    const KAssembly* assembly = &top;
    KComponent* found = nullptr;
    for (const xstring& name : names->m_names) {
        if (assembly == nullptr) {
            return nullptr;
        }
        found = nullptr;
        const std::u16string wanted = name.ToUtf16();
        for (const iref<KComponent>& c : assembly->m_components) {
            if (caselessEqual(c->m_name.ToUtf16(), wanted)) {
                found = c.get();
                break;
            }
        }
        if (found == nullptr) {
            return nullptr;
        }
        assembly = KAssembly::cast(found->m_model.get());
    }
    return KProEComponent::cast(found);
}

} // namespace detail
} // namespace granite
