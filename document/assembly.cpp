/*
 * Turns an opened toolkit assembly into a host assembly whose children are instances, bodies, work
 * features and layers' members. Populate drives the work: it first reads units, colours and hidden
 * items, then handles the components one by one, and afterwards builds the assembly's own geometry
 * and its layers. Sub-assemblies are reached through BuildPlacedObject, which receives this
 * assembly as parent together with the shared id path and listed paths. The running pass, taken at
 * construction, finds objects already built and receives new ones, while children_ gathers what
 * this assembly refers to. In a no-load pass just the component structure is made.
 */
#include "document/assembly.h"

#include "document/body_builders.h"
#include "document/builders.h"
#include "document/components.h"
#include "document/file.h"
#include "document/instance.h"
#include "document/layer.h"
#include "document/style.h"
#include "document/work_feature_builders.h"
#include "producer/change_key.h"
#include "producer/file_errors.h"
#include "producer/hand_over.h"
#include "producer/model_items.h"
#include "producer/model_open.h"
#include "producer/pass_context.h"
#include "producer/probe.h"
#include "producer/toolkit_codes.h"
#include "producer/versioned_names.h"
#include "zef/changekey.h"
#include "zef/util.h"
#include "zef_proe/producer.h"

#include <set>

namespace ZEF {

namespace {

bool PathExists(const UTF16String& path) {
    return IOUtil::IsFileExisted(path);
}

} // namespace

// The pass is the one running at this moment, so the object has to be constructed inside a pass
// for Populate to work. Without a model the id, the record and the layer set stay empty, and the
// other methods test for that where they need to.
PROEAssembly::PROEAssembly(const xrchandle<KWModel>& model, const UTF16String& folder,
                           const UTF16String& fileName, std::uint32_t kind,
                           const UTF8String& versionText)
    : name_(StringUtil::ExtractFileNameNoExtension(fileName)), fileName_(fileName), model_(model),
      kind_(kind), folder_(folder), versionText_(versionText), pass_(PROEPassContext::Running()) {
    if (model_) {
        id_ = ObjectIdUtil::ComposeDualSegmentId(fileName, kObjectTypeAssembly);
        record_ =
            std::make_unique<PROEComponentModelRecord>(PROEUtil::MakeComponentModelRecord(model_));
        layerIds_ = std::make_unique<IdSet>();
    }
    noLoad_ = pass_ && pass_->NoLoad();
}

PROEAssembly::~PROEAssembly() {
    fileProperties_.reset();
    // The record was made from the model and has its own destroy function, which must run before
    // the pointer is reset; the model handle is released last.
    if (record_)
        PROEUtil::DestroyComponentModelRecord(*record_);
    record_.reset();
    layerIds_.reset();
    referencedFiles_.clear();
    model_.release();
}

AssemblyChildId PROEAssembly::ChildId(std::uint64_t index) const {
    // The index is unsigned, so this one comparison covers the whole range: with three children,
    // index 3 throws.
    if (index >= children_.size()) {
        AssertOption::IsAssertEnabled();
        throw GeneralException("Child index out of range.");
    }
    return children_[index];
}

IsValueSpecifiedEnum PROEAssembly::LengthUnit(UnitTypeEnum& unit) const {
    unit = lengthUnit_;
    return kSpecified;
}

// Model and display length share one field, so the unit read in PrepareModelData changes both
// answers together.
IsValueSpecifiedEnum PROEAssembly::DisplayLengthUnit(UnitTypeEnum& unit) const {
    unit = lengthUnit_;
    return kSpecified;
}

IsValueSpecifiedEnum PROEAssembly::DisplayAngleUnit(UnitTypeEnum& unit) const {
    unit = displayAngleUnit_;
    return kSpecified;
}

IsValueSpecifiedEnum PROEAssembly::VersionPersistentId(UTF8String& id) const {
    if (!model_)
        return kNotSpecified;
    // An empty version text still overwrites `id`; the return code is what tells the caller.
    // Without a model `id` is left alone.
    id = UTF8String(PROEUtil::XStringToUTF16(model_->ModelVersionText()));
    return id.empty() ? kNotSpecified : kSpecified;
}

void PROEAssembly::AppendReferencedFiles(
    std::vector<std::pair<UTF8String, UTF16String>>& files) const {
    // Appends without clearing, so the lists of several assemblies can be gathered in one vector.
    for (const auto& entry : referencedFiles_)
        files.emplace_back(entry.first, entry.second);
}

IsValueSpecifiedEnum PROEAssembly::ChangeKey(SnapshotVersionEnum version, UTF8String& key) const {
    // The order of the appended parts is part of the key: moving one gives a different hash for an
    // unchanged assembly.
    PROEChangeKey::AppendComponent(this, key, version);
    ChangeKeyUtil::dump_description(key, "ChildCount");
    ChangeKeyUtil::Append(key, static_cast<unsigned long long>(ChildCount()));
    ChangeKeyUtil::dump_description(key, "ChildIds");
    PROEChangeKey::AppendChildIds(key, this);

    ChangeKeyUtil::dump_description(key, "OverridingVisibilities");
    // The map sorts the overrides by path, so the key does not depend on the order in which they
    // are stored. If a path occurs twice, emplace keeps the first value. The styles below are
    // treated in the same way.
    std::map<IdSet, bool> visibilities;
    for (std::uint64_t i = 0; i < NumberOfOverridingVisibilities(); ++i) {
        IdSet path;
        bool visible = true;
        OverridingVisibility(i, path, visible);
        visibilities.emplace(path, visible);
    }
    for (const auto& [path, visible] : visibilities) {
        ChangeKeyUtil::Append(key, path);
        ChangeKeyUtil::Append(key, visible);
    }

    ChangeKeyUtil::dump_description(key, "OverridingStyles");
    std::map<IdSet, IdSet> styles;
    for (std::uint64_t i = 0; i < NumberOfOverridingStyles(); ++i) {
        IdSet path, ids;
        OverridingStyles(i, path, ids);
        styles.emplace(path, ids);
    }
    for (const auto& [path, ids] : styles) {
        ChangeKeyUtil::Append(key, path);
        ChangeKeyUtil::Append(key, ids);
    }

    PROEChangeKey::AppendExtensionData(this, key, version);
    // Hashing replaces the collected text, so it has to come after the last append.
    ChangeKeyUtil::ToSHA1(key);
    return kSpecified;
}

// ---- component conversions ------------------------------------------------

bool PROEAssembly::IsInstanceFile(const xrchandle<KComponent>& component) const {
    if (!component)
        return false;
    // Lower-casing lets an upper-case extension such as ".XAS" match too.
    const UTF16String extension =
        StringUtil::ExtractExtension(PROEUtil::ComponentFileName(component, kind_)).ToLower();
    return extension == u".xpr" || extension == u".xas";
}

UTF16String PROEAssembly::ComponentFileName(const xrchandle<KComponent>& component) const {
    if (!component)
        return UTF16String();
    UTF16String name = PROEUtil::ComponentFileName(component, kind_);
    // The name falls back to the model's name in one case: a no-load pass with an instance file
    // that is not on disk. The folder is joined directly to the name, so folder_ must end with its
    // separator.
    if (noLoad_ && IsInstanceFile(component) && !PathExists(UTF16String(folder_ + name)))
        name = PROEUtil::ComponentModelName(component, kind_);
    return name;
}

UTF16String PROEAssembly::ComponentFilePath(const xrchandle<KComponent>& component) const {
    if (!component)
        return UTF16String();
    UTF16String path(folder_ + PROEUtil::ComponentFileName(component, kind_));
    const UTF16String model = PROEUtil::ComponentModelName(component, kind_);
    // The model's file wins unless the component names an instance file that exists. With file
    // name "bolt.xpr" and model name "bolt.prt", the path is the .xpr if it is in the folder and
    // the .prt otherwise. An empty model name keeps the component's file name. The version lookup
    // comes last, on whichever was chosen.
    if (!model.empty() && !(IsInstanceFile(component) && PathExists(path)))
        path = UTF16String(folder_ + model);
    return PROEUtil::FindLatestVersionFile(path);
}

xrchandle<KWModel> PROEAssembly::RetrieveComponentModel(const xrchandle<KComponent>& component,
                                                        bool isPart,
                                                        const UTF16String& fileName) const {
    if (!component)
        return {};
    switch (kind_) {
    // For these two kinds the component can supply its model itself; the kind below has to open
    // the component's file and retrieve the model through the session.
    case PROEUtil::kFileKindNeutral:
    case PROEUtil::kFileKindAssembly:
        return isPart ? component->Model() : component->GetSubAssemblyModel();
    case PROEUtil::kFileKindG: {
        const xrchandle<KSession> session = KGetSession();
        if (!session)
            return {};
        xrchandle<KModelFile> file =
            session->OpenModelFile(xstring(UTF16String(folder_ + fileName).c_str()));
        if (!file)
            return {};
        // Closed on every way out, a failed retrieval included.
        struct Closer {
            xrchandle<KModelFile>& file;
            bool closed = false;
            ~Closer() {
                if (!closed) {
                    // An exception leaving a destructor would end the program, above all while
                    // another one is unwinding, so a toolkit error from Close is consumed here.
                    try {
                        file->Close();
                    } catch (xthrowable* error) {
                        PROEUtil::CaughtToolkitError ignored(error);
                    }
                }
            }
        } closer{file};
        // The retrieval takes the name without extension: "gear.prt" is asked for as "gear".
        const xstring base(StringUtil::ExtractFileNameNoExtension(fileName).c_str());
        xrchandle<KWModel> model =
            isPart ? session->RetrievePart(file, base) : session->RetrieveGAssembly(file, base);
        component->SetModel(model);
        // Set before the call: if Close itself throws, the guard must not close the file a second
        // time.
        closer.closed = true;
        file->Close();
        return model;
    }
    default:
        AssertOption::IsAssertEnabled();
        return {};
    }
}

void PROEAssembly::InstancePlacement(const xrchandle<KComponent>& component, double placement[4][4],
                                     double assemblyScale, std::int32_t lengthUnitCode) const {
    PROEUtil::ComponentTransform(component, placement, assemblyScale, lengthUnitCode);
}

// ---- the walk ---------------------------------------------------------------

void PROEAssembly::Populate(std::vector<std::vector<std::int32_t>>& listedPaths,
                            std::vector<std::int32_t>& idPath) {
    // Both are needed further down without another test: CollectListedComponentPaths and
    // BuildComponent dereference pass_ directly.
    if (!model_ || !pass_) {
        AssertOption::IsAssertEnabled();
        return;
    }
    if (!noLoad_) {
        if (!fileProperties_)
            fileProperties_ = std::make_unique<PROEFileProperties>(versionText_);
        fileProperties_->Initialize(model_);
    }
    std::map<std::int32_t, UTF8String> componentColors;
    // Must run before the components are visited, because BuildComponent uses the record's hidden
    // ids, the length unit and the colour map prepared here.
    PrepareModelData(componentColors);
    CollectListedComponentPaths(listedPaths);

    // A model that is not an assembly, or has no component list, gives a count of 0; the steps
    // after the loop still run.
    const xrchandle<KAssembly> assembly = xrchandle_cast<KAssembly>(model_);
    const xrchandle<KList> components = assembly ? assembly->GetComponents() : nullptr;
    const std::int32_t count = components ? components->GetCount() : 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const xrchandle<KComponent> component = xrchandle_cast<KComponent>(components->GetItem(i));
        BuildComponent(component, componentColors, listedPaths, idPath);
    }

