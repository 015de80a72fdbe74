// Style ids, the style object, the colour look-ups and the registration of
// one style object per id, under the classic locale and one with a decimal
// comma.
#include "document/style.h"
#include "support/keys.h"
#include "support/pass_fixture.h"
#include "zef/util.h"
#include "zef_proe/producer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>

namespace {

using ZEF::UTF16String;
using ZEF::UTF8String;

class Styles : public zeftest::PassFixture {
protected:
    // The locale belongs to the whole process. Resetting it here also covers tests that stop early
    // at a failed assertion, and it happens before the base tear-down runs.
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        PassFixture::TearDown();
    }
    // A pass on a part whose curve items carry the given colour attributes,
    // one item each.
    void Begin(const std::string& curveItems, const std::string& modelAttributes = "{}") {
        // A failed assertion in here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(PassFixture::Begin(R"({"curveItems": )" + curveItems + R"(, "attributes": )" +
                                       modelAttributes + "}"));
        ASSERT_TRUE(Model());
    }
    // The index counts from 0 while the ids in kColours count from 1, so Item(0) is the item with
    // id 1 and Item(4) the one with id 5.
    xrchandle<KItem> Item(std::int32_t i) {
        return xrchandle_cast<KItem>(Model()->ModelCurveList()->GetItem(i));
    }
    xrchandle<KColorAttribute> Color(std::int32_t i) {
        return ZEF::PROEUtil::FindColorAttribute(Item(i));
    }
    // The start text shows whether MakeStyleId wrote at all; for a null attribute it must stay.
    static UTF8String StyleId(const xrchandle<KColorAttribute>& attribute) {
        UTF8String id = "untouched";
        ZEF::PROEUtil::MakeStyleId(attribute, id);
        return id;
    }
};

// Items 1 and 5 are equal in every value and must share a style. Item 2 has its colour behind a
// name attribute, item 3 has only a highlight, item 4 has neither colour but values out of range,
// and items 6 and 7 have no colour attribute.
const char* const kColours = R"json([
  {"id": 1, "attributes": {"1": [{"type": "color", "color": [1, 0.5, 0], "highlight": [0.25, 0.25, 0.25],
      "ambient": 0.1, "diffuse": 0, "specular": 0.3, "shininess": 0.4, "transparency": 0.25,
      "extraScalar": 2, "extraInteger": 7}]}},
  {"id": 2, "attributes": {"1": [{"type": "name"}, {"type": "color", "color": [1, 0.5, 0]}]}},
  {"id": 3, "attributes": {"1": [{"type": "color", "highlight": [1, 1, 1]}]}},
  {"id": 4, "attributes": {"1": [{"type": "color", "transparency": 1.5, "diffuse": -1}]}},
  {"id": 5, "attributes": {"1": [{"type": "color", "color": [1, 0.5, 0], "highlight": [0.25, 0.25, 0.25],
      "ambient": 0.1, "diffuse": 0, "specular": 0.3, "shininess": 0.4, "transparency": 0.25,
      "extraScalar": 2, "extraInteger": 7}]}},
  {"id": 6, "attributes": {"4": [{"type": "name", "text": "N"}]}},
  {"id": 7}
])json";

TEST_F(Styles, IdsHoldSixDecimalsOfEveryValueInTheClassicLocale) {
    Begin(kColours);
    // The order is colour, highlight, ambient, diffuse, specular, shininess, transparency, extra
    // scalar and extra integer. That makes 3 + 3 + 7 = 13 texts, and the integer 7 is written with
    // six decimals like the rest.
    const std::string full =
        "1.000000|0.500000|0.000000|0.250000|0.250000|0.250000|0.100000|0.000000|0.300000|"
        "0.400000|0.250000|2.000000|7.000000";
    struct Case {
        std::int32_t item;
        std::size_t texts; // 13 with both colours, 10 with one, 7 with none
    };
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr)
            << "the locale is missing (scripts/test generates de_DE.UTF-8)";
        EXPECT_EQ(StyleId(Color(0)), full);
        // An absent colour drops its three texts instead of leaving blanks: items 1 and 2 each
        // have one colour, so 3 + 7 = 10, and item 3 has none, so 7.
        for (const Case c : {Case{0, 13}, Case{1, 10}, Case{2, 10}, Case{3, 7}}) {
            const std::string id = StyleId(Color(c.item));
            EXPECT_EQ(std::count(id.begin(), id.end(), '|') + 1, static_cast<long>(c.texts)) << id;
            // A number written under the German locale would read 1,000000, and the same colour
            // would then get a second id.
            EXPECT_EQ(id.find(','), std::string::npos) << id;
        }
        // The process's own formatting is left as it was.
        EXPECT_EQ(ZEF::StringUtil::FromDouble(0.5, "%.1f"),
                  std::string(locale) == "C" ? u"0.5" : u"0,5");
    }
    EXPECT_EQ(StyleId({}), "untouched");
    EXPECT_EQ(StyleId(Color(0)), StyleId(Color(4))); // equal values, one id
    EXPECT_FALSE(Color(5));                          // a name attribute only
    EXPECT_FALSE(Color(6));                          // no colour list
    EXPECT_FALSE(ZEF::PROEUtil::FindColorAttribute({}));
}

