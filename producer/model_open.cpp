#include "producer/model_open.h"

#include "producer/file_errors.h"
#include "producer/probe.h"
#include "producer/producer_impl.h"
#include "zef/util.h"

#include <boost/filesystem.hpp>

namespace ZEF {
namespace PROEUtil {

namespace {
bool PathIsMissing(const UTF16String& path) {
    boost::system::error_code ec;
    const auto status = boost::filesystem::status(UTF8String(path).c_str(), ec);
    return ec || status.type() == boost::filesystem::file_not_found ||
           status.type() == boost::filesystem::status_error;
}
} // namespace

bool NoLoadRequested() {
    const PROEProducerImpl* impl = PROEProducerImpl::Current();
    const FilterOptions* filter = impl ? impl->Filter() : nullptr;
    return filter && filter->NoLoad();
}

void OpenModel(PROEFileProbeRecord& record) {
    // The file must open for reading; it stays open while the model is opened.
    const FilePtr file(UTF8String(record.path), "r");
    if (!file) {
        AssertOption::IsAssertEnabled();
        throw MakeFileException(record.path, PathIsMissing(record.path)
                                                 ? FileException::kFileMissing
                                                 : FileException::kNotReadable);
    }

    record.kind = ProbeFileHeader(record.path, record.isAssembly);
    if (record.kind == kFileKindNotRecognized) {
        AssertOption::IsAssertEnabled();
        throw MakeFileException(record.path, FileException::kNotReadable);
    }

    const xrchandle<KSession> session = KGetSession();
    if (!session)
        return;
    // The retrieval of the model by its kind comes here.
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
