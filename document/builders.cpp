#include "document/builders.h"

namespace ZEF {
namespace PROEUtil {

IComponent* BuildFilePart(const xrchandle<KWModel>&, const UTF16String&, const UTF8String&, bool) {
    return nullptr;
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
