// Datum features of a model (points, axes and planes) and the geometry they
// answer: a point, a line between two points (KLine, curves.h), a coordinate
// system (KCsys, curves.h).
//
// A datum is an item (GetId, ItemKindQuery, AttributeList): kind 12 for a
// datum point, 11 for a datum axis, 7 for a datum plane. Each answers the
// same geometry object on every call; every part of the geometry may be
// missing.
#pragma once

#include "granite/curves.h"
#include "granite/detail/iref.h"
#include "granite/features.h"
#include "granite/items.h"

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
    // GetItemType (of KItem) answers the datum's reference type code: 5 for
    // a point, 11 for an axis, 7 for a plane.

private:
    friend class KWModel;
    KDatum() = default;
    granite::detail::iref<xobject> m_geometry;
    granite::detail::iref<KFeature> m_feature; // the feature that made the datum
};
