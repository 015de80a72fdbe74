// The pure parts of dimensions and tolerances: the class of a dimension,
// its text, the tolerance class of a characteristic, and datum texts.
#include "pmi/datum_text.h"
#include "pmi/dimensions.h"
#include "pmi/geometric_tolerances.h"
#include "pmi/pmi_reference.h"
#include "zef/util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using namespace ZEF::PMI3DAExtensionData;
using ZEF::DatumReferenceRecord;
using ZEF::DimensionTextValues;
using ZEF::PmiReference;

// "{s30}", "{'12.5'}" and "[...]" for composites.
std::string Describe(const TextElementBase* element) {
    // A missing element gets a word of its own, so a failing row prints "null" instead of
    // crashing.
    if (element == nullptr) {
        return "null";
    }
    if (const auto* text = dynamic_cast<const PureTextElement*>(element)) {
        // The quotes keep a number shown as text apart from a symbol's number: '30' is text, s30
        // is a symbol.
        return "'" + ZEF::UTF8String(ZEF::UTF16String(text->Text())) + "'";
    }
    if (const auto* symbol = dynamic_cast<const SymbolElement*>(element)) {
        return "s" + std::to_string(symbol->SymbolType());
    }
    if (const auto* composite = dynamic_cast<const CompositeElement*>(element)) {
        std::string out = "[";
        // Calls itself for each part, so nested composites print as nested brackets. Parts are
        // separated by one space, as in "[s30 '12.5']".
        for (std::size_t i = 0; i < composite->ElementCount(); ++i) {
            out += (i ? " " : "") + Describe(composite->ElementAt(i));
        }
        return out + "]";
    }
    return "?";
}

// Types 6, 7 and 17 give 4 or 3, the angular size and location. Types 1, 2, 3, 10 and 11 stay a
// size (2) even with two references, while other types become a location (1). Type 23 is
// classified like type 0 here, although the converter makes no semantic object for it.
TEST(DimensionClass, FollowsTypeAndReferenceCount) {
    struct Row {
        std::int32_t type;
        // The expected class for one reference, for two, and for any other number, which here
        // means 0 and 3.
        int one, two, other;
    } rows[] = {
        {6, 4, 3, 0},  {7, 4, 3, 0},  {17, 4, 3, 0}, {1, 2, 2, 0}, {2, 2, 2, 0},  {3, 2, 2, 0},
        {10, 2, 2, 0}, {11, 2, 2, 0}, {0, 2, 1, 0},  {5, 2, 1, 0}, {23, 2, 1, 0}, {-1, 2, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        for (std::size_t n : {0, 1, 2, 3}) {
            // Default-made references suffice, since the class depends on their number and not on
            // what they refer to.
            const std::vector<PmiReference> references(n);
            const int expected = n == 1 ? row.one : n == 2 ? row.two : row.other;
            EXPECT_EQ(ZEF::ClassifyDimension(references, row.type), expected) << n << " references";
        }
    }
}

TEST(DimensionText, SymbolsValueAndOverride) {
    // NaN compares unequal to 0, so it counts as an override and is shown, as its row expects.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        // In order: type, value, override, fractional, denominator, places. An override of 0.0
        // means there is none.
        DimensionTextValues values;
        const char* text;
    } cases[] = {
        {"plain trimmed decimal", {0, 12.5, 0.0, false, 1, 3}, "'12.5'"},
        {"whole number", {0, 20.0, 0.0, false, 1, 2}, "'20'"},
        {"prefix 2", {2, 1.0, 0.0, false, 1, 0}, "[s32 '1']"},
        {"prefix 3", {3, 12.5, 0.0, false, 1, 3}, "[s30 '12.5']"},
        {"prefix 10", {10, 4.0, 0.0, false, 1, 1}, "[s33 '4']"},
        {"prefix 11", {11, 4.0, 0.0, false, 1, 1}, "[s31 '4']"},
        {"angular suffix 6", {6, 45.0, 0.0, false, 1, 0}, "['45' s31]"},
        {"angular suffix 17", {17, 30.26, 0.0, false, 1, 1}, "['30.3' s31]"},
        {"no symbol for type 1", {1, 3.0, 0.0, false, 1, 0}, "'3'"},
        {"override shown", {0, 12.5, 7.75, false, 1, 2}, "'7.75'"},
        {"negative override shown", {0, 12.5, -1.5, false, 1, 2}, "'-1.5'"},
        {"NaN override shown", {0, 12.5, nan, false, 1, 2}, "'nan'"},
        {"fraction", {0, 2.75, 0.0, true, 4, 7}, "'2-3/4'"},
        {"fraction of the override", {3, 1.0, 0.5, true, 8, 0}, "[s30 '4/8']"},
        {"denominator 0 gives the decimal", {0, 2.75, 0.0, true, 0, 0}, "'2.75'"},
    };
    // Decimals are rounded to the places and then trimmed: 30.26 with one place gives 30.3, and
    // 12.5 with three places stays 12.5. Fractions are not reduced, and a zero whole part is left
    // out, so 0.5 in eighths gives 4/8. With denominator 0 the value 2.75 is written in full
    // although places is 0.
    for (const Case& c : cases) {
        EXPECT_EQ(Describe(ZEF::DimensionTextElement(c.values).get()), c.text) << c.what;
    }
}

