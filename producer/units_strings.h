// Toolkit strings and units turned into the host's, and the small records
// through which a part or an assembly hands its model to the builders.
#pragma once

#include "granite/granite.h"
#include "producer/toolkit_codes.h"
#include "zef/enums.h"
#include "zef/idset.h"
#include "zef/strings.h"

#include <cstdint>
#include <vector>

namespace ZEF {

// Names of the kinds of object, part of their ids.
extern const char* const kObjectTypeAssembly;       // "Assembly"
extern const char* const kObjectTypePart;           // "Part"
extern const char* const kObjectTypeSolid;          // "Solid"
extern const char* const kObjectTypeFamilyInstance; // "Family_Instance"
// Parameters that are never reported as custom properties.
extern const char16_t* const kExcludedParameterNames[3];

// The items of a part or an assembly that lie on hidden layers, with the
// model they belong to (see producer/model_items.h).
struct PROEComponentModelRecord {
    xrchandle<KWModel> model;
    // Ids of items on hidden layers, in the order found; an item on two
    // hidden layers is listed twice.
    std::vector<std::int32_t> hiddenItemIds;
    // The owning entities of curve items on hidden layers.
    std::vector<xrchandle<KCurve>> hiddenCurves;
    // The solids of hidden layers.
    std::vector<xrchandle<KBody>> hiddenSolids;
};

namespace PROEUtil {

// The wide text when it is not empty, else the narrow text read as UTF-8,
// else the empty text.
UTF16String XStringToUTF16(const xstring& text);

// The host's unit of the model's length and mass unit codes; 0 for an
// unknown code or no model.
UnitTypeEnum LengthUnitOfModel(const xrchandle<KWModel>& model);
UnitTypeEnum MassUnitOfModel(const xrchandle<KWModel>& model);

// The model's unit factor times 100; exactly 1.0 without a model.
double ModelScaleFactor(const xrchandle<KWModel>& model);

// Adds a non-empty id once.
void AddIdIfNotEmpty(IdSet& set, const UTF8String& id);

// What the wire-body builder needs of its owner.
struct WireBodyInputRecord {
    xrchandle<KWModel> model;
    PROEComponentModelRecord* componentRecord = nullptr;
    UTF8String ownerId;
    std::int32_t displayAngleUnit = 0;
    std::int32_t lengthUnit = 0;
};

// What the body builder needs of its owner.
struct BodyInputRecord {
    xrchandle<KWModel> model;
    PROEComponentModelRecord* componentRecord = nullptr;
    UTF8String ownerId;
    UTF16String ownerName;
    std::int32_t displayAngleUnit = 0;
    std::int32_t lengthUnit = 0;
};

// What the work-feature builder needs of its owner.
struct WorkFeatureInputRecord {
    xrchandle<KWModel> model;
    std::int32_t lengthUnit = 0;
    PROEComponentModelRecord* componentRecord = nullptr;
    UTF8String ownerId;
};

// Each record holds a counted reference of its own on the model; the last
// two take the handle they are given over.
WireBodyInputRecord MakeHandleIdRecord(const xrchandle<KWModel>& model,
                                       PROEComponentModelRecord* record, const UTF8String& ownerId,
                                       std::int32_t displayAngleUnit, std::int32_t lengthUnit);
BodyInputRecord MakeHandleIdNameRecord(const xrchandle<KWModel>& model,
                                       PROEComponentModelRecord* record, const UTF8String& ownerId,
                                       const UTF16String& ownerName, std::int32_t displayAngleUnit,
                                       std::int32_t lengthUnit);
WorkFeatureInputRecord MakeWorkFeatureRecord(xrchandle<KWModel> model, std::int32_t lengthUnit,
                                             PROEComponentModelRecord* record,
                                             const UTF8String& ownerId);
PROEComponentModelRecord MakeComponentModelRecord(xrchandle<KWModel> model);
// Releases every handle of the record and empties it.
void DestroyComponentModelRecord(PROEComponentModelRecord& record);

} // namespace PROEUtil
} // namespace ZEF
