// Work features: the host's view of a model's datum points, axes and planes,
// and of the planes that annotations lie in.
//
// Each object is a snapshot: the constructor reads the geometry from the
// toolkit once and every later answer comes from the stored values. The
// datum stays held only for VersionPersistentId and DatumHandle. Values are
// in the model's own length unit; a unit that needs a factor is presented as
// the scaling transform (ApplyScale). No locks: work features are built in
// the single producer pass.
#pragma once

#include "granite/granite.h"
#include "producer/geometry_frame.h"
#include "zef/workfeature.h"

#include <memory>

namespace ZEF {

// What the three kinds share: id, name, unit, visibility, tolerances, the
// scaling transform and the datum.
template <class Interface> class PROEWorkFeatureBase : public Interface {
public:
    UTF8String Id() const override { return id_; }
    UTF16String Name() const override { return name_; }
    // The datum's item id as decimal text; not specified without a datum.
    IsValueSpecifiedEnum VersionPersistentId(UTF8String& id) const override;

    double AngularTolerance() const override { return -1.0; }
    double LinearTolerance() const override { return -1.0; }
    double ParamTolerance() const override { return -1.0; }

    // Null unless ApplyScale was given a factor other than 1.
    const Matrix3d* Transform() const override { return frame_.Transform(); }
    // Specified whatever the unit, also while it is still 0.
    IsValueSpecifiedEnum LengthUnit(UnitTypeEnum& unit) const override {
        return frame_.LengthUnit(unit);
    }
    bool IsVisible() const override { return frame_.IsVisible(); }

    // Units, visibility and scale, set by the builder before the object is
    // handed on (PROEGeometryFrame::Set).
    PROEGeometryFrame& Frame() { return frame_; }
    // Presents `factor` as a uniform scaling; a factor equal to 1 within
    // MathUtil::kZEROTOLERANCE changes nothing, a later factor replaces an
    // earlier one.
    void ApplyScale(double factor) { frame_.ApplyScale(factor); }
    // A counted copy of the datum; empty when there is none.
    xrchandle<KDatum> DatumHandle() const { return datum_; }

protected:
    // Takes the datum handle over.
    PROEWorkFeatureBase(const UTF8String& id, const UTF16String& name, xrchandle<KDatum> datum);
    // Without a datum.
    PROEWorkFeatureBase(const UTF8String& id, const UTF16String& name) : id_(id), name_(name) {}
    // The three sections every work-feature key starts and ends with.
    void AppendFrameSections(UTF8String& key, SnapshotVersionEnum version) const;
    IsValueSpecifiedEnum FinishKey(UTF8String& key, SnapshotVersionEnum version) const;

    const xrchandle<KDatum>& Datum() const { return datum_; }

private:
    UTF8String id_;
    UTF16String name_;
    PROEGeometryFrame frame_{kUnitUnknown};
    xrchandle<KDatum> datum_;
};

// A datum axis, from its line's start point to its end point.
class PROEWorkAxis : public PROEWorkFeatureBase<IWorkAxis> {
public:
    // Reads the line now; an axis without a line or without either end point
    // keeps all its coordinates at 0. Takes the datum handle over.
    PROEWorkAxis(const UTF8String& id, const UTF16String& name, xrchandle<KDatum> datum);

    IsValueSpecifiedEnum ChangeKey(SnapshotVersionEnum version, UTF8String& key) const override;
    // The start point.
    void Position(double& x, double& y, double& z) const override;
    // End point minus start point, not normalised.
    void Direction(double& x, double& y, double& z) const override;
    void EndPoint(double& x, double& y, double& z) const override;

private:
    double start_[3] = {0.0, 0.0, 0.0};
    double end_[3] = {0.0, 0.0, 0.0};
    double direction_[3] = {0.0, 0.0, 0.0};
};

// A datum point.
class PROEWorkPoint : public PROEWorkFeatureBase<IWorkPoint> {
public:
    // Reads the point now; without one the position is the origin. Takes the
    // datum handle over.
    PROEWorkPoint(const UTF8String& id, const UTF16String& name, xrchandle<KDatum> datum);

    IsValueSpecifiedEnum ChangeKey(SnapshotVersionEnum version, UTF8String& key) const override;
    void Position(double& x, double& y, double& z) const override;

private:
    double position_[3] = {0.0, 0.0, 0.0};
};

// A datum plane, or a plane that annotations lie in. Its extents are the
// corners of the box it was given (the model's bounding box), so all planes
// of one model report the same extents.
class PROEWorkPlane : public PROEWorkFeatureBase<IWorkPlane> {
public:
    // A datum plane: the frame is the datum's coordinate system. Takes both
    // handles over.
    PROEWorkPlane(const UTF8String& id, const UTF16String& name, xrchandle<KDatum> datum,
                  xrchandle<KBox3D> box);
    // An annotation plane of the given coordinate system; it has no datum.
    // Takes both handles over.
    PROEWorkPlane(const UTF8String& id, const UTF16String& name, xrchandle<KCsys> csys,
                  xrchandle<KBox3D> box);

    IsValueSpecifiedEnum ChangeKey(SnapshotVersionEnum version, UTF8String& key) const override;
    // The origin.
    void Position(double& x, double& y, double& z) const override;
    // The coordinate system's z axis as stored, not normalised.
    void Normal(double& x, double& y, double& z) const override;
    bool XDirection(double& x, double& y, double& z) const override;
    // Always true: a plane that read no frame or no box answers the
    // degenerate extents at the origin.
    bool Extents(double& minX, double& minY, double& minZ, double& maxX, double& maxY,
                 double& maxZ) const override;

    // Reads origin and normal (only when the system has both), the x
    // direction and the box corners. Without a coordinate system nothing is
    // read, not even the box. Both handles are released.
    void SetFrame(xrchandle<KCsys> csys, xrchandle<KBox3D> box);

private:
    ZEF::Position origin_;
    ZEF::Vector normal_;
    ZEF::Vector xDirection_;
    ZEF::Position min_;
    ZEF::Position max_;
};

} // namespace ZEF
