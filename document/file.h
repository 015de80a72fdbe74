// The host's file object: the root of the document made from the producer's
// file.
#pragma once

#include "granite/granite.h"
#include "zef/object.h"

#include <utility>
#include <vector>

namespace ZEF {

class PROEFileProbeRecord;

class PROEFile : public IFile {
public:
    // The root file of the producer's path.
    explicit PROEFile(const UTF16String& path);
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

    // Builds the document below the root file from what the opening found.
    void Load(PROEFileProbeRecord& record);

    std::uint32_t Kind() const { return kind_; }
    bool IsAssemblyFile() const { return isAssembly_; }

private:
    void ComposeId();
    void ApplyModelDisplayLengthUnit();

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
    std::vector<std::pair<UTF8String, UTF16String>> referencedFiles_;
};

} // namespace ZEF