    // Layers come last because they are matched against the ids that the earlier steps put into
    // children_.
    if (!noLoad_) {
        BuildBodies(assembly);
        BuildWorkFeatures();
        BuildLayers();
    }
    if (children_.empty())
        pass_->ReportNothingProduced(name_);
}

// Climbs from this assembly to the root through parent_. If A holds B and B holds A again, the
// check made in B finds A one step up. A file placed twice side by side is no match, since just
// the chain of ancestors is searched.
bool PROEAssembly::IsOnWalk(const UTF16String& fileName, const KWModel* model) const {
    const UTF16String wanted = fileName.ToLower();
    for (const PROEAssembly* a = this; a; a = a->parent_) {
        // Either test is enough: the name, compared without case, or the same model object, which
        // catches a loop under another file name. A null `model` leaves the name test alone.
        if (a->fileName_.ToLower() == wanted || (model && a->model_.get() == model))
            return true;
    }
    return false;
}

// Places one component: it finds or builds the object the component refers to, then wraps it in an
// instance with its own id and matrix. The early returns leave children_ unchanged, so a component
// that cannot be built is skipped and the walk goes on with the next.
void PROEAssembly::BuildComponent(const xrchandle<KComponent>& component,
                                  const std::map<std::int32_t, UTF8String>& componentColors,
                                  std::vector<std::vector<std::int32_t>>& listedPaths,
                                  std::vector<std::int32_t>& idPath) {
    PROEPassContext& pass = *pass_;
    if (!component || component->GetComponentType() == PROECodes::kComponentTypeInvalid) {
        AssertOption::IsAssertEnabled();
        return;
    }
    const std::int32_t id = component->GetId();
    // A hidden component is dropped here unless the options want it; one that gets through is made
    // into an invisible instance at the end.
    const bool hidden = record_ && PROEUtil::ContainsInt(record_->hiddenItemIds, id);
    if (hidden && !pass.Wants(&FilterOptions::WantHiddenComponents))
        return;

    const UTF16String path = ComponentFilePath(component);
    const bool exists = PathExists(path);
    // For an assembly file a missing component file is no error, since the model comes from the
    // component. `exists` then just decides below whether a file object can be made.
    if (kind_ != PROEUtil::kFileKindAssembly && !exists) {
        pass.ReportFileException(path, FileException::kFileMissing);
        return;
    }
    const UTF16String name = ComponentFileName(component);
    bool listed = false;

    IComponent* placed = nullptr;
    // Objects are shared by name within the pass: a screw used ten times is built once and gets
    // ten instances. A name that is found but has no object cannot be placed.
    if (PROEUtil::FindPlacedObject(pass, name, placed)) {
        if (!placed) {
            AssertOption::IsAssertEnabled();
            return;
        }
    } else {
        const bool isPart = component->GetComponentType() == PROECodes::kComponentTypePart;
        // A file that is this assembly or one above it would be walked
        // without end.
        const xrchandle<KWModel> peek = isPart ? nullptr : component->GetSubAssemblyModel();
        // Tested before the model is retrieved, so a loop is stopped without opening the file
        // again. Parts hold no components and skip the test.
        if (!isPart && IsOnWalk(name, peek.get())) {
            // The opening's component-file check may have reported this
            // component already (the toolkit broke the loop): once is enough.
            if (!pass.ReportedComponent(component.get(), FileException::kNotReadable))
                pass.ReportFileException(path, FileException::kNotReadable);
            return;
        }
        xrchandle<KWModel> model = RetrieveComponentModel(component, isPart, name);
        if (!model) {
            if (kind_ != PROEUtil::kFileKindAssembly)
                pass.ReportFileException(path, FileException::kNotReadable);
            return;
        }
        // A neutral component needs a recognized file header as well as a model.
        if (kind_ == PROEUtil::kFileKindNeutral) {
            bool isAssembly = false;
            if (PROEUtil::ProbeFileHeader(path, isAssembly) == PROEUtil::kFileKindNotRecognized) {
                pass.ReportFileException(path, FileException::kNotReadable);
                return;
            }
        }
        // The path holds the component ids from the top assembly down to here: inside component
        // 12, component 7 makes it {12, 7} while its object is built. The guard takes the id off
        // again on each way out, exceptions included, so the next sibling starts from the same
        // path.
        idPath.push_back(id);
        struct PopId {
            std::vector<std::int32_t>& path;
            ~PopId() { path.pop_back(); }
        } pop{idPath};
        // Whole paths are compared, so {12, 7} matches a listed {12, 7} but not {7} or {12}.
        for (const std::vector<std::int32_t>& candidate : listedPaths)
            listed = listed || candidate == idPath;

        // The last field makes this assembly the parent of what is built, which is the chain that
        // IsOnWalk climbs.
        const PROEUtil::PlacedFileRecord file{model, isPart,       folder_, name,
                                              kind_, UTF8String(), noLoad_, this};
        placed = PROEUtil::BuildPlacedObject(pass, file, listedPaths, idPath);
        if (!placed)
            return; // the part object is not there to be placed
    }

    // The component id separates placements of one object: ids 42 and 57 give two instance ids
    // under this assembly even if both refer to the same part.
    const UTF8String text(StringUtil::FromInt(id, "%d"));
    const UTF8String instanceId = ObjectIdUtil::ComposeTripleSegmentId(id_, text, UTF8String());
    const Matrix3d matrix = PROEUtil::ComponentMatrix(component, model_);

    InstanceChildId child(placed);
    const bool produceFile = pass.Options().ProduceFileForComponent();
    const bool refInfo = pass.Options().ProduceRefFileInfo();
    if (produceFile && exists) {
        const IFile* file = nullptr;
        UTF8String fileId;
        // A second placement finds the file object made for the first. If nothing is found, or the
        // loaded object is not a file, the cast result stays null and a new one is made.
        if (pass.FindFileIdOfChild(placed->Id(), fileId))
            file = dynamic_cast<const IFile*>(pass.Load(fileId));
        if (!file) {
            auto made = std::make_unique<PROEFile>(placed, path, listed);
            // The pointer is taken before release() empties the unique_ptr; afterwards the object
            // is in the hands of the pass and `file` still refers to it.
            file = made.get();
            pass.RegisterObject(made.release(), UTF16String());
        }
        if (refInfo) {
            // The key is the file name without its version number, in lower case. For "Bolt.prt.3"
            // the last part "3" is a version, so the key is "bolt.prt"; for "Bolt.prt" the last
            // part is "prt" and nothing is cut. Both share one entry, and the later path replaces
            // the earlier.
            UTF16String key = StringUtil::ExtractFileName(path);
            const std::size_t dot = key.rfind(u'.');
            if (dot != UTF16String::npos &&
                PROEUtil::IsVersionNumber(UTF8String(UTF16String(key.substr(dot + 1)))))
                key = StringUtil::ExtractFileNameNoExtension(key);
            referencedFiles_[UTF8String(key).ToLower()] = path;
        }
        child = InstanceChildId(file);
    }

    auto instance = std::make_unique<PROEInstance>(
        instanceId, text, StringUtil::ExtractFileNameNoExtension(name), child, matrix);
    if (!noLoad_)
        PROEUtil::DressInstance(pass, *instance, lengthUnit_, component, id, componentColors);
    // Follows the dressing, so the hidden state has the last word on visibility.
    instance->SetVisible(!hidden);
    PROEUtil::HandOver(pass, std::move(instance), children_);
}

