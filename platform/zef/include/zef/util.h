// The host's string, id, file and reporting utilities.
#pragma once

#include "zef/enums.h"
#include "zef/exceptions.h"
#include "zef/idset.h"
#include "zef/strings.h"
#include "zef/values.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace ZEF {

// Path and number helpers. Both "/" and "\" separate folders.
class ZEF_API StringUtil {
public:
    // The name after the last separator.
    static UTF16String ExtractFileName(const UTF16String& path);
    // The name after the last separator, without its last extension.
    static UTF16String ExtractFileNameNoExtension(const UTF16String& path);
    // The last extension of the file name, with its dot; empty when none.
    static UTF16String ExtractExtension(const UTF16String& path);
    // Whole-text decimal (or other base) conversion; false, and `out` untouched,
    // for an empty text, a stray character or a value outside int32.
    static bool ToInt(const UTF16String& text, std::int32_t& out, int base = 10);
    static UTF16String FromInt(std::int32_t value, const char* format = "%d");
    static UTF16String FromUnsignedlong(std::uint64_t value, const char* format = "%lu");
    // Formats as the C library does in the calling thread's locale, so the
    // decimal separator is the locale's; put a LocaleHelper with an empty
    // name in scope for a text that is the same in every locale.
    static UTF16String FromDouble(double value, const char* format = "%.6f");
    // The id of a sub-entity of an object: id and tag.
    static UTF8String ComposeSubEntId(const UTF8String& id, const UTF8String& tag);
    static bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }
};

// Comparison of doubles within a tolerance.
class ZEF_API MathUtil {
public:
    static constexpr double kZEROTOLERANCE = 1e-12;
    // True when |a - b| is at most `tolerance`.
    static bool IsEqual(double a, double b, double tolerance = kZEROTOLERANCE);
};

// Composes object ids from segments. Segments are joined with "|"; a "|" or
// "%" inside a segment is written as "%7C" or "%25", so that different
// segments never give the same id.
class ZEF_API ObjectIdUtil {
public:
    static UTF8String ComposeSingleSegmentId(const IdSet& segments);
    static UTF8String ComposeDualSegmentId(const UTF16String& first, const UTF8String& second);
    static UTF8String ComposeTripleSegmentId(const UTF8String& first, const UTF8String& second,
                                             const UTF8String& third);
    static UTF8String Escape(const UTF8String& segment);
};

// A FILE* that closes itself.
class ZEF_API FilePtr {
public:
    FilePtr(const UTF8String& path, const char* mode);
    ~FilePtr();
    FilePtr(const FilePtr&) = delete;
    FilePtr& operator=(const FilePtr&) = delete;
    bool IsOpen() const { return file_ != nullptr; }
    std::FILE* Get() const { return file_; }
    explicit operator bool() const { return IsOpen(); }

    // Test hook: paths for which opening fails as if the file were locked.
    using OpenRefusal = std::function<bool(const UTF8String& path)>;
    static void SetOpenRefusal(OpenRefusal refusal);

private:
    std::FILE* file_ = nullptr;
};

class ZEF_API IOUtil {
public:
    // The folder of a host library, with no trailing separator; empty when
    // unknown. The host sets it; a test may too.
    static UTF16String ModuleBase(const char* moduleName);
    static void SetModuleBase(const char* moduleName, const UTF16String& folder);
    static bool IsFileExisted(const UTF16String& path);
    // The names of the entries of `folder` (files and folders, without "." and
    // "..") whose names begin with `prefix`, compared without regard to letter
    // case as the Windows file system does; each as it is spelt on disk. An
    // empty folder means the current one; a folder that cannot be read gives
    // nothing.
    static std::vector<UTF16String> FindFiles(const UTF16String& folder, const UTF16String& prefix);
    static bool FileModificationTime(const UTF16String& path, Time& time);
};

// Reading and writing the process environment, in UTF-16.
class ZEF_API Environment {
public:
    // False when the variable is not set.
    static bool Get(const char* name, UTF16String& value);
    static void Set(const char* name, const UTF16String& value);
    static void Unset(const char* name);
    // The separator between elements of a search path on this platform.
    static const char16_t kPathListSeparator;
    // The folder separator this platform writes.
    static const char16_t kFolderSeparator;
};

// The host's assertion switch: consulted at unexpected states; its answer
// changes nothing. Consultations are counted.
class ZEF_API AssertOption {
public:
    static bool IsAssertEnabled();
    static void SetAssertEnabled(bool enabled);
    static std::uint64_t ConsultCount();
};

// A scoped switch of the calling thread's C locale (numbers, texts),
// undone when the helper goes. The empty name selects the classic "C"
// locale; another name selects that locale, and an unknown one leaves the
// locale as it was. Other threads are not affected.
class ZEF_API LocaleHelper {
public:
    explicit LocaleHelper(const char* name);
    ~LocaleHelper();
    LocaleHelper(const LocaleHelper&) = delete;
    LocaleHelper& operator=(const LocaleHelper&) = delete;

private:
    void* locale_ = nullptr;   // the locale put in force, owned
    void* previous_ = nullptr; // the thread's locale before
};

// Draws labels that are new for their base name: the first draw of a base
// is the base itself, the n-th further one the base, the delimiter and n
// ("ANNOT_NOTE", "ANNOT_NOTE:1", "ANNOT_NOTE:2" with the delimiter ":").
// Bases are counted apart: a draw of one base may equal another base's.
class ZEF_API UniqueName {
public:
    UniqueName();
    // "_" until set.
    void SetDelimiter(const UTF16String& delimiter) { delimiter_ = delimiter; }
    const UTF16String& Delimiter() const { return delimiter_; }
    UTF16String MakeUniqueName(const UTF16String& base);

private:
    UTF16String delimiter_;
    std::map<UTF16String, std::uint64_t> draws_;
};

class EventManager;
class EditableDataIdToPersistentIdMap;
class PersistentIdSetSet;
class SubEntityToStylesMap;

class ZEF_API Util {
public:
    // Enters the persistent-id sets of a sub-entity under its data id; sets
    // already held for the id stay, so an id entered twice holds both.
    static void CreateSubObjectIdsMap(const UTF8String& dataId, const PersistentIdSetSet& sets,
                                      EditableDataIdToPersistentIdMap& map);
    // Enters the styles of a sub-entity under its id (added to those it has).
    static void CreateSubentityIdAttributeMap(const UTF8String& subEntityId, const IdSet& styles,
                                              SubEntityToStylesMap& map);
    // Posts a file problem as an exception event of type 0; dropped without
    // an event manager.
    static void AddFileException(const EventManager* events, ComponentRoleEnum role,
                                 const UTF16String& path, FileException::FileErrorCodeEnum code);
};

} // namespace ZEF
