// The builders of a model's item bodies and wire bodies, shared by parts and
// assemblies (PROEPart::BuildChildren, PROEAssembly::BuildBodies), and of
// the solid body's face styles. Each builder holds what it makes owned until
// it hands the object to the collector (PROEUtil::HandOver) and appends its
// id to the caller's list; the owner then makes the listed objects its
// children (PROEPart::AddCollectedChildren, PROEAssembly::AddChildIds).
// The bodies and wire bodies themselves come with their own changes; until
// then both builders build nothing.
#pragma once

#include "granite/granite.h"
#include "producer/units_strings.h"
#include "zef/strings.h"

#include <vector>

class GrBodyData;

namespace ZEF {
namespace PROEUtil {

// Item bodies: one body per body item of the record's model, each added to
// the collector and its id appended to `childIds`; false when the model has
// no body-item list. The owner (an assembly's model, for the weldment test;
// empty for a part) is taken over and released on every way out.
bool BuildBodies(const BodyInputRecord& record, std::vector<UTF8String>& childIds,
                 xrchandle<KAssembly> owner);

// Wire bodies: the wire bodies of the model's curves, each added to the
// collector and its id appended to `childIds`; false when the model has no
// curves.
bool BuildWireBodies(const WireBodyInputRecord& record, std::vector<UTF8String>& childIds);

// The styles of the solid body's faces (PROEPart::CreateBody).
void BuildSubEntityStyles(GrBodyData& body);

} // namespace PROEUtil
} // namespace ZEF
