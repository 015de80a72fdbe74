// GrRuledSurfData: a toolkit ruled surface (KRuledSurface, swept by
// straight lines between two generator curves) as the host's ruled surface
// data. Each generator is handed out as curve data made by the curve
// factory on its first successful request, kept and destroyed by the
// surface. Neither closed nor periodic. Toolkit calls hold GrToolkitMutex.
// No face makes one: the toolkit offers ruled surfaces to faces through
// their B-spline form.
#pragma once

#include "brep/surface_data.h"

#include <memory>

class GrRuledSurfData : public GrSurfaceAdaptor<ZEF::IRuledSurfaceData, KRuledSurface> {
public:
    GrRuledSurfData(const xrchandle<KRuledSurface>& surface, const ZEF::IBaseData* owner,
                    std::uint32_t faceId);
    ~GrRuledSurfData() override;

    // The first generator's curve data, made once; 1 (`curve` untouched)
    // without the surface, else null first and 1 when the factory builds
    // nothing (a generator that needs an edge gives none); asked again then.
    ZEF::DataReturnCodeEnum FirstCurve(ZEF::ICurveData*& curve) const override;
    ZEF::DataReturnCodeEnum SecondCurve(ZEF::ICurveData*& curve) const override;
    // True when the first generator's flag is 1.
    bool FirstCurveFlag() const override;
    // False, without asking the toolkit.
    bool SecondCurveFlag() const override;
    ZEF::DataReturnCodeEnum IsClosed(bool& inU, bool& inV) const override;
    ZEF::DataReturnCodeEnum IsPeriodic(bool& inU, bool& inV) const override;

private:
    ZEF::DataReturnCodeEnum Generator(xrchandle<KCurve> (KRuledSurface::*get)() const,
                                      std::unique_ptr<ZEF::ICurveData>& cache,
                                      ZEF::ICurveData*& curve) const;

    mutable std::unique_ptr<ZEF::ICurveData> firstCurve_;
    mutable std::unique_ptr<ZEF::ICurveData> secondCurve_;
};
