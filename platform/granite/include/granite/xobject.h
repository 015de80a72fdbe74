// The toolkit's object model: class descriptors, reference counts and the
// counted handle through which every toolkit object is held.
//
// Every toolkit object derives from xobject. Its class is described by one
// xrtti per class, chained to the descriptor of its base class, so that
// isKindOf and each class's static cast work without C++ RTTI. Ref-countable
// objects live while references are held on them (xrcattach / xrcrelease, or
// an xrchandle); the last release destroys the object. Objects that are not
// ref-countable belong to the toolkit; attaching and releasing them does
// nothing.
#pragma once

#include "granite/export.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace granite {
namespace detail {
struct ObjectAccess;
class Builder;
} // namespace detail
} // namespace granite

// Class descriptor: one static instance per toolkit class.
struct GRANITE_API xrtti {
    const char* name;  // the class name, e.g. "KProEAssembly"
    const xrtti* base; // the descriptor of the base class; null for xobject

    // True when this class is `other` or derives from it.
    bool isKindOf(const xrtti* other) const;
};

template <class T> class xrchandle;

class GRANITE_API xobject {
public:
    xobject(const xobject&) = delete;
    xobject& operator=(const xobject&) = delete;

    static const xrtti* getClassRtti();
    virtual const xrtti* getRtti() const;

    // True when the object's class is `rtti` or one of its subclasses; false
    // for a null descriptor.
    bool isKindOf(const xrtti* rtti) const;
    bool isRefCountable() const { return m_refCountable; }

    static xobject* cast(xobject* object) { return object; }

    // Toolkit objects are allocated by the toolkit only; the memory of a
    // destroyed object is kept back for a while so that a release through a
    // stale pointer is recognised instead of corrupting a newer object.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

protected:
    explicit xobject(bool refCountable = true);
    virtual ~xobject();

private:
    friend struct granite::detail::ObjectAccess;
    std::int32_t m_refs = 0;         // all references held on the object
    std::int32_t m_internalRefs = 0; // the part of m_refs held by the toolkit itself
    bool m_refCountable;
};

// Reference counting. All four accept null and objects that are not
// ref-countable (no effect). xrcuni* are the forms used on objects whose
// class is not known, such as caught toolkit errors; they behave the same.
GRANITE_API void xrcattach(xobject* object);
GRANITE_API void xrcrelease(xobject* object);
GRANITE_API void xrcuniattach(xobject* object);
GRANITE_API void xrcunirelease(xobject* object);

// Declares a toolkit class's descriptor and its checked downcast. Use inside
// the class body; GRANITE_DEFINE_CLASS in the library's source defines it.
#define GRANITE_RTTI(Class)                                                                        \
    friend class ::granite::detail::Builder;                                                       \
                                                                                                   \
public:                                                                                            \
    static const xrtti* getClassRtti();                                                            \
    const xrtti* getRtti() const override {                                                        \
        return Class::getClassRtti();                                                              \
    }

#define GRANITE_CAST(Class)                                                                        \
public:                                                                                            \
    static Class* cast(xobject* object) {                                                          \
        return object != nullptr && object->isKindOf(Class::getClassRtti())                        \
                   ? static_cast<Class*>(object)                                                   \
                   : nullptr;                                                                      \
    }                                                                                              \
    template <class U> static Class* cast(const xrchandle<U>& handle) {                            \
        return Class::cast(static_cast<xobject*>(handle.get()));                                   \
    }

#define GRANITE_CLASS(Class)                                                                       \
    GRANITE_RTTI(Class)                                                                            \
    GRANITE_CAST(Class)

// A counted handle: holds one reference on its object for as long as it
// points to it. Copying attaches, destruction and release() release. An
// empty handle stands for "no object".
template <class T> class xrchandle {
public:
    using element_type = T;

    xrchandle() noexcept = default;
    xrchandle(std::nullptr_t) noexcept {}
    xrchandle(const xrchandle& other) : m_p(other.m_p) { xrcattach(m_p); }
    xrchandle(xrchandle&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    xrchandle(const xrchandle<U>& other) : m_p(other.get()) {
        xrcattach(m_p);
    }
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    xrchandle(xrchandle<U>&& other) noexcept : m_p(other.detach()) {}
    ~xrchandle() { xrcrelease(m_p); }

    xrchandle& operator=(const xrchandle& other) {
        xrchandle(other).swap(*this);
        return *this;
    }
    xrchandle& operator=(xrchandle&& other) noexcept {
        xrchandle(std::move(other)).swap(*this);
        return *this;
    }
    xrchandle& operator=(std::nullptr_t) {
        release();
        return *this;
    }

    // Takes over a reference that the caller already holds (a thrown toolkit
    // error, a pointer from detach()).
    static xrchandle adopt(T* p) noexcept {
        xrchandle h;
        h.m_p = p;
        return h;
    }
    // Takes a new reference on a raw pointer (from cast, or a borrowed one).
    static xrchandle attach(T* p) {
        xrcattach(p);
        return adopt(p);
    }

    // Releases the reference and empties the handle; a second call does nothing.
    void release() {
        T* p = m_p;
        m_p = nullptr;
        xrcrelease(p);
    }
    // Empties the handle without releasing: the caller now owns the reference.
    T* detach() noexcept {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }
    void swap(xrchandle& other) noexcept { std::swap(m_p, other.m_p); }

    T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }
    bool isNull() const noexcept { return m_p == nullptr; }

private:
    T* m_p = nullptr;
};

template <class T, class U> bool operator==(const xrchandle<T>& a, const xrchandle<U>& b) {
    return static_cast<const xobject*>(a.get()) == static_cast<const xobject*>(b.get());
}
template <class T, class U> bool operator!=(const xrchandle<T>& a, const xrchandle<U>& b) {
    return !(a == b);
}
template <class T> bool operator==(const xrchandle<T>& a, std::nullptr_t) {
    return !a;
}
template <class T> bool operator!=(const xrchandle<T>& a, std::nullptr_t) {
    return bool(a);
}

// A new handle of class U on the same object, empty when the object is not a U.
template <class U, class T> xrchandle<U> xrchandle_cast(const xrchandle<T>& handle) {
    return xrchandle<U>::attach(U::cast(handle));
}
