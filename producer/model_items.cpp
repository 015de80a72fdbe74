/*
 * Reads a model's items through the toolkit's lists for several builders. CollectModelItems walks
 * the hidden layers and appends solids, item ids and curve entities to the record, which
 * ContainsHandle and ContainsHandleInSecondList later search. The other functions stand alone:
 * they gather ids by kind, look up names in name attributes, unite boxes and convert matrices.
 * Missing handles are mostly skipped or answered with false or an empty text, so one absent
 * element does not end a walk.
 */
#include "producer/model_items.h"
#include "producer/toolkit_codes.h"

#include <algorithm>
#include <iterator>

namespace ZEF {
namespace PROEUtil {

namespace {

// Calls `each` with every element of the list that is present.
template <class F> void ForEachElement(const xrchandle<KList>& list, F&& each) {
    // A null list counts as empty, which lets callers pass a toolkit query's result straight in.
    if (!list)
        return;
    // The count is read once, so `each` must not change the length of the list.
    const std::int32_t count = list->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const xrchandle<xobject> element = list->GetItem(i);
        if (element)
            each(element);
    }
}

// Needs record.model to be set, which CollectModelItems checks before its walk. An owner item adds
// the ids of its geometry items and not its own id; an item of another kind adds its own id if
// that kind is listed.
void CollectLayerItem(PROEComponentModelRecord& record, const xrchandle<KItem>& item) {
    const std::int32_t kind = item->ItemKindQuery();
    if (kind == PROECodes::kItemKindOwner) {
        const xrchandle<KItemOwner> owner = record.model->ModelItemOwner(item);
        if (!owner || owner->OwnerStatusQuery() != 0)
            return;
        CollectGeometryItemIds(owner, record.hiddenItemIds);
        return;
    }
    // The table also gates the curve step below: a curve's entity is recorded only while the curve
    // kind is listed here.
    const auto& kinds = PROECodes::kHiddenLayerItemKinds;
    if (std::find(std::begin(kinds), std::end(kinds), kind) == std::end(kinds))
        return;
    record.hiddenItemIds.push_back(item->GetId());
    if (kind == PROECodes::kItemKindCurve) {
        // An item of the curve kind that is no curve has no entity to record.
        if (const KCurve* curve = KCurve::cast(item)) {
            // The curve is then known in two ways, by its item id and by its owning entity.
            if (xrchandle<KCurve> entity = curve->GetOwnerEntity())
                record.hiddenCurves.push_back(std::move(entity));
        }
    }
}

// The union of the boxes added so far; `any` tells an empty extent from one that really touches
// the origin.
struct Extent {
    bool any = false;
    double min[3] = {0.0, 0.0, 0.0};
    double max[3] = {0.0, 0.0, 0.0};

