/*
 * Turns the body items of a model into GrBodyData objects and gives their faces the styles of
 * their colours. BuildBodies walks the item list; an item that passes the filter is made into a
 * body, captured, handed to the collector and only then styled and tested for the weldment flag.
 * The styling half finds each face's colour through the face's source item and gathers the style
 * ids in one map per body. The overloads without a pass argument fetch the running pass and
 * forward to those with one.
 */
#include "document/body_builders.h"
#include "brep/body_data.h"
#include "document/style.h"
#include "producer/geometry_frame.h"
#include "producer/hand_over.h"
#include "producer/model_items.h"
#include "producer/pass_context.h"
#include "zef/geometry.h"
#include "zef/util.h"

namespace ZEF {
namespace PROEUtil {

namespace {

// True when the assembly's owner entry of the item makes it a weldment's.
bool IsWeldmentItem(const xrchandle<KAssembly>& owner, const xrchandle<KBodyItem>& item) {
    // A part passes an empty owner, so its bodies are never marked as weldment bodies.
    if (!owner)
        return false;
    const xrchandle<KItemOwner> entry = owner->FindItemOwner(item);
    if (!entry)
        return false;
    const std::int32_t type = entry->GetOwnerType();
    // Both ends of the code range count as weldment owners.
    return type >= PROECodes::kWeldmentOwnerTypeFirst && type <= PROECodes::kWeldmentOwnerTypeLast;
}

} // namespace

bool BuildBodies(const BodyInputRecord& record, std::vector<UTF8String>& childIds,
                 xrchandle<KAssembly> owner) {
    PROEPassContext* pass = PROEPassContext::Running();
    // False here looks the same to the caller as a model without a body-item list; childIds is
    // untouched in both cases.
    if (!pass || !record.model || !record.componentRecord) {
        AssertOption::IsAssertEnabled();
        owner.release();
        return false;
    }
    xrchandle<KList> items = record.model->ModelBodyItemList();
    if (!items) {
        owner.release();
        return false;
    }
    const double scale = PROEGeometryFrame::ModelScale(record.model);
    const auto lengthUnit = static_cast<UnitTypeEnum>(record.lengthUnit);
    const auto displayAngleUnit = static_cast<UnitTypeEnum>(record.displayAngleUnit);
    const std::int32_t count = items->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const xrchandle<KBodyItem> item = xrchandle_cast<KBodyItem>(items->GetItem(i));
        if (!item)
            continue;
        const std::int32_t number = item->GetId();
        // A hidden item is still built, but marked invisible in the frame below, unless the filter
        // declines such items.
        const bool hidden = ContainsInt(record.componentRecord->hiddenItemIds, number);
        if (hidden && !pass->Wants(&FilterOptions::WantHiddenItemBodies))
            continue;
        const xrchandle<KBody> toolkitBody = item->GetBody();
        if (!toolkitBody)
            continue;
        const UTF8String text(StringUtil::FromInt(number, "%d"));
        const UTF8String id =
            ObjectIdUtil::ComposeTripleSegmentId(record.ownerId, text, UTF8String());
        UTF16String name = EntityName(xrchandle<KItem>(item));
        // Several unnamed items can end up with the same owner name; the item number goes into the
        // id, not into the name.
        if (name.empty())
            name = record.ownerName;
        auto made = std::make_unique<GrBodyData>(id, text, name, toolkitBody, record.model, false);
        made->Capture(pass->Snapshot());
        made->Frame().Set(lengthUnit, displayAngleUnit, !hidden, scale);
        // The unique_ptr is given away here, so made must not be used afterwards; the remaining
        // steps work through the returned pointer to the object the collector now owns.
        GrBodyData* body = HandOver(*pass, std::move(made));
        childIds.push_back(body->Id());
        BuildSubEntityStyles(*pass, *body);
        body->SetWeldment(IsWeldmentItem(owner, item));
    }
    items.release();
    owner.release();
    // True even when every item was skipped and no id was appended.
    return true;
}

bool RegisterSubEntityStyle(PROEPassContext& pass, const xrchandle<KItem>& item,
                            std::uint32_t number, SubEntityToStylesMap& map) {
    AssertOption::IsAssertEnabled();
    const xrchandle<KColorAttribute> colour = FindColorAttribute(item);
    if (!colour)
        return false;
    const UTF8String styleId = RegisterStyle(pass, colour, nullptr);
    // An id that names another kind of object leaves the face without style.
    if (!dynamic_cast<const PROEStyle*>(pass.Collector().QueryObject(styleId)))
        return true;
    const UTF8String key(StringUtil::FromUnsignedlong(number, "%lu"));
    if (key.empty())
        return false;
    IdSet styles;
    styles.AddWithUniquenessCheck(styleId);
    Util::CreateSubentityIdAttributeMap(key, styles, map);
    return true;
}

bool RegisterSubEntityStyle(const xrchandle<KItem>& item, std::uint32_t number,
                            SubEntityToStylesMap& map) {
    PROEPassContext* pass = PROEPassContext::Running();
    if (!pass) {
        AssertOption::IsAssertEnabled();
        return false;
    }
    return RegisterSubEntityStyle(*pass, item, number, map);
}

void BuildSubEntityStyles(GrBodyData& body) {
    PROEPassContext* pass = PROEPassContext::Running();
    if (!pass) {
        AssertOption::IsAssertEnabled();
        return;
    }
    BuildSubEntityStyles(*pass, body);
}

void BuildSubEntityStyles(PROEPassContext& pass, GrBodyData& body) {
    AssertOption::IsAssertEnabled();
    SubEntityToStylesMap styles;
    const xrchandle<KBodyList> list = body.BodyList();
    // A missing list counts as zero entries, so the body simply gets no styles.
    const std::int32_t entries = list ? list->GetCount() : 0;
    for (std::int32_t i = 0; i < entries; ++i) {
        const xrchandle<KBody> entry = list->GetItem(i);
        if (!entry) {
            AssertOption::IsAssertEnabled();
            continue;
        }
        const xrchandle<KList> faces = body.LookupItem(entry);
        const std::int32_t count = faces ? faces->GetCount() : 0;
        for (std::int32_t j = 0; j < count; ++j) {
            const xrchandle<KFace> face = xrchandle_cast<KFace>(faces->GetItem(j));
            if (!face) {
                AssertOption::IsAssertEnabled();
                continue;
            }
            // The colour comes from the source item, but the key from the face itself: face 42 is
            // entered under "42", and an id of -1 would wrap to "4294967295". The result is
            // ignored because an uncoloured face just adds no entry.
            RegisterSubEntityStyle(pass, body.SourceItemOfFace(face),
                                   static_cast<std::uint32_t>(face->GetId()), styles);
        }
    }
    if (styles.SubEntityCount() > 0)
        body.AppendSubEntityStyles(styles);
}

} // namespace PROEUtil
} // namespace ZEF
