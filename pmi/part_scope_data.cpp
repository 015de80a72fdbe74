/*
 * Hands out the ids under which a part's annotations and their planes are known, and translates
 * toolkit entity keys into recorded object ids. Registration fills the maps; the lookups then read
 * them, so an entity or datum plane has to be registered before an annotation refers to it. One
 * name generator serves annotations and new planes alike, and each draw is checked against the PMI
 * store and the collector of the lent pass. The object lives by a reference count shared between
 * the part and the callouts.
 */
#include "pmi/part_scope_data.h"

#include "brep/body_data.h"
#include "brep/brep_util.h"
#include "document/part.h"
#include "document/work_features.h"
#include "pmi/pmi_store.h"
#include "producer/model_items.h"
#include "producer/pass_context.h"
#include "producer/units_strings.h"

namespace ZEF {

namespace {

// Annotation type codes of the toolkit's annotation kinds.
constexpr std::int32_t kNoteCode = 1;
constexpr std::int32_t kToleranceCode = 3;
constexpr std::int32_t kDimensionCode = 5;
constexpr std::int32_t kOtherCode = 9;
// The last code drawn at construction.
constexpr std::int32_t kLastBaseCode = 8;
// Positions of curve references match vertices within this distance.
constexpr double kVertexTolerance = 1e-6;
// The numbering of vertex data ids that references use.
constexpr int kVertexDataIdMode = 2;

const char16_t* const kPlaneBase = u"ANNOT_PLANE";

const UTF16String& BaseName(std::int32_t typeCode) {
    static const std::map<std::int32_t, UTF16String> names = {
        {0, u"ANNOT_NONE"},          {1, u"ANNOT_NOTE"},    {2, u"ANNOT_SURF_FIN"},
        {4, u"ANNOT_SYMBOL"},        {5, u"ANNOT_DRV_DIM"}, {6, u"ANNOT_REF_DIM"},
        {7, u"ANNOT_SET_DATUM_TAG"}, {8, u"ANNOT_NUM"},
    };
    // Codes without an entry fall back to this name. That includes 3 and 9, so an unnamed
    // tolerance and an annotation of another class both draw from ANNOT_NIL.
    static const UTF16String nil = u"ANNOT_NIL";
    const auto it = names.find(typeCode);
    return it == names.end() ? nil : it->second;
}

} // namespace

// The first differing element, row by row, decides. A NaN would differ from every value yet be
// less than none, which would break the strict ordering that std::map relies on.
bool MatrixLess::operator()(const Transf& a, const Transf& b) const {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const double x = a.Element(i, j);
            const double y = b.Element(i, j);
            if (x != y)
                return x < y;
        }
    }
    return false;
}

// ---------------------------------------------------------------- lifetime

PROEPartScopeData::PROEPartScopeData(PROEPart* owner) : owner_(owner) {
    names_.SetDelimiter(u":");
    // Every base name is drawn once before the first annotation is named.
    for (std::int32_t code = 0; code <= kLastBaseCode; ++code) {
        // The results are thrown away; only the draw counts. With no store and no pass yet,
        // IsTaken is false, so each code costs exactly one draw, and a later unnamed note no
        // longer gets the bare ANNOT_NOTE.
        UTF8String id;
        UTF16String label;
        MakeAnnotationId(id, label, code, xstring());
    }
}

// Being private, this runs only through DropReference, so the object must be created with new and
// never on the stack.
PROEPartScopeData::~PROEPartScopeData() {
    store_.reset();
    planesByKey_.clear();
    planesByMatrix_.clear();
    entities_.clear();
}

void PROEPartScopeData::DropReference(PROEPartScopeData*& data) {
    if (!data)
        return;
    if (--data->count_ == 0)
        delete data;
    // The caller's pointer is cleared even when other holders remain, so the same holder cannot
    // drop its reference twice.
    data = nullptr;
}

::ZEF::PmiStore& PROEPartScopeData::PmiStore() {
    if (!store_)
        store_ = std::make_unique<::ZEF::PmiStore>();
    return *store_;
}

// ------------------------------------------------------------ entity keys

