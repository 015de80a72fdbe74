// GrNurbSurfData: a toolkit B-spline surface (KBsplsrf) as the host's NURBS
// surface data: degrees, knots, control points (u-major: point (i, j) is
// item i * (points in v) + j) and weights. The knot, weight and control
// point sequences and the knot counts are read once, at construction; the
// degrees and the weight and point counts are asked of the toolkit at each
// call that needs them. Control points are answered as stored, not
// multiplied by their weights. Toolkit calls hold GrToolkitMutex.
#pragma once

#include "brep/surface_data.h"

class GrNurbSurfData : public GrSurfaceAdaptor<ZEF::INurbsSurfaceData, KBsplsrf> {
public:
    GrNurbSurfData(const xrchandle<KBsplsrf>& surface, const ZEF::IBaseData* owner,
                   std::uint32_t faceId);
    ~GrNurbSurfData() override;

    // 0 first; 1 without the surface or for a negative degree.
    ZEF::DataReturnCodeEnum UDegree(int& degree) const override;
    ZEF::DataReturnCodeEnum VDegree(int& degree) const override;
    // The counts read at construction, 0 first; 1 for a negative count.
    // Without a surface UKnotCount answers 0 but VKnotCount 1.
    ZEF::DataReturnCodeEnum UKnotCount(int& count) const override;
    ZEF::DataReturnCodeEnum VKnotCount(int& count) const override;
    // Knot count - degree - 1, 0 first; 1 without the surface or when negative.
    ZEF::DataReturnCodeEnum UControlPointCount(int& count) const override;
    ZEF::DataReturnCodeEnum VControlPointCount(int& count) const override;
    // True when there are as many weights as control points; 1, the flag
    // untouched, without the surface.
    ZEF::DataReturnCodeEnum IsRational(bool& rational) const override;
    // 0.0 first; 1 without the surface or knots, or for an index outside
    // the knots.
    ZEF::DataReturnCodeEnum UKnot(int index, double& knot) const override;
    ZEF::DataReturnCodeEnum VKnot(int index, double& knot) const override;
    // 0, 0, 0 and weight 1.0 first; 1 for an index pair outside the grid of
    // points, or a point the toolkit does not hold.
    ZEF::DataReturnCodeEnum ControlPoint(int i, int j, double& x, double& y, double& z,
                                         double& weight) const override;
    // 0, always, without asking the toolkit.
    ZEF::DataReturnCodeEnum SurfaceForm(std::int64_t& form) const override;
    ZEF::DataReturnCodeEnum SurfaceFlags(std::int64_t& flags) const override;
    // False, false without asking the toolkit.
    ZEF::DataReturnCodeEnum IsClosed(bool& inU, bool& inV) const override;
    // False, false first; then each flag is 1; 1 without the surface.
    ZEF::DataReturnCodeEnum IsPeriodic(bool& inU, bool& inV) const override;

private:
    // Under the lock, in the reverse order of the fields.
    void ReleaseHandles();
    ZEF::DataReturnCodeEnum PointCount(std::int32_t knots, std::int32_t degree, int& count) const;
    static ZEF::DataReturnCodeEnum Knot(const xrchandle<xrealsequence>& knots, std::int32_t count,
                                        int index, double& knot);

    xrchandle<xrealsequence> uKnots_;
    xrchandle<xrealsequence> vKnots_;
    xrchandle<xrealsequence> weights_;
    xrchandle<xpointsequence> controlPoints_;
    std::int32_t uKnotCount_ = 0;
    std::int32_t vKnotCount_ = 0;
};
