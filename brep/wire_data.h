// The B-rep data below a wire body: one lump holding one shell, which holds
// no face and one wire, whose one coedge has the edge that carries the
// body's curve. All five hold the same toolkit curve item.
//
// Each level makes its one child on the first request and keeps it; a
// parent owns its child and destroys it, under the toolkit lock, before it
// releases its curve. The edge keeps every curve data object it hands out
// (a new one per Curve call) and destroys them with itself. Operations
// that call the toolkit or make a child take GrToolkitMutex; the constant
// answers (counts, faces, sense, flags, vertices) take no lock.
#pragma once

#include "granite/granite.h"
#include "zef/brep.h"

#include <memory>
#include <vector>

class GrWireShellData;
class GrWireData;
class GrWireCoEdgeData;
class GrWireEdgeData;

class GrWireLumpData : public ZEF::ILumpData, public ZEF::IDataResourceManager {
public:
    GrWireLumpData(const xrchandle<KCurve>& curve, const ZEF::IBaseData* owner);
    ~GrWireLumpData() override;

    // 1, always.
    ZEF::DataReturnCodeEnum ShellCount(int& count) const override;
    // `shell` is null first; 1 without a curve and for an index other than 0.
    ZEF::DataReturnCodeEnum Shell(int index, ZEF::IShellData*& shell) const override;
    // False.
    ZEF::DataReturnCodeEnum QueryFlag(bool& flag) const override;

private:
    xrchandle<KCurve> curve_;
    mutable std::unique_ptr<GrWireShellData> shell_;
};

class GrWireShellData : public ZEF::IShellData, public ZEF::IDataResourceManager {
public:
    GrWireShellData(const xrchandle<KCurve>& curve, const ZEF::IBaseData* owner);
    ~GrWireShellData() override;

    // 1, always.
    ZEF::DataReturnCodeEnum WireCount(int& count) const override;
    // The one wire for every index, also without a curve.
    ZEF::DataReturnCodeEnum Wire(int index, ZEF::IWireData*& wire) const override;
    // 0 faces; Face answers 1 with a null face for every index.
    ZEF::DataReturnCodeEnum FaceCount(int& count) const override;
    ZEF::DataReturnCodeEnum Face(int index, ZEF::IFaceData*& face) const override;
    // False.
    ZEF::DataReturnCodeEnum QueryFlag(bool& flag) const override;

private:
    xrchandle<KCurve> curve_;
    mutable std::unique_ptr<GrWireData> wire_;
};

class GrWireData : public ZEF::IWireData, public ZEF::IDataResourceManager {
public:
    GrWireData(const xrchandle<KCurve>& curve, const ZEF::IBaseData* owner);
    ~GrWireData() override;

    // 1, always.
    ZEF::DataReturnCodeEnum CoEdgeCount(int& count) const override;
    // `coedge` is null first; 1 without a curve and for an index other than
    // 0. The coedge is made with sense flag 1.
    ZEF::DataReturnCodeEnum CoEdge(int index, ZEF::ICoEdgeData*& coedge) const override;

private:
    xrchandle<KCurve> curve_;
    mutable std::unique_ptr<GrWireCoEdgeData> coedge_;
};

class GrWireCoEdgeData : public ZEF::ICoEdgeData, public ZEF::IDataResourceManager {
public:
    GrWireCoEdgeData(const xrchandle<KCurve>& curve, unsigned char sense,
                     const ZEF::IBaseData* owner);
    ~GrWireCoEdgeData() override;

    // `edge` is null first; 1 without a curve.
    ZEF::DataReturnCodeEnum Edge(ZEF::IEdgeData*& edge) const override;
    // True when the sense flag is 0: the wire's coedge (flag 1) answers false.
    bool Sense() const override;

private:
    xrchandle<KCurve> curve_;
    unsigned char sense_;
    mutable std::unique_ptr<GrWireEdgeData> edge_;
};

class GrWireEdgeData : public ZEF::IEdgeData, public ZEF::IDataResourceManager {
public:
    GrWireEdgeData(const xrchandle<KCurve>& curve, const ZEF::IBaseData* owner);
    ~GrWireEdgeData() override;

    // The number of the curve's owning entity and "ZEF_WIRE_EDGE_FROM_PROE";
    // 3 when the item has no number above 0 or no owning entity.
    ZEF::DataReturnCodeEnum DataId(ZEF::UTF8String& id, ZEF::UTF16String& sourceTag) const override;
    // False.
    bool QueryFlag() const override;
    // Null, answering 0: a wire edge has no vertices.
    ZEF::DataReturnCodeEnum StartVertex(ZEF::IVertexData*& vertex) const override;
    ZEF::DataReturnCodeEnum EndVertex(ZEF::IVertexData*& vertex) const override;
    // A new curve data object over the owning entity on every call, by its
    // type code: a polyline (0), an arc (1, 2), a NURBS curve (6; the
    // B-spline form of types 3, 4, 5 and 8; the curve item's own form for
    // 9). `curve` is null first; 1 without a curve item, without an owning
    // entity, for a type outside 0 to 9 and for a composite (7, the
    // assertion hook consulted). The objects handed out are the edge's.
    ZEF::DataReturnCodeEnum Curve(ZEF::ICurveData*& curve) const override;
    // The number of the curve's owning entity; 0 without one.
    int EdgeId() const override;

private:
    xrchandle<KCurve> curve_;
    mutable std::vector<std::unique_ptr<ZEF::ICurveData>> handedOut_;
};
