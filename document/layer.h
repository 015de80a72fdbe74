// Layers of a part or an assembly: each toolkit layer becomes one PROELayer
// in the collector, listing those of its owner's children that lie on it.
// Layers are not children; the owner keeps their ids for its LayerSet.
#pragma once

#include "granite/granite.h"
#include "zef/layer.h"

#include <cstdint>
#include <set>

namespace ZEF {

class PROELayer : public ILayer {
public:
    PROELayer(const UTF8String& id, const UTF16String& label, const UTF16String& description,
              std::uint32_t layerId, bool visible);
    ~PROELayer() override;

    UTF8String Id() const override { return id_; }
    UTF16String Name() const override { return label_; }
    IsValueSpecifiedEnum ChangeKey(SnapshotVersionEnum version, UTF8String& key) const override;
    UTF16String Description() const override { return description_; }
    std::uint32_t LayerID() const override { return layerId_; }
    const IdSet& Items() const override { return items_; }
    const IdSet& Styles() const override { return styles_; }
    bool IsVisible() const override { return visible_; }

    // Items may repeat: an id gathered twice is listed twice.
    void AddItem(const UTF8String& id) { items_.AddWithoutUniquenessCheck(id); }

private:
    UTF8String id_;
    UTF16String label_;
    UTF16String description_;
    std::uint32_t layerId_;
    bool visible_;
    IdSet items_;
    IdSet styles_; // always empty
};

namespace PROEUtil {

// Builds one layer per layer of the model, after the owner's children exist:
// each lists the ids of `childIds` that lie on it (items of an owner object
// expanded to its geometry items) and, when the layer reports a solid, the
// owner's solid id. Each layer goes into the collector and its id into
// `layerIds`. Nothing when the producer options do not want layers, without a
// running producer, without `layerIds` or without a model.
void BuildLayers(const std::set<UTF8String>& childIds, IdSet* layerIds,
                 const xrchandle<KWModel>& model, const UTF8String& ownerId);

} // namespace PROEUtil
} // namespace ZEF
