// Annotation text as PMI text elements. Toolkit texts embed drawing symbols
// as escapes: U+0001, one character of the annotation symbol font, U+0002.
// Plain runs become PureTextElements, symbols SymbolElements, and a
// sequence shown as one a CompositeElement.
#pragma once

#include "granite/granite.h"
#include "zef/pmi3da_extension_data.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZEF {

// Owned text elements, in order, until they are folded or handed to a host
// container.
using PmiElementSequence = std::vector<std::unique_ptr<PMI3DAExtensionData::TextElementBase>>;

void AppendTextElement(PmiElementSequence& elements, const UTF16String& text);
void AppendSymbolElement(PmiElementSequence& elements, PMI3DAExtensionData::SymbolTypeEnum type);
// Deletes the elements and empties the sequence.
void DeleteElements(PmiElementSequence& elements);
// One element for the sequence: null for none, the element itself for one,
// a composite of all in order for more. The sequence is empty afterwards.
std::unique_ptr<PMI3DAExtensionData::TextElementBase> FoldElements(PmiElementSequence& elements);

// Appends the elements of the text: its runs and symbols in order. An escape
// that is not closed two characters on is dropped (the assertion hook is
// consulted). When nothing is left to append and the sequence is still
// empty, one empty text element is appended, so it never stays empty.
void SplitSymbolText(PmiElementSequence& elements, const xstring& text);
// SplitSymbolText of the text, folded.
std::unique_ptr<PMI3DAExtensionData::TextElementBase> MakeTextElement(const xstring& text);
// One folded element per line, in order; nothing for an empty handle. The
// list is released.
void NoteTextLines(PmiElementSequence& elements, xrchandle<KTextList> lines);

// The symbol of a character of the annotation symbol font; 0 for others.
PMI3DAExtensionData::SymbolTypeEnum SymbolTypeOfChar(char16_t c);
// The symbol of a tolerance characteristic (1 to 14); 0 for others.
PMI3DAExtensionData::SymbolTypeEnum SymbolTypeOfCharacteristic(std::int32_t characteristic);

} // namespace ZEF
