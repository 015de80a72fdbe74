/*
 * Turns toolkit items into the data ids, source tags, change keys and custom attributes that the
 * host reads from a body. Ids are decimal texts, and the source tag tells their kinds apart. For
 * attributes, control climbs from a data object through its owners to the GrBodyData, takes the
 * wanted set from that body's snapshot, filters the item's attribute list by it and stores the
 * result in the body under the data id. The attribute and tolerance readers take GrToolkitMutex
 * themselves; the id makers take no lock.
 */
#include "brep/brep_util.h"
#include "brep/body_data.h"
#include "brep/toolkit_mutex.h"
#include "producer/change_key.h"
#include "producer/toolkit_codes.h"
#include "producer/units_strings.h"
#include "zef/changekey.h"
#include "zef/util.h"
#include "zef_proe/producer.h"

const char16_t* const kGrBodySourceTag = u"ZEF_BODY_FROM_PROE";
const char16_t* const kGrFaceSourceTag = u"ZEF_FACE_FROM_PROE";
const char16_t* const kGrEdgeSourceTag = u"ZEF_EDGE_FROM_PROE";
const char16_t* const kGrWireEdgeSourceTag = u"ZEF_WIRE_EDGE_FROM_PROE";
const char16_t* const kGrVertexSourceTag = u"ZEF_VERTEX_FROM_PROE";

using ZEF::NameValuePairSet;
using ZEF::StringUtil;
using ZEF::UTF16String;
using ZEF::UTF8String;

namespace ZEF {
namespace PROEUtil {

DataReturnCodeEnum MakeSubEntityDataId(UTF8String& id, UTF16String& sourceTag,
                                       const xrchandle<KItem>& item, int mode) {
    id.clear();
    sourceTag.clear();
    // A null item or a number of 0 or less skips the block, so the id stays empty and the result
    // is kDataNotAvailable. A face numbered 42 gives "42" with the face tag.
    if (item && item->GetId() > 0) {
        id = UTF8String(StringUtil::FromInt(item->GetId(), "%d"));
        if (KFace::cast(item)) {
            sourceTag = kGrFaceSourceTag;
        } else if (KEdge::cast(item)) {
            sourceTag = kGrEdgeSourceTag;
        } else if (KCurve::cast(item) && mode == 1) {
            // A wire edge is known by its owner entity's number, which replaces the curve's own
            // number set above. In mode 0 a curve falls to the last branch and is refused.
            xrchandle<KCurve> entity = KCurve::cast(item)->GetOwnerEntity();
            if (!entity)
                return kDataNotAvailable;
            id = UTF8String(StringUtil::FromInt(entity->GetEntityNumber(), "%d"));
            sourceTag = kGrWireEdgeSourceTag;
        } else {
            AssertOption::IsAssertEnabled();
            return kDataNotAvailable;
        }
    }
    return id.empty() ? kDataNotAvailable : kDataSuccess;
}

DataReturnCodeEnum MakeVertexDataId(UTF8String& id, UTF16String& sourceTag, std::uint32_t vertexId,
                                    int mode) {
    id.clear();
    sourceTag.clear();
    if (mode != 2) {
        AssertOption::IsAssertEnabled();
        return kDataNoObject;
    }
    sourceTag = kGrVertexSourceTag;
    id = UTF8String(StringUtil::FromUnsignedlong(vertexId, "%lu"));
    // Number 0 is refused although the id then reads "0" and the tag is set, so callers must go by
    // the return code.
    return !id.empty() && id != "0" ? kDataSuccess : kDataNoObject;
}

} // namespace PROEUtil
} // namespace ZEF

GrBodyData* GrFindOwningBody(const ZEF::IBaseData* data) {
    // The walk starts at the object itself, so passing a body returns that same body.
    for (const ZEF::IBaseData* at = data; at; at = at->Owner()) {
        if (auto* body = dynamic_cast<const GrBodyData*>(at))
            return const_cast<GrBodyData*>(body);
    }
    return nullptr;
}

