// Features of a model and the lookups of features by id and by item.
#include "builder.h"
#include "rtti.h"
#include "state.h"

// Answers queries about features and builds the features of a model from its description.
// Builder::buildFeatures makes one KFeature per entry and files it in ModelItems under its id. The
// two KWModel lookups go through items(), which builds that state on first use, then search the
// map by id or follow the link a datum holds. A lookup that finds nothing gives an empty handle.
GRANITE_DEFINE_CLASS(KFeature, KItem)

using granite::detail::Builder;
using granite::detail::iref;

std::int32_t KFeature::GetFeatureType() const {
    GRANITE_QUERY("GetFeatureType");
    return m_type;
}

xrchandle<KList> KFeature::GetFeatureItems() const {
    GRANITE_QUERY("GetFeatureItems");
    return m_items.handle();
}

xrchandle<KFeature> KWModel::GetFeatureById(std::int32_t id) const {
    GRANITE_QUERY("GetFeatureById");
    const auto& features = items().features;
    const auto it = features.find(id);
    return it == features.end() ? xrchandle<KFeature>() : it->second.handle();
}

xrchandle<KFeature> KWModel::GetItemFeature(const KItem* item) const {
    GRANITE_QUERY("GetItemFeature");
    items(); // the datums name their features once built
    const KDatum* datum = KDatum::cast(const_cast<KItem*>(item));
    return datum != nullptr ? datum->m_feature.handle() : xrchandle<KFeature>();
}

namespace granite {
namespace detail {

void Builder::buildFeatures(const ModelDesc& desc, ModelItems& items) {
    for (const FeatureDesc& fd : desc.features) {
        iref<KFeature> feature(create<KFeature>());
        feature->m_id = fd.id;
        feature->m_kind = 0;
        feature->m_type = fd.type;
        setAttributes(*feature.get(), fd.attributes);
        // Without this flag m_items stays null. With it, even an empty fd.items gives a KList, so
        // "no list" and "a list of nothing" remain distinct for GetFeatureItems.
        if (fd.hasItems) {
            std::vector<iref<xobject>> list;
            for (const std::int32_t id : fd.items) {
                list.emplace_back(newItem(id, 0).get());
            }
            feature->m_items = iref<KList>(newList(std::move(list)));
        }
        items.features[fd.id] = feature;
    }
}

} // namespace detail
} // namespace granite
