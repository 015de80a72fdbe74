/*
 * Chooses and builds the surface data object for a face from the toolkit's surface type code.
 * Types with a class of their own are cast and wrapped; a torus is first measured to decide
 * between torus and sphere; certain other types go through their B-spline form. A null result
 * means that no surface data could be made.
 */
#include "brep/face_surface.h"

#include "brep/body_data.h"
#include "brep/brep_util.h"
#include "brep/cone_data.h"
#include "brep/cylinder_data.h"
#include "brep/nurb_surf_data.h"
#include "brep/plane_data.h"
#include "brep/toolkit_mutex.h"
#include "brep/torus_data.h"
#include "producer/file_errors.h"
#include "producer/toolkit_codes.h"
#include "zef/util.h"

#include <cmath>

using namespace ZEF;
namespace Codes = ZEF::PROECodes;

namespace {

// The surface's B-spline form; empty when the toolkit gives none or fails.
xrchandle<KBsplsrf> BsplineForm(const xrchandle<KSurface>& surface) {
    try {
        // Only this call is guarded, so toolkit errors from the casts and constructors below still
        // reach the caller.
        return surface->GetBsplineSurfaceForm();
    } catch (xthrowable* error) {
        const PROEUtil::CaughtToolkitError caught(error);
        if (caught.IsKernelError())
            AssertOption::IsAssertEnabled();
        // An empty form makes the factory return null, so a failed conversion looks to the caller
        // like an unsupported type.
        return {};
    }
}

double ScaleFactorOf(const IBaseData* face) {
    const GrBodyData* body = GrFindOwningBody(face);
    return body ? body->ModelScaleFactor() : 1.0;
}

} // namespace

std::unique_ptr<ISurfaceData> GrCreateSurfaceData(const xrchandle<KSurface>& surface,
                                                  const IBaseData* face, std::uint32_t faceId) {
    // GrFaceData::Surface already holds this lock when it calls, so the mutex must allow nested
    // locking by one thread.
    GrToolkitLock lock(GrToolkitMutex);
    if (!surface)
        return nullptr;
    const std::int32_t type = surface->GetSurfaceType();
    switch (type) {
    case Codes::kSurfaceTypePlane:
        return std::make_unique<GrPlaneData>(xrchandle_cast<KPlane>(surface), face, faceId);
    case Codes::kSurfaceTypeCylinder:
        return std::make_unique<GrCylinderData>(xrchandle_cast<KCylinder>(surface), face, faceId);
    case Codes::kSurfaceTypeCone:
        return std::make_unique<GrConeData>(xrchandle_cast<KCone>(surface), face, faceId);
    case Codes::kSurfaceTypeTorus: {
        const xrchandle<KTorus> torus = xrchandle_cast<KTorus>(surface);
        // The absolute value lets a negative radius count by its size; a failed cast counts as 0.0
        // and so ends in the sphere branch.
        const double major = torus ? std::fabs(torus->GetMajorRadius()) : 0.0;
        // The radius is compared in scaled model units: 0.0005 with scale 0.001 is 5e-7, below the
        // limit of 1e-6, and gives a sphere, while scale 1.0 gives a torus.
        if (major * ScaleFactorOf(face) >= Codes::kMinTorusMajorRadius)
            return std::make_unique<GrTorusData>(torus, face, faceId);
        return std::make_unique<GrSphereData>(torus, face, faceId);
    }
    case Codes::kSurfaceTypeBspline:
        return std::make_unique<GrNurbSurfData>(xrchandle_cast<KBsplsrf>(surface), face, faceId);
    default:
        break;
    }
    // Tested before the conversion, so an unsupported type costs no toolkit request for a form.
    if (!Codes::IsBsplineFormSurfaceType(type))
        return nullptr;
    const xrchandle<KBsplsrf> form = BsplineForm(surface);
    if (!form)
        return nullptr;
    return std::make_unique<GrNurbSurfData>(form, face, faceId);
}
