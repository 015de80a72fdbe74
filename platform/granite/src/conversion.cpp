// The solid body, tolerances and face items of a model, and the conversion
// of its bodies: settings, converter, result and correspondences.
#include "builder.h"
#include "rtti.h"
#include "state.h"

// Serves a model's solid body, faces, edges and tolerances, and plays back body conversions whose
// outcomes are read from the model description instead of being computed. A model makes the
// settings, the session makes a converter from them, and the converter turns a body into a result.
// The settings are the shared state: converting a body stores its description index there, and the
// correspondence lookup reads that index afterwards. Converters that share one settings object
// therefore share the last converted body, so correspondences have to be fetched before the next
// conversion replaces it.
GRANITE_DEFINE_CLASS(KFace, KItem)
GRANITE_DEFINE_CLASS(KEdge, KItem)
GRANITE_DEFINE_CLASS(KCorrespondenceQuery, xobject)
GRANITE_DEFINE_CLASS(KCorrespondence, xobject)
GRANITE_DEFINE_CLASS(KConversionSettings, xobject)
GRANITE_DEFINE_CLASS(KConversionResult, xobject)
GRANITE_DEFINE_CLASS(KConverter, xobject)

using granite::detail::Builder;
using granite::detail::Call;
using granite::detail::iref;
using granite::detail::logObject;

namespace {

// The correspondence query code under which face correspondences are given.
constexpr std::int32_t kFaceCorrespondenceCode = 214;

std::string number(std::int32_t n) {
    return std::to_string(n);
}

} // namespace

// ---- Bodies and the model ---------------------------------------------------

bool KBody::BodyFlagQuery() const {
    GRANITE_QUERY("BodyFlagQuery");
    return m_flag;
}

xrchandle<KList> KBody::GetFaceContainer() const {
    GRANITE_QUERY("GetFaceContainer");
    // The session state can make this answer null, whatever faces the body holds.
    if (granite::detail::state().isNone(gstub::None::FaceContainer)) {
        return {};
    }
    return m_faces.handle();
}

xrchandle<KBody> KWModel::ModelSolidBody() const {
    GRANITE_QUERY("ModelSolidBody");
    return items().solidBody.handle();
}

xrchandle<KFace> KWModel::GetFaceItemById(std::int32_t id) const {
    GRANITE_QUERY("GetFaceItemById");
    const auto& faces = items().faceItems;
    const auto it = faces.find(id);
    // An unknown id gives a null handle; find leaves the map as it was.
    return it == faces.end() ? xrchandle<KFace>() : it->second.handle();
}

xrchandle<KEdge> KWModel::GetEdgeItemById(std::int32_t id) const {
    GRANITE_QUERY("GetEdgeItemById");
    const auto& edges = items().edgeItems;
    const auto it = edges.find(id);
    return it == edges.end() ? xrchandle<KEdge>() : it->second.handle();
}

// Read straight from the description, so unlike the item lookups it does not go through items().
double KWModel::GetAngularTolerance() const {
    GRANITE_QUERY("GetAngularTolerance");
    return m_desc->angularTolerance;
}

double KWModel::GetLinearTolerance() const {
    GRANITE_QUERY("GetLinearTolerance");
    return m_desc->linearTolerance;
}

xrchandle<KConversionSettings>
KWModel::CreateConversionSettings(std::int32_t kind, const xrchandle<KConversionSettings>& from) {
    Call call("CreateConversionSettings", this);
    call.log([&] { return number(kind) + "," + logObject(from.get()); }).check();
    if (kind != 0) {
        return {};
    }
    iref<KConversionSettings> settings(Builder::create<KConversionSettings>());
    // ConvertBody and GetCorrespondences both reach the description through this reference.
    settings->m_model = iref<KWModel>(this);
    return settings.handle();
}

xrchandle<KConverter> KWSession::CreateConverter(const xrchandle<KConversionSettings>& settings) {
    Call call("CreateConverter", this);
    call.log([&] { return logObject(settings.get()); }).check();
    // ConvertBody dereferences the settings without a test, so a converter must not be made
    // without them.
    if (!settings) {
        return {};
    }
    iref<KConverter> converter(Builder::create<KConverter>());
    converter->m_settings = iref<KConversionSettings>(settings.get());
    return converter.handle();
}

// ---- The conversion ---------------------------------------------------------

void KCorrespondenceQuery::SetQueryCode(std::int32_t code) {
    Call call("SetQueryCode", this);
    call.log([&] { return number(code); }).check();
    m_code = code;
}

std::int32_t KCorrespondenceQuery::QueryCode() const {
    GRANITE_QUERY("QueryCode");
    return m_code;
}

xrchandle<KItem> KCorrespondence::GetResultItem() const {
    GRANITE_QUERY("GetResultItem");
    return m_result.handle();
}

