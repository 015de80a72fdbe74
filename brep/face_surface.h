// The surface data of a face: chosen by the type of the face's toolkit
// surface and built over the toolkit object in the class it expects.
//
//   0 plane -> GrPlaneData            1 cylinder -> GrCylinderData
//   2 cone -> GrConeData              9 B-spline -> GrNurbSurfData
//   3 torus -> GrTorusData when |major radius| times the owning body's
//     model scale factor is at least 1e-6, else GrSphereData
//   4 to 8, 10 to 15 -> GrNurbSurfData over the surface's B-spline form
//   any other type -> none
#pragma once

#include "granite/granite.h"
#include "zef/surface.h"

#include <cstdint>
#include <memory>

// Builds the surface data of `face` (its owner; the face number becomes the
// surface's number) over `surface`, under the toolkit lock. Null for a type
// without a kind of surface data, and for a B-spline form that the toolkit
// does not give: a toolkit error while asking for it is released (a kernel
// error consults the assertion hook first). Toolkit errors elsewhere pass
// out. A face without an owning body counts with a scale factor of 1.0.
std::unique_ptr<ZEF::ISurfaceData> GrCreateSurfaceData(const xrchandle<KSurface>& surface,
                                                       const ZEF::IBaseData* face,
                                                       std::uint32_t faceId);
