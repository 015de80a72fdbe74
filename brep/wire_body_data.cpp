/*
 * Presents a single toolkit curve as a body with one lump. The constructor keeps the curve and
 * reads the tolerances from the model, Lump wraps the curve on first request, and
 * CollectSubEntityIds registers the curve's id with a part scope. Units, transform and visibility
 * are delegated to `frame_`.
 */
#include "brep/wire_body_data.h"
#include "brep/brep_util.h"
#include "brep/toolkit_mutex.h"
#include "brep/wire_data.h"
#include "pmi/part_scope_data.h"
#include "zef/util.h"

using namespace ZEF;

namespace {
const char16_t* const kGrWireBodySourceTag = u"ZEF_WIRE_BODY_FROM_PROE";
} // namespace

GrWireBodyData::GrWireBodyData(const UTF8String& id, const UTF16String& name,
                               const xrchandle<KCurve>& curve,
                               const PROEUtil::WireBodyInputRecord& record,
                               const UTF8String& dataId)
    : IBodyData(nullptr), id_(id), dataId_(dataId), name_(name) {
    GrToolkitLock lock(GrToolkitMutex);
    // Stored before the model is tested, so a body without a model still has its curve and can
    // give a lump.
    curve_ = curve;
    // Without a model the tolerances stay unknown (-1.0).
    if (!record.model)
        return;
    double pointTolerance = 0.0;
    GrReadModelScalars(record.model, angularTolerance_, pointTolerance);
    // The point tolerance is multiplied by the model's scale factor, while the angular one is
    // stored unscaled: a factor of 10 and a tolerance of 0.001 give 0.01.
    linearTolerance_ = PROEUtil::ModelScaleFactor(record.model) * pointTolerance;
}

GrWireBodyData::~GrWireBodyData() {
    GrToolkitLock lock(GrToolkitMutex);
    // The lump was built from this curve and with this body as owner, so it goes first.
    lump_.reset();
    curve_.release();
}

UTF8String GrWireBodyData::Id() const {
    return id_;
}

UTF16String GrWireBodyData::Name() const {
    return name_;
}

bool GrWireBodyData::IsThreadSafe() const {
    return true;
}

IsValueSpecifiedEnum GrWireBodyData::ChangeKey(SnapshotVersionEnum version, UTF8String& key) const {
    GrAppendBodyChangeKey(*this, snapshot_.RequestedTypeIds(), version, key);
    return kSpecified;
}

IsValueSpecifiedEnum GrWireBodyData::VersionPersistentId(UTF8String& id) const {
    // Only an empty id counts as missing here; "0" is passed on, although DataId refuses it.
    if (dataId_.empty())
        return kNotSpecified;
    id = dataId_;
    return kSpecified;
}

double GrWireBodyData::AngularTolerance() const {
    return angularTolerance_;
}
double GrWireBodyData::LinearTolerance() const {
    return linearTolerance_;
}
double GrWireBodyData::ParamTolerance() const {
    return paramTolerance_;
}
IdSet GrWireBodyData::Styles() const {
    return styles_;
}
const IBodyData* GrWireBodyData::BodyData() const {
    return this;
}
int GrWireBodyData::SourceGeometryType() const {
    return sourceGeometryType_;
}
void GrWireBodyData::SetStyles(IdSet styles) {
    styles_ = std::move(styles);
}
void GrWireBodyData::SetVisible(bool visible) {
    // Stored in the same object that IsVisible reads.
    frame_.SetVisible(visible);
}
const Matrix3d* GrWireBodyData::Transform() const {
    return frame_.Transform();
}
IsValueSpecifiedEnum GrWireBodyData::LengthUnit(UnitTypeEnum& unit) const {
    return frame_.LengthUnit(unit);
}
IsValueSpecifiedEnum GrWireBodyData::DisplayAngleUnit(UnitTypeEnum& unit) const {
    return frame_.DisplayAngleUnit(unit);
}
IsValueSpecifiedEnum GrWireBodyData::DisplayLengthUnit(UnitTypeEnum& unit) const {
    return frame_.DisplayLengthUnit(unit);
}
bool GrWireBodyData::IsVisible() const {
    return frame_.IsVisible();
}

DataReturnCodeEnum GrWireBodyData::DataId(UTF8String& id, UTF16String& sourceTag) const {
    GrToolkitLock lock(GrToolkitMutex);
    // Both outputs stay untouched when there is no usable id.
    if (dataId_.empty() || dataId_ == "0")
        return kDataNotAvailable;
    id = dataId_;
    sourceTag = kGrWireBodySourceTag;
    return kDataSuccess;
}

DataReturnCodeEnum GrWireBodyData::LumpCount(int& count) const {
    // Constant even without a curve, in which case Lump(0) still answers kDataNoObject; a caller
    // must check that result too.
    count = 1;
    return kDataSuccess;
}

DataReturnCodeEnum GrWireBodyData::Lump(int index, ILumpData*& lump) const {
    GrToolkitLock lock(GrToolkitMutex);
    lump = nullptr;
    if (!curve_ || index != 0)
        return kDataNoObject;
    // Made once and kept, so repeated calls give the same pointer, valid until the body is
    // destroyed.
    if (!lump_)
        lump_ = std::make_unique<GrWireLumpData>(curve_, static_cast<const IBodyData*>(this));
    lump = lump_.get();
    return kDataSuccess;
}

void GrWireBodyData::CollectSubEntityIds(PROEPartScopeData& scope) const {
    // Declared outside the locked block because the registration after it needs them.
    UTF8String id;
    UTF16String tag;
    std::int32_t key = 0;
    {
        // This hold covers just the toolkit reads and ends with the block, so RegisterEntity runs
        // without it.
        GrToolkitLock lock(GrToolkitMutex);
        if (!curve_)
            return;
        key = curve_->GetId();
        const xrchandle<KItem> item = curve_;
        // A curve that yields no id is left out of the scope entirely.
        if (PROEUtil::MakeSubEntityDataId(id, tag, item, 1) != kDataSuccess)
            return;
    }
    // `id_` is this body's id, while `id` is the one just made for the curve; the curve's toolkit
    // number is the key.
    scope.RegisterEntity(key, id_, StringUtil::ComposeSubEntId(id, UTF8String(tag)));
}
