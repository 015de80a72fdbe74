// File properties from a model's parameters, the version text, and the
// query result.
#include "document/file_properties.h"
#include "producer/probe.h"
#include "producer/producer_impl.h"
#include "producer/query_result.h"
#include "support/model_dir.h"
#include "support/stand_in.h"
#include "zef_proe/producer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ZEF::CustomProperty;
using ZEF::UTF16String;
using ZEF::UTF8String;

class FileProperties : public zeftest::StandInTest {
protected:
    // Writes the JSON as a part file and loads it through the session. A function that returns a
    // value cannot use ASSERT, so a refusal is recorded with its reason and the empty handle is
    // still returned.
    xrchandle<KWModel> Retrieve(const std::string& name, const std::string& json) {
        const std::string path = dir_.WriteModel(name, "#UGC:2 PART", json);
        xrchandle<KWSession> work = xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
        xrchandle<KWModel> model = work->RetrieveModel(path, false, {}, {}, {});
        EXPECT_TRUE(model) << gstub::LastRefusal();
        return model;
    }
    // The session drops the model by name, and the name is read through the handle, so the handle
    // has to be let go last.
    static void Erase(xrchandle<KWModel>& model) {
        KGetSession()->EraseModelByName(model->Name()).release();
        model.release();
    }
    zeftest::ModelDir dir_;
};

// Of the fifteen list entries the first four become properties, in list order. The others are
// dropped: category 3, three reserved names, an empty and a null name, an empty text, a null
// value, a value of type 9, an entry of another type and a null entry.
TEST_F(FileProperties, ParametersBecomeCustomPropertiesOfFourTypes) {
    xrchandle<KWModel> model = Retrieve("p.prt", R"json({"massUnit": 1, "attributes": {"2": [
        {"name": "COUNT", "category": 1, "value": 3},
        {"name": "MACHINED", "category": 2, "value": true},
        {"name": "WEIGHT", "category": null, "value": 0.25},
        {"name": {"wide": "MATERIAL"}, "value": "steel"},
        {"name": "INTERNAL", "category": 3, "value": 1},
        {"name": "PTC_COMMON_NAME", "value": "x"},
        {"name": "Pro/E Layer Compatibility", "value": "x"},
        {"name": "PTC_VAL_IMP_PART_STATUS", "value": "x"},
        {"name": "", "value": 1},
        {"name": null, "value": 1},
        {"name": "BLANK", "value": ""},
        {"name": "NOTHING", "value": null},
        {"name": "ODD", "value": {"type": 9}},
        {"type": "other"},
        null
    ]}})json");
    ZEF::PROEFileProperties properties("");
    properties.Initialize(model);

    struct Expected {
        const char16_t* name;
        CustomProperty::CustomPropertyTypeEnum type;
    };
    // Categories 1 and 2 give integer and bool. WEIGHT and MATERIAL carry no category number, and
    // come out as real and text like their values.
    const Expected expected[] = {{u"COUNT", CustomProperty::kInteger},
                                 {u"MACHINED", CustomProperty::kBool},
                                 {u"WEIGHT", CustomProperty::kReal},
                                 {u"MATERIAL", CustomProperty::kText}};
    // Fatal on a mismatch, since the loop and the value checks below rely on these four positions.
    ASSERT_EQ(properties.CustomPropertyCount(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        CustomProperty p;
        ASSERT_TRUE(properties.CustomPropertyAt(i, p));
        EXPECT_EQ(p.Name(), expected[i].name);
        EXPECT_EQ(p.Type(), expected[i].type);
    }
    CustomProperty p;
    properties.CustomPropertyAt(0, p);
    EXPECT_EQ(p.IntegerValue(), 3);
    properties.CustomPropertyAt(1, p);
    EXPECT_TRUE(p.BoolValue());
    properties.CustomPropertyAt(2, p);
    EXPECT_EQ(p.RealValue(), 0.25);
    properties.CustomPropertyAt(3, p);
    EXPECT_EQ(p.TextValue(), u"steel");
    // Index 4 is one past the last property and is refused.
    EXPECT_FALSE(properties.CustomPropertyAt(std::size(expected), p));

    ZEF::UnitTypeEnum unit = ZEF::kUnitUnknown;
    EXPECT_EQ(properties.MassUnit(unit), ZEF::kSpecified);
    EXPECT_EQ(unit, 38); // mass unit code 1
    ZEF::ViewData view;
    EXPECT_TRUE(properties.ViewData(view));
    // Starting at 9 shows that UpVector writes all three components, the zeros included.
    double x = 9, y = 9, z = 9;
    view.UpVector(x, y, z);
    EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({0.0, 1.0, 0.0}));
    Erase(model);
}

