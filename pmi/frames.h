// The compartments of a feature control frame row: the characteristic
// symbol, the tolerance compartment and the datum compartments, built from
// a tolerance's values, texts and datum references.
#pragma once

#include "granite/granite.h"
#include "pmi/pmi_text.h"
#include "zef/pmi3da_extension_data.h"

#include <cstdint>

namespace ZEF {

class DatumTagRegistry;

// The symbol of the tolerance's characteristic, added to the row.
void AddCharacteristicSymbol(PMI3DAExtensionData::SingleFrameRow& row,
                             const xrchandle<KGtolerance>& gtol);
// The tolerance compartment of row n: for the first row the values (when
// the tolerance has no text) or the split text; for further rows value 1
// when there is a second row, else the row's text (an empty text when
// there is none). `first` is the group's first tolerance (empty for the
// first itself).
void AddToleranceCompartment(PMI3DAExtensionData::SingleFrameRow& row,
                             const xrchandle<KGtolerance>& gtol,
                             const xrchandle<KGtolerance>& first, std::int32_t n);
// Value i with what goes with it: the owning dimension's symbol, the value
// (not trimmed), the material condition, the projected zone, the zone
// modifier, then the statistical value or the per-unit value. An empty text
// for a missing value i.
void ToleranceCompartment(PmiElementSequence& list, const xrchandle<KGtolerance>& gtol,
                          const xrchandle<KGtolerance>& first, std::int32_t i);
// Symbol 30 (dimension type 3) or 31 (type 11) of the dimension that owns
// `first` (or the tolerance itself without a first), for tolerances of
// characteristic 8 or 10 attached to it (kind 0).
void AppendOwnerDimensionSymbol(PmiElementSequence& list, const xrchandle<KGtolerance>& gtol,
                                const xrchandle<KGtolerance>& first);
// Value i with its decimal places, not trimmed; nothing when it is missing.
void AppendToleranceValue(PmiElementSequence& list, const xrchandle<KGtolerance>& gtol,
                          std::int32_t i);
// Datum compartment k (0 primary, 1 secondary, 2 tertiary) of row n: the
// labels of the datum references joined by "-" when the tolerance has no
// text, else the split datum text of row n; nothing when empty.
void DatumCompartment(PMI3DAExtensionData::SingleFrameRow& row, const xrchandle<KGtolerance>& gtol,
                      const DatumTagRegistry& registry, int k, std::int32_t n);
// The datum's label from the registry ("?" when it has no record), then
// its modifier's symbol.
void AppendDatumLabel(PmiElementSequence& list, const DatumTagRegistry& registry,
                      const xrchandle<KDatumReference>& reference);

} // namespace ZEF
