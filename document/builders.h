// The builders of what a file holds: the part, the assembly with its tree
// and the instance of an instance file. The part, assembly and instance
// objects come with their own changes; until then each builder builds
// nothing and answers null, and the file reports that it produced nothing.
#pragma once

#include "granite/granite.h"
#include "zef/component.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace ZEF {

using ReferencedFiles = std::vector<std::pair<UTF8String, UTF16String>>;

namespace PROEUtil {

// The part of a part file, filled unless `populate` is false. The object
// is the caller's, not yet in the collector.
IComponent* BuildFilePart(const xrchandle<KWModel>& model, const UTF16String& fileName,
                          const UTF8String& versionText, bool populate);

// The assembly of an assembly file with its whole tree; its referenced files
// are appended to `referencedFiles`. The object is the caller's, not yet in
// the collector.
IComponent* BuildFileAssembly(const xrchandle<KWModel>& model, const UTF16String& folder,
                              const UTF16String& fileName, std::uint32_t kind,
                              const UTF8String& versionText, ReferencedFiles& referencedFiles);

// The instance of an instance file (takes both handles over). The object is
// the caller's, not yet in the collector.
IInstance* BuildInstance(xrchandle<KWModel> model, const UTF16String& path,
                         const UTF8String& versionText, xrchandle<KProEComponent> component);

// Appends the referenced files of `object` when it is an assembly.
void AppendAssemblyReferencedFiles(const IObject* object, ReferencedFiles& referencedFiles);

} // namespace PROEUtil
} // namespace ZEF
