/*
 * Serves a body's identity, tolerances, lumps, attributes and persistent ids from toolkit handles,
 * using the body as it is or converting it first. The constructor settles the tolerances, then the
 * list of bodies, then an index of face containers by list entry, and the later face walks depend
 * on all of that. Lumps and persistent-id maps are made on first request and kept. Methods that
 * hold the toolkit lock call others that take it again, so the lock must allow re-entry by the
 * same thread.
 */
#include "brep/body_data.h"
#include "brep/brep_util.h"
#include "brep/lump_data.h"
#include "brep/persistent_ids.h"
#include "brep/toolkit_mutex.h"
#include "pmi/part_scope_data.h"
#include "producer/change_key.h"
#include "producer/file_errors.h"
#include "producer/toolkit_codes.h"
#include "producer/units_strings.h"
#include "zef/changekey.h"
#include "zef/pmi3da_extension_data.h"
#include "zef/processor_extension_data.h"
#include "zef/util.h"

using namespace ZEF;

GrBodyData::GrBodyData(const UTF8String& id, const UTF8String& versionPersistentId,
                       const UTF16String& name, const xrchandle<KBody>& body,
                       const xrchandle<KWModel>& model, bool convert)
    : IBodyData(nullptr), model_(model), id_(id), versionPersistentId_(versionPersistentId),
      name_(name), convert_(convert) {
    GrToolkitLock lock(GrToolkitMutex);
    GrReadModelScalars(model_, angularTolerance_, pointTolerance_);
    modelScaleFactor_ = PROEUtil::ModelScaleFactor(model_);
    // A scale factor of 25.4 and a point tolerance of 0.01 give 0.254. The vertex map below keeps
    // the unscaled tolerance, the same one VertexIdAt and its keys use, because it compares points
    // as the toolkit gives them.
    linearTolerance_ = modelScaleFactor_ * pointTolerance_;
    vertices_ = GrVertexMap(pointTolerance_);
    if (!convert_) {
        sourceGeometryType_ = kSourceGeometry;
        UseBodyAsItIs(body);
    } else {
        InitFromModel(body);
    }
    // Needs the final body list, so it follows both branches above.
    IndexFaceContainers();
    vertexIdCounter_ = PROECodes::kFirstVertexId;
}

// The handles are let go in the body, while the lock is held; member destruction would come after
// its release.
GrBodyData::~GrBodyData() {
    GrToolkitLock lock(GrToolkitMutex);
    // Children first: they may still refer to the body's handles.
    lumps_.clear();
    sourceFaces_.clear();
    faceContainers_.clear();
    bodyList_.release();
    model_.release();
}

void GrBodyData::UseBodyAsItIs(const xrchandle<KBody>& body) {
    // A fresh list of one replaces whatever list was there, so this also serves as the way back
    // from a failed conversion.
    bodyList_ = KBodyList::create();
    bodyList_->AppendBody(body);
}

