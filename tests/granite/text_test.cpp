// xstring and xany.
#include "granite/xstring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A null string and an empty one both answer IsEmpty, so IsNull or the valid field is needed to
// tell them apart. The null one has null pointers in both forms, while the empty one points at a
// terminated "".
TEST(XString, NullEmptyAndTextAreDistinct) {
    const xstring null;
    const xstring empty("");
    const xstring text(u"Bracket");
    EXPECT_TRUE(null.IsNull());
    EXPECT_TRUE(null.IsEmpty());
    EXPECT_EQ(null.getxstring_c().valid, 0u);
    EXPECT_EQ(null.getxstring_c().narrow, nullptr);
    EXPECT_EQ(null.getxstring_c().wide, nullptr);
    // The cast selects the narrow constructor; a bare nullptr would fit the UTF-16 one as well.
    EXPECT_TRUE(xstring(static_cast<const char*>(nullptr)).IsNull());

    EXPECT_FALSE(empty.IsNull());
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_NE(empty.getxstring_c().valid, 0u);
    EXPECT_STREQ(empty.getxstring_c().narrow, "");

    EXPECT_FALSE(text.IsEmpty());
    const xstring_c c = text.getxstring_c();
    EXPECT_NE(c.valid, 0u);
    EXPECT_STREQ(c.narrow, "Bracket");
    // EXPECT_STREQ has no form for char16_t, so the wide text is compared as a std::u16string.
    EXPECT_EQ(std::u16string(c.wide), u"Bracket");
    EXPECT_FALSE(null == empty);
    EXPECT_TRUE(text == xstring("Bracket"));
}

TEST(XString, ComparesWithCharacterPointers) {
    const char* const marker = xstring::MarkerText();
    struct Case {
        const char* what;
        xstring text;
        bool marker, null, bracket, empty;
    };
    // A null string equals both the marker and a null pointer, but not "". The last case has an
    // empty wide form and still equals "Bracket", so comparison must take the narrow form into
    // account.
    const Case cases[] = {
        {"null", xstring(), true, true, false, false},
        {"empty", xstring(""), false, false, false, true},
        {"text", xstring(u"Bracket"), false, false, true, false},
        {"narrow form only", xstring::FromForms("Bracket", u""), false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The marker is compared as a pointer, never read (reading address 1
        // would crash).
        EXPECT_EQ(c.text == marker, c.marker);
        EXPECT_EQ(c.text != marker, !c.marker);
        EXPECT_EQ(c.text == static_cast<const char*>(nullptr), c.null);
        EXPECT_EQ(c.text == "Bracket", c.bracket);
        EXPECT_EQ(c.text == "", c.empty);
    }
}

TEST(XString, ConvertsBetweenForms) {
    // Non-ASCII, a surrogate pair, and a malformed byte sequence.
    const xstring fromUtf8("Z\xC3\xA4hler \xF0\x9F\x94\xA9");
    // U+1F529 takes four bytes in UTF-8 and the two units D83D DD29 in UTF-16, so this fails if
    // code points are cut to 16 bits.
    EXPECT_EQ(std::u16string(fromUtf8.getxstring_c().wide), u"Z\u00e4hler \U0001F529");
    const xstring fromUtf16(u"Z\u00e4hler \U0001F529");
    EXPECT_STREQ(fromUtf16.getxstring_c().narrow, "Z\xC3\xA4hler \xF0\x9F\x94\xA9");
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape. The lone byte FF becomes one U+FFFD and the text after it survives.
    EXPECT_EQ(xstring("a\xFF"
                      "b")
                  .ToUtf16(),
              u"a\uFFFDb");
    // These two bytes start a three-byte sequence that is cut short; each byte gets its own
    // replacement character.
    EXPECT_EQ(xstring("\xE2\x82").ToUtf16(), u"\uFFFD\uFFFD");
}

// FromForms stores what it is given without filling in the other form. The conversion happens on
// request, when ToUtf16 falls back to the narrow text.
TEST(XString, OneFormStringsKeepTheOtherEmpty) {
    const xstring narrowOnly = xstring::FromForms("narrow", u"");
    EXPECT_STREQ(narrowOnly.getxstring_c().narrow, "narrow");
    EXPECT_EQ(narrowOnly.getxstring_c().wide[0], u'\0');
    EXPECT_EQ(narrowOnly.ToUtf16(), u"narrow");

    const xstring both = xstring::FromForms("narrow", u"wide");
    EXPECT_EQ(both.ToUtf8(), "wide"); // the wide form is preferred
    EXPECT_FALSE(both.IsEmpty());
    EXPECT_TRUE(xstring::FromForms("", u"").IsEmpty());
}

TEST(XAny, TypeCodesAndGetters) {
    struct Case {
        xany value;
        std::int32_t type;
        std::int32_t i;
        std::uint8_t b;
        double d;
        const char* text;
    };
    // The type codes are written as plain numbers so that a renumbered constant shows up here. A
    // getter for another type answers zero instead of converting: -42 held as an integer gives 0.0
    // from AsDouble. OfType(3) carries a code without a value.
    const Case cases[] = {
        {xany(), 0, 0, 0, 0.0, nullptr},
        {xany::FromInt32(-42), 2, -42, 0, 0.0, nullptr},
        {xany::FromBool(true), 6, 0, 1, 0.0, nullptr},
        {xany::FromDouble(2.5), 7, 0, 0, 2.5, nullptr},
        {xany::FromText(xstring("steel")), 8, 0, 0, 0.0, "steel"},
        {xany::OfType(3), 3, 0, 0, 0.0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.value.Type(), c.type);
        EXPECT_EQ(c.value.AsInt32(), c.i);
        EXPECT_EQ(c.value.AsBool(), c.b);
        EXPECT_EQ(c.value.AsDouble(), c.d);
        const xstring text = XanyToXstring(c.value);
        EXPECT_EQ(text.IsNull(), c.text == nullptr);
        // A std::string cannot be compared with a null pointer, so the text is compared only where
        // one is expected.
        if (c.text != nullptr) {
            EXPECT_EQ(text.ToUtf8(), c.text);
        }
    }
}

} // namespace
