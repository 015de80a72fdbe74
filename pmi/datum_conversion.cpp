// Datum tags: the single-letter datums of the model are recorded before the
// annotations, the datum references of the tolerance groups after them, and
// every record becomes one callout with its datum feature, datum and visual
// datum.
#include "document/part.h"
#include "pmi/annotation_callout.h"
#include "pmi/annotation_converter.h"
#include "pmi/datum_tags.h"
#include "pmi/datum_text.h"
#include "pmi/part_scope_data.h"
#include "pmi/pmi_store.h"
#include "producer/model_items.h"
#include "producer/toolkit_codes.h"
#include "zef/util.h"

namespace ZEF {

using namespace PMI3DAExtensionData;

namespace {

// The annotation type code of datum tags (their local ids).
constexpr std::int32_t kDatumTagTypeCode = 7;
// DatumTagRegistry keeps this label out of its name index, so unnamed entities stay separate
// records, told apart by entity id.
const char16_t* const kUnknownDatumName = u"?";

// The entity a datum reference names, looked up by its reference type;
// empty for types that name nothing the model can give.
xrchandle<KItem> FindEntity(const xrchandle<KWModel>& model, std::uint32_t type,
                            std::int32_t entity) {
    // The id alone does not say which lookup applies, so the reference type has to pick it. An
    // empty result is no error for RegisterDatumReference, which then falls back to the "?" label.
    switch (type) {
    case 0:
        return model->GetFeatureById(entity);
    case 1:
        return model->GetFaceItemById(entity);
    case 2:
        return model->GetEdgeItemById(entity);
    case 3:
        return model->GetCurveItemById(entity);
    case 5:
        return model->GetDatumPointById(entity);
    case 7:
        return model->GetDatumPlaneById(entity);
    case 11:
        return model->GetDatumAxisById(entity);
    default:
        return xrchandle<KItem>();
    }
}

// Visits the items of a list in order, passing over empty ones; a missing list counts as an empty
// one. The visitor gets the plain object and must cast it itself.
template <class Visit> void ForEachPresent(const xrchandle<KList>& list, Visit&& visit) {
    if (!list) {
        return;
    }
    const std::int32_t count = list->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        if (const xrchandle<xobject> item = list->GetItem(i)) {
            visit(item);
        }
    }
}

} // namespace

void DatumTagRegistry::MapSubEntities(const xrchandle<KWModel>& model) {
    ForEachPresent(model->ModelDatumAxisList(), [&](const xrchandle<xobject>& item) {
        const xrchandle<KItem> axis = xrchandle_cast<KItem>(item);
        if (!axis) {
            return;
        }
        const xrchandle<KFeature> feature = model->GetItemFeature(axis);
        // Items of other kinds of feature are not mapped, so a reference to one of them does not
        // lead to the axis.
        if (!feature || feature->GetFeatureType() != PROECodes::kDatumAxisFeatureType) {
            return;
        }
        const std::int32_t axisId = axis->GetId();
        ForEachPresent(feature->GetFeatureItems(), [&](const xrchandle<xobject>& entry) {
            if (const KItem* sub = KItem::cast(entry)) {
                // If axis 40 belongs to a feature with items 41 and 42, both are mapped to 40. A
                // type 11 reference to 41 then finds the record of axis 40 instead of starting a
                // second one.
                MapSubEntity(sub->GetId(), axisId);
            }
        });
    });
}

void PROEAnnotationConverter::CollectDatumTags() {
    const xrchandle<KWModel> model = Part().ModelHandle();
    if (!model) {
        return;
    }
    DatumTags().MapSubEntities(model);
    // The order matters when a letter occurs twice: the first record of a name is the one found by
    // name, so an axis "A" wins over a plane "A", and a plane over a point.
    const xrchandle<KList> lists[] = {model->ModelDatumAxisList(), model->ModelDatumPlaneList(),
                                      model->ModelDatumPointList()};
    for (const xrchandle<KList>& list : lists) {
        ForEachPresent(list, [&](const xrchandle<xobject>& item) {
            const xrchandle<KDatum> datum = xrchandle_cast<KDatum>(item);
            if (!datum) {
                return;
            }
            const UTF16String name = PROEUtil::EntityName(datum);
            // Datums with longer names are not recorded up front. They get a record when a
            // tolerance refers to their entity.
            if (IsSingleCharacter(name)) {
                DatumTags().Add(datum->GetId(), static_cast<std::uint32_t>(datum->GetItemType()),
                                name);
            }
        });
    }
}

// Works in two stages: the references of the tolerance groups are registered and converted first,
// then the records still without a callout. The second stage gives datums that no tolerance
// mentions their callout too. The groups must be complete before this runs.
void PROEAnnotationConverter::ResolveDatumReferences() {
    for (const auto& group : CalloutIdToGtolGroupMap()) {
        for (const xrchandle<KGtolerance>& gtol : group.second) {
            // A tolerance with a text is read through its datum texts, which give letters; one
            // without is read through its reference lists, which can name entities.
            if (!gtol->GetText().IsNull()) {
                ResolveDatumTexts(gtol->GetPrimaryDatumTexts());
                ResolveDatumTexts(gtol->GetSecondaryDatumTexts());
                ResolveDatumTexts(gtol->GetTertiaryDatumTexts());
            } else {
                ResolveDatumReferenceList(gtol->GetPrimaryDatumReferences());
                ResolveDatumReferenceList(gtol->GetSecondaryDatumReferences());
                ResolveDatumReferenceList(gtol->GetTertiaryDatumReferences());
            }
        }
    }
    for (std::size_t i = 0; i < DatumTags().RecordCount(); ++i) {
        DatumTagRecord* record = DatumTags().RecordAt(i);
        // An empty callout id is the sign of a record not yet converted, so those done in the
        // first stage are passed over.
        if (record->calloutId.empty()) {
            ConvertDatumTag(*record);
        }
    }
}