void PROEAssembly::PrepareModelData(std::map<std::int32_t, UTF8String>& componentColors) {
    // Done in a no-load pass too, because hidden components are filtered there as well.
    if (record_)
        PROEUtil::CollectModelItems(*record_);
    if (noLoad_)
        return;
    const UnitTypeEnum unit = PROEUtil::LengthUnitOfModel(model_);
    // An unknown unit keeps the value that lengthUnit_ already has.
    if (unit != kUnitUnknown)
        lengthUnit_ = unit;
    const xrchandle<KColorAttribute> color = PROEUtil::FindColorAttributeOfModel(model_);
    if (pass_)
        PROEUtil::RegisterStyle(*pass_, color, &styles_);
    CollectComponentColors(componentColors);
}

void PROEAssembly::CollectComponentColors(std::map<std::int32_t, UTF8String>& componentColors) {
    const xrchandle<KList> attributes = model_->AttributeList(PROECodes::kColorAttributeList);
    if (!attributes)
        return;
    const std::int32_t count = attributes->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const xrchandle<KAttribute> attribute = xrchandle_cast<KAttribute>(attributes->GetItem(i));
        if (!attribute)
            continue;
        const xrchandle<KAttributeReference> reference = attribute->GetReference();
        if (!reference)
            continue;
        const xrchandle<KIntList> path = reference->GetReferencePathIds();
        // Just references with exactly two ids are read as component colours; longer or shorter
        // paths are passed over.
        if (!path || path->GetCount() != 2)
            continue;
        const xrchandle<KColorAttribute> color = xrchandle_cast<KColorAttribute>(attribute);
        if (!color)
            continue;
        const UTF8String styleId = PROEUtil::RegisterStyle(*pass_, color, nullptr);
        // The first positive id of the two names the component: {0, 15} and {15, 3} both give 15,
        // and {0, 0} gives none. Since emplace does not overwrite, the first colour found for a
        // component stays.
        for (std::int32_t k = 0; k < 2; ++k) {
            const std::int32_t componentId = path->GetItem(k);
            if (componentId > 0) {
                componentColors.emplace(componentId, styleId);
                break;
            }
        }
    }
}

