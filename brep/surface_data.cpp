/*
 * Defines the source tags of the surface kinds and the two helpers that GrSurfaceAdaptor calls for
 * its data id and parameter box. Both helpers report missing data through the return code.
 */
#include "brep/surface_data.h"

#include "zef/util.h"

// Adaptors keep the bare pointer to their tag, so these must stay literals or other storage that
// lives as long as the program.
const char16_t* const kGrPlaneSourceTag = u"ZEF_PLANE_FROM_PROE";
const char16_t* const kGrCylinderSourceTag = u"ZEF_CYLINDER_FROM_PROE";
const char16_t* const kGrConeSourceTag = u"ZEF_CONE_FROM_PROE";
const char16_t* const kGrSphereSourceTag = u"ZEF_SPHERE_FROM_PROE";
const char16_t* const kGrTorusSourceTag = u"ZEF_TORUS_FROM_PROE";
const char16_t* const kGrNurbsSurfaceSourceTag = u"ZEF_NURBS_SURFACE_FROM_PROE";
const char16_t* const kGrRuledSurfaceSourceTag = u"ZEF_RULED_SURFACE_FROM_PROE";

using namespace ZEF;

DataReturnCodeEnum GrSurfaceDataId(std::uint32_t faceId, const char16_t* tag, UTF8String& id,
                                   UTF16String& sourceTag) {
    // Widened from 32 bits without sign, so that a face number the toolkit
    // gave as a negative int reads the same on every platform.
    id = UTF8String(StringUtil::FromUnsignedlong(static_cast<std::uint64_t>(faceId), "%lu"));
    if (id.empty() || id == "0")
        return kDataNotAvailable;
    sourceTag = tag;
    return kDataSuccess;
}

DataReturnCodeEnum GrSurfaceParameterRange(const xrchandle<KSurface>& surface, ParameterBox& box) {
    GrToolkitLock lock(GrToolkitMutex);
    if (!surface)
        return kDataNoObject;
    const xrchandle<KBoxUV> uv = surface->GetParameterBox();
    if (!uv)
        return kDataNoObject;
    const xrchandle<KPointUV> min = uv->GetMinPoint();
    const xrchandle<KPointUV> max = uv->GetMaxPoint();
    if (!min || !max)
        return kDataNoObject;
    // The corners are regrouped by direction: (0, 1) and (2, 5) give u from 0 to 2 and v from 1 to
    // 5.
    box = ParameterBox(Interval(min->U(), max->U()), Interval(min->V(), max->V()));
    return kDataSuccess;
}
