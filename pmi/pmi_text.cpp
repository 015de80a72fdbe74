/*
 * Turns toolkit annotation text into owned text and symbol elements and folds them into one
 * element where needed. SplitSymbolText scans the text and appends through the two Append
 * functions, asking SymbolTypeOfChar for the symbol of each escape. MakeTextElement splits and
 * folds a whole text, NoteTextLines does so line by line. Ownership travels with the unique_ptrs,
 * and only the constant lookup tables outlive a call.
 */
#include "pmi/pmi_text.h"

#include "producer/units_strings.h"
#include "zef/util.h"

#include <map>
#include <utility>

namespace ZEF {

using PMI3DAExtensionData::CompositeElement;
using PMI3DAExtensionData::PureTextElement;
using PMI3DAExtensionData::SymbolElement;
using PMI3DAExtensionData::SymbolTypeEnum;
using PMI3DAExtensionData::TextElementBase;

namespace {

constexpr char16_t kEscapeOpen = u'\u0001';
constexpr char16_t kEscapeClose = u'\u0002';
constexpr std::int32_t kCharacteristicCount = 14;

SymbolTypeEnum Symbol(std::uint32_t value) {
    return static_cast<SymbolTypeEnum>(value);
}

} // namespace

void AppendTextElement(PmiElementSequence& elements, const UTF16String& text) {
    auto element = std::make_unique<PureTextElement>();
    element->SetText(text);
    elements.push_back(std::move(element));
}

void AppendSymbolElement(PmiElementSequence& elements, SymbolTypeEnum type) {
    auto element = std::make_unique<SymbolElement>();
    element->SetSymbolType(type);
    elements.push_back(std::move(element));
}

void DeleteElements(PmiElementSequence& elements) {
    for (auto& element : elements)
        element.reset();
    // Swapping with a temporary also gives back the vector's storage, which clear() would keep.
    PmiElementSequence().swap(elements);
}

std::unique_ptr<TextElementBase> FoldElements(PmiElementSequence& elements) {
    PmiElementSequence taken;
    taken.swap(elements);
    if (taken.empty())
        return nullptr;
    if (taken.size() == 1)
        return std::move(taken.front());
    auto composite = std::make_unique<CompositeElement>();
    for (auto& element : taken)
        composite->AddElement(element.release());
    return composite;
}

void SplitSymbolText(PmiElementSequence& elements, const xstring& text) {
    const UTF16String s = PROEUtil::XStringToUTF16(text);
    const std::size_t n = s.size();
    std::size_t run = 0;
    std::size_t i = 0;
    // run marks the start of plain text not yet appended, i the character under test. For "ab",
    // U+0001, "n", U+0002, "c" the escape opens at i = 2: "ab" goes out as text, "n" as symbol 30,
    // and both indexes move to 5, which leaves "c" for the tail.
    while (i < n) {
        if (s[i] != kEscapeOpen) {
            ++i;
            continue;
        }
        if (run < i)
            AppendTextElement(elements, s.substr(run, i - run));
        if (i + 2 < n && s[i + 2] == kEscapeClose) {
            AppendSymbolElement(elements, SymbolTypeOfChar(s[i + 1]));
            i += 3;
        } else {
            AssertOption::IsAssertEnabled();
            // Only the opening character is skipped; what follows is scanned again, so a closed
            // escape directly behind it is still found.
            i += 1;
        }
        run = i;
    }
    // A text of just U+0001 ends with run and n both 1 and gets the empty element, provided the
    // sequence held nothing before the call.
    if (run < n)
        AppendTextElement(elements, s.substr(run));
    else if (elements.empty())
        AppendTextElement(elements, UTF16String());
}

std::unique_ptr<TextElementBase> MakeTextElement(const xstring& text) {
    PmiElementSequence elements;
    SplitSymbolText(elements, text);
    return FoldElements(elements);
}

void NoteTextLines(PmiElementSequence& elements, xrchandle<KTextList> lines) {
    if (!lines)
        return;
    const std::int32_t count = lines->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        // A fresh sequence per line lets SplitSymbolText find it empty, so a blank line still
        // yields an element of its own and the line count is kept.
        PmiElementSequence line;
        SplitSymbolText(line, lines->GetItem(i));
        if (auto folded = FoldElements(line))
            elements.push_back(std::move(folded));
    }
    lines.release();
}

SymbolTypeEnum SymbolTypeOfChar(char16_t c) {
    static const std::map<char16_t, std::uint32_t> table = {
        {u' ', 37},      {u'!', 1},       {u'"', 14}, {u'#', 40}, {u'$', 41},    {u'%', 26},
        {u'^', 53},      {u'`', 72},      {u'a', 7},  {u'b', 38}, {u'c', 2},     {u'd', 6},
        {u'e', 3},       {u'f', 9},       {u'g', 4},  {u'h', 13}, {u'i', 12},    {u'j', 10},
        {u'k', 5},       {u'l', 8},       {u'm', 25}, {u'n', 30}, {u'o', 24},    {u'p', 27},
        {u'q', 48},      {u'r', 11},      {u's', 42}, {u't', 29}, {u'u', 28},    {u'v', 79},
        {u'w', 23},      {u'x', 21},      {u'y', 51}, {u'z', 50}, {u'\x7F', 39}, {u'\uFF95', 43},
        {u'\uFF96', 73}, {u'\uFF97', 74},
    };
    const auto it = table.find(c);
    return Symbol(it == table.end() ? 0 : it->second);
}

SymbolTypeEnum SymbolTypeOfCharacteristic(std::int32_t characteristic) {
    static const std::map<std::int32_t, std::uint32_t> table = [] {
        std::map<std::int32_t, std::uint32_t> t;
        // Each code maps to itself: 5 gives 5, while 0 and 15 miss the table and give 0.
        for (std::int32_t code = 1; code <= kCharacteristicCount; ++code)
            t.emplace(code, static_cast<std::uint32_t>(code));
        return t;
    }();
    const auto it = table.find(characteristic);
    return Symbol(it == table.end() ? 0 : it->second);
}

} // namespace ZEF