    void Add(const xrchandle<KBox3D>& box) {
        if (!box)
            return;
        const xrchandle<KPoint3D> lo = box->GetMinPoint();
        const xrchandle<KPoint3D> hi = box->GetMaxPoint();
        if (!lo || !hi)
            return;
        const double l[3] = {lo->X(), lo->Y(), lo->Z()};
        const double h[3] = {hi->X(), hi->Y(), hi->Z()};
        for (int i = 0; i < 3; ++i) {
            // The first box is copied, not merged with the initial zeros. On one axis, 2..5 and
            // then 3..9 give 2..9; merging with the zeros would give 0..9.
            min[i] = any ? std::min(min[i], l[i]) : l[i];
            max[i] = any ? std::max(max[i], h[i]) : h[i];
        }
        any = true;
    }
};

UTF16String NameText(const xrchandle<xobject>& attribute) {
    const KNameAttribute* name = KNameAttribute::cast(attribute);
    return name ? XStringToUTF16(name->NameAttrText()) : UTF16String();
}
} // namespace

// Appends without clearing, so a second call on the same record repeats its entries. True means
// that the layer list could be read, even if no layer is hidden.
bool CollectModelItems(PROEComponentModelRecord& record) {
    if (!record.model)
        return false;
    const xrchandle<KList> layers = record.model->ModelLayerList();
    if (!layers)
        return false;
    ForEachElement(layers, [&](const xrchandle<xobject>& element) {
        const KLayer* layer = KLayer::cast(element);
        if (!layer || layer->LayerStateQuery() != PROECodes::kLayerStateHidden)
            return;
        if (xrchandle<KBody> solid = layer->LayerSolidQuery())
            record.hiddenSolids.push_back(std::move(solid));
        ForEachElement(layer->LayerItemList(), [&](const xrchandle<xobject>& entry) {
            if (const xrchandle<KItem> item = xrchandle_cast<KItem>(entry))
                CollectLayerItem(record, item);
        });
    });
    return true;
}

bool ContainsHandle(const PROEComponentModelRecord& record, const xrchandle<KBody>& body) {
    if (!body)
        return false;
    // Sameness is decided by the toolkit's BodySameAs, not by comparing handles.
    for (const auto& solid : record.hiddenSolids)
        if (body->BodySameAs(solid.get()))
            return true;
    return false;
}

bool ContainsHandleInSecondList(const PROEComponentModelRecord& record,
                                const xrchandle<KCurve>& entity) {
    if (!entity)
        return false;
    // hiddenCurves holds what GetOwnerEntity gave, so the entity asked about must be the owning
    // one, not a layer's curve item.
    for (const auto& curve : record.hiddenCurves)
        if (entity->CurveKeySameAs(curve.get()))
            return true;
    return false;
}

bool ContainsInt(const std::vector<std::int32_t>& ids, std::int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Ids are added behind those already in `ids`, which lets one vector gather several kinds. An
// empty list still gives true; false means there was no owner, filter or list.
bool CollectItemIds(const xrchandle<KItemOwner>& owner, std::int32_t kind,
                    std::vector<std::int32_t>& ids) {
    if (!owner)
        return false;
    const xrchandle<KItemFilter> filter = owner->ItemKindFilter(kind);
    if (!filter)
        return false;
    const xrchandle<KList> list = owner->TypedItemList(filter);
    if (!list)
        return false;
    ForEachElement(list, [&](const xrchandle<xobject>& element) {
        if (const KItem* item = KItem::cast(element))
            ids.push_back(item->GetId());
    });
    return true;
}

void CollectGeometryItemIds(const xrchandle<KItemOwner>& owner, std::vector<std::int32_t>& ids) {
    // The result is ignored on purpose of the loop: a kind the owner cannot list must not keep the
    // later kinds from being read.
    for (const std::int32_t kind : PROECodes::kOwnerGeometryItemKinds)
        CollectItemIds(owner, kind, ids);
}

UTF16String EntityName(const xrchandle<KItem>& item) {
    if (!item)
        return UTF16String();
    const xrchandle<KList> list = item->AttributeList(PROECodes::kNameAttributeList);
    if (!list)
        return UTF16String();
    const std::int32_t count = list->GetCount();
    // A plain loop, because a return inside a ForEachElement callback would end only that element
    // and not the search.
    for (std::int32_t i = 0; i < count; ++i) {
        const xrchandle<xobject> element = list->GetItem(i);
        const KAttribute* attribute = KAttribute::cast(element);
        // The target only has to exist; it is not compared with the item, whose own attribute list
        // this is. The first match ends the search even if its text is empty.
        if (attribute && attribute->AttributeTarget() && KNameAttribute::cast(element))
            return NameText(element);
    }
    return UTF16String();
}

UTF16String EntityNameOfKind(const xrchandle<KWModel>& model, std::int32_t itemId) {
    if (!model)
        return UTF16String();
    const xrchandle<KList> list = model->AttributeList(PROECodes::kNameAttributeList);
    if (!list)
        return UTF16String();
    const std::int32_t count = list->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const xrchandle<xobject> element = list->GetItem(i);
        const KAttribute* attribute = KAttribute::cast(element);
        if (!attribute)
            continue;
        const xrchandle<KAttributeTarget> target = attribute->AttributeTarget();
        // The model's list covers many items, so the target's id selects the attribute; the id
        // alone decides.
        if (!target || target->TargetItemId() != itemId)
            continue;
        // A target that is not a name moves on to the next attribute.
        if (KNameAttribute::cast(element))
            return NameText(element);
    }
    return UTF16String();
}

// A body reached through both `bodies` and the model's body items is added twice, which does not
// change a union.
void ComputeBoundingBox(const xrchandle<KWModel>& model, const xrchandle<KBodyList>& bodies,
                        xrchandle<KBox3D>& box) {
    Extent extent;
    if (model)
        extent.Add(model->ModelOwnBox());
    if (bodies) {
        const std::int32_t count = bodies->GetCount();
        for (std::int32_t i = 0; i < count; ++i)
            if (const xrchandle<KBody> body = bodies->GetItem(i))
                extent.Add(body->ItemBoxQuery());
    }
    if (model) {
        ForEachElement(model->ModelBodyItemList(), [&](const xrchandle<xobject>& element) {
            const KBodyItem* item = KBodyItem::cast(element);
            if (!item)
                return;
            if (const xrchandle<KBody> body = item->GetBody())
                extent.Add(body->ItemBoxQuery());
        });
        ForEachElement(model->ModelCurveList(), [&](const xrchandle<xobject>& element) {
            if (const KItem* item = KItem::cast(element))
                extent.Add(item->ItemBoxQuery());
        });
    }
    // `box` is replaced on every call, so a box passed in is not extended.
    box = KBox3D::Create(KCreatePoint3D(extent.min[0], extent.min[1], extent.min[2]),
                         KCreatePoint3D(extent.max[0], extent.max[1], extent.max[2]));
}

bool MatrixToTransf(Transf& out, xrchandle<KMatrix3D> matrix) {
    if (!matrix)
        return false;
    double m[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = KMatrix3D::Get(matrix, j, i);
    bool success = false;
    const Transf made = Transf::HomogeneousTransf(m, success);
    // `out` is assigned only after success, so a caller's earlier transform survives a refused
    // matrix.
    if (success)
        out = made;
    matrix.release();
    return success;
}

bool CsysTransform(Transf& out, xrchandle<KCsys> csys) {
    if (!csys)
        return false;
    const bool made = MatrixToTransf(out, csys->GetMatrix3D());
    csys.release();
    return made;
}

} // namespace PROEUtil
} // namespace ZEF
