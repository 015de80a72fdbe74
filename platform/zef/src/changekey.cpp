/*
 * Builds change keys: text that grows value by value through the Append overloads, each value led
 * by a space, and that ToSHA1 can then reduce to a digest of fixed length. The order of calls
 * shapes the key, so callers must keep that order stable and hash last. One flag, shared by the
 * whole process, decides whether ToSHA1 changes anything.
 */
#include "zef/changekey.h"

#include "zef/object.h"

#include <openssl/sha.h>

#include <atomic>
#include <charconv>
#include <cstdio>

namespace ZEF {

const UTF8String ChangeKeyUtil::s_placeholder = "~";

namespace {
// Atomic because any thread may read or set it; keys made before and after a switch do not
// compare, one being a digest and the other plain text.
std::atomic<bool> g_hashing{true};

// Takes a length rather than relying on a terminator, which std::to_chars does not write.
void AppendRaw(UTF8String& key, const char* text, std::size_t n) {
    key += ' ';
    key.append(text, n);
}

// std::to_chars ignores the locale and gives the shortest text that reads back to the same double,
// so 0.1 becomes " 0.1". The longest such number fits easily in 64 characters, which is why the
// error code is not tested.
template <typename T> void AppendNumber(UTF8String& key, T value) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    AppendRaw(key, buffer, static_cast<std::size_t>(r.ptr - buffer));
}
} // namespace

// Starts a new labelled line, "\n#MaterialName:" for example; a null label gives "\n#:".
void ChangeKeyUtil::dump_description(UTF8String& key, const char* label) {
    key += "\n#";
    key += label ? label : "";
    key += ':';
}

void ChangeKeyUtil::Append(UTF8String& key, const UTF8String& value) {
    AppendRaw(key, value.data(), value.size());
}
void ChangeKeyUtil::Append(UTF8String& key, const UTF16String& value) {
    Append(key, UTF8String(value));
}
// Null counts as empty text and still adds the separating space.
void ChangeKeyUtil::Append(UTF8String& key, const char* value) {
    Append(key, UTF8String(value ? value : ""));
}
// Ids "a" and "b" give " {a;b;}" and an empty set gives " {}", so an empty set still leaves a
// trace in the key.
void ChangeKeyUtil::Append(UTF8String& key, const IdSet& ids) {
    key += " {";
    for (const auto& id : ids) {
        key += id;
        key += ';';
    }
    key += '}';
}
void ChangeKeyUtil::Append(UTF8String& key, double value) {
    AppendNumber(key, value);
}
void ChangeKeyUtil::Append(UTF8String& key, double x, double y) {
    AppendNumber(key, x);
    AppendNumber(key, y);
}
void ChangeKeyUtil::Append(UTF8String& key, double x, double y, double z) {
    AppendNumber(key, x);
    AppendNumber(key, y);
    AppendNumber(key, z);
}
void ChangeKeyUtil::Append(UTF8String& key, std::int32_t value) {
    AppendNumber(key, value);
}
void ChangeKeyUtil::Append(UTF8String& key, std::uint32_t value) {
    AppendNumber(key, value);
}
void ChangeKeyUtil::Append(UTF8String& key, long value) {
    AppendNumber(key, static_cast<long long>(value));
}
void ChangeKeyUtil::Append(UTF8String& key, long long value) {
    AppendNumber(key, value);
}
void ChangeKeyUtil::Append(UTF8String& key, unsigned long value) {
    AppendNumber(key, static_cast<unsigned long long>(value));
}
void ChangeKeyUtil::Append(UTF8String& key, unsigned long long value) {
    AppendNumber(key, value);
}
void ChangeKeyUtil::Append(UTF8String& key, bool value) {
    key += value ? " 1" : " 0";
}
void ChangeKeyUtil::Append(UTF8String& key, UnitTypeEnum unit) {
    AppendNumber(key, static_cast<std::int32_t>(unit));
}
// All sixteen elements go in, the first index running slowest.
void ChangeKeyUtil::Append(UTF8String& key, const Matrix3d& matrix) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            AppendNumber(key, matrix.Element(i, j));
}
void ChangeKeyUtil::Append(UTF8String& key, const Time& time) {
    AppendNumber(key, static_cast<long long>(time.UnixSeconds()));
}
void ChangeKeyUtil::Append(UTF8String& key, const Color& color) {
    Append(key, color.FractionRed(), color.FractionGreen(), color.FractionBlue());
}

// Adds the type id and then the sub-key for each kind of data the object reports as specified;
// other ids leave no mark. A null object leaves the key as it was.
void ChangeKeyUtil::AppendExtensionDataToChangekey(const IObject* object, const IdSet& typeIds,
                                                   UTF8String& key, SnapshotVersionEnum version) {
    if (!object)
        return;
    for (const auto& typeId : typeIds) {
        UTF8String sub;
        if (object->ExtensionDataChangeKeyByTypeId(typeId, version, sub) != kSpecified)
            continue;
        Append(key, typeId);
        Append(key, sub);
    }
}

// Adds to what the set already holds; the caller clears it if a fresh result is wanted.
void ChangeKeyUtil::FillSet(const IdSet& ids, std::set<UTF8String>& out) {
    for (const auto& id : ids)
        out.insert(id);
}

// Replaces the key with 40 lower-case hex digits, two for each of the 20 digest bytes, high half
// first: 0xAF gives "af". A second call would hash the digest itself.
void ChangeKeyUtil::ToSHA1(UTF8String& key) {
    if (!g_hashing.load())
        return;
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest);
    static const char kHex[] = "0123456789abcdef";
    UTF8String out;
    out.reserve(2 * SHA_DIGEST_LENGTH);
    for (unsigned char b : digest) {
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    key.swap(out);
}

void ChangeKeyUtil::SetHashingEnabled(bool enabled) {
    g_hashing = enabled;
}
bool ChangeKeyUtil::HashingEnabled() {
    return g_hashing.load();
}

} // namespace ZEF
