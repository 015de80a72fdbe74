// What the assembly tree and the instance builder read of a toolkit
// component: the name of the model it places, the name of its file, and its
// placement as a host matrix; and the steps both take to place it: find or
// build the placed part or assembly, the instance's matrix, its units and
// its style.
#pragma once

#include "granite/granite.h"
#include "zef/enums.h"
#include "zef/strings.h"
#include "zef/values.h"

#include <cstdint>
#include <map>
#include <vector>

namespace ZEF {

class IComponent;
class PROEAssembly;
class PROEInstance;
class PROEPassContext;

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

// The component's placement in the assembly of `assemblyModel` as the host's
// matrix (ComponentTransform with the assembly's scale and length-unit
// code); the identity, after consulting the assertion hook, when the host
// refuses the entries.
Matrix3d ComponentMatrix(const xrchandle<KComponent>& component,
                         const xrchandle<KWModel>& assemblyModel);

// The object already made in this pass for the file name (the producer's
// registry); false when there is none. `placed` is null when the registered
// object is no component.
bool FindPlacedObject(PROEPassContext& pass, const UTF16String& fileName, IComponent*& placed);

// What a new placed object is made of.
struct PlacedFileRecord {
    xrchandle<KWModel> model;
    bool isPart = false;
    UTF16String folder;
    UTF16String fileName;
    std::uint32_t kind = 0;
    UTF8String versionText;
    bool noLoad = false;
    // The assembly whose walk places it; null for an instance file's.
    const PROEAssembly* parent = nullptr;
};

// Makes the placed object and registers it under its file name: a part,
// filled unless no-load, or an assembly walked with its whole tree (the
// listed paths and id path of the walk). Null, and nothing registered, when
// there is no part to place. Toolkit errors pass out with nothing left held.
IComponent* BuildPlacedObject(PROEPassContext& pass, const PlacedFileRecord& file,
                              std::vector<std::vector<std::int32_t>>& listedPaths,
                              std::vector<std::int32_t>& idPath);

// An instance's units and style: `unit` as length and display length unit
// and, for a component, the style of its colour, or, when the assembly
// colours its components (`componentColors`, by component id, not empty),
// the style the assembly gives the component `componentId` (none when it
// gives it none).
void DressInstance(PROEPassContext& pass, PROEInstance& instance, UnitTypeEnum unit,
                   const xrchandle<KComponent>& component, std::int32_t componentId,
                   const std::map<std::int32_t, UTF8String>& componentColors);

} // namespace PROEUtil
} // namespace ZEF
