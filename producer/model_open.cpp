#include "producer/model_open.h"

#include "producer/file_errors.h"
#include "producer/pass_context.h"
#include "producer/probe.h"
#include "producer/units_strings.h"
#include "producer/versioned_names.h"
#include "zef/util.h"

#include <boost/filesystem.hpp>

#include <algorithm>

namespace ZEF {
namespace PROEUtil {

namespace {

// NameStatus answers 2 for a name that the session must be put into mode 2
// for before the file is opened.
constexpr std::int32_t kNameStatusNeedsMode = 2;
constexpr std::int32_t kSessionMode = 2;
constexpr std::int32_t kNeutralFormat = 2;

bool PathIsMissing(const UTF16String& path) {
    boost::system::error_code ec;
    const auto status = boost::filesystem::status(UTF8String(path).c_str(), ec);
    return ec || status.type() == boost::filesystem::file_not_found ||
           status.type() == boost::filesystem::status_error;
}

[[noreturn]] void ThrowFileException(const UTF16String& path,
                                     FileException::FileErrorCodeEnum code) {
    AssertOption::IsAssertEnabled();
    throw MakeFileException(path, code);
}

// The path up to and including its last folder separator; empty for a path
// without a folder, so that a component file is looked for beside the file.
UTF16String FolderPrefix(const UTF16String& path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (StringUtil::IsSeparator(path[i - 1]))
            return UTF16String(path.substr(0, i));
    return UTF16String();
}

// The model file that the opening works on. It is closed on every way out,
// also when the opening fails or ends early, and before a newly opened file
// replaces it.
class ModelFileScope {
public:
    ModelFileScope() = default;
    ModelFileScope(const ModelFileScope&) = delete;
    ModelFileScope& operator=(const ModelFileScope&) = delete;
    ~ModelFileScope() {
        try {
            Close();
        } catch (xthrowable* error) {
            CaughtToolkitError dropped(error);
        } catch (...) {
        }
    }

    const xrchandle<KModelFile>& Handle() const { return file_; }
    explicit operator bool() const { return bool(file_); }