// Empty properties are a valid result, whether the model is null, has no attributes or has an
// empty list.
TEST_F(FileProperties, NoModelOrNoParametersGiveEmptyProperties) {
    ZEF::PROEFileProperties none("");
    none.Initialize(xrchandle<KWModel>());
    // The start value 99 shows that MassUnit overwrites it: without a model the answer is still
    // "specified", but the unit is unknown.
    ZEF::UnitTypeEnum unit = static_cast<ZEF::UnitTypeEnum>(99);
    EXPECT_EQ(none.MassUnit(unit), ZEF::kSpecified);
    EXPECT_EQ(unit, ZEF::kUnitUnknown);
    EXPECT_EQ(none.CustomPropertyCount(), 0u);

    int n = 0;
    for (const char* json : {R"({})", R"({"attributes": {"2": []}})"}) {
        xrchandle<KWModel> model = Retrieve("e" + std::to_string(++n) + ".prt", json);
        ZEF::PROEFileProperties properties("");
        properties.Initialize(model);
        EXPECT_EQ(properties.CustomPropertyCount(), 0u) << json;
        Erase(model);
    }
}

// Initialize does not swallow toolkit errors. The part has one parameter, so that the calls on a
// single entry, Category and Value, are reached as well as those on the list.
TEST_F(FileProperties, ToolkitErrorsReadingParametersPassToTheCaller) {
    for (const char* op : {"AttributeList", "GetCount", "Category", "Value", "MassUnitCode"}) {
        SCOPED_TRACE(op);
        gstub::ClearFaults();
        xrchandle<KWModel> model = Retrieve(
            std::string(op) + ".prt", R"({"attributes": {"2": [{"name": "A", "value": 1}]}})");
        // Set after Retrieve, so the fault meets Initialize and not the loading of the model.
        gstub::FailWithKernelError(op, 10500);
        ZEF::PROEFileProperties properties("");
        bool thrown = false;
        try {
            properties.Initialize(model);
        } catch (xthrowable* error) {
            // The handle takes over the thrown reference and gives it back at the end of the
            // handler.
            const xrchandle<xthrowable> held = xrchandle<xthrowable>::adopt(error);
            thrown = true;
        }
        EXPECT_TRUE(thrown);
        // Cleared before Erase, so that the clean-up calls run without a pending fault.
        gstub::ClearFaults();
        Erase(model);
    }
}

// One row for ExtractVersionText: the flag selects the cut at "(" when true and at "by" when
// false.
struct VersionCase {
    const char* header; // of the producer's own file
    const char* text;
    bool byParenthesis;
    const char* out;
};

