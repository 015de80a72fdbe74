// The builders of an assembly's own objects: bodies and wire bodies (each
// comes with its own change; until then each builds nothing), work features
// and layers.
#pragma once

#include "document/layer.h"
#include "document/work_feature_builders.h"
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

} // namespace PROEUtil
} // namespace ZEF
