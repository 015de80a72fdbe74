// The host's ordered set of UTF-8 ids: ids keep the order in which they were
// added; the uniqueness check is the caller's choice, as in the host.
#pragma once

#include "zef/strings.h"

#include <set>
#include <vector>

namespace ZEF {

class ZEF_API IdSet {
public:
    IdSet() = default;

    // Adds the id unless it is already present; answers whether it was added.
    bool AddWithUniquenessCheck(const UTF8String& id);
    void AddWithoutUniquenessCheck(const UTF8String& id);
    bool Contains(const UTF8String& id) const { return index_.count(id) != 0; }
    std::size_t Size() const { return ids_.size(); }
    bool IsEmpty() const { return ids_.empty(); }
    const UTF8String& At(std::size_t index) const { return ids_.at(index); }
    void Reserve(std::size_t n) { ids_.reserve(n); }
    void Clear();

    std::vector<UTF8String>::const_iterator begin() const { return ids_.begin(); }
    std::vector<UTF8String>::const_iterator end() const { return ids_.end(); }

    bool operator==(const IdSet& o) const { return ids_ == o.ids_; }
    bool operator!=(const IdSet& o) const { return ids_ != o.ids_; }
    bool operator<(const IdSet& o) const { return ids_ < o.ids_; }

private:
    std::vector<UTF8String> ids_;
    std::set<UTF8String> index_;
};

} // namespace ZEF
