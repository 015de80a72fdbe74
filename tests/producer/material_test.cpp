// The part's physical material: the property map, the value types that are
// skipped, the extension-data answers and when the material is read.
#include "document/material.h"
#include "support/keys.h"
#include "support/pass_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Material = ZEF::MaterialExtensionData::PhysicalMaterialExtensionData2;
using ZEF::UTF16String;
using ZEF::UTF8String;
using Properties = std::map<int, double>;

// Compared with case: the same id in lower case gets no answer in the test of the type ids below.
const char* const kTypeId = "66A95D96-E267-4B3C-940D-EFC0B536759F";

// The ids of the extension data the host asks for. A pass begun without this set leaves the
// material unread.
ZEF::IdSet WithMaterial() {
    ZEF::IdSet ids;
    ids.AddWithUniquenessCheck(kTypeId);
    return ids;
}

// Reduces the properties to kind and value for comparing. The unit would be lost that way, so it
// is checked here, and a property with a unit fails the calling test.
Properties PropertiesOf(const Material& m) {
    Properties out;
    for (const auto& [kind, p] : m.Properties()) {
        EXPECT_TRUE(p.unit.empty()) << "kind " << kind;
        out[kind] = p.value;
    }
    return out;
}

class PartMaterial : public zeftest::PassFixture {};

struct ReadCase {
    const char* what;
    // Pasted as raw JSON, so a case can also give null.
    const char* material; // the model's "material" member
    // The result expected from Populate; when false, the name, the properties and the content must
    // all be empty.
    bool read;
    const char16_t* name;
    Properties properties;
};

// In the first case each value is its toolkit index plus 0.5, so the result shows where it came
// from: 3.5 under host kind 0 is index 3. The whole map is 0 to 7, 1 to 1, 3 to 0, 4 to 2, 7 to 5,
// 10 to 3 and 12 to 4. In the second case the form of the number decides: 7850 is an integer and
// skipped, 1e-3 is real and kept.
const ReadCase kReadCases[] = {
    {"every toolkit index to its host kind; index 2 and 6 have none",
     R"({"name": "STEEL", "properties": {"0": 0.5, "1": 1.5, "2": 2.5, "3": 3.5, "4": 4.5,
         "6": 6.5, "7": 7.5, "10": 10.5, "12": 12.5}})",
     true,
     u"STEEL",
     {{0, 3.5}, {1, 1.5}, {2, 4.5}, {3, 10.5}, {4, 12.5}, {5, 7.5}, {7, 0.5}}},
    {"integers, texts, booleans, no value and other types are skipped",
     R"({"name": "ABS", "properties": {"3": 7850, "1": "2e11", "4": true, "10": null,
         "12": {"type": 9}, "7": {"type": 7, "value": 3}, "0": 1e-3}})",
     true,
     u"ABS",
     {{5, 3.0}, {7, 0.001}}},
    {"full double precision",
     R"({"name": "X", "properties": {"3": 0.30000000000000004}})",
     true,
     u"X",
     {{0, 0.30000000000000004}}},
    {"a name and no properties", R"({"name": "BARE"})", true, u"BARE", {}},
    {"a name with only its narrow form", R"({"name": {"narrow": "NARROW"}})", true, u"NARROW", {}},
    {"an empty name: nothing", R"({"name": "", "properties": {"3": 1.0}})", false, u"", {}},
    {"a name with two empty forms: nothing",
     R"({"name": {}, "properties": {"3": 1.0}})",
     false,
     u"",
     {}},
    {"no name: nothing", R"({"properties": {"3": 1.0}})", false, u"", {}},
    {"no material: nothing", "null", false, u"", {}},
};

TEST_F(PartMaterial, ReadsTheNameAndTheRealPropertiesByTheMap) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.what);
        Begin(std::string(R"({"material": )") + c.material + "}", nullptr, WithMaterial());
        const xrchandle<KWModel> model = Model();
        ZEF::PROEPartMaterial material;
        EXPECT_EQ(material.Populate(model), c.read);
        EXPECT_EQ(material.MaterialData().MaterialName(), UTF16String(c.name));
        EXPECT_EQ(PropertiesOf(material.MaterialData()), c.properties);
        // The content is filled exactly when the material was read, and callers can tell the two
        // apart by it.
        EXPECT_EQ(material.Content().IsEmpty(), !c.read);
        if (c.read) {
            // Parses the content back into a second object. The doubles are compared exactly, so
            // 0.30000000000000004 must come back with every digit; 0.3 would fail.
            Material back;
            ASSERT_TRUE(Material::FromContent(material.Content(), back));
            EXPECT_EQ(back.MaterialName(), UTF16String(c.name));
            EXPECT_EQ(PropertiesOf(back), c.properties);
        }
        // Closes the pass so that the next case can begin its own.
        End();
    }
}

