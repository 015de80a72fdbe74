// Toolkit strings, unit maps, scale, and versioned file names.
#include "producer/units_strings.h"
#include "producer/versioned_names.h"
#include "support/model_dir.h"
#include "support/stand_in.h"

#include <gtest/gtest.h>

namespace {

using ZEF::UTF16String;
using ZEF::UTF8String;
namespace U = ZEF::PROEUtil;

// A wide form that is not empty wins over a differing narrow one; otherwise the narrow form is
// read as UTF-8. The bytes C3 A4 thus become the single character U+00E4.
TEST(ToolkitStrings, WideFirstThenNarrow) {
    EXPECT_EQ(U::XStringToUTF16(xstring(u"wide")), u"wide");
    EXPECT_EQ(U::XStringToUTF16(xstring::FromForms("narrow", u"wide")), u"wide");
    EXPECT_EQ(U::XStringToUTF16(xstring::FromForms("n\xC3\xA4rrow", u"")), u"n\u00E4rrow");
    EXPECT_EQ(U::XStringToUTF16(xstring::FromForms("", u"")), u"");
    EXPECT_EQ(U::XStringToUTF16(xstring()), u"");
    // Malformed narrow text is converted, not trusted.
    EXPECT_EQ(U::XStringToUTF16(xstring::FromForms("a\xFF", u"")), (UTF16String{u'a', 0xFFFD}));
}

// Retrieves models through a real session call path: each is written as a file, opened and
// retrieved by name.
class Units : public zeftest::StandInTest {
protected:
    xrchandle<KWModel> Model(const std::string& json) {
        const std::string path =
            dir_.WriteModel("m" + std::to_string(n_++) + ".prt", "#UGC:2 PART", json);
        // `n_` has already moved on when the path was built, hence the `n_ - 1` below: the first
        // call writes m0.prt and retrieves "m0". A new name per call keeps the session from
        // holding two models under one.
        auto session = KGetSession();
        auto file = session->OpenModelFile(xstring(path));
        const std::string base = "m" + std::to_string(n_ - 1);
        auto model = session->RetrievePart(file, xstring(base));
        file->Close();
        return model;
    }
    // The session must be emptied first, because the base class's TearDown does the check.
    void TearDown() override {
        // The session keeps what it retrieved; hand it back before the check.
        for (const auto& name : gstub::SessionModels())
            KGetSession()->EraseModelByName(xstring(name)).release();
        StandInTest::TearDown();
    }
    zeftest::ModelDir dir_;
    int n_ = 0;
};

TEST_F(Units, LengthAndMassMapsKeepNoReference) {
    // Indexed by the toolkit's unit code. Codes without a counterpart give 0, and mass codes 2 and
    // 5 share the value 39.
    const std::int32_t length[] = {15, 14, 13, 33, 11, 28, 31, 0, 0};
    const std::int32_t mass[] = {37, 38, 39, 41, 40, 39, 0, 0, 0};
    for (std::uint32_t code = 0; code < 9; ++code) {
        const std::string json = R"({"lengthUnit":)" + std::to_string(code) + R"(,"massUnit":)" +
                                 std::to_string(code) + "}";
        xrchandle<KWModel> model = Model(json);
        ASSERT_TRUE(model) << code;
        // Counted while `model` is already held, so any difference afterwards comes from the two
        // queries.
        const std::int32_t references = gstub::RefCount(model.get());
        EXPECT_EQ(U::LengthUnitOfModel(model), length[code]) << code;
        EXPECT_EQ(U::MassUnitOfModel(model), mass[code]) << code;
        EXPECT_EQ(gstub::RefCount(model.get()), references) << "queries keep no reference";
    }
    xrchandle<KWModel> none;
    EXPECT_EQ(U::LengthUnitOfModel(none), 0);
    EXPECT_EQ(U::MassUnitOfModel(none), 0);
}

// 0.0254 times 100 is 2.54. An empty handle gives 1.0, which leaves lengths as they are.
TEST_F(Units, ScaleFactorIsHundredTimesTheUnitFactor) {
    const xrchandle<KWModel> inch = Model(R"({"unitFactor":0.0254})");
    EXPECT_DOUBLE_EQ(U::ModelScaleFactor(inch), 2.54);
    EXPECT_TRUE(inch); // kept
    EXPECT_EQ(U::ModelScaleFactor(xrchandle<KWModel>()), 1.0);
}

TEST(IdSets, EmptyIdsAreNotAdded) {
    ZEF::IdSet set;
    U::AddIdIfNotEmpty(set, "");
    U::AddIdIfNotEmpty(set, "style");
    U::AddIdIfNotEmpty(set, "style");
    // Of three calls one entry remains: the empty id is skipped and the repeated one is not added
    // again.
    EXPECT_EQ(set.Size(), 1u);
}

// A version is empty text or digits that do not begin with 0. The text alone decides, not the
// value: 2147483648 is past a signed 32-bit int and still passes.
TEST(VersionNames, VersionNumbers) {
    for (const char* yes : {"", "3", "12", "2147483648"})
        EXPECT_TRUE(U::IsVersionNumber(yes)) << yes;
    for (const char* no : {"03", "0", "1a", "prt", "-1", " 1"})
        EXPECT_FALSE(U::IsVersionNumber(no)) << no;
}

struct SplitCase {
    const char16_t* path;
    const char16_t* folder;
    const char16_t* name;
};

TEST(VersionNames, SplitComponentPath) {
    // Only a last suffix that is a version is cut off, so "prt" and "03" stay in the name. The
    // folder ends in "/" even when the path used backslashes.
    const SplitCase cases[] = {
        {u"/m/bracket.prt.3", u"/m/", u"bracket.prt"},
        {u"/m/bracket.prt", u"/m/", u"bracket.prt"},
        {u"/m/bracket.prt.03", u"/m/", u"bracket.prt.03"},
        {u"C:\\m\\bracket.prt.12", u"C:\\m/", u"bracket.prt"},
        {u"/m/name.", u"/m/", u"name"}, // an empty suffix counts as a version
        {u"/m/noext", u"/m/", u"noext"},
        {u"bracket.prt.2", u"", u"bracket.prt"}, // no folder: none, not the root
    };
    for (const auto& c : cases) {
        // Filled beforehand so that an output left unwritten shows, above all the folder that
        // should come back empty.
        UTF16String folder = u"junk", name = u"junk";
        U::SplitComponentPath(c.path, folder, name);
        EXPECT_EQ(folder, c.folder) << UTF8String(UTF16String(c.path));
        EXPECT_EQ(name, c.name) << UTF8String(UTF16String(c.path));
    }
}

// 0 means no version, which cannot be mistaken for a real one, as "0" is not a version number.
TEST(VersionNames, FileNameVersion) {
    EXPECT_EQ(U::FileNameVersion(u"bracket.prt.10"), 10);
    EXPECT_EQ(U::FileNameVersion(u"bracket.prt"), 0);
    EXPECT_EQ(U::FileNameVersion(u"top.asm"), 0);
    EXPECT_EQ(U::FileNameVersion(u"bracket.prt.07"), 0);
    EXPECT_EQ(U::FileNameVersion(u"bracket.prt.bak"), 0);
    EXPECT_EQ(U::FileNameVersion(u"bracket.prt.99999999999"), 0); // beyond 32 bits
}

TEST(VersionNames, FindLatestVersionFile) {
    const zeftest::ModelDir dir;
    const UTF16String folder = UTF16String::FromUTF8(dir.Path());
    const auto base = [&](const char* name) { return folder + u"/" + UTF16String::FromUTF8(name); };

    // When nothing matches, the path that was asked for comes back unchanged.
    EXPECT_EQ(U::FindLatestVersionFile(base("bracket.prt")), base("bracket.prt")); // empty folder
    dir.Write("bracket.prt", "x");
    EXPECT_EQ(U::FindLatestVersionFile(base("bracket.prt")), base("bracket.prt"));
    for (const char* n :
         {"bracket.prt.1", "bracket.prt.2", "bracket.prt.10", "bracket.prt.07", "bracket.prt.bak",
          "bracket.prt_old.70", "bracket.prtx.12", "bracket.prt.99999999999"})
        dir.Write(n, "x");
    // Versions compare as numbers, so 10 beats 2. The higher 70 and 12 belong to other base names,
    // and 07, bak and the number too large for 32 bits are no versions.
    EXPECT_EQ(U::FindLatestVersionFile(base("bracket.prt")), base("bracket.prt.10"));
    // The name is matched without regard to case and answered as on disk.
    dir.Write("Gear.PRT.4", "x");
    EXPECT_EQ(U::FindLatestVersionFile(base("gear.prt")), base("Gear.PRT.4"));
    // Without a numbered version, the plain file as spelt on disk; the exact
    // spelling when it is there.
    dir.Write("Nut.Prt", "x");
    EXPECT_EQ(U::FindLatestVersionFile(base("nut.prt")), base("Nut.Prt"));
    dir.Write("pin.prt", "x");
    dir.Write("PIN.PRT", "x");
    // Both files match when case is ignored, and the one spelt as asked is preferred.
    EXPECT_EQ(U::FindLatestVersionFile(base("pin.prt")), base("pin.prt"));
    // A folder that does not exist is no error either.
    EXPECT_EQ(U::FindLatestVersionFile(base("missing/x.prt")), base("missing/x.prt"));
}

} // namespace