TEST(GeometricToleranceClass, FourteenCharacteristics) {
    struct Row {
        std::int32_t code;
        const char* name;
        // False for the form tolerances 1 to 4 and true from 5 on. Code that attaches datums
        // relies on this base class.
        bool withDatumReference;
    } rows[] = {
        {1, "StraightnessTolerance", false},   {2, "FlatnessTolerance", false},
        {3, "RoundnessTolerance", false},      {4, "CylindricityTolerance", false},
        {5, "LineProfileTolerance", true},     {6, "SurfaceProfileTolerance", true},
        {7, "AngularityTolerance", true},      {8, "PerpendicularityTolerance", true},
        {9, "ParallelismTolerance", true},     {10, "PositionTolerance", true},
        {11, "ConcentricityTolerance", true},  {12, "SymmetryTolerance", true},
        {13, "CircularRunoutTolerance", true}, {14, "TotalRunoutTolerance", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const auto tolerance = ZEF::NewGeometricTolerance(row.code);
        ASSERT_NE(tolerance, nullptr);
        EXPECT_STREQ(tolerance->TypeName(), row.name);
        EXPECT_EQ(dynamic_cast<GeometricToleranceWithDatumReference*>(tolerance.get()) != nullptr,
                  row.withDatumReference);
    }
    // The codes on both sides of the range 1 to 14, a negative one and a large one. Each gives
    // null and consults the assertion hook, so callers must check the result.
    for (std::int32_t code : {0, 15, -1, 926}) {
        const std::uint64_t consulted = ZEF::AssertOption::ConsultCount();
        EXPECT_EQ(ZEF::NewGeometricTolerance(code), nullptr) << code;
        EXPECT_GT(ZEF::AssertOption::ConsultCount(), consulted) << code;
    }
}

// "A[25]" for a record named A with modifier 25.
std::string Describe(const std::vector<DatumReferenceRecord>& records) {
    std::string out;
    for (const DatumReferenceRecord& r : records) {
        // Prints name, entity id and reference type, then the modifiers in their order. Records
        // split from text carry -1 and 13 there.
        out += (out.empty() ? "" : " ") + ZEF::UTF8String(r.Name()) + "(" +
               std::to_string(r.EntityId()) + "," + std::to_string(r.ReferenceType()) + ")";
        for (auto m : r.Modifiers()) {
            out += "[" + std::to_string(m) + "]";
        }
    }
    return out;
}

// A hyphen ends one label and starts the next, but nothing is added after a trailing one. U+0001
// opens an escape and U+0002 closes it. The character between them becomes a modifier of the
// current datum: m gives 25, s gives 42 and % gives 26. A modifier without a label yields a record
// only when a hyphen follows.
TEST(DatumText, SplitsLabelsAndModifiers) {
    struct Case {
        const char16_t* text;
        const char* records;
    } cases[] = {
        {u"A", "A(-1,13)"},
        {u"A-B", "A(-1,13) B(-1,13)"},
        {u"A-B-C", "A(-1,13) B(-1,13) C(-1,13)"},
        {u"-", "(-1,13)"},
        {u"-A", "(-1,13) A(-1,13)"},
        {u"A-", "A(-1,13)"},
        {u"", ""},
        {u"A\u0001m\u0002", "A(-1,13)[25]"},
        {u"A\u0001m\u0002\u0001s\u0002-B\u0001%\u0002", "A(-1,13)[25][42] B(-1,13)[26]"},
        {u"\u0001m\u0002", ""},
        {u"\u0001m\u0002-", "(-1,13)[25]"},
        // A cut escape is dropped; the text after it is the datum's label.
        {u"AB\u0001C", "C(-1,13)"},
        {u"A\u0001m", "m(-1,13)"},
    };
    for (const Case& c : cases) {
        std::vector<DatumReferenceRecord> records;
        ZEF::SplitDatumText(xstring(c.text), records);
        EXPECT_EQ(Describe(records), c.records) << ZEF::UTF8String(ZEF::UTF16String(c.text));
    }
    // A null text splits like an empty one; earlier records stay.
    std::vector<DatumReferenceRecord> records(1);
    // The vector already holds one record, so the count of 1 shows both that nothing was added and
    // that the function appends without clearing.
    ZEF::SplitDatumText(xstring(), records);
    EXPECT_EQ(records.size(), 1u);
}

TEST(DatumText, SingleCharacter) {
    EXPECT_TRUE(ZEF::IsSingleCharacter(u"A"));
    EXPECT_TRUE(ZEF::IsSingleCharacter(u"\u00c4"));
    EXPECT_FALSE(ZEF::IsSingleCharacter(u""));
    EXPECT_FALSE(ZEF::IsSingleCharacter(u"AB"));
    // A character outside the basic plane takes a surrogate pair in UTF-16, and the length is
    // counted in code units.
    EXPECT_FALSE(ZEF::IsSingleCharacter(u"\U0001F529")); // two code units
}

} // namespace
