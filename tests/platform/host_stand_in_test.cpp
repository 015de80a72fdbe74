// The host stand-in's own contracts that the producer relies on.
#include "zef/zef_api.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

using ZEF::UTF16String;
using ZEF::UTF8String;

// Malformed input never stops the conversion: each byte that cannot start or finish a valid
// sequence becomes one U+FFFD, and valid text around it is kept. The literal is split before b, c
// and d because a hex escape takes every following hex digit, so C3 followed directly by b would
// be read as one number.
TEST(HostStrings, ConversionSurvivesMalformedInput) {
    // Truncated sequence, stray continuation, overlong slash, surrogate half.
    const UTF16String s = UTF16String::FromUTF8("a\xC3"
                                                "b\x80"
                                                "c\xC0\xAF"
                                                "d\xED\xA0\x80");
    // The count is one replacement for the cut-off C3, with the b after it kept, one for 80, two
    // for C0 AF and three for ED A0 80, which gives eleven units with the four letters.
    EXPECT_EQ(s, (UTF16String{u'a', 0xFFFD, u'b', 0xFFFD, u'c', 0xFFFD, 0xFFFD, u'd', 0xFFFD,
                              0xFFFD, 0xFFFD}));
    // The other direction has the same rule: a high surrogate with no partner is written as EF BF
    // BD, the UTF-8 form of U+FFFD, and not as three surrogate bytes.
    const UTF16String lone{u'x', static_cast<char16_t>(0xD800)};
    EXPECT_EQ(UTF8String(lone), "x\xEF\xBF\xBD");
    // A code point above U+FFFF takes two UTF-16 units, a surrogate pair, and must come back as
    // the same four bytes.
    const UTF16String pair = UTF16String::FromUTF8("\xF0\x9F\x98\x80");
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(UTF8String(pair), "\xF0\x9F\x98\x80");
}

TEST(HostStrings, CaseMappingIgnoresTheLocale) {
    std::setlocale(LC_ALL, "tr_TR.UTF-8"); // a locale where 'I' does not lower to 'i'
    EXPECT_EQ(UTF16String(u"BRACKET.PRT").ToLower(), u"bracket.prt");
    // The letter outside ASCII is already upper case and has to stay as it is while the ASCII
    // letters around it change.
    EXPECT_EQ(UTF16String(u"\u00C4rger.asm").ToUpper(), u"\u00C4RGER.ASM");
    // Lowering is not limited to ASCII: U+00C4 maps to U+00E4 whatever the C locale says.
    EXPECT_EQ(UTF16String(u"\u00C4").ToLower(), u"\u00E4");
    // The C locale belongs to the whole process, so it is put back for the tests that run after
    // this one. The checks above are all EXPECT, which do not return early, so this line is
    // reached even when one fails.
    std::setlocale(LC_ALL, "C");
}

// One path and the parts expected from it. In each row stem and extension joined give the name
// again, so the dot belongs to the extension.
struct PathCase {
    const char16_t* path;
    const char16_t* name;
    const char16_t* stem;
    const char16_t* extension;
};

TEST(HostStringUtil, PathPartsAcceptBothSeparators) {
    // The split is at the last dot of the file name: bracket.prt.3 has the extension .3 and keeps
    // .prt in its stem. A dot in a folder name, as in /dir.d/noext, does not count, and a dot at
    // the end gives the extension "." rather than an empty one.
    const PathCase cases[] = {
        {u"/m/bracket.prt.3", u"bracket.prt.3", u"bracket.prt", u".3"},
        {u"C:\\m\\Bracket.PRT", u"Bracket.PRT", u"Bracket", u".PRT"},
        {u"mixed\\dir/part.g", u"part.g", u"part", u".g"},
        {u"noext", u"noext", u"noext", u""},
        {u"/dir.d/noext", u"noext", u"noext", u""},
        {u"trailing.", u"trailing.", u"trailing", u"."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZEF::StringUtil::ExtractFileName(c.path), c.name);
        EXPECT_EQ(ZEF::StringUtil::ExtractFileNameNoExtension(c.path), c.stem);
        EXPECT_EQ(ZEF::StringUtil::ExtractExtension(c.path), c.extension);
    }
}