void GrBodyData::InitFromModel(const xrchandle<KBody>& body) {
    xrchandle<KWSession> session = xrchandle_cast<KWSession>(KGetSession());
    xrchandle<KWModel> model = model_;
    if (!session || !model) {
        AssertOption::IsAssertEnabled();
        UseBodyAsItIs(body);
        return;
    }
    xrchandle<KConversionSettings> settings = model->CreateConversionSettings(0, {});
    xrchandle<KConverter> converter = session->CreateConverter(settings);
    // No conversion has begun at this point, so the early return has nothing to end or abort.
    if (!converter) {
        AssertOption::IsAssertEnabled();
        UseBodyAsItIs(body);
        return;
    }
    xrchandle<KConversionResult> result = converter->ConvertBody(body);
    // A refused conversion falls back to the body but still runs on to EndConversion.
    if (!result || !result->Succeeded()) {
        UseBodyAsItIs(body);
    } else {
        try {
            bodyList_ = result->GetBodies(0);
            MapSourceFaces(settings);
        } catch (xthrowable* error) {
            PROEUtil::CaughtToolkitError caught(error);
            // A kernel error aborts the conversion and returns, so EndConversion is not called as
            // well. Another toolkit error goes on below: if it came before the bodies were
            // fetched, the list is still empty and the fallback takes over; if it came during the
            // mapping, the converted bodies stay with the source faces mapped so far.
            if (caught.IsKernelError()) {
                AssertOption::IsAssertEnabled();
                converter->AbortConversion();
                // The faces of the body as it is are their own source items;
                // what the converted faces mapped to would mislead them.
                sourceFaces_.clear();
                UseBodyAsItIs(body);
                return;
            }
        }
        // A conversion that gave no bodies (none at all, or an empty list)
        // would leave the body without lumps: the body is kept as it is, its
        // faces their own source items.
        if (!bodyList_ || bodyList_->GetCount() == 0) {
            sourceFaces_.clear();
            UseBodyAsItIs(body);
        }
    }
    converter->EndConversion();
}

// Fills sourceFaces_ from a converted face's number to the model's item it came from. Entries that
// can't be resolved are passed over one by one, so the map may cover just some of the faces;
// SourceItemOfFace has an answer for the rest.
void GrBodyData::MapSourceFaces(const xrchandle<KConversionSettings>& settings) {
    xrchandle<KCorrespondenceQuery> query = settings->CreateCorrespondenceQuery(1);
    if (!query) {
        AssertOption::IsAssertEnabled();
        return;
    }
    query->SetQueryCode(PROECodes::kFaceCorrespondenceCode);
    xrchandle<KList> correspondences = settings->GetCorrespondences(query);
    if (!correspondences)
        return;
    const std::int32_t count = correspondences->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        xrchandle<KCorrespondence> entry =
            xrchandle_cast<KCorrespondence>(correspondences->GetItem(i));
        if (!entry) {
            AssertOption::IsAssertEnabled();
            continue;
        }
        xrchandle<KFace> face = xrchandle_cast<KFace>(entry->GetResultItem());
        if (!face) {
            AssertOption::IsAssertEnabled();
            continue;
        }
        const std::vector<std::int32_t> sources = entry->GetSourceIds();
        if (sources.empty()) {
            AssertOption::IsAssertEnabled();
            continue;
        }
        // The first source stands for the face: one made from items 12 and 15 maps to 12. As
        // emplace leaves an existing key alone, a second correspondence for the same face changes
        // nothing.
        xrchandle<KFace> item = model_->GetFaceItemById(sources[0]);
        if (item)
            sourceFaces_.emplace(face->GetId(), xrchandle<KItem>(std::move(item)));
    }
}

void GrBodyData::IndexFaceContainers() {
    if (!bodyList_)
        return;
    const std::int32_t count = bodyList_->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        xrchandle<KBody> entry = bodyList_->GetItem(i);
        if (!entry) {
            AssertOption::IsAssertEnabled();
            continue;
        }
        xrchandle<KList> container = entry->GetFaceContainer();
        if (!container) {
            AssertOption::IsAssertEnabled();
            continue;
        }
        // The key is the entry's address, so LookupItem finds a container just for an entry taken
        // from this same list. Entries skipped above have no key and look up as an empty handle.
        faceContainers_.emplace(entry.get(), std::move(container));
    }
}

UTF8String GrBodyData::Id() const {
    return id_;
}

UTF16String GrBodyData::Name() const {
    return name_;
}

bool GrBodyData::IsThreadSafe() const {
    return true;
}

