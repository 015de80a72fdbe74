// Models and components.
//
// Every retrieved model is a KWModel: a plain part model (KPartModel), a
// G assembly (KAssembly) or a Pro/ENGINEER assembly (KProEAssembly, a kind of
// KAssembly). An assembly holds components; a component names its file and
// holds its model when the model could be loaded.
#pragma once

#include "granite/detail/iref.h"
#include "granite/items.h"
#include "granite/lists.h"
#include "granite/xstring.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace granite {
namespace detail {
struct ModelDesc;
struct ModelItems;
} // namespace detail
} // namespace granite

class KWModel;
class KMaterial;
class KDatum;
class KFeature;
class KConversionSettings;
class KEditTarget;
class KAttribute;

// A placement: a 4 by 4 matrix in the toolkit's layout, the rotation in the
// upper-left block and the translation in the fourth row.
class GRANITE_API KMatrix3D : public xobject {
    GRANITE_CLASS(KMatrix3D)
public:
    // The entry at (row, column), both 0 to 3; 0.0 for a null matrix.
    static double Get(const KMatrix3D* matrix, std::int32_t row, std::int32_t column);
    static double Get(const xrchandle<KMatrix3D>& matrix, std::int32_t row, std::int32_t column) {
        return Get(matrix.get(), row, column);
    }

private:
    KMatrix3D() = default;
    double m_values[4][4] = {};
};

// A component of an assembly: an item of the assembly (GetId, attributes)
// that places one model.
class GRANITE_API KComponent : public KItem {
    GRANITE_CLASS(KComponent)
public:
    // The component's model; empty when its file was missing or unreadable,
    // and for a component of a G assembly until SetModel gave it one.
    xrchandle<KWModel> Model() const;
    // The component's file name as the assembly gives it (no folder).
    xstring FileName() const;
    // 1 for a part, 2 for a component that is not valid, other codes for
    // sub-assemblies.
    std::int32_t GetComponentType() const;
    // The placement; empty when the component has none.
    xrchandle<KMatrix3D> GetPlacement() const;
    // The model of a sub-assembly component; empty for a part and when the
    // model could not be had.
    xrchandle<KWModel> GetSubAssemblyModel() const;
    // Gives the component its model. The model becomes one of the
    // assembly's component models: it leaves the session with the assembly.
    void SetModel(const xrchandle<KWModel>& model);

protected:
    KComponent() = default;

private:
    xstring m_name; // the component's name in the assembly
    xstring m_fileName;
    std::int32_t m_state = 2; // dependency state when the model is missing
    std::int32_t m_type = 1;
    granite::detail::iref<KMatrix3D> m_placement;
    granite::detail::iref<KWModel> m_model;
};

class GRANITE_API KProEComponent : public KComponent {
    GRANITE_CLASS(KProEComponent)
public:
    // The name of the model that the component places; may be empty.
    xstring GetModelName() const;
    // The name of the component's Pro/ENGINEER file.
    xstring GetFileName() const;

private:
    KProEComponent() = default;
    xstring m_modelName;
    xstring m_proeFileName;
};

// An entry of the components that an assembly lists: the path of component
// ids from the assembly down to the listed component.
class GRANITE_API KListedComponent : public xobject {
    GRANITE_CLASS(KListedComponent)
public:
    // Empty when the entry has no path.
    xrchandle<KIntList> GetComponentPath() const;

private:
    KListedComponent() = default;
    granite::detail::iref<KIntList> m_path;
};

class GRANITE_API KWModel : public xobject {
    GRANITE_CLASS(KWModel)
public:
    xstring Name() const;
    // 0 for assemblies; parts use other codes.
    std::int32_t TypeCode() const;
    std::uint32_t LengthUnitCode() const;
    std::uint32_t MassUnitCode() const;
    // Metres per model unit.
    double UnitFactor() const;
    // The text by which the toolkit tells saved versions of the model apart;
    // may be empty.
    xstring ModelVersionText() const;
    // The model's attributes of one kind; empty handle when it has none of
    // that kind. The same list object is answered every time.
    xrchandle<KList> AttributeList(std::int32_t kind) const;

