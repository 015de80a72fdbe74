// What QueryFile tells about the producer's file.
#pragma once

#include "zef/producer.h"

namespace ZEF {

class PROEFileProbeRecord;

class PROEFileQueryResult : public FileQueryResult {
public:
    PROEFileQueryResult() = default;
    ~PROEFileQueryResult() override;

    bool IsRecognized(bool& recognized) const override;
    bool IsAssembly(bool& assembly) const override;
    bool Version(UTF16String& version) const override;
    bool UnsupportedVersion(bool& unsupported, UTF16String& version) const override;

    // Marks the file recognised and takes what the record found; the record
    // may be null.
    void Fill(const PROEFileProbeRecord* record);

private:
    bool unsupported_ = false;
    UTF16String unsupportedVersion_;
    bool recognized_ = false;
    bool isAssembly_ = false;
    UTF16String version_ = u"Unknown Version";
};

namespace PROEUtil {
// The originating system's name inside a file's header text: the text from
// index 1 up to the first "(" (or the first "by"). `out` is left unchanged
// when there is no such mark at index 3 or later.
void ExtractVersionText(const UTF8String& text, UTF8String& out, bool byParenthesis);
} // namespace PROEUtil

} // namespace ZEF
