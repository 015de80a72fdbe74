// The builders of a model's item bodies and wire bodies, shared by parts and
// assemblies (PROEPart::BuildChildren, PROEAssembly::BuildBodies), and of
// the solid body's face styles. Each builder holds what it makes owned until
// it hands the object to the collector (PROEUtil::HandOver) and appends its
// id to the caller's list; the owner then makes the listed objects its
// children (PROEPart::AddCollectedChildren, PROEAssembly::AddChildIds).
// The wire-body builder and its steps live in document/wire_builders.*.
#pragma once

#include "granite/granite.h"
#include "producer/units_strings.h"
#include "zef/strings.h"

#include <cstdint>
#include <vector>

class GrBodyData;

namespace ZEF {

class PROEPassContext;
class SubEntityToStylesMap;

namespace PROEUtil {

// Item bodies: one body per body item of the record's model, each added to
// the collector and its id appended to `childIds`; false when the model has
// no body-item list. The owner (an assembly's model, for the weldment test;
// empty for a part) is taken over and released on every way out.
bool BuildBodies(const BodyInputRecord& record, std::vector<UTF8String>& childIds,
                 xrchandle<KAssembly> owner);

// Wire bodies: one wire body per curve item of the model's curve list, the
// composites split into their members first (CollectCurves), each added to
// the collector and its id appended to `childIds`. A curve on a hidden
// layer is invisible, or left out when the filter declines hidden wire
// bodies; a coloured one carries its style. False when the model has no
// curve list.
bool BuildWireBodies(const WireBodyInputRecord& record, std::vector<UTF8String>& childIds);

// The styles of a body's faces: each face whose source item has a colour
// gets the style of that colour (made once per style id) in the body's
// sub-entity styles, under its number as a 32-bit unsigned text. A body
// whose faces have no colour gets no styles map. A builder that holds the
// pass hands it in; the form without it reads the running pass.
void BuildSubEntityStyles(GrBodyData& body);
void BuildSubEntityStyles(PROEPassContext& pass, GrBodyData& body);

// Enters the style of the item's colour under the face number in `map`,
// making the style object the first time its id is seen in the pass. False
// when the item has no colour; true when it was entered, and when the
// collector holds another kind of object under the style's id.
bool RegisterSubEntityStyle(const xrchandle<KItem>& item, std::uint32_t number,
                            SubEntityToStylesMap& map);
bool RegisterSubEntityStyle(PROEPassContext& pass, const xrchandle<KItem>& item,
                            std::uint32_t number, SubEntityToStylesMap& map);

} // namespace PROEUtil
} // namespace ZEF
