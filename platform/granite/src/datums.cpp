// Datum features and their geometry (points; lines and coordinate systems
// are in curves.cpp).
#include "builder.h"
#include "rtti.h"
#include "state.h"

// Builds the datums of a model from its description and serves them by list, by id and by
// geometry. buildDatums fills one list per datum kind in the model's items, and the KWModel
// getters pick from those lists with the same kind constants. Points hold a point, axes a line,
// and the remaining kind a coordinate system, whose matrix newCsysMatrix computes on demand.
GRANITE_DEFINE_CLASS(KVector3D, xobject)
GRANITE_DEFINE_CLASS(KDatum, KItem)

using granite::detail::Builder;
using granite::detail::Call;
using granite::detail::iref;

double KVector3D::X() const {
    GRANITE_QUERY("X");
    return m_xyz[0];
}
double KVector3D::Y() const {
    GRANITE_QUERY("Y");
    return m_xyz[1];
}
double KVector3D::Z() const {
    GRANITE_QUERY("Z");
    return m_xyz[2];
}

xrchandle<xobject> KDatum::DatumGeometry() const {
    GRANITE_QUERY("DatumGeometry");
    return m_geometry.handle();
}

// The cast gives null for a point or a line, so only datums whose geometry is a coordinate system
// return one here.
xrchandle<KCsys> KDatum::GetCsys() const {
    GRANITE_QUERY("GetCsys");
    return xrchandle<KCsys>::attach(KCsys::cast(m_geometry.get()));
}

// A null handle means the description had no point list at all; a list that was present but empty
// comes back as an empty list. The axis and plane getters behave alike.
xrchandle<KList> KWModel::ModelDatumPointList() const {
    GRANITE_QUERY("ModelDatumPointList");
    return items().datums[granite::detail::kDatumPoints].handle();
}
xrchandle<KList> KWModel::ModelDatumAxisList() const {
    GRANITE_QUERY("ModelDatumAxisList");
    return items().datums[granite::detail::kDatumAxes].handle();
}
xrchandle<KList> KWModel::ModelDatumPlaneList() const {
    GRANITE_QUERY("ModelDatumPlaneList");
    return items().datums[granite::detail::kDatumPlanes].handle();
}

// Searches the point list alone, so an id that belongs to an axis or a plane is not found here.
xrchandle<KDatum> KWModel::GetDatumPointById(std::int32_t id) const {
    GRANITE_QUERY("GetDatumPointById");
    return xrchandle<KDatum>::attach(
        Builder::findItemById<KDatum>(items().datums[granite::detail::kDatumPoints].get(), id));
}
xrchandle<KDatum> KWModel::GetDatumPlaneById(std::int32_t id) const {
    GRANITE_QUERY("GetDatumPlaneById");
    return xrchandle<KDatum>::attach(
        Builder::findItemById<KDatum>(items().datums[granite::detail::kDatumPlanes].get(), id));
}
xrchandle<KDatum> KWModel::GetDatumAxisById(std::int32_t id) const {
    GRANITE_QUERY("GetDatumAxisById");
    return xrchandle<KDatum>::attach(
        Builder::findItemById<KDatum>(items().datums[granite::detail::kDatumAxes].get(), id));
}

namespace granite {
namespace detail {

namespace {

iref<KPoint3D> newPoint(const TripleDesc& t) {
    return t.present ? iref<KPoint3D>(Builder::create<KPoint3D>(t.xyz[0], t.xyz[1], t.xyz[2]))
                     : iref<KPoint3D>();
}

iref<KVector3D> newVector(const TripleDesc& t) {
    return t.present ? iref<KVector3D>(Builder::create<KVector3D>(t.xyz[0], t.xyz[1], t.xyz[2]))
                     : iref<KVector3D>();
}

} // namespace

KMatrix3D* Builder::newCsysMatrix(const KPoint3D& origin, const KVector3D& zAxis,
                                  const KVector3D& xAxis) {
    const double* o = origin.m_xyz;
    const double* z = zAxis.m_xyz;
    const double* x = xAxis.m_xyz;
    // The y axis is z cross x, which makes the system right-handed: z = (0,0,1) and x = (1,0,0)
    // give y = (0,1,0). Nothing is normalized, so y has unit length only if z and x are
    // perpendicular unit vectors.
    const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2],
                         z[0] * x[1] - z[1] * x[0]};
    KMatrix3D* matrix = create<KMatrix3D>();
    for (int j = 0; j < 3; ++j) {
        // Axes fill the first three rows and the origin the fourth, the layout for points written
        // as row vectors multiplied from the left.
        matrix->m_values[0][j] = x[j];
        matrix->m_values[1][j] = y[j];
        matrix->m_values[2][j] = z[j];
        matrix->m_values[3][j] = o[j];
    }
    matrix->m_values[3][3] = 1.0;
    return matrix;
}

iref<KCsys> Builder::newCsys(const TripleDesc& origin, const TripleDesc& zAxis,
                             const TripleDesc& xAxis) {
    iref<KCsys> csys(create<KCsys>());
    csys->m_origin = newPoint(origin);
    csys->m_zAxis = newVector(zAxis);
    csys->m_xAxis = newVector(xAxis);
    return csys;
}

void Builder::buildDatums(const ModelDesc& desc, ModelItems& items) {
    // Both tables are indexed by datum kind, so their order must follow the kind constants. They
    // differ only in the first entry, 12 against 5, so the two numbers are not interchangeable.
    static const std::int32_t itemKinds[kDatumKinds] = {12, 11, 7};
    static const std::int32_t itemTypes[kDatumKinds] = {5, 11, 7};
    for (int k = 0; k < kDatumKinds; ++k) {
        if (!desc.hasDatums[k]) {
            continue;
        }
        std::vector<iref<xobject>> list;
        for (const DatumDesc& dd : desc.datums[k]) {
            if (dd.null) {
                // A null entry keeps its place, so positions in the list still match the
                // description.
                list.emplace_back();
                continue;
            }
            KDatum* datum = create<KDatum>();
            list.emplace_back(datum);
            datum->m_id = dd.id;
            datum->m_kind = itemKinds[k];
            datum->m_itemType = itemTypes[k];
            setAttributes(*datum, dd.attributes);
            if (dd.hasFeature) {
                // Features are looked up by position, so they must be built before the datums.
                datum->m_feature = items.features[dd.feature];
            }
            if (!dd.hasGeometry) {
                // The datum is already in the list, so it stays there with null geometry.
                continue;
            }
            switch (k) {
            case kDatumPoints:
                // The temporary reference lasts until the end of the statement, long enough for
                // the datum to take its own.
                datum->m_geometry = iref<xobject>(newPoint(dd.point).get());
                break;
            case kDatumAxes: {
                iref<KLine> line(create<KLine>());
                line->m_curveType = 0;
                line->m_start = newPoint(dd.start);
                line->m_end = newPoint(dd.end);
                datum->m_geometry = iref<xobject>(line.get());
                break;
            }
            default:
                datum->m_geometry = iref<xobject>(newCsys(dd.origin, dd.zAxis, dd.xAxis).get());
                break;
            }
        }
        items.datums[k] = iref<KList>(newList(std::move(list)));
    }
}

} // namespace detail
} // namespace granite
