// The toolkit's own construction of objects: the one place that fills the
// private parts of toolkit classes (friend of every class).
#pragma once

#include "granite/granite.h"
#include "granite/stub_curves.h"
#include "granite/stub_surfaces.h"
#include "modeldesc.h"
#include "state.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace granite {
namespace detail {

// The items of one model, built from its description on first use and held
// by the model for as long as it lives.
struct ModelItems {
    iref<KBox3D> ownBox;
    iref<KList> layers;                                      // null: the model has no layer list
    iref<KList> curves;                                      // null: no curve list
    std::map<std::int32_t, iref<KCurve>> curveEntities;      // by entity number
    iref<KList> bodyItems;                                   // null: no body-item list
    iref<KList> datums[3];                                   // by DatumKind; null: no such list
    std::map<const KItem*, iref<KItemOwner>> owners;         // of layer items of kind 0
    std::map<const KItem*, iref<KItemOwner>> bodyItemOwners; // what an assembly finds
    iref<KMaterial> material;                                // null: no material
    iref<KList> facetSets;                                   // null: no facet list
    std::map<std::int32_t, iref<KBody>> bodies;              // by id
    iref<KBody> solidBody;
    std::map<std::int32_t, iref<KFace>> faceItems;         // by id
    std::map<std::int32_t, iref<KEdge>> edgeItems;         // by id
    iref<KList> annotationElements;                        // null: no annotation list
    std::map<std::int32_t, iref<KAnnotation>> annotations; // by id, one object each
    std::map<std::int32_t, iref<KFeature>> features;       // by id
    std::map<std::int32_t, iref<KSurface>> surfaces;       // by id
    // What editing added (granite/editing.h): the new curve items, the
    // attributes registered with the model, and the next fresh item id.
    std::vector<iref<KCurve>> editedCurves;
    std::vector<iref<KAttribute>> modelAttributes;
    std::int64_t nextItemId = 0; // 0: not drawn yet
};

class Builder {
public:
    template <class T, class... A> static T* create(A&&... args) {
        return new T(std::forward<A>(args)...);
    }

    static KList* newList(std::vector<iref<xobject>> items);
    static KNameList* newNameList(std::vector<xstring> names);
    static KTrackerEntry* newTrackerEntry(const std::vector<xstring>* names, std::int32_t state);
    static KModelFile* newModelFile(const std::string& path, std::shared_ptr<const ModelDesc> desc);
    static KDependencyTracker* newTracker();

    // The session's model of a resolved file path, loaded with its
    // components on first use; null when the file cannot be had or is being
    // loaded already. `asComponent`: loaded for an assembly, not retrieved.
    static iref<KWModel> loadModel(const std::string& path, bool asComponent = false);
    // Erases the session's component models that no model left in the
    // session uses any more.
    static void eraseUnusedComponentModels();
    // The dependency entries of a retrieved model, set into the tracker.
    static void fillTracker(KDependencyTracker& tracker, const KWModel& model);

    static KProEComponent* findComponent(const KAssembly& assembly, const KNameList* names);

    // Accessors of private state used by the session operations.
    static const ModelDesc* modelFileDesc(const KModelFile* file);
    static bool isClosed(const KModelFile* file);
    static const ModelDesc& modelDesc(const KWModel& model);

