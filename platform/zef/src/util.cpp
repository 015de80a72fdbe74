/*
 * Gathers the helpers the rest of the library leans on: path and number text, locale switching,
 * unique names, escaped ids, file opening and lookup, environment access, the assertion switch and
 * error reports. Most of them hold no state and answer from their arguments. The open refusal and
 * the module folders are process-wide and share one mutex, while the assertion flag and its
 * counter are atomics. Ids are built by escaping each segment and joining the results with '|'.
 * Failures come back as false, an empty result or an unopened file; the code here throws nothing
 * itself.
 */
#include "zef/util.h"
#include "zef/brep.h"
#include "zef/geometry.h"
#include <cmath>

#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace ZEF {

// ---------------------------------------------------------------- StringUtil

namespace {
// Gives the index of the last separator, or npos when there is none, as for an empty path.
std::size_t LastSeparator(const UTF16String& path) {
    // The index is unsigned, so i runs one above the position tested; counting down to 0 directly
    // would wrap and never end.
    for (std::size_t i = path.size(); i > 0; --i)
        if (StringUtil::IsSeparator(path[i - 1]))
            return i - 1;
    return UTF16String::npos;
}

// Widens byte by byte, which is right for ASCII only. The cast through unsigned char keeps a byte
// above 0x7F from being sign-extended into 0xFFxx.
UTF16String Ascii(const char* text) {
    UTF16String r;
    for (; *text; ++text)
        r += static_cast<char16_t>(static_cast<unsigned char>(*text));
    return r;
}
} // namespace

// Without a separator the path is the name; a path that ends in one gives an empty name.
UTF16String StringUtil::ExtractFileName(const UTF16String& path) {
    const std::size_t sep = LastSeparator(path);
    return sep == UTF16String::npos ? path : UTF16String(path.substr(sep + 1));
}

UTF16String StringUtil::ExtractFileNameNoExtension(const UTF16String& path) {
    const UTF16String name = ExtractFileName(path);
    // The search runs on the name, not the path, so "v1.2/readme" keeps "readme" whole. Only the
    // last dot counts: "a.tar.gz" gives "a.tar".
    const std::size_t dot = name.rfind(u'.');
    return dot == UTF16String::npos ? name : UTF16String(name.substr(0, dot));
}

UTF16String StringUtil::ExtractExtension(const UTF16String& path) {
    const UTF16String name = ExtractFileName(path);
    const std::size_t dot = name.rfind(u'.');
    // The dot is part of the result: "a.tar.gz" gives ".gz" and "a." gives ".". A name such as
    // ".profile" is all extension.
    return dot == UTF16String::npos ? UTF16String() : UTF16String(name.substr(dot));
}

// Accepts an optional sign followed by digits of the base, in either case, with no blanks and no
// "0x" prefix. The whole text must parse, and `out` is written only on success. "7F" in base 16
// gives 7 * 16 + 15 = 127.
bool StringUtil::ToInt(const UTF16String& text, std::int32_t& out, int base) {
    if (text.empty() || base < 2 || base > 36)
        return false;
    std::size_t i = 0;
    bool negative = false;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        i = 1;
    }
    // A sign alone is not a number.
    if (i == text.size())
        return false;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'z')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'Z')
            digit = c - u'A' + 10;
        else
            return false;
        if (digit >= base)
            return false;
        value = value * base + digit;
        // Stopping in the loop keeps a long digit string from overflowing the long long. The limit
        // is one above INT_MAX because the sign is applied later: "-2147483648" must get through
        // with 2147483648 here.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    if (negative)
        value = -value;
    // Turns away 2147483648 without a minus sign, which the limit in the loop let pass.
    if (value > INT_MAX || value < INT_MIN)
        return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

// A caller's format must consume exactly one int; output beyond 63 characters is cut off.
UTF16String StringUtil::FromInt(std::int32_t value, const char* format) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format ? format : "%d", value);
    return Ascii(buffer);
}

UTF16String StringUtil::FromUnsignedlong(std::uint64_t value, const char* format) {
    char buffer[64];
    // The cast makes the argument match "%lu", so a caller's format must also expect an unsigned
    // long.
    std::snprintf(buffer, sizeof buffer, format ? format : "%lu",
                  static_cast<unsigned long>(value));
    return Ascii(buffer);
}

UTF16String StringUtil::FromDouble(double value, const char* format) {
    // The largest double needs 309 digits before the point, so "%.6f" takes at most 317 characters
    // with sign, point and decimals. The decimal point follows the thread's current locale, which
    // a LocaleHelper can set to "C".
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format ? format : "%.6f", value);
    return UTF16String(UTF8String(buffer));
}

// -------------------------------------------------------------- LocaleHelper