std::vector<std::int32_t> KCorrespondence::GetSourceIds() const {
    GRANITE_QUERY("GetSourceIds");
    return m_sourceIds;
}

xrchandle<KCorrespondenceQuery> KConversionSettings::CreateCorrespondenceQuery(std::int32_t kind) {
    Call call("CreateCorrespondenceQuery", this);
    call.log([&] { return number(kind); }).check();
    // Query kind 1 is the one supported. The code is a separate value, which the caller sets with
    // SetQueryCode before passing the query on.
    if (kind != 1 || granite::detail::state().isNone(gstub::None::CorrespondenceQuery)) {
        return {};
    }
    return iref<KCorrespondenceQuery>(Builder::create<KCorrespondenceQuery>()).handle();
}

xrchandle<KList>
KConversionSettings::GetCorrespondences(const xrchandle<KCorrespondenceQuery>& query) {
    Call call("GetCorrespondences", this);
    call.log([&] { return logObject(query.get()); }).check();
    std::vector<iref<xobject>> entries;
    // A negative index must stop here, because the cast to std::size_t would turn it into a huge
    // subscript. A null query, another code or a negative index gives an empty list, not a null
    // handle.
    if (query && query->m_code == kFaceCorrespondenceCode && m_lastBody >= 0) {
        const auto& desc = m_model->m_desc->bodies[static_cast<std::size_t>(m_lastBody)];
        for (const granite::detail::CorrespondenceDesc& cd : desc.conversion.correspondences) {
            if (cd.null) {
                // A null entry keeps its place: descriptions of a face, a null and an item give
                // three entries, the second one null.
                entries.emplace_back();
                continue;
            }
            iref<KCorrespondence> entry(Builder::create<KCorrespondence>());
            if (cd.result == granite::detail::CorrespondenceDesc::Result::Face) {
                // Made from the id alone, without a lookup in the model's faceItems, so match it
                // to a model face by id, not by pointer.
                entry->m_result = iref<KItem>(Builder::newFace(cd.id).get());
            } else if (cd.result == granite::detail::CorrespondenceDesc::Result::Item) {
                entry->m_result = Builder::newItem(cd.id, 0);
            }
            entry->m_sourceIds = cd.sourceIds;
            entries.emplace_back(entry.get());
        }
    }
    return iref<KList>(Builder::newList(std::move(entries))).handle();
}

bool KConversionResult::Succeeded() const {
    GRANITE_QUERY("Succeeded");
    return m_succeeded;
}

xrchandle<KBodyList> KConversionResult::GetBodies(std::int32_t kind) const {
    Call call("GetBodies", this);
    call.log([&] { return number(kind); }).check();
    xrchandle<KBodyList> list = KBodyList::create();
    // Other kinds get an empty list, not null.
    if (kind == 0) {
        for (const iref<KBody>& body : m_bodies) {
            list->AppendBody(body.handle());
        }
    }
    return list;
}

xrchandle<KConversionResult> KConverter::ConvertBody(const xrchandle<KBody>& body) {
    Call call("ConvertBody", this);
    call.log([&] { return logObject(body.get()); }).check();
    KConversionSettings& settings = *m_settings.get();
    const KWModel& model = *settings.m_model.get();
    const granite::detail::ModelItems& items = model.items();
    // Only the model's own bodies convert.
    if (!body || body->m_descIndex < 0 || items.bodies.count(body->m_id) == 0 ||
        items.bodies.at(body->m_id).get() != body.get()) {
        // Equal ids are not enough: the handle must point to the very object the model holds. A
        // refused body leaves m_lastBody as it was, so after body 2 converts and a foreign one is
        // refused, correspondences are still those of body 2.
        return {};
    }
    // Set before the result is looked at, so correspondences can be read even when the conversion
    // returns null.
    settings.m_lastBody = body->m_descIndex;
    const granite::detail::ConversionDesc& desc =
        model.m_desc->bodies[static_cast<std::size_t>(body->m_descIndex)].conversion;
    if (!desc.hasResult) {
        return {};
    }
    iref<KConversionResult> result(Builder::create<KConversionResult>());
    result->m_succeeded = desc.succeeded;
    // Without described bodies the source body itself is the result. A description that has bodies
    // but lists no ids gives a result with none.
    if (!desc.hasBodies) {
        result->m_bodies.emplace_back(body.get());
    }
    for (std::int32_t id : desc.bodies) {
        // Ids resolve to the model's own body objects, in description order; at() throws
        // std::out_of_range for an id the model lacks.
        result->m_bodies.push_back(items.bodies.at(id));
    }
    return result.handle();
}

void KConverter::AbortConversion() {
    Call call("AbortConversion", this);
    call.log([] { return std::string(); }).check();
}

// Leaves m_lastBody alone, so correspondences stay readable after the conversion has ended.
void KConverter::EndConversion() {
    Call call("EndConversion", this);
    call.log([] { return std::string(); }).check();
}
