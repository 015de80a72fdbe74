// The feature control frames of the tolerance groups: each group's callout
// gets the plane of its first tolerance and, with visual PMI, one visual
// tolerance whose frame item holds a row per tolerance.
#include "pmi/frames.h"

#include "pmi/annotation_callout.h"
#include "pmi/annotation_converter.h"
#include "pmi/datum_tags.h"
#include "pmi/part_scope_data.h"
#include "pmi/pmi_numbers.h"
#include "pmi/pmi_reference.h"
#include "pmi/pmi_store.h"
#include "producer/pass_context.h"
#include "producer/toolkit_codes.h"
#include "zef/collector.h"
#include "zef/util.h"

#include <algorithm>
#include <memory>

namespace ZEF {

using namespace PMI3DAExtensionData;

namespace {

using PROECodes::kGtolFirstRowValue;
using PROECodes::kGtolPerUnitValue;
using PROECodes::kGtolProjectedZoneValue;
using PROECodes::kGtolSecondRowValue;
using PROECodes::kGtolStatisticalValue;

// Symbols of the compartments.
constexpr std::uint32_t kProjectedZoneSymbol = 27;
// Marks a statistical tolerance value; ToleranceCompartment writes it only when the tolerance has
// no zone modifier.
constexpr std::uint32_t kStatisticalSymbol = 43;
constexpr std::uint32_t kOwnerDiameterSymbol = 30;  // owning dimension of type 3
constexpr std::uint32_t kOwnerSphericalSymbol = 31; // owning dimension of type 11
// Row count of a composite frame when nothing in the tolerance tells it, and the lower bound when
// the count comes from the primary datum texts.
constexpr std::int32_t kComposedRowsByDefault = 2;
constexpr auto kExtraTextPlacement = static_cast<TextPlacementTypeEnum>(1);
// The synthetic attachment of a tolerance with one reference lies this far
// from it in x and in y (model units).
constexpr double kSyntheticLeaderOffset = 1.0;

SymbolTypeEnum Symbol(std::uint32_t value) {
    return static_cast<SymbolTypeEnum>(value);
}

// The symbol of a zone modifier (1, 3, 5); 0 for others.
std::uint32_t ZoneModifierSymbol(std::int32_t modifier) {
    // Zero doubles as "no symbol", so the result can go straight to AppendIfSymbol, which drops
    // it. Modifier 3 gives symbol 28, while modifier 2 gives 0 and leaves no trace in the
    // compartment.
    switch (modifier) {
    case 1:
        return 37;
    case 3:
        return 28;
    case 5:
        return 29;
    default:
        return 0;
    }
}

void AppendIfSymbol(PmiElementSequence& list, std::uint32_t symbol) {
    if (symbol != 0) {
        AppendSymbolElement(list, Symbol(symbol));
    }
}

// Folds the pieces of one compartment into a single element, so a row gets at most one element per
// compartment. When folding yields nothing, the row gets no element at all for it. The row takes
// ownership of the released element.
void AddFolded(SingleFrameRow& row, PmiElementSequence& list) {
    if (std::unique_ptr<TextElementBase> element = FoldElements(list)) {
        row.AddFrameElement(element.release());
    }
}

// Any k other than 0 and 1 reads the tertiary list, so callers keep k within 0 to 2.
xrchandle<KList> DatumReferences(const xrchandle<KGtolerance>& gtol, int k) {
    switch (k) {
    case 0:
        return gtol->GetPrimaryDatumReferences();
    case 1:
        return gtol->GetSecondaryDatumReferences();
    default:
        return gtol->GetTertiaryDatumReferences();
    }
}

xrchandle<KTextList> DatumTexts(const xrchandle<KGtolerance>& gtol, int k) {
    switch (k) {
    case 0:
        return gtol->GetPrimaryDatumTexts();
    case 1:
        return gtol->GetSecondaryDatumTexts();
    default:
        return gtol->GetTertiaryDatumTexts();
    }
}

} // namespace

void AddCharacteristicSymbol(SingleFrameRow& row, const xrchandle<KGtolerance>& gtol) {
    auto symbol = std::make_unique<SymbolElement>();
    symbol->SetSymbolType(SymbolTypeOfCharacteristic(gtol->GetCharacteristic()));
    row.AddFrameElement(symbol.release());
}

void AddToleranceCompartment(SingleFrameRow& row, const xrchandle<KGtolerance>& gtol,
                             const xrchandle<KGtolerance>& first, std::int32_t n) {
    // The sources are tried in a fixed order: row 0 uses the tolerance's own text or first value,
    // a further row uses the second-row value, then the row texts, then an empty text.
    // GetSecondRow() comes before the row texts, so the texts are ignored when both are present.
    PmiElementSequence list;
    if (n == 0) {
        const xstring text = gtol->GetText();
        if (text == xstring::MarkerText()) {
            ToleranceCompartment(list, gtol, first, kGtolFirstRowValue);
        } else {
            SplitSymbolText(list, text);
        }
    } else if (gtol->GetSecondRow()) {
        ToleranceCompartment(list, gtol, first, kGtolSecondRowValue);
    } else if (const xrchandle<KTextList> rows = gtol->GetRowTexts()) {
        // GetItem(n) needs n below the count: with two texts, n = 1 reads the second and n = 2
        // falls back to an empty text. BuildCompositeFrameRow takes its row count from this same
        // list, so its rows stay within the bound.
        if (rows->GetCount() <= n) {
            AssertOption::IsAssertEnabled();
            AppendTextElement(list, UTF16String());
        } else {
            SplitSymbolText(list, rows->GetItem(n));
        }
    } else {
        AppendTextElement(list, UTF16String());
    }
    AddFolded(row, list);
}

void ToleranceCompartment(PmiElementSequence& list, const xrchandle<KGtolerance>& gtol,
                          const xrchandle<KGtolerance>& first, std::int32_t i) {
    // Without the main value nothing else is written either: no owner symbol, no material
    // condition and no zone.
    if (!gtol->HasValue(i)) {
        AssertOption::IsAssertEnabled();
        AppendTextElement(list, UTF16String());
        return;
    }
    // The order of the calls from here on is the order in which the parts stand in the
    // compartment.
    AppendOwnerDimensionSymbol(list, gtol, first);
    AppendToleranceValue(list, gtol, i);
    AppendIfSymbol(list, MaterialConditionSymbol(gtol->GetMaterialCondition()));
    const std::int32_t projection = gtol->GetProjectionKind();
    // Kept apart from the projection kind because it is used twice. A projected zone value is
    // shown only for kinds 1 and 2, but its mere presence also suppresses the per-unit part below,
    // whatever the kind.
    const bool projected = gtol->HasValue(kGtolProjectedZoneValue);
    if ((projection == 1 || projection == 2) && projected) {
        AppendSymbolElement(list, Symbol(kProjectedZoneSymbol));
        AppendToleranceValue(list, gtol, kGtolProjectedZoneValue);
    }
    const std::int32_t zone = gtol->GetZoneModifier();
    AppendIfSymbol(list, ZoneModifierSymbol(zone));
    // A zone modifier wins over the statistical value. When the statistical value is written, the
    // return keeps the per-unit part out of the same compartment.
    if (zone == 0 && gtol->HasValue(kGtolStatisticalValue)) {
        AppendSymbolElement(list, Symbol(kStatisticalSymbol));
        AppendToleranceValue(list, gtol, kGtolStatisticalValue);
        return;
    }
    // The one per-unit value is written on both sides of the "x": a value formatted as 25 gives
    // "/25x25" after the tolerance value.
    if (!projected && gtol->HasValue(kGtolPerUnitValue)) {
        AppendTextElement(list, u"/");
        AppendToleranceValue(list, gtol, kGtolPerUnitValue);
        AppendTextElement(list, u"x");
        AppendToleranceValue(list, gtol, kGtolPerUnitValue);
    }
}

void AppendOwnerDimensionSymbol(PmiElementSequence& list, const xrchandle<KGtolerance>& gtol,
                                const xrchandle<KGtolerance>& first) {
    // A later member of a group takes the attachment and the owner from the group's first
    // tolerance, since its own attachment may be to the previous tolerance and not to the
    // dimension. The characteristic tested below is still its own.
    const xrchandle<KGtolerance>& source = first ? first : gtol;
    if (source->GetAttachmentKind() != PROECodes::kGtolAttachedToDimension || !source->HasOwner()) {
        return;
    }
    const xrchandle<KAnnotation> owner = source->GetOwner();
    // An owner that is not a dimension gives null here and ends the search without a symbol.
    const KDimension* dimension = KDimension::cast(owner);
    if (dimension == nullptr) {
        return;
    }
    const std::int32_t type = dimension->GetType();
    const std::int32_t characteristic = gtol->GetCharacteristic();
    // Codes 8 and 10 are perpendicularity and position in NewGeometricTolerance; tolerances of
    // other characteristics show no owner symbol even on a diameter dimension.
    if (characteristic != 8 && characteristic != 10) {
        return;
    }
    if (type == PROECodes::kDimensionTypeDiameter) {
        AppendSymbolElement(list, Symbol(kOwnerDiameterSymbol));
    } else if (type == PROECodes::kDimensionTypeSpherical) {
        AppendSymbolElement(list, Symbol(kOwnerSphericalSymbol));
    }
}

void AppendToleranceValue(PmiElementSequence& list, const xrchandle<KGtolerance>& gtol,
                          std::int32_t i) {
    // A missing value is skipped silently, unlike in ToleranceCompartment, which writes an empty
    // text. Callers that put a symbol or separator before the value therefore test HasValue
    // themselves first.
    if (gtol->HasValue(i)) {
        const double value = gtol->GetValue(i);
        AppendTextElement(list, FormatDecimal(value, gtol->GetDecimalPlaces(i), false));
    }
}

void DatumCompartment(SingleFrameRow& row, const xrchandle<KGtolerance>& gtol,
                      const DatumTagRegistry& registry, int k, std::int32_t n) {
    PmiElementSequence list;
    if (gtol->GetText().IsNull()) {
        // Every row of a composite frame shows the same labels.
        const xrchandle<KList> references = DatumReferences(gtol, k);
        // A missing list counts as empty, so the compartment is left without pieces.
        const std::int32_t count = references ? references->GetCount() : 0;
        for (std::int32_t j = 0; j < count; ++j) {
            // The separator goes before each label but the first: references A and B give "A-B",
            // and a single reference gives "A". A modifier symbol of A stands before the dash,
            // because AppendDatumLabel writes it with the label.
            if (j > 0) {
                AppendTextElement(list, u"-");
            }
            AppendDatumLabel(list, registry,
                             xrchandle_cast<KDatumReference>(references->GetItem(j)));
        }
    } else {
        const xrchandle<KTextList> texts = DatumTexts(gtol, k);
        // A row beyond the end of the texts, or one whose text is null, leaves the list empty and
        // is not an error: with one text, row 1 adds nothing from it.
        if (texts && texts->GetCount() > n) {
            const xstring text = texts->GetItem(n);
            if (!text.IsNull()) {
                SplitSymbolText(list, text);
            }
        }
    }
    AddFolded(row, list);
}

void AppendDatumLabel(PmiElementSequence& list, const DatumTagRegistry& registry,
                      const xrchandle<KDatumReference>& reference) {
    // The placeholder stays visible in the frame when the reference is empty or the registry has
    // no record for its id and type.
    UTF16String label = u"?";
    if (!reference) {
        AssertOption::IsAssertEnabled();
        AppendTextElement(list, label);
        // The modifier is read from the reference, so an empty one must leave before that point.
        return;
    }
    const std::int32_t entity = reference->GetReferencedId();
    const std::uint32_t type = reference->GetReferenceType();
    std::size_t index = 0;
    // The index is meaningful only when the lookup succeeds, so the record is read inside the
    // branch.
    if (registry.FindById(entity, type, index)) {
        label = registry.RecordAt(index)->name;
    }
    AppendTextElement(list, label);
    AppendIfSymbol(list, MaterialConditionSymbol(reference->GetModifier()));
}

std::unique_ptr<SingleFrameRow>
PROEAnnotationConverter::BuildSingleFrameRow(const xrchandle<KGtolerance>& gtol,
                                             const xrchandle<KGtolerance>& first, std::int32_t n) {
    // Elements are shown in the order they are added: characteristic, tolerance, then primary,
    // secondary and tertiary datums. Changing the call order changes the frame.
    auto row = std::make_unique<SingleFrameRow>();
    AddCharacteristicSymbol(*row, gtol);
    AddToleranceCompartment(*row, gtol, first, n);
    for (int k = 0; k < 3; ++k) {
        DatumCompartment(*row, gtol, DatumTags(), k, n);
    }
    return row;
}

std::unique_ptr<CompositeFrameRow>
PROEAnnotationConverter::BuildCompositeFrameRow(const xrchandle<KGtolerance>& gtol,
                                                const xrchandle<KGtolerance>& first) {
    auto composite = std::make_unique<CompositeFrameRow>();
    // The first source present decides the count: a second row means exactly 2, row texts give
    // their own count, and primary datum texts give at least 2. Three datum texts make 3 rows and
    // one makes 2. An empty row text list makes a composite without rows.
    std::int32_t count = kComposedRowsByDefault;
    if (gtol->GetSecondRow()) {
        count = 2;
    } else if (const xrchandle<KTextList> rows = gtol->GetRowTexts()) {
        count = rows->GetCount();
    } else if (const xrchandle<KTextList> datums = gtol->GetPrimaryDatumTexts()) {
        count = std::max(kComposedRowsByDefault, datums->GetCount());
    }
    for (std::int32_t n = 0; n < count; ++n) {
        // Each row is built in full, so the characteristic symbol is repeated in every row. The
        // composite takes ownership.
        composite->AddFrameRow(BuildSingleFrameRow(gtol, first, n).release());
    }
    return composite;
}

void PROEAnnotationConverter::BuildVisualGeometricTolerance(
    const UTF8String& calloutId, const std::vector<xrchandle<KGtolerance>>& gtols) {
    // The first tolerance is read with front() below, which needs a group that is not empty.
    if (gtols.empty()) {
        return;
    }
    auto* callout = dynamic_cast<PROEAnnotationCallout*>(Pass().Collector().QueryObject(calloutId));
    if (callout == nullptr) {
        AssertOption::IsAssertEnabled();
        return;
    }
    const xrchandle<KGtolerance>& first = gtols.front();
    // The callout gets its plane even when no visual PMI is wanted, so this must stay ahead of the
    // WantsVisual test.
    AnnotationPlane(first->GetAnnotationPlane(), *callout);
    if (!WantsVisual()) {
        return;
    }
    // The store is only looked up, not created. ConvertGeometricTolerance asks for it whenever
    // semantic or visual PMI is wanted, so it is expected to exist by now.
    PmiStore* store = ScopeData().ExistingPmiStore();
    if (store == nullptr) {
        AssertOption::IsAssertEnabled();
        return;
    }

    auto frame = std::make_unique<VisualGeometricTolItem>();
    auto visual = std::make_unique<VisualGeometricTol>();
    for (std::size_t i = 0; i < gtols.size(); ++i) {
        const xrchandle<KGtolerance>& gtol = gtols[i];
        // The first tolerance is passed an empty handle, which makes AppendOwnerDimensionSymbol
        // use the tolerance's own owner; the others are passed the group's first.
        const xrchandle<KGtolerance> groupFirst = i == 0 ? xrchandle<KGtolerance>() : first;
        if (gtol->IsComposite()) {
            frame->AddFrameRow(BuildCompositeFrameRow(gtol, groupFirst).release());
        } else {
            frame->AddFrameRow(BuildSingleFrameRow(gtol, groupFirst, 0).release());
        }
        // Extra text becomes a separate item beside the frame, one for each tolerance that has it,
        // and not a compartment of the row.
        const xstring extra = gtol->GetExtraText();
        if (!extra.IsEmpty()) {
            if (std::unique_ptr<TextElementBase> element = MakeTextElement(extra)) {
                auto text = std::make_unique<VisualGDTTextItem>();
                text->SetTextPlacementType(kExtraTextPlacement);
                text->AddGdtTextLine(element.release());
                visual->AddItem(text.release());
            }
        }
    }

    PmiReference attachment;
    std::vector<PmiReference> references;
    // The leaders and the semantic link come from the group's first tolerance alone; references of
    // later members are not drawn.
    CollectReferences(attachment, references, first->GetReferences());
    visual->SetSemanticPMIId(AnnotationId(first).localId);
    // With exactly one reference the collected attachment is replaced by a point offset from it,
    // so that the leader has a length: a reference at (10, 20, 5) gets an attachment at (11, 21,
    // 5). With any other number, leaders are added only if a real attachment was collected.
    if (references.size() == 1) {
        const Point3d& at = references.front().Position();
        attachment = PmiReference(
            PmiReference::kAttachmentType, PmiReferenceKey(),
            Point3d(at.X() + kSyntheticLeaderOffset, at.Y() + kSyntheticLeaderOffset, at.Z()),
            Vector());
        AddLeaders(*visual, attachment, references);
    } else if (attachment.ReferenceType() == PmiReference::kAttachmentType) {
        AddLeaders(*visual, attachment, references);
    }
    // The frame goes in after the extra texts and leaders, and the store then receives the
    // finished visual under the callout's id.
    visual->AddItem(frame.release());
    store->AddVisual(calloutId, visual.release());
}

} // namespace ZEF
