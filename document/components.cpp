#include "document/components.h"

#include "producer/file_errors.h"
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
    if (lengthUnitCode == static_cast<std::int32_t>(PROECodes::kLengthUnitCodeOther))
        for (int r = 0; r < 3; ++r)
            placement[r][3] *= assemblyScale;

    const xrchandle<KWModel> model = component->Model();
    if (!model)
        return;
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

} // namespace PROEUtil
} // namespace ZEF