IsValueSpecifiedEnum GrBodyData::ExtensionDataByTypeId(const UTF8String& typeId,
                                                       ExtensionDataContent& content) const {
    // Answers specified even when no attributes have been stored yet. Those of the model are
    // gathered by DataId, so they appear here after it has been called.
    if (typeId == kBodyExtensionDataTypeId) {
        // DataId writes the attributes under the lock from any thread.
        GrToolkitLock lock(GrToolkitMutex);
        content = customAttributes_.AsExtensionDataContent();
        return kSpecified;
    }
    if (typeId == kWeldmentTypeId && weldment_) {
        content = WeldmentExtensionData::WeldmentIdentityExtensionData2(weldment_)
                      .AsExtensionDataContent();
        return kSpecified;
    }
    if (typeId ==
        UTF8String(PMI3DAExtensionData::TargetedObjectExtensionData::kExtensionDataTypeId)) {
        content = PMI3DAExtensionData::TargetedObjectExtensionData().AsExtensionDataContent(0);
        return kSpecified;
    }
    if (typeId == kFaceDeltaTypeId) {
        // PersistentIDsMap makes the delta map under the lock from any thread.
        GrToolkitLock lock(GrToolkitMutex);
        // The delta map comes into being in PersistentIDsMap; before that call, or when no face
        // differs, the answer is not specified.
        if (!faceDeltas_ || faceDeltas_->IsEmpty())
            return kNotSpecified;
        content =
            PersistentIdExtensionData::FaceDeltaDataIdToPersistentIdMapExtensionData(*faceDeltas_)
                .AsExtensionDataContent();
        return kSpecified;
    }
    return kNotSpecified;
}

IsValueSpecifiedEnum GrBodyData::ChangeKey(SnapshotVersionEnum version, UTF8String& key) const {
    GrAppendBodyChangeKey(*this, snapshot_.RequestedTypeIds(), version, key);
    return kSpecified;
}

IsValueSpecifiedEnum GrBodyData::VersionPersistentId(UTF8String& id) const {
    if (versionPersistentId_.empty())
        return kNotSpecified;
    id = versionPersistentId_;
    return kSpecified;
}

double GrBodyData::AngularTolerance() const {
    return angularTolerance_;
}
double GrBodyData::LinearTolerance() const {
    return linearTolerance_;
}
double GrBodyData::ParamTolerance() const {
    return paramTolerance_;
}
IdSet GrBodyData::Styles() const {
    return styles_;
}

const IBodyData* GrBodyData::BodyData() const {
    return this;
}
int GrBodyData::SourceGeometryType() const {
    return sourceGeometryType_;
}
void GrBodyData::SetStyles(IdSet styles) {
    styles_ = std::move(styles);
}
// Visibility, transform and units live in frame_; the methods here pass straight through to it.
void GrBodyData::SetVisible(bool visible) {
    frame_.SetVisible(visible);
}
const Matrix3d* GrBodyData::Transform() const {
    return frame_.Transform();
}
IsValueSpecifiedEnum GrBodyData::LengthUnit(UnitTypeEnum& unit) const {
    return frame_.LengthUnit(unit);
}
IsValueSpecifiedEnum GrBodyData::DisplayAngleUnit(UnitTypeEnum& unit) const {
    return frame_.DisplayAngleUnit(unit);
}
IsValueSpecifiedEnum GrBodyData::DisplayLengthUnit(UnitTypeEnum& unit) const {
    return frame_.DisplayLengthUnit(unit);
}
bool GrBodyData::IsVisible() const {
    return frame_.IsVisible();
}
const SubEntityToStylesMap* GrBodyData::StylesMap() const {
    return stylesMap_.get();
}

