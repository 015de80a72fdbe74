/*
 * Maps filter queries to their names and back and sets the default answers.
 */
#include "zef/options.h"

#include <cstring>

namespace ZEF {
namespace {
// The order must match QueryEnum, because positions are cast to it. A missing name would leave a
// null entry that reaches strcmp.
const char* const kNames[FilterOptions::kQueryCount] = {
    "WantSolidBodies",
    "WantItemBodies",
    "WantWireBodies",
    "WantPolygonMeshes",
    "WantWorkPlanes",
    "WantWorkAxes",
    "WantWorkPoints",
    "WantHiddenSolidBodies",
    "WantHiddenItemBodies",
    "WantHiddenWireBodies",
    "WantHiddenComponents",
    "WantPMI",
    "NoLoad",
    "WantInvisibleWorkFeature",
};
} // namespace

BaseOptions::~BaseOptions() = default;

FilterOptions::FilterOptions() {
    answers_.fill(true);
    // The one query that starts out false.
    answers_[kNoLoad] = false;
}

FilterOptions::~FilterOptions() = default;

// Case-sensitive; a null or unknown name gives kQueryCount, for which QueryName returns "".
FilterOptions::QueryEnum FilterOptions::QueryByName(const char* name) {
    for (std::size_t i = 0; i < kQueryCount; ++i)
        if (name && std::strcmp(name, kNames[i]) == 0)
            return static_cast<QueryEnum>(i);
    return kQueryCount;
}

const char* FilterOptions::QueryName(QueryEnum query) {
    return query < kQueryCount ? kNames[query] : "";
}

} // namespace ZEF
