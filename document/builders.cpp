#include "document/builders.h"
#include "document/part.h"

#include <memory>

namespace ZEF {
namespace PROEUtil {

IComponent* BuildFilePart(const xrchandle<KWModel>& model, const UTF16String& fileName,
                          const UTF8String& versionText, bool populate) {
    xrchandle<KWModel> counted = model;
    // A toolkit error while the part is filled leaves nothing behind.
    auto part = std::make_unique<PROEPart>(counted, fileName, versionText);
    if (populate)
        part->Populate();
    return part.release();
}

IComponent* BuildFileAssembly(const xrchandle<KWModel>&, const UTF16String&, const UTF16String&,
                              std::uint32_t, const UTF8String&, ReferencedFiles&) {
    return nullptr;
}

IInstance* BuildInstance(xrchandle<KWModel>& model, const UTF16String&, const UTF8String&,
                         xrchandle<KProEComponent>& component) {
    model.release();
    component.release();
    return nullptr;
}

void AppendAssemblyReferencedFiles(const IObject*, ReferencedFiles&) {}

} // namespace PROEUtil
} // namespace ZEF
