/*
 * Turns a map from data ids to groups of persistent id sets into line-based text and back.
 * AsExtensionDataContent writes a header with the entry count, then one line per id, and ChangeKey
 * appends that same text to a key. FromContent parses the text strictly, so writer and parser must
 * change together. EscapeId and UnescapeId keep the separators out of the ids.
 */
#include "zef/processor_extension_data.h"

namespace ZEF {
namespace ProcessorExtensionData {
const char* const FacePersistentIdDeltaExtensionData::kExtensionDataTypeId =
    "E3A1C7D9-2F64-4B8A-A5D0-7C19B2E4F680";
} // namespace ProcessorExtensionData
} // namespace ZEF

#include "zef/changekey.h"

#include <charconv>
#include <sstream>
#include <string>

namespace ZEF {
namespace PersistentIdExtensionData {

const char* const FaceDeltaDataIdToPersistentIdMapExtensionData::kExtensionDataTypeId =
    "DF592103-ECD0-4312-A2CC-2E527358641E";

namespace {

// Only the characters that would break the line format are replaced, plus '%' itself so that
// decoding is unambiguous: "a:b%" becomes "a%3Ab%25".
std::string EscapeId(const std::string& id) {
    std::string out;
    for (char c : id) {
        if (c == '%')
            out += "%25";
        else if (c == ':')
            out += "%3A";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

// Accepts just the three codes EscapeId produces, with upper-case hex. On failure out holds the
// part decoded so far.
bool UnescapeId(const std::string& text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // For a '%' at the very end substr gives an empty string, which matches no code and is
        // rejected.
        const std::string code = text.substr(i + 1, 2);
        if (code == "25")
            out += '%';
        else if (code == "3A")
            out += ':';
        else if (code == "0A")
            out += '\n';
        else
            return false;
        // Skips the two code characters; the loop's own increment skips the '%'.
        i += 2;
    }
    return true;
}

// The whole text must be one number in range: "12" and "-3" pass, while "", "12x" and "+5" fail.
bool ReadInt(const std::string& text, std::int32_t& value) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}

} // namespace

FaceDeltaDataIdToPersistentIdMapExtensionData::FaceDeltaDataIdToPersistentIdMapExtensionData(
    const EditableDataIdToPersistentIdMap& map) {
    for (const auto& [id, sets] : map)
        map_.Add(id, sets);
}

UTF8String FaceDeltaDataIdToPersistentIdMapExtensionData::TypeId() const {
    return kExtensionDataTypeId;
}

// An id "a" with the sets {1, 2} and {3} gives the line "a:{1;2;}{3;}" after the header
// "face-delta;entries=1".
ExtensionDataContent FaceDeltaDataIdToPersistentIdMapExtensionData::AsExtensionDataContent() const {
    std::string text = "face-delta;entries=" + std::to_string(map_.Count());
    for (const auto& [id, sets] : map_) {
        text += "\n" + EscapeId(id) + ":";
        for (const PersistentIdSet& set : sets) {
            text += "{";
            for (std::int32_t n : set)
                text += std::to_string(n) + ";";
            text += "}";
        }
    }
    return ExtensionDataContent(text);
}

void FaceDeltaDataIdToPersistentIdMapExtensionData::ChangeKey(UTF8String& key,
                                                              SnapshotVersionEnum) const {
    ChangeKeyUtil::Append(key, AsExtensionDataContent().Data());
}

// Entries go into out as their lines are parsed and out is not cleared first, so use it only when
// the result is true.
bool FaceDeltaDataIdToPersistentIdMapExtensionData::FromContent(
    const ExtensionDataContent& content, EditableDataIdToPersistentIdMap& out) {
    std::istringstream in(content.Data());
    std::string line;
    const std::string head = "face-delta;entries=";
    std::int32_t entries = -1;
    // The prefix comparison comes first because substr would throw on a line shorter than the
    // header.
    if (!std::getline(in, line) || line.compare(0, head.size(), head) != 0 ||
        !ReadInt(line.substr(head.size()), entries) || entries < 0)
        return false;
    std::int32_t read = 0;
    while (std::getline(in, line)) {
        // The first colon ends the id, since colons inside an id are escaped.
        const std::size_t colon = line.find(':');
        std::string id;
        if (colon == std::string::npos || !UnescapeId(line.substr(0, colon), id))
            return false;
        PersistentIdSetSet sets;
        std::size_t at = colon + 1;
        while (at < line.size()) {
            const std::size_t close = line.find('}', at);
            if (line[at] != '{' || close == std::string::npos)
                return false;
            PersistentIdSet set;
            std::size_t from = at + 1;
            // An empty set "{}" skips this loop and is still added, so empty sets survive the
            // round trip.
            while (from < close) {
                const std::size_t semi = line.find(';', from);
                std::int32_t n = 0;
                if (semi == std::string::npos || semi > close ||
                    !ReadInt(line.substr(from, semi - from), n))
                    return false;
                set.Add(n);
                from = semi + 1;
            }
            sets.Add(set);
            at = close + 1;
        }
        out.Add(UTF8String(id), sets);
        ++read;
    }
    // Comparing with the header count catches text cut off or extended at a line boundary.
    return read == entries;
}

} // namespace PersistentIdExtensionData
} // namespace ZEF
