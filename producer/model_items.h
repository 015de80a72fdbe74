// What several builders read of a model's items: the items on hidden layers,
// the ids of an owner's items, the names that name attributes give, and the
// box around everything the model holds.
#pragma once

#include "granite/granite.h"
#include "producer/units_strings.h"
#include "zef/strings.h"
#include "zef/values.h"

#include <cstdint>
#include <vector>

namespace ZEF {
namespace PROEUtil {

// Fills the record from the hidden layers (state 2) of its model: each
// layer's solid, the ids of its items (an owner's geometry items for an item
// of kind 0 whose owner is usable) and the owning entities of its curves.
// False without a model or without a layer list.
bool CollectModelItems(PROEComponentModelRecord& record);

// Whether the body is one of the record's hidden solids.
bool ContainsHandle(const PROEComponentModelRecord& record, const xrchandle<KBody>& body);
// Whether the curve entity is one of the record's hidden curves.
bool ContainsHandleInSecondList(const PROEComponentModelRecord& record,
                                const xrchandle<KCurve>& entity);
bool ContainsInt(const std::vector<std::int32_t>& ids, std::int32_t id);

// Appends the ids of the owner's items of one kind; false when the owner
// has no such items.
bool CollectItemIds(const xrchandle<KItemOwner>& owner, std::int32_t kind,
                    std::vector<std::int32_t>& ids);
// The ids of the owner's geometry items (PROECodes::kOwnerGeometryItemKinds).
void CollectGeometryItemIds(const xrchandle<KItemOwner>& owner, std::vector<std::int32_t>& ids);

// The text of the item's first targeted name attribute; empty without one.
UTF16String EntityName(const xrchandle<KItem>& item);
// The name that the model's name attributes give the item with that id;
// empty without one.
UTF16String EntityNameOfKind(const xrchandle<KWModel>& model, std::int32_t itemId);

// The box around the model's own box, the boxes of the bodies of `bodies`,
// of the bodies of the model's body items and of its curves; the degenerate
// box at the origin when there is none.
void ComputeBoundingBox(const xrchandle<KWModel>& model, const xrchandle<KBodyList>& bodies,
                        xrchandle<KBox3D>& box);

// The host's transform of the toolkit matrix: the array handed to
// Transf::HomogeneousTransf is the toolkit's matrix transposed (element
// [i][j] is the toolkit's (j, i)). False, with `out` untouched, without a
// matrix or when the host refuses it. The handle is released.
bool MatrixToTransf(Transf& out, xrchandle<KMatrix3D> matrix);
// MatrixToTransf of the coordinate system's matrix; false without a
// coordinate system. The handle is released.
bool CsysTransform(Transf& out, xrchandle<KCsys> csys);

} // namespace PROEUtil
} // namespace ZEF
