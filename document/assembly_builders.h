// The builders of an assembly's own objects: bodies, wire bodies, work
// features and layers. Each comes with its own change; until then each
// builds nothing.
#pragma once

#include "granite/granite.h"
#include "producer/units_strings.h"
#include "zef/idset.h"
#include "zef/object.h"

#include <set>
#include <vector>

namespace ZEF {
namespace PROEUtil {

// Appends the ids of the bodies it added to the collector; `owner` (the
// assembly model, for the weldment test) is taken over. False when the
// model has no body items.
bool BuildBodies(const BodyInputRecord& record, std::vector<UTF8String>& ids,
                 xrchandle<KAssembly>& owner);

// Appends the ids of the wire bodies it added to the collector. False when
// the model has no curves.
bool BuildWireBodies(const WireBodyInputRecord& record, std::vector<UTF8String>& ids);

// The work features of the owner, not yet in the collector; the box is
// taken over.
bool BuildWorkFeatures(WorkFeatureInputRecord& record, xrchandle<KBox3D>& box,
                       std::vector<IObject*>& objects);

// The layers of the model, added to the collector, their ids to `layerIds`.
void BuildLayers(const std::set<UTF8String>& childIds, IdSet* layerIds,
                 const xrchandle<KWModel>& model, const UTF8String& ownerId);

} // namespace PROEUtil
} // namespace ZEF
