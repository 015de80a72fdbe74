// The PMI base: numbers as drawings write them, annotation text as
// elements, reference keys, and the PMI store with its ids.
#include "pmi/pmi_numbers.h"
#include "pmi/pmi_reference.h"
#include "pmi/pmi_store.h"
#include "pmi/pmi_text.h"
#include "zef/util.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace ZEF::PMI3DAExtensionData;
using ZEF::PmiReferenceKey;
using ZEF::PmiStore;
using ZEF::UTF16String;
using ZEF::UTF8String;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Places are limited to 0 through 8: -3 counts as 0, so 1.25 gives "1", and 12 counts as 8, so a
// third gets eight digits. Trimming removes zeros after the decimal point and then a bare point:
// 2.00 becomes "2", but 100 with no places keeps its zeros. NaN loses its sign, infinity keeps it.
TEST(PmiNumbers, DecimalsClampAndTrim) {
    struct Case {
        double value;
        int places;
        bool trim;
        const char16_t* text;
    } cases[] = {
        {2.5, 3, true, u"2.5"},
        {2.0, 2, true, u"2"},
        {100.0, 0, true, u"100"},
        {2.5, 3, false, u"2.500"},
        {0.0001, 3, true, u"0"},
        {1.25, -3, false, u"1"},
        {1.0 / 3, 12, false, u"0.33333333"},
        {-0.5, 2, true, u"-0.5"},
        {10.0, 1, true, u"10"},
        {kNaN, 2, true, u"nan"},
        {-kNaN, 2, false, u"nan"},
        {kInf, 2, true, u"inf"},
        {-kInf, 0, true, u"-inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZEF::FormatDecimal(c.value, c.places, c.trim), c.text)
            << c.value << " " << c.places << " " << c.trim;
}

TEST(PmiNumbers, DecimalsAreTheSameUnderADecimalComma) {
    // Fatal if the locale is not installed, since under the "C" locale the checks below would pass
    // without proving anything.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    EXPECT_EQ(ZEF::FormatDecimal(12.5, 3, true), u"12.5");
    EXPECT_EQ(ZEF::FormatDecimal(12.5, 3, false), u"12.500");
    // The locale belongs to the whole process and would otherwise carry over into later tests. The
    // checks above are not fatal, so this line is reached even when they fail.
    std::setlocale(LC_ALL, "C");
}

TEST(PmiNumbers, FractionsAreWholeAndUnreducedRest) {
    struct Case {
        double value;
        int denominator;
        const char16_t* text;
    } cases[] = {
        {2.75, 4, u"2-3/4"},
        {0.5, 4, u"2/4"},
        {2.0, 4, u"2-0/4"},
        {0.1, 16, u"2/16"},
        {0.0, 4, u"0/4"},
        {1.125, 8, u"1-1/8"},
        {3.0, 1, u"3-0/1"},
        {-2.75, 4, u"-2-3/4"},
        {-0.5, 4, u"-2/4"},
        // No fraction to write: the decimal text.
        {1.5, 0, u"1.5"},
        {1.5, -4, u"1.5"},
        {kNaN, 4, u"nan"},
        {-kInf, 4, u"-inf"},
        {1e12, 4, u"1000000000000"},
        {5e8, 8, u"500000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZEF::FormatAsFraction(c.value, c.denominator), c.text)
            << c.value << " / " << c.denominator;
}

// An empty handle must not be dereferenced: both conversions give the origin for it. The last
// point has three different coordinates, one negative, so swapped axes or a lost sign would show.
TEST(PmiNumbers, EmptyGeometryHandlesGiveZeros) {
    const ZEF::Vector v = ZEF::MakeVector(xrchandle<KVector3D>());
    EXPECT_EQ(std::make_tuple(v.X(), v.Y(), v.Z()), std::make_tuple(0.0, 0.0, 0.0));
    const Point3d p = ZEF::MakePoint3d(xrchandle<KPoint3D>());
    EXPECT_EQ(std::make_tuple(p.X(), p.Y(), p.Z()), std::make_tuple(0.0, 0.0, 0.0));
    const Point3d q = ZEF::MakePoint3d(KCreatePoint3D(1, -2, 3.5));
    EXPECT_EQ(std::make_tuple(q.X(), q.Y(), q.Z()), std::make_tuple(1.0, -2.0, 3.5));
}

// "t:<text>", "s:<symbol>", "c[...]" for each element.
std::string Describe(const TextElementBase* element) {
    // The casts give null for a null element, so it passes all three branches and ends as "null"
    // on the last line. A class not listed here ends as "?".
    if (const auto* text = dynamic_cast<const PureTextElement*>(element))
        return "t:" + UTF8String(text->Text());
    if (const auto* symbol = dynamic_cast<const SymbolElement*>(element))
        return "s:" + std::to_string(symbol->SymbolType());
    if (const auto* composite = dynamic_cast<const CompositeElement*>(element)) {
        std::string out = "c[";
        // Goes through the children recursively, so a composite inside another shows as nested
        // brackets.
        for (std::size_t i = 0; i < composite->ElementCount(); ++i)
            out += (i ? " " : "") + Describe(composite->ElementAt(i));
        return out + "]";
    }
    return element ? "?" : "null";
}

// Joins the elements without brackets, so a plain sequence, "t:a s:7", can be told from a folded
// one, "c[t:a s:7]".
std::string Describe(const ZEF::PmiElementSequence& elements) {
    std::string out;
    for (const auto& element : elements)
        out += (out.empty() ? "" : " ") + Describe(element.get());
    return out;
}

// A symbol is written as \x01, one character, \x02. "\x01n\x02" followed by "10" gives symbol 30
// and the text "10". When the closing \x02 is missing, the \x01 is dropped and the character stays
// as text. An unknown character still gives an element, symbol 0, and empty input gives one empty
// text, so the result is never without elements.
TEST(PmiText, EscapesBecomeSymbolsAndRunsText) {
    struct Case {
        // Some literals below are split in two because a hex escape takes every hex digit that
        // follows: in one piece, "\x01" and "c" would be read as the single character \x1c.
        std::u16string text;
        const char* elements;
    } cases[] = {
        {u"\x01n\x02"
         u"10",
         "s:30 t:10"},
        {u"DEBURR", "t:DEBURR"},
        {u"", "t:"},
        {u"\x01", "t:"},
        {u"\x01"
         u"c\x02",
         "s:2"},
        {u"ab\x01"
         u"c",
         "t:ab t:c"},
        {u"ab\x01"
         u"c\x01",
         "t:ab t:c"},
        {u"\x01m\x02\x01n\x02", "s:25 s:30"},
        {u"x\x01Q\x02y", "t:x s:0 t:y"},
        {u"\x01\uFF97\x02", "s:74"},
    };
    for (const Case& c : cases) {
        ZEF::PmiElementSequence elements;
        ZEF::SplitSymbolText(elements, xstring(c.text));
        EXPECT_EQ(Describe(elements), c.elements) << UTF8String(UTF16String(c.text));
    }
    // A null toolkit string is treated like an empty one and also gives one empty text element.
    ZEF::PmiElementSequence fromNull;
    ZEF::SplitSymbolText(fromNull, xstring());
    EXPECT_EQ(Describe(fromNull), "t:");
}

// Folding takes the elements out of the sequence. No elements give null, one element is returned
// as it is, and several become the children of one composite in their order.
TEST(PmiText, FoldingGivesNullOneOrAComposite) {
    ZEF::PmiElementSequence none;
    EXPECT_EQ(ZEF::FoldElements(none), nullptr);
    ZEF::PmiElementSequence three;
    ZEF::AppendTextElement(three, u"a");
    ZEF::AppendSymbolElement(three, static_cast<SymbolTypeEnum>(7));
    ZEF::AppendTextElement(three, u"b");
    const auto folded = ZEF::FoldElements(three);
    EXPECT_TRUE(three.empty());
    EXPECT_EQ(Describe(folded.get()), "c[t:a s:7 t:b]");
    ZEF::PmiElementSequence one;
    ZEF::AppendTextElement(one, u"x");
    // The address is taken before folding, as the sequence no longer holds the element afterwards.
    // The same address coming back proves that a single element is neither copied nor wrapped.
    const TextElementBase* only = one.front().get();
    EXPECT_EQ(ZEF::FoldElements(one).get(), only);
    // MakeTextElement splits and folds in one step: the escaped "a" becomes symbol 7, the "2"
    // stays text, and two elements make a composite.
    EXPECT_EQ(Describe(ZEF::MakeTextElement(xstring(u"\x01"
                                                    u"a\x02"
                                                    u"2"))
                           .get()),
              "c[s:7 t:2]");
}

// Samples from both tables, with 0 as the answer for a character that has no symbol.
// Characteristic codes 1 through 14 are their own symbol numbers, so both ends are tried along
// with 0, 15 and -1 just outside.
TEST(PmiText, SymbolTablesSpotChecks) {
    const std::pair<char16_t, unsigned> chars[] = {
        {u' ', 37},      {u'%', 26}, {u'v', 79}, {u'\x7F', 39},
        {u'\uFF95', 43}, {u'A', 0},  {u'{', 0},  {u'\0', 0},
    };
    for (const auto& [c, symbol] : chars)
        EXPECT_EQ(ZEF::SymbolTypeOfChar(c), symbol) << int(c);
    for (int code : {1, 7, 14})
        EXPECT_EQ(ZEF::SymbolTypeOfCharacteristic(code), unsigned(code));
    for (int code : {0, 15, -1})
        EXPECT_EQ(ZEF::SymbolTypeOfCharacteristic(code), 0u);
}

PmiReferenceKey Key(std::int32_t entity, std::vector<std::int32_t> path) {
    return PmiReferenceKey(entity, std::move(path));
}

// The keys are listed in ascending order. The entity decides first, so (4, {9, 9}) comes before
// (5, {}). Then the shorter path wins, so {1} comes before {0, 0}. Items are compared last and as
// signed numbers, so -1 comes before 0.
TEST(PmiKeys, OrderByEntityThenPathLengthThenItems) {
    const PmiReferenceKey ordered[] = {
        Key(4, {9, 9}), Key(5, {}),     Key(5, {-1}),   Key(5, {0}),
        Key(5, {1}),    Key(5, {0, 0}), Key(5, {0, 1}), Key(6, {}),
    };
    const std::size_t n = sizeof ordered / sizeof ordered[0];
    // Compares every key with every other and with itself. The position in the list gives the
    // expected answer, which also checks that no key is less than itself and that the order agrees
    // with equality.
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            EXPECT_EQ(ordered[i] < ordered[j], i < j) << i << " " << j;
            EXPECT_EQ(ordered[i] == ordered[j], i == j) << i << " " << j;
        }
    }
    // A default key has entity -1 and an empty path, and a null path list counts as empty.
    EXPECT_EQ(PmiReferenceKey(), PmiReferenceKey(-1, xrchandle<KIntList>()));
}

TEST(PmiKeys, DatumReferenceRecordResetsToItsDefaults) {
    ZEF::DatumReferenceRecord record(7, 20);
    record.SetName(u"A");
    record.AddModifier(static_cast<SymbolTypeEnum>(25));
    record.Reset();
    // 13 is the type that ReferenceTypeName calls "unknown", so a reset record refers to nothing
    // in particular.
    EXPECT_EQ(record.ReferenceType(), 13u);
    EXPECT_EQ(record.EntityId(), -1);
    EXPECT_TRUE(record.Name().empty());
    EXPECT_TRUE(record.Modifiers().empty());
    // Codes 1, 2 and 3 have symbols, not in numeric order; 0 and 4, on either side of them, give
    // 0.
    const std::pair<int, unsigned> modifiers[] = {{0, 0}, {1, 26}, {2, 25}, {3, 42}, {4, 0}};
    for (const auto& [code, symbol] : modifiers)
        EXPECT_EQ(ZEF::MaterialConditionSymbol(code), symbol);
}

// Each path item is followed by "|", and then ":|" comes before the entity: {3, 7} and 42 give
// "3|7|:|42". An empty path drops the separators too, leaving only the entity. Datum ids carry the
// reference type's name, so type 7 gives "datum_plane" and type 11 "datum_axis".
TEST(PmiIds, ShapeAspectDatumAndReferenceTypeNames) {
    EXPECT_EQ(ZEF::MakeShapeAspectId(Key(42, {3, 7})), "singleShapeAspect:3|7|:|42");
    EXPECT_EQ(ZEF::MakeShapeAspectId(Key(42, {})), "singleShapeAspect:42");
    EXPECT_EQ(ZEF::MakeShapeAspectId(Key(9, {5})), "singleShapeAspect:5|:|9");
    EXPECT_EQ(ZEF::MakeShapeAspectId(Key(-1, {-2})), "singleShapeAspect:-2|:|-1");
    EXPECT_EQ(ZEF::MakeDatumId(17, 7), "datum:datum_plane:17");
    EXPECT_EQ(ZEF::MakeDatumId(-3, 11), "datum:datum_axis:-3");
    // 13 is itself "unknown", and so is a value far beyond the table, here -1 seen as unsigned,
    // which must not be used as an index.
    const std::pair<unsigned, const char*> names[] = {
        {0, "feature"},  {5, "datum_point"}, {9, "component"},
        {12, "faceted"}, {13, "unknown"},    {0xFFFFFFFFu, "unknown"},
    };
    for (const auto& [code, name] : names)
        EXPECT_STREQ(ZEF::ReferenceTypeName(code), name);
}

// With the default empty id the object leaves its naming to the store; tests that need a known id
// pass one.
template <class T> std::unique_ptr<T> Make(const char* id = "") {
    auto object = std::make_unique<T>();
    object->SetId(id);
    return object;
}

std::vector<UTF8String> Ids(const PMIIdSet& set) {
    return set.Ids();
}

// The number in an id is counted by kind, not by class. The plain and the angular size share one
// count and get 1 and 2, while the location and the shape aspect each start at 1 again.
TEST(PmiStoreTest, ObjectsGetKindIdsAfterThePreDrawAndTheirIdAsName) {
    PmiStore store;
    auto* size = store.Register("c1", Make<DimensionalSize>());
    auto* angular = store.Register("c1", Make<AngularSize>());
    auto* location = store.Register("c2", Make<AngularLocation>());
    auto* aspect = store.Register("c2", Make<DatumFeature>());
    // Register gives null on refusal, so all four pointers are checked before the lines below use
    // them.
    ASSERT_TRUE(size && angular && location && aspect);
    EXPECT_EQ(size->Id(), "dimensionalSize:1");
    EXPECT_EQ(angular->Id(), "dimensionalSize:2");
    EXPECT_EQ(location->Id(), "dimensionalLocation:1");
    EXPECT_EQ(aspect->Id(), "shapeAspect:1");
    EXPECT_EQ(size->Name(), u"dimensionalSize:1");
    EXPECT_EQ(Ids(store.FindSemantic("c1")->DimensionalSizeIds()),
              (std::vector<UTF8String>{"dimensionalSize:1", "dimensionalSize:2"}));
    EXPECT_EQ(store.OwnerOf("dimensionalLocation:1"), "c2");
    EXPECT_EQ(store.QueryObject("dimensionalSize:2"), angular);
    // The object exists but is no shape aspect, so this query gives null where the general one
    // finds it.
    EXPECT_EQ(store.QueryShapeAspect("dimensionalSize:2"), nullptr);
    EXPECT_EQ(store.QueryShapeAspect("shapeAspect:1"), aspect);
    EXPECT_EQ(store.QueryObject("nothing"), nullptr);
    EXPECT_TRUE(store.OwnerOf("nothing").empty());
}

// RegisterObject takes a bare pointer and owns the object only when it returns true. After a
// refusal the caller still has to free it.
TEST(PmiStoreTest, ARepeatedIdIsRefusedAndStaysWithTheCaller) {
    PmiStore store;
    auto named = Make<SimpleNote>("n1");
    named->SetName(u"kept");
    ASSERT_TRUE(store.RegisterObject("c1", named.get()));
    // The store owns the note from here on; without the release it would be freed twice.
    named.release();
    const std::uint64_t hooks = ZEF::AssertOption::ConsultCount();
    auto again = Make<SimpleNote>("n1");
    EXPECT_FALSE(store.RegisterObject("c2", again.get()));
    EXPECT_GT(ZEF::AssertOption::ConsultCount(), hooks);
    // The refused call named another component, and it must not leave an empty entry behind for
    // it.
    EXPECT_EQ(store.FindSemantic("c2"), nullptr);
    EXPECT_EQ(store.OwnerOf("n1"), "c1");
    EXPECT_EQ(store.QueryObject("n1")->Name(), u"kept");
    EXPECT_FALSE(store.RegisterObject("c1", nullptr));
    EXPECT_EQ(store.Register("c1", Make<SimpleNote>("n1")), nullptr);
    // An object that brought a kind id along moves the drawn ones on.
    ASSERT_TRUE(store.Register("c1", Make<SimpleNote>("simpleNote:1")));
    // "simpleNote:1" was brought along by the object before, so the draw has to pass over it and
    // gives 2.
    const auto* drawn = store.Register("c1", Make<SimpleNote>());
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->Id(), "simpleNote:2");
}

// A datum has no kind of its own among the id sets. The store still keeps it, counts it and knows
// its owner. As there is no kind to draw an id from, a datum without one is named plain "unknown",
// with no number.
TEST(PmiStoreTest, OtherClassesJoinNoIdSet) {
    PmiStore store;
    auto* datum = store.Register("c", Make<Datum>("datum:datum_plane:1"));
    ASSERT_NE(datum, nullptr);
    EXPECT_EQ(PmiStore::KindOf(datum), PmiStore::kUnknown);
    EXPECT_EQ(PmiStore::KindOf(nullptr), PmiStore::kUnknown);
    EXPECT_EQ(store.OwnerOf("datum:datum_plane:1"), "c");
    const auto& semantic = *store.FindSemantic("c");
    EXPECT_EQ(semantic.ObjectCount(), 1u);
    auto* unnamed = store.Register("c", Make<Datum>());
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->Id(), "unknown");
}