TEST_F(Styles, TheSameColourIsOneStyleObjectRegisteredOnceInEveryLocale) {
    Begin(kColours);
    ZEF::ObjectCollector& collector = Collector();
    // The collector already holds the objects of the pass, so the check further down counts from
    // here.
    const std::size_t before = collector.Count();
    ZEF::IdSet own;
    const UTF8String first = ZEF::PROEUtil::RegisterStyle(Color(0), &own);
    ASSERT_NE(first, "");
    // The switch falls between two registrations of equal values, so an id that followed the
    // locale would show up as a second style.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    EXPECT_EQ(ZEF::PROEUtil::RegisterStyle(Color(4), &own), first);
    // The caller's own set is optional; the style is still found under the same id.
    EXPECT_EQ(ZEF::PROEUtil::RegisterStyle(Color(0), nullptr), first);
    const UTF8String other = ZEF::PROEUtil::RegisterStyle(Color(2), &own);
    EXPECT_NE(other, first);

    // Four registrations but only two different colours, hence two new objects.
    EXPECT_EQ(collector.Count(), before + 2);
    EXPECT_NE(dynamic_cast<ZEF::IRenderStyle*>(collector.QueryObject(first)), nullptr);
    // The set lists each id once, in the order of first registration, although the first id was
    // registered twice with this set.
    EXPECT_EQ(std::vector<std::string>(own.begin(), own.end()),
              (std::vector<std::string>{first, other}));
    const ZEF::IdSet& pass = Pass().StyleIds();
    EXPECT_EQ(std::vector<std::string>(pass.begin(), pass.end()),
              (std::vector<std::string>{first, other}));
    // The root file lists the pass's styles.
    const ZEF::IFile* root =
        dynamic_cast<const ZEF::IFile*>(producer_->Load(producer_->RootObjectId().Id()));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->StyleSet(), pass);
    EXPECT_EQ(ZEF::PROEUtil::RegisterStyle({}, &own), "");
}

