// Options that the host hands to producers.
#pragma once

#include "zef/export.h"

#include <array>
#include <cstddef>

namespace ZEF {

// Keeps one yes/no answer per query in an array indexed by QueryEnum, which the host fills through
// Set. A producer receives the filter as a const pointer in IProducer::BeginProcess, so it can
// read the answers but not call Set. The named queries and Get read the same array.
class ZEF_API BaseOptions {
public:
    virtual ~BaseOptions();
};

// What the host wants built. Every query answers true until told otherwise,
// except NoLoad, which answers false.
class ZEF_API FilterOptions {
public:
    // Values double as array indices, so a new query belongs before kQueryCount; with
    // kWantSolidBodies at 0, kNoLoad is 12 and kQueryCount 14.
    enum QueryEnum : std::size_t {
        kWantSolidBodies,
        kWantItemBodies,
        kWantWireBodies,
        kWantPolygonMeshes,
        kWantWorkPlanes,
        kWantWorkAxes,
        kWantWorkPoints,
        kWantHiddenSolidBodies,
        kWantHiddenItemBodies,
        kWantHiddenWireBodies,
        kWantHiddenComponents,
        kWantPMI,
        kNoLoad,
        kWantInvisibleWorkFeature,
        kQueryCount
    };

    FilterOptions();
    virtual ~FilterOptions();

    // Virtual, so a subclass may compute its answer; Get would still return the stored flag.
    virtual bool WantSolidBodies() const { return answers_[kWantSolidBodies]; }
    virtual bool WantItemBodies() const { return answers_[kWantItemBodies]; }
    virtual bool WantWireBodies() const { return answers_[kWantWireBodies]; }
    virtual bool WantPolygonMeshes() const { return answers_[kWantPolygonMeshes]; }
    virtual bool WantWorkPlanes() const { return answers_[kWantWorkPlanes]; }
    virtual bool WantWorkAxes() const { return answers_[kWantWorkAxes]; }
    virtual bool WantWorkPoints() const { return answers_[kWantWorkPoints]; }
    virtual bool WantHiddenSolidBodies() const { return answers_[kWantHiddenSolidBodies]; }
    virtual bool WantHiddenItemBodies() const { return answers_[kWantHiddenItemBodies]; }
    virtual bool WantHiddenWireBodies() const { return answers_[kWantHiddenWireBodies]; }
    virtual bool WantHiddenComponents() const { return answers_[kWantHiddenComponents]; }
    virtual bool WantPMI() const { return answers_[kWantPMI]; }
    virtual bool NoLoad() const { return answers_[kNoLoad]; }
    // Not virtual, unlike the other named queries: a call through FilterOptions reads the stored
    // flag.
    bool WantInvisibleWorkFeature() const { return answers_[kWantInvisibleWorkFeature]; }

    // No range check: test a QueryByName result against kQueryCount before passing it here or to
    // Get.
    void Set(QueryEnum query, bool answer) { answers_[query] = answer; }
    bool Get(QueryEnum query) const { return answers_[query]; }
    // The query by its name ("WantSolidBodies", "NoLoad", ...); kQueryCount when unknown.
    static QueryEnum QueryByName(const char* name);
    static const char* QueryName(QueryEnum query);

private:
    // Has no initializer, so the constructor must set every entry.
    std::array<bool, kQueryCount> answers_;
};

} // namespace ZEF
