// Editing a model: edit targets, the model editor and its attributes, new
// curve items, attribute owners and new colour attributes; the caller-built
// curve list.
#include "builder.h"
#include "rtti.h"
#include "state.h"

#include <algorithm>
#include <limits>
#include <string>

// Lets callers add curves and attributes to a model that is otherwise read from its description.
// An edit target leads to an editor, and the editor makes curve items through newEditedCurve,
// which stores them in the model's items under fresh ids. Colours take another path: an owner
// wraps an item, and AttachToOwner appends the attribute to that item's lists. The shared state
// counts open editors, so opening, closing and destroying an editor must stay balanced.
GRANITE_DEFINE_CLASS(KEditTarget, xobject)
GRANITE_DEFINE_CLASS(KEditorAttribute, xobject)
GRANITE_DEFINE_CLASS(KModelEditor, xobject)
GRANITE_DEFINE_CLASS(KAttributeOwner, xobject)
GRANITE_DEFINE_CLASS(KCurveList, KList)

using granite::detail::Builder;
using granite::detail::Call;
using granite::detail::iref;
using granite::detail::logObject;
using granite::detail::ModelItems;
using granite::detail::state;

namespace granite {
namespace detail {

namespace {

// The largest id the description gives any item that new items could meet:
// curve items and curves, body items, layers, datums and facet sets.
std::int32_t LargestDescribedId(const ModelDesc& desc) {
    // Starting at zero means that negative ids have no effect and that an empty description gives
    // 0, which makes 1 the first new id.
    std::int32_t largest = 0;
    const auto take = [&largest](std::int32_t id) { largest = std::max(largest, id); };
    for (const CurveItemDesc& c : desc.curveItems) {
        take(c.id);
        // The entity id counts only when the item has one. Item 4 with entity 9 and item 6 give 9,
        // so new ids start at 10.
        if (c.hasEntity)
            take(c.entity);
    }
    for (const gstub::CurveSpec& c : desc.curves)
        take(c.id);
    for (const BodyItemDesc& b : desc.bodyItems)
        take(b.id);
    for (const LayerDesc& l : desc.layers)
        take(l.id);
    for (const auto& list : desc.datums)
        for (const DatumDesc& d : list)
            take(d.id);
    for (const FacetSetDesc& f : desc.facetSets)
        take(f.id);
    return largest;
}

} // namespace

ModelItems& Builder::editableItems(const KWModel& model) {
    // The items are built once per model and are the model's; editing adds
    // to them.
    return const_cast<ModelItems&>(model.items());
}

void Builder::appendAttribute(KItem& item, std::int32_t kind, KAttribute* attribute) {
    // The list is created with the first attribute of its kind and then extended in place, so a
    // handle taken to it earlier shows later additions too.
    iref<KList>& list = item.m_attributeLists[kind];
    if (!list)
        list = iref<KList>(newList({}));
    // There is no test for duplicates: attaching the same attribute twice gives two entries.
    list->m_items.emplace_back(attribute);
}

KCurve* Builder::newEditedCurve(const KWModel& model, const KCurve& member) {
    ModelItems& items = editableItems(model);
    // An item stands for its entity.
    iref<KCurve> entity(member.m_entity ? member.m_entity.get() : const_cast<KCurve*>(&member));
    // Zero means not yet computed, which is unambiguous because the first id is at least 1. The
    // counter is 64 bits wide so that a largest id of 2147483647 gives 2147483648, which the limit
    // test below catches, instead of overflowing.
    if (items.nextItemId == 0)
        items.nextItemId = std::int64_t{LargestDescribedId(*model.m_desc)} + 1;
    // Beyond the largest id there is no fresh one.
    if (items.nextItemId > std::numeric_limits<std::int32_t>::max())
        return nullptr;
    iref<KCurve> curve(create<KCurve>());
    curve->m_id = static_cast<std::int32_t>(items.nextItemId++);
    curve->m_kind = 3;
    curve->m_entity = entity;
    // The model's items keep the curve alive after the local reference ends, which is what makes
    // the raw pointer returned below valid.
    items.editedCurves.push_back(curve);
    return curve.get();
}

} // namespace detail
} // namespace granite

