// The conversion of a model's bodies: settings made by the model, a
// converter made by the work session, the result of converting one body and
// the correspondences between the faces of the result and the model's face
// items.
//
// A conversion runs ConvertBody and then ends with EndConversion, or with
// AbortConversion when it is given up.
#pragma once

#include "granite/detail/iref.h"
#include "granite/items.h"
#include "granite/lists.h"

#include <cstdint>
#include <vector>

class KWModel;

// Which correspondences GetCorrespondences answers.
class GRANITE_API KCorrespondenceQuery : public xobject {
    GRANITE_CLASS(KCorrespondenceQuery)
public:
    void SetQueryCode(std::int32_t code);
    std::int32_t QueryCode() const;

private:
    friend class KConversionSettings;
    KCorrespondenceQuery() = default;
    std::int32_t m_code = 0;
};

// One correspondence: an item of the result and the numbers of the model
// items it came from.
class GRANITE_API KCorrespondence : public xobject {
    GRANITE_CLASS(KCorrespondence)
public:
    // Empty when the entry names no result item.
    xrchandle<KItem> GetResultItem() const;
    std::vector<std::int32_t> GetSourceIds() const;

private:
    friend class KConversionSettings;
    KCorrespondence() = default;
    granite::detail::iref<KItem> m_result;
    std::vector<std::int32_t> m_sourceIds;
};

class GRANITE_API KConversionSettings : public xobject {
    GRANITE_CLASS(KConversionSettings)
public:
    // Kind 1 is the only kind; empty when the "correspondenceQuery" none
    // switch is on.
    xrchandle<KCorrespondenceQuery> CreateCorrespondenceQuery(std::int32_t kind);
    // The correspondences of the last body converted under these settings
    // (KCorrespondence items, some empty); an empty list for a query of
    // another code than 214 or before a conversion.
    xrchandle<KList> GetCorrespondences(const xrchandle<KCorrespondenceQuery>& query);

private:
    friend class KConverter;
    friend class KWModel;
    KConversionSettings() = default;
    granite::detail::iref<KWModel> m_model;
    std::int32_t m_lastBody = -1; // description index of the last converted body
};

class GRANITE_API KConversionResult : public xobject {
    GRANITE_CLASS(KConversionResult)
public:
    bool Succeeded() const;
    // The bodies of the result (kind 0 is the only kind): a new list each call.
    xrchandle<KBodyList> GetBodies(std::int32_t kind) const;

private:
    friend class KConverter;
    KConversionResult() = default;
    bool m_succeeded = true;
    std::vector<granite::detail::iref<KBody>> m_bodies;
};

class GRANITE_API KConverter : public xobject {
    GRANITE_CLASS(KConverter)
public:
    // The result of converting one of the model's bodies as its description
    // says; empty when the description gives no result.
    xrchandle<KConversionResult> ConvertBody(const xrchandle<KBody>& body);
    void AbortConversion();
    void EndConversion();

private:
    friend class KWSession;
    KConverter() = default;
    granite::detail::iref<KConversionSettings> m_settings;
};
