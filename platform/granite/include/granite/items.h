// Items of a model: bodies with their topology (faces, loops, edges and the
// points at their ends), body items, curves, layers and the owners of
// grouped items, with their boxes.
//
// Every item answers its id (GetId), its kind (ItemKindQuery, and
// GetItemType, the same number), its attribute lists, its box and what it
// derives from. Kinds: 1 for faces, 2 for edges, 3 for curves, 4 for
// bodies, 5 for body items, 10 for layers; an item listed on a layer has the
// kind the layer gives it (0 standing for an owner whose items count).
//
// A body owns its faces and edges; a loop holds its edges and an edge its
// geometry record, but an edge only names its faces: once a face is gone,
// the edge answers no face on that side.
#pragma once

#include "granite/detail/iref.h"
#include "granite/lists.h"
#include "granite/xstring.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class GRANITE_API KPoint3D : public xobject {
    GRANITE_CLASS(KPoint3D)
public:
    double X() const;
    double Y() const;
    double Z() const;

private:
    KPoint3D(double x, double y, double z) : m_xyz{x, y, z} {}
    double m_xyz[3];
};

// A direction or displacement.
class GRANITE_API KVector3D : public xobject {
    GRANITE_CLASS(KVector3D)
public:
    double X() const;
    double Y() const;
    double Z() const;

private:
    KVector3D(double x, double y, double z) : m_xyz{x, y, z} {}
    double m_xyz[3];
};

GRANITE_API xrchandle<KPoint3D> KCreatePoint3D(double x, double y, double z);

// An axis-aligned box between two corner points.
class GRANITE_API KBox3D : public xobject {
    GRANITE_CLASS(KBox3D)
public:
    xrchandle<KPoint3D> GetMinPoint() const;
    xrchandle<KPoint3D> GetMaxPoint() const;
    // A new box of the two corners; empty when either is empty.
    static xrchandle<KBox3D> Create(const xrchandle<KPoint3D>& min, const xrchandle<KPoint3D>& max);

private:
    KBox3D() = default;
    granite::detail::iref<KPoint3D> m_min;
    granite::detail::iref<KPoint3D> m_max;
};

class KBspline;
class KCurve;

// One entry of an item's derivation: the number and kind of an item it was
// derived from.
class GRANITE_API KDerivationEntry : public xobject {
    GRANITE_CLASS(KDerivationEntry)
public:
    std::int32_t GetId() const;
    std::int32_t GetItemType() const;

private:
    KDerivationEntry(std::int32_t id, std::int32_t kind) : m_id(id), m_kind(kind) {}
    std::int32_t m_id;
    std::int32_t m_kind;
};

// What an item was derived from.
class GRANITE_API KDerivation : public xobject {
    GRANITE_CLASS(KDerivation)
public:
    // KDerivationEntry items (an entry may be empty), the same list every
    // time.
    xrchandle<KList> GetDerivationEntries() const;

private:
    KDerivation() = default;
    granite::detail::iref<KList> m_entries;
};

class GRANITE_API KItem : public xobject {
    GRANITE_CLASS(KItem)
public:
    std::int32_t GetId() const;
    std::int32_t ItemKindQuery() const;
    // The item's reference type: for most items its kind, as ItemKindQuery
    // answers it; a datum answers a code of its own (granite/datums.h).
    std::int32_t GetItemType() const;
    // What the item was derived from; empty when it has no derivation.
    xrchandle<KDerivation> GetDerivation() const;
    // The item's attributes of one kind; empty when it has none of that
    // kind. The same list object is answered every time.
    xrchandle<KList> AttributeList(std::int32_t kind) const;
    // The item's box; empty when it has none.
    xrchandle<KBox3D> ItemBoxQuery() const;

protected:
    KItem() = default;

private:
    friend class KConverter;
    friend class KCurve;
    std::int32_t m_id = 0;
    std::int32_t m_kind = 0;
    std::map<std::int32_t, granite::detail::iref<KList>> m_attributeLists;
    granite::detail::iref<KBox3D> m_box;
    granite::detail::iref<KDerivation> m_derivation;
    std::int32_t m_itemType = -1; // -1: the kind
};

// A loop of a face: the edges that bound it, in order.
class GRANITE_API KLoop : public xobject {
    GRANITE_CLASS(KLoop)
public:
    // KEdge items (an entry may be empty), the same list every time.
    xrchandle<KList> GetLoopEdges() const;

private:
    KLoop() = default;
    granite::detail::iref<KList> m_edges;
};

