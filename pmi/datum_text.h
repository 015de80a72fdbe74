// Datum labels as tolerance texts give them: "A", "A-B", a letter followed
// by modifier symbols.
#pragma once

#include "granite/granite.h"
#include "zef/strings.h"

#include <vector>

namespace ZEF {

class DatumReferenceRecord;

// Appends one record per datum of the text, each named by its label and
// carrying the symbols of the escapes after it as modifiers. "-" ends a
// datum (its record is appended even without a label: "-" gives one
// nameless record); at the end a pending label is appended, and a record
// without one only when it has a name. An escape that is not closed two
// characters on is dropped (the assertion hook is consulted).
void SplitDatumText(const xstring& text, std::vector<DatumReferenceRecord>& records);

// True when the text is exactly one character (code unit) long.
bool IsSingleCharacter(const UTF16String& text);

} // namespace ZEF