TEST(HostStringUtil, ToIntIsWholeTextAndChecked) {
    std::int32_t v = 7;
    // Both ends of the 32-bit range are accepted, so the overflow check must not refuse the limits
    // themselves.
    EXPECT_TRUE(ZEF::StringUtil::ToInt(u"2147483647", v));
    EXPECT_EQ(v, 2147483647);
    EXPECT_TRUE(ZEF::StringUtil::ToInt(u"-2147483648", v));
    EXPECT_EQ(v, INT32_MIN);
    v = 7;
    // Refused are the empty text, a sign without digits, trailing letters, the maximum plus one, a
    // number too long even for 64 bits, and a leading space, which functions such as strtol would
    // skip.
    for (const char16_t* bad : {u"", u"-", u"12a", u"2147483648", u"99999999999999999999", u" 1"})
        EXPECT_FALSE(ZEF::StringUtil::ToInt(bad, v)) << UTF8String(UTF16String(bad));
    // A refused text leaves the caller's value alone: v still holds the 7 set before the loop, so
    // a default placed there survives.
    EXPECT_EQ(v, 7);
}

TEST(HostIds, ComposedIdsNeverCollide) {
    // Segments that contain the separator must not merge into another id.
    const UTF8String a = ZEF::ObjectIdUtil::ComposeDualSegmentId(u"a|b", "c");
    // Joined without escaping, both pairs would read a|b|c and two different objects would share
    // one id.
    const UTF8String b = ZEF::ObjectIdUtil::ComposeDualSegmentId(u"a", "b|c");
    EXPECT_NE(a, b);
    EXPECT_EQ(ZEF::ObjectIdUtil::ComposeDualSegmentId(u"A.PRT", "PROE_FILE"), "A.PRT|PROE_FILE");
    // The percent sign is escaped too, as %25. Otherwise a segment that already contains %7C would
    // look the same as an escaped bar, whose ASCII code is 7C.
    EXPECT_EQ(ZEF::ObjectIdUtil::ComposeDualSegmentId(u"x%7C", "y"), "x%257C|y");
}

// An object that reports its own destruction through a counter owned by the test, which makes the
// collector's ownership visible. The counter is held by reference, so it must be declared before
// the collector and outlive it.
class CountedObject : public ZEF::IObject {
public:
    CountedObject(const char* id, int& destroyed) : id_(id), destroyed_(destroyed) {}
    ~CountedObject() override { ++destroyed_; }
    UTF8String Id() const override { return id_; }
    UTF16String Name() const override { return UTF16String(); }

private:
    UTF8String id_;
    int& destroyed_;
};

TEST(HostCollector, DuplicateIdKeepsFirstAndOwnsBoth) {
    int destroyed = 0;
    // The consult count is static and may already have been raised by earlier tests, so only its
    // growth from here is checked.
    const auto consultedBefore = ZEF::AssertOption::ConsultCount();
    {
        ZEF::ObjectCollector collector;
        auto* first = new CountedObject("a", destroyed);
        auto* second = new CountedObject("a", destroyed);
        collector.AddObject(first);
        collector.AddObject(second);
        // A lookup after the clash still gives the first object, so pointers handed out before the
        // duplicate arrived stay correct.
        EXPECT_EQ(collector.QueryObject("a"), first);
        // A duplicate is not passed over silently: adding it makes the collector consult the
        // assert option.
        EXPECT_GT(ZEF::AssertOption::ConsultCount(), consultedBefore);
        EXPECT_EQ(destroyed, 0); // the newcomer stays alive during the pass
        EXPECT_EQ(collector.Ids(), std::vector<UTF8String>{"a"});
    }
    // Leaving the block destroys the collector and with it both objects, including the one that no
    // lookup can reach.
    EXPECT_EQ(destroyed, 2);
}

