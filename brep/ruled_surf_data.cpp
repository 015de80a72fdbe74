/*
 * Hands out the two generator curves of a toolkit ruled surface as curve data. FirstCurve and
 * SecondCurve both go through Generator, which builds a curve on demand and caches it, so a
 * pointer given to the host stays valid until this surface is destroyed. The closed and periodic
 * queries answer constants without touching the toolkit.
 */
#include "brep/ruled_surf_data.h"

#include "brep/curve_data.h"

using namespace ZEF;

GrRuledSurfData::GrRuledSurfData(const xrchandle<KRuledSurface>& surface, const IBaseData* owner,
                                 std::uint32_t faceId)
    : GrSurfaceAdaptor(surface, owner, faceId, kGrRuledSurfaceSourceTag) {}

GrRuledSurfData::~GrRuledSurfData() {
    // The curves release their handles under the lock themselves.
    secondCurve_.reset();
    // Done in the destructor body so that both curves, which were built with this object as owner,
    // are gone before the base destructor releases the surface.
    firstCurve_.reset();
}

// `get` selects the generator and `cache` must be the slot that belongs to it; a mismatched pair
// would store one curve under the other's name.
DataReturnCodeEnum GrRuledSurfData::Generator(xrchandle<KCurve> (KRuledSurface::*get)() const,
                                              std::unique_ptr<ICurveData>& cache,
                                              ICurveData*& curve) const {
    GrToolkitLock lock(GrToolkitMutex);
    if (!surface_)
        return kDataNoObject;
    if (cache) {
        curve = cache.get();
        return kDataSuccess;
    }
    curve = nullptr;
    ICurveData* made = nullptr;
    // The lock stays held while the factory runs; being recursive, it can be taken again by the
    // curve's constructor.
    GrCreateCurveData(((*surface_).*get)(), this, made, xrchandle<KEdge>());
    if (!made)
        return kDataNoObject;
    cache.reset(made);
    curve = made;
    return kDataSuccess;
}

DataReturnCodeEnum GrRuledSurfData::FirstCurve(ICurveData*& curve) const {
    return Generator(&KRuledSurface::GetFirstCurve, firstCurve_, curve);
}

DataReturnCodeEnum GrRuledSurfData::SecondCurve(ICurveData*& curve) const {
    return Generator(&KRuledSurface::GetSecondCurve, secondCurve_, curve);
}

bool GrRuledSurfData::FirstCurveFlag() const {
    GrToolkitLock lock(GrToolkitMutex);
    if (!surface_)
        return false;
    const xrchandle<KCurve> first = surface_->GetFirstCurve();
    return first && first->QueryFlag() == 1;
}

bool GrRuledSurfData::SecondCurveFlag() const {
    return false;
}

DataReturnCodeEnum GrRuledSurfData::IsClosed(bool& inU, bool& inV) const {
    inU = inV = false;
    return kDataSuccess;
}

DataReturnCodeEnum GrRuledSurfData::IsPeriodic(bool& inU, bool& inV) const {
    inU = inV = false;
    return kDataSuccess;
}
