#include "pmi/part_scope_data.h"

namespace ZEF {

void PROEPartScopeData::DropReference(PROEPartScopeData*& data) {
    if (!data)
        return;
    if (--data->count_ == 0)
        delete data;
    data = nullptr;
}

} // namespace ZEF
