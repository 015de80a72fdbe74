// Internal references: how toolkit objects hold each other (a model its
// components, a component its model, the session its models). They are
// counted apart from the references that callers hold, so that
// gstub::GetCounters() can tell what a caller still owns. Not for use
// outside the toolkit.
#pragma once

#include "granite/xobject.h"

namespace granite {
namespace detail {

class Builder; // the toolkit's own constructor of objects; friend of every class

GRANITE_API void internalAttach(xobject* object);
GRANITE_API void internalRelease(xobject* object);

template <class T> class iref {
public:
    iref() noexcept = default;
    // Takes an internal reference on `p` (typically fresh from new).
    explicit iref(T* p) : m_p(p) { internalAttach(m_p); }
    iref(const iref& other) : m_p(other.m_p) { internalAttach(m_p); }
    iref(iref&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    ~iref() { internalRelease(m_p); }
    iref& operator=(iref other) noexcept {
        std::swap(m_p, other.m_p);
        return *this;
    }

    void reset() {
        T* p = m_p;
        m_p = nullptr;
        internalRelease(p);
    }
    T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }
    // A caller's handle on the object (empty for none).
    template <class U = T> xrchandle<U> handle() const { return xrchandle<U>::attach(m_p); }

private:
    T* m_p = nullptr;
};

} // namespace detail
} // namespace granite
