/*
 * Turns a dimension into a callout and, as the flags ask, a semantic dimension and a visual text.
 * The semantic side sorts the references, derives a class from their number and the dimension
 * type, and links the shape aspects that class needs. The visual side first copies the toolkit
 * values into a plain struct and then builds the text from that struct alone. Both results are
 * filed in the PMI store under the callout's id.
 */
#include "pmi/dimensions.h"

#include "pmi/annotation_callout.h"
#include "pmi/annotation_converter.h"
#include "pmi/part_scope_data.h"
#include "pmi/pmi_numbers.h"
#include "pmi/pmi_reference.h"
#include "pmi/pmi_store.h"
#include "producer/toolkit_codes.h"
#include "zef/util.h"


namespace ZEF {

using namespace PMI3DAExtensionData;

namespace {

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

// The number of references is tested before the type, so none or three give no class even for a
// size type. ConvertDimension relies on this when it indexes the vector: a class other than none
// means at least one reference, a location class means two.
int ClassifyDimension(const std::vector<PmiReference>& references, std::int32_t type) {
    const std::size_t n = references.size();
    if (n != 1 && n != 2) {
        return kDimensionClassNone;
    }
    if (PROECodes::IsAngularDimensionType(type)) {
        return n == 1 ? kDimensionClassAngularSize : kDimensionClassAngularLocation;
    }
    // A size type stays a size with two references, and its second reference is then not used as a
    // target. Other types that are not angular become a location with two.
    if (PROECodes::IsSizeDimensionType(type)) {
        return kDimensionClassSize;
    }
    return n == 1 ? kDimensionClassSize : kDimensionClassLocation;
}

// The elements are appended in reading order: prefix symbol, value, angular suffix.
std::unique_ptr<TextElementBase> DimensionTextElement(const DimensionTextValues& values) {
    PmiElementSequence elements;
    if (const std::uint32_t prefix = PrefixSymbol(values.type)) {
        AppendSymbolElement(elements, static_cast<SymbolTypeEnum>(prefix));
    }
    // A NaN override is not 0.0: it is shown.
    const double shown = values.overrideValue != 0.0 ? values.overrideValue : values.value;
    // An override of exactly 0.0 means there is none: value 12.5 with override 0.0 shows 12.5,
    // with override 13.0 it shows 13.0. The denominator counts for fractions, the decimal places
    // for the other format.
    AppendTextElement(elements, values.fractional ? FormatAsFraction(shown, values.denominator)
                                                  : FormatDecimal(shown, values.places, true));
    if (PROECodes::IsAngularDimensionType(values.type)) {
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
    // Just the setting that fits the format is read; the other keeps its default, and
    // DimensionTextElement does not look at it.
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
    // When folding yields no element the item is left without a line.
    if (std::unique_ptr<TextElementBase> line = DimensionTextElement(values)) {
        item->AddGdtTextLine(line.release());
    }
}

namespace {

// The semantic dimension of a class with its targets; null for class 0
// (the assertion hook is consulted).
std::unique_ptr<PMIBase> NewDimension(int dimensionClass, const ShapeAspect* first,
                                      const ShapeAspect* second) {
    // The angular classes differ from the plain ones in the object's type alone; the targets are
    // set through the common base.
    switch (dimensionClass) {
    case kDimensionClassLocation:
    case kDimensionClassAngularLocation: {
        std::unique_ptr<DimensionalLocation> location =
            dimensionClass == kDimensionClassLocation ? std::make_unique<DimensionalLocation>()
                                                      : std::make_unique<AngularLocation>();
        // A missing shape aspect does not stop the dimension: it is made with that target id left
        // unset.
        if (first) {
            location->SetRelatingTargetId(first->Id());
        }
        if (second) {
            location->SetRelatedTargetId(second->Id());
        }
        return location;
    }
    case kDimensionClassSize:
    case kDimensionClassAngularSize: {
        std::unique_ptr<DimensionalSize> size = dimensionClass == kDimensionClassSize
                                                    ? std::make_unique<DimensionalSize>()
                                                    : std::make_unique<AngularSize>();
        if (first) {
            size->SetTargetId(first->Id());
        }
        return size;
    }
    default:
        AssertOption::IsAssertEnabled();
        return nullptr;
    }
}

} // namespace

// The callout, its map entry and its plane are made whatever the flags say. The semantic and
// visual parts are independent, so a dimension that gets no semantic object can still have its
// visual text.
void PROEAnnotationConverter::ConvertDimension(xrchandle<KDimension> dimension) {
    const xrchandle<KAnnotation> annotation = dimension;
    UTF8String localId;
    PROEAnnotationCallout* callout = CreateCallout(annotation, localId);
    const UTF8String calloutId = callout->Id();
    // Links the local id, which is also the semantic dimension's id, to the callout, so that later
    // steps can get from one to the other.
    AnnotationIdToCalloutIdMap().emplace(localId, calloutId);
    AnnotationPlane(dimension->GetAnnotationPlane(), *callout);
    if (!WantsSemantic() && !WantsVisual()) {
        return;
    }
    PmiStore& store = ScopeData().PmiStore();

    // Only the semantic dimension reads the references: the visual one has
    // no leaders.
    if (WantsSemantic() && dimension->HasReferences()) {
        if (xrchandle<KList> list = dimension->GetReferences()) {
            PmiReference attachment;
            std::vector<PmiReference> references;
            // Splitting off the attachment keeps it out of the count. One face reference plus one
            // attachment leaves a single entry, so a linear dimension is classed as a size and not
            // as a location.
            CollectReferences(attachment, references, std::move(list));
            const std::int32_t type = dimension->GetType();
            const int dimensionClass = ClassifyDimension(references, type);
            if (type != PROECodes::kDimensionTypeNoSemantic) {
                const bool location = dimensionClass == kDimensionClassLocation ||
                                      dimensionClass == kDimensionClassAngularLocation;
                const ShapeAspect* first = nullptr;
                const ShapeAspect* second = nullptr;
                if (dimensionClass != kDimensionClassNone) {
                    // The shape aspects go into the store before the dimension that names them by
                    // id. An aspect another annotation made for the same key is reused and stays
                    // with its first owner.
                    first = ShapeAspectFor(references[0], calloutId);
                    if (location) {
                        second = ShapeAspectFor(references[1], calloutId);
                    }
                }
                // Class none yields no object, so nothing is registered for the dimension, but its
                // callout remains.
                if (std::unique_ptr<PMIBase> made = NewDimension(dimensionClass, first, second)) {
                    made->SetId(localId);
                    store.Register(calloutId, std::move(made));
                }
            }
        }
    }

    if (WantsVisual()) {
        auto visual = std::make_unique<VisualDimension>();
        auto item = std::make_unique<VisualGDTTextItem>();
        // The handle is passed on as a copy, so the release inside DimensionText does not empty
        // the one held here.
        DimensionText(item.get(), dimension);
        visual->AddItem(item.release());
        store.AddVisual(calloutId, visual.release());
    }
}

} // namespace ZEF
