// Attribute targets, colour and name attributes, boxes and the items of a
// model: bodies, body items, curves, owners and layers.
#include "builder.h"
#include "rtti.h"
#include "state.h"

// Answers the read queries on attributes, points, boxes, bodies, curves, owners and layers, mostly
// by handing out a stored member. The objects of a model are built together by Builder::buildItems
// the first time a KWModel query calls items(), and later queries read the same ModelItems. Keyed
// lookups, by kind, by id or by item, give an empty handle when the key is absent. Points, boxes,
// body lists and item filters can also be made on request, through Builder::create.
GRANITE_DEFINE_CLASS(KAttributeTarget, xobject)
GRANITE_DEFINE_CLASS(KColorRGB, xobject)
GRANITE_DEFINE_CLASS(KColorAttribute, KAttribute)
GRANITE_DEFINE_CLASS(KNameAttribute, KAttribute)
GRANITE_DEFINE_CLASS(KPoint3D, xobject)
GRANITE_DEFINE_CLASS(KBox3D, xobject)
GRANITE_DEFINE_CLASS(KItem, xobject)
GRANITE_DEFINE_CLASS(KBody, KItem)
GRANITE_DEFINE_CLASS(KBodyItem, KItem)
GRANITE_DEFINE_CLASS(KBodyList, xobject)
GRANITE_DEFINE_CLASS(KCurve, KItem)
GRANITE_DEFINE_CLASS(KItemFilter, xobject)
GRANITE_DEFINE_CLASS(KItemOwner, xobject)
GRANITE_DEFINE_CLASS(KLayer, KItem)

using granite::detail::Builder;
using granite::detail::Call;
using granite::detail::iref;

// The frame of a query that reads a stored value.
// ---- Attributes -------------------------------------------------------------

std::int32_t KAttributeTarget::TargetKind() const {
    GRANITE_QUERY("TargetKind");
    return m_kind;
}

std::int32_t KAttributeTarget::TargetItemId() const {
    GRANITE_QUERY("TargetItemId");
    return m_itemId;
}

xrchandle<KAttributeTarget> KAttribute::AttributeTarget() const {
    GRANITE_QUERY("AttributeTarget");
    return m_target.handle();
}

double KColorRGB::Red() const {
    GRANITE_QUERY("Red");
    return m_rgb[0];
}
double KColorRGB::Green() const {
    GRANITE_QUERY("Green");
    return m_rgb[1];
}
double KColorRGB::Blue() const {
    GRANITE_QUERY("Blue");
    return m_rgb[2];
}

xrchandle<KColorRGB> KColorAttribute::ColorAttrColor() const {
    GRANITE_QUERY("ColorAttrColor");
    return m_color.handle();
}
double KColorAttribute::ColorAttrAmbient() const {
    GRANITE_QUERY("ColorAttrAmbient");
    return m_ambient;
}
double KColorAttribute::ColorAttrDiffuse() const {
    GRANITE_QUERY("ColorAttrDiffuse");
    return m_diffuse;
}
double KColorAttribute::ColorAttrSpecular() const {
    GRANITE_QUERY("ColorAttrSpecular");
    return m_specular;
}
double KColorAttribute::ColorAttrShininess() const {
    GRANITE_QUERY("ColorAttrShininess");
    return m_shininess;
}
double KColorAttribute::ColorAttrTransparency() const {
    GRANITE_QUERY("ColorAttrTransparency");
    return m_transparency;
}
xrchandle<KColorRGB> KColorAttribute::ColorAttrHighlight() const {
    GRANITE_QUERY("ColorAttrHighlight");
    return m_highlight.handle();
}
double KColorAttribute::ColorAttrExtraScalar() const {
    GRANITE_QUERY("ColorAttrExtraScalar");
    return m_extraScalar;
}
std::int32_t KColorAttribute::ColorAttrExtraInteger() const {
    GRANITE_QUERY("ColorAttrExtraInteger");
    return m_extraInteger;
}

xstring KNameAttribute::NameAttrText() const {
    GRANITE_QUERY("NameAttrText");
    return m_text;
}

// ---- Points and boxes -------------------------------------------------------

double KPoint3D::X() const {
    GRANITE_QUERY("X");
    return m_xyz[0];
}
double KPoint3D::Y() const {
    GRANITE_QUERY("Y");
    return m_xyz[1];
}
double KPoint3D::Z() const {
    GRANITE_QUERY("Z");
    return m_xyz[2];
}

