// The host's exceptions and the events through which problems that do not
// stop a pass reach it.
#pragma once

#include "zef/enums.h"
#include "zef/strings.h"

#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace ZEF {

class ZEF_API Exception : public std::exception {
public:
    Exception() = default;
    explicit Exception(const UTF8String& message) : message_(message) {}
    ~Exception() override;

    void SetReporter(ComponentRoleEnum role) { reporter_ = role; }
    ComponentRoleEnum Reporter() const { return reporter_; }
    const UTF8String& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

protected:
    UTF8String message_;
    ComponentRoleEnum reporter_ = kRoleHost;
};

// Misuse and impossible states.
class ZEF_API GeneralException : public Exception {
public:
    explicit GeneralException(const UTF8String& message) : Exception(message) {}
};

// A problem with a file: its name, an error code and the reporter.
class ZEF_API FileException : public Exception {
public:
    enum FileErrorCodeEnum : std::int32_t {
        kOtherKernelError = 0,
        kFileMissing = 1,
        kCode2 = 2,
        kUnsupportedModel = 3,
        kNotReadable = 4,
        kNothingProduced = 5,
        kCode10 = 10,
        kCode11 = 11,
        kCode13 = 13,
    };

    FileException() = default;

    void SetFileName(const UTF16String& name) { fileName_ = name; }
    const UTF16String& FileName() const { return fileName_; }
    void SetErrorCode(FileErrorCodeEnum code) { code_ = code; }
    FileErrorCodeEnum ErrorCode() const { return code_; }
    void SetMessage(const UTF8String& message) { message_ = message; }

    // A short English meaning of a code, for display.
    static const char* CodeMeaning(FileErrorCodeEnum code);

private:
    UTF16String fileName_;
    FileErrorCodeEnum code_ = kOtherKernelError;
};

class ZEF_API Event {
public:
    virtual ~Event();
    virtual Event* Clone() const = 0;
};

class ZEF_API ExceptionEvent : public Event {
public:
    enum EventTypeEnum : std::int32_t { kError = 0, kWarning = 1, kInformation = 2 };

    ExceptionEvent(EventTypeEnum type, const FileException& exception)
        : type_(type), exception_(exception) {}

    EventTypeEnum EventType() const { return type_; }
    const FileException& Exception() const { return exception_; }
    Event* Clone() const override { return new ExceptionEvent(*this); }

private:
    EventTypeEnum type_;
    FileException exception_;
};

// The host's event manager. It keeps a copy of every event it is given, since
// the sender deletes the event once the call returns.
class ZEF_API EventManager {
public:
    EventManager() = default;
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;
    virtual ~EventManager();

    virtual void AddEvent(Event* event) const;

    std::size_t EventCount() const;
    // The exception events received so far, in order of arrival.
    std::vector<ExceptionEvent> ExceptionEvents() const;

private:
    mutable std::mutex mutex_;
    mutable std::vector<std::unique_ptr<Event>> events_;
};

} // namespace ZEF
