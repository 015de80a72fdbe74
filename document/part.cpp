/*
 * Builds the host's view of one part from a toolkit model and answers later queries from what it
 * kept. Populate runs first: material, units and style, file properties, then the children.
 * BuildChildren fills the component record before the builders use it, makes the solid before the
 * bounding box is measured, registers datums before annotations are converted, and builds layers
 * last from the finished child ids. The objects themselves move to the running pass, while
 * children_ keeps their ids. The destructor cuts the shared scope data loose from the part before
 * giving up its reference.
 */
#include "document/part.h"

#include "brep/body_data.h"
#include "brep/wire_body_data.h"
#include "document/part_builders.h"
#include "document/style.h"
#include "document/work_features.h"
#include "pmi/annotation_converter.h"
#include "pmi/part_scope_data.h"
#include "producer/change_key.h"
#include "producer/hand_over.h"
#include "producer/model_items.h"
#include "producer/pass_context.h"
#include "producer/toolkit_codes.h"
#include "zef/changekey.h"
#include "zef/util.h"

#include <set>
#include <stdexcept>

namespace ZEF {

namespace {

const char* const kPartSegment = "Part";
const char* const kSolidSegment = "Solid";

} // namespace

PROEPart::PROEPart(xrchandle<KWModel> model, const UTF16String& path, const UTF8String& versionText)
    : name_(StringUtil::ExtractFileNameNoExtension(path)), versionText_(versionText),
      id_(ObjectIdUtil::ComposeDualSegmentId(path, kPartSegment)), model_(std::move(model)),
      pass_(PROEPassContext::Running()) {
    // The member is used from here on, since the parameter has been moved from.
    componentRecord_ =
        std::make_unique<PROEComponentModelRecord>(PROEUtil::MakeComponentModelRecord(model_));
    layerIds_ = std::make_unique<IdSet>();
    bodyList_ = KBodyList::create();
    scopeData_ = new PROEPartScopeData(this);
}

PROEPart::~PROEPart() {
    // Child ids, records and handles go first and the model last, so what was read from the model
    // is let go while the model is still held.
    children_.clear();
    fileProperties_.reset();
    if (componentRecord_)
        PROEUtil::DestroyComponentModelRecord(*componentRecord_);
    componentRecord_.reset();
    layerIds_.reset();
    // Callouts that outlive the part keep the scope data, never the part.
    if (scopeData_)
        scopeData_->SetOwner(nullptr);
    PROEPartScopeData::DropReference(scopeData_);
    boundingBox_.release();
    bodyList_.release();
    model_.release();
}

bool PROEPart::Populate() {
    if (!model_)
        return false;
    // The material is not even read unless the host asked for it.
    if (pass_ && pass_->WantPhysicalMaterial())
        ReadMaterial();
    ReadUnitsAndStyle();
    CreateFileProperties();
    BuildChildren();
    // A part without children is still a success: the pass gets its name as a report, and the
    // result stays true.
    if (children_.empty() && pass_)
        pass_->ReportNothingProduced(name_);
    return true;
}

bool PROEPart::ReadMaterial() {
    ExtensionDataContent content;
    // Reading into a local leaves materialContent_ as it was on failure. Populate ignores the
    // result; while the content is empty, the extension data queries answer kNotSpecified.
    if (!PROEUtil::ReadPartMaterial(model_, content))
        return false;
    materialContent_ = content;
    return true;
}

void PROEPart::ReadUnitsAndStyle() {
    const UnitTypeEnum unit = PROEUtil::LengthUnitOfModel(model_);
    // An unknown unit does not overwrite the value held so far.
    if (unit != kUnitUnknown)
        lengthUnit_ = unit;
    if (!styles_.IsEmpty())
        return;
    const xrchandle<KColorAttribute> colour = PROEUtil::FindColorAttributeOfModel(model_);
    if (colour)
        PROEUtil::RegisterStyle(colour, &styles_);
}

void PROEPart::CreateFileProperties() {
    if (!fileProperties_)
        fileProperties_ = std::make_unique<PROEFileProperties>(versionText_);
    fileProperties_->Initialize(model_);
}

void PROEPart::BuildChildren() {
    if (!model_)
        return;
    // Without a running producer there is nothing to build into.
    if (!pass_) {
        AssertOption::IsAssertEnabled();
        return;
    }
    PROEPassContext& pass = *pass_;

    // This has to come before the builders: BuildBodies looks up hidden solids in the record, and
    // the mesh, body and work feature builders receive it as well.
    PROEUtil::CollectModelItems(*componentRecord_);
    if (pass.Wants(&FilterOptions::WantSolidBodies))
        BuildBodies();

    std::vector<UTF8String> collected;
    if (pass.Wants(&FilterOptions::WantItemBodies)) {
        PROEUtil::BodyInputRecord record = PROEUtil::MakeHandleIdNameRecord(
            model_, componentRecord_.get(), id_, name_, displayAngleUnit_, lengthUnit_);
        PROEUtil::BuildBodies(record, collected, xrchandle<KAssembly>());
    }
    if (pass.Wants(&FilterOptions::WantWireBodies)) {
        PROEUtil::WireBodyInputRecord record = PROEUtil::MakeHandleIdRecord(
            model_, componentRecord_.get(), id_, displayAngleUnit_, lengthUnit_);
        PROEUtil::BuildWireBodies(record, collected);
    }
    if (pass.Wants(&FilterOptions::WantPolygonMeshes))
        BuildMeshes();
    // Meshes are in children_ by now, so a part with a solid, one mesh and one wire body lists
    // them in that order. When semantic PMI is wanted, the scope data also learns the bodies'
    // sub-entities here, ahead of the annotations.
    AddCollectedChildren(collected);
    BuildWorkFeatures();
    if (pass.Wants(&FilterOptions::WantPMI))
        BuildAnnotations();
    // Layers come last because they are built from the ids of the children made above.
    BuildLayers();
}

void PROEPart::BuildBodies() {
    xrchandle<KBody> body = model_->ModelSolidBody();
    if (!body)
        return;
    // A hidden solid is dropped unless the filter wants hidden ones; if wanted, it is made but
    // marked invisible.
    const bool hidden = PROEUtil::ContainsHandle(*componentRecord_, body);
    if (hidden && !pass_->Wants(&FilterOptions::WantHiddenSolidBodies))
        return;
    GrBodyData* made = CreateBody(body, !body->BodyFlagQuery(), !hidden);
    if (!made)
        return;
    // ModelBoundingBox measures with bodyList_, so the bodies are added here, before
    // BuildWorkFeatures may ask for the box. A solid dropped above adds nothing to the list.
    xrchandle<KBodyList> own = made->BodyList();
    const std::int32_t count = own ? own->GetCount() : 0;
    for (std::int32_t i = 0; i < count; ++i)
        bodyList_->AppendBody(own->GetItem(i));
}

GrBodyData* PROEPart::CreateBody(const xrchandle<KBody>& body, bool convert, bool visible) {
    if (!pass_) {
        AssertOption::IsAssertEnabled();
        return nullptr;
    }
    const UTF8String id = ObjectIdUtil::ComposeTripleSegmentId(id_, kSolidSegment, UTF8String());
    auto made = std::make_unique<GrBodyData>(id, kSolidSegment, name_, body, model_, convert);
    made->Capture(pass_->Snapshot());
    made->Frame().Set(lengthUnit_, displayAngleUnit_, visible,
                      PROEGeometryFrame::ModelScale(model_));
    // Despite its trailing underscore this is a local: a plain pointer to the body, which is no
    // longer owned here.
    GrBodyData* body_ = PROEUtil::HandOver(*pass_, std::move(made), children_);
    PROEUtil::BuildSubEntityStyles(*pass_, *body_);
    if (pass_->WantSemanticPmi())
        body_->CollectSubEntityIds(*scopeData_);
    return body_;
}

void PROEPart::BuildMeshes() {
    PROEUtil::BuildMeshes(model_, id_, *componentRecord_, lengthUnit_, displayAngleUnit_,
                          children_);
}

void PROEPart::AddCollectedChildren(std::vector<UTF8String>& ids) {
    const bool registering = pass_ && pass_->WantSemanticPmi();
    for (const UTF8String& id : ids) {
        // An id that loads no object is skipped and does not become a child.
        IObject* object = pass_ ? pass_->Load(id) : nullptr;
        if (!object)
            continue;
        children_.push_back(PartChildId::Create(object));
        if (!registering)
            continue;
        if (auto* body = dynamic_cast<GrBodyData*>(object))
            body->CollectSubEntityIds(*scopeData_);
        else if (const auto* wire = dynamic_cast<const GrWireBodyData*>(object))
            wire->CollectSubEntityIds(*scopeData_);
    }
    ids.clear();
}

void PROEPart::BuildWorkFeatures() {
    // The planes take their extents from the box; the other features need none.
    xrchandle<KBox3D> box;
    if (PROEUtil::ModelHasDatumPlanes(model_))
        box = ModelBoundingBox();
    PROEUtil::WorkFeatureInputRecord record =
        PROEUtil::MakeWorkFeatureRecord(model_, lengthUnit_, componentRecord_.get(), id_);
    std::vector<std::unique_ptr<IObject>> features;
    // On failure none of the features is handed over; those already in the vector are destroyed
    // with it.
    if (!PROEUtil::BuildWorkFeatures(record, std::move(box), features))
        return;
    for (std::unique_ptr<IObject>& owned : features) {
        const IObject* feature = PROEUtil::HandOver(*pass_, std::move(owned), children_);
        // Annotations find the datums again through the scope data.
        xrchandle<KDatum> datum;
        if (const auto* plane = dynamic_cast<const PROEWorkPlane*>(feature)) {
            scopeData_->RegisterWorkPlane(*plane, xrchandle<KIntList>());
            datum = plane->DatumHandle();
        } else if (const auto* axis = dynamic_cast<const PROEWorkAxis*>(feature)) {
            datum = axis->DatumHandle();
        } else if (const auto* point = dynamic_cast<const PROEWorkPoint*>(feature)) {
            datum = point->DatumHandle();
        }
        // Links the datum's toolkit id to the feature's object id; a feature of another type
        // leaves the handle empty and is not registered.
        if (datum)
            scopeData_->RegisterEntity(datum->GetId(), feature->Id(), UTF8String());
    }
}

void PROEPart::BuildAnnotations() {
    if (!pass_) {
        AssertOption::IsAssertEnabled();
        return;
    }
    PROEAnnotationConverter converter(model_, *this, *pass_);
    converter.Convert();
}

void PROEPart::BuildLayers() {
    // The set sorts the ids and folds repeats, so a child listed twice is offered to the layers
    // once.
    std::set<UTF8String> ids;
    for (const PartChildId& child : children_)
        ids.insert(child.Id());
    PROEUtil::BuildLayers(ids, layerIds_.get(), model_, id_);
}

void PROEPart::AddChild(IObject* object) {
    // Ownership is taken before the checks, so without a running pass the object is deleted and
    // the caller's pointer no longer points to anything.
    std::unique_ptr<IObject> owned(object);
    if (!pass_ || !object) {
        AssertOption::IsAssertEnabled();
        return;
    }
    PROEUtil::HandOver(*pass_, std::move(owned), children_);
}

xrchandle<KBox3D> PROEPart::ModelBoundingBox() {
    // The first box found is kept, so bodies added later do not enlarge it; while none was found,
    // each call tries again.
    if (!boundingBox_)
        PROEUtil::ComputeBoundingBox(model_, bodyList_, boundingBox_);
    return boundingBox_;
}

UTF8String PROEPart::Id() const {
    return id_;
}

UTF16String PROEPart::Name() const {
    return name_;
}

IsValueSpecifiedEnum PROEPart::ExtensionDataByTypeId(const UTF8String& typeId,
                                                     ExtensionDataContent& content) const {
    // The same three conditions guard the change key below, so a type id is answered there exactly
    // when it is answered here.
    if (typeId != kPhysicalMaterialTypeId || !model_ || materialContent_.IsEmpty())
        return kNotSpecified;
    content = materialContent_;
    return kSpecified;
}

IsValueSpecifiedEnum PROEPart::ExtensionDataChangeKeyByTypeId(const UTF8String& typeId,
                                                              SnapshotVersionEnum version,
                                                              UTF8String& key) const {
    if (typeId != kPhysicalMaterialTypeId || !model_ || materialContent_.IsEmpty())
        return kNotSpecified;
    PROEUtil::PartMaterialChangeKey(materialContent_, version, key);
    return kSpecified;
}

IsValueSpecifiedEnum PROEPart::ChangeKey(SnapshotVersionEnum version, UTF8String& key) const {
    PROEChangeKey::AppendComponent(this, key, version);
    ChangeKeyUtil::dump_description(key, "ChildCount");
    ChangeKeyUtil::Append(key, static_cast<unsigned long long>(ChildCount()));
    ChangeKeyUtil::dump_description(key, "ChildIds");
    // Sorted ids make this section independent of child order, and the count still shows repeats:
    // children a, b, a give count 3 with ids a and b.
    std::set<UTF8String> ids;
    for (std::uint64_t i = 0; i < ChildCount(); ++i)
        ids.insert(ChildId(i).Id());
    PROEChangeKey::ConcatenateIds(key, ids);
    PROEChangeKey::AppendExtensionData(this, key, version);
    // Hashing comes last, over everything appended; text added after it would not be covered by
    // the digest.
    ChangeKeyUtil::ToSHA1(key);
    return kSpecified;
}

IsValueSpecifiedEnum PROEPart::VersionPersistentId(UTF8String& id) const {
    if (!model_)
        return kNotSpecified;
    const UTF8String text(PROEUtil::XStringToUTF16(model_->ModelVersionText()));
    if (text.empty())
        return kNotSpecified;
    id = text;
    return kSpecified;
}

const ZEF::FileProperties* PROEPart::FileProperties() const {
    return fileProperties_.get();
}

IdSet PROEPart::ComponentStyles() const {
    return styles_;
}

std::uint64_t PROEPart::ChildCount() const {
    return children_.size();
}

PartChildId PROEPart::ChildId(std::uint64_t index) const {
    return children_.at(index);
}

IdSet PROEPart::LayerSet() const {
    return *layerIds_;
}

IsValueSpecifiedEnum PROEPart::LengthUnit(UnitTypeEnum& unit) const {
    // kSpecified is returned even while the unit is still kUnitUnknown.
    unit = lengthUnit_;
    return kSpecified;
}

IsValueSpecifiedEnum PROEPart::DisplayAngleUnit(UnitTypeEnum& unit) const {
    unit = displayAngleUnit_;
    return kSpecified;
}

IsValueSpecifiedEnum PROEPart::DisplayLengthUnit(UnitTypeEnum& unit) const {
    // Display length has no field of its own, so this gives the same value as LengthUnit.
    unit = lengthUnit_;
    return kSpecified;
}

} // namespace ZEF