// A face: a face of a body or a face item of the model (item kind 1).
class KSurface;

class GRANITE_API KFace : public KItem {
    GRANITE_CLASS(KFace)
public:
    // KLoop items (an entry may be empty), the same list every time; empty
    // when the face has no loop list.
    xrchandle<KList> GetLoops() const;
    // Not 0 when the face's normal runs with its surface's.
    std::int32_t GetSense() const;
    // 0 for an ordinary face.
    std::int32_t GetFaceStatus() const;
    // The surface the face lies on (surfaces.h); empty when it has none.
    xrchandle<KSurface> GetSurface() const;

private:
    friend class KEdge;
    KFace() = default;
    granite::detail::iref<KList> m_loops;
    granite::detail::iref<xobject> m_surface; // a KSurface
    std::int32_t m_sense = 1;
    std::int32_t m_status = 0;
    // Lets an edge that names the face tell whether it still lives.
    std::shared_ptr<const int> m_alive = std::make_shared<const int>(0);
};

// The geometry record of an edge: where the edge starts and ends.
class GRANITE_API KEdgeGeometry : public xobject {
    GRANITE_CLASS(KEdgeGeometry)
public:
    // The point at a parameter of the edge, 0.0 its start and 1.0 its end;
    // empty at an end without a point and at any other parameter.
    xrchandle<KPoint3D> GetPointAtParameter(double parameter) const;
    // The curve the edge runs along; empty when the record names none.
    xrchandle<KCurve> GetCurve() const;

private:
    KEdgeGeometry() = default;
    granite::detail::iref<KPoint3D> m_start;
    granite::detail::iref<KPoint3D> m_end;
    granite::detail::iref<KCurve> m_curve;
};

// An edge: an edge of a body or an edge item of the model (item kind 2).
class GRANITE_API KEdge : public KItem {
    GRANITE_CLASS(KEdge)
public:
    // The face on side 0 or 1; empty for a side without a face (or whose
    // face is gone) and for any other side.
    xrchandle<KFace> GetFace(std::int32_t side) const;
    // Not 0 when the edge runs along the loop of the face on that side; 0
    // for any other side.
    std::int32_t GetOrientation(std::int32_t side) const;
    // Empty when the edge has no geometry record.
    xrchandle<KEdgeGeometry> GetGeometry() const;
    // The edge's geometry as a B-spline curve; empty when it has none. The
    // two numbers are logged and otherwise not used.
    xrchandle<KBspline> GetBsplineForm(double from, double to) const;

private:
    KEdge() = default;
    struct Side {
        const KFace* face = nullptr; // named, not held
        std::weak_ptr<const int> alive;
        std::int32_t orientation = 0;
    };
    Side m_sides[2];
    granite::detail::iref<KEdgeGeometry> m_geometry;
    granite::detail::iref<KBspline> m_bsplineForm;
};

class GRANITE_API KBody : public KItem {
    GRANITE_CLASS(KBody)
public:
    // True when both denote the same body.
    bool BodySameAs(const KBody* other) const;
    // True when the body must be read as it is, without conversion.
    bool BodyFlagQuery() const;
    // The list of the body's faces (KFace items), the same list every time;
    // empty when the "faceContainer" none switch is on.
    xrchandle<KList> GetFaceContainer() const;
    // The body's edges (KEdge items) for their persistent ids, and for the
    // registration of its sub-entities; each the same list every time,
    // empty when the body has no such list.
    xrchandle<KList> GetEdgeList() const;
    xrchandle<KList> GetRegistrationEdgeList() const;

private:
    friend class KConverter;
    KBody() = default;
    bool m_flag = false;
    std::int32_t m_descIndex = -1; // the body's place in the model's description
    granite::detail::iref<KList> m_faces;
    granite::detail::iref<KList> m_edges;
    granite::detail::iref<KList> m_registrationEdges;
    // Every edge the body describes, also those that no list names.
    std::vector<granite::detail::iref<KEdge>> m_allEdges;
};

// A body of the model's body-item list.
class GRANITE_API KBodyItem : public KItem {
    GRANITE_CLASS(KBodyItem)
public:
    xrchandle<KBody> GetBody() const;

private:
    KBodyItem() = default;
    granite::detail::iref<KBody> m_body;
};