TEST(HostCollector, DisposeDestroysOnlyThatObject) {
    int destroyed = 0;
    ZEF::ObjectCollector collector;
    collector.AddObject(new CountedObject("a", destroyed));
    collector.AddObject(new CountedObject("b", destroyed));
    collector.Dispose("a");
    // Disposing an id that is not held does nothing, so the counter below stands at 1 and not at
    // 2.
    collector.Dispose("missing");
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(collector.QueryObject("a"), nullptr);
    EXPECT_FALSE(collector.HasObject("a"));
    ASSERT_NE(collector.QueryObject("b"), nullptr);
    // Destroy empties the collector at once, without waiting for its destructor: b is counted now
    // and no object remains.
    collector.Destroy();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(collector.Count(), 0u);
}

TEST(HostChangeKey, SectionsAreLocaleFreeAndHashed) {
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // decimal comma, where installed
    UTF8String key;
    // A section opens with a line break, a hash and its name with a colon, and the values follow,
    // each set off by one space. True is written as 1 and the placeholder as a tilde.
    ZEF::ChangeKeyUtil::dump_description(key, "Scale");
    ZEF::ChangeKeyUtil::Append(key, 2.54);
    ZEF::ChangeKeyUtil::Append(key, static_cast<std::uint64_t>(3));
    ZEF::ChangeKeyUtil::Append(key, true);
    ZEF::ChangeKeyUtil::Append(key, ZEF::ChangeKeyUtil::s_placeholder);
    // The locale is restored before the comparison, since the key was already written while the
    // comma locale was selected.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(key, "\n#Scale: 2.54 3 1 ~");

    UTF8String abc = "abc";
    // The text is replaced in place by its SHA-1 digest, 40 lower-case hex digits. The digest of
    // abc is a published test value, so this checks the algorithm and not just its stability.
    ZEF::ChangeKeyUtil::ToSHA1(abc);
    EXPECT_EQ(abc, "a9993e364706816aba3e25717850c26c9cd0d89d");
}

// Where the process runs under a locale with a decimal comma, numbers are
// written with it unless a LocaleHelper with the empty name is in scope.
TEST(HostLocale, HelperSelectsTheClassicLocaleForItsScope) {
    // Here the locale is a requirement and not an extra, because the checks below expect a comma
    // that the classic locale would never write.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the locale de_DE.UTF-8 is missing (scripts/test generates it)";
    EXPECT_EQ(ZEF::StringUtil::FromDouble(0.5, "%.6f"), u"0,500000");
    {
        const ZEF::LocaleHelper classic("");
        EXPECT_EQ(ZEF::StringUtil::FromDouble(0.5, "%.6f"), u"0.500000");
        {
            // Helpers nest: the inner one selects the comma for its own block, and its end brings
            // back the point that the outer one had selected.
            const ZEF::LocaleHelper german("de_DE.UTF-8");
            EXPECT_EQ(ZEF::StringUtil::FromDouble(-2.25, "%.2f"), u"-2,25");
        }
        const ZEF::LocaleHelper unknown("xx_NOWHERE.UTF-8"); // leaves the locale as it is
        EXPECT_EQ(ZEF::StringUtil::FromDouble(1.0, "%.1f"), u"1.0");
    }
    // The end of the outer helper restores the locale found at its construction, the German one,
    // and not simply the classic one.
    EXPECT_EQ(ZEF::StringUtil::FromDouble(0.5, "%.6f"), u"0,500000");
    std::setlocale(LC_ALL, "C");
}