    void Replace(xrchandle<KModelFile> file) {
        Close();
        file_ = std::move(file);
        closed_ = false;
    }
    // A Close that fails is tried once more when the scope ends.
    void Close() {
        if (!file_ || closed_)
            return;
        file_->Close();
        closed_ = true;
    }

private:
    xrchandle<KModelFile> file_;
    bool closed_ = false;
};

void OpenNamedFile(const xrchandle<KSession>& session, const xstring& modelName,
                   ModelFileScope& modelFile) {
    modelFile.Replace(session->OpenModelFile(modelName));
}

void SetModeForName(const xrchandle<KSession>& session, const xstring& modelName) {
    if (session->NameStatus(modelName) == kNameStatusNeedsMode)
        session->SetMode(kSessionMode, true);
}

// Kind 3: the assembly, with its dependency tracker, and one more try when
// the toolkit asks for it (kernel error 10023).
void RetrieveAssembly(PROEFileProbeRecord& record, const xrchandle<KSession>& session,
                      const xstring& modelName, ModelFileScope& modelFile) {
    const auto work = xrchandle<KWSession>::attach(KWSession::cast(session));
    if (!work)
        return;
    const xrchandle<KDependencyTracker> tracker = session->CreateDependencyTracker();
    if (!tracker)
        return;
    xrchandle<KRetrieveOptions> options;
    MakeRetrieveOptions(record, options, work);
    try {
        SetModeForName(session, modelName);
        OpenNamedFile(session, modelName, modelFile);
        record.model = work->RetrieveModel(modelName, false, nullptr, options, tracker);
        if (record.model)
            ResolveAssemblyDependencies(record, tracker);
    } catch (xthrowable* error) {
        CaughtToolkitError caught(error);
        if (!caught.IsKernelError())
            return;
        if (caught.ErrorNumber() != kKernelErrorRetrieveRetry)
            caught.ThrowOn();
        ReportFileException(record.path, FileException::kCode11);
        record.model.release();
        // The work session may have given no options; the retry goes on without.
        if (options)
            options->SetRetrieveFlagA(false);
        record.model = work->RetrieveModel(modelName, false, nullptr, options, tracker);
    }
}

// Kind 1: neutral files are imported through the translator.
void ImportNeutral(PROEFileProbeRecord& record, const xrchandle<KModelFile>& modelFile) {
    const xrchandle<KBaseSession> base = KGetBaseSession();
    if (!base)
        return;
    const xrchandle<KNeutralImportSettings> settings = base->NeutralImportSettings();
    if (!settings)
        return;
    settings->SetImportFlagA(false);
    settings->SetImportFlagB(true);
    const xrchandle<KTranslator> translator = KGetTranslator();
    if (!translator)
        return;
    record.model = translator->ImportModel(kNeutralFormat, modelFile, settings, nullptr);
}

// Kind 4: a part instance comes as a component; an assembly instance is
// retrieved like an assembly, from a file opened anew.
void RetrieveInstanceFile(PROEFileProbeRecord& record, const xrchandle<KSession>& session,
                          const xstring& modelName, const xstring& baseName,
                          ModelFileScope& modelFile) {
    record.instanceRoute = true;
    if (!record.isAssembly) {
        xrchandle<KProEComponent> component =
            session->RetrieveInstance(modelFile.Handle(), baseName);
        if (!component)
            return;
        record.component = std::move(component);
        record.model = record.component->Model();
        return;
    }
    const auto work = xrchandle<KWSession>::attach(KWSession::cast(session));
    if (!work)
        return;
    const xrchandle<KDependencyTracker> tracker = session->CreateDependencyTracker();
    if (!tracker)
        return;
    xrchandle<KRetrieveOptions> options;
    MakeRetrieveOptions(record, options, work);
    OpenNamedFile(session, modelName, modelFile);
    record.model = work->RetrieveModel(modelName, true, nullptr, options, tracker);
    if (record.model)
        ResolveAssemblyDependencies(record, tracker);
}

// The retrievals by kind; every toolkit error that escapes is handled by the
// caller's guard.
void RetrieveByKind(PROEFileProbeRecord& record, const xrchandle<KSession>& session,
                    const xstring& modelName, ModelFileScope& modelFile) {
    switch (record.kind) {
    case kFileKindAssembly:
        RetrieveAssembly(record, session, modelName, modelFile);
        break;
    case kFileKindPart:
        SetModeForName(session, modelName);
        OpenNamedFile(session, modelName, modelFile);
        break;
    default:
        OpenNamedFile(session, modelName, modelFile);
        break;
    }
    if (!modelFile && record.kind != kFileKindAssembly)
        ThrowFileException(record.path, FileException::kNotReadable);

    xstring baseName;
    ModelFileBaseName(record, modelName, baseName);
    if (baseName.IsEmpty())
        return;

    switch (record.kind) {
    case kFileKindNeutral:
        ImportNeutral(record, modelFile.Handle());
        break;
    case kFileKindG:
        record.model = record.isAssembly ? session->RetrieveGAssembly(modelFile.Handle(), baseName)
                                         : session->RetrievePart(modelFile.Handle(), baseName);
        break;
    case kFileKindPart:
        record.model = session->RetrievePart(modelFile.Handle(), baseName);
        break;
    case kFileKindInstance:
        RetrieveInstanceFile(record, session, modelName, baseName, modelFile);
        break;
    default:
        break;
    }
}

} // namespace

bool NoLoadRequested() {
    const PROEPassContext* pass = PROEPassContext::Running();
    return pass && pass->NoLoad();
}

void ModelNameForOpen(const PROEFileProbeRecord& record, xstring& name) {
    name = xstring();
    if (record.path.empty())
        return;
    switch (record.kind) {
    case kFileKindG:
    case kFileKindNeutral:
        name = xstring(static_cast<const std::u16string&>(record.path));
        break;
    case kFileKindPart:
    case kFileKindAssembly:
    case kFileKindInstance:
        name = xstring(static_cast<const std::u16string&>(record.path.ToLower()));
        break;
    default:
        break;
    }
}

void ModelFileBaseName(const PROEFileProbeRecord& /*record*/, const xstring& modelName,
                       xstring& baseName) {
    UTF16String folder, fileName;
    SplitComponentPath(XStringToUTF16(modelName), folder, fileName);
    const UTF16String base = StringUtil::ExtractFileNameNoExtension(fileName);
    baseName = base.empty() ? xstring() : xstring(static_cast<const std::u16string&>(base));
}

void MakeRetrieveOptions(const PROEFileProbeRecord& /*record*/,
                         xrchandle<KRetrieveOptions>& options,
                         const xrchandle<KWSession>& workSession) {
    options = workSession ? workSession->CreateRetrieveOptions(workSession, 0, 0)
                          : xrchandle<KRetrieveOptions>();
    if (!options)
        return;
    options->SetRetrieveFlagA(!NoLoadRequested());
    options->SetRetrieveFlagB(false);
    options->SetRetrieveFlagC(true);
    options->SetRetrieveFlagD(true);
    options->SetRetrieveFlagE(true);
    options->SetRetrieveFlagF(false);
}

void ResolveAssemblyDependencies(const PROEFileProbeRecord& record,
                                 const xrchandle<KDependencyTracker>& tracker) {
    if (!tracker)
        return;
    const KProEAssembly* assembly = KProEAssembly::cast(record.model);
    if (!assembly)
        return;
    const xrchandle<KList> entries = tracker->Entries();
    if (!entries)
        return;
    const UTF16String folder = FolderPrefix(record.path);
    // The walk of the assembly tree meets these components again.
    PROEPassContext* pass = PROEPassContext::Running();
    const auto report = [pass](const UTF16String& path, const KComponent* reported,
                               FileException::FileErrorCodeEnum code) {
        ReportFileException(path, code);
        if (pass)
            pass->NoteReportedComponent(reported, code);
    };
    const std::int32_t count = entries->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const auto entry = xrchandle_cast<KTrackerEntry>(entries->GetItem(i));
        if (!entry)
            continue;
        const xrchandle<KNameList> names = entry->Names();
        if (!names || names->GetCount() == 0)
            continue;
        const xrchandle<KProEComponent> component = assembly->FindComponent(names);
        if (!component)
            continue;
        // The toolkit writes either separator into file names; here only "/"
        // separates folders.
        UTF16String fileName = XStringToUTF16(component->FileName());
        std::replace(fileName.begin(), fileName.end(), u'\\', Environment::kFolderSeparator);
        const UTF16String path = FindLatestVersionFile(folder + fileName);
        if (PathIsMissing(path)) {
            report(path, component.get(), FileException::kFileMissing);
            continue;
        }
        switch (entry->State()) {
        case 0:
        case 2:
            report(path, component.get(), FileException::kNotReadable);
            break;
        case 5:
            report(path, component.get(), FileException::kCode10);
            break;
        default:
            break;
        }
    }
}

void ReadVersionText(const xrchandle<KModelFile>& modelFile, UTF8String& versionText) {
    if (!modelFile)
        return;
    const xrchandle<KSession> session = KGetSession();
    if (!session)
        return;
    versionText = UTF8String(XStringToUTF16(session->HeaderText(modelFile)));
}

bool IsAssemblyModel(const xobject* object) {
    return object && object->isKindOf(KAssembly::getClassRtti());
}

void OpenModel(PROEFileProbeRecord& record) {
    // The file must open for reading; it stays open while the model is opened.
    const FilePtr file(UTF8String(record.path), "r");
    if (!file)
        ThrowFileException(record.path, PathIsMissing(record.path) ? FileException::kFileMissing
                                                                   : FileException::kNotReadable);

    record.kind = ProbeFileHeader(record.path, record.isAssembly);
    if (record.kind == kFileKindNotRecognized)
        ThrowFileException(record.path, FileException::kNotReadable);

    const xrchandle<KSession> session = KGetSession();
    xstring modelName;
    if (session)
        ModelNameForOpen(record, modelName);
    ModelFileScope modelFile;
    if (session && !modelName.IsEmpty()) {
        try {
            RetrieveByKind(record, session, modelName, modelFile);
        } catch (xthrowable* error) {
            CaughtToolkitError caught(error);
            if (caught.IsKernelError()) {
                if (caught.ErrorNumber() != kKernelErrorUnsupported)
                    caught.ThrowOn();
                record.unsupported = true;
                ReadVersionText(modelFile.Handle(), record.versionText);
                return;
            }
            // Any other toolkit error is released; what was retrieved counts.
        }
        ReadVersionText(modelFile.Handle(), record.versionText);
        modelFile.Close();
    }

    // Every way that ends without a model (no session, no work session or
    // tracker for an assembly, no base name, nothing retrieved) is a file
    // that could not be opened as a model, not a success with nothing in it.
    if (!record.model)
        ThrowFileException(record.path, FileException::kNotReadable);
    if (!record.isAssembly && IsAssemblyModel(record.model.get()))
        record.isAssembly = true;
}

void ReleaseModelFromSession(PROEFileProbeRecord& record) {
    try {
        if (!record.model)
            return;
        if (record.instanceRoute)
            record.component.release();
        xrchandle<KSession> session = KGetSession();
        if (!session)
            return;
        const xstring name = record.model->Name();
        const std::int32_t typeCode = record.model->TypeCode();
        if (session->HasModel(name, typeCode)) {
            if (typeCode != 0) {
                session->EraseModel(name, typeCode);
            } else {
                xrchandle<KWModel> erased = session->EraseModelByName(name);
                erased.release();
            }
        }
        session.release();
    } catch (xthrowable* error) {
        CaughtToolkitError dropped(error);
    } catch (...) {
    }
}

} // namespace PROEUtil
} // namespace ZEF
