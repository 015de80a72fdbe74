// Small helpers of the surface data objects: writing triples and reading
// toolkit points and vectors. Callers hold the toolkit lock.
#pragma once

#include "granite/granite.h"
#include "producer/toolkit_codes.h"
#include "zef/values.h"

inline void GrWrite(double& x, double& y, double& z, double vx, double vy, double vz) {
    x = vx;
    y = vy;
    z = vz;
}

// The point's coordinates; false, the outputs untouched, for an empty point.
inline bool GrWritePoint(const xrchandle<KPoint3D>& point, double& x, double& y, double& z) {
    if (!point)
        return false;
    GrWrite(x, y, z, point->X(), point->Y(), point->Z());
    return true;
}

// The vector's components; false, the outputs untouched, for an empty one.
inline bool GrWriteVector(const xrchandle<KVector3D>& vector, double& x, double& y, double& z) {
    if (!vector)
        return false;
    GrWrite(x, y, z, vector->X(), vector->Y(), vector->Z());
    return true;
}

inline ZEF::Vector GrVectorOf(const KVector3D& v) {
    return ZEF::Vector(v.X(), v.Y(), v.Z());
}

// A minor radius of exactly zero (-0.0 included) is answered as -1e-9.
inline double GrNonZeroRadius(double radius) {
    return radius == 0.0 ? ZEF::PROECodes::kZeroMinorRadius : radius;
}
