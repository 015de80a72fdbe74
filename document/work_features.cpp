/*
 * Copies the toolkit geometry of datum axes, points and planes into plain numbers at construction,
 * then answers coordinate queries and builds change keys from those copies. Each constructor that
 * takes a datum hands it to the shared base first and reads it back through Datum(), because the
 * parameter has been moved from by then. A change key is built in a fixed sequence: the shared
 * frame sections, the values particular to the kind, then FinishKey, which hashes the whole.
 * Missing geometry is no error: the affected members keep their initial values, and the key is
 * built from those.
 */
#include "document/work_features.h"

#include "producer/change_key.h"
#include "zef/changekey.h"
#include "zef/util.h"

#include <utility>

namespace ZEF {

namespace {

// Dereferences the handle unchecked, so the caller must test it first.
void Store(const xrchandle<KPoint3D>& point, double (&out)[3]) {
    out[0] = point->X();
    out[1] = point->Y();
    out[2] = point->Z();
}

// X and Y are read into locals because C++ leaves the evaluation order of function arguments open;
// this way the toolkit is asked for X, Y and Z in that order. The handle must not be empty.
Position PositionOf(const xrchandle<KPoint3D>& point) {
    const double x = point->X();
    const double y = point->Y();
    return Position(x, y, point->Z());
}

Vector VectorOf(const xrchandle<KVector3D>& vector) {
    const double x = vector->X();
    const double y = vector->Y();
    return Vector(x, y, vector->Z());
}

// The datum's geometry as the class it should be; empty when the datum has
// none or answers another kind of geometry.
template <class T> xrchandle<T> GeometryOf(const xrchandle<KDatum>& datum) {
    // Testing the datum here lets the constructors pass on an empty one and check only the result.
    if (!datum)
        return {};
    const xrchandle<xobject> geometry = datum->DatumGeometry();
    return xrchandle<T>::attach(T::cast(geometry));
}

} // namespace

// ---- What all three share ---------------------------------------------------

template <class Interface>
PROEWorkFeatureBase<Interface>::PROEWorkFeatureBase(const UTF8String& id, const UTF16String& name,
                                                    xrchandle<KDatum> datum)
    : id_(id), name_(name), datum_(std::move(datum)) {}

template <class Interface>
IsValueSpecifiedEnum PROEWorkFeatureBase<Interface>::VersionPersistentId(UTF8String& id) const {
    // Without a datum the caller's id is left untouched. With one, an item id of 42 gives the text
    // "42".
    if (!datum_)
        return kNotSpecified;
    id = UTF8String(StringUtil::FromInt(datum_->GetId(), "%d"));
    return kSpecified;
}

template <class Interface>
void PROEWorkFeatureBase<Interface>::AppendFrameSections(UTF8String& key,
                                                         SnapshotVersionEnum version) const {
    PROEChangeKey::AppendWorkFeaturePosition(this, key, version);
}

// The extension data has to go in before the hash, which replaces the key's text in place;
// anything appended after this call would stay outside the digest.
template <class Interface>
IsValueSpecifiedEnum PROEWorkFeatureBase<Interface>::FinishKey(UTF8String& key,
                                                               SnapshotVersionEnum version) const {
    PROEChangeKey::AppendExtensionData(this, key, version);
    ChangeKeyUtil::ToSHA1(key);
    return kSpecified;
}

// The member templates above are defined only in this source file, so these instantiations supply
// them to other translation units. A work feature over a further interface needs its own line
// here.
template class PROEWorkFeatureBase<IWorkAxis>;
template class PROEWorkFeatureBase<IWorkPoint>;
template class PROEWorkFeatureBase<IWorkPlane>;

// ---- Axis -------------------------------------------------------------------

PROEWorkAxis::PROEWorkAxis(const UTF8String& id, const UTF16String& name, xrchandle<KDatum> datum)
    : PROEWorkFeatureBase(id, name, std::move(datum)) {
    const xrchandle<KLine> line = GeometryOf<KLine>(Datum());
    if (!line)
        return;
    const xrchandle<KPoint3D> start = line->LineStartPoint();
    const xrchandle<KPoint3D> end = line->LineEndPoint();
    // Both ends are required before anything is stored, so a lone end point can't produce a
    // misleading direction.
    if (!start || !end)
        return;
    double s[3];
    double e[3];
    // Coordinate by coordinate, start then end, as the toolkit is asked.
    s[0] = start->X();
    e[0] = end->X();
    s[1] = start->Y();
    e[1] = end->Y();
    s[2] = start->Z();
    e[2] = end->Z();
    for (int i = 0; i < 3; ++i) {
        start_[i] = s[i];
        end_[i] = e[i];
        // A start of (1, 2, 3) and an end of (4, 6, 3) store the direction (3, 4, 0), whose length
        // of 5 is the distance between the points.
        direction_[i] = e[i] - s[i];
    }
}

// The end point is not appended as such; it affects the key through the direction, which is end
// minus start.
IsValueSpecifiedEnum PROEWorkAxis::ChangeKey(SnapshotVersionEnum version, UTF8String& key) const {
    AppendFrameSections(key, version);
    double x = 0.0, y = 0.0, z = 0.0;
    Direction(x, y, z);
    ChangeKeyUtil::Append(key, x, y, z);
    return FinishKey(key, version);
}

void PROEWorkAxis::Position(double& x, double& y, double& z) const {
    x = start_[0];
    y = start_[1];
    z = start_[2];
}

void PROEWorkAxis::Direction(double& x, double& y, double& z) const {
    x = direction_[0];
    y = direction_[1];
    z = direction_[2];
}

void PROEWorkAxis::EndPoint(double& x, double& y, double& z) const {
    x = end_[0];
    y = end_[1];
    z = end_[2];
}

// ---- Point ------------------------------------------------------------------

PROEWorkPoint::PROEWorkPoint(const UTF8String& id, const UTF16String& name, xrchandle<KDatum> datum)
    : PROEWorkFeatureBase(id, name, std::move(datum)) {
    const xrchandle<KPoint3D> point = GeometryOf<KPoint3D>(Datum());
    if (point) {
        double p[3];
        Store(point, p);
        for (int i = 0; i < 3; ++i)
            position_[i] = p[i];
    }
}

// Appends no values of its own between the shared sections and the hash.
IsValueSpecifiedEnum PROEWorkPoint::ChangeKey(SnapshotVersionEnum version, UTF8String& key) const {
    AppendFrameSections(key, version);
    return FinishKey(key, version);
}

void PROEWorkPoint::Position(double& x, double& y, double& z) const {
    x = position_[0];
    y = position_[1];
    z = position_[2];
}

// ---- Plane ------------------------------------------------------------------

PROEWorkPlane::PROEWorkPlane(const UTF8String& id, const UTF16String& name, xrchandle<KDatum> datum,
                             xrchandle<KBox3D> box)
    : PROEWorkFeatureBase(id, name, std::move(datum)) {
    SetFrame(GeometryOf<KCsys>(Datum()), std::move(box));
}

PROEWorkPlane::PROEWorkPlane(const UTF8String& id, const UTF16String& name, xrchandle<KCsys> csys,
                             xrchandle<KBox3D> box)
    : PROEWorkFeatureBase(id, name) {
    // The base was built without a datum, so VersionPersistentId answers kNotSpecified for such a
    // plane.
    SetFrame(std::move(csys), std::move(box));
}

// Parts that can't be read are skipped, not reset, so a second call with incomplete input keeps
// the earlier values for them.
void PROEWorkPlane::SetFrame(xrchandle<KCsys> csys, xrchandle<KBox3D> box) {
    if (!csys)
        return;
    const xrchandle<KPoint3D> origin = csys->GetOrigin();
    const xrchandle<KVector3D> zAxis = csys->GetZAxis();
    // Origin and normal are stored as a pair, so the plane never combines a new origin with an old
    // normal. The x direction below is independent of them.
    if (origin && zAxis) {
        origin_ = PositionOf(origin);
        normal_ = VectorOf(zAxis);
    }
    const xrchandle<KVector3D> xAxis = csys->GetXAxis();
    if (xAxis)
        xDirection_ = VectorOf(xAxis);
    if (!box)
        return;
    const xrchandle<KPoint3D> min = box->GetMinPoint();
    const xrchandle<KPoint3D> max = box->GetMaxPoint();
    // Each corner is stored on its own; if one is missing, the other is still taken.
    if (min)
        min_ = PositionOf(min);
    if (max)
        max_ = PositionOf(max);
}

// Appends normal, x direction, minimum corner and maximum corner, twelve numbers in all. Their
// order is part of the hashed text, so rearranging them would change the keys of unchanged planes.
IsValueSpecifiedEnum PROEWorkPlane::ChangeKey(SnapshotVersionEnum version, UTF8String& key) const {
    AppendFrameSections(key, version);
    double x = 0.0, y = 0.0, z = 0.0;
    Normal(x, y, z);
    ChangeKeyUtil::Append(key, x, y, z);
    // The zeros matter: XDirection leaves its outputs alone when it answers false.
    double dx = 0.0, dy = 0.0, dz = 0.0;
    XDirection(dx, dy, dz); // a missing x direction appends zeros
    ChangeKeyUtil::Append(key, dx, dy, dz);
    // Elements 0 to 2 receive the minimum corner and 3 to 5 the maximum.
    double e[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    Extents(e[0], e[1], e[2], e[3], e[4], e[5]);
    ChangeKeyUtil::Append(key, e[0], e[1], e[2]);
    ChangeKeyUtil::Append(key, e[3], e[4], e[5]);
    return FinishKey(key, version);
}

void PROEWorkPlane::Position(double& x, double& y, double& z) const {
    x = origin_.X();
    y = origin_.Y();
    z = origin_.Z();
}

void PROEWorkPlane::Normal(double& x, double& y, double& z) const {
    x = normal_.X();
    y = normal_.Y();
    z = normal_.Z();
}

bool PROEWorkPlane::XDirection(double& x, double& y, double& z) const {
    // A vector that is zero within the tolerance counts as missing, which covers both an x axis
    // that was never read and a degenerate one.
    if (xDirection_.IsZero(MathUtil::kZEROTOLERANCE))
        return false;
    x = xDirection_.X();
    y = xDirection_.Y();
    z = xDirection_.Z();
    return true;
}

bool PROEWorkPlane::Extents(double& minX, double& minY, double& minZ, double& maxX, double& maxY,
                            double& maxZ) const {
    minX = min_.X();
    minY = min_.Y();
    minZ = min_.Z();
    maxX = max_.X();
    maxY = max_.Y();
    maxZ = max_.Z();
    return true;
}

} // namespace ZEF
