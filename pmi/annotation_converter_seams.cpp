// The converter's steps of the kinds that come after the notes: the
// dimensions and tolerances, their frames, and the datum tags. Each is
// called where the converter's main loop and finishing passes call it and
// converts nothing yet.
#include "pmi/annotation_converter.h"

namespace ZEF {

void PROEAnnotationConverter::CollectDatumTags() {}

void PROEAnnotationConverter::ConvertDimension(xrchandle<KDimension>) {}

void PROEAnnotationConverter::ConvertGeometricTolerance(xrchandle<KGtolerance>) {}

void PROEAnnotationConverter::ResolveDimensionTolerances() {}

void PROEAnnotationConverter::ResolveDatumReferences() {}

void PROEAnnotationConverter::BuildVisualGeometricTolerance(
    const UTF8String&, const std::vector<xrchandle<KGtolerance>>&) {}

} // namespace ZEF