// Promotion puts a datum feature in the place of a shape aspect under the same id, so references
// by id remain valid. The item added here has to come across with it.
TEST(PmiStoreTest, PromotionKeepsTheShapeAspectsItemsNameAndPlace) {
    PmiStore store;
    store.Register("c1", Make<SimpleNote>("first"));
    auto aspect = Make<ShapeAspect>("singleShapeAspect:17");
    PathWithSubEntId item;
    ZEF::IdSet path;
    path.AddWithoutUniquenessCheck("plane");
    item.SetPath(path);
    aspect->AddItem(item);
    store.Register("c1", std::move(aspect));
    store.Register("c2", Make<DimensionalSize>("size"));

    // A dimension is not a shape aspect, so it is refused like an id that does not exist, and the
    // dimension must still be there afterwards.
    EXPECT_EQ(store.PromoteToDatumFeature("size"), nullptr);
    EXPECT_EQ(store.PromoteToDatumFeature("nothing"), nullptr);
    EXPECT_NE(store.QueryObject("size"), nullptr);

    DatumFeature* feature = store.PromoteToDatumFeature("singleShapeAspect:17");
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(store.QueryObject("singleShapeAspect:17"), feature);
    EXPECT_EQ(feature->Name(), u"singleShapeAspect:17");
    ASSERT_EQ(feature->Items().size(), 1u);
    EXPECT_EQ(feature->Items()[0].Path().At(0), "plane");
    const auto& semantic = *store.FindSemantic("c1");
    // Still the note and one aspect: the feature replaced the old object and was not added beside
    // it.
    EXPECT_EQ(semantic.ObjectCount(), 2u);
    // The cast is needed because the reference is const and this accessor is not.
    EXPECT_EQ(Ids(const_cast<SemanticExtensionData&>(semantic).ShapeAspectIds()),
              std::vector<UTF8String>{"singleShapeAspect:17"});
    // A promoted feature is promoted again as itself.
    EXPECT_NE(store.PromoteToDatumFeature("singleShapeAspect:17"), nullptr);
    EXPECT_EQ(semantic.ObjectCount(), 2u);
}

