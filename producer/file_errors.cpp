/*
 * Builds and reports file exceptions in the producer's name, maps kernel error numbers to file
 * error codes, and holds a caught toolkit error while it is examined. CaughtToolkitError reads the
 * kernel number once, on construction, and afterwards either releases the error in its destructor
 * or passes it on through ThrowOn.
 */
#include "producer/file_errors.h"

#include "producer/pass_context.h"

namespace ZEF {
namespace PROEUtil {

FileException MakeFileException(const UTF16String& path, FileException::FileErrorCodeEnum code) {
    FileException exception;
    exception.SetReporter(kRoleProducer);
    exception.SetFileName(path);
    exception.SetErrorCode(code);
    return exception;
}

void ReportFileException(const UTF16String& path, FileException::FileErrorCodeEnum code) {
    // With no pass running there is nobody to report to, and the error is dropped silently.
    if (PROEPassContext* pass = PROEPassContext::Running())
        pass->ReportFileException(path, code);
}

FileException::FileErrorCodeEnum KernelErrorFileCode(std::int32_t number) {
    switch (number) {
    case kKernelErrorCorrupt:
        return FileException::kCode10;
    case kKernelErrorVersion:
    case kKernelErrorVersionOther:
        return FileException::kCode13;
    default:
        return FileException::kOtherKernelError;
    }
}

bool IsKernelError(const xobject* object) {
    return object && object->isKindOf(KXKernelError::getClassRtti());
}

CaughtToolkitError::CaughtToolkitError(xthrowable* error) : error_(error) {
    if (!error_)
        return;
    xrcuniattach(error_);
    refCountable_ = error_->isRefCountable();
    xrcunirelease(error_);
    // Other toolkit errors stop here, so kernel_ and number_ keep their initial values.
    if (!PROEUtil::IsKernelError(error_))
        return;
    kernel_ = true;
    const auto kernel = xrchandle<KXKernelError>::attach(KXKernelError::cast(error_));
    number_ = kernel ? kernel->ErrorNumber() : 0;
}

CaughtToolkitError::~CaughtToolkitError() {
    if (error_ && refCountable_)
        xrcunirelease(error_);
}

void CaughtToolkitError::ThrowOn() {
    xthrowable* error = error_;
    // Cleared before the throw, because unwinding may run the destructor, which would otherwise
    // release the error in flight.
    error_ = nullptr;
    xthrow(error);
}

} // namespace PROEUtil
} // namespace ZEF
