#include "pmi/part_scope_data.h"

#include "document/work_features.h"

namespace ZEF {

void PROEPartScopeData::DropReference(PROEPartScopeData*& data) {
    if (!data)
        return;
    if (--data->count_ == 0)
        delete data;
    data = nullptr;
}

void PROEPartScopeData::RegisterEntity(std::int32_t entityKey, const UTF8String& pathId,
                                       const UTF8String& subEntityId) {
    entities_.emplace(entityKey, std::make_pair(pathId, subEntityId));
}

void PROEPartScopeData::RegisterWorkPlane(const PROEWorkPlane& plane,
                                          const xrchandle<KList>& path) {
    const xrchandle<KDatum> datum = plane.DatumHandle();
    if (!datum)
        return;
    // Planes of components (a non-empty path) and the planes' frames, by
    // which annotation planes are matched, come with the annotations.
    if (path && path->GetCount() > 0)
        return;
    const std::int32_t entity = datum->GetId();
    if (entity != -1)
        datumPlanes_.emplace(entity, plane.Id());
}

} // namespace ZEF
