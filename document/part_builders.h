// The builders that a part calls beyond its own code: the body, work-feature,
// mesh and layer builders (their own headers), the material, and the
// annotations, which come with their own change and build nothing until
// then.
#pragma once

#include "document/body_builders.h"
#include "document/layer.h"
#include "document/polygon_mesh.h"
#include "document/work_feature_builders.h"
#include "granite/granite.h"
#include "producer/units_strings.h"
#include "zef/changekey.h"
#include "zef/object.h"

#include <set>
#include <vector>

namespace ZEF {

class PROEPart;

namespace PROEUtil {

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
