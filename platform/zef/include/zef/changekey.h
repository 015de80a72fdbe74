// Change keys: labelled sections of text, hashed with SHA-1.
//
// A section starts with its label, "\n#" followed by the label and ":"; each
// value appended adds " " and its text. Numbers are written without regard to
// the locale: integers in decimal, doubles in the shortest form that reads
// back exactly. The placeholder for an absent value is "~". ToSHA1 replaces
// the key with its SHA-1 as 40 lower-case hexadecimal digits.
#pragma once

#include "zef/enums.h"
#include "zef/idset.h"
#include "zef/strings.h"
#include "zef/values.h"

#include <cstdint>
#include <set>

namespace ZEF {

class IObject;

class ZEF_API ChangeKeyUtil {
public:
    static const UTF8String s_placeholder;

    static void dump_description(UTF8String& key, const char* label);
    static void Append(UTF8String& key, const UTF8String& value);
    static void Append(UTF8String& key, const UTF16String& value);
    static void Append(UTF8String& key, const char* value);
    static void Append(UTF8String& key, const IdSet& ids);
    static void Append(UTF8String& key, double value);
    static void Append(UTF8String& key, double x, double y);
    static void Append(UTF8String& key, double x, double y, double z);
    static void Append(UTF8String& key, std::int32_t value);
    static void Append(UTF8String& key, std::uint32_t value);
    static void Append(UTF8String& key, long value);
    static void Append(UTF8String& key, long long value);
    // Unsigned values are written as 64-bit values, so that keys agree
    // between platforms where unsigned long has 32 or 64 bits.
    static void Append(UTF8String& key, unsigned long value);
    static void Append(UTF8String& key, unsigned long long value);
    static void Append(UTF8String& key, bool value);
    static void Append(UTF8String& key, UnitTypeEnum unit);
    static void Append(UTF8String& key, const Matrix3d& matrix);
    static void Append(UTF8String& key, const Time& time);
    static void Append(UTF8String& key, const Color& color);

    // For each requested type id that the object answers, the type id and the
    // extension data's own key.
    static void AppendExtensionDataToChangekey(const IObject* object, const IdSet& typeIds,
                                               UTF8String& key, SnapshotVersionEnum version);
    static void FillSet(const IdSet& ids, std::set<UTF8String>& out);
    static void ToSHA1(UTF8String& key);

    // Tests may turn hashing off to read the sections of a key.
    static void SetHashingEnabled(bool enabled);
    static bool HashingEnabled();
};

} // namespace ZEF