// ---- Curve lists ------------------------------------------------------------

xrchandle<KCurveList> KCurveList::create() {
    Call call("KCurveList::create", nullptr);
    call.check();
    return iref<KCurveList>(Builder::create<KCurveList>()).handle();
}

void KCurveList::AppendCurve(const xrchandle<KCurve>& curve) {
    GRANITE_QUERY("AppendCurve");
    // A null handle is not filtered out; it adds a null entry.
    m_items.emplace_back(curve.get());
}

// ---- Edit targets and editors ----------------------------------------------

std::int32_t KEditTarget::EditKind() const {
    GRANITE_QUERY("EditKind");
    return m_kind;
}

// The target holds a reference to the model, so the model outlives it. The kind is stored without
// a check, and the reserved argument only reaches the log.
xrchandle<KEditTarget> KWModel::ModelEditTarget(std::int32_t kind,
                                                const xrchandle<xobject>& reserved) {
    Call call("ModelEditTarget", this);
    call.log([&] { return std::to_string(kind) + "," + logObject(reserved.get()); });
    call.check();
    iref<KEditTarget> target(Builder::create<KEditTarget>());
    target->m_model = iref<KWModel>(this);
    target->m_kind = kind;
    return target.handle();
}

void KWModel::AddModelAttribute(const xrchandle<KAttribute>& attribute) {
    Call call("AddModelAttribute", this);
    call.log([&] { return logObject(attribute.get()); });
    call.check();
    // A null attribute is logged like any other call but adds nothing.
    if (attribute)
        Builder::editableItems(*this).modelAttributes.emplace_back(attribute.get());
}

xrchandle<KModelEditor> KWSession::OpenModelEditor(const xrchandle<KEditTarget>& target) {
    Call call("OpenModelEditor", this);
    call.log([&] { return logObject(target.get()); });
    call.check();
    if (!target)
        return {};
    iref<KModelEditor> editor(Builder::create<KModelEditor>());
    editor->m_model = target->m_model;
    // Counted only once an editor exists, so a null target leaves the count unchanged.
    // CloseModelEditor or the destructor takes this one off again.
    ++state().modelEditorsOpen;
    return editor.handle();
}

void KWSession::CloseModelEditor(const xrchandle<KModelEditor>& editor) {
    Call call("CloseModelEditor", this);
    call.log([&] { return logObject(editor.get()); });
    call.check();
    // The open flag makes closing repeatable: a second close of the same editor finds it false and
    // does not lower the count again.
    if (editor && editor->m_open) {
        editor->m_open = false;
        --state().modelEditorsOpen;
    }
}

// An editor released while still open leaves the open count and is recorded as unclosed. Open two,
// close one and drop the other: the open count returns to its earlier value and the unclosed count
// rises by one.
KModelEditor::~KModelEditor() {
    if (m_open) {
        auto& s = state();
        --s.modelEditorsOpen;
        ++s.modelEditorsUnclosed;
    }
}

xrchandle<KEditorAttribute> KModelEditor::EditorAttributeFactory(std::int32_t argument) {
    Call call("EditorAttributeFactory", this);
    call.log([&] { return std::to_string(argument); });
    call.check();
    return iref<KEditorAttribute>(Builder::create<KEditorAttribute>()).handle();
}

void KEditorAttribute::SetAttributeCode(std::int32_t code) {
    Call call("SetAttributeCode", this);
    call.log([&] { return std::to_string(code); });
    call.check();
    m_code = code;
}

void KEditorAttribute::SetAttributeValue(std::int32_t index, std::int32_t value) {
    Call call("SetAttributeValue", this);
    call.log([&] { return std::to_string(index) + "," + std::to_string(value); });
    call.check();
    // One value is kept per attribute and the index only goes into the log, so the latest call
    // wins.
    m_value = value;
}