void GrAppendBodyChangeKey(const ZEF::IBrep& body, const ZEF::IdSet& requested,
                           ZEF::SnapshotVersionEnum version, UTF8String& key) {
    // Each step adds to the same key and the hash comes last, so adding, dropping or reordering a
    // step changes the key of every body.
    ZEF::PROEChangeKey::AppendGeometry(&body, key, version);
    ZEF::PROEChangeKey::AppendSubEntityStyles(&body, key, version);
    ZEF::ChangeKeyUtil::dump_description(key, "SrcGeomType");
    ZEF::ChangeKeyUtil::Append(key, static_cast<std::int32_t>(body.SourceGeometryType()));
    ZEF::BodyDataChecksum(body.BodyData()).ToString(key, version);
    ZEF::PROEChangeKey::AppendExtensionData(&body, requested, key, version);
    ZEF::ChangeKeyUtil::ToSHA1(key);
}

void GrReadModelScalars(const xrchandle<KWModel>& model, double& angular, double& linear) {
    GrToolkitLock lock(GrToolkitMutex);
    // Without a model both outputs keep the values the caller gave them.
    if (!model)
        return;
    angular = model->GetAngularTolerance();
    linear = model->GetLinearTolerance();
}

namespace {

// The text of an attribute value; empty for a type that has none.
UTF8String ValueText(const xany& value) {
    switch (value.Type()) {
    case xany::kInt32:
        return UTF8String(StringUtil::FromInt(value.AsInt32(), "%d"));
    case xany::kBool:
        return UTF8String(StringUtil::FromInt(value.AsBool(), "%d"));
    case xany::kDouble: {
        // Attribute texts must not depend on the host's locale.
        ZEF::LocaleHelper classic("");
        // Fixed notation with 17 decimals: 0.5 becomes "0.50000000000000000". The locale object
        // must stay alive until this text is made.
        return UTF8String(StringUtil::FromDouble(value.AsDouble(), "%.17f"));
    }
    case xany::kText:
        return UTF8String(ZEF::PROEUtil::XStringToUTF16(XanyToXstring(value)));
    default:
        return UTF8String();
    }
}

} // namespace

void GrCollectCustomAttributes(const xrchandle<KList>& attributes,
                               const ZEF::PROECustomAttributeSet* wanted, NameValuePairSet& out,
                               std::int32_t category) {
    GrToolkitLock lock(GrToolkitMutex);
    if (!wanted || !attributes)
        return;
    const std::int32_t count = attributes->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        xrchandle<KGeneralAttribute> attribute =
            xrchandle_cast<KGeneralAttribute>(attributes->GetItem(i));
        if (!attribute)
            continue;
        xrchandle<KAttributeDescriptor> descriptor = attribute->Descriptor();
        if (!descriptor || descriptor->Category() != category)
            continue;
        const xstring name = attribute->Name();
        const char* narrow = name.getxstring_c().narrow;
        // A string without a narrow form has no name to look up.
        if (!narrow)
            continue;
        const UTF8String key(narrow);
        // Checked before the value is read, so unwanted attributes cost no conversion.
        if (!wanted->Find(key))
            continue;
        const UTF8String text = ValueText(attribute->Value());
        // An empty text means an unsupported type or an empty string; either way no pair is added.
        if (!text.empty())
            out.Add(key, text);
    }
}

const ZEF::PROECustomAttributeSet* GrWantedCustomAttributes(const ZEF::IBaseData* data) {
    const GrBodyData* body = GrFindOwningBody(data);
    return body ? body->Snapshot().wantedCustomAttributes.get() : nullptr;
}

void GrAttachSubEntityAttributes(const ZEF::IBaseData* data, const UTF8String& id,
                                 const xrchandle<KItem>& item) {
    // GrCollectCustomAttributes locks the same mutex again below, so GrToolkitMutex must allow
    // repeated locking by one thread.
    GrToolkitLock lock(GrToolkitMutex);
    GrBodyData* body = GrFindOwningBody(data);
    const ZEF::PROECustomAttributeSet* wanted = GrWantedCustomAttributes(data);
    if (!body || !wanted || !item || body->FindCustomAttributes(id, false))
        return;
    NameValuePairSet pairs;
    GrCollectCustomAttributes(item->AttributeList(ZEF::PROECodes::kGeneralAttributeList), wanted,
                              pairs, ZEF::PROECodes::kSubEntityAttributeCategory);
    // Only a non-empty result is stored. An item without wanted attributes therefore leaves no
    // entry, and its list is read again on the next call.
    if (!pairs.IsEmpty())
        body->AddCustomAttributes(id, pairs, false);
}
