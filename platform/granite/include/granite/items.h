// Items of a model: bodies, body items, curves, layers and the owners of
// grouped items, with their boxes.
//
// Every item answers its id (GetId), its kind (ItemKindQuery), its attribute
// lists and its box. Kinds: 3 for curves, 4 for bodies, 5 for body items,
// 10 for layers; an item listed on a layer has the kind the layer gives it
// (0 standing for an owner whose items count).
#pragma once

#include "granite/detail/iref.h"
#include "granite/lists.h"
#include "granite/xstring.h"

#include <cstdint>
#include <map>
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

class GRANITE_API KItem : public xobject {
    GRANITE_CLASS(KItem)
public:
    std::int32_t GetId() const;
    std::int32_t ItemKindQuery() const;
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
};

// A face: a face item of the model (item kind 1), or a face of a body that
// a conversion made.
class GRANITE_API KFace : public KItem {
    GRANITE_CLASS(KFace)
private:
    KFace() = default;
};

// An edge: an edge item of the model (item kind 2).
class GRANITE_API KEdge : public KItem {
    GRANITE_CLASS(KEdge)
public:
    // The edge's geometry as a B-spline curve; empty when it has none. The
    // two numbers are logged and otherwise not used.
    xrchandle<KBspline> GetBsplineForm(double from, double to) const;

private:
    KEdge() = default;
    granite::detail::iref<KBspline> m_bsplineForm;
};

class GRANITE_API KBody : public KItem {
    GRANITE_CLASS(KBody)
public:
    // True when both denote the same body.
    bool BodySameAs(const KBody* other) const;
    // True when the body must be read as it is, without conversion.
    bool BodyFlagQuery() const;
    // The list of the body's faces (KFace items, none until bodies carry
    // topology); empty when the "faceContainer" none switch is on.
    xrchandle<KList> GetFaceContainer() const;

private:
    friend class KConverter;
    KBody() = default;
    bool m_flag = false;
    std::int32_t m_descIndex = -1; // the body's place in the model's description
    granite::detail::iref<KList> m_faces;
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
    granite::detail::iref<KBspline> m_bsplineForm;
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
