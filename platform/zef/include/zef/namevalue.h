// Name/value pairs of text, in the order added.
#pragma once

#include "zef/strings.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace ZEF {

class ZEF_API NameValuePairSet {
public:
    void Add(const UTF8String& name, const UTF8String& value);
    bool IsEmpty() const { return pairs_.empty(); }
    std::size_t Count() const { return pairs_.size(); }
    // Empty for an index out of range.
    UTF8String Name(std::size_t index) const;
    UTF8String Value(std::size_t index) const;
    void Clear() { pairs_.clear(); }
    bool operator==(const NameValuePairSet& o) const { return pairs_ == o.pairs_; }

private:
    std::vector<std::pair<UTF8String, UTF8String>> pairs_;
};

} // namespace ZEF
