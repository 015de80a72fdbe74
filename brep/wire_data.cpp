/*
 * Exposes one toolkit curve as the chain a B-rep reader expects to walk: lump, shell, wire,
 * coedge, edge, curve data. Each accessor on the way down passes its own curve handle and itself
 * as owner to the child it makes, so no level looks the curve up again. Toolkit geometry is turned
 * into curve data at the bottom, in the edge's Curve. Accessors hold GrToolkitMutex while the
 * child's constructor takes it again, and destructors nest in the same way, so the mutex has to be
 * one that a thread can lock repeatedly.
 */
#include "brep/wire_data.h"
#include "brep/arc_data.h"
#include "brep/brep_util.h"
#include "brep/nurb_curve_data.h"
#include "brep/polyline_data.h"
#include "brep/toolkit_mutex.h"
#include "producer/toolkit_codes.h"
#include "zef/util.h"

using namespace ZEF;
namespace Codes = ZEF::PROECodes;

// ---- Lump -------------------------------------------------------------------

GrWireLumpData::GrWireLumpData(const xrchandle<KCurve>& curve, const IBaseData* owner)
    : ILumpData(owner) {
    // The handle is copied in the body, not in the initializer list, because initializers run
    // before the lock is taken. The constructors of the levels below follow the same pattern.
    GrToolkitLock lock(GrToolkitMutex);
    curve_ = curve;
}

GrWireLumpData::~GrWireLumpData() {
    // Members are destroyed after the destructor body, when this local lock is already gone.
    // Resetting the child and releasing the curve by hand keeps both under the lock, and the child
    // goes first so that its back pointer to this owner stays valid during its own teardown.
    GrToolkitLock lock(GrToolkitMutex);
    shell_.reset();
    curve_.release();
}

DataReturnCodeEnum GrWireLumpData::ShellCount(int& count) const {
    count = 1;
    return kDataSuccess;
}

DataReturnCodeEnum GrWireLumpData::Shell(int index, IShellData*& shell) const {
    GrToolkitLock lock(GrToolkitMutex);
    shell = nullptr;
    // The index is tested before anything is made, so asking for shell 1 gives null and leaves
    // shell_ as it was.
    if (!curve_ || index != 0)
        return kDataNoObject;
    if (!shell_)
        shell_ = std::make_unique<GrWireShellData>(curve_, this);
    shell = shell_.get();
    return kDataSuccess;
}

DataReturnCodeEnum GrWireLumpData::QueryFlag(bool& flag) const {
    flag = false;
    return kDataSuccess;
}

// ---- Shell ------------------------------------------------------------------

GrWireShellData::GrWireShellData(const xrchandle<KCurve>& curve, const IBaseData* owner)
    : IShellData(owner) {
    GrToolkitLock lock(GrToolkitMutex);
    curve_ = curve;
}

GrWireShellData::~GrWireShellData() {
    GrToolkitLock lock(GrToolkitMutex);
    wire_.reset();
    curve_.release();
}

DataReturnCodeEnum GrWireShellData::WireCount(int& count) const {
    count = 1;
    return kDataSuccess;
}

DataReturnCodeEnum GrWireShellData::Wire(int, IWireData*& wire) const {
    GrToolkitLock lock(GrToolkitMutex);
    // There is no curve test here, so a shell with an empty handle still gives a wire; the missing
    // curve shows one level down, where CoEdge answers kDataNoObject.
    if (!wire_)
        wire_ = std::make_unique<GrWireData>(curve_, this);
    wire = wire_.get();
    return kDataSuccess;
}

DataReturnCodeEnum GrWireShellData::FaceCount(int& count) const {
    count = 0;
    return kDataSuccess;
}

DataReturnCodeEnum GrWireShellData::Face(int, IFaceData*& face) const {
    face = nullptr;
    return kDataNoObject;
}

DataReturnCodeEnum GrWireShellData::QueryFlag(bool& flag) const {
    flag = false;
    return kDataSuccess;
}

// ---- Wire -------------------------------------------------------------------

GrWireData::GrWireData(const xrchandle<KCurve>& curve, const IBaseData* owner) : IWireData(owner) {
    GrToolkitLock lock(GrToolkitMutex);
    curve_ = curve;
}

GrWireData::~GrWireData() {
    GrToolkitLock lock(GrToolkitMutex);
    coedge_.reset();
    curve_.release();
}

DataReturnCodeEnum GrWireData::CoEdgeCount(int& count) const {
    count = 1;
    return kDataSuccess;
}

DataReturnCodeEnum GrWireData::CoEdge(int index, ICoEdgeData*& coedge) const {
    GrToolkitLock lock(GrToolkitMutex);
    coedge = nullptr;
    if (!curve_ || index != 0)
        return kDataNoObject;
    if (!coedge_)
        coedge_ = std::make_unique<GrWireCoEdgeData>(curve_, 1, this);
    coedge = coedge_.get();
    return kDataSuccess;
}

// ---- Coedge -----------------------------------------------------------------