void PROEAnnotationConverter::ResolveDatumReferenceList(xrchandle<KList> references) {
    ForEachPresent(references, [&](const xrchandle<xobject>& item) {
        if (xrchandle<KDatumReference> reference = xrchandle_cast<KDatumReference>(item)) {
            RegisterDatumReference(DatumReferenceRecord(std::move(reference)));
        }
    });
}

void PROEAnnotationConverter::ResolveDatumTexts(xrchandle<KTextList> texts) {
    if (!texts) {
        return;
    }
    const std::int32_t count = texts->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const xstring text = texts->GetItem(i);
        if (text.IsEmpty()) {
            continue;
        }
        // SplitDatumText appends, so the vector is new for every text; otherwise the datums of
        // earlier texts would be registered again.
        std::vector<DatumReferenceRecord> records;
        SplitDatumText(text, records);
        for (const DatumReferenceRecord& record : records) {
            RegisterDatumReference(record);
        }
    }
}

// Finds or adds the record for one reference and converts it at once. Later references to the same
// datum reach the same record, and ConvertDatumTag then returns without making a second callout.
void PROEAnnotationConverter::RegisterDatumReference(const DatumReferenceRecord& reference) {
    DatumTagRegistry& tags = DatumTags();
    std::size_t index = 0;
    if (reference.EntityId() == -1) {
        AssertOption::IsAssertEnabled();
        // A nameless datum ("-", "-A") names nothing that a callout could
        // show.
        if (reference.Name().empty()) {
            return;
        }
        // A letter joins the record that already carries it. If CollectDatumTags recorded plane 52
        // as "B", the text "B" finds that record, entity id included; an unknown letter gets a
        // record with id -1.
        if (!tags.FindByName(reference.Name(), index)) {
            index = tags.Add(-1, reference.ReferenceType(), reference.Name());
        }
    } else if (!tags.FindById(reference.EntityId(), reference.ReferenceType(), index)) {
        const xrchandle<KItem> entity =
            FindEntity(Model(), reference.ReferenceType(), reference.EntityId());
        UTF16String name = entity ? PROEUtil::EntityName(entity) : UTF16String();
        // Covers both an entity that was not found and one without a name. The reference still
        // gets its record and callout, labelled "?".
        if (name.empty()) {
            AssertOption::IsAssertEnabled();
            name = kUnknownDatumName;
        }
        index = tags.Add(reference.EntityId(), reference.ReferenceType(), name);
    }
    if (DatumTagRecord* record = tags.RecordAt(index)) {
        ConvertDatumTag(*record);
    }
}

// Makes the callout first, then the datum feature, the datum that targets it and the visual datum,
// as far as the flags ask for them. The callout's id is the owner under which the store files
// these objects.
void PROEAnnotationConverter::ConvertDatumTag(DatumTagRecord& record) {
    if (!record.calloutId.empty()) {
        return;
    }
    UTF8String localId;
    UTF16String unusedLabel;
    ScopeData().MakeAnnotationId(localId, unusedLabel, kDatumTagTypeCode, xstring());
    const UTF8String calloutId =
        ObjectIdUtil::ComposeTripleSegmentId(Part().Id(), localId, UTF8String());
    auto* callout = new PROEAnnotationCallout(calloutId, record.name, &ScopeData());
    // The part receives the callout before any PMI is built, so an error further down does not
    // leave it without an owner.
    Part().AddChild(callout);
    // Set before the flags are looked at, so the record counts as converted even when the pass
    // wants no PMI.
    record.calloutId = calloutId;
    if (!WantsSemantic() && !WantsVisual()) {
        return;
    }
    PmiStore& store = ScopeData().PmiStore();

    // The ids below are derived from the entity id, so a datum known by letter alone (-1) gets a
    // callout and possibly a visual datum, but no semantic one.
    if (WantsSemantic() && record.datumId.empty() && !record.name.empty() &&
        record.entityId != -1) {
        // The key has an empty path, as for a reference straight to the entity. A dimension or
        // tolerance that referred to it with an equal key has produced this same id.
        const UTF8String featureId =
            MakeShapeAspectId(PmiReferenceKey(record.entityId, std::vector<std::int32_t>()));
        if (store.QueryShapeAspect(featureId) != nullptr) {
            // The shape aspect a dimension or tolerance made for the entity
            // becomes the datum feature, where its owner holds it.
            store.PromoteToDatumFeature(featureId);
        } else {
            // Without an existing aspect the feature is filed under the datum's own callout.
            // Either way the id is in use before the datum below names it as its target.
            auto feature = std::make_unique<DatumFeature>();
            feature->SetId(featureId);
            store.Register(calloutId, std::move(feature));
        }
        auto datum = std::make_unique<Datum>();
        const UTF8String datumId = MakeDatumId(record.entityId, record.referenceType);
        datum->SetId(datumId);
        datum->SetDatumID(UTF8String(record.name));
        datum->SetTargetDatumFeatureId(featureId);
        // The id is noted only after the store took the datum, so a filled `datumId` stands for a
        // registered object.
        if (store.Register(calloutId, std::move(datum)) != nullptr) {
            record.datumId = datumId;
        }
    }

    // The visual datum needs just the label, so it is also made for records without an entity.
    if (WantsVisual() && !record.name.empty()) {
        auto visual = std::make_unique<VisualDatum>();
        auto item = std::make_unique<VisualGDTTextItem>();
        auto text = std::make_unique<PureTextElement>();
        text->SetText(record.name);
        item->AddGdtTextLine(text.release());
        visual->AddItem(item.release());
        store.AddVisual(calloutId, visual.release());
    }
}

} // namespace ZEF
