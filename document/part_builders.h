// The builders that a part calls for the children and data that come with
// their own changes. Each answers "nothing built" until its change replaces
// the definition here; the part calls them where and as it will call the
// real ones.
#pragma once

#include "granite/granite.h"
#include "producer/units_strings.h"
#include "zef/changekey.h"
#include "zef/object.h"

#include <set>
#include <vector>

class GrBodyData;

namespace ZEF {

class PROEPart;

namespace PROEUtil {

// The bodies of the model's body items, each added to the collector and its
// id appended to `childIds`; false when the model has no body-item list.
// The owner handle (an assembly's model, for the weldment test) is released.
// Comes with the body builder.
bool BuildBodies(BodyInputRecord& record, std::vector<UTF8String>& childIds,
                 xrchandle<KAssembly> owner);

// The styles of the body's faces. Comes with the body builder.
void BuildSubEntityStyles(GrBodyData* body);

// The wire bodies of the model's curves, each added to the collector and its
// id appended to `childIds`. Comes with the wire bodies.
bool BuildWireBodies(WireBodyInputRecord& record, std::vector<UTF8String>& childIds);

// The polygon meshes of the model's facet sets, in `meshes` (the caller's,
// not yet in the collector); false when the model has no facet list. Comes
// with the polygon meshes.
bool BuildPolygonMeshes(const xrchandle<KWModel>& model, const UTF8String& ownerId,
                        const PROEComponentModelRecord& record, std::int32_t lengthUnit,
                        std::int32_t displayAngleUnit, std::vector<IObject*>& meshes);

// The work features of the model, in `features` (the caller's, not yet in
// the collector). The box is taken over. Comes with the work features.
bool BuildWorkFeatures(WorkFeatureInputRecord& record, xrchandle<KBox3D>& box,
                       std::vector<IObject*>& features);

// True when the model's datum-plane list holds a plane. Comes with the work
// features.
bool ModelHasDatumPlanes(const xrchandle<KWModel>& model);

// The annotation callouts of the part's model, added to the part
// (PROEPart::AddChild). Comes with the annotations.
void BuildAnnotations(const xrchandle<KWModel>& model, PROEPart& part);

// The layers of the model; their ids go into `layerIds`. Comes with the
// layers.
void BuildLayers(const std::set<UTF8String>& childIds, IdSet& layerIds, xrchandle<KWModel>& model,
                 const UTF8String& ownerId);

// The part's physical material as extension data; false when the model has
// none. Comes with the part material.
bool ReadPartMaterial(const xrchandle<KWModel>& model, ExtensionDataContent& content);
// The change key of the material read by ReadPartMaterial.
void PartMaterialChangeKey(const ExtensionDataContent& content, SnapshotVersionEnum version,
                           UTF8String& key);

} // namespace PROEUtil
} // namespace ZEF
