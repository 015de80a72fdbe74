/*
 * Turns toolkit strings, unit codes and ids into host values, and fills the records that carry a
 * model to the builders. The conversions keep no state and answer a missing model or an unknown
 * code with a fixed fallback instead of failing. The records share one PROEComponentModelRecord by
 * plain pointer, so it must outlive their use of it, while each holds its own handle on the model.
 */
#include "producer/units_strings.h"
#include "producer/toolkit_codes.h"

namespace ZEF {

const char* const kObjectTypeAssembly = "Assembly";
const char* const kObjectTypePart = "Part";
const char* const kObjectTypeSolid = "Solid";
const char* const kObjectTypeFamilyInstance = "Family_Instance";
const char16_t* const kExcludedParameterNames[3] = {u"Pro/E Layer Compatibility",
                                                    u"PTC_COMMON_NAME", u"PTC_VAL_IMP_PART_STATUS"};

namespace PROEUtil {

namespace {
// Passed only to the emptiness tests below; the conversions get the bare pointer, so this is not a
// length to which text is cut.
constexpr std::size_t kLongestExamined = 10000;
} // namespace

UTF16String XStringToUTF16(const xstring& text) {
    if (text.IsNull() || text.IsEmpty())
        return UTF16String();
    const xstring_c plain = text.getxstring_c();
    if (plain.valid == 0)
        return UTF16String();
    // An empty wide text must fall through, not return, so that the narrow one gets its turn.
    if (plain.wide && SafeString::wcslen_sf(plain.wide, kLongestExamined) != 0)
        return UTF16String(plain.wide);
    if (plain.narrow && SafeString::strlen_sf(plain.narrow, kLongestExamined) != 0)
        return UTF16String(UTF8String(plain.narrow));
    return UTF16String();
}

UnitTypeEnum LengthUnitOfModel(const xrchandle<KWModel>& model) {
    // Indexed by the toolkit's code: 3 gives 33, while 7, a unit the toolkit does not name, fails
    // the range check and gives kUnitUnknown.
    static const std::int32_t kLength[PROECodes::kLengthUnitCodeCount] = {15, 14, 13, 33,
                                                                          11, 28, 31};
    if (!model)
        return kUnitUnknown;
    const std::uint32_t code = model->LengthUnitCode();
    return code < PROECodes::kLengthUnitCodeCount ? static_cast<UnitTypeEnum>(kLength[code])
                                                  : kUnitUnknown;
}

UnitTypeEnum MassUnitOfModel(const xrchandle<KWModel>& model) {
    // Codes 2 and 5 share the host unit 39, so the code cannot be recovered from the result.
    static const std::int32_t kMass[PROECodes::kMassUnitCodeCount] = {37, 38, 39, 41, 40, 39};
    if (!model)
        return kUnitUnknown;
    const std::uint32_t code = model->MassUnitCode();
    return code < PROECodes::kMassUnitCodeCount ? static_cast<UnitTypeEnum>(kMass[code])
                                                : kUnitUnknown;
}

// A unit factor of 0.0254 gives 2.54. The fallback of 1.0 leaves values unchanged when multiplied.
double ModelScaleFactor(const xrchandle<KWModel>& model) {
    return model ? model->UnitFactor() * 100.0 : 1.0;
}

void AddIdIfNotEmpty(IdSet& set, const UTF8String& id) {
    if (!id.empty())
        set.AddWithUniquenessCheck(id);
}

WireBodyInputRecord MakeHandleIdRecord(const xrchandle<KWModel>& model,
                                       PROEComponentModelRecord* record, const UTF8String& ownerId,
                                       std::int32_t displayAngleUnit, std::int32_t lengthUnit) {
    // Filled by position, so this order must follow the struct's fields; the two units have the
    // same type, and swapping them would still compile.
    return WireBodyInputRecord{model, record, ownerId, displayAngleUnit, lengthUnit};
}

BodyInputRecord MakeHandleIdNameRecord(const xrchandle<KWModel>& model,
                                       PROEComponentModelRecord* record, const UTF8String& ownerId,
                                       const UTF16String& ownerName, std::int32_t displayAngleUnit,
                                       std::int32_t lengthUnit) {
    return BodyInputRecord{model, record, ownerId, ownerName, displayAngleUnit, lengthUnit};
}

WorkFeatureInputRecord MakeWorkFeatureRecord(xrchandle<KWModel> model, std::int32_t lengthUnit,
                                             PROEComponentModelRecord* record,
                                             const UTF8String& ownerId) {
    WorkFeatureInputRecord r;
    r.model = std::move(model);
    r.lengthUnit = lengthUnit;
    r.componentRecord = record;
    r.ownerId = ownerId;
    return r;
}

PROEComponentModelRecord MakeComponentModelRecord(xrchandle<KWModel> model) {
    PROEComponentModelRecord r;
    r.model = std::move(model);
    return r;
}

void DestroyComponentModelRecord(PROEComponentModelRecord& record) {
    // The items' handles go before the handle of the model they belong to.
    record.hiddenSolids.clear();
    record.hiddenCurves.clear();
    record.hiddenItemIds.clear();
    record.model.release();
}

} // namespace PROEUtil
} // namespace ZEF