xrchandle<KPoint3D> KCreatePoint3D(double x, double y, double z) {
    // A free function has no object to name, so the frame gets null in its place. The check comes
    // before the point is created, so that a call it stops creates nothing.
    Call call("KCreatePoint3D", nullptr);
    call.check();
    return iref<KPoint3D>(Builder::create<KPoint3D>(x, y, z)).handle();
}

xrchandle<KPoint3D> KBox3D::GetMinPoint() const {
    GRANITE_QUERY("GetMinPoint");
    return m_min.handle();
}
xrchandle<KPoint3D> KBox3D::GetMaxPoint() const {
    GRANITE_QUERY("GetMaxPoint");
    return m_max.handle();
}

xrchandle<KBox3D> KBox3D::Create(const xrchandle<KPoint3D>& min, const xrchandle<KPoint3D>& max) {
    Call call("KBox3D::Create", nullptr);
    call.check();
    // A box needs both corners; with either one missing the caller gets an empty handle and no box
    // is made. The corners are not compared, so a min that lies above max is stored as given.
    if (!min || !max) {
        return {};
    }
    iref<KBox3D> box(Builder::create<KBox3D>());
    // The box refers to the very point objects passed in and copies no coordinates, so GetMinPoint
    // and GetMaxPoint give back the same points.
    box->m_min = iref<KPoint3D>(min.get());
    box->m_max = iref<KPoint3D>(max.get());
    return box.handle();
}

// ---- Items ------------------------------------------------------------------

std::int32_t KItem::GetId() const {
    GRANITE_QUERY("GetId");
    return m_id;
}

std::int32_t KItem::ItemKindQuery() const {
    GRANITE_QUERY("ItemKindQuery");
    return m_kind;
}

xrchandle<KList> KItem::AttributeList(std::int32_t kind) const {
    GRANITE_QUERY("AttributeList");
    // A find instead of operator[] keeps the query from adding an empty entry for a kind the item
    // has no attributes of.
    const auto it = m_attributeLists.find(kind);
    return it == m_attributeLists.end() ? xrchandle<KList>() : it->second.handle();
}

xrchandle<KBox3D> KItem::ItemBoxQuery() const {
    GRANITE_QUERY("ItemBoxQuery");
    return m_box.handle();
}

bool KBody::BodySameAs(const KBody* other) const {
    GRANITE_QUERY("BodySameAs");
    // Bodies are compared by identity: two separate KBody objects differ even if their ids are
    // equal, and null is not the same as any body.
    return other == this;
}

xrchandle<KBody> KBodyItem::GetBody() const {
    GRANITE_QUERY("GetBody");
    return m_body.handle();
}

xrchandle<KBodyList> KBodyList::create() {
    Call call("KBodyList::create", nullptr);
    call.check();
    return iref<KBodyList>(Builder::create<KBodyList>()).handle();
}

std::int32_t KBodyList::GetCount() const {
    GRANITE_QUERY("GetCount");
    // The count is narrowed to the signed type GetItem takes, so valid indices run from 0 to
    // GetCount() - 1.
    return static_cast<std::int32_t>(m_bodies.size());
}

xrchandle<KBody> KBodyList::GetItem(std::int32_t index) const {
    GRANITE_QUERY("GetItem");
    // With three bodies the indices 0 to 2 pass, while -1 and 3 raise the index error. The
    // negative test also guards the cast to size_t below, which would turn -1 into a huge index.
    // The access after this block relies on raise not returning.
    if (index < 0 || index >= static_cast<std::int32_t>(m_bodies.size())) {
        granite::detail::raise(granite::detail::makeError(true, gstub::kIndexErrorNumber, true));
    }
    return m_bodies[static_cast<std::size_t>(index)].handle();
}

void KBodyList::AppendBody(const xrchandle<KBody>& body) {
    GRANITE_QUERY("AppendBody");
    // Bodies are added at the end without a search for duplicates, so a body appended twice is
    // counted twice and earlier indices stay as they are.
    m_bodies.emplace_back(body.get());
}

xrchandle<KCurve> KCurve::GetOwnerEntity() const {
    GRANITE_QUERY("GetOwnerEntity");
    // The entity may be missing: CurveKeySameAs treats a curve without one as standing for itself.
    return m_entity.handle();
}

std::int32_t KCurve::GetEntityNumber() const {
    GRANITE_QUERY("GetEntityNumber");
    return m_id;
}

std::int32_t KCurve::CurveItemStatus() const {
    GRANITE_QUERY("CurveItemStatus");
    return m_status;
}

