#include "document/body_builders.h"
#include "brep/body_data.h"
#include "document/style.h"
#include "producer/hand_over.h"
#include "producer/pass_context.h"
#include "zef/geometry.h"
#include "zef/util.h"

namespace ZEF {
namespace PROEUtil {

bool BuildBodies(const BodyInputRecord&, std::vector<UTF8String>&, xrchandle<KAssembly>) {
    return false;
}

bool BuildWireBodies(const WireBodyInputRecord&, std::vector<UTF8String>&) {
    return false;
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
    AssertOption::IsAssertEnabled();
    PROEPassContext* pass = PROEPassContext::Running();
    if (!pass)
        return;
    SubEntityToStylesMap styles;
    const xrchandle<KBodyList> list = body.BodyList();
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
            RegisterSubEntityStyle(*pass, body.SourceItemOfFace(face),
                                   static_cast<std::uint32_t>(face->GetId()), styles);
        }
    }
    if (styles.SubEntityCount() > 0)
        body.AppendSubEntityStyles(styles);
}

} // namespace PROEUtil
} // namespace ZEF
