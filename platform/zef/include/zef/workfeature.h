// Work features: datum axes, points and planes as geometric objects of the
// document, and the value types and number helpers their geometry uses.
#pragma once

#include "zef/util.h"

#include "zef/geometry.h"

namespace ZEF {

// A datum axis: Position is its start point.
class ZEF_API IWorkAxis : public IWorkFeature {
public:
    // End point minus start point.
    virtual void Direction(double& x, double& y, double& z) const = 0;
    virtual void EndPoint(double& x, double& y, double& z) const = 0;
};

class ZEF_API IWorkPoint : public IWorkFeature {
public:
};

// A plane: Position is its origin.
class ZEF_API IWorkPlane : public IWorkFeature {
public:
    virtual void Normal(double& x, double& y, double& z) const = 0;
    // False, with the outputs untouched, when the plane has no x direction.
    virtual bool XDirection(double& x, double& y, double& z) const = 0;
    // The minimum corner, then the maximum corner, of the plane's extent.
    virtual bool Extents(double& minX, double& minY, double& minZ, double& maxX, double& maxY,
                         double& maxZ) const = 0;
};

} // namespace ZEF