void PROEAssembly::CollectListedComponentPaths(
    std::vector<std::vector<std::int32_t>>& listedPaths) {
    if (kind_ != PROEUtil::kFileKindAssembly || !pass_->Options().ProduceFileForComponent())
        return;
    KProEAssembly* assembly = nullptr;
    // The cast can throw as well as return null; both mean that no component is listed, and the
    // walk goes on.
    try {
        assembly = KProEAssembly::cast(model_);
    } catch (xthrowable* error) {
        PROEUtil::CaughtToolkitError ignored(error);
        return;
    }
    if (!assembly)
        return;
    const xrchandle<KList> list = assembly->GetListedComponents();
    if (!list)
        return;
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
        const xrchandle<KListedComponent> entry =
            xrchandle_cast<KListedComponent>(list->GetItem(i));
        const xrchandle<KIntList> path = entry ? entry->GetComponentPath() : nullptr;
        if (!path)
            continue;
        std::vector<std::int32_t> ids;
        const std::int32_t n = path->GetCount();
        for (std::int32_t k = 0; k < n; ++k)
            ids.push_back(path->GetItem(k));
        // An empty path could not match, because the id path has at least one entry when it is
        // compared.
        if (!ids.empty())
            listedPaths.push_back(std::move(ids));
    }
}

