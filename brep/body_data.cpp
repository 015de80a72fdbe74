#include "brep/body_data.h"
#include "brep/brep_util.h"
#include "brep/toolkit_mutex.h"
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
    linearTolerance_ = modelScaleFactor_ * pointTolerance_;
    if (!convert_) {
        sourceGeometryType_ = kSourceGeometry;
        UseBodyAsItIs(body);
    } else {
        InitFromModel(body);
    }
    IndexFaceContainers();
    vertexIdCounter_ = 0x80000000u;
}

GrBodyData::~GrBodyData() {
    // Children first: they may still refer to the body's handles.
    lumps_.clear();
}

void GrBodyData::UseBodyAsItIs(const xrchandle<KBody>& body) {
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
    if (!converter) {
        AssertOption::IsAssertEnabled();
        UseBodyAsItIs(body);
        return;
    }
    xrchandle<KConversionResult> result = converter->ConvertBody(body);
    if (!result || !result->Succeeded()) {
        UseBodyAsItIs(body);
    } else {
        try {
            bodyList_ = result->GetBodies(0);
            MapSourceFaces(settings);
        } catch (xthrowable* error) {
            PROEUtil::CaughtToolkitError caught(error);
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
    // The face-delta map (kFaceDeltaTypeId) comes with the persistent ids;
    // until then there is no delta to offer.
    return kNotSpecified;
}

IsValueSpecifiedEnum GrBodyData::ChangeKey(SnapshotVersionEnum version, UTF8String& key) const {
    PROEChangeKey::AppendGeometry(this, key, version);
    PROEChangeKey::AppendSubEntityStyles(this, key, version);
    ChangeKeyUtil::dump_description(key, "SrcGeomType");
    ChangeKeyUtil::Append(key, static_cast<std::int32_t>(sourceGeometryType_));
    BodyDataChecksum(BodyData()).ToString(key, version);
    PROEChangeKey::AppendExtensionData(this, snapshot_.RequestedTypeIds(), key, version);
    ChangeKeyUtil::ToSHA1(key);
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
    if (id_.empty() || id_ == "0")
        return kDataNotAvailable;
    id = id_;
    sourceTag = kGrBodySourceTag;
    const PROECustomAttributeSet* wanted = snapshot_.wantedCustomAttributes.get();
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
    // The lump data objects come with the topology; until then no lump can
    // be handed out.
    (void)lump;
    return kDataNoObject;
}

void GrBodyData::AppendSubEntityStyles(const SubEntityToStylesMap& styles) {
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
    NameValuePairSet scratch;
    customAttributes_.CustomAttributes(id, scratch, flag);
    return !scratch.IsEmpty();
}

bool GrBodyData::FindVertexByPosition(std::uint32_t&, const GrPointKey&) const {
    return false;
}
