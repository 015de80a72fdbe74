/*
 * Makes the host's file object in two stages. A constructor fixes the path, the id and the
 * modification time; for a root file, Load then takes the kind and model from the probe record and
 * builds the instance, assembly or part below it. What Load builds goes through AddChild, which
 * gives it to the running pass and fills children_, while a component's file receives its child in
 * the constructor. The queries and the change key read these members, so a root file answers for
 * its content only after Load.
 */
#include "document/file.h"

#include "producer/change_key.h"
#include "producer/hand_over.h"
#include "producer/model_open.h"
#include "producer/pass_context.h"
#include "producer/probe.h"
#include "producer/units_strings.h"
#include "producer/versioned_names.h"
#include "zef/changekey.h"
#include "zef/util.h"

#include <memory>

namespace ZEF {

namespace {
const char* const kComponentFileType = "PROE_FILE";
} // namespace

PROEFile::PROEFile(const UTF16String& path)
    : kind_(PROEUtil::kFileKindNotRecognized), path_(path), root_(true),
      pass_(PROEPassContext::Running()) {
    // ComposeId reads root_ and path_, so it can run only after the initializer list has set them.
    ComposeId(nullptr);
    modificationTimeRead_ = IOUtil::FileModificationTime(path_, modificationTime_);
}

PROEFile::PROEFile(const IComponent* component, const UTF16String& path, bool skipTime)
    : kind_(PROEUtil::kFileKindNotRecognized), path_(path), root_(false),
      pass_(PROEPassContext::Running()) {
    ComposeId(component);
    // The component is entered directly: AddChild would take ownership of it and hand it over to
    // the pass.
    children_.emplace_back(component);
    if (!skipTime)
        modificationTimeRead_ = IOUtil::FileModificationTime(path_, modificationTime_);
    PROEUtil::AppendAssemblyReferencedFiles(component, referencedFiles_);
}

PROEFile::~PROEFile() {
    children_.clear();
    referencedFiles_.clear();
    model_.release();
}

void PROEFile::ComposeId(const IComponent* component) {
    if (!root_) {
        // A null component and a component with an empty id end the same way, with id_ left empty.
        const UTF8String componentId = component ? component->Id() : UTF8String();
        if (componentId.empty())
            return;
        // Upper-casing comes before composing, so component ids that differ only in case give the
        // same file id.
        id_ = ObjectIdUtil::ComposeDualSegmentId(UTF16String(componentId.ToUpper()),
                                                 kComponentFileType);
        return;
    }
    // A numbered version of a file has the id of the file itself:
    // bracket.prt.3 and bracket.prt are both bracket.prt.
    const UTF16String name = StringUtil::ExtractFileName(path_);
    // Only the text after the last dot is tested as a version number; a name without a dot is
    // tested whole.
    const std::size_t dot = name.rfind(u'.');
    const UTF16String last = dot == UTF16String::npos ? name : UTF16String(name.substr(dot + 1));
    if (PROEUtil::IsVersionNumber(UTF8String(last)))
        id_ = UTF8String(StringUtil::ExtractFileNameNoExtension(name));
    else
        id_ = UTF8String(name);
}

IdSet PROEFile::StyleSet() const {
    if (!root_)
        return IdSet();
    // The pass keeps the style ids for the document as a whole, so the root file lists them and a
    // component's file answers an empty set.
    return pass_ ? pass_->StyleIds() : IdSet();
}

FileChildId PROEFile::ChildId(std::uint64_t index) const {
    // An index out of range throws here, whereas ReferencedFile answers false for one.
    if (index >= children_.size()) {
        AssertOption::IsAssertEnabled();
        throw GeneralException("PROEFile: Invalid index for child");
    }
    return children_[index];
}

IsValueSpecifiedEnum PROEFile::FilePath(UTF16String& path) const {
    if (path_.empty())
        return kNotSpecified;
    path = path_;
    return kSpecified;
}

IsValueSpecifiedEnum PROEFile::ModificationTime(Time& time) const {
    // A time that could not be read, or was skipped on request, leaves the caller's value
    // untouched.
    if (!modificationTimeRead_)
        return kNotSpecified;
    time = modificationTime_;
    return kSpecified;
}

bool PROEFile::ReferencedFile(std::uint64_t index, UTF8String& fileName, UTF16String& path) const {
    if (index >= referencedFiles_.size())
        return false;
    fileName = referencedFiles_[index].first;
    path = referencedFiles_[index].second;
    return true;
}

void PROEFile::AddChild(IObject* child) {
    // Ownership is taken before the pass is checked, so the child is deleted, not leaked, when
    // there is no pass to receive it.
    std::unique_ptr<IObject> owned(child);
    if (!pass_) {
        AssertOption::IsAssertEnabled();
        return;
    }
    PROEUtil::HandOver(*pass_, std::move(owned), children_);
}

void PROEFile::Load(PROEFileProbeRecord& record) {
    isAssembly_ = record.isAssembly;
    kind_ = record.kind;
    // The model handle must be stored before either branch, since both build from model_.
    model_ = record.ModelHandle();

    if (kind_ == PROEUtil::kFileKindInstance) {
        IInstance* instance =
            PROEUtil::BuildInstance(model_, path_, record.VersionText(), record.ComponentHandle());
        if (instance) {
            // The placed object's id is read before AddChild, because the instance belongs to the
            // pass afterwards and the pointer may no longer be used.
            const UTF8String placed = instance->ChildId().Id();
            AddChild(instance);
            if (!placed.empty() && pass_) {
                const IObject* object = pass_->Load(placed);
                PROEUtil::AppendAssemblyReferencedFiles(object, referencedFiles_);
            }
        }
    } else {
        LoadFromPath(record.VersionText());
    }

    // An empty children_ is the one sign of failure: a null result from a builder in either branch
    // leads here.
    if (children_.empty() && pass_)
        pass_->ReportNothingProduced(path_);
}

void PROEFile::LoadFromPath(const UTF8String& versionText) {
    // Without a running pass this is false, so a part is then built as for a normal load.
    const bool noLoad = pass_ && pass_->NoLoad();
    if (!noLoad)
        ApplyModelDisplayLengthUnit();

    UTF16String folder, fileName;
    PROEUtil::SplitComponentPath(path_, folder, fileName);
    // Only this path sets the label; the file object of an instance file keeps an empty name.
    label_ = StringUtil::ExtractFileNameNoExtension(fileName);

    IComponent* component = isAssembly_
                                ? PROEUtil::BuildFileAssembly(model_, folder, fileName, kind_,
                                                              versionText, referencedFiles_)
                                : PROEUtil::BuildFilePart(model_, fileName, versionText, !noLoad);
    if (component)
        AddChild(component);
}

void PROEFile::ApplyModelDisplayLengthUnit() {
    if (!model_)
        return;
    const UnitTypeEnum unit = PROEUtil::LengthUnitOfModel(model_);
    // An unknown unit is not stored, so the display length unit keeps whatever answer it had.
    if (unit != kUnitUnknown)
        SetDisplayLengthUnit(unit);
}

// The order of the appended values is part of the key: moving, adding or dropping one changes the
// digest of an otherwise unchanged file.
IsValueSpecifiedEnum PROEFile::ChangeKey(SnapshotVersionEnum version, UTF8String& key) const {
    PROEChangeKey::AppendLabel(this, key, version);
    PROEChangeKey::AppendAttributeSets(this, key, version);
    PROEChangeKey::AppendUnits(this, key, version);
    ChangeKeyUtil::dump_description(key, "FileProps");
    if (const ZEF::FileProperties* properties = FileProperties())
        PROEChangeKey::AppendFileProperties(properties, key, version);
    ChangeKeyUtil::dump_description(key, "ChildCount");
    ChangeKeyUtil::Append(key, static_cast<unsigned long long>(ChildCount()));
    ChangeKeyUtil::dump_description(key, "ChildIds");
    PROEChangeKey::AppendFileChildIds(key, this);
    ChangeKeyUtil::dump_description(key, "DisplayLengthUnit");
    UnitTypeEnum unit = kUnitUnknown;
    // A missing unit still adds a placeholder, which keeps it distinct from a unit that is set.
    if (DisplayLengthUnit(unit) == kSpecified)
        ChangeKeyUtil::Append(key, unit);
    else
        ChangeKeyUtil::Append(key, ChangeKeyUtil::s_placeholder);
    PROEChangeKey::AppendExtensionData(this, key, version);
    ChangeKeyUtil::ToSHA1(key);
    return kSpecified;
}

} // namespace ZEF