void PROEAssembly::BuildBodies(xrchandle<KAssembly> model) {
    std::vector<UTF8String> ids;
    const PROEUtil::BodyInputRecord bodies = PROEUtil::MakeHandleIdNameRecord(
        model_, record_.get(), id_, name_, displayAngleUnit_, lengthUnit_);
    PROEUtil::BuildBodies(bodies, ids, std::move(model));
    const PROEUtil::WireBodyInputRecord wires =
        PROEUtil::MakeHandleIdRecord(model_, record_.get(), id_, displayAngleUnit_, lengthUnit_);
    // Both builders are given the same id list, so bodies and wire bodies become children in one
    // step afterwards.
    PROEUtil::BuildWireBodies(wires, ids);
    AddChildIds(ids);
}

void PROEAssembly::AddChildIds(std::vector<UTF8String>& ids) {
    for (const UTF8String& id : ids) {
        // An id that the pass cannot load is left out, so children_ receives no entry without an
        // object. The list is emptied at the end and can be filled again.
        if (const IObject* object = pass_->Load(id))
            children_.push_back(AssemblyChildId::Create(object));
    }
    ids.clear();
}

void PROEAssembly::BuildWorkFeatures() {
    // The work planes take their extents from the model's bounding box, which
    // is worked out only when there are datum planes.
    xrchandle<KBox3D> box;
    if (PROEUtil::ModelHasDatumPlanes(model_))
        PROEUtil::ComputeBoundingBox(model_, xrchandle<KBodyList>(), box);
    PROEUtil::WorkFeatureInputRecord record =
        PROEUtil::MakeWorkFeatureRecord(model_, lengthUnit_, record_.get(), id_);
    std::vector<std::unique_ptr<IObject>> objects;
    // On failure nothing is handed over, and whatever is in `objects` is destroyed with the
    // vector.
    if (!PROEUtil::BuildWorkFeatures(record, std::move(box), objects))
        return;
    for (std::unique_ptr<IObject>& owned : objects)
        PROEUtil::HandOver(*pass_, std::move(owned), children_);
}

void PROEAssembly::BuildLayers() {
    // A snapshot of the child ids at this point: a child added later would be unknown to the
    // layers.
    std::set<UTF8String> childIds;
    for (const AssemblyChildId& child : children_)
        childIds.insert(child.Id());
    PROEUtil::BuildLayers(childIds, layerIds_.get(), model_, id_);
}

} // namespace ZEF