DataReturnCodeEnum GrBodyData::DataId(UTF8String& id, UTF16String& sourceTag) const {
    GrToolkitLock lock(GrToolkitMutex);
    // An empty id and "0" both mean that there is no id, and the output texts are left untouched.
    if (id_.empty() || id_ == "0")
        return kDataNotAvailable;
    id = id_;
    sourceTag = kGrBodySourceTag;
    const PROECustomAttributeSet* wanted = snapshot_.wantedCustomAttributes.get();
    // The model's attributes are collected when the body is converted, names are asked for and
    // nothing is stored under this id yet. A search that finds nothing stores nothing, so the next
    // call searches again.
    if (convert_ && wanted && !FindCustomAttributes(id_, true)) {
        NameValuePairSet pairs;
        GrCollectCustomAttributes(model_ ? model_->AttributeList(PROECodes::kGeneralAttributeList)
                                         : xrchandle<KList>(),
                                  wanted, pairs, PROECodes::kModelAttributeCategory);
        if (!pairs.IsEmpty())
            customAttributes_.AddCustomAttributes(id_, pairs, true);
    }
    return kDataSuccess;
}

DataReturnCodeEnum GrBodyData::LumpCount(int& count) const {
    GrToolkitLock lock(GrToolkitMutex);
    if (!bodyList_)
        return kDataNoObject;
    count = bodyList_->GetCount();
    return kDataSuccess;
}

DataReturnCodeEnum GrBodyData::Lump(int index, ILumpData*& lump) const {
    GrToolkitLock lock(GrToolkitMutex);
    if (!bodyList_ || index < 0 || index >= bodyList_->GetCount())
        return kDataNoObject;
    // All lumps are made at the first request and moved in together: if making one throws, lumps_
    // stays empty and the next call starts over. The body owns them, so the pointers handed out
    // stay valid until it is destroyed, and the same index gives the same lump again.
    if (lumps_.empty()) {
        const std::int32_t count = bodyList_->GetCount();
        std::vector<std::unique_ptr<GrLumpData>> made;
        made.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i)
            made.push_back(std::make_unique<GrLumpData>(bodyList_->GetItem(i), this));
        lumps_ = std::move(made);
    }
    lump = lumps_[static_cast<std::size_t>(index)].get();
    return kDataSuccess;
}

void GrBodyData::AppendSubEntityStyles(const SubEntityToStylesMap& styles) {
    // Until the first styles arrive there is no map, and StylesMap answers null.
    if (!stylesMap_)
        stylesMap_ = std::make_unique<SubEntityToStylesMap>();
    stylesMap_->AppendStylesMap(styles);
}

xrchandle<KBodyList> GrBodyData::BodyList() const {
    return bodyList_;
}

xrchandle<KList> GrBodyData::LookupItem(const xrchandle<KBody>& entry) const {
    const auto it = faceContainers_.find(entry.get());
    return it != faceContainers_.end() ? it->second : xrchandle<KList>();
}

xrchandle<KItem> GrBodyData::SourceItemOfFace(const xrchandle<KFace>& face) const {
    GrToolkitLock lock(GrToolkitMutex);
    xrchandle<KItem> item;
    if (face) {
        // With no mapping at all, each face is its own source item. Otherwise a face missing from
        // the map is looked up in the model by its own number: with 7 mapped to item 3, face 7
        // gives item 3 and face 9 gives the model's face 9, or an empty handle if there is none.
        if (sourceFaces_.empty()) {
            item = face;
        } else {
            const std::int32_t number = face->GetId();
            const auto it = sourceFaces_.find(number);
            item = it != sourceFaces_.end() ? it->second
                                            : xrchandle<KItem>(model_->GetFaceItemById(number));
        }
    }
    return item;
}

void GrBodyData::AddCustomAttributes(const UTF8String& id, const NameValuePairSet& pairs,
                                     bool flag) {
    GrToolkitLock lock(GrToolkitMutex);
    customAttributes_.AddCustomAttributes(id, pairs, flag);
}

bool GrBodyData::FindCustomAttributes(const UTF8String& id, bool flag) const {
    GrToolkitLock lock(GrToolkitMutex);
    // The pairs are copied out just to see whether there are any; an id stored with no pairs
    // counts as not found.
    NameValuePairSet scratch;
    customAttributes_.CustomAttributes(id, scratch, flag);
    return !scratch.IsEmpty();
}

