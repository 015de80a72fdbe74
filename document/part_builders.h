// The builders that a part calls beyond its own code: the body, work-feature,
// mesh and layer builders (their own headers) and the material. The
// annotations are the converter's (pmi/annotation_converter.h).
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

// The part's physical material as extension data; false when the model has
// none.
bool ReadPartMaterial(const xrchandle<KWModel>& model, ExtensionDataContent& content);
// The change key of the material read by ReadPartMaterial.
void PartMaterialChangeKey(const ExtensionDataContent& content, SnapshotVersionEnum version,
                           UTF8String& key);

} // namespace PROEUtil
} // namespace ZEF
