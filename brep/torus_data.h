// GrTorusData and GrSphereData: a toolkit torus (KTorus) as the host's torus
// data, or, when its major radius is (near) zero, as sphere data: the
// toolkit gives spheres as tori. Both take the torus's frame at
// construction (centre at its origin, axis its z axis). A minor radius of
// exactly zero is answered as -1e-9. Both answer closed in u and v, and
// periodic where the toolkit's flag is 1. Toolkit calls hold
// GrToolkitMutex.
#pragma once

#include "brep/surface_data.h"

// What the sphere and the torus share over one toolkit torus.
template <class Interface> class GrTorusBase : public GrSurfaceAdaptor<Interface, KTorus> {
public:
    // 0, 0, 0 first; 1 without a frame. An empty origin keeps the zeros.
    ZEF::DataReturnCodeEnum Center(double& x, double& y, double& z) const override;
    // True, true always; 1 without the torus.
    ZEF::DataReturnCodeEnum IsClosed(bool& inU, bool& inV) const override;
    // False, false first; then each flag is 1; 1 without the torus.
    ZEF::DataReturnCodeEnum IsPeriodic(bool& inU, bool& inV) const override;

protected:
    GrTorusBase(const xrchandle<KTorus>& torus, const ZEF::IBaseData* owner, std::uint32_t faceId,
                const char16_t* tag);
    ~GrTorusBase() override;
    // The minor radius (-1e-9 for exactly zero); 0.0 and 1 without the torus.
    ZEF::DataReturnCodeEnum ReadMinorRadius(double& radius) const;

    xrchandle<KCsys> frame_;
};

class GrSphereData : public GrTorusBase<ZEF::ISphereData> {
public:
    GrSphereData(const xrchandle<KTorus>& torus, const ZEF::IBaseData* owner, std::uint32_t faceId);
    // The torus's minor radius.
    ZEF::DataReturnCodeEnum Radius(double& radius) const override;
};

class GrTorusData : public GrTorusBase<ZEF::ITorusData> {
public:
    GrTorusData(const xrchandle<KTorus>& torus, const ZEF::IBaseData* owner, std::uint32_t faceId);
    // 0, 0, 1 first; 1 without a frame. An empty vector keeps the default.
    ZEF::DataReturnCodeEnum Axis(double& x, double& y, double& z) const override;
    // 0.0 first; 1 without the torus.
    ZEF::DataReturnCodeEnum MajorRadius(double& radius) const override;
    ZEF::DataReturnCodeEnum MinorRadius(double& radius) const override;
};
