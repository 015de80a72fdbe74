// The least work any producer must do to offer a body's B-rep data to the
// host: one host-interface object per entity the host reads (lump, shell,
// face with its surface, loop, coedge, edge with its curve, vertex), made
// once from one walk of the toolkit's body that reads each value once, and
// nothing else: no lock, no cache filled on request, no id map.
#pragma once

#include "granite/granite.h"
#include "zef/brep.h"

#include <memory>
#include <string>

namespace zefbench {

// The body's data; `bodies` is the list the body's lumps come from (the
// body itself, or what its conversion gave). Null entries are skipped.
std::unique_ptr<ZEF::IBodyData> MakeBareBody(const xrchandle<KBodyList>& bodies,
                                             const std::string& id);

// A curve-only body: one lump, one shell holding one wire of one coedge,
// whose edge (without vertices) runs along `curve`, read once; `number` is
// the curve item's.
std::unique_ptr<ZEF::IBodyData> MakeBareWireBody(const KCurve& curve, std::int32_t number,
                                                 const std::string& id);

} // namespace zefbench