// A list of bodies that a caller builds.
class GRANITE_API KBodyList : public xobject {
    GRANITE_CLASS(KBodyList)
public:
    static xrchandle<KBodyList> create();
    std::int32_t GetCount() const;
    // Throws KXKernelError gstub::kIndexErrorNumber for an index out of range.
    xrchandle<KBody> GetItem(std::int32_t index) const;
    // An empty handle adds an empty element.
    void AppendBody(const xrchandle<KBody>& body);

private:
    KBodyList() = default;
    std::vector<granite::detail::iref<KBody>> m_bodies;
};

// A curve: a curve item of the model's curve list, or the curve entity that
// owns it. Curve items with the same entity share one entity object. The
// geometry of described entities is one of the classes of curves.h.
class GRANITE_API KCurve : public KItem {
    GRANITE_CLASS(KCurve)
public:
    // The owning entity; empty for an entity and for an item without one.
    xrchandle<KCurve> GetOwnerEntity() const;
    // True when both denote the same curve entity.
    bool CurveKeySameAs(const KCurve* other) const;
    // The number of the entity (of an entity: its own id).
    std::int32_t GetEntityNumber() const;
    // 0 for a curve item in use; the model file's "status" otherwise.
    std::int32_t CurveItemStatus() const;

    // The kind of curve (see curves.h); -1 for a curve without geometry.
    std::int32_t GetCurveType() const;
    std::int32_t GetFormFlag() const;
    std::int32_t GetPeriodicFlag() const;
    std::int32_t QueryFlag() const;
    // The curve as a B-spline curve; empty when it has no such form. The
    // two numbers are logged and otherwise not used.
    xrchandle<KBspline> GetBsplineForm(double from, double to) const;

protected:
    KCurve() = default;

private:
    granite::detail::iref<KCurve> m_entity;
    std::int32_t m_curveType = -1;
    std::int32_t m_formFlag = 0;
    std::int32_t m_periodicFlag = 0;
    std::int32_t m_queryFlag = 0;
    std::int32_t m_status = 0;
    granite::detail::iref<KBspline> m_bsplineForm;
};

// A list of curve items that a caller builds: a KList (GetCount, GetItem)
// to which curves are appended.
class GRANITE_API KCurveList : public KList {
    GRANITE_CLASS(KCurveList)
public:
    static xrchandle<KCurveList> create();
    // An empty handle adds an empty element.
    void AppendCurve(const xrchandle<KCurve>& curve);

private:
    KCurveList() = default;
};

// Selects the items of one kind of an owner.
class GRANITE_API KItemFilter : public xobject {
    GRANITE_CLASS(KItemFilter)
private:
    friend class KItemOwner;
    explicit KItemFilter(std::int32_t kind) : m_kind(kind) {}
    std::int32_t m_kind;
};

// An object whose items are listed by kind (a feature, a group ...).
class GRANITE_API KItemOwner : public xobject {
    GRANITE_CLASS(KItemOwner)
public:
    // 0 when the owner is usable.
    std::int32_t OwnerStatusQuery() const;
    // The kind of owner (the owner entry of a body item: a weldment's
    // owners are of types 1053 to 1058); 0 when not given.
    std::int32_t GetOwnerType() const;
    // Empty when the owner has no items of that kind.
    xrchandle<KItemFilter> ItemKindFilter(std::int32_t kind) const;
    // The owner's items that the filter selects; empty for an empty filter.
    xrchandle<KList> TypedItemList(const KItemFilter* filter) const;
    xrchandle<KList> TypedItemList(const xrchandle<KItemFilter>& filter) const {
        return TypedItemList(filter.get());
    }

private:
    KItemOwner() = default;
    std::int32_t m_status = 0;
    std::int32_t m_type = 0;
    std::map<std::int32_t, granite::detail::iref<KList>> m_items;
};

class GRANITE_API KLayer : public KItem {
    GRANITE_CLASS(KLayer)
public:
    // 2 for a hidden layer.
    std::int32_t LayerStateQuery() const;
    xstring LayerNameQuery() const;
    // The items on the layer; empty when the layer has no item list.
    xrchandle<KList> LayerItemList() const;
    // The layer's solid; empty when it has none.
    xrchandle<KBody> LayerSolidQuery() const;

private:
    KLayer() = default;
    std::int32_t m_state = 0;
    xstring m_name;
    granite::detail::iref<KList> m_items;
    granite::detail::iref<KBody> m_solid;
};
