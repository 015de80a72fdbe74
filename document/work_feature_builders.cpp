#include "document/work_feature_builders.h"

#include "document/work_features.h"
#include "producer/model_items.h"
#include "producer/producer_impl.h"
#include "producer/toolkit_codes.h"
#include "zef/options.h"
#include "zef/util.h"

#include <memory>
#include <utility>

namespace ZEF {
namespace PROEUtil {

namespace {

const FilterOptions* CurrentFilter() {
    const PROEProducerImpl* impl = PROEProducerImpl::Current();
    return impl ? impl->Filter() : nullptr;
}

// Undoes what one builder call appended when a toolkit error leaves it:
// those objects were not handed to anybody yet.
class AppendGuard {
public:
    explicit AppendGuard(std::vector<IObject*>& out) : out_(out), first_(out.size()) {}
    ~AppendGuard() {
        if (done_)
            return;
        for (std::size_t i = first_; i < out_.size(); ++i)
            delete out_[i];
        out_.resize(first_);
    }
    AppendGuard(const AppendGuard&) = delete;
    AppendGuard& operator=(const AppendGuard&) = delete;
    void Done() { done_ = true; }

private:
    std::vector<IObject*>& out_;
    std::size_t first_;
    bool done_ = false;
};

using ListQuery = xrchandle<KList> (KWModel::*)() const;

// The walk that the three builders share; `make` creates the object of one
// datum from its id, its name and a counted copy of the datum.
template <class Make>
bool BuildDatums(const WorkFeatureInputRecord& record, ListQuery query, std::vector<IObject*>& out,
                 Make make) {
    if (!record.model)
        return false;
    const xrchandle<KList> list = (record.model.get()->*query)();
    if (!list)
        return false;
    AppendGuard guard(out);
    const double factor = ModelScaleFactor(record.model);
    const std::uint32_t unitCode = record.model->LengthUnitCode();
    const std::int32_t count = list->GetCount();
    for (std::int32_t index = 0; index < count; ++index) {
        const xrchandle<KDatum> datum =
            xrchandle<KDatum>::attach(KDatum::cast(list->GetItem(index)));
        if (!datum)
            continue;
        const std::int32_t itemId = datum->GetId();
        const bool visible = record.componentRecord == nullptr ||
                             !ContainsInt(record.componentRecord->hiddenItemIds, itemId);
        const FilterOptions* filter = CurrentFilter();
        if (filter && !filter->WantInvisibleWorkFeature() && !visible)
            continue;
        const UTF8String localId(StringUtil::FromInt(itemId, "%d"));
        const UTF8String id = ObjectIdUtil::ComposeTripleSegmentId(record.ownerId, localId, {});
        UTF16String name = EntityName(xrchandle<KItem>::attach(KItem::cast(datum)));
        if (name.empty())
            name = EntityNameOfKind(record.model, itemId);
        auto feature = make(id, name, datum);
        feature->SetLengthUnit(static_cast<UnitTypeEnum>(record.lengthUnit));
        if (unitCode == PROECodes::kLengthUnitCodeOther)
            feature->ApplyScale(factor);
        feature->SetVisible(visible);
        out.push_back(feature.release());
    }
    guard.Done();
    return true;
}

} // namespace

bool ModelHasDatums(const xrchandle<KWModel>& model) {
    if (!model)
        return false;
    const xrchandle<KList> points = model->ModelDatumPointList();
    const xrchandle<KList> axes = model->ModelDatumAxisList();
    const xrchandle<KList> planes = model->ModelDatumPlaneList();
    return points || axes || planes;
}

bool BuildWorkPoints(const WorkFeatureInputRecord& record, std::vector<IObject*>& out) {
    return BuildDatums(
        record, &KWModel::ModelDatumPointList, out,
        [](const UTF8String& id, const UTF16String& name, const xrchandle<KDatum>& datum) {
            return std::make_unique<PROEWorkPoint>(id, name, datum);
        });
}

bool BuildWorkAxes(const WorkFeatureInputRecord& record, std::vector<IObject*>& out) {
    return BuildDatums(
        record, &KWModel::ModelDatumAxisList, out,
        [](const UTF8String& id, const UTF16String& name, const xrchandle<KDatum>& datum) {
            return std::make_unique<PROEWorkAxis>(id, name, datum);
        });
}

bool BuildWorkPlanes(const WorkFeatureInputRecord& record, xrchandle<KBox3D> box,
                     std::vector<IObject*>& out) {
    return BuildDatums(
        record, &KWModel::ModelDatumPlaneList, out,
        [&box](const UTF8String& id, const UTF16String& name, const xrchandle<KDatum>& datum) {
            return std::make_unique<PROEWorkPlane>(id, name, datum, box);
        });
}

bool BuildWorkFeatures(const WorkFeatureInputRecord& record, xrchandle<KBox3D> box,
                       std::vector<IObject*>& out) {
    if (!ModelHasDatums(record.model))
        return true;
    AppendGuard guard(out);
    const FilterOptions* filter = CurrentFilter();
    if (!filter || filter->WantWorkPoints())
        BuildWorkPoints(record, out);
    if (!filter || filter->WantWorkAxes())
        BuildWorkAxes(record, out);
    if (!filter || filter->WantWorkPlanes())
        BuildWorkPlanes(record, std::move(box), out);
    guard.Done();
    return true;
}

} // namespace PROEUtil
} // namespace ZEF