// A query must not create the data it asks about, so after each refusal the store is checked for
// entries and the content for its marker text.
TEST(PmiStoreTest, ExtensionDataAnswersOnlyWhatExistsAndMakesNothing) {
    PmiStore store;
    const UTF8String semanticId = SemanticExtensionData::kExtensionDataTypeId;
    const UTF8String visualId = VisualPMIExtensionData::kExtensionDataTypeId;
    ZEF::ExtensionDataContent content(UTF8String("untouched"));
    EXPECT_FALSE(store.ExtensionDataByTypeId("c", semanticId, content));
    EXPECT_FALSE(store.ExtensionDataByTypeId("c", visualId, content));
    EXPECT_EQ(store.FindSemantic("c"), nullptr);
    EXPECT_EQ(store.FindVisual("c"), nullptr);

    EXPECT_FALSE(store.AddVisual("c", nullptr));
    // The store takes over the bare pointer; nothing in the test deletes it.
    EXPECT_TRUE(store.AddVisual("c", new VisualSimpleNote));
    // Visual data for a component does not imply semantic data: that stays absent until an object
    // is registered below.
    EXPECT_FALSE(store.ExtensionDataByTypeId("c", semanticId, content));
    EXPECT_EQ(content.Data(), "untouched");
    EXPECT_EQ(store.FindSemantic("c"), nullptr);
    ASSERT_TRUE(store.ExtensionDataByTypeId("c", visualId, content));
    EXPECT_EQ(content.Data(), store.FindVisual("c")->AsExtensionDataContent(0).Data());
    EXPECT_FALSE(store.ExtensionDataByTypeId("c", "66A95D96-E267-4B3C-940D-EFC0B536759F", content));

    store.Register("c", Make<SimpleNote>("n"));
    ASSERT_TRUE(store.ExtensionDataByTypeId("c", semanticId, content));
    EXPECT_NE(content.Data().find("\"n\""), std::string::npos);
}

} // namespace
