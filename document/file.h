// The host's file object: the root of the document made from the producer's
// file, or the file of a component that the assembly tree produces as a file
// of its own.
#pragma once

#include "document/builders.h"
#include "granite/granite.h"
#include "zef/component.h"
#include "zef/object.h"

#include <utility>
#include <vector>

namespace ZEF {

class PROEFileProbeRecord;
class PROEPassContext;

class PROEFile : public IFile {
public:
    // The root file of the producer's path.
    explicit PROEFile(const UTF16String& path);
    // The file of a component; its one child is the component. With
    // `skipTime` the modification time is not read.
    PROEFile(const IComponent* component, const UTF16String& path, bool skipTime);
    ~PROEFile() override;

    // IAttributeSets
    IdSet StyleSet() const override;
    // IFile
    std::uint64_t ChildCount() const override { return children_.size(); }
    FileChildId ChildId(std::uint64_t index) const override;
    bool IsRootFile() const override { return root_; }
    IsValueSpecifiedEnum FilePath(UTF16String& path) const override;
    IsValueSpecifiedEnum ModificationTime(Time& time) const override;
    std::uint64_t ReferencedFileCount() const override { return referencedFiles_.size(); }
    bool ReferencedFile(std::uint64_t index, UTF8String& fileName,
                        UTF16String& path) const override;
    // IObject
    UTF8String Id() const override { return id_; }
    UTF16String Name() const override { return label_; }
    IsValueSpecifiedEnum ChangeKey(SnapshotVersionEnum version, UTF8String& key) const override;

    // Builds the document below the root file from what the opening found:
    // the part, the assembly tree or the instance of an instance file. A file
    // left without a child is reported as having produced nothing (code 5).
    // Toolkit errors pass to the caller.
    void Load(PROEFileProbeRecord& record);

    std::uint32_t Kind() const { return kind_; }
    bool IsAssemblyFile() const { return isAssembly_; }

private:
    void ComposeId(const IComponent* component);
    void LoadFromPath(const UTF8String& versionText);
    void ApplyModelDisplayLengthUnit();
    void AddChild(IObject* child);

    std::uint32_t kind_;
    UTF16String path_;
    UTF16String label_;
    std::vector<FileChildId> children_;
    bool isAssembly_ = false;
    bool root_;
    UTF8String id_;
    xrchandle<KWModel> model_;
    Time modificationTime_;
    bool modificationTimeRead_ = false;
    ReferencedFiles referencedFiles_;
    // The pass the file was made in; null without a running producer.
    PROEPassContext* pass_ = nullptr;
};

} // namespace ZEF
