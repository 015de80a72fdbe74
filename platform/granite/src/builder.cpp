// Building toolkit objects from model-file descriptions, and the loading of
// a model together with the models of its components.
#include "builder.h"

#include "paths.h"
#include "text.h"

#include <unordered_map>

namespace granite {
namespace detail {

// Turns model descriptions into toolkit objects and keeps the session's set of loaded models in
// step with the assemblies that use them. loadModel finds or describes a file, creates its model,
// loads component models by recursion where the assembly's class asks for it, and then registers
// the result in the shared session state. buildItems separately makes the geometry, attributes and
// layers of one description. Other functions walk loaded assemblies to drop unused models, report
// missing ones or find a component by name. Builders that return a raw pointer leave it to the
// caller to hold the object in a counted reference.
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

// A null pointer gives an entry without a name list, which differs from an entry with an empty
// one. The names are copied, because collectMissing goes on changing the vector it passes.
KTrackerEntry* Builder::newTrackerEntry(const std::vector<xstring>* names, std::int32_t state) {
    KTrackerEntry* entry = create<KTrackerEntry>();
    if (names != nullptr) {
        entry->m_names = iref<KNameList>(newNameList(*names));
    }
    entry->m_state = state;
    return entry;
}

// The file object shares ownership of the description. Creating it also raises the session's count
// of open model files, so it must not be used for a temporary object that nobody closes.
KModelFile* Builder::newModelFile(const std::string& path, std::shared_ptr<const ModelDesc> desc) {
    KModelFile* file = create<KModelFile>();
    file->m_path = path;
    file->m_desc = std::move(desc);
    ++state().modelFilesOpen;
    return file;
}

// A new tracker has an empty list and not a missing one, so it can be read before fillTracker
// replaces the list.
KDependencyTracker* Builder::newTracker() {
    KDependencyTracker* tracker = create<KDependencyTracker>();
    tracker->m_entries = iref<KList>(newList({}));
    return tracker;
}

// The pointer is borrowed from the file object, which holds the description; a null file gives
// null.
const ModelDesc* Builder::modelFileDesc(const KModelFile* file) {
    return file == nullptr ? nullptr : file->m_desc.get();
}

// A null file counts as not closed, so this answer alone does not show that there is a file.
bool Builder::isClosed(const KModelFile* file) {
    return file != nullptr && file->m_closed;
}

const ModelDesc& Builder::modelDesc(const KWModel& model) {
    // Dereferenced without a test: a model must have a description. loadModel keeps to this by
    // giving up before newModel when there is none.
    return *model.m_desc;
}

KWModel* Builder::newModel(const std::shared_ptr<const ModelDesc>& desc) {
    // The class chosen here decides later behaviour: loadModel tests it by cast to see whether
    // there are components and whether their models load too. Null is returned for a value that
    // matches none of the cases.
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

// Sets only the names and the state; id, kind, type and placement keep their defaults. loadModel
// uses this form for an instance part, which has no component description.
KComponent* Builder::newComponent(bool proe, const xstring& name, const xstring& fileName,
                                  std::int32_t state) {
    KComponent* c = proe ? create<KProEComponent>() : create<KComponent>();
    c->m_name = name;
    c->m_fileName = fileName;
    c->m_state = state;
    return c;
}

// The type is a parameter of its own because the description may lack it; loadModel then works it
// out from the component's file.
KComponent* Builder::newComponent(bool proe, const ComponentDesc& d, std::int32_t type) {
    KComponent* c = newComponent(proe, d.name, d.fileName, d.state);
    c->m_id = d.id;
    c->m_kind = 9;
    c->m_type = type;
    // A component without a placement gets no matrix, not an identity matrix, so callers can tell
    // the two apart.
    if (d.hasPlacement) {
        KMatrix3D* m = create<KMatrix3D>();
        c->m_placement = iref<KMatrix3D>(m);
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 4; ++k) {
                // Rows and columns keep their places: placement[r][k] goes to m_values[r][k]
                // without transposing.
                m->m_values[r][k] = d.placement[r][k];
            }
        }
    }
    setAttributes(*c, d.attributes);
    // The cast gives null for a plain component, which has no such fields. When there is no
    // separate file name the ordinary one is used, so a component described with just "bolt.prt"
    // reports that name in both places.
    if (auto* p = KProEComponent::cast(c)) {
        p->m_modelName = d.modelName;
        p->m_proeFileName = d.hasProeFileName ? d.proeFileName : d.fileName;
    }
    return c;
}

KIntList* Builder::newIntList(std::vector<std::int32_t> values) {
    KIntList* list = create<KIntList>();
    list->m_values = std::move(values);
    return list;
}

void Builder::setComponentModel(KComponent& component, const iref<KWModel>& model) {
    component.m_model = model;
    // A model given to a component from outside is marked as loaded for a component, even if it
    // was opened directly before. That makes it a candidate for eraseUnusedComponentModels once no
    // assembly uses it.
    if (ModelEntry* entry = state().findModelByModel(model.get())) {
        entry->asComponent = true;
    }
}

// Gives one list entry per description in the same order, with null descriptions as empty entries.
// The result is a list even when there are no attributes.
iref<KList> Builder::attributeList(const std::vector<AttributeDesc>& items) {
    std::vector<iref<xobject>> objects;
    for (const AttributeDesc& a : items) {
        if (a.null) {
            objects.emplace_back();
            continue;
        }
        // The matching case sets this, and the code after the switch attaches the parts common to
        // all types through it.
        KAttribute* attribute = nullptr;
        switch (a.type) {
        case AttributeType::Other:
            attribute = create<KAttribute>();
            break;
        case AttributeType::General: {
            KGeneralAttribute* g = create<KGeneralAttribute>();
            // A general attribute may lack its descriptor and still carry a name and a value.
            if (a.hasDescriptor) {
                g->m_descriptor =
                    iref<KAttributeDescriptor>(create<KAttributeDescriptor>(a.category));
            }
            g->m_name = a.name;
            g->m_value = a.value;
            attribute = g;
            break;
        }
        case AttributeType::Color: {
            KColorAttribute* c = create<KColorAttribute>();
            // Colour and highlight are separately optional, while the scalar fields below are
            // copied in any case.
            if (a.hasColor) {
                c->m_color = iref<KColorRGB>(create<KColorRGB>(a.color[0], a.color[1], a.color[2]));
            }
            if (a.hasHighlight) {
                c->m_highlight = iref<KColorRGB>(
                    create<KColorRGB>(a.highlight[0], a.highlight[1], a.highlight[2]));
            }
            c->m_ambient = a.ambient;
            c->m_diffuse = a.diffuse;
            c->m_specular = a.specular;
            c->m_shininess = a.shininess;
            c->m_transparency = a.transparency;
            c->m_extraScalar = a.extraScalar;
            c->m_extraInteger = a.extraInteger;
            attribute = c;
            break;
        }
        case AttributeType::Name: {
            KNameAttribute* n = create<KNameAttribute>();
            n->m_text = a.text;
            attribute = n;
            break;
        }
        }
        // The list holds the attribute before its reference and target are made. The raw pointer
        // stays good when the vector grows, since only the references move and not the objects.
        objects.emplace_back(attribute);
        if (a.hasReference) {
            KAttributeReference* r = create<KAttributeReference>();
            attribute->m_reference = iref<KAttributeReference>(r);
            // A reference without a path is still created, so "has a reference" and "has a path"
            // remain two separate facts.
            if (a.hasReferencePath) {
                r->m_pathIds = iref<KIntList>(newIntList(a.referencePath));
            }
        }
        if (a.hasTarget) {
            attribute->m_target =
                iref<KAttributeTarget>(create<KAttributeTarget>(a.targetKind, a.targetItem));
        }
    }
    return iref<KList>(newList(std::move(objects)));
}

// An absent box gives an empty reference, so that it is not taken for a box of zero size at the
// origin.
iref<KBox3D> Builder::newBox(const BoxDesc& box) {
    if (!box.present) {
        return {};
    }
    iref<KBox3D> b(create<KBox3D>());
    b->m_min = iref<KPoint3D>(create<KPoint3D>(box.min[0], box.min[1], box.min[2]));
    b->m_max = iref<KPoint3D>(create<KPoint3D>(box.max[0], box.max[1], box.max[2]));
    return b;
}

void Builder::setAttributes(KItem& item, const AttributeLists& lists) {
    for (const auto& [kind, attributes] : lists) {
        // One list per kind: a list already stored for the same kind is replaced, and those of
        // other kinds stay.
        item.m_attributeLists[kind] = attributeList(attributes);
    }
}

// Returns the item's own map and not a copy, so the result must not be used after the item is
// gone.
const std::map<std::int32_t, iref<KList>>& Builder::itemAttributeLists(const KItem& item) {
    return item.m_attributeLists;
}

// Creates a real KFace, where newItem with kind 1 would give a plain KItem that fails a cast to
// KFace.
iref<KFace> Builder::newFace(std::int32_t id) {
    iref<KFace> face(create<KFace>());
    face->m_id = id;
    face->m_kind = 1;
    return face;
}

iref<KItem> Builder::newItem(std::int32_t id, std::int32_t kind) {
    iref<KItem> item(create<KItem>());
    item->m_id = id;
    item->m_kind = kind;
    return item;
}

// The order follows the references between items: curve entities, then bodies and their topology,
// then curve items, which may add entities, then surfaces, which use those entities, and layers,
// which use bodies and curve items. The caller owns the returned structure, and through it the
// items.
std::unique_ptr<ModelItems> Builder::buildItems(const ModelDesc& desc) {
    auto items = std::make_unique<ModelItems>();
    items->ownBox = newBox(desc.box);
    buildFeatures(desc, *items);
    buildDatums(desc, *items);
    buildAnnotations(desc, *items);

    // Curve entities first: edges and curve items refer to them.
    std::map<std::int32_t, iref<KCurve>>& entities = items->curveEntities;
    entities = buildCurves(desc.curves);

    std::map<std::int32_t, iref<KBody>>& bodies = items->bodies;
    // One index serves all bodies. Building fills it body by body, and linking waits for a second
    // loop so that the topology of every body has been built by then.
    TopologyIndex topology;
    topology.curves = &entities;
    for (std::size_t i = 0; i < desc.bodies.size(); ++i) {
        const BodyDesc& bd = desc.bodies[i];
        iref<KBody> body(create<KBody>());
        body->m_id = bd.id;
        body->m_kind = 4;
        body->m_box = newBox(bd.box);
        body->m_flag = bd.flag;
        // Keeps the body's position in desc.bodies, so its description can be reached without
        // searching by id.
        body->m_descIndex = static_cast<std::int32_t>(i);
        setAttributes(*body.get(), bd.attributes);
        buildTopology(bd.topology, *body.get(), topology);
        bodies[bd.id] = body;
    }
    for (const BodyDesc& bd : desc.bodies) {
        linkTopology(bd.topology, *bodies.at(bd.id).get(), topology);
    }
    if (desc.hasSolidBody) {
        items->solidBody = bodies[desc.solidBody];
    }
    for (const FaceItemDesc& fd : desc.faceItems) {
        // These faces are kept by id in faceItems and are not entered in the topology index, so
        // the surfaces assigned further down do not reach them.
        iref<KFace> face = newFace(fd.id);
        if (fd.attributes) {
            setAttributes(*face.get(), *fd.attributes);
        }
        if (fd.derivation) {
            setDerivation(*face.get(), *fd.derivation);
        }
        items->faceItems[fd.id] = face;
    }
    for (const FaceItemDesc& ed : desc.edgeItems) {
        iref<KEdge> edge(create<KEdge>());
        edge->m_id = ed.id;
        edge->m_kind = 2;
        // Attributes and derivation are optional separately; an edge item without either still
        // exists with its id and kind.
        if (ed.attributes) {
            setAttributes(*edge.get(), *ed.attributes);
        }
        if (ed.derivation) {
            setDerivation(*edge.get(), *ed.derivation);
        }
        items->edgeItems[ed.id] = edge;
    }

    if (desc.hasBodyItems) {
        std::vector<iref<xobject>> list;
        for (const BodyItemDesc& bd : desc.bodyItems) {
            if (bd.null) {
                list.emplace_back();
                continue;
            }
            KBodyItem* item = create<KBodyItem>();
            // Added before it is filled, so the list owns the item from the start and the raw
            // pointer below remains usable.
            list.emplace_back(item);
            item->m_id = bd.id;
            item->m_kind = 5;
            if (bd.hasBody) {
                item->m_body = bodies[bd.body];
            }
            if (bd.hasOwnerType) {
                KItemOwner* owner = create<KItemOwner>();
                owner->m_type = bd.ownerType;
                // The owner is kept beside the item, in a map with the item's address as key. The
                // key stays meaningful because the list stored below holds the item.
                items->bodyItemOwners[item] = iref<KItemOwner>(owner);
            }
            setAttributes(*item, bd.attributes);
        }
        items->bodyItems = iref<KList>(newList(std::move(list)));
    }

    // Curve items, and one entity object per entity number: the described
    // curve of that number, or a plain curve.
    std::map<std::int32_t, iref<KCurve>> curvesById;
    std::vector<iref<xobject>> curveList;
    for (const CurveItemDesc& cd : desc.curveItems) {
        if (cd.null) {
            curveList.emplace_back();
            continue;
        }
        iref<KCurve> curve(create<KCurve>());
        curve->m_id = cd.id;
        curve->m_kind = 3;
        curve->m_status = cd.status;
        curve->m_box = newBox(cd.box);
        setAttributes(*curve.get(), cd.attributes);
        setBsplineForm(*curve.get(), cd.bsplineForm);
        if (cd.hasEntity) {
            // Taken by reference so that a curve created here lands in the map. If curve items 5
            // and 6 both name entity 40 and no curve 40 is described, the first creates a plain
            // one and the second finds it, so both share one object.
            iref<KCurve>& entity = entities[cd.entity];
            if (!entity) {
                entity = iref<KCurve>(create<KCurve>());
                entity->m_id = cd.entity;
                entity->m_kind = 3;
            }
            curve->m_entity = entity;
        }
        // Remembered by id so that layers can refer to the same curve object later.
        curvesById[cd.id] = curve;
        curveList.emplace_back(curve.get());
    }
    // The list is published only when the description has one. Curves for layers come from
    // curvesById and do not depend on it.
    if (desc.hasCurveItems) {
        items->curves = iref<KList>(newList(std::move(curveList)));
    }

    // Surfaces by id; a ruled surface's generators are curves by id.
    const auto generator = [&](bool has, std::int32_t id) {
        // Must run after the curve items, whose plain entities may serve as generators too. A
        // number without a curve gives an empty reference.
        return has ? entities[id] : iref<KCurve>();
    };
    for (const SurfaceDesc& sd : desc.surfaces) {
        items->surfaces[sd.id] = newSurface(sd.spec, generator(sd.hasFirst, sd.first),
                                            generator(sd.hasSecond, sd.second));
    }
    // Surfaces can be set only now, because faces were built with the topology and surfaces had to
    // wait for the curves. Both lookups use at, so an unknown face or surface id throws
    // std::out_of_range instead of leaving a face quietly without its surface.
    for (const BodyDesc& bd : desc.bodies) {
        for (const FaceDesc& fd : bd.topology.faces) {
            if (fd.hasSurface) {
                topology.faces.at(fd.id)->m_surface =
                    iref<xobject>(items->surfaces.at(fd.surface).get());
            }
        }
    }

    if (desc.hasLayers) {
        std::vector<iref<xobject>> layers;
        for (const LayerDesc& ld : desc.layers) {
            if (ld.null) {
                layers.emplace_back();
                continue;
            }
            KLayer* layer = create<KLayer>();
            // The layer is in the list before its parts are filled in, which is why the early
            // continue below for a layer without items loses nothing.
            layers.emplace_back(layer);
            layer->m_id = ld.id;
            layer->m_kind = 10;
            layer->m_name = ld.name;
            layer->m_state = ld.state;
            if (ld.hasSolid) {
                layer->m_solid = bodies[ld.solid];
            }
            if (!ld.hasItems) {
                continue;
            }
            std::vector<iref<xobject>> layerItems;
            for (const LayerItemDesc& li : ld.items) {
                if (li.null) {
                    layerItems.emplace_back();
                } else if (li.kind == 3) {
                    // A curve on a layer is the very object from the curve items, so identity and
                    // attributes are shared. It is null when no curve item has that id.
                    layerItems.emplace_back(curvesById[li.id].get());
                } else {
                    // Items of other kinds are new plain objects carrying id and kind; they are
                    // not the bodies or faces built above.
                    KItem* item = create<KItem>();
                    layerItems.emplace_back(item);
                    item->m_id = li.id;
                    item->m_kind = li.kind;
                    if (li.hasOwner) {
                        KItemOwner* owner = create<KItemOwner>();
                        items->owners[item] = iref<KItemOwner>(owner);
                        owner->m_status = li.owner.status;
                        // The owner's items are grouped by kind, one list for each. A group for
                        // kind 1 with ids 10 and 11 becomes a list of two plain items of kind 1,
                        // stored under 1.
                        for (const auto& [kind, ids] : li.owner.items) {
                            std::vector<iref<xobject>> typed;
                            for (std::int32_t id : ids) {
                                KItem* t = create<KItem>();
                                typed.emplace_back(t);
                                t->m_id = id;
                                t->m_kind = kind;
                            }
                            owner->m_items[kind] = iref<KList>(newList(std::move(typed)));
                        }
                    }
                }
            }
            layer->m_items = iref<KList>(newList(std::move(layerItems)));
        }
        items->layers = iref<KList>(newList(std::move(layers)));
    }
    buildTessellation(desc, *items);
    return items;
}

// Returns the session's model for the path, loading it at need. The result is empty when the file
// cannot be described or is already being loaded. asComponent tells whether the request comes from
// an assembly or from a direct opening.
iref<KWModel> Builder::loadModel(const std::string& path, bool asComponent) {
    State& s = state();
    if (ModelEntry* loaded = s.findModelByPath(path)) {
        // The mark survives only while every load is for a component. A model first loaded for an
        // assembly and then opened directly gets true && false, which is false, and a later
        // component load does not bring it back. That keeps it from being erased as unused.
        loaded->asComponent = loaded->asComponent && asComponent;
        return loaded->model;
    }
    // If A contains B and B contains A, loading A reaches this line on the second request for A.
    // B's component then stays without a model, and the recursion ends.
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
        // Takes the path out of the loading set when the block is left, also when an exception
        // passes through. Otherwise a later attempt to load the file would be mistaken for a
        // cycle.
        struct Unmark {
            State& s;
            const std::string& path;
            ~Unmark() { s.loading.erase(path); }
        } unmark{s, path};
        const std::string folder = folderOf(path);
        std::vector<iref<xobject>> list;
        for (const ComponentDesc& cd : desc->components) {
            // Component files are looked up relative to the assembly's own folder. An empty result
            // is treated as having no file, yet the component itself is still created.
            const std::string componentPath = resolveName(folder + "/" + cd.fileNameUtf8);
            // Components of a G assembly get their models from the reader
            // (SetModel); those of other assemblies load with it.
            iref<KWModel> componentModel;
            if (proe && !componentPath.empty()) {
                componentModel = loadModel(componentPath, true);
            }
            std::int32_t type = cd.type;
            // A missing type is worked out from the component's file: 3 for an assembly, otherwise
            // 1, also when the file cannot be found or described. The description is used and not
            // the model, since components of a plain assembly have none at this point.
            if (!cd.hasType) {
                std::shared_ptr<const ModelDesc> cdesc =
                    componentPath.empty() ? nullptr : s.describe(componentPath);
                type = cdesc && cdesc->isAssembly() ? 3 : 1;
            }
            iref<KComponent> c(newComponent(proe, cd, type));
            c->m_model = componentModel;
            // The component goes into two containers: the list object, and the typed vector that
            // the walks in this code use. The list has to come first, because the next line moves
            // the reference away.
            list.emplace_back(c.get());
            assembly->m_components.push_back(std::move(c));
        }
        assembly->m_componentList = iref<KList>(newList(std::move(list)));
        // Listed components are kept for the derived assembly class only, and just when the
        // description has such a list; null entries keep their positions.
        if (auto* proeAssembly = KProEAssembly::cast(assembly); proeAssembly && desc->hasListed) {
            std::vector<iref<xobject>> listed;
            for (const ListedComponentDesc& ld : desc->listed) {
                if (ld.null) {
                    listed.emplace_back();
                    continue;
                }
                KListedComponent* entry = create<KListedComponent>();
                listed.emplace_back(entry);
                if (ld.hasPath) {
                    entry->m_path = iref<KIntList>(newIntList(ld.path));
                }
            }
            proeAssembly->m_listed = iref<KList>(newList(std::move(listed)));
        }
    }

