// ZEF::PROEPart: the host's part object for one Pro/ENGINEER part model.
// Populate reads everything the part offers (material, units, its own
// style, file properties, its children in a fixed order, and its layers);
// every object is handed to the collector and the part keeps only the ids
// of its children. It also holds the first reference on the part's scope
// data, which its annotation callouts share.
#pragma once

#include "document/file_properties.h"
#include "granite/granite.h"
#include "producer/units_strings.h"
#include "zef/component.h"

#include <memory>
#include <vector>

class GrBodyData;

namespace ZEF {

class PROEPartScopeData;
class PROEPassContext;

class PROEPart : public IPart {
public:
    // Takes the model handle over. The part builds into the running pass.
    PROEPart(xrchandle<KWModel> model, const UTF16String& path, const UTF8String& versionText);
    ~PROEPart() override;

    // Reads the part from its model; false without a model. Toolkit errors
    // pass to the caller.
    bool Populate();

    UTF8String Id() const override;
    UTF16String Name() const override;
    IsValueSpecifiedEnum ExtensionDataByTypeId(const UTF8String& typeId,
                                               ExtensionDataContent& content) const override;
    IsValueSpecifiedEnum ExtensionDataChangeKeyByTypeId(const UTF8String& typeId,
                                                        SnapshotVersionEnum version,
                                                        UTF8String& key) const override;
    IsValueSpecifiedEnum ChangeKey(SnapshotVersionEnum version, UTF8String& key) const override;
    IsValueSpecifiedEnum VersionPersistentId(UTF8String& id) const override;
    const ZEF::FileProperties* FileProperties() const override;
    IdSet ComponentStyles() const override;
    std::uint64_t ChildCount() const override;
    // Throws std::out_of_range for an index at or beyond the count.
    PartChildId ChildId(std::uint64_t index) const override;
    IdSet LayerSet() const override;
    IsValueSpecifiedEnum LengthUnit(UnitTypeEnum& unit) const override;
    IsValueSpecifiedEnum DisplayAngleUnit(UnitTypeEnum& unit) const override;
    IsValueSpecifiedEnum DisplayLengthUnit(UnitTypeEnum& unit) const override;

    // Adds the object to the collector and makes it a child.
    void AddChild(IObject* object);
    // A counted copy of the model's bounding box, computed once.
    xrchandle<KBox3D> ModelBoundingBox();
    xrchandle<KWModel> ModelHandle() const { return model_; }
    PROEPartScopeData* ScopeData() const { return scopeData_; }
    // The pass the part builds into; null without a running producer. The
    // annotation converter is made with it.
    PROEPassContext* Pass() const { return pass_; }

private:
    // Fills the material content; true when the model has a material.
    bool ReadMaterial();
    void ReadUnitsAndStyle();
    void CreateFileProperties();
    void BuildChildren();
    // The solid body (the model's own solid): CreateBody makes it, the
    // item bodies and wire bodies are PROEUtil::BuildBodies' and
    // BuildWireBodies' (document/body_builders.h).
    void BuildBodies();
    GrBodyData* CreateBody(const xrchandle<KBody>& body, bool convert, bool visible);
    void BuildMeshes();
    void AddCollectedChildren(std::vector<UTF8String>& ids);
    void BuildWorkFeatures();
    void BuildAnnotations();
    void BuildLayers();

    UTF16String name_;
    UTF8String versionText_;
    UTF8String id_;
    UnitTypeEnum displayAngleUnit_ = kUnitUnknown;
    UnitTypeEnum lengthUnit_ = kUnitUnknown;
    std::vector<PartChildId> children_;
    xrchandle<KWModel> model_;
    std::unique_ptr<PROEFileProperties> fileProperties_;
    IdSet styles_;
    std::unique_ptr<PROEComponentModelRecord> componentRecord_;
    std::unique_ptr<IdSet> layerIds_;
    xrchandle<KBodyList> bodyList_;
    ExtensionDataContent materialContent_;
    xrchandle<KBox3D> boundingBox_;
    PROEPartScopeData* scopeData_ = nullptr;
    // The pass the part was made in; null without a running producer.
    PROEPassContext* pass_ = nullptr;
};

} // namespace ZEF
