// Reading change keys before they are hashed, for tests of their sections.
#pragma once

#include "zef/changekey.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zeftest {

// Keys stay readable text for the lifetime of the guard.
class UnhashedKeys {
public:
    UnhashedKeys() { ZEF::ChangeKeyUtil::SetHashingEnabled(false); }
    ~UnhashedKeys() { ZEF::ChangeKeyUtil::SetHashingEnabled(true); }
    UnhashedKeys(const UnhashedKeys&) = delete;
    UnhashedKeys& operator=(const UnhashedKeys&) = delete;
};

// The text of a section (what follows "\n#Label:" up to the next section);
// none when the key has no such section.
inline std::optional<std::string> Section(const std::string& key, const std::string& label) {
    const std::string mark = "\n#" + label + ":";
    const std::size_t at = key.find(mark);
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t from = at + mark.size();
    const std::size_t to = key.find("\n#", from);
    return key.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The labels of a key in order, joined with ",".
inline std::string Labels(const std::string& key) {
    std::string out;
    for (std::size_t at = key.find("\n#"); at != std::string::npos; at = key.find("\n#", at + 2)) {
        const std::size_t colon = key.find(':', at);
        if (!out.empty())
            out += ',';
        out += key.substr(at + 2, colon - at - 2);
    }
    return out;
}

} // namespace zeftest
