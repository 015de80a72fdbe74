// Datum features of a model (points, axes and planes) and the geometry they
// answer: a point, a line between two points, a coordinate system.
//
// A datum is an item (GetId, ItemKindQuery, AttributeList): kind 12 for a
// datum point, 11 for a datum axis, 7 for a datum plane. Each answers the
// same geometry object on every call; every part of the geometry may be
// missing.
#pragma once

#include "granite/detail/iref.h"
#include "granite/features.h"
#include "granite/items.h"

class KMatrix3D;

// The bounded line of a datum axis.
class GRANITE_API KLine : public xobject {
    GRANITE_CLASS(KLine)
public:
    // Empty when the line has no such point.
    xrchandle<KPoint3D> LineStartPoint() const;
    xrchandle<KPoint3D> LineEndPoint() const;

private:
    KLine() = default;
    granite::detail::iref<KPoint3D> m_start;
    granite::detail::iref<KPoint3D> m_end;
};

// A coordinate system: origin and axes, as the model stores them (not
// normalised). Each answers empty when the system lacks it.
class GRANITE_API KCsys : public xobject {
    GRANITE_CLASS(KCsys)
public:
    xrchandle<KPoint3D> GetOrigin() const;
    xrchandle<KVector3D> GetZAxis() const;
    xrchandle<KVector3D> GetXAxis() const;
    // The system as a new 4 by 4 matrix in the toolkit's layout (KMatrix3D,
    // Get(row, column)): rows x axis, z axis cross x axis, z axis, each
    // with 0 in the fourth column, then the origin with 1; as written, not
    // normalised. Empty when the origin, the x axis or the z axis is missing.
    xrchandle<KMatrix3D> GetMatrix3D() const;

private:
    KCsys() = default;
    granite::detail::iref<KPoint3D> m_origin;
    granite::detail::iref<KVector3D> m_zAxis;
    granite::detail::iref<KVector3D> m_xAxis;
};

// A datum feature of a model's datum point, axis or plane list.
class GRANITE_API KDatum : public KItem {
    GRANITE_CLASS(KDatum)
public:
    // A KPoint3D for a datum point, a KLine for an axis, a KCsys for a
    // plane; empty when the datum has no geometry.
    xrchandle<xobject> DatumGeometry() const;
    // The coordinate system of a datum plane (its DatumGeometry); empty for
    // points, axes and planes without geometry.
    xrchandle<KCsys> GetCsys() const;
    // The reference type code of the datum: 5 for a point, 11 for an axis,
    // 7 for a plane.
    std::int32_t GetItemType() const;

private:
    friend class KWModel;
    KDatum() = default;
    granite::detail::iref<xobject> m_geometry;
    granite::detail::iref<KFeature> m_feature; // the feature that made the datum
    std::int32_t m_itemType = 7;
};