TEST(HostStyles, SubEntityStylesMapMergesByIdInFirstOrder) {
    ZEF::IdSet red, blue;
    red.AddWithUniquenessCheck("red");
    blue.AddWithUniquenessCheck("blue");
    // The order in blue matters: merged into red for face|7, blue is appended and the second red
    // is dropped, which gives red, blue.
    blue.AddWithUniquenessCheck("red");
    ZEF::SubEntityToStylesMap map;
    map.Add("face|7", red);
    map.Add("edge|2", blue);
    ZEF::SubEntityToStylesMap more;
    more.Add("face|7", blue);
    map.AppendStylesMap(more);
    // The merge adds no second entry for face|7, and the entries keep the order in which their ids
    // first came, not alphabetical order.
    ASSERT_EQ(map.SubEntityCount(), 2);
    EXPECT_EQ(map.SubEntityId(0), "face|7");
    EXPECT_EQ(map.SubEntityId(1), "edge|2");
    // An index one past the end or below zero gives an empty id instead of reading outside the
    // list.
    EXPECT_EQ(map.SubEntityId(2), "");
    EXPECT_EQ(map.SubEntityId(-1), "");
    const ZEF::IdSet merged = map.Styles("face|7");
    EXPECT_EQ(std::vector<std::string>(merged.begin(), merged.end()),
              (std::vector<std::string>{"red", "blue"}));
    EXPECT_TRUE(map.Styles("face|8").IsEmpty());
}

TEST(HostValues, TimeIsWrittenInUtc) {
    char text[64];
    ZEF::Time::FromUnixSeconds(0).ToISO8601(text);
    EXPECT_STREQ(text, "1970-01-01T00:00:00Z");
    // 951782400 seconds are exactly 11016 days: 10957 up to the start of 2000 and 59 more, which
    // lands on 29 February because 2000, divisible by 400, is a leap year.
    ZEF::Time::FromUnixSeconds(951782400).ToISO8601(text); // leap day
    EXPECT_STREQ(text, "2000-02-29T00:00:00Z");
    // Times before 1970 must round down to the previous day: second -1 is day -1 at 86399 seconds,
    // while division toward zero would leave a negative time on 1 January.
    ZEF::Time::FromUnixSeconds(-1).ToISO8601(text);
    EXPECT_STREQ(text, "1969-12-31T23:59:59Z");
}

TEST(HostEvents, ManagerKeepsCopiesAndNullManagerDrops) {
    ZEF::EventManager events;
    ZEF::Util::AddFileException(&events, ZEF::kRoleProducer, u"/m/a.prt",
                                ZEF::FileException::kNothingProduced);
    // A caller without an event manager may report all the same: the call returns normally and
    // adds nothing, so the list below holds one event and not two.
    ZEF::Util::AddFileException(nullptr, ZEF::kRoleProducer, u"/m/a.prt",
                                ZEF::FileException::kNothingProduced);
    const auto got = events.ExceptionEvents();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].EventType(), ZEF::ExceptionEvent::kError);
    EXPECT_EQ(got[0].Exception().ErrorCode(), ZEF::FileException::kNothingProduced);
    EXPECT_EQ(got[0].Exception().Reporter(), ZEF::kRoleProducer);
    EXPECT_EQ(got[0].Exception().FileName(), u"/m/a.prt");
}

TEST(HostFilterOptions, DefaultsAndNames) {
    const ZEF::FilterOptions f;
    EXPECT_TRUE(f.WantSolidBodies());
    EXPECT_TRUE(f.WantPMI());
    EXPECT_FALSE(f.NoLoad());
    EXPECT_EQ(ZEF::FilterOptions::QueryByName("NoLoad"), ZEF::FilterOptions::kNoLoad);
    // kQueryCount doubles as the answer for an unknown name, so callers must compare with it
    // before using the result as a query.
    EXPECT_EQ(ZEF::FilterOptions::QueryByName("Nope"), ZEF::FilterOptions::kQueryCount);
    // Every query has to survive the way to its name and back, so two queries sharing a name or a
    // query left out of the table fail here. The loop relies on the queries being numbered from 0
    // without gaps.
    for (std::size_t q = 0; q < ZEF::FilterOptions::kQueryCount; ++q) {
        const auto query = static_cast<ZEF::FilterOptions::QueryEnum>(q);
        EXPECT_EQ(ZEF::FilterOptions::QueryByName(ZEF::FilterOptions::QueryName(query)), query);
    }
}

} // namespace
