/*
 * Turns a toolkit curve into the matching host curve object and forms the ids of such objects. The
 * factory switches on the curve's type code: some types are cast and wrapped directly, others are
 * first asked for their B-spline form, and a composite goes through CompositeForm. The whole
 * choice runs under the toolkit lock, with a guard that empties both handles before the lock ends.
 */
#include "brep/curve_data.h"
#include "brep/arc_data.h"
#include "brep/nurb_curve_data.h"
#include "brep/polyline_data.h"
#include "brep/toolkit_mutex.h"
#include "zef/util.h"

// A const at namespace scope is private to its source file unless declared extern first, so these
// definitions depend on the declarations in the included header.
const char16_t* const kGrArcSourceTag = u"ZEF_ARC_FROM_PROE";
const char16_t* const kGrNurbsCurveSourceTag = u"ZEF_NURBS_CURVE_FROM_PROE";
const char16_t* const kGrPolylineSourceTag = u"ZEF_POLYLINE_FROM_PROE";
const char16_t* const kGrIntCurveSourceTag = u"ZEF_INTCURVE_FROM_PROE";

using namespace ZEF;
namespace Codes = ZEF::PROECodes;

namespace {

// Releases the handles it watches when it goes: declared after the lock, it
// releases them while the lock is still held, on every way out.
class ReleaseOnExit {
public:
    ReleaseOnExit(xrchandle<KCurve>& curve, xrchandle<KEdge>& edge) : curve_(curve), edge_(edge) {}
    // A copy would release the same two handles a second time.
    ReleaseOnExit(const ReleaseOnExit&) = delete;
    ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;
    ~ReleaseOnExit() {
        curve_.release();
        edge_.release();
    }

private:
    // References, so that the release reaches the factory's own parameters and not copies; the
    // guard must not outlive them.
    xrchandle<KCurve>& curve_;
    xrchandle<KEdge>& edge_;
};

// The B-spline form of a composite curve: that of its first member; empty
// (and nothing is built) when the composite has no member list, an empty
// one or an empty first member.
bool CompositeForm(const xrchandle<KCurve>& curve, xrchandle<KBspline>& form) {
    xrchandle<KCompositeCurve> composite = xrchandle_cast<KCompositeCurve>(curve);
    xrchandle<KList> members = composite ? composite->GetMembers() : xrchandle<KList>();
    // The count is checked before item 0 is asked for, and a missing composite arrives here as a
    // missing list.
    if (!members || members->GetCount() <= 0) {
        AssertOption::IsAssertEnabled();
        return false;
    }
    xrchandle<KCurve> first = xrchandle_cast<KCurve>(members->GetItem(0));
    if (!first) {
        AssertOption::IsAssertEnabled();
        return false;
    }
    form = first->GetBsplineForm(Codes::kBsplineFormFrom, Codes::kBsplineFormTo);
    // The other members are not presented.
    AssertOption::IsAssertEnabled();
    // True says that a first member was found; the form itself is passed on as the toolkit gave
    // it.
    return true;
}

} // namespace

void GrCreateCurveData(xrchandle<KCurve> curve, const IBaseData* owner, ICurveData*& out,
                       xrchandle<KEdge> edge) {
    // GrIntCurveData::Curve calls in with this lock already held, so the mutex has to let one
    // thread take it more than once.
    GrToolkitLock lock(GrToolkitMutex);
    // By-value parameters outlive the function's locals, so their own destructors would run after
    // the lock is gone.
    ReleaseOnExit release(curve, edge);
    if (!curve)
        return;
    switch (const std::int32_t type = curve->GetCurveType()) {
    case Codes::kCurveTypeLine:
        out = new GrPolylineData(xrchandle_cast<KLine>(curve), owner);
        return;
    case Codes::kCurveTypeArc:
        out = new GrArcData(xrchandle_cast<KArc>(curve), owner);
        return;
    case Codes::kCurveTypeEllipse:
        out = new GrArcData(xrchandle_cast<KEllipse>(curve), owner);
        return;
    case 3:
    case 4:
    case 5:
    case 8:
        out = new GrNurbCurveData(
            curve->GetBsplineForm(Codes::kBsplineFormFrom, Codes::kBsplineFormTo), owner);
        return;
    case Codes::kCurveTypeBspline:
        out = new GrNurbCurveData(xrchandle_cast<KBspline>(curve), owner);
        return;
    case Codes::kCurveTypeComposite: {
        xrchandle<KBspline> form;
        if (CompositeForm(curve, form))
            out = new GrNurbCurveData(form, owner);
        return;
    }
    // The shape comes from the edge here, not from the curve, though an empty curve has already
    // ended the call above.
    case Codes::kCurveTypeFromEdge:
        if (edge)
            out = new GrNurbCurveData(
                edge->GetBsplineForm(Codes::kBsplineFormFrom, Codes::kBsplineFormTo), owner);
        return;
    default:
        (void)type;
        AssertOption::IsAssertEnabled();
        return;
    }
}

DataReturnCodeEnum GrCurveDataId(const KItem* item, const char16_t* tag, UTF8String& id,
                                 UTF16String& sourceTag) {
    GrToolkitLock lock(GrToolkitMutex);
    // A missing item counts as number 0 and so shares the exit for unusable numbers: 42 gives the
    // id "42", while 0 and -1 give an empty id.
    const std::int32_t number = item ? item->GetId() : 0;
    if (number <= 0) {
        id.clear();
        return kDataNotAvailable;
    }
    id = UTF8String(StringUtil::FromInt(number, "%d"));
    sourceTag = tag;
    return kDataSuccess;
}
