// The numbers of the toolkit and the host that the producer acts on, each
// named once: unit codes, item, attribute and component kinds, layer states,
// query codes, and the extension-data type ids. The host's own enumerations
// (DataReturnCodeEnum, SnapshotVersionEnum, FileErrorCodeEnum) are used where
// the host has them. New codes belong here, not in a source file.
#pragma once

#include "zef/enums.h"

#include <cstdint>

namespace ZEF {

// Extension-data type ids, as the host writes them.
inline constexpr const char kPhysicalMaterialTypeId[] = "66A95D96-E267-4B3C-940D-EFC0B536759F";
// The body's custom attributes (ProeCustomAttributeExtensionData).
inline constexpr const char kBodyExtensionDataTypeId[] = "afabf511-a21d-40b4-8dfe-91f8ba18513d";
inline constexpr const char kWeldmentTypeId[] = "D98D7568-BECE-4FA7-8436-753192DD086B";
inline constexpr const char kFaceDeltaTypeId[] = "DF592103-ECD0-4312-A2CC-2E527358641E";

namespace PROECodes {

// ---- units
// The length-unit code of models in a unit the toolkit does not name: their
// unit factor reaches the host as a scaling transform (bodies, meshes, work
// features) and scales an assembly's translations.
constexpr std::uint32_t kLengthUnitCodeOther = 7;
// The length-unit codes (0 to 6) and mass-unit codes (0 to 5) the unit maps know.
constexpr std::uint32_t kLengthUnitCodeCount = 7;
constexpr std::uint32_t kMassUnitCodeCount = 6;
// The host's length unit of a geometry object whose builder sets none.
constexpr UnitTypeEnum kDefaultGeometryLengthUnit = static_cast<UnitTypeEnum>(11);

// ---- item kinds (ItemKindQuery, ItemKindFilter)
// A layer item that stands for an owner whose geometry items count.
constexpr std::int32_t kItemKindOwner = 0;
constexpr std::int32_t kItemKindCurve = 3;
// Item types of derivation entries (GetItemType) whose items are walked:
// faces are looked up by number with GetFaceItemById, edges with
// GetEdgeItemById.
constexpr std::int32_t kItemTypeFace = 1;
constexpr std::int32_t kItemTypeEdge = 2;
// The kinds of an owner's geometry items, in the order they are collected.
inline constexpr std::int32_t kOwnerGeometryItemKinds[] = {7, 11, 5, 3, 4, 12};
// The kinds of layer items that are recorded as hidden items themselves: the
// geometry kinds and 9, which an owner's geometry does not include.
inline constexpr std::int32_t kHiddenLayerItemKinds[] = {3, 4, 5, 7, 9, 11, 12};

// ---- attribute lists (AttributeList) and categories of general attributes
constexpr std::int32_t kColorAttributeList = 1;
// General attributes: the model's parameters and the custom attributes.
constexpr std::int32_t kGeneralAttributeList = 2;
constexpr std::int32_t kNameAttributeList = 4;
// Attribute descriptor categories: of a face or an edge, of the model.
constexpr std::int32_t kSubEntityAttributeCategory = 0;
constexpr std::int32_t kModelAttributeCategory = 2;
// Targets of a model's own colour (TargetKind), with TargetItemId -1.
constexpr std::int32_t kModelTargetKindA = 1;
constexpr std::int32_t kModelTargetKindB = 2;
constexpr std::int32_t kModelTargetItemId = -1;

// ---- components, layers, conversion
constexpr std::int32_t kComponentTypePart = 1;
// Components of this type are not valid and are left out.
constexpr std::int32_t kComponentTypeInvalid = 2;
constexpr std::int32_t kLayerStateHidden = 2;
// The owner types of a body item that belongs to a weldment (an
// assembly's FindItemOwner entry), both ends included.
constexpr std::int32_t kWeldmentOwnerTypeFirst = 1053;
constexpr std::int32_t kWeldmentOwnerTypeLast = 1058;
// The correspondence query that pairs converted faces with source faces.
constexpr std::int32_t kFaceCorrespondenceCode = 214;
// The parameters of an edge's geometry record at its start and its end.
constexpr double kEdgeStartParameter = 0.0;
constexpr double kEdgeEndParameter = 1.0;
// The first vertex id of a body.
constexpr std::uint32_t kFirstVertexId = 0x80000000u;
// Vertex data ids are made in this mode only.
constexpr int kVertexDataIdMode = 2;

// ---- surface types (KSurface::GetSurfaceType)
constexpr std::int32_t kSurfaceTypePlane = 0;
constexpr std::int32_t kSurfaceTypeCylinder = 1;
constexpr std::int32_t kSurfaceTypeCone = 2;
constexpr std::int32_t kSurfaceTypeTorus = 3;
constexpr std::int32_t kSurfaceTypeBspline = 9;
// The types offered through their B-spline form: 4 to 8 and 10 to 15.
constexpr bool IsBsplineFormSurfaceType(std::int32_t type) {
    return (type >= 4 && type <= 8) || (type >= 10 && type <= 15);
}
// A torus whose major radius times the model's scale factor is below this
// is a sphere.
constexpr double kMinTorusMajorRadius = 1e-6;
// A sphere's or a torus's minor radius of exactly zero is answered
// as this.
constexpr double kZeroMinorRadius = -1e-9;
// A cone's axis shorter than this gives no centre.
constexpr double kMinConeAxisLength = 1e-6;

// ---- dimensions (KDimension::GetType)
// Angular dimensions: AngularSize or AngularLocation, symbol 31 after the value.
constexpr bool IsAngularDimensionType(std::int32_t type) {
    return type == 6 || type == 7 || type == 17;
}
// Dimensions that are sizes with two references too.
constexpr bool IsSizeDimensionType(std::int32_t type) {
    return type == 1 || type == 2 || type == 3 || type == 10 || type == 11;
}
// A dimension of this type has no semantic dimension.
constexpr std::int32_t kDimensionTypeNoSemantic = 23;
// Owning dimensions whose tolerances of characteristic 8 or 10 show symbol
// 30 (type 3) or 31 (type 11) before their value.
constexpr std::int32_t kDimensionTypeDiameter = 3;
constexpr std::int32_t kDimensionTypeSpherical = 11;

// ---- geometric tolerances (KGtolerance)
// Attachment kinds: to the owning dimension (joins the group of the
// dimension's first tolerance), to the tolerance before it, in an own frame
// on a dimension.
constexpr std::int32_t kGtolAttachedToDimension = 0;
constexpr std::int32_t kGtolAttachedToPrevious = 3;
constexpr std::int32_t kGtolOwnFrameOnDimension = 4;
// Value indices: the first and second row's tolerance, the projected zone,
// the per-unit value, the value after the statistical symbol.
constexpr std::int32_t kGtolFirstRowValue = 0;
constexpr std::int32_t kGtolSecondRowValue = 1;
constexpr std::int32_t kGtolProjectedZoneValue = 2;
constexpr std::int32_t kGtolPerUnitValue = 4;
constexpr std::int32_t kGtolStatisticalValue = 5;

// ---- features
// A datum axis feature: its items stand for the axis.
constexpr std::int32_t kDatumAxisFeatureType = 926;

// ---- curve types (KCurve::GetCurveType)
constexpr std::int32_t kCurveTypeLine = 0;
constexpr std::int32_t kCurveTypeArc = 1;
constexpr std::int32_t kCurveTypeEllipse = 2;
constexpr std::int32_t kCurveTypeBspline = 6;
constexpr std::int32_t kCurveTypeComposite = 7;
// Curves of this type take their geometry from the edge they bound.
constexpr std::int32_t kCurveTypeFromEdge = 9;
// The parameter range asked of GetBsplineForm.
constexpr double kBsplineFormFrom = 0.0;
constexpr double kBsplineFormTo = 1.0;

// ---- editing the model (the members of composite curves)
// The edit that makes new curve items, the editor attribute's argument and
// its code, whose value 0 is the member's running number.
constexpr std::int32_t kCurveEditKind = 11;
constexpr std::int32_t kEditorAttributeArgument = 3;
constexpr std::int32_t kMemberCurveAttributeCode = 533;
constexpr std::int32_t kMemberCurveValueIndex = 0;
// AttributeOwnerFor's second argument.
constexpr std::int32_t kAttributeOwnerReserved = 0;
// Curve items in use.
constexpr std::int32_t kCurveItemStatusInUse = 0;

} // namespace PROECodes
} // namespace ZEF
