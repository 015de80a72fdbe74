// Notes: one callout each, a simple note (one plain line) or a general note
// of simple notes, and the visual note with its text, leaders and text
// attributes.
#include "pmi/annotation_callout.h"
#include "pmi/annotation_converter.h"
#include "pmi/part_scope_data.h"
#include "pmi/pmi_store.h"
#include "pmi/pmi_text.h"

#include <memory>

namespace ZEF {

using namespace PMI3DAExtensionData;

namespace {

// The text items refer to the attributes by this id and the attributes object carries it, so both
// must use the same constant.
const char* const kTextAttributesId = "TextAttributes";
constexpr auto kAlignment = static_cast<TextAlignmentTypeEnum>(1);
constexpr auto kJustification = static_cast<TextJustificationTypeEnum>(1);
constexpr auto kLineWidth = static_cast<TextLineWidthTypeEnum>(1);

// The pointer is borrowed from the element and turns invalid once the element is deleted. Null
// means the line is not plain text.
const PureTextElement* PlainText(const std::unique_ptr<TextElementBase>& element) {
    return dynamic_cast<const PureTextElement*>(element.get());
}

// The text item's anchor and angle, and the leaders after it.
void PlaceText(VisualPMI& visual, VisualTextItem& item, const PmiReference& attachment,
               const std::vector<PmiReference>& references, double angle) {
    // Anchor and leaders need a real attachment, but the angle is applied either way.
    if (attachment.ReferenceType() == PmiReference::kAttachmentType) {
        item.SetLeftCenterAnchor(attachment.Position());
        AddLeaders(visual, attachment, references);
    }
    item.SetAngle(angle);
}

} // namespace

void PROEAnnotationConverter::ConvertNote(xrchandle<KDNote> note) {
    const xrchandle<KAnnotation> annotation = note;
    UTF8String localId;
    PROEAnnotationCallout* callout = CreateCallout(annotation, localId);
    const UTF8String calloutId = callout->Id();
    AnnotationIdToCalloutIdMap().emplace(localId, calloutId);
    // Done before the early return, so the callout has its plane even without PMI. The angle is
    // needed later for the visual text.
    const double angle = AnnotationPlane(note->GetAnnotationPlane(), *callout);
    if (!WantsSemantic() && !WantsVisual())
        return;
    PmiStore& store = ScopeData().PmiStore();

    PmiReference attachment;
    std::vector<PmiReference> references;
    CollectReferences(attachment, references, note->GetReferences());
    PmiElementSequence lines;
    NoteTextLines(lines, note->GetTextLines());
    // Both conditions count: one line with symbols is a general note, and so is a note with no
    // lines, which then has no items.
    const bool simple = lines.size() == 1 && PlainText(lines.front());

    if (WantsSemantic()) {
        const ShapeAspect* target = TargetShapeAspect(references, calloutId);
        if (simple) {
            auto made = std::make_unique<SimpleNote>();
            if (target)
                made->SetTargetId(target->Id());
            // The text is read here while the line still owns it; the visual part further down
            // releases the lines, so the semantic part must come first.
            made->SetValue(PlainText(lines.front())->Text());
            made->SetId(localId);
            store.Register(calloutId, std::move(made));
        } else {
            auto general = std::make_unique<GeneralNote>();
            for (const auto& line : lines) {
                auto part = std::make_unique<SimpleNote>();
                // A line that is not plain is still filed, with no value set, so that it keeps its
                // place among the items.
                if (const PureTextElement* text = PlainText(line))
                    part->SetValue(text->Text());
                // The part is moved away here, so only the returned pointer may be used
                // afterwards. Target and sub-item id are taken from it, and a refused part is left
                // out of the general note.
                SimpleNote* filed = store.Register(calloutId, std::move(part));
                if (!filed)
                    continue;
                if (target)
                    filed->SetTargetId(target->Id());
                general->AddItem(GeneralNoteSubItemId(filed));
            }
            general->SetId(localId);
            // Registered after its parts, whose ids it refers to. It alone carries the note's
            // local id, and the target is set on the parts.
            store.Register(calloutId, std::move(general));
        }
    }

    if (!WantsVisual()) {
        // No visual takes over the elements on this path, so they are deleted here.
        DeleteElements(lines);
        return;
    }
    std::unique_ptr<VisualPMI> visual;
    if (simple) {
        visual = std::make_unique<VisualSimpleNote>();
        auto item = std::make_unique<VisualSimpleNoteItem>();
        item->SetTextAttribuesId(kTextAttributesId);
        // The reference stays usable after the release because the visual now owns the item. The
        // item goes in first so that the leaders follow it.
        VisualSimpleNoteItem& text = *item;
        visual->AddItem(item.release());
        PlaceText(*visual, text, attachment, references, angle);
        text.SetTextLine(lines.front().release());
    } else {
        visual = std::make_unique<VisualGeneralNote>();
        auto item = std::make_unique<VisualGeneralNoteItem>();
        for (auto& line : lines)
            item->AddTextLine(line.release());
        item->SetTextAttribuesId(kTextAttributesId);
        VisualGeneralNoteItem& text = *item;
        visual->AddItem(item.release());
        PlaceText(*visual, text, attachment, references, angle);
    }
    // The elements were handed to the text item above, so this drops only emptied entries.
    lines.clear();
    visual->SetSemanticPMIId(localId);
    auto attributes = std::make_unique<TextAttributes>();
    attributes->SetTextAlignment(kAlignment);
    attributes->SetTextJustification(kJustification);
    attributes->SetTextLineWidthType(kLineWidth);
    attributes->SetId(kTextAttributesId);
    visual->AddItem(attributes.release());
    store.AddVisual(calloutId, visual.release());
}

} // namespace ZEF
