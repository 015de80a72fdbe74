/*
 * Holds the answers about one file and trims the version text among them. Fill stores what the
 * probe record found, and the getters copy the stored values out, returning true even before Fill
 * has run. Fill passes the raw text through ExtractVersionText, whose cut also depends on the
 * running pass.
 */
#include "producer/query_result.h"

#include "producer/pass_context.h"
#include "producer/probe.h"

namespace ZEF {

PROEFileQueryResult::~PROEFileQueryResult() = default;

bool PROEFileQueryResult::IsRecognized(bool& recognized) const {
    recognized = recognized_;
    return true;
}

bool PROEFileQueryResult::IsAssembly(bool& assembly) const {
    assembly = isAssembly_;
    return true;
}

bool PROEFileQueryResult::Version(UTF16String& version) const {
    version = version_;
    return true;
}

bool PROEFileQueryResult::UnsupportedVersion(bool& unsupported, UTF16String& version) const {
    unsupported = unsupported_;
    version = unsupportedVersion_;
    return true;
}

void PROEFileQueryResult::Fill(const PROEFileProbeRecord* record) {
    recognized_ = true;
    if (!record)
        return;
    isAssembly_ = record->isAssembly;
    UTF8String extracted;
    PROEUtil::ExtractVersionText(record->versionText, extracted, true);
    // Only one side takes the text: for an unsupported file version_ keeps its default.
    if (record->unsupported) {
        unsupported_ = true;
        unsupportedVersion_ = UTF16String(extracted);
    } else {
        version_ = UTF16String(extracted);
    }
}

namespace PROEUtil {

void ExtractVersionText(const UTF8String& text, UTF8String& out, bool byParenthesis) {
    if (text.empty())
        return;
    const std::size_t pos = byParenthesis ? text.find('(') : text.find("by");
    if (pos == UTF8String::npos || pos < 3)
        return;
    // Counted from index 1, this drops the character before the mark. "#ABC  (" has its mark at 6
    // and gives "ABC" plus one space; the shorter cut below gives "ABC".
    std::size_t length = pos - 2;
    if (byParenthesis) {
        const PROEPassContext* pass = PROEPassContext::Running();
        const std::uint32_t kind = pass ? pass->FileKind() : kFileKindNotRecognized;
        if (kind == kFileKindPart || kind == kFileKindAssembly || kind == kFileKindInstance)
            length = pos - 3;
    }
    out = text.substr(1, length);
}

} // namespace PROEUtil
} // namespace ZEF
