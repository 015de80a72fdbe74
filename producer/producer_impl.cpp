#include "producer/producer_impl.h"

#include "document/file.h"
#include "producer/file_errors.h"
#include "producer/model_open.h"
#include "producer/probe.h"
#include "producer/query_result.h"
#include "producer/toolkit_codes.h"
#include "producer/units_strings.h"
#include "zef/physical_material_extension_data.h"
#include "zef/pmi3da_extension_data.h"
#include "zef/util.h"
#include "zef_proe/producer.h"

#include "granite/granite.h"

namespace ZEF {

namespace {
PROEProducerImpl* g_current = nullptr;

[[noreturn]] void ThrowGeneral(const char* message) {
    AssertOption::IsAssertEnabled();
    throw GeneralException(message);
}
} // namespace

const char16_t PROEProducerImpl::kPathSeparator = Environment::kPathListSeparator;

PROEProducerImpl* PROEProducerImpl::Current() {
    return g_current;
}

PROEProducerImpl::PROEProducerImpl(const UTF16String& path, PROEProducerOptions* options)
    : path_(path), options_(options), collector_(std::make_unique<ObjectCollector>()),
      styleIds_(std::make_unique<IdSet>()) {
    if (!options_) {
        ownedOptions_ = std::make_unique<PROEProducerOptions>();
        options_ = ownedOptions_.get();
    }

    // The toolkit's libraries are found beside the host's API library.
    UTF16String oldPath;
    Environment::Get("PATH", oldPath);
    const UTF16String folder = IOUtil::ModuleBase("zef_api");
    if (!folder.empty()) {
        UTF16String newPath = folder;
        // An empty element would stand for the current folder.
        if (!oldPath.empty()) {
            newPath += kPathSeparator;
            newPath += oldPath;
        }
        Environment::Set("PATH", newPath);
    }
    savedPath_ = oldPath;
}

PROEProducerImpl::~PROEProducerImpl() {
    if (g_current == this)
        g_current = nullptr;
    rootId_.reset();
    collector_.reset();
    styleIds_.reset();
    pathToObjectId_.clear();
    queryResult_.reset();
    childIdToFileId_.clear();
    CloseSession();
    if (!savedPath_.empty())
        Environment::Set("PATH", savedPath_);
}

void PROEProducerImpl::CloseSession() {
    // A record left by a failed opening holds toolkit objects too.
    record_.reset();
    pass_.ForgetReportedComponents();
    pending_.clear();
    sessionOpen_ = false;
}

void PROEProducerImpl::PostPendingFileExceptions() {
    if (events_) {
        for (const auto& exception : pending_) {
            const auto event = std::make_unique<ExceptionEvent>(ExceptionEvent::kError, exception);
            events_->AddEvent(event.get());
        }
    }
    pending_.clear();
}

bool PROEProducerImpl::OpenSession() {
    // Every opening publishes this producer, so that a producer opened before
    // another one finds its own state again.
    if (sessionOpen_) {
        g_current = this;
        PostPendingFileExceptions();
        return true;
    }

    xrchandle<KSession> session = KGetSession();
    if (!session)
        ThrowGeneral("Failed to start Pro/ENGINEER session.");
    g_current = this;

    record_ = std::make_unique<PROEFileProbeRecord>(path_);
    FileException prepared = PROEUtil::MakeFileException(path_, FileException::kOtherKernelError);
    try {
        try {
            PROEUtil::OpenModel(*record_);
        } catch (xthrowable* error) {
            PROEUtil::CaughtToolkitError caught(error);
            if (caught.IsKernelError()) {
                prepared.SetErrorCode(PROEUtil::KernelErrorFileCode(caught.ErrorNumber()));
                AssertOption::IsAssertEnabled();
                throw prepared;
            }
            // Any other toolkit error object is released and the session
            // counts as open, as long as the model was retrieved before it;
            // without one the pass would go on with nothing to read.
            if (!record_->model && !record_->unsupported) {
                prepared.SetErrorCode(FileException::kNotReadable);
                AssertOption::IsAssertEnabled();
                throw prepared;
            }
        }
    } catch (...) {
        // A failed opening keeps nothing: its record goes, and with it any
        // model already retrieved into the toolkit session.
        record_.reset();
        pass_.ForgetReportedComponents();
        throw;
    }
    sessionOpen_ = true;
    session.release();
    return true;
}

const FileQueryResult* PROEProducerImpl::QueryFile() {
    if (queryResult_)
        return queryResult_.get();
    queryResult_ = std::make_unique<PROEFileQueryResult>();
    try {
        bool isAssembly = false;
        if (PROEUtil::ProbeFileHeader(path_, isAssembly) != PROEUtil::kFileKindNotRecognized) {
            OpenSession();
            queryResult_->Fill(record_.get());
        }
    } catch (xthrowable* error) {
        PROEUtil::CaughtToolkitError dropped(error);
    } catch (...) {
        // The result stays as far as it was filled.
    }
    return queryResult_.get();
}

RootId PROEProducerImpl::RootObjectId() const {
    if (!rootId_)
        ThrowGeneral("Could not find the root object ID.");
    return *rootId_;
}

IObject* PROEProducerImpl::Load(const UTF8String& id) const {
    return collector_->QueryObject(id);
}

void PROEProducerImpl::Dispose(const UTF8String& id) {
    collector_->Dispose(id);
}

void PROEProducerImpl::BeginProcess(const IdSet& typeIds, const FilterOptions* filter,
                                    const EventManager* events) {
    // A pass that was not ended is ended first, so that nothing is built twice.
    if (processing_)
        EndProcess();

    events_ = events;
    filter_ = filter;
    OpenSession();

    if (record_ && record_->unsupported) {
        AssertOption::IsAssertEnabled();
        throw PROEUtil::MakeFileException(path_, FileException::kUnsupportedModel);
    }

    // The flags follow the set of this pass only.
    wantPhysicalMaterial_ = semanticPmiRequested_ = visualPmiRequested_ = false;
    for (std::size_t i = 0; i < typeIds.Size(); ++i) {
        const UTF8String& id = typeIds.At(i);
        if (id == kPhysicalMaterialTypeId)
            wantPhysicalMaterial_ = true;
        else if (id == PMI3DAExtensionData::SemanticExtensionData::kExtensionDataTypeId)
            semanticPmiRequested_ = true;
        else if (id == PMI3DAExtensionData::VisualPMIExtensionData::kExtensionDataTypeId)
            visualPmiRequested_ = true;
    }
    requestedTypeIds_ = typeIds;
    pass_.Begin();

    processing_ = true;
    try {
        auto file = std::make_unique<PROEFile>(path_);
        file->Load(*record_);
        rootId_ = std::make_unique<RootId>(static_cast<const IFile*>(file.get()));
        // The file joins the collector after everything below it.
        collector_->AddObject(file.release());
    } catch (xthrowable* error) {
        // Toolkit errors never reach the host: the pass is undone and the
        // host sees a file exception, as for a failed opening.
        FileException::FileErrorCodeEnum code = FileException::kOtherKernelError;
        {
            PROEUtil::CaughtToolkitError caught(error);
            if (caught.IsKernelError())
                code = PROEUtil::KernelErrorFileCode(caught.ErrorNumber());
        }
        EndProcess();
        rootId_.reset();
        AssertOption::IsAssertEnabled();
        throw PROEUtil::MakeFileException(path_, code);
    }
}

void PROEProducerImpl::EndProcess() {
    collector_->Destroy();
    pass_.End();
    styleIds_->Clear();
    pathToObjectId_.clear();
    childIdToFileId_.clear();
    CloseSession();
    processing_ = false;
}

void PROEProducerImpl::SetCustomAttributeSet(PROECustomAttributeSet* set) {
    if (PROECustomAttributeSet* own = options_->CustomAttributeSet())
        own->Clone(set);
}

bool PROEProducerImpl::WantSemanticPmi() const {
    return filter_ && filter_->WantPMI() && semanticPmiRequested_;
}

std::uint32_t PROEProducerImpl::FileKind() const {
    return record_ ? record_->kind : PROEUtil::kFileKindNotRecognized;
}

void PROEProducerImpl::RegisterObject(IObject* object, const UTF16String& path) {
    if (!object)
        return;
    collector_->AddObject(object);
    if (!path.empty())
        pathToObjectId_.emplace(path, object->Id());
    if (!options_->ProduceFileForComponent())
        return;
    const auto* file = dynamic_cast<const IFile*>(object);
    if (!file || file->IsRootFile())
        return;
    const UTF8String fileId = object->Id();
    for (std::uint64_t i = 0; i < file->ChildCount(); ++i)
        childIdToFileId_.emplace(file->ChildId(i).Id(), fileId);
}

bool PROEProducerImpl::FindObjectIdByPath(const UTF16String& path, UTF8String& id) const {
    const auto it = pathToObjectId_.find(path);
    if (it == pathToObjectId_.end())
        return false;
    id = it->second;
    return true;
}

bool PROEProducerImpl::FindFileIdOfChild(const UTF8String& childId, UTF8String& fileId) const {
    const auto it = childIdToFileId_.find(childId);
    if (it == childIdToFileId_.end())
        return false;
    fileId = it->second;
    return true;
}

} // namespace ZEF
