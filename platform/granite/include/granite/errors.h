// Toolkit errors.
//
// The toolkit reports a failure by throwing a pointer to an xthrowable:
//     throw static_cast<xthrowable*>(error);
// and the catcher owns one reference on the object (release it with
// xrcunirelease when it is ref-countable, or adopt it into a handle).
// xthrow passes a caught error on together with that reference.
#pragma once

#include "granite/xobject.h"

#include <cstdint>

class GRANITE_API xthrowable : public xobject {
    GRANITE_CLASS(xthrowable)
protected:
    explicit xthrowable(bool refCountable) : xobject(refCountable) {}
};

// Throws `error` (a pointer, as the toolkit does). The caller's reference
// goes with it.
[[noreturn]] GRANITE_API void xthrow(xthrowable* error);

// A failure of the modelling kernel, identified by its number.
class GRANITE_API KXKernelError : public xthrowable {
    GRANITE_CLASS(KXKernelError)
public:
    std::int32_t ErrorNumber() const { return m_number; }

    // Stand-in construction; gstub::MakeKernelError is the way to make one.
    KXKernelError(std::int32_t number, bool refCountable);

private:
    std::int32_t m_number;
};

// Any other toolkit failure (not a kernel error).
class GRANITE_API KXToolkitError : public xthrowable {
    GRANITE_CLASS(KXToolkitError)
public:
    explicit KXToolkitError(bool refCountable);
};
