/*
 * Keeps ids in insertion order in ids_, while index_ answers whether an id is already present.
 */
#include "zef/idset.h"

namespace ZEF {

bool IdSet::AddWithUniquenessCheck(const UTF8String& id) {
    if (!index_.insert(id).second)
        return false;
    ids_.push_back(id);
    return true;
}

// Still updates index_, so later checked adds see this id; a repeated id appears twice in ids_.
void IdSet::AddWithoutUniquenessCheck(const UTF8String& id) {
    index_.insert(id);
    ids_.push_back(id);
}

void IdSet::Clear() {
    ids_.clear();
    index_.clear();
}

} // namespace ZEF