bool KCurve::CurveKeySameAs(const KCurve* other) const {
    GRANITE_QUERY("CurveKeySameAs");
    if (other == nullptr) {
        return false;
    }
    // An item stands for its entity; an entity for itself.
    const KCurve* mine = m_entity ? m_entity.get() : this;
    // Two different items that share entity E both resolve to E and compare equal, and either of
    // them equals E itself, provided E has no entity of its own. Only one step is followed: the
    // entity of an entity is not looked up.
    const KCurve* theirs = other->m_entity ? other->m_entity.get() : other;
    return mine == theirs;
}

std::int32_t KItemOwner::OwnerStatusQuery() const {
    GRANITE_QUERY("OwnerStatusQuery");
    return m_status;
}

std::int32_t KItemOwner::GetOwnerType() const {
    GRANITE_QUERY("GetOwnerType");
    return m_type;
}

xrchandle<KItemFilter> KItemOwner::ItemKindFilter(std::int32_t kind) const {
    GRANITE_QUERY("ItemKindFilter");
    // A filter is made just for a kind this owner has items of, so an empty handle already tells
    // the caller that there is no such list. The filter carries the kind alone and no link to the
    // owner, and each call makes a new one.
    if (m_items.count(kind) == 0) {
        return {};
    }
    return iref<KItemFilter>(Builder::create<KItemFilter>(kind)).handle();
}

xrchandle<KList> KItemOwner::TypedItemList(const KItemFilter* filter) const {
    GRANITE_QUERY("TypedItemList");
    if (filter == nullptr) {
        return {};
    }
    // The filter may have been made by another owner, so its kind need not exist here and the
    // lookup is checked again.
    const auto it = m_items.find(filter->m_kind);
    return it == m_items.end() ? xrchandle<KList>() : it->second.handle();
}

std::int32_t KLayer::LayerStateQuery() const {
    GRANITE_QUERY("LayerStateQuery");
    return m_state;
}

xstring KLayer::LayerNameQuery() const {
    GRANITE_QUERY("LayerNameQuery");
    return m_name;
}

xrchandle<KList> KLayer::LayerItemList() const {
    GRANITE_QUERY("LayerItemList");
    return m_items.handle();
}

xrchandle<KBody> KLayer::LayerSolidQuery() const {
    GRANITE_QUERY("LayerSolidQuery");
    return m_solid.handle();
}

// ---- The items of a model ---------------------------------------------------

const granite::detail::ModelItems& KWModel::items() const {
    // Built once, on the first query that needs items, and kept for the life of the model.
    // Returned references stay valid because m_items is not replaced once set. The building reads
    // *m_desc, so the description must be in place before the first such query.
    if (!m_items) {
        m_items = Builder::buildItems(*m_desc);
    }
    return *m_items;
}

KWModel::~KWModel() = default;

xrchandle<KBox3D> KWModel::ModelOwnBox() const {
    GRANITE_QUERY("ModelOwnBox");
    return items().ownBox.handle();
}

xrchandle<KList> KWModel::ModelLayerList() const {
    GRANITE_QUERY("ModelLayerList");
    return items().layers.handle();
}

xrchandle<KList> KWModel::ModelCurveList() const {
    GRANITE_QUERY("ModelCurveList");
    return items().curves.handle();
}

xrchandle<KCurve> KWModel::GetCurveItemById(std::int32_t id) const {
    GRANITE_QUERY("GetCurveItemById");
    // The search result is wrapped with attach, where the other queries call handle() on a stored
    // iref. What findItemById returns and what attach expects must therefore agree on who holds
    // the reference.
    return xrchandle<KCurve>::attach(
        granite::detail::Builder::findItemById<KCurve>(items().curves.get(), id));
}

xrchandle<KList> KWModel::ModelBodyItemList() const {
    GRANITE_QUERY("ModelBodyItemList");
    return items().bodyItems.handle();
}

xrchandle<KItemOwner> KAssembly::FindItemOwner(const KItem* item) const {
    GRANITE_QUERY("FindItemOwner");
    // The key is the item's address, not its id: an item object from another model is not found
    // here even when its number matches. ModelItemOwner searches a separate map, so the two
    // queries can answer differently for one item.
    const auto& owners = items().bodyItemOwners;
    const auto it = owners.find(item);
    return it == owners.end() ? xrchandle<KItemOwner>() : it->second.handle();
}

xrchandle<KItemOwner> KWModel::ModelItemOwner(const KItem* item) const {
    GRANITE_QUERY("ModelItemOwner");
    const auto& owners = items().owners;
    const auto it = owners.find(item);
    return it == owners.end() ? xrchandle<KItemOwner>() : it->second.handle();
}