// Walks the entries in list order, giving onFace all faces of an entry before afterFaces gets the
// entry itself. An entry without faces is skipped altogether, so its edges are not visited either.
// It takes no lock; both callers hold it around the whole walk.
template <class FaceFn, class EntryFn>
void GrBodyData::ForEachEntryFace(FaceFn&& onFace, EntryFn&& afterFaces) const {
    const std::int32_t entries = bodyList_ ? bodyList_->GetCount() : 0;
    for (std::int32_t i = 0; i < entries; ++i) {
        xrchandle<KBody> entry = bodyList_->GetItem(i);
        if (!entry) {
            AssertOption::IsAssertEnabled();
            continue;
        }
        xrchandle<KList> faces = LookupItem(entry);
        if (!faces || faces->GetCount() < 1)
            continue;
        const std::int32_t count = faces->GetCount();
        for (std::int32_t j = 0; j < count; ++j) {
            xrchandle<KFace> face = xrchandle_cast<KFace>(faces->GetItem(j));
            if (!face) {
                AssertOption::IsAssertEnabled();
                continue;
            }
            onFace(face);
        }
        afterFaces(entry);
    }
}

const EditableDataIdToPersistentIdMap* GrBodyData::PersistentIDsMap() const {
    GrToolkitLock lock(GrToolkitMutex);
    // Once made, the map is not rebuilt, so the pointer returned stays valid for the body's
    // lifetime.
    if (persistentIds_)
        return persistentIds_.get();
    // Both maps are built aside and kept only when whole: a toolkit error on
    // the way leaves none, and the next request tries again.
    auto full = std::make_unique<EditableDataIdToPersistentIdMap>();
    auto delta = std::make_unique<EditableDataIdToPersistentIdMap>();
    ForEachEntryFace(
        [&](const xrchandle<KFace>& face) {
            const UTF8String dataId(StringUtil::FromInt(face->GetId(), "%d"));
            xrchandle<KItem> source = SourceItemOfFace(face);
            if (!source)
                return;
            PersistentIdSet ownSet;
            // The delta records faces whose persistent ids differ from the plain number of their
            // source item. For source 40, own is {{40}}: if derived is the same, only the full map
            // gets an entry; if derived is {{12}, {13}}, the full map gets that and the delta gets
            // {{40}}. Both are keyed by the number of the face, not of the source.
            ownSet.Add(source->GetId());
            PersistentIdSetSet own;
            own.Add(ownSet);
            PersistentIdSetSet derived;
            PROEUtil::AddItemPersistentIds(source, model_, derived);
            Util::CreateSubObjectIdsMap(dataId, derived, *full);
            if (own != derived)
                Util::CreateSubObjectIdsMap(dataId, own, *delta);
        },
        [&](const xrchandle<KBody>& entry) {
            xrchandle<KList> edges = entry->GetEdgeList();
            const std::int32_t edgeCount = edges ? edges->GetCount() : 0;
            for (std::int32_t j = 0; j < edgeCount; ++j) {
                xrchandle<KEdge> edge = xrchandle_cast<KEdge>(edges->GetItem(j));
                if (!edge)
                    continue;
                // Edges are asked about directly, without a source item, and have no part in the
                // delta.
                PersistentIdSetSet derived;
                PROEUtil::AddItemPersistentIds(edge, model_, derived);
                Util::CreateSubObjectIdsMap(UTF8String(StringUtil::FromInt(edge->GetId(), "%d")),
                                            derived, *full);
            }
        });
    // Nothing after the walk can fail halfway, so the two maps appear together or not at all.
    persistentIds_ = std::move(full);
    faceDeltas_ = std::move(delta);
    return persistentIds_.get();
}