    static KWModel* newModel(const std::shared_ptr<const ModelDesc>& desc);
    static KComponent* newComponent(bool proe, const xstring& name, const xstring& fileName,
                                    std::int32_t state);
    static KComponent* newComponent(bool proe, const ComponentDesc& desc, std::int32_t type);
    static KIntList* newIntList(std::vector<std::int32_t> values);
    // A coordinate system of the parts given (each may be absent).
    static iref<KCsys> newCsys(const TripleDesc& origin, const TripleDesc& zAxis,
                               const TripleDesc& xAxis);
    // The matrix of a coordinate system (KCsys::GetMatrix3D).
    static KMatrix3D* newCsysMatrix(const KPoint3D& origin, const KVector3D& zAxis,
                                    const KVector3D& xAxis);
    static void setComponentModel(KComponent& component, const iref<KWModel>& model);
    static void collectMissing(const KAssembly& assembly, std::vector<xstring>& path,
                               std::vector<const KAssembly*>& walk,
                               std::vector<iref<xobject>>& out);
    static iref<KList> attributeList(const std::vector<AttributeDesc>& items);
    static std::unique_ptr<ModelItems> buildItems(const ModelDesc& desc);
    // After the features, which the datums name.
    static void buildDatums(const ModelDesc& desc, ModelItems& items);
    // The annotations and the annotation list (annotations.cpp).
    static void buildAnnotations(const ModelDesc& desc, ModelItems& items);
    static void buildFeatures(const ModelDesc& desc, ModelItems& items);
    // The material and the facet sets (tessellation.cpp).
    static void buildTessellation(const ModelDesc& desc, ModelItems& items);
    static void setAttributes(KItem& item, const AttributeLists& lists);
    static iref<KBox3D> newBox(const BoxDesc& box);
    static iref<KFace> newFace(std::int32_t id);
    // The faces, loops, edges and points of the model's bodies
    // (topology.cpp): made body by body, then linked, since the ids they
    // name are the model's.
    struct TopologyIndex {
        std::map<std::int32_t, iref<KPoint3D>> points;
        std::map<std::int32_t, iref<KFace>> faces;
        std::map<std::int32_t, KEdge*> edges;                         // held by their bodies
        const std::map<std::int32_t, iref<KCurve>>* curves = nullptr; // the model's, by id
    };
    static void buildTopology(const TopologyDesc& desc, KBody& body, TopologyIndex& index);
    static void linkTopology(const TopologyDesc& desc, KBody& body, const TopologyIndex& index);
    static void setDerivation(KItem& item, const DerivationDesc& desc);
    static iref<KItem> newItem(std::int32_t id, std::int32_t kind);
    // Accessors of private state used by the item operations.
    static const std::map<std::int32_t, iref<KList>>& itemAttributeLists(const KItem& item);
    // The first item of `list` that is a T with that id; null when none
    // (also for a null list).
    template <class T> static T* findItemById(const KList* list, std::int32_t id) {
        if (list == nullptr) {
            return nullptr;
        }
        for (const iref<xobject>& entry : list->m_items) {
            T* item = T::cast(entry.get());
            if (item != nullptr && item->m_id == id) {
                return item;
            }
        }
        return nullptr;
    }

    // Curves (curves.cpp). A set of curves by id; throws
    // std::invalid_argument for what gstub::MakeCurves refuses.
    static std::map<std::int32_t, iref<KCurve>>
    buildCurves(const std::vector<gstub::CurveSpec>& specs);
    // A B-spline curve; throws std::invalid_argument unless the description is one.
    static iref<KBspline> newSpline(const gstub::CurveSpec& spec);
    static iref<KBspline> newBsplineForm(const std::shared_ptr<const gstub::CurveSpec>& spec);
    static void setBsplineForm(KCurve& curve, const std::shared_ptr<const gstub::CurveSpec>& spec);
    static void setBsplineForm(KEdge& edge, const std::shared_ptr<const gstub::CurveSpec>& spec);
    static iref<KEdge> newEdge(std::int32_t id);
    // Gives the edge a geometry record that runs along `curve` (topology.cpp).
    static void setEdgeCurve(KEdge& edge, const iref<KCurve>& curve);
    static void fillCsys(KCsys& csys, const gstub::CsysSpec& spec);

    // Editing (editing.cpp): the model's items, to which editing adds.
    static ModelItems& editableItems(const KWModel& model);
    static KCurve* newEditedCurve(const KWModel& model, const KCurve& member);
    static void appendAttribute(KItem& item, std::int32_t kind, KAttribute* attribute);

    // Surfaces (surfaces.cpp). Throws std::invalid_argument for what
    // gstub::MakeSurface refuses; the curves go to a ruled surface.
    static iref<KSurface> newSurface(const gstub::SurfaceSpec& spec, const iref<KCurve>& first,
                                     const iref<KCurve>& second);
    static iref<xrealsequence> newRealSequence(const std::vector<double>& values);
    static iref<xpointsequence>
    newPointSequence(const std::vector<std::optional<gstub::Point3>>& points);
};

} // namespace detail
} // namespace granite
