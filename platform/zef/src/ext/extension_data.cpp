/*
 * Holds two kinds of extension data, custom attributes and a weldment mark, and turns each into
 * text content and into a part of a change key. Attributes are gathered under a pair of flag and
 * id, and written one per line with their separators escaped. Their change key is made from that
 * same text, so whatever alters the written form alters the key too.
 */
#include "zef/extension_data.h"
#include "zef/changekey.h"

namespace ZEF {
ExtensionData::~ExtensionData() = default;

namespace {

// Escapes the characters that structure a line. '%' must be among them, or a literal "%3D" in the
// text would look like an escaped '='. For example, "a=b%" becomes "a%3Db%25".
UTF8String EscapeText(const UTF8String& text) {
    UTF8String out;
    for (char c : text) {
        switch (c) {
        case '|':
            out += "%7C";
            break;
        case '=':
            out += "%3D";
            break;
        case '%':
            out += "%25";
            break;
        case '\n':
            out += "%0A";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

namespace ProeProducerExtensionData {

const char* const ProeCustomAttributeExtensionData::kExtensionDataTypeId =
    "afabf511-a21d-40b4-8dfe-91f8ba18513d";

void ProeCustomAttributeExtensionData::AddCustomAttributes(const UTF8String& id,
                                                           const NameValuePairSet& pairs,
                                                           bool flag) {
    // The index operator creates the entry on first use, so repeated calls for the same id and
    // flag add to one set.
    NameValuePairSet& held = pairs_[{flag, id}];
    for (std::size_t i = 0; i < pairs.Count(); ++i)
        held.Add(pairs.Name(i), pairs.Value(i));
}

void ProeCustomAttributeExtensionData::CustomAttributes(const UTF8String& id, NameValuePairSet& out,
                                                        bool flag) const {
    // Cleared first, so an id that is not held gives an empty set and not the caller's old values.
    out.Clear();
    const auto it = pairs_.find({flag, id});
    if (it != pairs_.end())
        out = it->second;
}

UTF8String ProeCustomAttributeExtensionData::TypeId() const {
    return kExtensionDataTypeId;
}

ExtensionDataContent ProeCustomAttributeExtensionData::AsExtensionDataContent() const {
    if (pairs_.empty())
        return ExtensionDataContent();
    UTF8String text;
    for (const auto& entry : pairs_) {
        const NameValuePairSet& set = entry.second;
        // Flag true, id "p1", name "a|b" and value "5" give the line "1|p1|a%7Cb=5". An entry
        // whose set is empty writes no line.
        for (std::size_t i = 0; i < set.Count(); ++i) {
            text += entry.first.first ? "1|" : "0|";
            text += EscapeText(entry.first.second) + "|" + EscapeText(set.Name(i)) + "=" +
                    EscapeText(set.Value(i)) + "\n";
        }
    }
    return ExtensionDataContent(text);
}

void ProeCustomAttributeExtensionData::ChangeKey(UTF8String& key, SnapshotVersionEnum) const {
    ChangeKeyUtil::Append(key, AsExtensionDataContent().Data());
}

} // namespace ProeProducerExtensionData

namespace WeldmentExtensionData {

const char* const WeldmentIdentityExtensionData2::kExtensionDataTypeId =
    "D98D7568-BECE-4FA7-8436-753192DD086B";

UTF8String WeldmentIdentityExtensionData2::TypeId() const {
    return kExtensionDataTypeId;
}
ExtensionDataContent WeldmentIdentityExtensionData2::AsExtensionDataContent() const {
    return ExtensionDataContent(weldment_ ? "weldment=1" : "weldment=0");
}
void WeldmentIdentityExtensionData2::ChangeKey(UTF8String& key, SnapshotVersionEnum) const {
    // Adds the bare flag, " 1" or " 0", not the "weldment=" text.
    ChangeKeyUtil::Append(key, weldment_);
}

} // namespace WeldmentExtensionData
} // namespace ZEF
