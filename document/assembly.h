// The host's assembly object for one Pro/ENGINEER assembly model, and the
// walk that builds the assembly tree below it.
#pragma once

#include "document/file_properties.h"
#include "granite/granite.h"
#include "producer/units_strings.h"
#include "zef/component.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace ZEF {

class PROEPassContext;

class PROEAssembly : public IAssembly {
public:
    // Takes a counted reference of its own on the model.
    PROEAssembly(const xrchandle<KWModel>& model, const UTF16String& folder,
                 const UTF16String& fileName, std::uint32_t kind, const UTF8String& versionText);
    ~PROEAssembly() override;

    // Builds everything below the assembly, depth first; the first caller
    // passes two empty vectors. Toolkit errors pass to the caller.
    void Populate(std::vector<std::vector<std::int32_t>>& listedPaths,
                  std::vector<std::int32_t>& idPath);

    // The assembly whose walk places this one (null for the top of a walk):
    // a component that names a file on the walk is left out.
    void SetWalkParent(const PROEAssembly* parent) { parent_ = parent; }

    // (lower-case file name without version, full path) in ascending order.
    void AppendReferencedFiles(std::vector<std::pair<UTF8String, UTF16String>>& files) const;

    // IObject
    UTF8String Id() const override { return id_; }
    UTF16String Name() const override { return name_; }
    IsValueSpecifiedEnum ChangeKey(SnapshotVersionEnum version, UTF8String& key) const override;
    IsValueSpecifiedEnum VersionPersistentId(UTF8String& id) const override;
    // IComponent
    const ZEF::FileProperties* FileProperties() const override { return fileProperties_.get(); }
    IdSet ComponentStyles() const override { return styles_; }
    // IAssembly
    std::uint64_t ChildCount() const override { return children_.size(); }
    AssemblyChildId ChildId(std::uint64_t index) const override;
    // IAttributeSets
    IdSet LayerSet() const override { return layerIds_ ? *layerIds_ : IdSet(); }
    // IUnit
    IsValueSpecifiedEnum LengthUnit(UnitTypeEnum& unit) const override;
    IsValueSpecifiedEnum DisplayAngleUnit(UnitTypeEnum& unit) const override;
    IsValueSpecifiedEnum DisplayLengthUnit(UnitTypeEnum& unit) const override;

    // The component conversions that read the assembly's folder, file kind
    // and no-load flag. None of them takes the component handle over.
    bool IsInstanceFile(const xrchandle<KComponent>& component) const;
    UTF16String ComponentFileName(const xrchandle<KComponent>& component) const;
    UTF16String ComponentFilePath(const xrchandle<KComponent>& component) const;
    xrchandle<KWModel> RetrieveComponentModel(const xrchandle<KComponent>& component, bool isPart,
                                              const UTF16String& fileName) const;
    void InstancePlacement(const xrchandle<KComponent>& component, double placement[4][4],
                           double assemblyScale, std::int32_t lengthUnitCode) const;

private:
    void PrepareModelData(std::map<std::int32_t, UTF8String>& componentColors);
    void CollectComponentColors(std::map<std::int32_t, UTF8String>& componentColors);
    void CollectListedComponentPaths(std::vector<std::vector<std::int32_t>>& listedPaths);
    void BuildComponent(const xrchandle<KComponent>& component,
                        const std::map<std::int32_t, UTF8String>& componentColors,
                        std::vector<std::vector<std::int32_t>>& listedPaths,
                        std::vector<std::int32_t>& idPath);
    // Whether the file is this assembly's or one of the assemblies above it.
    bool IsOnWalk(const UTF16String& fileName, const KWModel* model) const;
    // The assembly's own item bodies and wire bodies, through the builders
    // parts use too (document/body_builders.h); `model` is taken over.
    void BuildBodies(xrchandle<KAssembly> model);
    void AddChildIds(std::vector<UTF8String>& ids);
    void BuildWorkFeatures();
    void BuildLayers();

    bool noLoad_ = false;
    std::vector<AssemblyChildId> children_;
    UTF16String name_;
    UTF16String fileName_;
    UTF8String id_;
    UnitTypeEnum lengthUnit_ = kUnitUnknown;
    UnitTypeEnum displayAngleUnit_ = kUnitUnknown;
    std::unique_ptr<PROEFileProperties> fileProperties_;
    IdSet styles_;
    xrchandle<KWModel> model_;
    std::uint32_t kind_;
    UTF16String folder_;
    UTF8String versionText_;
    std::unique_ptr<PROEComponentModelRecord> record_;
    std::unique_ptr<IdSet> layerIds_;
    std::map<UTF8String, UTF16String> referencedFiles_;
    // The assembly whose walk made this one; null for the top of a walk.
    const PROEAssembly* parent_ = nullptr;
    // The pass the assembly was made in; null without a running producer.
    PROEPassContext* pass_ = nullptr;
};

} // namespace ZEF
