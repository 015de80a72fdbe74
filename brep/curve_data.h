// The curve data family: what the curve data objects share (data ids,
// toolkit type codes) and the curve factory, which picks and builds the
// curve data object for a toolkit curve.
//
// Every curve data object implements ICurveData and one specific curve
// interface (GrArcData, GrNurbCurveData, GrPolylineData, GrIntCurveData).
// It holds its toolkit objects through counted handles and releases them in
// its destructor, under the toolkit lock.
#pragma once

#include "granite/granite.h"
#include "producer/toolkit_codes.h"
#include "zef/curve.h"

#include <cstdint>

// Source tags of the curve data ids.
extern const char16_t* const kGrArcSourceTag;
extern const char16_t* const kGrNurbsCurveSourceTag;
extern const char16_t* const kGrPolylineSourceTag;
extern const char16_t* const kGrIntCurveSourceTag;

// Builds the curve data object for `curve` with `owner`, by the curve's type
// code: a polyline for a line, an arc for an arc or an ellipse, a NURBS
// curve for a B-spline and for each curve the toolkit gives in B-spline
// form (types 3, 4, 5 and 8; a composite by its first member; type 9 by the
// edge's form, when there is an edge). The new object belongs to the caller
// and is written to `out`; when nothing is built `out` is left as it was.
// Both handles are taken over and released, under the toolkit lock, on
// every way out; toolkit errors pass to the caller.
void GrCreateCurveData(xrchandle<KCurve> curve, const ZEF::IBaseData* owner, ZEF::ICurveData*& out,
                       xrchandle<KEdge> edge);

// The data id of a curve data object: the item's toolkit number when it is
// greater than 0 (result 0, with `tag`), otherwise result 3 with the id
// emptied and the tag untouched (also without an item). Takes the lock.
ZEF::DataReturnCodeEnum GrCurveDataId(const KItem* item, const char16_t* tag, ZEF::UTF8String& id,
                                      ZEF::UTF16String& sourceTag);