// In "#abcd by x" the "by" also starts at index 6, and 6 - 2 leaves the 4 characters "abcd" even
// for a part. In "#a(bcdef" the "(" is at index 2, too early to leave any text, so the output is
// not touched.
TEST_F(FileProperties, VersionTextDependsOnTheProducersFileKind) {
    // "(" at index 6: 4 characters from index 1 for neutral and ".g" files,
    // 3 for parts, assemblies and instances.
    const VersionCase cases[] = {
        {"#UGC:2 NEUTRAL", "#abcde(x)", true, "abcd"},
        {"#UGC:2 PART", "#abcde(x)", true, "abc"},
        {"#UGC:2 ASSEMBLY", "#abcde(x)", true, "abc"},
        {"#UGC:2 INST_PART", "#abcde(x)", true, "abc"},
        {"#UGC:2 PART", "#abcd by x", false, "abcd"}, // "by" is always minus 2
        {"#UGC:2 PART", "#a(bcdef", true, "unchanged"},
        {"#UGC:2 PART", "#abcdef", true, "unchanged"},
        {"#UGC:2 PART", "", true, "unchanged"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.header) + " " + c.text);
        // The model body is empty because the header line alone sets the file kind. Numbered names
        // keep the cases in separate files.
        const std::string file = dir_.WriteModel("v" + std::to_string(++n) + ".x", c.header, "{}");
        ZEF::PROEProducerOptions options;
        ZEF::PROEProducer producer(UTF16String::FromUTF8(file), &options);
        producer.QueryFile(); // publishes the producer with its probed kind
        // A start value that none of the cuts produces, so an untouched output can be recognised.
        UTF8String out = "unchanged";
        // No producer is passed in: the file kind comes from the one published above, so QueryFile
        // has to run first and the producer has to be alive here.
        ZEF::PROEUtil::ExtractVersionText(c.text, out, c.byParenthesis);
        EXPECT_EQ(out, c.out);
    }
    // The originating system is the text cut at "(", specified when not empty.
    ZEF::PROEFileProperties named("#Wildfire (x)");
    UTF16String system;
    // The "(" is at index 10 and the result has 10 - 2 = 8 characters. A cut by 3 would have given
    // "Wildfir".
    EXPECT_EQ(named.OriginalSystem(system), ZEF::kSpecified);
    EXPECT_EQ(system, u"Wildfire");
    EXPECT_EQ(named.VersionText(), "#Wildfire (x)");
    ZEF::PROEFileProperties unnamed("#a(");
    // With "(" at index 2 nothing is left between the first character and the cut.
    EXPECT_EQ(unnamed.OriginalSystem(system), ZEF::kNotSpecified);
}

// Checks how Fill spreads one probe record over the answers. An unsupported file still counts as
// recognised, but its version text moves to UnsupportedVersion and Version answers "Unknown
// Version". An empty text on a supported file stays empty instead.
TEST_F(FileProperties, QueryResultFillsFromTheRecord) {
    struct Case {
        bool unsupported;
        bool assembly;
        const char* versionText;
        const char16_t* version;
        const char16_t* unsupportedVersion;
    };
    // In " Wildfire 4.0 (M220)" the "(" is at index 14. Skipping the first character and cutting
    // by 2 leaves the 12 characters "Wildfire 4.0".
    const Case cases[] = {
        {false, true, " Wildfire 4.0 (M220)", u"Wildfire 4.0", u""},
        {true, false, " Wildfire 9.0 (M999)", u"Unknown Version", u"Wildfire 9.0"},
        {false, false, "", u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.versionText);
        ZEF::PROEFileProbeRecord record(u"/m/x.prt");
        record.unsupported = c.unsupported;
        record.isAssembly = c.assembly;
        record.versionText = c.versionText;
        ZEF::PROEFileQueryResult result;
        result.Fill(&record);
        bool flag = false;
        EXPECT_TRUE(result.IsRecognized(flag));
        EXPECT_TRUE(flag);
        result.IsAssembly(flag);
        EXPECT_EQ(flag, c.assembly);
        UTF16String text;
        EXPECT_TRUE(result.Version(text));
        EXPECT_EQ(text, c.version);
        // One call sets both the flag and the text, replacing what the earlier queries left in
        // them.
        EXPECT_TRUE(result.UnsupportedVersion(flag, text));
        EXPECT_EQ(flag, c.unsupported);
        EXPECT_EQ(text, c.unsupportedVersion);
    }
    ZEF::PROEFileQueryResult fresh;
    UTF16String text;
    // Starts as true, so the false read next must have been written by IsRecognized.
    bool flag = true;
    fresh.IsRecognized(flag);
    EXPECT_FALSE(flag);
    fresh.Version(text);
    EXPECT_EQ(text, u"Unknown Version");
    // Filling from no record marks the result as recognised but leaves the version at its initial
    // text.
    fresh.Fill(nullptr);
    fresh.IsRecognized(flag);
    EXPECT_TRUE(flag);
    fresh.Version(text);
    EXPECT_EQ(text, u"Unknown Version");
}

} // namespace