LocaleHelper::LocaleHelper(const char* name) {
    const char* wanted = (name == nullptr || *name == '\0') ? "C" : name;
    // On failure nothing is installed, and the destructor finds no locale to undo.
    locale_t loc = newlocale(LC_ALL_MASK, wanted, static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return;
    locale_ = loc;
    // uselocale changes the calling thread only, so the helper must be destroyed on the thread
    // that made it, and nested helpers in reverse order.
    previous_ = uselocale(loc);
}

LocaleHelper::~LocaleHelper() {
    if (!locale_)
        return;
    // The previous locale goes back first, because a locale still in use by the thread must not be
    // freed.
    uselocale(static_cast<locale_t>(previous_));
    freelocale(static_cast<locale_t>(locale_));
}

UTF8String StringUtil::ComposeSubEntId(const UTF8String& id, const UTF8String& tag) {
    return ObjectIdUtil::ComposeTripleSegmentId(id, tag, UTF8String());
}

// ---------------------------------------------------------------- UniqueName

UniqueName::UniqueName() : delimiter_(u"_") {}

// The first draw of a base returns it unchanged and later ones add the count: "Part", "Part_1",
// "Part_2". Each base has its own counter, which operator[] starts at 0.
UTF16String UniqueName::MakeUniqueName(const UTF16String& base) {
    const std::uint64_t n = draws_[base]++;
    if (n == 0)
        return base;
    return base + delimiter_ + StringUtil::FromUnsignedlong(n, "%lu");
}

// ------------------------------------------------------------------ MathUtil

bool MathUtil::IsEqual(double a, double b, double tolerance) {
    // The bound is inclusive, so a tolerance of 0 still accepts equal finite values; a NaN on
    // either side gives false.
    return std::fabs(a - b) <= tolerance;
}

// -------------------------------------------------------------- ObjectIdUtil

UTF8String ObjectIdUtil::Escape(const UTF8String& segment) {
    UTF8String out;
    out.reserve(segment.size());
    // '%' must be escaped along with '|', or two different segments could give one id: "a|b"
    // becomes "a%7Cb", while a literal "a%7Cb" becomes "a%257Cb".
    for (const char c : segment) {
        if (c == '|')
            out += "%7C";
        else if (c == '%')
            out += "%25";
        else
            out += c;
    }
    return out;
}

// Joins the segments in the order of the set; an empty set gives an empty id.
UTF8String ObjectIdUtil::ComposeSingleSegmentId(const IdSet& segments) {
    UTF8String out;
    for (std::size_t i = 0; i < segments.Size(); ++i) {
        if (i)
            out += '|';
        out += Escape(segments.At(i));
    }
    return out;
}

UTF8String ObjectIdUtil::ComposeDualSegmentId(const UTF16String& first, const UTF8String& second) {
    return Escape(UTF8String(first)) + "|" + Escape(second);
}

UTF8String ObjectIdUtil::ComposeTripleSegmentId(const UTF8String& first, const UTF8String& second,
                                                const UTF8String& third) {
    UTF8String out = Escape(first) + "|" + Escape(second);
    // An empty third segment is dropped together with its separator, so "a", "b", "" gives "a|b".
    // ComposeSubEntId uses this to get a two-part id. An empty second segment keeps its place:
    // "a|".
    if (!third.empty())
        out += "|" + Escape(third);
    return out;
}

// ------------------------------------------------------------------- FilePtr

namespace {
// A static inside a function is built on first use, so the hooks also work for callers that run
// during static initialisation.
std::mutex& HookMutex() {
    static std::mutex m;
    return m;
}
FilePtr::OpenRefusal& Refusal() {
    static FilePtr::OpenRefusal r;
    return r;
}
} // namespace

FilePtr::FilePtr(const UTF8String& path, const char* mode) {
    {
        std::lock_guard<std::mutex> lock(HookMutex());
        // The callback runs with the mutex held, and the mutex is not recursive: a refusal must
        // not open a FilePtr, set a refusal or use the module folders.
        if (Refusal() && Refusal()(path)) {
            // A refused open looks to the caller like a denied permission. The fopen below runs
            // after the lock is released, so a slow open does not hold up other threads.
            errno = EACCES;
            return;
        }
    }
    file_ = std::fopen(path.c_str(), mode);
}

FilePtr::~FilePtr() {
    if (file_)
        std::fclose(file_);
}

// Replaces the refusal for the whole process; one that tests as false turns the check off.
void FilePtr::SetOpenRefusal(OpenRefusal refusal) {
    std::lock_guard<std::mutex> lock(HookMutex());
    Refusal() = std::move(refusal);
}

// -------------------------------------------------------------------- IOUtil

namespace {
std::map<std::string, UTF16String>& ModuleFolders() {
    static std::map<std::string, UTF16String> folders;
    return folders;
}
} // namespace

UTF16String IOUtil::ModuleBase(const char* moduleName) {
    std::lock_guard<std::mutex> lock(HookMutex());
    // A null name counts as "", here and in SetModuleBase. Using find instead of operator[] keeps
    // a lookup from adding an entry for an unknown module.
    const auto it = ModuleFolders().find(moduleName ? moduleName : "");
    return it == ModuleFolders().end() ? UTF16String() : it->second;
}

void IOUtil::SetModuleBase(const char* moduleName, const UTF16String& folder) {
    std::lock_guard<std::mutex> lock(HookMutex());
    ModuleFolders()[moduleName ? moduleName : ""] = folder;
}

bool IOUtil::IsFileExisted(const UTF16String& path) {
    struct stat st;
    // stat succeeds for folders too and follows links, so a link whose target is gone counts as
    // absent.
    return !path.empty() && ::stat(UTF8String(path).c_str(), &st) == 0;
}

// Returns bare names, without the folder and in the order readdir gives them; callers that need an
// order must sort. Subfolders are listed as well. A folder that can't be opened gives an empty
// list, just like one without matches.
std::vector<UTF16String> IOUtil::FindFiles(const UTF16String& folder, const UTF16String& prefix) {
    std::vector<UTF16String> names;
    const UTF8String dirName = folder.empty() ? UTF8String(".") : UTF8String(folder);
    DIR* dir = ::opendir(dirName.c_str());
    if (!dir)
        return names;
    const UTF16String lowerPrefix = prefix.ToLower();
    while (const dirent* entry = ::readdir(dir)) {
        const std::string raw = entry->d_name;
        if (raw == "." || raw == "..")
            continue;
        const UTF16String name = UTF16String::FromUTF8(raw);
        // Both sides are lowered, so the match ignores case; an empty prefix matches each name.
        if (name.size() >= prefix.size() &&
            UTF16String(name.substr(0, prefix.size())).ToLower() == lowerPrefix)
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// The time has whole seconds only, and `time` stays untouched on failure.
bool IOUtil::FileModificationTime(const UTF16String& path, Time& time) {
    struct stat st;
    if (path.empty() || ::stat(UTF8String(path).c_str(), &st) != 0)
        return false;
    time = Time::FromUnixSeconds(static_cast<std::int64_t>(st.st_mtime));
    return true;
}

// --------------------------------------------------------------- Environment

const char16_t Environment::kPathListSeparator = u':';
const char16_t Environment::kFolderSeparator = u'/';

// A variable set to an empty text gives true with an empty value; only an unset one gives false
// and leaves `value` alone.
bool Environment::Get(const char* name, UTF16String& value) {
    const char* v = std::getenv(name);
    if (!v)
        return false;
    value = UTF16String::FromUTF8(v);
    return true;
}

void Environment::Set(const char* name, const UTF16String& value) {
    ::setenv(name, UTF8String(value).c_str(), 1);
}

void Environment::Unset(const char* name) {
    ::unsetenv(name);
}

// -------------------------------------------------------------- AssertOption

namespace {
std::atomic<bool> g_assertEnabled{false};
std::atomic<std::uint64_t> g_assertConsults{0};
} // namespace

bool AssertOption::IsAssertEnabled() {
    // Counts each query whatever the flag says, so ConsultCount shows that a check was reached
    // even while assertions are off.
    ++g_assertConsults;
    return g_assertEnabled.load();
}
void AssertOption::SetAssertEnabled(bool enabled) {
    g_assertEnabled = enabled;
}
std::uint64_t AssertOption::ConsultCount() {
    return g_assertConsults.load();
}

// ---------------------------------------------------------------------- Util

void Util::AddFileException(const EventManager* events, ComponentRoleEnum role,
                            const UTF16String& path, FileException::FileErrorCodeEnum code) {
    // Without an event manager the error is dropped silently.
    if (!events)
        return;
    FileException exception;
    exception.SetReporter(role);
    exception.SetFileName(path);
    exception.SetErrorCode(code);
    ExceptionEvent event(ExceptionEvent::kError, exception);
    // The event lives on this stack frame, so a receiver must not keep its address after AddEvent
    // returns.
    events->AddEvent(&event);
}

void Util::CreateSubentityIdAttributeMap(const UTF8String& subEntityId, const IdSet& styles,
                                         SubEntityToStylesMap& map) {
    map.Add(subEntityId, styles);
}

void Util::CreateSubObjectIdsMap(const UTF8String& dataId, const PersistentIdSetSet& sets,
                                 EditableDataIdToPersistentIdMap& map) {
    map.Add(dataId, sets);
}

} // namespace ZEF
