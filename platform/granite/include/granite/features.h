// Features of a model: what the model was built of, each with its type and
// the items it made (a datum axis feature of type 926 lists the items of
// its axis).
#pragma once

#include "granite/detail/iref.h"
#include "granite/items.h"

#include <cstdint>

// A feature is an item (GetId, attributes), of item kind 0.
class GRANITE_API KFeature : public KItem {
    GRANITE_CLASS(KFeature)
public:
    std::int32_t GetFeatureType() const;
    // KItem items, each with the id the model gives it; empty when the
    // feature has no item list. The same list object every time.
    xrchandle<KList> GetFeatureItems() const;

private:
    KFeature() = default;
    std::int32_t m_type = 0;
    granite::detail::iref<KList> m_items;
};
