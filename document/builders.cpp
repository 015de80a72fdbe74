/*
 * Makes the top object of a file: a part, an assembly with its tree, or an instance that places
 * one of the two. Each builder holds its new object in a unique_ptr and releases it to the caller
 * at the end. BuildInstance first asks the pass for an object registered under the file name, has
 * BuildPlacedObject make one if there is none, and then wraps it with an id, a matrix and, outside
 * no-load, units and styles.
 */
#include "document/builders.h"

#include "document/assembly.h"
#include "document/components.h"
#include "document/instance.h"
#include "document/part.h"
#include "document/style.h"
#include "producer/file_errors.h"
#include "producer/model_open.h"
#include "producer/pass_context.h"
#include "producer/probe.h"
#include "producer/toolkit_codes.h"
#include "producer/units_strings.h"
#include "producer/versioned_names.h"
#include "zef/util.h"

#include <memory>

namespace ZEF {
namespace PROEUtil {

IComponent* BuildFilePart(const xrchandle<KWModel>& model, const UTF16String& fileName,
                          const UTF8String& versionText, bool populate) {
    // A toolkit error while the part is filled leaves nothing behind.
    auto part = std::make_unique<PROEPart>(model, fileName, versionText);
    // Without Populate the part has only what its constructor sets; BuildPlacedObject asks for
    // that when its file record has the no-load flag.
    if (populate)
        part->Populate();
    return part.release();
}

IComponent* BuildFileAssembly(const xrchandle<KWModel>& model, const UTF16String& folder,
                              const UTF16String& fileName, std::uint32_t kind,
                              const UTF8String& versionText, ReferencedFiles& referencedFiles) {
    // Destroyed, not leaked, when the walk ends in a toolkit error.
    auto assembly = std::make_unique<PROEAssembly>(model, folder, fileName, kind, versionText);
    std::vector<std::vector<std::int32_t>> listedPaths;
    std::vector<std::int32_t> idPath;
    assembly->Populate(listedPaths, idPath);
    assembly->AppendReferencedFiles(referencedFiles);
    return assembly.release();
}

IInstance* BuildInstance(xrchandle<KWModel> model, const UTF16String& path,
                         const UTF8String& versionText, xrchandle<KProEComponent> proeComponent) {
    const xrchandle<KComponent> component = std::move(proeComponent);
    PROEPassContext* pass = PROEPassContext::Running();
    if (!model || !pass) {
        ReportFileException(path, FileException::kNotReadable);
        return nullptr;
    }
    UTF16String folder, fileName;
    SplitComponentPath(path, folder, fileName);
    bool isPart = false;
    // Only a component of part type switches to the part path and to the component's own file
    // name. With another type, or no component, the name split from the path is kept and a new
    // object is built as an assembly.
    if (component && component->GetComponentType() == PROECodes::kComponentTypePart) {
        isPart = true;
        fileName = ComponentFileName(component, kFileKindPart);
    }
    const bool noLoad = pass->NoLoad();

    IComponent* placed = nullptr;
    if (!FindPlacedObject(*pass, fileName, placed)) {
        const PlacedFileRecord file{model,       isPart, folder, fileName, kFileKindAssembly,
                                    versionText, noLoad, nullptr};
        std::vector<std::vector<std::int32_t>> listedPaths;
        std::vector<std::int32_t> idPath;
        placed = BuildPlacedObject(*pass, file, listedPaths, idPath);
    }
    // Also null when the name is registered to an object that is not an IComponent; nothing is
    // rebuilt in that case.
    if (!placed)
        return nullptr; // nothing to place: the file reports that it produced nothing

    const Matrix3d matrix = component ? ComponentMatrix(component, model) : Matrix3d();
    UTF8String versionId;
    // A component with id 17 gives "17"; without a component the placed object is asked for its
    // own persistent id.
    if (component)
        versionId = UTF8String(StringUtil::FromInt(component->GetId(), "%d"));
    else
        placed->VersionPersistentId(versionId);

    // The type segment follows the model's type code, where 0 is an assembly, and not the isPart
    // flag set above.
    const UTF8String generic = ObjectIdUtil::ComposeDualSegmentId(
        fileName, model->TypeCode() == 0 ? kObjectTypeAssembly : kObjectTypePart);
    const UTF8String id =
        ObjectIdUtil::ComposeTripleSegmentId(generic, kObjectTypeFamilyInstance, UTF8String());
    auto instance = std::make_unique<PROEInstance>(id, versionId,
                                                   StringUtil::ExtractFileNameNoExtension(fileName),
                                                   InstanceChildId(placed), matrix);
    // The empty colour map makes DressInstance read the colour off the component itself, so the
    // component id of 0 is never looked up.
    if (!noLoad)
        DressInstance(*pass, *instance, LengthUnitOfModel(model), component, 0, {});
    return instance.release();
}

void AppendAssemblyReferencedFiles(const IObject* object, ReferencedFiles& referencedFiles) {
    if (const auto* assembly = dynamic_cast<const PROEAssembly*>(object))
        assembly->AppendReferencedFiles(referencedFiles);
}

} // namespace PROEUtil
} // namespace ZEF
