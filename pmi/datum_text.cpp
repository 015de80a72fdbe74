/*
 * Cuts a datum text into records in one pass from left to right. Label characters are merely
 * stepped over; the label is cut out when an escape, a separator or the end of the text is
 * reached.
 */
#include "pmi/datum_text.h"

#include "pmi/pmi_reference.h"
#include "pmi/pmi_text.h"
#include "producer/units_strings.h"
#include "zef/util.h"

namespace ZEF {

namespace {

constexpr char16_t kEscapeOpen = u'\u0001';
constexpr char16_t kEscapeClose = u'\u0002';
constexpr char16_t kDatumSeparator = u'-';

} // namespace

void SplitDatumText(const xstring& text, std::vector<DatumReferenceRecord>& records) {
    const UTF16String s = PROEUtil::XStringToUTF16(text);
    const std::size_t n = s.size();
    DatumReferenceRecord current;
    std::size_t pending = 0; // where the pending label starts
    auto takeLabel = [&](std::size_t end) {
        if (pending < end) {
            current.SetName(UTF16String(s.substr(pending, end - pending)));
        }
    };
    std::size_t i = 0;
    while (i < n) {
        const char16_t c = s[i];
        if (c == kEscapeOpen) {
            takeLabel(i);
            // The bounds test comes first, so a text ending inside an escape is not read past its
            // end.
            if (i + 2 < n && s[i + 2] == kEscapeClose) {
                current.AddModifier(SymbolTypeOfChar(s[i + 1]));
                i += 3;
            } else {
                AssertOption::IsAssertEnabled();
                i += 1;
            }
            pending = i;
        } else if (c == kDatumSeparator) {
            // For "A-B" the label "A" is taken and appended here, and the scan goes on at 2; "B"
            // is appended after the loop.
            takeLabel(i);
            records.push_back(current);
            current.Reset();
            i += 1;
            pending = i;
        } else {
            i += 1;
        }
    }
    if (pending < n) {
        takeLabel(n);
        // "A-" gives one record, as nothing is pending after the separator.
        records.push_back(current);
    } else if (!current.Name().empty()) {
        records.push_back(current);
    }
}

bool IsSingleCharacter(const UTF16String& text) {
    return text.size() == 1;
}

} // namespace ZEF
