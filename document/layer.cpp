/*
 * Turns the layers of a model into host layer objects. BuildLayers walks the toolkit's layer list,
 * gathers the item numbers on each layer, turns them into ids and keeps those that the owner
 * really has as children. It then records the layer's id for the owner and hands the object to the
 * running pass. PROELayer itself just holds the result and digests it into a change key, whose
 * form depends on the snapshot version.
 */
#include "document/layer.h"

#include "producer/change_key.h"
#include "producer/hand_over.h"
#include "producer/model_items.h"
#include "producer/pass_context.h"
#include "producer/toolkit_codes.h"
#include "producer/units_strings.h"
#include "zef/changekey.h"
#include "zef/util.h"
#include "zef_proe/producer.h"

#include <memory>
#include <vector>

namespace ZEF {

PROELayer::PROELayer(const UTF8String& id, const UTF16String& label, const UTF16String& description,
                     std::uint32_t layerId, bool visible)
    : id_(id), label_(label), description_(description), layerId_(layerId), visible_(visible) {}

PROELayer::~PROELayer() = default;

IsValueSpecifiedEnum PROELayer::ChangeKey(SnapshotVersionEnum version, UTF8String& key) const {
    // Items may repeat and come in toolkit order; the set sorts them and drops repeats, so items
    // gathered as A, B, A give the same key as B, A.
    std::set<UTF8String> items(items_.begin(), items_.end());
    std::set<UTF8String> styles;
    ChangeKeyUtil::FillSet(styles_, styles);
    // Both branches append the same sequence of values apart from the layer number. Changing
    // either one changes the keys of unchanged layers under that version.
    if (version == kSnapshotVersion1) {
        PROEChangeKey::AppendLabel(this, key, version);
        ChangeKeyUtil::Append(key, description_);
        // The older form records 0 where the newer one records the number.
        ChangeKeyUtil::Append(key, std::int32_t(0));
        PROEChangeKey::ConcatenateIds(key, items);
        ChangeKeyUtil::Append(key, visible_);
        PROEChangeKey::ConcatenateIds(key, styles);
    } else {
        PROEChangeKey::AppendLabel(this, key, version);
        ChangeKeyUtil::dump_description(key, "Description");
        ChangeKeyUtil::Append(key, description_);
        ChangeKeyUtil::dump_description(key, "LayerID");
        ChangeKeyUtil::Append(key, static_cast<std::int32_t>(layerId_));
        ChangeKeyUtil::dump_description(key, "Items");
        PROEChangeKey::ConcatenateIds(key, items);
        ChangeKeyUtil::dump_description(key, "IsVisible");
        ChangeKeyUtil::Append(key, visible_);
        ChangeKeyUtil::dump_description(key, "Styles");
        PROEChangeKey::ConcatenateIds(key, styles);
    }
    PROEChangeKey::AppendExtensionData(this, key, version);
    ChangeKeyUtil::ToSHA1(key);
    return kSpecified;
}

namespace PROEUtil {

namespace {
const char* const kLayerSegment = "Layer";

UTF8String NumberSegment(std::int32_t number) {
    // The number is written signed, so -1 becomes "-1" in an id.
    return UTF8String(StringUtil::FromInt(number, "%d"));
}

// The label of a layer without a name: the number as the toolkit's home
// platform prints a 32-bit unsigned long, the same on every platform here.
UTF16String FallbackLabel(std::int32_t number) {
    // The cast wraps a negative number: -1 gives Layer_4294967295, although the same layer's id
    // holds -1.
    return UTF16String(u"Layer_") +
           StringUtil::FromUnsignedlong(static_cast<std::uint32_t>(number), "%lu");
}

// The numbers of the items on the layer, an owner object's items expanded.
std::vector<std::int32_t> GatherItemNumbers(const xrchandle<KWModel>& model,
                                            const xrchandle<KList>& items) {
    // May hold a number twice, for example when an item lies on the layer itself and is also
    // reached through its owner.
    std::vector<std::int32_t> numbers;
    const std::int32_t count = items->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const xrchandle<KItem> item = xrchandle_cast<KItem>(items->GetItem(i));
        // Entries that are no KItem are passed over without ending the walk.
        if (!item)
            continue;
        // A kind other than 0 stands for itself and gives its own number. Kind 0 is looked up as
        // an owner, whose geometry items are gathered in its place.
        if (item->ItemKindQuery() != 0) {
            numbers.push_back(item->GetId());
            continue;
        }
        const xrchandle<KItemOwner> owner = model->ModelItemOwner(item);
        // An item without an owner object, or whose owner reports a status other than 0, adds
        // nothing.
        if (!owner || owner->OwnerStatusQuery() != 0)
            continue;
        CollectGeometryItemIds(owner, numbers);
    }
    return numbers;
}

} // namespace

void BuildLayers(const std::set<UTF8String>& childIds, IdSet* layerIds,
                 const xrchandle<KWModel>& model, const UTF8String& ownerId) {
    PROEPassContext* pass = PROEPassContext::Running();
    if (!layerIds || !model || !pass || !pass->Options().WantLayer())
        return;
    const xrchandle<KList> layers = model->ModelLayerList();
    if (!layers)
        return;
    const std::int32_t count = layers->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const xrchandle<KLayer> layer = xrchandle_cast<KLayer>(layers->GetItem(i));
        if (!layer)
            continue;
        // Any state other than hidden counts as visible.
        const bool visible = layer->LayerStateQuery() != PROECodes::kLayerStateHidden;
        const std::int32_t number = layer->GetId();
        // The layer's number is one of the model's item numbers, which other
        // children (datums, facet sets) also use for their ids: the third
        // segment keeps a layer from taking the id of such a child.
        const UTF8String id =
            ObjectIdUtil::ComposeTripleSegmentId(ownerId, NumberSegment(number), kLayerSegment);
        UTF16String name = XStringToUTF16(layer->LayerNameQuery());
        if (name.empty())
            name = FallbackLabel(number);
        // The name serves as both label and description, so a layer without a name shows the
        // fallback text in both.
        auto object = std::make_unique<PROELayer>(id, name, name,
                                                  static_cast<std::uint32_t>(number), visible);

        // A layer without an item list is still produced, just without items from it.
        if (const xrchandle<KList> items = layer->LayerItemList()) {
            for (const std::int32_t n : GatherItemNumbers(model, items)) {
                const UTF8String itemId =
                    ObjectIdUtil::ComposeTripleSegmentId(ownerId, NumberSegment(n), UTF8String());
                // The layer can hold items for which the owner made no child. With items 12, 15
                // and 40 and children for 12 and 40, two ids are listed; the lookup works only if
                // itemId is composed exactly as the children's ids are.
                if (childIds.count(itemId) != 0)
                    object->AddItem(itemId);
            }
        }
        // The solid is added on the layer's own word, without a lookup in childIds.
        if (layer->LayerSolidQuery())
            object->AddItem(ObjectIdUtil::ComposeTripleSegmentId(
                ownerId, UTF8String(kObjectTypeSolid), UTF8String()));

        // The id must be taken before the next line, which moves the object away and leaves the
        // pointer null.
        AddIdIfNotEmpty(*layerIds, object->Id());
        HandOver(*pass, std::move(object));
    }
}

} // namespace PROEUtil
} // namespace ZEF
