// GrWireBodyData: one datum curve of a part or assembly model as a
// curve-only body. It is a host object in the collector (ids, name, units,
// visibility, one style, a scaling transform, tolerances, change key) and
// the root of a small B-rep tree: one lump, one shell without faces, one
// wire, one coedge and one edge whose curve is the datum curve
// (brep/wire_data.h). It holds a single toolkit curve item: a curve of the
// model's curve list, or a curve item made for a member of a composite.
//
// The lump is made on the first request and owned (and destroyed) by the
// body. Thread safety: IsThreadSafe answers true. Construction, DataId,
// Lump and the sub-entity registration take GrToolkitMutex; the stored
// values, set by the builder before the body is handed out, are read
// without it.
#pragma once

#include "granite/granite.h"
#include "producer/geometry_frame.h"
#include "producer/pass_context.h"
#include "producer/units_strings.h"
#include "zef/brep.h"
#include "zef/geometry.h"

#include <memory>

namespace ZEF {
class PROEPartScopeData;
} // namespace ZEF

class GrWireLumpData;

class GrWireBodyData : public ZEF::IBrep, public ZEF::IBodyData, public ZEF::IDataResourceManager {
public:
    // The source geometry type of every wire body.
    static constexpr int kWireGeometry = 5;

    // Copies the curve handle; reads the tolerances of the record's model
    // (its other fields are not read). `dataId` is the local id the object
    // id was composed from.
    GrWireBodyData(const ZEF::UTF8String& id, const ZEF::UTF16String& name,
                   const xrchandle<KCurve>& curve, const ZEF::PROEUtil::WireBodyInputRecord& record,
                   const ZEF::UTF8String& dataId);
    ~GrWireBodyData() override;

    // IObject
    ZEF::UTF8String Id() const override;
    ZEF::UTF16String Name() const override;
    bool IsThreadSafe() const override;
    ZEF::IsValueSpecifiedEnum ChangeKey(ZEF::SnapshotVersionEnum version,
                                        ZEF::UTF8String& key) const override;
    // The data id; not specified when it is empty.
    ZEF::IsValueSpecifiedEnum VersionPersistentId(ZEF::UTF8String& id) const override;

    // IGeometry
    double AngularTolerance() const override;
    double LinearTolerance() const override;
    double ParamTolerance() const override;
    ZEF::IdSet Styles() const override;

    // IBrep
    const ZEF::IBodyData* BodyData() const override;
    int SourceGeometryType() const override;
    void SetStyles(ZEF::IdSet styles) override;
    void SetVisible(bool visible) override;

    const ZEF::Matrix3d* Transform() const override;
    ZEF::IsValueSpecifiedEnum LengthUnit(ZEF::UnitTypeEnum& unit) const override;
    ZEF::IsValueSpecifiedEnum DisplayAngleUnit(ZEF::UnitTypeEnum& unit) const override;
    ZEF::IsValueSpecifiedEnum DisplayLengthUnit(ZEF::UnitTypeEnum& unit) const override;
    bool IsVisible() const override;

    // IBodyData: the data id and "ZEF_WIRE_BODY_FROM_PROE"; 3, both left
    // alone, for an empty data id or "0".
    ZEF::DataReturnCodeEnum DataId(ZEF::UTF8String& id, ZEF::UTF16String& sourceTag) const override;
    // 1, always.
    ZEF::DataReturnCodeEnum LumpCount(int& count) const override;
    // `lump` is null first; 1 without a curve and for an index other than 0.
    ZEF::DataReturnCodeEnum Lump(int index, ZEF::ILumpData*& lump) const override;

    // For the builder: set right after construction, before the host sees
    // the body. The snapshot gives the change key the requested extension
    // data of the pass that made the body.
    void Capture(const ZEF::PROEPassSnapshot& snapshot) { snapshot_ = snapshot; }
    const ZEF::PROEPassSnapshot& Snapshot() const { return snapshot_; }
    // Units, visibility and scale (PROEGeometryFrame::Set).
    ZEF::PROEGeometryFrame& Frame() { return frame_; }
    // A uniform scaling by `factor` unless it is 1.0.
    void ApplyScale(double factor) { frame_.ApplyScale(factor); }

    // Registers the body's edge with the part's scope data under the curve
    // item's id: the body's id and the edge's composed sub-entity id.
    // Nothing when the edge has no data id.
    void CollectSubEntityIds(ZEF::PROEPartScopeData& scope) const;

private:
    xrchandle<KCurve> curve_;
    ZEF::PROEGeometryFrame frame_;
    double angularTolerance_ = -1.0;
    double linearTolerance_ = -1.0;
    double paramTolerance_ = 1e-6;
    ZEF::UTF8String id_;
    ZEF::UTF8String dataId_;
    ZEF::UTF16String name_;
    ZEF::IdSet styles_;
    int sourceGeometryType_ = kWireGeometry;
    mutable std::unique_ptr<GrWireLumpData> lump_;
    ZEF::PROEPassSnapshot snapshot_;
};
