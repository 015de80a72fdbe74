/*
 * Reads the names, placement and colour of an assembly component, and finds or builds the object
 * it places. ComponentMatrix passes the assembly model's scale and unit code to
 * ComponentTransform, which fills a 4x4 array that becomes the host's matrix. BuildInstance tries
 * FindPlacedObject first and calls BuildPlacedObject only when that answers false, so an already
 * registered file name is not built again. DressInstance then puts units and styles on the
 * instance.
 */
#include "document/components.h"

#include "document/assembly.h"
#include "document/builders.h"
#include "document/instance.h"
#include "document/style.h"
#include "producer/file_errors.h"
#include "producer/pass_context.h"
#include "producer/probe.h"
#include "producer/toolkit_codes.h"
#include "producer/units_strings.h"
#include "zef/util.h"

#include <cmath>

namespace ZEF {
namespace PROEUtil {

UTF16String ComponentModelName(const xrchandle<KComponent>& component, std::uint32_t kind) {
    if (kind != kFileKindAssembly || !component)
        return UTF16String();
    xstring name;
    try {
        if (const KProEComponent* proe = KProEComponent::cast(component))
            name = proe->GetModelName();
    } catch (xthrowable* error) {
        CaughtToolkitError caught(error);
        if (caught.IsKernelError()) {
            AssertOption::IsAssertEnabled();
            return UTF16String();
        }
    }
    // An error that is not a kernel error also ends here with the name still empty, but without
    // the assert.
    return name.IsEmpty() ? UTF16String() : XStringToUTF16(name);
}

UTF16String ComponentFileName(const xrchandle<KComponent>& component, std::uint32_t kind) {
    if (!component) {
        AssertOption::IsAssertEnabled();
        return UTF16String();
    }
    xstring name;
    if (kind == kFileKindAssembly) {
        if (const KProEComponent* proe = KProEComponent::cast(component)) {
            try {
                name = proe->GetFileName();
            } catch (xthrowable* error) {
                CaughtToolkitError caught(error);
                if (caught.IsKernelError())
                    name = component->FileName();
            }
        }
    }
    if (name.IsEmpty())
        name = component->FileName();
    if (name.IsEmpty()) {
        AssertOption::IsAssertEnabled();
        return UTF16String();
    }
    UTF16String text = XStringToUTF16(name);
    // For example, bracket.prt becomes bracket.g here and bracket.neu for the neutral kind.
    if (kind == kFileKindG)
        text = UTF16String(StringUtil::ExtractFileNameNoExtension(text) + u".g");
    else if (kind == kFileKindNeutral)
        text = UTF16String(StringUtil::ExtractFileNameNoExtension(text) + u".neu");
    return text;
}

void ComponentTransform(const xrchandle<KComponent>& component, double placement[4][4],
                        double assemblyScale, std::int32_t lengthUnitCode) {
    const xrchandle<KMatrix3D> matrix = component ? component->GetPlacement() : nullptr;
    if (!matrix) {
        AssertOption::IsAssertEnabled();
        return;
    }
    // The toolkit keeps the translation in the fourth row: the host's
    // matrix is its transpose.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            placement[r][c] = KMatrix3D::Get(matrix, c, r);
    // Only the translation column is scaled, and only for this unit code: an offset of 3 with
    // scale 2 becomes 6.
    if (lengthUnitCode == static_cast<std::int32_t>(PROECodes::kLengthUnitCodeOther))
        for (int r = 0; r < 3; ++r)
            placement[r][3] *= assemblyScale;

    const xrchandle<KWModel> model = component->Model();
    if (!model)
        return;
    // Assembly scale 10 and component scale 2 give 5, so an axis entry of 1 becomes 5 below. The
    // translation column takes no part in this step.
    const double ratio = assemblyScale / ModelScaleFactor(model);
    if (ratio == 1.0)
        return;
    // A zero or unit-less scale would make the placement degenerate or
    // poison it with infinities: such a ratio is left out.
    if (!std::isfinite(ratio) || ratio == 0.0) {
        AssertOption::IsAssertEnabled();
        return;
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            placement[r][c] *= ratio;
}

// The assembly model must not be null, since its unit code is read through the handle;
// BuildInstance tests it before calling.
Matrix3d ComponentMatrix(const xrchandle<KComponent>& component,
                         const xrchandle<KWModel>& assemblyModel) {
    // Zeroed because ComponentTransform returns without writing when the component has no
    // placement.
    double placement[4][4] = {};
    const double scale = ModelScaleFactor(assemblyModel);
    ComponentTransform(component, placement, scale,
                       static_cast<std::int32_t>(assemblyModel->LengthUnitCode()));
    Matrix3d matrix;
    if (!matrix.SetHomogeneousTransf(placement))
        AssertOption::IsAssertEnabled();
    return matrix;
}

bool FindPlacedObject(PROEPassContext& pass, const UTF16String& fileName, IComponent*& placed) {
    UTF8String registered;
    if (!pass.FindObjectIdByPath(fileName, registered))
        return false;
    // The name is known, so the answer is true even if the object is not an IComponent and placed
    // becomes null. When the answer is false, placed is left as it was.
    placed = dynamic_cast<IComponent*>(pass.Load(registered));
    return true;
}

IComponent* BuildPlacedObject(PROEPassContext& pass, const PlacedFileRecord& file,
                              std::vector<std::vector<std::int32_t>>& listedPaths,
                              std::vector<std::int32_t>& idPath) {
    if (file.isPart) {
        IComponent* part = BuildFilePart(file.model, file.fileName, file.versionText, !file.noLoad);
        if (part)
            pass.RegisterObject(part, file.fileName);
        return part;
    }
    // Destroyed, not leaked, when its walk ends in a toolkit error.
    auto assembly = std::make_unique<PROEAssembly>(file.model, file.folder, file.fileName,
                                                   file.kind, file.versionText);
    // The parent must be set before Populate, so that the walk can leave out a component naming a
    // file higher up. This function registers the assembly only after the walk, so the name lookup
    // does not replace that check.
    assembly->SetWalkParent(file.parent);
    assembly->Populate(listedPaths, idPath);
    // Taken before release(), which empties the unique_ptr.
    IComponent* placed = assembly.get();
    pass.RegisterObject(assembly.release(), file.fileName);
    return placed;
}

void DressInstance(PROEPassContext& pass, PROEInstance& instance, UnitTypeEnum unit,
                   const xrchandle<KComponent>& component, std::int32_t componentId,
                   const std::map<std::int32_t, UTF8String>& componentColors) {
    // Units come before the component test, so an instance without a component still gets them.
    instance.SetLengthUnit(unit);
    instance.SetDisplayLengthUnit(unit);
    if (!component)
        return;
    IdSet styles;
    if (componentColors.empty()) {
        RegisterStyle(pass, FindColorAttribute(xrchandle_cast<KItem>(component)), &styles);
    } else {
        // A non-empty map decides alone: with an entry for 12 only, component 15 gets an empty
        // style set and its own colour is not read.
        const auto found = componentColors.find(componentId);
        if (found != componentColors.end())
            styles.AddWithUniquenessCheck(found->second);
    }
    instance.SetStyles(styles);
}

} // namespace PROEUtil
} // namespace ZEF
