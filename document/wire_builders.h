// The steps of the wire-body builder (PROEUtil::BuildWireBodies, declared
// with the other body builders in document/body_builders.h): the model's
// curve list with every composite curve replaced by one new curve item per
// member, and the colour each such member takes over from its composite.
#pragma once

#include "granite/granite.h"
#include "producer/units_strings.h"
#include "zef/strings.h"

#include <cstdint>
#include <map>

namespace ZEF {
namespace PROEUtil {

// Member curve item ids to their local ids ("42", "42_1", "42_2" for the
// members of composite 42); the first text entered for an id stays.
using MemberIdMap = std::map<std::int32_t, UTF8String>;

// Replaces `list` by a new list in the same order, in which curve items
// whose status is not 0 or that have no owning entity are left out and
// every composite curve gives way to one new curve item per member, made
// with the model editor (closed again on every way out), entered in
// `memberIds`, hidden when the composite was (its id joins the record's
// hidden item ids) and coloured as the composite. A composite without
// members is left out. Without the toolkit's work session composites are
// left out (the assertion hook consulted) and every other curve is kept;
// when the record's model is no KWModel the hook is consulted and `list`
// is left as it was. Toolkit errors pass to the caller.
void CollectCurves(const WireBodyInputRecord& record, xrchandle<KList>& list,
                   MemberIdMap& memberIds);

// Gives the new curve item a colour attribute of its own, attached to it,
// with the colour values of `colour` (none without a colour) and, when
// `colour` has a highlight, its highlight and extra scalar; only then is the
// attribute registered with the model. The form with the work session is
// the composite split's, which holds it; the other looks it up and copies
// nothing without one (the assertion hook consulted).
void CopyCurveColor(const xrchandle<KCurve>& curve, const xrchandle<KColorAttribute>& colour,
                    const xrchandle<KWModel>& model);
void CopyCurveColor(KWSession& session, const xrchandle<KCurve>& curve,
                    const xrchandle<KColorAttribute>& colour, const xrchandle<KWModel>& model);

} // namespace PROEUtil
} // namespace ZEF
