/*
 * Builds wire bodies from a model's curve items. BuildWireBodies fetches the curve list and has
 * CollectCurves rebuild it, with SplitComposite turning composites into member curves through the
 * model editor; it then makes one body per remaining curve that the filter lets through. The split
 * passes its results on through three places: the rebuilt list, the map of local ids and the
 * hidden item ids of the component record. The body loop reads all three, so collecting has to be
 * finished before it starts. Colours are copied to the member curves during the split and
 * registered as styles once a body has been handed over.
 */
#include "document/wire_builders.h"
#include "brep/wire_body_data.h"
#include "document/body_builders.h"
#include "document/style.h"
#include "producer/hand_over.h"
#include "producer/model_items.h"
#include "producer/pass_context.h"
#include "producer/toolkit_codes.h"
#include "zef/options.h"
#include "zef/util.h"

#include <memory>

namespace ZEF {
namespace PROEUtil {

namespace Codes = PROECodes;

namespace {

// The model editor, open for as long as it lives: closed on every way out.
// Close closes it and lets a toolkit error of the closing pass; the editor
// is then still open. When a toolkit error leaves the scope with the editor
// open, it is closed all the same and an error of that closing is
// released, so that the first error passes.
class OpenEditor {
public:
    // Takes over the editor handle, which may be empty, but holds the session by reference, so the
    // session must outlive this object.
    OpenEditor(KWSession& session, xrchandle<KModelEditor> editor)
        : session_(session), editor_(std::move(editor)) {}
    // Two copies would both try to close the same editor.
    OpenEditor(const OpenEditor&) = delete;
    OpenEditor& operator=(const OpenEditor&) = delete;
    ~OpenEditor() {
        // The handle is empty when no editor was opened or when Close has already succeeded.
        if (!editor_)
            return;
        // Destructors are noexcept by default, so an error escaping from here would end the
        // program, even while another error is already on its way to the caller.
        try {
            session_.CloseModelEditor(editor_);
        } catch (xthrowable* error) {
            xrcunirelease(error);
        }
    }
    const xrchandle<KModelEditor>& operator->() const { return editor_; }
    explicit operator bool() const { return bool(editor_); }
    void Close() {
        session_.CloseModelEditor(editor_);
        // The handle is given up only after closing has succeeded. If closing throws, this line is
        // skipped and the destructor tries once more.
        editor_.release();
    }

private:
    KWSession& session_;
    xrchandle<KModelEditor> editor_;
};

// The local id of a member: the composite's id, and for every member but
// the first "_" and the member's index.
UTF8String MemberLocalId(std::int32_t composite, std::int32_t index) {
    // For composite 42, index 0 gives "42" and index 2 gives "42_2".
    UTF8String id(StringUtil::FromInt(composite, "%d"));
    if (index != 0) {
        id += "_";
        id += UTF8String(StringUtil::FromInt(index, "%d"));
    }
    return id;
}

// Appends one new curve item per member of the composite curve item to
// `into`, in member order.
void SplitComposite(const WireBodyInputRecord& record, KWSession& session,
                    const xrchandle<KCurve>& item, const xrchandle<KCurve>& entity,
                    KCurveList& into, MemberIdMap& memberIds, std::int32_t& counter) {
    const std::int32_t composite = item->GetId();
    PROEComponentModelRecord* models = record.componentRecord;
    // Looked up once for the composite; the result applies to all its members.
    const bool hidden = models && ContainsInt(models->hiddenItemIds, composite);
    const xrchandle<KCompositeCurve> curve = xrchandle_cast<KCompositeCurve>(entity);
    const xrchandle<KList> members = curve ? curve->GetMembers() : xrchandle<KList>();
    // Returning before the editor is opened means that a composite without members, or an entity
    // that is no composite, costs no editing session.
    if (!members)
        return;
    const xrchandle<KColorAttribute> colour = FindColorAttribute(item);

    OpenEditor editor(session, session.OpenModelEditor(record.model->ModelEditTarget(
                                   Codes::kCurveEditKind, xrchandle<xobject>())));
    const std::int32_t count = members->GetCount();
    for (std::int32_t j = 0; j < count; ++j) {
        xrchandle<KEditorAttribute> attribute =
            editor ? editor->EditorAttributeFactory(Codes::kEditorAttributeArgument)
                   : xrchandle<KEditorAttribute>();
        if (attribute) {
            attribute->SetAttributeCode(Codes::kMemberCurveAttributeCode);
            // Numbers the member across the whole collecting run, not within its composite: if the
            // first composite has three members they get 0, 1 and 2, and the next composite starts
            // at 3.
            attribute->SetAttributeValue(Codes::kMemberCurveValueIndex, counter);
        }
        // Counted before the curve is made, so a member that yields no curve still uses up its
        // number.
        ++counter;
        const xrchandle<KCurve> made =
            editor ? editor->EditorCreateCurve(attribute, members->GetItem(j))
                   : xrchandle<KCurve>();
        // An empty member, or an editor the toolkit did not give, makes no
        // curve.
        if (!made) {
            AssertOption::IsAssertEnabled();
            continue;
        }
        const std::int32_t id = made->GetId();
        // The toolkit gives the new curve an id of its own; the map leads from it back to the
        // composite. If member 1 of composite 42 becomes curve 101, the entry is 101 to "42_1".
        // The index is the position in the member list, so a failed member leaves a gap and does
        // not shift the later ids.
        memberIds.emplace(id, MemberLocalId(composite, j));
        // The record is const, but the component record behind its pointer is not. BuildWireBodies
        // later tests the new curve's id against this same list.
        if (hidden)
            models->hiddenItemIds.push_back(id);
        if (colour)
            CopyCurveColor(session, made, colour, record.model);
        into.AppendCurve(made);
    }
    // Closing explicitly on the normal path lets a closing error reach the caller; the destructor
    // would swallow it.
    if (editor)
        editor.Close();
}

} // namespace

void CollectCurves(const WireBodyInputRecord& record, xrchandle<KList>& list,
                   MemberIdMap& memberIds) {
    // Collected separately and assigned at the end, so a toolkit error during the walk leaves the
    // caller's list as it was.
    xrchandle<KCurveList> rebuilt = KCurveList::create();
    // `work` is a plain pointer obtained from this handle, so the handle is kept in scope for as
    // long as `work` is used.
    const xrchandle<KSession> session = KGetSession();
    KWSession* work = KWSession::cast(session);
    if (!KWModel::cast(record.model)) {
        AssertOption::IsAssertEnabled();
        return;
    }
    // Shared by all composites of this call, which keeps the member numbers running on from one to
    // the next.
    std::int32_t counter = 0;
    const std::int32_t count = list ? list->GetCount() : 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const xrchandle<KCurve> item = xrchandle_cast<KCurve>(list->GetItem(i));
        if (!item || item->CurveItemStatus() != Codes::kCurveItemStatusInUse)
            continue;
        const xrchandle<KCurve> entity = item->GetOwnerEntity();
        if (!entity)
            continue;
        if (entity->GetCurveType() != Codes::kCurveTypeComposite) {
            // The curve item itself is kept, not its owner entity, which serves here just to tell
            // the curve type.
            rebuilt->AppendCurve(item);
            continue;
        }
        // Splitting needs the work session's editor; without one the
        // composite is left out.
        if (!work) {
            AssertOption::IsAssertEnabled();
            continue;
        }
        SplitComposite(record, *work, item, entity, *rebuilt, memberIds, counter);
    }
    if (rebuilt != list)
        list = std::move(rebuilt);
}

void CopyCurveColor(const xrchandle<KCurve>& curve, const xrchandle<KColorAttribute>& colour,
                    const xrchandle<KWModel>& model) {
    const xrchandle<KSession> session = KGetSession();
    KWSession* work = KWSession::cast(session);
    if (!work) {
        AssertOption::IsAssertEnabled();
        return;
    }
    CopyCurveColor(*work, curve, colour, model);
}

// Creates a colour attribute for the curve's owner, attaches it and then fills it from `colour`.
// The base colour and the highlight are copied independently, each with the scalars that belong to
// its block; a part that `colour` lacks is not set on the new attribute.
void CopyCurveColor(KWSession& session, const xrchandle<KCurve>& curve,
                    const xrchandle<KColorAttribute>& colour, const xrchandle<KWModel>& model) {
    if (!colour) {
        AssertOption::IsAssertEnabled();
        return;
    }
    const xrchandle<KItem> item = xrchandle_cast<KItem>(curve);
    const xrchandle<KAttributeOwner> owner =
        session.AttributeOwnerFor(item, Codes::kAttributeOwnerReserved);
    const xrchandle<KColorAttribute> attribute = session.NewColorAttribute(owner);
    if (!attribute) {
        AssertOption::IsAssertEnabled();
        return;
    }
    attribute->AttachToOwner(owner);
    if (const xrchandle<KColorRGB> rgb = colour->ColorAttrColor()) {
        // A new RGB object is created from the three components, so the two attributes do not
        // share one.
        attribute->SetColorAttrColor(KCreateColorRGB(rgb->Red(), rgb->Green(), rgb->Blue()));
        attribute->SetColorAttrAmbient(colour->ColorAttrAmbient());
        attribute->SetColorAttrDiffuse(colour->ColorAttrDiffuse());
        attribute->SetColorAttrSpecular(colour->ColorAttrSpecular());
        attribute->SetColorAttrShininess(colour->ColorAttrShininess());
        attribute->SetColorAttrTransparency(colour->ColorAttrTransparency());
    }
    if (const xrchandle<KColorRGB> highlight = colour->ColorAttrHighlight()) {
        attribute->SetColorAttrHighlight(
            KCreateColorRGB(highlight->Red(), highlight->Green(), highlight->Blue()));
        attribute->SetColorAttrExtraScalar(colour->ColorAttrExtraScalar());
        if (model)
            model->AddModelAttribute(xrchandle_cast<KAttribute>(attribute));
    }
}

// Answers false when there is no model, no curve list or no running pass. True means that the list
// was walked, even if no body came out of it. Ids are appended to `childIds` in list order.
bool BuildWireBodies(const WireBodyInputRecord& record, std::vector<UTF8String>& childIds) {
    if (!record.model)
        return false;
    xrchandle<KList> list = record.model->ModelCurveList();
    if (!list)
        return false;
    PROEPassContext* pass = PROEPassContext::Running();
    if (!pass) {
        AssertOption::IsAssertEnabled();
        return false;
    }
    const double scale = PROEGeometryFrame::ModelScale(record.model);
    MemberIdMap memberIds;
    // Must precede the loop: it may replace `list`, and it fills the map and the hidden ids that
    // the loop consults.
    CollectCurves(record, list, memberIds);

    const std::int32_t count = list->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const xrchandle<KCurve> item = xrchandle_cast<KCurve>(list->GetItem(i));
        if (!item)
            continue;
        const std::int32_t number = item->GetId();
        const PROEComponentModelRecord* models = record.componentRecord;
        // A curve is hidden either through its item id, as split members of a hidden composite
        // are, or through its owner entity in the record's second list.
        const bool hidden = models && (ContainsInt(models->hiddenItemIds, number) ||
                                       ContainsHandleInSecondList(*models, item->GetOwnerEntity()));
        // A hidden curve that passes the filter still becomes a body, and its frame is marked as
        // not visible below.
        if (hidden && !pass->Wants(&FilterOptions::WantHiddenWireBodies))
            continue;
        const auto entry = memberIds.find(number);
        // Split members use the id from the map, so they are named after their composite; other
        // curves use their own item id as text.
        const UTF8String localId = entry != memberIds.end()
                                       ? entry->second
                                       : UTF8String(StringUtil::FromInt(number, "%d"));
        const UTF8String id =
            ObjectIdUtil::ComposeTripleSegmentId(record.ownerId, localId, UTF8String());
        auto body = std::make_unique<GrWireBodyData>(id, EntityName(item), item, record, localId);
        // Capture and the frame settings are completed while the body is still owned here, before
        // it is handed over.
        body->Capture(pass->Snapshot());
        body->Frame().Set(static_cast<UnitTypeEnum>(record.lengthUnit),
                          static_cast<UnitTypeEnum>(record.displayAngleUnit), !hidden, scale);
        // `body` is empty after the move; from here on the object is reached through the returned
        // pointer.
        GrWireBodyData* made = HandOver(*pass, std::move(body));
        childIds.push_back(made->Id());
        if (const xrchandle<KColorAttribute> colour = FindColorAttribute(item)) {
            // A fresh set for each body, so that it receives its own style id and none from
            // earlier curves.
            IdSet styles;
            RegisterStyle(*pass, colour, &styles);
            made->SetStyles(styles);
        }
    }
    return true;
}

} // namespace PROEUtil
} // namespace ZEF