TEST_F(PartMaterial, TheModelsMaterialIsNotAskedForUnlessTheHostWantsIt) {
    const char* const json = R"({"material": {"name": "STEEL", "properties": {"3": 7.85}}})";
    {
        // No set of wanted ids is passed, so the host has not asked for the material.
        Begin(json);
        const xrchandle<KWModel> model = Model();
        // Serves as a tripwire: any query for the material would throw, so a quiet return means
        // that none was made.
        gstub::FailWithKernelError("ModelMaterial", 10059);
        ZEF::PROEPartMaterial material;
        EXPECT_FALSE(material.Populate(model)); // the fault would have fired
        EXPECT_TRUE(material.Content().IsEmpty());
        gstub::ClearFaults();
        End();
    }
    // The counterpart with the id wanted. It proves that the tripwire works, without which the
    // first half would show nothing.
    Begin(json, nullptr, WithMaterial());
    const xrchandle<KWModel> model = Model();
    gstub::FailWithKernelError("ModelMaterial", 10059);
    ZEF::PROEPartMaterial material;
    ExpectKernelError([&] { material.Populate(model); }, 10059);
}

TEST_F(PartMaterial, AToolkitErrorWhilePropertiesAreReadPassesOutAndKeepsNothing) {
    Begin(R"({"material": {"name": "STEEL", "properties": {"3": 7.85}}})", nullptr, WithMaterial());
    const xrchandle<KWModel> model = Model();
    gstub::FailWithKernelError("MaterialPropertyQuery", 10062, 2);
    ZEF::PROEPartMaterial material;
    ExpectKernelError([&] { material.Populate(model); }, 10062);
    // The error came after the material had been found, yet no partial content may remain for a
    // later answer.
    EXPECT_TRUE(material.Content().IsEmpty());
}

TEST_F(PartMaterial, AnswersOnlyForItsTypeIdWithAModelAndContent) {
    Begin(R"({"material": {"name": "STEEL", "properties": {"3": 7.85, "1": 2.1e11}}})", nullptr,
          WithMaterial());
    const xrchandle<KWModel> model = Model();
    ZEF::PROEPartMaterial read;
    ASSERT_TRUE(read.Populate(model));
    // Not populated, so its content is empty and it must refuse even its own type id.
    const ZEF::PROEPartMaterial unread;

    struct Case {
        const char* what;
        const ZEF::PROEPartMaterial* material;
        const char* typeId;
        bool hasModel;
        bool answers;
    };
    // Each refusing case differs from the first in one point only; the other type id differs just
    // in its last digit, E for F.
    const Case cases[] = {
        {"the material's type id", &read, kTypeId, true, true},
        {"another type id", &read, "66A95D96-E267-4B3C-940D-EFC0B536759E", true, false},
        {"the type id in lower case", &read, "66a95d96-e267-4b3c-940d-efc0b536759f", true, false},
        {"no model", &read, kTypeId, false, false},
        {"nothing read", &unread, kTypeId, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both outputs start with a marker, so a refusal that still writes to them is noticed.
        ZEF::ExtensionDataContent content(UTF8String("untouched"));
        UTF8String key = "untouched";
        // The data and its key must agree on whether there is an answer, so both calls are held to
        // the same expectation.
        EXPECT_EQ(c.material->ExtensionDataByTypeId(c.typeId, c.hasModel, content) ==
                      ZEF::kSpecified,
                  c.answers);
        EXPECT_EQ(c.material->ExtensionDataChangeKeyByTypeId(
                      c.typeId, c.hasModel, ZEF::kSnapshotVersionCurrent, key) == ZEF::kSpecified,
                  c.answers);
        if (c.answers) {
            EXPECT_EQ(content.Data(), read.Content().Data());
            // With an answer the key only has to be written; what it depends on is tested below.
            EXPECT_NE(key, "untouched");
        } else {
            EXPECT_EQ(content.Data(), "untouched");
            EXPECT_EQ(key, "untouched");
        }
    }
}

TEST_F(PartMaterial, TheKeyFollowsTheNameAndEveryProperty) {
    // Unhashed keys are compared by their full text, so a difference cannot be hidden by a hash.
    zeftest::UnhashedKeys unhashed;
    const auto keyOf = [](const Material& m) {
        UTF8String key;
        m.ChangeKey(key, ZEF::kSnapshotVersionCurrent);
        return key;
    };
    Material base;
    base.SetMaterialName(u"STEEL");
    base.SetMaterialProperty(ZEF::MaterialExtensionData::kMaterialProperty0, {7.85, u""});
    // Copied once base has its name and property, so that each copy differs from it in exactly one
    // change.
    Material renamed = base, revalued = base, added = base, unit = base;
    renamed.SetMaterialName(u"IRON");
    revalued.SetMaterialProperty(ZEF::MaterialExtensionData::kMaterialProperty0, {7.86, u""});
    added.SetMaterialProperty(ZEF::MaterialExtensionData::kMaterialProperty7, {1.0, u""});
    // The value stays 7.85, so the unit alone must change the key.
    unit.SetMaterialProperty(ZEF::MaterialExtensionData::kMaterialProperty0, {7.85, u"g/cm3"});
    for (const Material* changed : {&renamed, &revalued, &added, &unit})
        EXPECT_NE(keyOf(*changed), keyOf(base));
    // A copy gives the same key, which shows that the differences above come from the data and not
    // from the object.
    EXPECT_EQ(keyOf(base), keyOf(Material(base)));
}

} // namespace