void PROEPartScopeData::RegisterEntity(std::int32_t entityKey, const UTF8String& pathId,
                                       const UTF8String& subEntityId) {
    entities_.emplace(entityKey, std::make_pair(pathId, subEntityId));
}

bool PROEPartScopeData::FillEntityPath(PMI3DAExtensionData::PathWithSubEntId& out,
                                       const PmiReferenceKey& key) const {
    if (!key.Path().empty())
        AssertOption::IsAssertEnabled();
    const auto it = entities_.find(key.EntityId());
    if (it == entities_.end())
        return false;
    IdSet path;
    // The set is new and receives a single id, so there is nothing to check it against.
    path.AddWithoutUniquenessCheck(it->second.first);
    out.SetPath(path);
    out.SetSubEntId(it->second.second);
    return true;
}

// A false result can still leave the entity's path in the output, because FillEntityPath has
// written it before the curve checks run. Callers should use the output only on true.
bool PROEPartScopeData::ResolveReferencePath(PMI3DAExtensionData::PathWithSubEntId& out,
                                             const PmiReference& reference) const {
    if (!FillEntityPath(out, reference.Key()))
        return false;
    if (reference.ReferenceType() != PmiReference::kCurveType)
        return true;
    if (out.Path().IsEmpty())
        return false;
    // Without a pass the object stays null, the cast below yields null too, and a curve reference
    // fails. Other reference types have returned before this and need no pass.
    IObject* object = pass_ ? pass_->Load(out.Path().At(out.Path().Size() - 1)) : nullptr;
    const auto* body = dynamic_cast<const GrBodyData*>(object);
    if (!body)
        return false;
    const PMI3DAExtensionData::Point3d& at = reference.Position();
    std::uint32_t vertex = 0;
    // No vertex at the position is not a failure: the sub-entity id recorded with the entity stays
    // in place.
    if (!body->FindVertexByPosition(vertex, GrPointKey{at.X(), at.Y(), at.Z(), kVertexTolerance}))
        return true;
    UTF8String dataId;
    UTF16String tag;
    if (PROEUtil::MakeVertexDataId(dataId, tag, vertex, kVertexDataIdMode) != 0 || dataId.empty() ||
        dataId == "0")
        return false;
    out.SetSubEntId(StringUtil::ComposeSubEntId(dataId, UTF8String(tag)));
    return true;
}

// ------------------------------------------------------------ annotations

bool PROEPartScopeData::IsTaken(const UTF8String& localId) const {
    // The store is asked first because it needs neither pass nor owner. The collector knows full
    // object ids, so the local id is combined with the owner's id before it is looked up there.
    if (store_ && !store_->OwnerOf(localId).empty())
        return true;
    if (!pass_ || !owner_)
        return false;
    return pass_->Collector().HasObject(
        ObjectIdUtil::ComposeTripleSegmentId(owner_->Id(), localId, UTF8String()));
}

// Each turn asks the generator for a new label, so the loop moves past taken ones and ends at the
// first that is free.
UTF16String PROEPartScopeData::DrawFree(const UTF16String& base) {
    UTF16String label = names_.MakeUniqueName(base);
    while (IsTaken(UTF8String(label)))
        label = names_.MakeUniqueName(base);
    return label;
}

void PROEPartScopeData::AnnotationIdFor(UTF8String& id, UTF16String& label,
                                        xrchandle<KAnnotation> annotation) {
    std::int32_t code = kOtherCode;
    xstring name;
    if (annotation && annotation->isKindOf(KDNote::getClassRtti())) {
        code = kNoteCode;
    } else if (annotation && annotation->isKindOf(KDimension::getClassRtti())) {
        code = kDimensionCode;
        name = KDimension::cast(annotation)->GetName();
    } else if (annotation && annotation->isKindOf(KGtolerance::getClassRtti())) {
        code = kToleranceCode;
        name = KGtolerance::cast(annotation)->GetName();
    } else {
        // A null handle lands here as well and keeps code 9 with an empty name.
        AssertOption::IsAssertEnabled();
    }
    MakeAnnotationId(id, label, code, name);
    annotation.release();
}

