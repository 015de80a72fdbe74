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
    if (component && component->GetComponentType() == PROECodes::kComponentTypePart) {
        isPart = true;
        fileName = ComponentFileName(component, kFileKindPart);
    }
    const bool noLoad = pass->NoLoad();

    IComponent* placed = nullptr;
    UTF8String registered;
    if (pass->FindObjectIdByPath(fileName, registered)) {
        placed = dynamic_cast<IComponent*>(pass->Load(registered));
    } else if (isPart) {
        placed = BuildFilePart(model, fileName, versionText, !noLoad);
        pass->RegisterObject(placed, fileName);
    } else {
        auto assembly =
            std::make_unique<PROEAssembly>(model, folder, fileName, kFileKindAssembly, versionText);
        std::vector<std::vector<std::int32_t>> listedPaths;
        std::vector<std::int32_t> idPath;
        assembly->Populate(listedPaths, idPath);
        placed = assembly.get();
        pass->RegisterObject(assembly.release(), fileName);
    }
    if (!placed)
        return nullptr; // nothing to place: the file reports that it produced nothing

    Matrix3d matrix;
    if (component) {
        double placement[4][4] = {};
        ComponentTransform(component, placement, ModelScaleFactor(model),
                           static_cast<std::int32_t>(model->LengthUnitCode()));
        if (!matrix.SetHomogeneousTransf(placement))
            AssertOption::IsAssertEnabled();
    }
    UTF8String versionId;
    if (component)
        versionId = UTF8String(StringUtil::FromInt(component->GetId(), "%d"));
    else
        placed->VersionPersistentId(versionId);

    const UTF8String generic = ObjectIdUtil::ComposeDualSegmentId(
        fileName, model->TypeCode() == 0 ? kObjectTypeAssembly : kObjectTypePart);
    const UTF8String id =
        ObjectIdUtil::ComposeTripleSegmentId(generic, kObjectTypeFamilyInstance, UTF8String());
    auto instance = std::make_unique<PROEInstance>(id, versionId,
                                                   StringUtil::ExtractFileNameNoExtension(fileName),
                                                   InstanceChildId(placed), matrix);
    if (!noLoad) {
        const UnitTypeEnum unit = LengthUnitOfModel(model);
        instance->SetLengthUnit(unit);
        instance->SetDisplayLengthUnit(unit);
        if (component) {
            IdSet styles;
            RegisterStyle(*pass, FindColorAttribute(xrchandle_cast<KItem>(component)), &styles);
            instance->SetStyles(styles);
        }
    }
    return instance.release();
}

void AppendAssemblyReferencedFiles(const IObject* object, ReferencedFiles& referencedFiles) {
    if (const auto* assembly = dynamic_cast<const PROEAssembly*>(object))
        assembly->AppendReferencedFiles(referencedFiles);
}

} // namespace PROEUtil
} // namespace ZEF
