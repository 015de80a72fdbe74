// Toolkit lists. A list answers the same object for the same index every
// time; an item may be empty. GetItem with an index outside 0..count-1
// throws KXKernelError gstub::kIndexErrorNumber.
#pragma once

#include "granite/detail/iref.h"
#include "granite/xstring.h"

#include <cstdint>
#include <vector>

// A list of toolkit objects (attributes, tracker entries, ...).
class GRANITE_API KList : public xobject {
    GRANITE_CLASS(KList)
public:
    std::int32_t GetCount() const;
    xrchandle<xobject> GetItem(std::int32_t index) const;

protected:
    KList() = default;

private:
    friend class KCurveList;
    std::vector<granite::detail::iref<xobject>> m_items;
};

// A list of names (toolkit strings), such as the path of names that
// designates one component of an assembly.
class GRANITE_API KNameList : public xobject {
    GRANITE_CLASS(KNameList)
public:
    std::int32_t GetCount() const;
    xstring GetItem(std::int32_t index) const;

private:
    KNameList() = default;
    std::vector<xstring> m_names;
};

// A list of texts, such as the lines of a note; an item may be a null
// string.
class GRANITE_API KTextList : public xobject {
    GRANITE_CLASS(KTextList)
public:
    std::int32_t GetCount() const;
    // Throws KXKernelError gstub::kIndexErrorNumber for an index out of range.
    xstring GetItem(std::int32_t index) const;

private:
    KTextList() = default;
    std::vector<xstring> m_texts;
};

// A list of integers, such as the path of component ids that designates one
// component of an assembly.
class GRANITE_API KIntList : public xobject {
    GRANITE_CLASS(KIntList)
public:
    std::int32_t GetCount() const;
    // Throws KXKernelError gstub::kIndexErrorNumber for an index out of range.
    std::int32_t GetItem(std::int32_t index) const;

private:
    KIntList() = default;
    std::vector<std::int32_t> m_values;
};
