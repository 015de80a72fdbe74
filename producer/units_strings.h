// Toolkit strings and units turned into the host's, and the small records
// through which a part or an assembly hands its model to the builders.
#pragma once

#include "granite/granite.h"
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
extern const char* const kPhysicalMaterialTypeId;   // the physical-material extension data
extern const char* const kBodyExtensionDataTypeId;  // the body's own extension data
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
// unknown code or no model. Both take the handle over: it is released and
// cleared before they return, so callers that keep their model pass a copy.
UnitTypeEnum LengthUnitOfModel(xrchandle<KWModel>& model);
UnitTypeEnum MassUnitOfModel(xrchandle<KWModel>& model);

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

// The model handles of the first two get a counted reference of their own;
// the work-feature record and the component model record take the caller's
// handle over (released and cleared in the caller).
WireBodyInputRecord MakeHandleIdRecord(const xrchandle<KWModel>& model,
                                       PROEComponentModelRecord* record, const UTF8String& ownerId,
                                       std::int32_t displayAngleUnit, std::int32_t lengthUnit);
BodyInputRecord MakeHandleIdNameRecord(const xrchandle<KWModel>& model,
                                       PROEComponentModelRecord* record, const UTF8String& ownerId,
                                       const UTF16String& ownerName, std::int32_t displayAngleUnit,
                                       std::int32_t lengthUnit);
WorkFeatureInputRecord MakeWorkFeatureRecord(xrchandle<KWModel>& model, std::int32_t lengthUnit,
                                             PROEComponentModelRecord* record,
                                             const UTF8String& ownerId);
PROEComponentModelRecord MakeComponentModelRecord(xrchandle<KWModel>& model);
// Releases every handle of the record and empties it.
void DestroyComponentModelRecord(PROEComponentModelRecord& record);

} // namespace PROEUtil
} // namespace ZEF