DataReturnCodeEnum GrBodyData::VertexIdAt(std::uint32_t& id, xrchandle<KPoint3D>& point,
                                          xrchandle<KEdgeGeometry> geometry, bool atEnd) {
    GrToolkitLock lock(GrToolkitMutex);
    // Empty geometry gives an empty point, and the method then returns before a number is drawn.
    point = geometry ? geometry->GetPointAtParameter(atEnd ? PROECodes::kEdgeEndParameter
                                                           : PROECodes::kEdgeStartParameter)
                     : xrchandle<KPoint3D>();
    // The parameter itself outlives the local lock, so the handle is let go here while the lock is
    // still held.
    geometry.release();
    if (!point)
        return kDataNoObject;
    const GrPointKey key{point->X(), point->Y(), point->Z(), pointTolerance_};
    // A number is drawn even when the point is already known, so ids are unique but may have gaps.
    // From 100, a new point gets 100, the same point again draws 101 but answers 100, and the next
    // new point gets 102. Drawing just for new points would change the ids of later vertices.
    const std::uint32_t drawn = vertexIdCounter_++;
    if (!vertices_.Find(key, id)) {
        id = drawn;
        vertices_.Insert(key.x, key.y, key.z, id);
    }
    return kDataSuccess;
}

bool GrBodyData::FindVertexByPosition(std::uint32_t& id, const GrPointKey& key) const {
    GrToolkitLock lock(GrToolkitMutex);
    return vertices_.Find(key, id);
}

void GrBodyData::CollectSubEntityIds(PROEPartScopeData& scope) {
    GrToolkitLock lock(GrToolkitMutex);
    const auto compose = [](const UTF8String& dataId, const UTF16String& tag) {
        return StringUtil::ComposeSubEntId(dataId, UTF8String(tag));
    };
    // Faces that came from an item of another number: also found under it.
    std::vector<std::pair<std::int32_t, UTF8String>> bySource;
    ForEachEntryFace(
        [&](const xrchandle<KFace>& face) {
            const std::int32_t number = face->GetId();
            UTF8String dataId;
            UTF16String tag;
            // A face that gets no data id is registered neither under its own number nor under its
            // source's.
            if (PROEUtil::MakeSubEntityDataId(dataId, tag, face, 0) != kDataSuccess)
                return;
            const UTF8String composed = compose(dataId, tag);
            scope.RegisterEntity(number, id_, composed);
            xrchandle<KItem> source = SourceItemOfFace(face);
            // Held back until the walk is over, so own numbers are registered before any source
            // numbers. A face 7 that came from item 3 is registered under 7 now and under 3 at the
            // end, with the same composed id.
            if (source && source->GetId() != number)
                bySource.emplace_back(source->GetId(), composed);
        },
        [&](const xrchandle<KBody>& entry) {
            xrchandle<KList> edges = entry->GetRegistrationEdgeList();
            const std::int32_t edgeCount = edges ? edges->GetCount() : 0;
            for (std::int32_t j = 0; j < edgeCount; ++j) {
                xrchandle<KEdge> edge = xrchandle_cast<KEdge>(edges->GetItem(j));
                if (!edge)
                    continue;
                UTF8String dataId;
                UTF16String tag;
                // An edge without a data id is not registered, but its end points are still
                // numbered below.
                if (PROEUtil::MakeSubEntityDataId(dataId, tag, edge, 0) == kDataSuccess)
                    scope.RegisterEntity(edge->GetId(), id_, compose(dataId, tag));
                xrchandle<KEdgeGeometry> geometry = edge->GetGeometry();
                if (!geometry)
                    continue;
                std::uint32_t vertex = 0;
                xrchandle<KPoint3D> point;
                // Called for their effect on the vertex map; the ids and points returned are not
                // used. Start comes before end, edge by edge, which fixes the numbers the vertices
                // get. This call copies the handle because the next one moves it away.
                VertexIdAt(vertex, point, geometry, false);
                VertexIdAt(vertex, point, std::move(geometry), true);
            }
        });
    for (const auto& [source, composed] : bySource)
        scope.RegisterEntity(source, id_, composed);
}
