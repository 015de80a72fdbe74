#include "pmi/dimensions.h"

#include "pmi/pmi_numbers.h"
#include "pmi/pmi_reference.h"

#include <algorithm>
#include <iterator>

namespace ZEF {

using PMI3DAExtensionData::SymbolTypeEnum;
using PMI3DAExtensionData::TextElementBase;

namespace {

template <std::size_t N> bool IsOneOf(const std::int32_t (&types)[N], std::int32_t type) {
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

// The symbol before the value of a dimension type; 0 for none.
std::uint32_t PrefixSymbol(std::int32_t type) {
    switch (type) {
    case 2:
        return 32;
    case 3:
        return 30;
    case 10:
        return 33;
    case 11:
        return 31;
    default:
        return 0;
    }
}

// The symbol after the value of an angular dimension.
constexpr std::uint32_t kAngularSuffixSymbol = 31;

} // namespace

int ClassifyDimension(const std::vector<PmiReference>& references, std::int32_t type) {
    const std::size_t n = references.size();
    if (n != 1 && n != 2) {
        return kDimensionClassNone;
    }
    if (IsOneOf(PROEDimensionTypes::kAngular, type)) {
        return n == 1 ? kDimensionClassAngularSize : kDimensionClassAngularLocation;
    }
    if (IsOneOf(PROEDimensionTypes::kSizeWithTwoReferences, type)) {
        return kDimensionClassSize;
    }
    return n == 1 ? kDimensionClassSize : kDimensionClassLocation;
}

std::unique_ptr<TextElementBase> DimensionTextElement(const DimensionTextValues& values) {
    PmiElementSequence elements;
    if (const std::uint32_t prefix = PrefixSymbol(values.type)) {
        AppendSymbolElement(elements, static_cast<SymbolTypeEnum>(prefix));
    }
    // A NaN override is not 0.0: it is shown.
    const double shown = values.overrideValue != 0.0 ? values.overrideValue : values.value;
    AppendTextElement(elements, values.fractional ? FormatAsFraction(shown, values.denominator)
                                                  : FormatDecimal(shown, values.places, true));
    if (IsOneOf(PROEDimensionTypes::kAngular, values.type)) {
        AppendSymbolElement(elements, static_cast<SymbolTypeEnum>(kAngularSuffixSymbol));
    }
    return FoldElements(elements);
}

DimensionTextValues ReadDimensionTextValues(const xrchandle<KDimension>& dimension) {
    DimensionTextValues values;
    values.type = dimension->GetType();
    values.value = dimension->GetValue();
    values.overrideValue = dimension->GetOverrideValue();
    values.fractional = dimension->IsFractional() == 1;
    if (values.fractional) {
        values.denominator = dimension->GetDenominator();
    } else {
        values.places = dimension->GetDecimalPlaces();
    }
    return values;
}

void DimensionText(PMI3DAExtensionData::VisualGDTTextItem* item, xrchandle<KDimension> dimension) {
    if (item == nullptr || !dimension) {
        return;
    }
    // Every toolkit value is read before an element exists, so that a
    // toolkit error leaves nothing behind.
    const DimensionTextValues values = ReadDimensionTextValues(dimension);
    dimension.release();
    if (std::unique_ptr<TextElementBase> line = DimensionTextElement(values)) {
        item->AddGdtTextLine(line.release());
    }
}

} // namespace ZEF