GrWireCoEdgeData::GrWireCoEdgeData(const xrchandle<KCurve>& curve, unsigned char sense,
                                   const IBaseData* owner)
    : ICoEdgeData(owner), sense_(sense) {
    GrToolkitLock lock(GrToolkitMutex);
    curve_ = curve;
}

GrWireCoEdgeData::~GrWireCoEdgeData() {
    GrToolkitLock lock(GrToolkitMutex);
    edge_.reset();
    curve_.release();
}

DataReturnCodeEnum GrWireCoEdgeData::Edge(IEdgeData*& edge) const {
    GrToolkitLock lock(GrToolkitMutex);
    edge = nullptr;
    if (!curve_)
        return kDataNoObject;
    if (!edge_)
        edge_ = std::make_unique<GrWireEdgeData>(curve_, this);
    edge = edge_.get();
    return kDataSuccess;
}

bool GrWireCoEdgeData::Sense() const {
    return sense_ == 0;
}

// ---- Edge -------------------------------------------------------------------

GrWireEdgeData::GrWireEdgeData(const xrchandle<KCurve>& curve, const IBaseData* owner)
    : IEdgeData(owner) {
    GrToolkitLock lock(GrToolkitMutex);
    curve_ = curve;
}

GrWireEdgeData::~GrWireEdgeData() {
    GrToolkitLock lock(GrToolkitMutex);
    handedOut_.clear();
    curve_.release();
}

DataReturnCodeEnum GrWireEdgeData::DataId(UTF8String& id, UTF16String& sourceTag) const {
    GrToolkitLock lock(GrToolkitMutex);
    const xrchandle<KItem> item = curve_;
    return PROEUtil::MakeSubEntityDataId(id, sourceTag, item, 1);
}

bool GrWireEdgeData::QueryFlag() const {
    return false;
}

// Success with a null pointer means that the edge is open-ended by design, so callers have to test
// the pointer and not just the return code. EndVertex answers alike.
DataReturnCodeEnum GrWireEdgeData::StartVertex(IVertexData*& vertex) const {
    vertex = nullptr;
    return kDataSuccess;
}

DataReturnCodeEnum GrWireEdgeData::EndVertex(IVertexData*& vertex) const {
    vertex = nullptr;
    return kDataSuccess;
}

DataReturnCodeEnum GrWireEdgeData::Curve(ICurveData*& curve) const {
    GrToolkitLock lock(GrToolkitMutex);
    curve = nullptr;
    if (!curve_)
        return kDataNoObject;
    // The type code and the casts below are those of the owning entity, not of the curve item held
    // here. An item without such an entity has no usable type and gives no curve.
    const xrchandle<KCurve> entity = curve_->GetOwnerEntity();
    if (!entity)
        return kDataNoObject;
    std::unique_ptr<ICurveData> made;
    switch (entity->GetCurveType()) {
    case Codes::kCurveTypeLine:
        made = std::make_unique<GrPolylineData>(xrchandle_cast<KLine>(entity), this);
        break;
    case Codes::kCurveTypeArc:
        made = std::make_unique<GrArcData>(xrchandle_cast<KArc>(entity), this);
        break;
    case Codes::kCurveTypeEllipse:
        made = std::make_unique<GrArcData>(xrchandle_cast<KEllipse>(entity), this);
        break;
    // These types are not wrapped directly: the entity is asked for its B-spline form and that
    // result is wrapped. A type 4 entity, for example, ends up in the same class as a native
    // B-spline.
    case 3:
    case 4:
    case 5:
    case 8:
        made = std::make_unique<GrNurbCurveData>(
            entity->GetBsplineForm(Codes::kBsplineFormFrom, Codes::kBsplineFormTo), this);
        break;
    case Codes::kCurveTypeBspline:
        made = std::make_unique<GrNurbCurveData>(xrchandle_cast<KBspline>(entity), this);
        break;
    // This case goes back to curve_ instead of the owning entity, which is the one place in the
    // switch where the two must not be swapped.
    case Codes::kCurveTypeFromEdge:
        made = std::make_unique<GrNurbCurveData>(
            curve_->GetBsplineForm(Codes::kBsplineFormFrom, Codes::kBsplineFormTo), this);
        break;
    case Codes::kCurveTypeComposite:
        // Composites are split into their members before wire bodies are
        // made; one that reaches here has nothing to offer.
        AssertOption::IsAssertEnabled();
        return kDataNoObject;
    default:
        return kDataNoObject;
    }
    // The vector holds pointers, so its growth moves those and not the curve objects: a pointer
    // returned earlier stays valid until the edge is destroyed. Three calls to Curve leave three
    // objects here.
    handedOut_.push_back(std::move(made));
    curve = handedOut_.back().get();
    return kDataSuccess;
}

int GrWireEdgeData::EdgeId() const {
    GrToolkitLock lock(GrToolkitMutex);
    const xrchandle<KCurve> entity = curve_ ? curve_->GetOwnerEntity() : xrchandle<KCurve>();
    return entity ? entity->GetEntityNumber() : 0;
}
