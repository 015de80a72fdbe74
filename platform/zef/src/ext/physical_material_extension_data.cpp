/*
 * Keeps a material's name and properties, writes them as lines of text and reads that text back.
 * AsExtensionDataContent writes a heading, a name line and one line per property; FromContent
 * accepts just that layout and order. Escape and Unescape keep line breaks inside a name or unit
 * from splitting a line. The change key is built from the members directly, under labels, and does
 * not go through the text.
 */
#include "zef/physical_material_extension_data.h"

#include "zef/changekey.h"

#include <charconv>
#include <sstream>
#include <string>
#include <system_error>

namespace ZEF {
namespace MaterialExtensionData {

const char* const PhysicalMaterialExtensionData2::kExtensionDataTypeId =
    "66A95D96-E267-4B3C-940D-EFC0B536759F";

namespace {

// ':' needs no escape: the name runs to the end of its line, and the unit is the last field of its
// own.
std::string Escape(const UTF16String& text) {
    std::string out;
    for (char c : UTF8String(text)) {
        if (c == '%') {
            out += "%25";
        } else if (c == '\n') {
            out += "%0A";
        } else if (c == '\r') {
            out += "%0D";
        } else {
            out += c;
        }
    }
    return out;
}

// Accepts only the three codes Escape writes, in upper case, and leaves out untouched when it
// fails.
bool Unescape(const std::string& text, UTF16String& out) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            plain += text[i];
            continue;
        }
        // A '%' near the end of the text gives a code shorter than two characters, which matches
        // none of the cases and is refused.
        const std::string code = text.substr(i + 1, 2);
        if (code == "25") {
            plain += '%';
        } else if (code == "0A") {
            plain += '\n';
        } else if (code == "0D") {
            plain += '\r';
        } else {
            return false;
        }
        // Skips the two code characters; the loop's own step moves past the '%'.
        i += 2;
    }
    out = UTF16String(UTF8String(plain));
    return true;
}

// Shortest text that reads back to the same double, with '.' as the decimal point in any locale,
// as std::from_chars expects in FromContent.
std::string Shortest(double value) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

} // namespace

bool PhysicalMaterialExtensionData2::MaterialProperty(MaterialPropertyTypeEnum kind,
                                                      PhysicalMaterialProperty& p) const {
    const auto it = properties_.find(kind);
    if (it == properties_.end()) {
        return false;
    }
    // p is written only when the property is held; otherwise the caller's value stays.
    p = it->second;
    return true;
}

UTF8String PhysicalMaterialExtensionData2::TypeId() const {
    return UTF8String(kExtensionDataTypeId);
}

ExtensionDataContent PhysicalMaterialExtensionData2::AsExtensionDataContent() const {
    // The name decides whether there is any content: without one, properties are not written
    // either.
    if (name_.empty()) {
        return ExtensionDataContent();
    }
    std::string text = "PhysicalMaterial\nName:" + Escape(name_) + "\n";
    for (const auto& [kind, p] : properties_) {
        text += "Property:" + std::to_string(kind) + ":" + Shortest(p.value) + ":" +
                Escape(p.unit) + "\n";
    }
    return ExtensionDataContent(UTF8String(text));
}

void PhysicalMaterialExtensionData2::ChangeKey(UTF8String& key, SnapshotVersionEnum) const {
    ChangeKeyUtil::dump_description(key, "MaterialName");
    ChangeKeyUtil::Append(key, name_);
    for (const auto& [kind, p] : properties_) {
        ChangeKeyUtil::dump_description(key, "MaterialProperty");
        ChangeKeyUtil::Append(key, static_cast<std::int32_t>(kind));
        ChangeKeyUtil::Append(key, p.value);
        ChangeKeyUtil::Append(key, p.unit);
    }
}

// Reads into a local object and assigns it at the end, so out keeps its old state on any failure.
bool PhysicalMaterialExtensionData2::FromContent(const ExtensionDataContent& content,
                                                 PhysicalMaterialExtensionData2& out) {
    std::istringstream in(content.Data());
    std::string line;
    if (!std::getline(in, line) || line != "PhysicalMaterial") {
        return false;
    }
    PhysicalMaterialExtensionData2 read;
    if (!std::getline(in, line) || line.compare(0, 5, "Name:") != 0 ||
        !Unescape(line.substr(5), read.name_)) {
        return false;
    }
    while (std::getline(in, line)) {
        if (line.compare(0, 9, "Property:") != 0) {
            return false;
        }
        // For "Property:2:7850:kg" the colons are found at a = 10 and b = 15, giving the kind "2",
        // the value "7850" and the unit "kg". Later colons belong to the unit.
        const std::size_t a = line.find(':', 9);
        const std::size_t b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos) {
            return false;
        }
        int kind = 0;
        double value = 0.0;
        const std::string k = line.substr(9, a - 9), v = line.substr(a + 1, b - a - 1);
        const auto rk = std::from_chars(k.data(), k.data() + k.size(), kind);
        const auto rv = std::from_chars(v.data(), v.data() + v.size(), value);
        PhysicalMaterialProperty p;
        p.value = value;
        // The end pointers are compared because std::from_chars stops quietly at the first
        // character it cannot use; "12x" would otherwise pass as 12. Kinds outside 0 to 7 are
        // refused before the cast to the enum.
        if (rk.ec != std::errc() || rk.ptr != k.data() + k.size() || rv.ec != std::errc() ||
            rv.ptr != v.data() + v.size() || kind < 0 || kind > 7 ||
            !Unescape(line.substr(b + 1), p.unit)) {
            return false;
        }
        // If a kind appears twice, the later line wins.
        read.properties_[static_cast<MaterialPropertyTypeEnum>(kind)] = p;
    }
    out = read;
    return true;
}

} // namespace MaterialExtensionData
} // namespace ZEF