    // The model's items. Each list answers empty when the model has no such
    // list; a model answers the same objects on every call.
    // The box of the model itself; empty when it has none.
    xrchandle<KBox3D> ModelOwnBox() const;
    // KLayer items.
    xrchandle<KList> ModelLayerList() const;
    // KCurve items (the curve items, not their entities).
    xrchandle<KList> ModelCurveList() const;
    // KBodyItem items.
    xrchandle<KList> ModelBodyItemList() const;
    // KDatum items of each kind (granite/datums.h).
    xrchandle<KList> ModelDatumPointList() const;
    xrchandle<KList> ModelDatumAxisList() const;
    xrchandle<KList> ModelDatumPlaneList() const;
    // The owner that a layer item of kind 0 stands for; empty for any other
    // item and for one without an owner.
    xrchandle<KItemOwner> ModelItemOwner(const KItem* item) const;
    template <class U> xrchandle<KItemOwner> ModelItemOwner(const xrchandle<U>& item) const {
        return ModelItemOwner(static_cast<const KItem*>(item.get()));
    }
    // The model's material; empty when it has none.
    xrchandle<KMaterial> ModelMaterial() const;
    // KFacetSet items.
    xrchandle<KList> ModelFacetList() const;
    // The model's own solid body; empty when it has none.
    xrchandle<KBody> ModelSolidBody() const;
    // The model's face item of that number; empty when it has none.
    xrchandle<KFace> GetFaceItemById(std::int32_t id) const;
    // The model's edge item of that number; empty when it has none.
    xrchandle<KEdge> GetEdgeItemById(std::int32_t id) const;
    // The item of that id in the model's curve list, datum point, datum
    // plane or datum axis list (the first one when several have it); empty
    // when the list has none or the model has no such list.
    xrchandle<KCurve> GetCurveItemById(std::int32_t id) const;
    xrchandle<KDatum> GetDatumPointById(std::int32_t id) const;
    xrchandle<KDatum> GetDatumPlaneById(std::int32_t id) const;
    xrchandle<KDatum> GetDatumAxisById(std::int32_t id) const;
    // The model's feature of that id; empty when it has none.
    xrchandle<KFeature> GetFeatureById(std::int32_t id) const;
    // The feature that made the item (a datum of the model's datum lists);
    // empty for an item without one and for an empty item.
    xrchandle<KFeature> GetItemFeature(const KItem* item) const;
    template <class U> xrchandle<KFeature> GetItemFeature(const xrchandle<U>& item) const {
        return GetItemFeature(static_cast<const KItem*>(item.get()));
    }
    // KAnnotationElement items (an item may be empty or of another class);
    // empty when the model has no annotation list.
    xrchandle<KList> GetAnnotationElements() const;
    double GetAngularTolerance() const;
    double GetLinearTolerance() const;
    // Settings of a conversion of this model's bodies (kind 0 is the only
    // kind; the template may be empty).
    xrchandle<KConversionSettings>
    CreateConversionSettings(std::int32_t kind, const xrchandle<KConversionSettings>& from);
    // The target of a model editor for an edit of that kind (granite/
    // editing.h); `reserved` is passed empty.
    xrchandle<KEditTarget> ModelEditTarget(std::int32_t kind, const xrchandle<xobject>& reserved);
    // Registers the attribute with the model (it does not join the model's
    // own attribute lists); an empty handle does nothing.
    void AddModelAttribute(const xrchandle<KAttribute>& attribute);

protected:
    explicit KWModel(std::shared_ptr<const granite::detail::ModelDesc> desc);
    ~KWModel() override;
    const granite::detail::ModelItems& items() const;

private:
    friend class KConverter;
    friend class KConversionSettings;

    std::shared_ptr<const granite::detail::ModelDesc> m_desc;
    mutable std::map<std::int32_t, granite::detail::iref<KList>> m_attributeLists;
    mutable std::unique_ptr<granite::detail::ModelItems> m_items; // built on first use
};

class GRANITE_API KPartModel : public KWModel {
    GRANITE_CLASS(KPartModel)
private:
    using KWModel::KWModel;
};

class GRANITE_API KAssembly : public KWModel {
    GRANITE_CLASS(KAssembly)
public:
    // The components (KComponent items, KProEComponent for a Pro/ENGINEER
    // assembly), in assembly order; the same list object every time.
    xrchandle<KList> GetComponents() const;
    // The owner entry of one of the assembly's body items (its GetOwnerType
    // tells what owns the item); empty for an item without one, for an
    // item of another model and for an empty item.
    xrchandle<KItemOwner> FindItemOwner(const KItem* item) const;
    template <class U> xrchandle<KItemOwner> FindItemOwner(const xrchandle<U>& item) const {
        return FindItemOwner(static_cast<const KItem*>(item.get()));
    }

protected:
    using KWModel::KWModel;

private:
    std::vector<granite::detail::iref<KComponent>> m_components;
    granite::detail::iref<KList> m_componentList;
};

class GRANITE_API KProEAssembly : public KAssembly {
    GRANITE_CLASS(KProEAssembly)
public:
    // The component designated by a path of component names, the first
    // naming a component of this assembly, each further one a component of
    // the sub-assembly before it (names compared without regard to case).
    // Empty for an empty or null list and for a path that leads nowhere.
    xrchandle<KProEComponent> FindComponent(const KNameList* names) const;
    xrchandle<KProEComponent> FindComponent(const xrchandle<KNameList>& names) const {
        return FindComponent(names.get());
    }
    // The listed components (KListedComponent items, possibly empty items);
    // empty when the assembly lists none.
    xrchandle<KList> GetListedComponents() const;

private:
    using KAssembly::KAssembly;
    granite::detail::iref<KList> m_listed;
};
