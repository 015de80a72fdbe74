#include "document/file.h"

#include "producer/model_open.h"
#include "producer/probe.h"
#include "producer/producer_impl.h"
#include "producer/units_strings.h"
#include "producer/versioned_names.h"
#include "zef/util.h"

namespace ZEF {

PROEFile::PROEFile(const UTF16String& path)
    : kind_(PROEUtil::kFileKindNotRecognized), path_(path), root_(true) {
    ComposeId();
    modificationTimeRead_ = IOUtil::FileModificationTime(path_, modificationTime_);
}

PROEFile::~PROEFile() {
    model_.release();
}

void PROEFile::ComposeId() {
    // A numbered version of a file has the id of the file itself:
    // bracket.prt.3 and bracket.prt are both bracket.prt.
    const UTF16String name = StringUtil::ExtractFileName(path_);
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
    const PROEProducerImpl* impl = PROEProducerImpl::Current();
    return impl && impl->StyleIds() ? *impl->StyleIds() : IdSet();
}

FileChildId PROEFile::ChildId(std::uint64_t index) const {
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

void PROEFile::ApplyModelDisplayLengthUnit() {
    if (!model_)
        return;
    // The unit map takes its handle over; the file keeps its own model.
    xrchandle<KWModel> model = model_;
    const UnitTypeEnum unit = PROEUtil::LengthUnitOfModel(model);
    if (unit != kUnitUnknown)
        SetDisplayLengthUnit(unit);
}

void PROEFile::Load(PROEFileProbeRecord& record) {
    isAssembly_ = record.isAssembly;
    kind_ = record.kind;
    model_ = record.ModelHandle();
    if (!record.instanceRoute && !PROEUtil::NoLoadRequested())
        ApplyModelDisplayLengthUnit();

    // The part, the assembly tree and the instance of an instance file are
    // built here from the model, each as the only child of the file.

    if (children_.empty()) {
        const PROEProducerImpl* impl = PROEProducerImpl::Current();
        Util::AddFileException(impl ? impl->Events() : nullptr, kRoleProducer, path_,
                               FileException::kNothingProduced);
    }
}

} // namespace ZEF
