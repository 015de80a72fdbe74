// What the assembly tree and the instance builder read of a toolkit
// component: the name of the model it places, the name of its file, and its
// placement as a host matrix.
#pragma once

#include "granite/granite.h"
#include "zef/strings.h"

#include <cstdint>

namespace ZEF {
namespace PROEUtil {

// The name of the model that the component places; only Pro/ENGINEER
// assembly files (kind 3) name models, every other kind answers empty.
// Toolkit errors are handled: a kernel error consults the assertion hook and
// answers empty, any other error keeps what was read before it.
UTF16String ComponentModelName(const xrchandle<KComponent>& component, std::uint32_t kind);

// The name of the component's file: the Pro/ENGINEER file name for kind 3
// (the plain file name when that one fails with a kernel error or is
// empty), with ".g" or ".neu" put in place of the extension for kinds 0 and
// 1. Empty, after consulting the assertion hook, when the toolkit gives no
// name.
UTF16String ComponentFileName(const xrchandle<KComponent>& component, std::uint32_t kind);

// Fills `placement` (the host's layout: row-major, the translation in the
// fourth column) from the component's placement. With length unit code 7
// the translation is scaled by the assembly scale; the rotation block is
// scaled by the ratio of the assembly scale to the scale of the component's
// model. A ratio that is zero or not finite leaves the block unscaled and
// consults the assertion hook. Without a placement the array is left as it
// is and the hook is consulted.
void ComponentTransform(const xrchandle<KComponent>& component, double placement[4][4],
                        double assemblyScale, std::int32_t lengthUnitCode);

} // namespace PROEUtil
} // namespace ZEF