    // Registered after the components, so the models that the recursion loaded are already in the
    // session when their assembly is added.
    ModelEntry entry{path, model, {}, asComponent};
    // An instance part gets a component that refers back to its own model. It hangs on the session
    // entry and not on an assembly, so eraseUnusedComponentModels does not count it as a use.
    if (desc->kind == HeaderKind::InstPart) {
        iref<KComponent> c(newComponent(true, desc->instanceName, desc->instanceFileName, 0));
        c->m_model = model;
        entry.instanceComponent = iref<KProEComponent>(KProEComponent::cast(c.get()));
    }
    s.addModel(std::move(entry));
    return model;
}

// Removes the models that were loaded for components and that no assembly in the session uses any
// more. It counts uses first, then works through a list of unused models, lowering the counts of
// what they contain, and rebuilds the session list only at the end.
void Builder::eraseUnusedComponentModels() {
    auto& models = state().models;
    // Uses of each model by the components of the session's assemblies,
    // counted once, so that erasing from a large session stays linear.
    std::unordered_map<const KWModel*, std::size_t> uses;
    std::unordered_map<const KWModel*, std::size_t> entryOf;
    for (std::size_t i = 0; i < models.size(); ++i) {
        entryOf.emplace(models[i].model.get(), i);
        if (const KAssembly* a = KAssembly::cast(models[i].model.get())) {
            for (const iref<KComponent>& c : a->m_components) {
                if (c->m_model) {
                    // Counts each placement, not each assembly: one that contains the same part
                    // twice adds 2, and both have to be taken off before the part is unused.
                    ++uses[c->m_model.get()];
                }
            }
        }
    }
    // Erasing one may free the components below it.
    std::vector<bool> erase(models.size(), false);
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < models.size(); ++i) {
        // A model that was opened directly has asComponent false and stays, even with no uses.
        if (models[i].asComponent && uses[models[i].model.get()] == 0) {
            pending.push_back(i);
        }
    }
    while (!pending.empty()) {
        const std::size_t i = pending.back();
        pending.pop_back();
        // Handles an entry once, so that the uses of its components are not taken off a second
        // time.
        if (erase[i]) {
            continue;
        }
        erase[i] = true;
        const KAssembly* a = KAssembly::cast(models[i].model.get());
        if (!a) {
            continue;
        }
        for (const iref<KComponent>& c : a->m_components) {
            // A component without a model is skipped before the decrement. Each decrement undoes
            // one count from the first loop, so the unsigned number does not pass below 0. If an
            // erased assembly holds B twice, B goes from 2 to 1 and is skipped, then from 1 to 0
            // and is considered for erasing.
            if (!c->m_model || --uses[c->m_model.get()] != 0) {
                continue;
            }
            const auto it = entryOf.find(c->m_model.get());
            // Having no uses left is not enough: the model must also be in the session list and
            // marked as loaded for a component.
            if (it != entryOf.end() && models[it->second].asComponent) {
                pending.push_back(it->second);
            }
        }
    }
    std::vector<ModelEntry> kept;
    kept.reserve(models.size());
    std::vector<ModelEntry> gone;
    // Splits the entries in their existing order, so the models that stay keep their sequence.
    for (std::size_t i = 0; i < models.size(); ++i) {
        (erase[i] ? gone : kept).push_back(std::move(models[i]));
    }
    models = std::move(kept);
    // Positions shift when entries go: with entry 1 of four erased, the former entry 2 is now at
    // 1. Lookups need the rebuilt index from here on.
    state().reindexModels();
    // The erased models are released once the session list is whole again.
    gone.clear();
}

