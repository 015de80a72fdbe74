// Persistent ids: the numbers of the model items that a face or an edge was
// derived from, found by walking the derivations of the toolkit's items.
#pragma once

#include "granite/granite.h"
#include "zef/brep.h"

#include <cstdint>

namespace ZEF {
namespace PROEUtil {

// Adds to `sets` the persistent-id set of `item` (of the item's own kind);
// nothing without an item or a model.
void AddItemPersistentIds(const xrchandle<KItem>& item, const xrchandle<KWModel>& model,
                          PersistentIdSetSet& sets);

// Adds to `set` the numbers at the leaves of the item's derivation among
// items of `kind`; the item's own number when it has no derivation, when
// the model is missing, or when an entry of another kind is met (the scan
// stops there). An item that a lookup does not find adds nothing. An item
// met again on the path that leads to it (a cycle) adds its own number and
// is not walked again; one met again after its walk is not walked again, so
// that every item's derivation is read once.
void BuildPersistentIdSet(const xrchandle<KItem>& item, const xrchandle<KWModel>& model,
                          std::int32_t kind, PersistentIdSet& set);

} // namespace PROEUtil
} // namespace ZEF