xrchandle<KCurve> KModelEditor::EditorCreateCurve(const xrchandle<KEditorAttribute>& attribute,
                                                  const xrchandle<xobject>& curve) {
    Call call("EditorCreateCurve", this);
    call.log([&] { return logObject(attribute.get()) + "," + logObject(curve.get()); });
    call.check();
    KCurve* member = KCurve::cast(curve.get());
    // A closed editor, a missing attribute or an object that is not a curve gives an empty handle.
    // The attribute only has to be present, as its code and value are not read here. The result is
    // also empty when newEditedCurve has run out of ids.
    if (!m_open || !attribute || member == nullptr || !m_model)
        return {};
    return xrchandle<KCurve>::attach(Builder::newEditedCurve(*m_model.get(), *member));
}

// ---- Attribute owners and colours ------------------------------------------

xrchandle<KAttributeOwner> KWSession::AttributeOwnerFor(const xrchandle<KItem>& item,
                                                        std::int32_t reserved) {
    Call call("AttributeOwnerFor", this);
    call.log([&] { return logObject(item.get()) + "," + std::to_string(reserved); });
    call.check();
    if (!item)
        return {};
    // Each call makes a new owner, but owners of the same item share that item, so attributes
    // attached through either end up in the same lists.
    iref<KAttributeOwner> owner(Builder::create<KAttributeOwner>());
    owner->m_item = iref<KItem>(item.get());
    return owner.handle();
}

xrchandle<KColorAttribute> KWSession::NewColorAttribute(const xrchandle<KAttributeOwner>& owner) {
    Call call("NewColorAttribute", this);
    call.log([&] { return logObject(owner.get()); });
    call.check();
    // The owner is only required to be present. The new attribute belongs to no item until
    // AttachToOwner is called on it.
    if (!owner)
        return {};
    return iref<KColorAttribute>(Builder::create<KColorAttribute>()).handle();
}

void KAttribute::AttachToOwner(const xrchandle<KAttributeOwner>& owner) {
    Call call("AttachToOwner", this);
    call.log([&] { return logObject(owner.get()); });
    call.check();
    if (!owner || !owner->m_item)
        return;
    // Colour attributes go to list 1 and all others to list 2, decided by the object's actual
    // class.
    const std::int32_t kind = KColorAttribute::cast(this) ? 1 : 2;
    Builder::appendAttribute(*owner->m_item.get(), kind, this);
}

xrchandle<KColorRGB> KCreateColorRGB(double red, double green, double blue) {
    Call call("KCreateColorRGB", nullptr);
    call.check();
    return iref<KColorRGB>(Builder::create<KColorRGB>(red, green, blue)).handle();
}

void KColorAttribute::SetColorAttrColor(const xrchandle<KColorRGB>& color) {
    GRANITE_QUERY("SetColorAttrColor");
    // The colour object is shared, not copied, and a null handle clears the colour. The highlight
    // setter below works the same way.
    m_color = iref<KColorRGB>(color.get());
}
void KColorAttribute::SetColorAttrAmbient(double value) {
    GRANITE_QUERY("SetColorAttrAmbient");
    // Like the other scalar setters, this stores the number as given, without clamping it to a
    // range.
    m_ambient = value;
}
void KColorAttribute::SetColorAttrDiffuse(double value) {
    GRANITE_QUERY("SetColorAttrDiffuse");
    m_diffuse = value;
}
void KColorAttribute::SetColorAttrSpecular(double value) {
    GRANITE_QUERY("SetColorAttrSpecular");
    m_specular = value;
}
void KColorAttribute::SetColorAttrShininess(double value) {
    GRANITE_QUERY("SetColorAttrShininess");
    m_shininess = value;
}
void KColorAttribute::SetColorAttrTransparency(double value) {
    GRANITE_QUERY("SetColorAttrTransparency");
    m_transparency = value;
}
void KColorAttribute::SetColorAttrHighlight(const xrchandle<KColorRGB>& color) {
    GRANITE_QUERY("SetColorAttrHighlight");
    m_highlight = iref<KColorRGB>(color.get());
}
void KColorAttribute::SetColorAttrExtraScalar(double value) {
    GRANITE_QUERY("SetColorAttrExtraScalar");
    m_extraScalar = value;
}
