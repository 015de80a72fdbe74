// Dimensions: the class of semantic dimension a toolkit dimension becomes,
// and the text its visual dimension shows.
#pragma once

#include "granite/granite.h"
#include "pmi/pmi_text.h"
#include "zef/pmi3da_extension_data.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZEF {

class PmiReference;

// The semantic class of a dimension (ClassifyDimension).
enum DimensionClass : int {
    kDimensionClassNone = 0,
    kDimensionClassLocation = 1, // DimensionalLocation
    kDimensionClassSize = 2,     // DimensionalSize
    kDimensionClassAngularLocation = 3,
    kDimensionClassAngularSize = 4,
};

// The class by the dimension type and the number of references:
//   angular types (6, 7, 17): 4 with one reference, 3 with two;
//   types 1, 2, 3, 10, 11:    2 with one or two;
//   other types:              2 with one, 1 with two;
// 0 for any other number of references.
int ClassifyDimension(const std::vector<PmiReference>& references, std::int32_t type);

// What a dimension's text is made of, as the toolkit gives it.
struct DimensionTextValues {
    std::int32_t type = 0;
    double value = 0.0;
    double overrideValue = 0.0; // shown instead of the value unless 0.0 (NaN is shown)
    bool fractional = false;
    std::int32_t denominator = 1; // read for fractional dimensions
    std::int32_t places = 0;      // read for decimal ones
};

// The text line of a dimension: a prefix symbol for types 2, 3, 10, 11
// (32, 30, 33, 31), the value (the override when it is not 0.0) as a
// fraction or as a trimmed decimal, and symbol 31 after it for angular types.
std::unique_ptr<PMI3DAExtensionData::TextElementBase>
DimensionTextElement(const DimensionTextValues& values);

// Reads the dimension's text values from the toolkit (type, value, override,
// fractional, then its denominator or its decimal places).
DimensionTextValues ReadDimensionTextValues(const xrchandle<KDimension>& dimension);

// Adds the dimension's text line to the item; nothing when either is
// missing. The handle is released.
void DimensionText(PMI3DAExtensionData::VisualGDTTextItem* item, xrchandle<KDimension> dimension);

} // namespace ZEF