// For a name "d11" and an owner with 5 children, the label is "d11" and the id "d115". The name
// "d1" with 15 children gives the same id, which is why it is checked too. This id does not come
// from the generator, so it counts as taken only once the store or the collector holds it.
void PROEPartScopeData::MakeAnnotationId(UTF8String& id, UTF16String& label, std::int32_t typeCode,
                                         const xstring& name) {
    id.clear();
    if (!name.IsEmpty()) {
        label = PROEUtil::XStringToUTF16(name);
        id = UTF8String(label);
        if (owner_)
            id += UTF8String(StringUtil::FromUnsignedlong(owner_->ChildCount(), "%lu"));
        // Only the id is redrawn; the label keeps the plain name.
        if (IsTaken(id))
            id = UTF8String(DrawFree(UTF16String(id)));
        return;
    }
    label = DrawFree(BaseName(typeCode));
    id = UTF8String(label);
}

// ------------------------------------------------------------------ planes

void PROEPartScopeData::RegisterWorkPlane(const PROEWorkPlane& plane,
                                          const xrchandle<KIntList>& path) {
    const xrchandle<KDatum> datum = plane.DatumHandle();
    if (!datum)
        return;
    const PmiReferenceKey key(datum->GetId(), path);
    // An entity id of -1 means no entity. Such a plane can still be found by its frame, recorded
    // below.
    if (key.EntityId() != -1)
        planesByKey_.emplace(key, plane.Id());
    Transf frame;
    if (PROEUtil::CsysTransform(frame, datum->GetCsys()))
        planesByMatrix_.emplace(frame, plane.Id());
}

// Tries the entity key first, then the frame, and makes a plane only when both miss. Frames must
// match exactly in all elements.
void PROEPartScopeData::AnnotationPlaneId(UTF8String& id, xrchandle<KAnnotationPlane> plane,
                                          PROEPart& part) {
    id.clear();
    if (!plane)
        return;
    const PmiReferenceKey key(plane->GetReferencedEntityId(), plane->GetReferencePath());
    if (key.EntityId() != -1) {
        const auto it = planesByKey_.find(key);
        if (it != planesByKey_.end()) {
            id = it->second;
            return;
        }
    }
    xrchandle<KCsys> csys = plane->GetCsys();
    plane.release();
    Transf frame;
    if (!PROEUtil::CsysTransform(frame, csys))
        return;
    const auto found = planesByMatrix_.find(frame);
    if (found != planesByMatrix_.end()) {
        id = found->second;
        return;
    }
    // The filter is asked only after both lookups, so declining work planes stops new ones but
    // still lets annotations use recorded ones.
    const FilterOptions* filter = pass_ ? pass_->Filter() : nullptr;
    if (filter && !filter->WantWorkPlanes())
        return;
    // DrawFree checks against the owner's id while the object id below is built from the part
    // passed in, so the check fits only when both are the same part.
    const UTF16String label = DrawFree(kPlaneBase);
    const UTF8String objectId =
        ObjectIdUtil::ComposeTripleSegmentId(part.Id(), UTF8String(label), UTF8String());
    xrchandle<KBox3D> box = part.ModelBoundingBox();
    part.AddChild(new PROEWorkPlane(objectId, label, csys, box));
    // Recording both ways lets the next annotation with this key or an equal frame reuse the plane
    // instead of adding another child.
    planesByKey_.emplace(key, objectId);
    planesByMatrix_.emplace(frame, objectId);
    id = objectId;
}

// --------------------------------------------------------------- reference

PROEPartScopeDataReference::PROEPartScopeDataReference(PROEPartScopeData* data) : data_(data) {
    if (data_)
        data_->AddReference();
}

PROEPartScopeDataReference::~PROEPartScopeDataReference() {
    PROEPartScopeData::DropReference(data_);
}

bool PROEPartScopeDataReference::ExtensionDataByTypeId(const UTF8String& ownerId,
                                                       const UTF8String& typeId,
                                                       ExtensionDataContent& content) const {
    // Asking for the existing store keeps a mere query from creating an empty one.
    const ::ZEF::PmiStore* store = data_ ? data_->ExistingPmiStore() : nullptr;
    return store && store->ExtensionDataByTypeId(ownerId, typeId, content);
}

} // namespace ZEF