TEST_F(Styles, StyleAnswersItsValuesAndPlaceholdersInItsKey) {
    Begin(kColours);
    // An expected value is compared only when the style says that it is specified.
    struct Case {
        std::int32_t item;
        ZEF::IsValueSpecifiedEnum opacitySpecified;
        double opacity;
        ZEF::IsValueSpecifiedEnum diffuseSpecified;
        double diffuse;
    };
    // Item 0 has transparency 0.25, so its opacity is 1 - 0.25 = 0.75, and its diffuse factor of 0
    // still counts as specified. Item 3 has transparency 1.5 and diffuse -1, and both must be
    // answered as not specified.
    const Case cases[] = {{0, ZEF::kSpecified, 0.75, ZEF::kSpecified, 0.0},
                          {3, ZEF::kNotSpecified, 0.0, ZEF::kNotSpecified, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        xrchandle<KColorAttribute> attribute = Color(c.item);
        // A raw pointer reads the reference count without adding a reference itself.
        KColorAttribute* raw = attribute.get();
        const std::int32_t references = gstub::RefCount(raw);
        const ZEF::PROEStyle style("s", attribute);
        EXPECT_EQ(gstub::RefCount(raw), references); // the style keeps no handle
        double value = -7.0;
        EXPECT_EQ(style.Opacity(value), c.opacitySpecified);
        if (c.opacitySpecified == ZEF::kSpecified) {
            EXPECT_DOUBLE_EQ(value, c.opacity);
        }
        // A diffuse factor of 0 is a real answer, so the variable is set to a value that could not
        // pass for one.
        value = -7.0;
        EXPECT_EQ(style.DiffuseFactor(value), c.diffuseSpecified);
        if (c.diffuseSpecified == ZEF::kSpecified) {
            EXPECT_EQ(value, c.diffuse);
        }
    }
    xrchandle<KColorAttribute> attribute = Color(0);
    const ZEF::PROEStyle style("s", attribute);
    EXPECT_EQ(style.Name(), u"");
    ZEF::Color colour;
    // The toolkit's highlight is answered as the specular colour and its main colour as the
    // diffuse one.
    EXPECT_EQ(style.SpecularColor(colour), ZEF::kSpecified);
    EXPECT_EQ(colour, ZEF::Color(0.25, 0.25, 0.25));
    EXPECT_EQ(style.DiffuseColor(colour), ZEF::kSpecified);
    EXPECT_EQ(colour, ZEF::Color(1, 0.5, 0));
    UTF16String texture;
    EXPECT_EQ(style.DiffuseTexture(texture), ZEF::kNotSpecified);

    const zeftest::UnhashedKeys unhashed;
    UTF8String key;
    EXPECT_EQ(style.ChangeKey(ZEF::kSnapshotVersion2, key), ZEF::kSpecified);
    EXPECT_EQ(zeftest::Labels(key), "Label,Style,ExtensionData");
    // A tilde marks a value that is not specified, so the diffuse factor shows as 0 and not as a
    // tilde. The opacity appears as 0.75, not as the stored transparency. The extra scalar 2 and
    // extra integer 7 are part of the style id but do not appear in this section.
    EXPECT_EQ(zeftest::Section(key, "Style"),
              " 1 0.5 0 ~ 0 ~ ~ 0.1 ~ ~ ~ 0.25 0.25 0.25 ~ 0.3 0.4 ~ ~ ~ ~ 0.75 ~ ~ ~ ~ ~ ~ ~");
}

TEST_F(Styles, ModelColourIsTheFirstTargetedAtTheModel) {
    struct Case {
        const char* attributes;
        bool found;
        double red;
    };
    // Case one skips the attribute without a target and takes kind 2, red 0.2. Case two skips kind
    // 1 aimed at item 5 and then kind 3, and takes kind 1 without an item, red 0.3. The last case
    // has a null entry and an untargeted colour, so nothing is found.
    const Case cases[] = {
        {R"([{"type": "color", "color": [0.1, 0, 0]},
             {"type": "color", "target": {"kind": 2}, "color": [0.2, 0, 0]}])",
         true, 0.2},
        {R"([{"type": "color", "target": {"kind": 1, "item": 5}},
             {"type": "color", "target": {"kind": 3}},
             {"type": "color", "target": {"kind": 1}, "color": [0.3, 0, 0]}])",
         true, 0.3},
        // The first attribute aimed at the model decides, even when it is no colour.
        {R"([{"type": "other", "target": {"kind": 1}},
             {"type": "color", "target": {"kind": 1}, "color": [0.4, 0, 0]}])",
         false, 0},
        {R"([null, {"type": "color"}])", false, 0},
    };
    // Gives each case a file name of its own, m1.prt, m2.prt and so on, so no case retrieves the
    // model of another.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        const std::string path =
            dir_.WriteModel("m" + std::to_string(++n) + ".prt", "#UGC:2 PART",
                            std::string(R"({"attributes": {"1": )") + c.attributes + "}}");
        xrchandle<KWSession> work = xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
        xrchandle<KWModel> model = work->RetrieveModel(path, false, {}, {}, {});
        ASSERT_TRUE(model);
        KGetSession()->EraseModelByName(model->Name()).release();
        // Taken just before the query. The colour handle is still alive at the comparison, so
        // neither the query nor its result may hold the model.
        const std::int32_t references = gstub::RefCount(model.get());
        const xrchandle<KColorAttribute> colour = ZEF::PROEUtil::FindColorAttributeOfModel(model);
        EXPECT_EQ(gstub::RefCount(model.get()), references); // a query keeps no reference
        EXPECT_EQ(bool(colour), c.found);
        if (colour) {
            EXPECT_EQ(colour->ColorAttrColor()->Red(), c.red);
        }
    }
    xrchandle<KWModel> none;
    EXPECT_FALSE(ZEF::PROEUtil::FindColorAttributeOfModel(none));
}

TEST_F(Styles, ToolkitErrorMakingAnIdPassesOutAndRestoresTheLocale) {
    Begin(kColours);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    // Fetched before the fault is armed, so that the error strikes inside RegisterStyle.
    const xrchandle<KColorAttribute> attribute = Color(0);
    const std::size_t before = Collector().Count();
    // Shininess is one of the values that make up the id, so the error comes while the id is being
    // made and before there is anything to register.
    gstub::FailWithKernelError("ColorAttrShininess", 10500);
    bool thrown = false;
    try {
        ZEF::PROEUtil::RegisterStyle(attribute, nullptr);
    } catch (xthrowable* error) {
        // Adopting takes over the thrown reference, so the error is released when the handle
        // leaves the block.
        const xrchandle<xthrowable> held = xrchandle<xthrowable>::adopt(error);
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    // The comma shows that the German locale is in force again; a classic locale left behind by
    // the error would give 0.5.
    EXPECT_EQ(ZEF::StringUtil::FromDouble(0.5, "%.1f"), u"0,5");
    // The failed call must leave no trace: no object in the collector and no id in the pass's set.
    EXPECT_EQ(Collector().Count(), before);
    EXPECT_TRUE(Pass().StyleIds().IsEmpty());
}

} // namespace
