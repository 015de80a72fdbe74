// The builders that a part calls beyond its own code: the work-feature,
// mesh and layer builders (their own headers), the material, and those that
// come with their own changes (item bodies and face styles, wire bodies,
// annotations), which answer "nothing built" until then.
#pragma once

#include "document/layer.h"
#include "document/polygon_mesh.h"
#include "document/work_feature_builders.h"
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

// True when the model's datum-plane list holds a plane.
bool ModelHasDatumPlanes(const xrchandle<KWModel>& model);

// The annotation callouts of the part's model, added to the part
// (PROEPart::AddChild). Comes with the annotations.
void BuildAnnotations(const xrchandle<KWModel>& model, PROEPart& part);

// The part's physical material as extension data; false when the model has
// none.
bool ReadPartMaterial(const xrchandle<KWModel>& model, ExtensionDataContent& content);
// The change key of the material read by ReadPartMaterial.
void PartMaterialChangeKey(const ExtensionDataContent& content, SnapshotVersionEnum version,
                           UTF8String& key);

} // namespace PROEUtil
} // namespace ZEF