// Walks depth first and adds one entry for each component without a model. path holds the names
// from the top down to the current component: if SUB contains BOLT and BOLT has no model, the
// entry's names are SUB, BOLT and its state is that of BOLT. Both path and walk are shared by the
// recursion and restored before returning.
void Builder::collectMissing(const KAssembly& assembly, std::vector<xstring>& path,
                             std::vector<const KAssembly*>& walk, std::vector<iref<xobject>>& out) {
    walk.push_back(&assembly);
    for (const iref<KComponent>& c : assembly.m_components) {
        path.push_back(c->m_name);
        if (!c->m_model) {
            out.emplace_back(newTrackerEntry(&path, c->m_state));
        } else if (const KAssembly* sub = KAssembly::cast(c->m_model.get())) {
            // walk holds just the assemblies between the top and here, so a cycle stops while an
            // assembly placed at two spots is entered both times and reported under each path.
            bool onWalk = false;
            for (const KAssembly* a : walk) {
                onWalk = onWalk || a == sub;
            }
            if (!onWalk) {
                collectMissing(*sub, path, walk, out);
            }
        }
        // Balances the push above; without it the names of finished components would show up in
        // the entries of later ones.
        path.pop_back();
    }
    walk.pop_back();
}

// Puts the entries stored in the description first and those found by walking the assembly after
// them. The tracker's list is replaced as a whole, so calling this again does not pile up
// duplicates.
void Builder::fillTracker(KDependencyTracker& tracker, const KWModel& model) {
    std::vector<iref<xobject>> entries;
    for (const TrackerEntryDesc& e : model.m_desc->tracker) {
        if (e.null) {
            entries.emplace_back();
        } else {
            entries.emplace_back(newTrackerEntry(e.hasNames ? &e.names : nullptr, e.state));
        }
    }
    // The cast function takes a non-const pointer, hence the const_cast; the walk itself only
    // reads the model.
    if (const KAssembly* assembly = KAssembly::cast(const_cast<KWModel*>(&model))) {
        std::vector<xstring> path;
        std::vector<const KAssembly*> walk;
        collectMissing(*assembly, path, walk, entries);
    }
    tracker.m_entries = iref<KList>(newList(std::move(entries)));
}

// Follows the names from the top assembly, one level for each name. The result is null for a null
// or empty name list, for a name that is not found, and for a component that is not a
// KProEComponent.
KProEComponent* Builder::findComponent(const KAssembly& top, const KNameList* names) {
    if (names == nullptr || names->m_names.empty()) {
        return nullptr;
    }
    const KAssembly* assembly = &top;
    KComponent* found = nullptr;
    for (const xstring& name : names->m_names) {
        // There are names left, but the component found last has no model or its model is not an
        // assembly, so the path cannot go deeper.
        if (assembly == nullptr) {
            return nullptr;
        }
        found = nullptr;
        const std::u16string wanted = name.ToUtf16();
        for (const iref<KComponent>& c : assembly->m_components) {
            // Names are compared without regard to case, and the first match wins when several
            // components at one level have the same name.
            if (caselessEqual(c->m_name.ToUtf16(), wanted)) {
                found = c.get();
                break;
            }
        }
        if (found == nullptr) {
            return nullptr;
        }
        // Prepares the next level. After the last name the result is not used, so the final
        // component may be a part or may lack a model.
        assembly = KAssembly::cast(found->m_model.get());
    }
    return KProEComponent::cast(found);
}

} // namespace detail
} // namespace granite
