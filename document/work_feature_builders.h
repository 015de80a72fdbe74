// Building a model's datum points, axes and planes as work features.
//
// The builders only create the objects and append them, owned, to the
// caller's list; handing them over (PROEUtil::HandOver: the collector and
// the owner's children) and registering them with the part's scope data is
// the caller's work. A toolkit error passes out of every builder unchanged,
// after the objects that call appended have been destroyed and taken off the
// list again.
#pragma once

#include "granite/granite.h"
#include "producer/units_strings.h"
#include "zef/object.h"

#include <memory>
#include <vector>

namespace ZEF {
namespace PROEUtil {

// Builds the kinds the filter options want: points, then axes, then planes,
// each kind in the toolkit list's order. Always true. `box` (the model's
// bounding box, or empty) gives every plane its extents; it is taken over.
bool BuildWorkFeatures(const WorkFeatureInputRecord& record, xrchandle<KBox3D> box,
                       std::vector<std::unique_ptr<IObject>>& out);

// Each builds every datum of its list that is visible or, when the filter
// options want invisible work features (or there are none), hidden too.
// False when the model has no list of that kind.
bool BuildWorkPoints(const WorkFeatureInputRecord& record,
                     std::vector<std::unique_ptr<IObject>>& out);
bool BuildWorkAxes(const WorkFeatureInputRecord& record,
                   std::vector<std::unique_ptr<IObject>>& out);
// `box` as for BuildWorkFeatures: taken over, also without a list.
bool BuildWorkPlanes(const WorkFeatureInputRecord& record, xrchandle<KBox3D> box,
                     std::vector<std::unique_ptr<IObject>>& out);

// Whether the model has any datum list, an empty one included.
bool ModelHasDatums(const xrchandle<KWModel>& model);
// Whether the model's datum-plane list holds a plane (the planes' extents
// need the model's box).
bool ModelHasDatumPlanes(const xrchandle<KWModel>& model);

} // namespace PROEUtil
} // namespace ZEF
