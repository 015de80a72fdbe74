// File problems: reporting them to the host, and handling the toolkit's own
// error objects.
#pragma once

#include "granite/granite.h"
#include "zef/exceptions.h"

#include <cstdint>

namespace ZEF {
namespace PROEUtil {

// Kernel error numbers that the producer acts on.
enum KernelErrorNumber : std::int32_t {
    kKernelErrorRetrieveRetry = 10023,
    kKernelErrorCorrupt = 10059,
    kKernelErrorVersion = 10062,
    kKernelErrorVersionOther = 10067,
    kKernelErrorUnsupported = 10069,
};

// A file exception of the producer: reporter role 2, the path and the code.
FileException MakeFileException(const UTF16String& path, FileException::FileErrorCodeEnum code);

// Posts the problem at once as an exception event of type 0, or queues it
// until the producer has an event manager. Never throws on its own account.
void ReportFileException(const UTF16String& path, FileException::FileErrorCodeEnum code);

// The file error code of a kernel error that ends an opening or a pass:
// 10059 gives 10, 10062 and 10067 give 13, any other number 0.
FileException::FileErrorCodeEnum KernelErrorFileCode(std::int32_t number);

// Whether the toolkit object is a kernel error; false for null.
bool IsKernelError(const xobject* object);

// A toolkit error object caught by the producer. It takes over the catcher's
// reference: an error that is handled is released when the guard goes; one
// that is thrown on (ThrowOn) travels on with that reference.
class CaughtToolkitError {
public:
    explicit CaughtToolkitError(xthrowable* error);
    ~CaughtToolkitError();
    CaughtToolkitError(const CaughtToolkitError&) = delete;
    CaughtToolkitError& operator=(const CaughtToolkitError&) = delete;

    bool IsKernelError() const { return kernel_; }
    // The kernel error's number; 0 when it is not a kernel error.
    std::int32_t ErrorNumber() const { return number_; }
    [[noreturn]] void ThrowOn();

private:
    xthrowable* error_;
    bool refCountable_ = false;
    bool kernel_ = false;
    std::int32_t number_ = 0;
};

} // namespace PROEUtil
} // namespace ZEF
