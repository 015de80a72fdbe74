/*
 * Creates work points, axes and planes from a model's datum lists and appends them to the caller's
 * vector. The public builders look up the running pass and go through BuildDatums, which does the
 * list walk, the visibility test, the naming and the frame setup; a small callable supplies the
 * concrete type. BuildWorkFeatures combines the three kinds according to the filter options.
 * Guards at both levels restore the vector's former length if an error interrupts the work, so
 * callers see either a complete result or none.
 */
#include "document/work_feature_builders.h"

#include "document/work_features.h"
#include "producer/model_items.h"
#include "producer/pass_context.h"
#include "producer/toolkit_codes.h"
#include "zef/options.h"
#include "zef/util.h"

#include <memory>
#include <utility>

namespace ZEF {
namespace PROEUtil {

namespace {

// Undoes what one builder call appended when a toolkit error leaves it:
// those objects were not handed to anybody yet and go with the error.
class AppendGuard {
public:
    // Remembers the length at the start. With 4 objects present and 3 added before an error, the
    // vector is cut back to 4 and the earlier objects stay. This relies on the vector only growing
    // at its end while the guard lives.
    explicit AppendGuard(std::vector<std::unique_ptr<IObject>>& out)
        : out_(out), first_(out.size()) {}
    ~AppendGuard() {
        // Shrinking destroys the surplus unique_ptrs and with them their objects.
        if (!done_)
            out_.resize(first_);
    }
    AppendGuard(const AppendGuard&) = delete;
    AppendGuard& operator=(const AppendGuard&) = delete;
    void Done() { done_ = true; }

private:
    std::vector<std::unique_ptr<IObject>>& out_;
    std::size_t first_;
    bool done_ = false;
};

using ListQuery = xrchandle<KList> (KWModel::*)() const;

// The walk that the three builders share; `make` creates the object of one
// datum from its id, its name and the datum. Without a pass every datum is
// wanted.
template <class Make>
bool BuildDatums(const PROEPassContext* pass, const WorkFeatureInputRecord& record, ListQuery query,
                 std::vector<std::unique_ptr<IObject>>& out, Make make) {
    // The early exits come before the guard, since nothing has been appended yet. A missing list
    // answers false, while an empty one runs through and answers true.
    if (!record.model)
        return false;
    const xrchandle<KList> list = (record.model.get()->*query)();
    if (!list)
        return false;
    AppendGuard guard(out);
    const double scale = PROEGeometryFrame::ModelScale(record.model);
    const std::int32_t count = list->GetCount();
    for (std::int32_t index = 0; index < count; ++index) {
        const xrchandle<KDatum> datum =
            xrchandle<KDatum>::attach(KDatum::cast(list->GetItem(index)));
        if (!datum)
            continue;
        const std::int32_t itemId = datum->GetId();
        // Without a component record nothing is known to be hidden, so the datum counts as
        // visible.
        const bool visible = record.componentRecord == nullptr ||
                             !ContainsInt(record.componentRecord->hiddenItemIds, itemId);
        // A hidden datum that is let through still carries its state, because `visible` is passed
        // to the frame below.
        if (!visible && pass && !pass->WantInvisibleWorkFeatures())
            continue;
        const UTF8String localId(StringUtil::FromInt(itemId, "%d"));
        const UTF8String id = ObjectIdUtil::ComposeTripleSegmentId(record.ownerId, localId, {});
        UTF16String name = EntityName(xrchandle<KItem>::attach(KItem::cast(datum)));
        // Second attempt for a datum without a name of its own: the name is looked up through the
        // model by item id.
        if (name.empty())
            name = EntityNameOfKind(record.model, itemId);
        // `make` returns a pointer to the concrete type, which is converted to IObject when it is
        // moved into the list; Frame is therefore called before that.
        auto feature = make(id, name, datum);
        feature->Frame().Set(static_cast<UnitTypeEnum>(record.lengthUnit), kUnitUnknown, visible,
                             scale);
        out.push_back(std::move(feature));
    }
    // Reached only when the whole walk succeeded; an exception skips it and the guard takes the
    // appended objects back.
    guard.Done();
    return true;
}

bool BuildPoints(const PROEPassContext* pass, const WorkFeatureInputRecord& record,
                 std::vector<std::unique_ptr<IObject>>& out) {
    return BuildDatums(
        pass, record, &KWModel::ModelDatumPointList, out,
        [](const UTF8String& id, const UTF16String& name, const xrchandle<KDatum>& datum) {
            return std::make_unique<PROEWorkPoint>(id, name, datum);
        });
}

bool BuildAxes(const PROEPassContext* pass, const WorkFeatureInputRecord& record,
               std::vector<std::unique_ptr<IObject>>& out) {
    return BuildDatums(
        pass, record, &KWModel::ModelDatumAxisList, out,
        [](const UTF8String& id, const UTF16String& name, const xrchandle<KDatum>& datum) {
            return std::make_unique<PROEWorkAxis>(id, name, datum);
        });
}

bool BuildPlanes(const PROEPassContext* pass, const WorkFeatureInputRecord& record,
                 xrchandle<KBox3D> box, std::vector<std::unique_ptr<IObject>>& out) {
    return BuildDatums(
        pass, record, &KWModel::ModelDatumPlaneList, out,
        [&box](const UTF8String& id, const UTF16String& name, const xrchandle<KDatum>& datum) {
            // Capturing by reference is enough, as the callable is used only during this
            // BuildDatums call. The planes are all given the same box.
            return std::make_unique<PROEWorkPlane>(id, name, datum, box);
        });
}

} // namespace

bool ModelHasDatums(const xrchandle<KWModel>& model) {
    if (!model)
        return false;
    const xrchandle<KList> points = model->ModelDatumPointList();
    const xrchandle<KList> axes = model->ModelDatumAxisList();
    const xrchandle<KList> planes = model->ModelDatumPlaneList();
    // Tests for the presence of lists, not their content, so a model with three empty lists
    // answers true; ModelHasDatumPlanes does look at the count.
    return points || axes || planes;
}

bool ModelHasDatumPlanes(const xrchandle<KWModel>& model) {
    if (!model)
        return false;
    const xrchandle<KList> planes = model->ModelDatumPlaneList();
    return planes && planes->GetCount() > 0;
}

bool BuildWorkPoints(const WorkFeatureInputRecord& record,
                     std::vector<std::unique_ptr<IObject>>& out) {
    return BuildPoints(PROEPassContext::Running(), record, out);
}

bool BuildWorkAxes(const WorkFeatureInputRecord& record,
                   std::vector<std::unique_ptr<IObject>>& out) {
    return BuildAxes(PROEPassContext::Running(), record, out);
}

bool BuildWorkPlanes(const WorkFeatureInputRecord& record, xrchandle<KBox3D> box,
                     std::vector<std::unique_ptr<IObject>>& out) {
    return BuildPlanes(PROEPassContext::Running(), record, std::move(box), out);
}

bool BuildWorkFeatures(const WorkFeatureInputRecord& record, xrchandle<KBox3D> box,
                       std::vector<std::unique_ptr<IObject>>& out) {
    // Having no datums is a normal outcome and not a failure.
    if (!ModelHasDatums(record.model))
        return true;
    // Spans all three kinds. If building the axes throws, the inner guard removes the axes and
    // this one removes the points that were already finished.
    AppendGuard guard(out);
    const PROEPassContext* pass = PROEPassContext::Running();
    // Without a running pass there are no filter options to ask, so each kind is wanted.
    const auto wants = [pass](bool (FilterOptions::*query)() const) {
        return !pass || pass->Wants(query);
    };
    if (wants(&FilterOptions::WantWorkPoints))
        BuildPoints(pass, record, out);
    if (wants(&FilterOptions::WantWorkAxes))
        BuildAxes(pass, record, out);
    // The planes are the last and sole user of the box, so it can be moved here.
    if (wants(&FilterOptions::WantWorkPlanes))
        BuildPlanes(pass, record, std::move(box), out);
    guard.Done();
    return true;
}

} // namespace PROEUtil
} // namespace ZEF
