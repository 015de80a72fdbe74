// GrBodyData: one solid body of a part (or of an assembly model) as the host
// sees it. It is a host object in the collector (ids, name, units,
// visibility, styles, a scaling transform, tolerances, extension data and a
// change key) and the root of its B-rep data, from which the host walks the
// lumps and everything below them.
//
// It holds the toolkit body list behind its lumps (the converted bodies, or
// the body as it is), the index of its faces' source items and of its
// entries' face containers, and the custom attributes of its data ids. The
// data objects it hands out are its own: it destroys them, before its
// handles, when it goes; the host never does.
//
// Thread safety: IsThreadSafe answers true. Every operation that calls the
// toolkit, builds children or reads state that such operations write takes
// GrToolkitMutex; stored values set by the creator before the body is
// handed out are read without it.
#pragma once

#include "brep/vertex_map.h"
#include "granite/granite.h"
#include "producer/geometry_frame.h"
#include "producer/pass_context.h"
#include "producer/toolkit_codes.h"
#include "zef/brep.h"
#include "zef/extension_data.h"
#include "zef/geometry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace ZEF {
class PROEPartScopeData;
} // namespace ZEF

class GrLumpData;

class GrBodyData : public ZEF::IBrep, public ZEF::IBodyData, public ZEF::IDataResourceManager {
public:
    // Source geometry types.
    static constexpr int kConvertedGeometry = 2;
    static constexpr int kSourceGeometry = 3;

    // Copies both handles. With `convert`, the body is converted and its
    // faces mapped to the model's face items they came from. A toolkit error
    // before the guarded part of the conversion passes out, with the lock
    // and every handle released.
    GrBodyData(const ZEF::UTF8String& id, const ZEF::UTF8String& versionPersistentId,
               const ZEF::UTF16String& name, const xrchandle<KBody>& body,
               const xrchandle<KWModel>& model, bool convert);
    ~GrBodyData() override;

    // IObject
    ZEF::UTF8String Id() const override;
    ZEF::UTF16String Name() const override;
    bool IsThreadSafe() const override;
    ZEF::IsValueSpecifiedEnum
    ExtensionDataByTypeId(const ZEF::UTF8String& typeId,
                          ZEF::ExtensionDataContent& content) const override;
    ZEF::IsValueSpecifiedEnum ChangeKey(ZEF::SnapshotVersionEnum version,
                                        ZEF::UTF8String& key) const override;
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
    const ZEF::SubEntityToStylesMap* StylesMap() const override;
    // The persistent ids of the body's faces and edges by data id, built
    // (with the faces' delta map) on the first request.
    const ZEF::EditableDataIdToPersistentIdMap* PersistentIDsMap() const override;

    // IBodyData
    ZEF::DataReturnCodeEnum DataId(ZEF::UTF8String& id, ZEF::UTF16String& sourceTag) const override;
    ZEF::DataReturnCodeEnum LumpCount(int& count) const override;
    ZEF::DataReturnCodeEnum Lump(int index, ZEF::ILumpData*& lump) const override;

    // For the builders: set right after construction, before the host sees
    // the body. The snapshot of the pass that made the body gives the custom
    // attributes that DataId reads and the requested extension data of the
    // change key; without one there are neither.
    void Capture(const ZEF::PROEPassSnapshot& snapshot) { snapshot_ = snapshot; }
    const ZEF::PROEPassSnapshot& Snapshot() const { return snapshot_; }
    // Units, visibility and scale (PROEGeometryFrame::Set).
    ZEF::PROEGeometryFrame& Frame() { return frame_; }
    void SetWeldment(bool weldment) { weldment_ = weldment; }
    // A uniform scaling by `factor` unless it is 1.0.
    void ApplyScale(double factor) { frame_.ApplyScale(factor); }
    void AppendSubEntityStyles(const ZEF::SubEntityToStylesMap& styles);

    // A new reference to the body list.
    xrchandle<KBodyList> BodyList() const;
    // The face container of a body-list entry; empty for an unknown entry.
    xrchandle<KList> LookupItem(const xrchandle<KBody>& entry) const;
    // The model item that a face of the body came from (the face itself for
    // a body read as it is).
    xrchandle<KItem> SourceItemOfFace(const xrchandle<KFace>& face) const;
    double ModelScaleFactor() const { return modelScaleFactor_; }

    void AddCustomAttributes(const ZEF::UTF8String& id, const ZEF::NameValuePairSet& pairs,
                             bool flag);
    // True when pairs are held for (id, flag).
    bool FindCustomAttributes(const ZEF::UTF8String& id, bool flag) const;

    // The id of the vertex at one end of an edge's geometry record (the
    // point at parameter 0.0, or 1.0 with `atEnd`), with that point: the id
    // of the nearest known position within the body's point tolerance, else
    // a new one. Every request draws the next number from the counter, also
    // for a known position. 1, and `id` untouched, when the record gives no
    // point. Releases the record before returning.
    ZEF::DataReturnCodeEnum VertexIdAt(std::uint32_t& id, xrchandle<KPoint3D>& point,
                                       xrchandle<KEdgeGeometry> geometry, bool atEnd);
    // The id of the known vertex nearest to the key's position within the
    // key's tolerance; false when there is none.
    bool FindVertexByPosition(std::uint32_t& id, const GrPointKey& key) const;
    // Registers the body's faces and edges with the part's scope data (the
    // body's id and each one's composed sub-entity id under its number), and
    // fixes the ids of the edges' vertices in that order.
    void CollectSubEntityIds(ZEF::PROEPartScopeData& scope);

private:
    void InitFromModel(const xrchandle<KBody>& body);
    void MapSourceFaces(const xrchandle<KConversionSettings>& settings);
    void IndexFaceContainers();
    void UseBodyAsItIs(const xrchandle<KBody>& body);
    // Every face of every body-list entry that has faces, then `afterFaces`
    // with that entry; a missing entry or face consults the assertion hook.
    // The caller holds the toolkit lock.
    template <class FaceFn, class EntryFn>
    void ForEachEntryFace(FaceFn&& onFace, EntryFn&& afterFaces) const;

    xrchandle<KBodyList> bodyList_;
    std::map<std::int32_t, xrchandle<KItem>> sourceFaces_;
    std::map<const KBody*, xrchandle<KList>> faceContainers_;
    xrchandle<KWModel> model_;
    double angularTolerance_ = -1.0;
    double pointTolerance_ = -1.0;
    double linearTolerance_ = -1.0;
    double paramTolerance_ = 1e-6;
    double modelScaleFactor_ = 1.0;
    ZEF::UTF8String id_;
    ZEF::UTF8String versionPersistentId_;
    ZEF::UTF16String name_;
    ZEF::PROEGeometryFrame frame_;
    ZEF::IdSet styles_;
    int sourceGeometryType_ = kConvertedGeometry;
    std::unique_ptr<ZEF::SubEntityToStylesMap> stylesMap_;
    mutable std::unique_ptr<ZEF::EditableDataIdToPersistentIdMap> persistentIds_;
    mutable std::unique_ptr<ZEF::EditableDataIdToPersistentIdMap> faceDeltas_;
    GrVertexMap vertices_{0.0};
    std::uint32_t vertexIdCounter_ = ZEF::PROECodes::kFirstVertexId;
    mutable ZEF::ProeProducerExtensionData::ProeCustomAttributeExtensionData customAttributes_;
    // The data objects handed out, destroyed with the body.
    mutable std::vector<std::unique_ptr<GrLumpData>> lumps_;
    bool convert_;
    bool weldment_ = false;
    ZEF::PROEPassSnapshot snapshot_;
};
