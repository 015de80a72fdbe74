// The model-file format: defaults by header, values, and the refusal of
// anything the format does not know.
#include "fixture.h"

#include <filesystem>

namespace {

// Checks how model files are read, by writing small files, loading them and comparing what comes
// back. A file is a header followed by a JSON description, and the tests combine the two with
// write(). From there they go one of two ways: gstub::CheckModelFile answers with the reason a
// file is refused, or an empty string if it is readable, while retrieval through the session
// yields models whose defaults, attributes and components are inspected. Retrieved models stay in
// the session until erased, so checks of SessionModels() depend on what was loaded and erased
// before them.
class ModelFileTest : public GraniteTest {
protected:
    // Views the session from KGetSession() as a KWSession, the type these tests call RetrieveModel
    // on. Session calls such as OpenModelFile go through KGetSession() directly.
    xrchandle<KWSession> work() {
        return xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
    }
};

TEST_F(ModelFileTest, RefusesWhatTheFormatDoesNotKnow) {
    // One refused file: its header, the text below the header and the wording the refusal must
    // contain. The json text need not be JSON, since two of the faults tested are exactly that.
    struct Case {
        const char* header;
        const char* json;
        // Matched as a substring, so an entry may hold the full message with its place or just a
        // telling fragment such as "32-bit".
        const char* reason;
    };
    const Case cases[] = {
        {"#UGC:2 PART", R"({"nmae": "x"})", R"(unknown member "nmae" at /nmae (line 2))"},
        {"#UGC:2 PART", R"({"solidBody": 1})", "no body has this id at /solidBody (line 2)"},
        {"#UGC:2 PART", R"({"tolerances": {"point": 1}})",
         R"(unknown member "point" at /tolerances/point (line 2))"},
        {"#UGC:2 PART", R"({"bodies": [{"id": 1, "conversion": {"result": 1}}]})",
         R"(unknown member "result" at /bodies/0/conversion/result (line 2))"},
        {"#UGC:2 PART", R"({"bodies": [{"id": 1, "conversion": {"bodies": [2]}}]})",
         "no body has this id at /bodies/0/conversion/bodies/0 (line 2)"},
        {"#UGC:2 PART",
         R"({"bodies": [{"id": 1, "conversion": {"correspondences": [{"face": 1, "item": 2}]}}]})",
         "exclude each other"},
        {"#UGC:2 PART", R"({"faceItems": [{"id": 3}, {"id": 3}]})",
         "the face item id is used twice at /faceItems/1/id (line 2)"},
        {"#UGC:2 PART", R"({"edgeItems": [{}]})", R"("id" is missing at /edgeItems/0 (line 2))"},
        {"#UGC:2 PART", R"({"bodies": [{"id": 1, "flag": 1}]})",
         "true or false is expected at /bodies/0/flag (line 2)"},
        {"#UGC:2 PART", R"({"bodies": [{"id": 1}, {"id": 1}]})",
         "the body id is used twice at /bodies/1/id (line 2)"},
        {"#UGC:2 PART", R"({"layers": [{"solid": 9}]})",
         "no body has this id at /layers/0/solid (line 2)"},
        {"#UGC:2 PART", R"({"layers": [{"items": [{"kind": 3, "id": 4}]}]})",
         "no curve item has this id at /layers/0/items/0/id (line 2)"},
        {"#UGC:2 PART", R"({"layers": [{"items": [{"kind": 7, "owner": {}}]}]})",
         "only an item of kind 0"},
        {"#UGC:2 PART", R"({"layers": [{"items": [{"id": 4}]}]})", "\"kind\" is missing"},
        {"#UGC:2 PART", R"({"bodyItems": [{"body": 2}]})",
         "no body has this id at /bodyItems/0/body (line 2)"},
        {"#UGC:2 ASSEMBLY", R"({"bodyItems": [{"ownerType": 1055.5}]})",
         "an integer is expected at /bodyItems/0/ownerType (line 2)"},
        {"#UGC:2 ASSEMBLY", R"({"bodyItems": [{"ownertype": 1055}]})",
         R"(unknown member "ownertype" at /bodyItems/0/ownertype (line 2))"},
        {"#UGC:2 PART", R"({"curveItems": [{"id": 1, "entity": "1"}]})",
         "an integer is expected at /curveItems/0/entity (line 2)"},
        {"#UGC:2 PART", R"({"box": {"min": [0, 0, 0]}})", "both \"min\" and \"max\""},
        {"#UGC:2 PART", R"({"box": {"min": [0, 0], "max": [1, 1, 1]}})",
         "three numbers [x, y, z] are expected at /box/min (line 2)"},
        {"#UGC:2 PART", R"({"attributes": {"1": [{"type": "color", "color": [1, 0]}]}})",
         "three numbers [x, y, z] are expected at /attributes/1/0/color (line 2)"},
        {"#UGC:2 PART", R"({"attributes": {"1": [{"type": "color", "text": "x"}]}})",
         R"(unknown member "text" at /attributes/1/0/text (line 2))"},
        {"#UGC:2 PART", R"({"attributes": {"4": [{"type": "name", "value": 1}]}})",
         R"(unknown member "value" at /attributes/4/0/value (line 2))"},
        {"#UGC:2 PART", R"({"attributes": {"4": [{"type": "label"}]}})", "\"color\" or \"name\""},
        {"#UGC:2 PART", R"({"attributes": {"4": [{"target": {"item": 1, "id": 2}}]}})",
         R"(unknown member "id" at /attributes/4/0/target/id (line 2))"},
        {"#UGC:2 ASSEMBLY", R"({"components": [{"fileName": "b.prt", "stat": 5}]})",
         R"(unknown member "stat" at /components/0/stat (line 2))"},
        {"#UGC:2 ASSEMBLY", R"({"components": [{"name": "B"}]})", "\"fileName\" is missing"},
        {"#UGC:2 ASSEMBLY", R"({"tracker": [{"names": "A"}]})",
         "a list of names is expected at /tracker/0/names (line 2)"},
        {"#UGC:2 PART", R"({"attributes": {"2": [{"valeu": 1}]}})",
         R"(unknown member "valeu" at /attributes/2/0/valeu (line 2))"},
        {"#UGC:2 PART", R"({"attributes": {"02": []}})", "decimal number"},
        {"#UGC:2 PART", R"({"attributes": {"2": [{"value": {"type": 9, "value": 1}}]}})",
         "cannot be given"},
        {"#UGC:2 PART", R"({"typeCode": "1"})", "an integer is expected at /typeCode (line 2)"},
        {"#UGC:2 PART", R"({"typeCode": 4294967296})", "32-bit"},
        {"#UGC:2 PART", R"({"lengthUnit": -1})", "unsigned"},
        {"#UGC:2 PART", R"({"components": []})", "only an assembly"},
        {"#UGC:2 ASSEMBLY", R"({"component": {}})", "only a part instance"},
        {"#UGC:2 PART", R"({"faults": [{"op": "Name"}]})", "exactly one of"},
        {"#UGC:2 PART", R"({"faults": [{"op": "Name", "kernel": 1, "call": 0}]})",
         R"(a call number from 1, or "every", is expected at /faults/0/call (line 2))"},
        {"#UGC:2 PART", R"({"none": ["sesion"]})", "unknown none switch"},
        {"#UGC:2 PART", R"({"class": "Part"})", "class"},
        {"#UGC:2 PART", R"({"format": 2})", "only format 1"},
        {"#UGC:2 PART", R"({"name": "x",})", "not valid JSON"},
        {"#UGC:2 PART", "no description here", "no description"},
        {"#UGC:2 PARTS", "{}", "header"},
        {"UGC:2 PART", "{}", "header"},
    };
    for (const Case& c : cases) {
        // Many cases share a header, so the trace needs the JSON as well to tell which one failed.
        SCOPED_TRACE(std::string(c.header) + " " + c.json);
        // Each pass overwrites the same bad.prt, so the expectations hold only if CheckModelFile
        // reads the file afresh on each call.
        const std::string file = write("bad.prt", c.header, c.json);
        // An accepted file gives an empty reason, in which no expected text can be found, so
        // wrongly accepting a file fails here too.
        EXPECT_NE(gstub::CheckModelFile(file).find(c.reason), std::string::npos)
            << gstub::CheckModelFile(file);
    }

    // The session refuses such a file like any it cannot read.
    const std::string file = write("misspelt.prt", "#UGC:2 PART", R"({"nmae": "x"})");
    EXPECT_FALSE(KGetSession()->OpenModelFile(file));
    // A second attempt on the refused file, through the other entry point. It must fail as well,
    // yet the counter below must still show a single read. The CheckModelFile calls in the loop
    // above must not add to that counter either.
    EXPECT_FALSE(work()->RetrieveModel(file, false, {}, {}, {}));
    // The session's refusal is the file's path, a colon and a space, then the reason in the form
    // CheckModelFile gives it.
    EXPECT_EQ(gstub::LastRefusal(), file + R"(: unknown member "nmae" at /nmae (line 2))");
    EXPECT_EQ(gstub::GetCounters().modelFilesRead, 1); // read once per session
    // This name was never written. The reason is compared whole, so it carries neither a JSON
    // pointer nor a line number.
    EXPECT_EQ(gstub::CheckModelFile(path("missing.prt")), "cannot be opened");
}

// The reader streams: members may come in any order (a reference before
// what it names, an attribute's members before its type, a value before its
// type code), and a refusal names the first fault with its place.
TEST_F(ModelFileTest, MembersComeInAnyOrderAndRefusalsNameTheirPlace) {
    struct Case {
        const char* what;
        const char* json;
        const char* reason; // empty: readable
    };
    const Case cases[] = {
        {"a reference before its body", R"({"solidBody": 2, "layers": [{"solid": 2}],
            "bodies": [{"id": 1}, {"id": 2}]})",
         ""},
        {"an attribute's members before its type",
         R"({"attributes": {"1": [{"color": [1, 0, 0], "type": "color"}]}})", ""},
        {"a value before its type code",
         R"({"attributes": {"2": [{"value": {"value": "x", "type": 8}}]}})", ""},
        {"a layer item's owner before its kind",
         R"({"layers": [{"items": [{"owner": {}, "kind": 0}]}]})", ""},
        {"the second of two equal ids, on its line",
         "{\"faceItems\": [{\"id\": 3},\n\n {\"id\": 3}]}",
         "the face item id is used twice at /faceItems/1/id (line 4)"},
        {"the first dangling reference",
         "{\"bodies\": [{\"id\": 1}],\n \"bodyItems\": [{\"body\": 1},\n {\"body\": 5}, {\"body\": "
         "6}]}",
         "no body has this id at /bodyItems/1/body (line 4)"},
        {"a curve item named by a layer item of kind 3",
         "{\"layers\": [{\"items\": [{\"id\": 7,\n \"kind\": 3}]}]}",
         "no curve item has this id at /layers/0/items/0/id (line 2)"},
        {"a member given twice", "{\"name\": \"A\",\n \"name\": \"B\"}",
         R"(member "name" is given twice at /name (line 3))"},
        {"a member the type does not have, after the type",
         "{\"attributes\": {\"4\": [{\"type\": \"name\",\n \"color\": null}]}}",
         R"(unknown member "color" at /attributes/4/0/color (line 3))"},
        {"a value of the wrong type for its code",
         R"({"attributes": {"2": [{"value": {"value": 1.5, "type": 2}}]}})",
         "an integer is expected at /attributes/2/0/value/value (line 2)"},
        {"a missing member, on the line its object opens",
         "{\"components\": [\n  {\"name\": \"A\"}]}",
         R"("fileName" is missing at /components/0 (line 3))"},
        {"pointer segments escape / and ~", R"({"attributes": {"a/b~c": []}})",
         "an attribute kind must be a decimal number at /attributes/a~1b~0c (line 2)"},
        {"a number beyond a double", "{\"unitFactor\":\n 1e400}",
         "a number beyond the range of a double"},
        {"text that is not JSON, on its line", "{\"name\": \"x\",\n\n}", "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases use an assembly header because one of them lists components, which a part is
        // refused for having at all.
        const std::string file = write("order.asm", "#UGC:2 ASSEMBLY", c.json);
        const std::string reason = gstub::CheckModelFile(file);
        // The empty reason needs its own branch: rfind with an empty string at position 0 matches
        // any text, so a refusal of a readable case would go unnoticed. The other reasons must
        // stand at the very start of the message, which is stricter than the substring search in
        // the test above.
        if (*c.reason == '\0')
            EXPECT_EQ(reason, "");
        else
            EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
    }
    // Not-JSON and overflow refusals give the line of the fault.
    EXPECT_NE(gstub::CheckModelFile(write("a.prt", "#UGC:2 PART", "{\"name\": \"x\",\n\n}"))
                  .find("(line 4)"),
              std::string::npos);
    EXPECT_NE(
        gstub::CheckModelFile(write("b.prt", "#UGC:2 PART\nmore", "{\"unitFactor\":\n 1e400}"))
            .find("(line 4)"),
        std::string::npos);
    // The file is read in chunks: lines and tokens that cross a chunk's end
    // count alike.
    const std::string longText(100000, 'a');
    const std::string far =
        "{\"name\": \"" + longText + "\"," + std::string(70000, '\n') + " \"name2\": 1}";
    EXPECT_EQ(gstub::CheckModelFile(write("far.prt", "#UGC:2 PART", far)),
              R"(unknown member "name2" at /name2 (line 70002))");
    // The same layout in readable form, with spaces in place of the line breaks. Both the long
    // name and the number after the gap have to come through whole, which the two checks below
    // compare in full.
    const std::string fine =
        "{\"name\": \"" + longText + "\"," + std::string(70000, ' ') + "\"nameStatus\": 12345678}";
    const std::string file = write("fine.prt", "#UGC:2 PART", fine);
    EXPECT_EQ(KGetSession()->NameStatus(file), 12345678);
    xrchandle<KWModel> model = work()->RetrieveModel(file, false, {}, {}, {});
    ASSERT_TRUE(model) << gstub::LastRefusal();
    EXPECT_EQ(model->Name().ToUtf8(), longText);
    // Takes the model out of the session again, under the long name the file gave it.
    KGetSession()->EraseModelByName(model->Name());
}

TEST_F(ModelFileTest, NestingIsLimitedToSixtyFourLevels) {
    // Wraps inner in the given number of arrays inside one object. The object is a level too, so
    // nested(63, "") is 64 deep and just fits, while nested(64, "") is 65 deep.
    const auto nested = [](int arrays, const std::string& inner) {
        return "{\"comment\": " + std::string(arrays, '[') + inner + std::string(arrays, ']') + "}";
    };
    struct Case {
        const char* what;
        std::string json;
        bool readable;
    };
    // The string cases hold far more brackets than the limit allows, so they are readable only if
    // brackets inside strings are skipped. In the last case the string is a single escaped
    // backslash and ends at the next quote. The [[]] after it is therefore real nesting and
    // reaches level 66. Taking that quote as escaped would hide those brackets in the string.
    const Case cases[] = {
        {"at the limit", nested(63, ""), true},
        {"one beyond", nested(64, ""), false},
        {"an object as the deepest level", nested(63, "{}"), false},
        {"brackets in strings do not count", nested(1, "\"" + std::string(100, '[') + "\""), true},
        {"an escaped quote does not end the string",
         nested(1, "\"\\\"" + std::string(100, '{') + "\""), true},
        {"an escaped backslash ends before the quote", nested(63, "\"\\\\\", [[]]"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No description is passed here, so what the model reports can come only from the file
        // name and the header.
        const std::string file = write("deep.prt", "#UGC:2 PART", c.json);
        const std::string reason = gstub::CheckModelFile(file);
        if (c.readable)
            EXPECT_EQ(reason, "");
        else
            EXPECT_EQ(reason.rfind("nested deeper than 64 levels at /comment/0/0/", 0), 0u)
                << reason;
    }
}

TEST_F(ModelFileTest, DefaultsFollowTheHeader) {
    struct Case {
        const char* file;
        const char* header;
        const xrtti* rtti;
        std::int32_t typeCode;
        const char* name;
    };
    // The two NEUTRAL files share their first line; the second line of n.neu is what makes it an
    // assembly instead of a part. Names lose the extension and a trailing version number, so
    // Bracket.prt.4 gives "Bracket". Parts default to type code 1 and assemblies to 0.
    const Case cases[] = {
        {"Bracket.prt.4", "#UGC:2 PART", KPartModel::getClassRtti(), 1, "Bracket"},
        {"top.asm", "#UGC:2 ASSEMBLY", KProEAssembly::getClassRtti(), 0, "top"},
        {"shape.g", "#UGC:2 ASSEMBLY 12", KAssembly::getClassRtti(), 0, "shape"},
        {"n.neu", "#UGC:2 NEUTRAL\n0 Neutral_assem ->", KAssembly::getClassRtti(), 0, "n"},
        {"m.neu", "#UGC:2 NEUTRAL", KPartModel::getClassRtti(), 1, "m"},
        {"i.xas", "#UGC:2 INST_ASSEMBLY", KProEAssembly::getClassRtti(), 0, "i"},
        {"j.xpr", "#UGC:2 INST_PART", KPartModel::getClassRtti(), 1, "j"},
    };
    xrchandle<KSession> session = KGetSession();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = write(c.file, c.header);
        xrchandle<KModelFile> mf = session->OpenModelFile(file);
        ASSERT_TRUE(mf);
        // HeaderText gives the first line only. Without a line break find returns npos, and substr
        // then keeps the whole header.
        const std::string first = std::string(c.header).substr(0, std::string(c.header).find('\n'));
        EXPECT_EQ(session->HeaderText(mf).ToUtf8(), first);

        // The headers in the table are not all loaded by the same call, so the loaders are tried
        // in turn until one returns a model. The last two take the open file instead of its path,
        // which is why mf stays open until the chain is done.
        xrchandle<KWModel> model = work()->RetrieveModel(file, false, {}, {}, {});
        if (!model) {
            model = work()->RetrieveModel(file, true, {}, {}, {});
        }
        if (!model) {
            model = KGetTranslator()->ImportModel(2, mf, {}, {});
        }
        if (!model) {
            model = session->RetrieveGAssembly(mf, c.name);
        }
        // Closed before the assertion, because a failing ASSERT_TRUE leaves the test at once and
        // would skip the call.
        mf->Close();
        ASSERT_TRUE(model);
        EXPECT_EQ(model->getRtti(), c.rtti);
        EXPECT_EQ(model->TypeCode(), c.typeCode);
        EXPECT_EQ(model->Name().ToUtf8(), c.name);
        EXPECT_EQ(model->LengthUnitCode(), 0u);
        EXPECT_EQ(model->UnitFactor(), 1.0);
        // With no attributes in the file there is no list at all, which differs from the empty
        // list that "[]" gives in the next test.
        EXPECT_FALSE(model->AttributeList(2));
    }
}

TEST_F(ModelFileTest, ModelValuesAndAttributes) {
    // The raw string needs its json delimiter: the header text below contains a parenthesis
    // followed by a quote, which would end a plain raw string early.
    const std::string file = write("p.prt", "#UGC:2 PART", R"json({
        "format": 1, "comment": "values of every kind",
        "name": {"narrow": "NARROW_ONLY"}, "typeCode": 7, "class": "part",
        "lengthUnit": 4, "massUnit": 5, "unitFactor": 0.0254,
        "headerText": "#UGC:2 PART 1234 (Release 4.0)",
        "attributes": {"2": [
            {"name": "COUNT", "value": 3},
            {"name": "FLAG", "category": 2, "value": false},
            {"name": "LENGTH", "category": null, "value": 2.5},
            {"name": "TEXT", "value": "steel"},
            {"name": "EXACT", "value": {"type": 7, "value": 3}},
            {"name": "ODD", "value": {"type": 3}},
            {"type": "other"},
            null
        ], "1": []}
    })json");
    xrchandle<KSession> session = KGetSession();
    xrchandle<KModelFile> mf = session->OpenModelFile(file);
    xrchandle<KWModel> model = session->RetrievePart(mf, "p");
    ASSERT_TRUE(model);
    // "headerText" replaces the first line of the file, which is just "#UGC:2 PART" here.
    EXPECT_EQ(session->HeaderText(mf).ToUtf8(), "#UGC:2 PART 1234 (Release 4.0)");
    mf->Close();

    const xstring_c name = model->Name().getxstring_c();
    // A name given only as "narrow" leaves the wide form empty. It also wins over the "p" passed
    // to RetrievePart.
    EXPECT_STREQ(name.narrow, "NARROW_ONLY");
    EXPECT_EQ(name.wide[0], u'\0');
    EXPECT_EQ(model->TypeCode(), 7);
    EXPECT_EQ(model->LengthUnitCode(), 4u);
    EXPECT_EQ(model->MassUnitCode(), 5u);
    EXPECT_DOUBLE_EQ(model->UnitFactor(), 0.0254);

    xrchandle<KList> params = model->AttributeList(2);
    ASSERT_TRUE(params);
    EXPECT_EQ(model->AttributeList(2), params); // the same list every time
    // Eight entries were written, and the null one counts, so the indexes below match the
    // positions in the file.
    ASSERT_EQ(params->GetCount(), 8);
    EXPECT_EQ(params->GetItem(0), params->GetItem(0)); // and the same items

    struct Expect {
        const char* name;
        std::int32_t category; // -1: no descriptor
        std::int32_t type;
    };
    // A missing category gives 1, while an explicit null gives no descriptor, as for LENGTH. A
    // bare JSON value gets its type code from its form: 3 gives 2, false gives 6, 2.5 gives 7 and
    // "steel" gives 8. A spelled-out type wins over that, so EXACT is a double although its value
    // is written as 3, and ODD keeps code 3 without any value.
    const Expect expected[] = {{"COUNT", 1, 2}, {"FLAG", 2, 6},  {"LENGTH", -1, 7},
                               {"TEXT", 1, 8},  {"EXACT", 1, 7}, {"ODD", 1, 3}};
    // Stops before the last two entries, the "other" attribute and the null, which are no
    // KGeneralAttribute and are checked separately below.
    for (std::int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        KGeneralAttribute* a = KGeneralAttribute::cast(params->GetItem(i));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->Name().ToUtf8(), expected[i].name);
        xrchandle<KAttributeDescriptor> d = a->Descriptor();
        EXPECT_EQ(d ? d->Category() : -1, expected[i].category);
        EXPECT_EQ(a->Value().Type(), expected[i].type);
    }
    EXPECT_EQ(KGeneralAttribute::cast(params->GetItem(0))->Value().AsInt32(), 3);
    EXPECT_DOUBLE_EQ(KGeneralAttribute::cast(params->GetItem(4))->Value().AsDouble(), 3.0);
    EXPECT_EQ(XanyToXstring(KGeneralAttribute::cast(params->GetItem(3))->Value()).ToUtf8(),
              "steel");
    // "type": "other" yields an object that is a KAttribute but not a KGeneralAttribute.
    xrchandle<xobject> other = params->GetItem(6);
    EXPECT_TRUE(other && KAttribute::cast(other) && !KGeneralAttribute::cast(other));
    EXPECT_FALSE(params->GetItem(7));
    // Kind 1 was written as an empty array and has an empty list; kind 4 was not written and has
    // none.
    EXPECT_EQ(model->AttributeList(1)->GetCount(), 0);
    EXPECT_FALSE(model->AttributeList(4));

    try {
        // With eight items the last valid index is 7, so 8 is the first one out of range.
        params->GetItem(8);
        ADD_FAILURE() << "an index out of range must throw";
    } catch (xthrowable* e) {
        // The exception arrives as a pointer, so the handler reads the error number first and
        // releases the object afterwards.
        EXPECT_EQ(KXKernelError::cast(e)->ErrorNumber(), gstub::kIndexErrorNumber);
        xrcunirelease(e);
    }
}

TEST_F(ModelFileTest, CheckedInExamplesAreReadable) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(GRANITE_TEST_MODELS)) {
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(gstub::CheckModelFile(entry.path().string()), "");
        ++files;
    }
    // Guards against a directory that is empty or mostly empty, where the loop alone would pass
    // without checking much.
    EXPECT_GE(files, 9);

    // The assembly example: bolt.prt is found as bolt.prt.2, washer.prt is missing.
    xrchandle<KDependencyTracker> tracker = KGetSession()->CreateDependencyTracker();
    // The tracker passed as the last argument is filled during retrieval and read back below.
    xrchandle<KWModel> top = work()->RetrieveModel(std::string(GRANITE_TEST_MODELS) + "/top.asm",
                                                   false, {}, {}, tracker);
    // A missing washer.prt must not stop the assembly from loading. It is simply absent from the
    // session's models, where the components come before the assembly that uses them.
    ASSERT_TRUE(top);
    EXPECT_EQ(gstub::SessionModels(), (std::vector<std::string>{"BRACKET", "BOLT", "TOP"}));
    xrchandle<KList> entries = tracker->Entries();
    ASSERT_EQ(entries->GetCount(), 2);
    EXPECT_EQ(KTrackerEntry::cast(entries->GetItem(0))->State(), 3);
    EXPECT_EQ(KTrackerEntry::cast(entries->GetItem(1))->State(), 5);
}

} // namespace

TEST_F(ModelFileTest, ComponentsCarryIdsTypesPlacementsAndListedPaths) {
    // Both components are written before the assembly is retrieved, while gone.asm is deliberately
    // left out to show a component whose file cannot be found.
    write("sub.asm", "#UGC:2 ASSEMBLY", "{}");
    write("bolt.prt", "#UGC:2 PART", "{}");
    const std::string top = write("top.asm", "#UGC:2 ASSEMBLY", R"({
        "components": [
            {"fileName": "bolt.prt", "modelName": "bolt.prt", "proeFileName": "BOLT.PRT",
             "placement": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16]},
            {"fileName": "sub.asm", "id": 40, "placement": null},
            {"fileName": "gone.asm"}],
        "listedComponents": [{"path": [40, 1]}, null, {"path": null}]})");
    {
        xrchandle<KWModel> model = work()->RetrieveModel(top, false, {}, {}, {});
        KProEAssembly* assembly = KProEAssembly::cast(model);
        ASSERT_NE(assembly, nullptr);
        xrchandle<KList> list = assembly->GetComponents();
        ASSERT_EQ(list->GetCount(), 3);
        auto bolt = xrchandle_cast<KProEComponent>(list->GetItem(0));
        auto sub = xrchandle_cast<KProEComponent>(list->GetItem(1));
        auto gone = xrchandle_cast<KProEComponent>(list->GetItem(2));
        // Without an "id" a component takes its position counted from 1. The last one therefore
        // gets 3, not 41, even though the one before it was given 40.
        EXPECT_EQ(bolt->GetId(), 1);
        EXPECT_EQ(sub->GetId(), 40);
        EXPECT_EQ(gone->GetId(), 3);
        EXPECT_EQ(bolt->ItemKindQuery(), 9);
        EXPECT_EQ(bolt->GetComponentType(), 1);
        EXPECT_EQ(sub->GetComponentType(), 3);
        EXPECT_EQ(bolt->GetModelName().ToUtf8(), "bolt.prt");
        // "proeFileName" takes precedence here; sub.asm gives none and falls back to its
        // "fileName".
        EXPECT_EQ(bolt->GetFileName().ToUtf8(), "BOLT.PRT");
        EXPECT_EQ(sub->GetFileName().ToUtf8(), "sub.asm");
        // The sixteen numbers are read row by row. Row 3, column 0 is index 3 * 4 + 0 = 12, which
        // holds 13, and row 0, column 3 is index 3, which holds 4. A transposed reading would swap
        // the two results.
        EXPECT_EQ(KMatrix3D::Get(bolt->GetPlacement(), 3, 0), 13.0);
        EXPECT_EQ(KMatrix3D::Get(bolt->GetPlacement(), 0, 3), 4.0);
        // An explicit null means no placement, whereas leaving the member out gives the identity,
        // as for gone.asm below.
        EXPECT_FALSE(sub->GetPlacement());
        EXPECT_EQ(KMatrix3D::Get(gone->GetPlacement(), 2, 2), 1.0); // the identity
        // Only the assembly component answers with a subassembly model, and that is the same
        // object as its Model(). The bolt has a model but no subassembly.
        EXPECT_FALSE(bolt->GetSubAssemblyModel());
        EXPECT_TRUE(bolt->Model());
        EXPECT_EQ(sub->GetSubAssemblyModel(), sub->Model());
        EXPECT_FALSE(gone->Model());

        xrchandle<KList> listed = assembly->GetListedComponents();
        ASSERT_EQ(listed->GetCount(), 3);
        auto first = xrchandle_cast<KListedComponent>(listed->GetItem(0));
        xrchandle<KIntList> path = first->GetComponentPath();
        ASSERT_EQ(path->GetCount(), 2);
        EXPECT_EQ(path->GetItem(0), 40);
        // A null entry keeps its slot in the list, while an entry whose path is null is an object
        // without a path.
        EXPECT_FALSE(listed->GetItem(1));
        EXPECT_FALSE(xrchandle_cast<KListedComponent>(listed->GetItem(2))->GetComponentPath());
        try {
            path->GetItem(2);
            ADD_FAILURE() << "an index out of range was answered";
        } catch (xthrowable* error) {
            EXPECT_TRUE(error->isKindOf(KXKernelError::getClassRtti()));
            xrcrelease(error);
        }
    }
    // The block above has ended, so its handles are gone by now. Erasing the top assembly must
    // also remove the bolt and the subassembly loaded with it.
    KGetSession()->EraseModel("top", 0);
    EXPECT_TRUE(gstub::SessionModels().empty());
}

TEST_F(ModelFileTest, GAssemblyComponentsTakeTheModelTheyAreGiven) {
    const std::string part = write("p.prt", "#UGC:2 PART", "{}");
    // The class is stated outright, so the cast to KAssembly below does not rest on a default
    // taken from the header or file name.
    const std::string shape =
        write("shape.g", "#UGC:2 ASSEMBLY",
              R"({"class": "assembly", "components": [{"fileName": "p.prt"}]})");
    xrchandle<KSession> session = KGetSession();
    {
        xrchandle<KModelFile> file = session->OpenModelFile(shape);
        xrchandle<KWModel> model = session->RetrieveGAssembly(file, "shape");
        file->Close();
        auto component =
            xrchandle_cast<KComponent>(KAssembly::cast(model)->GetComponents()->GetItem(0));
        EXPECT_FALSE(component->Model()); // not loaded with the assembly
        xrchandle<KModelFile> partFile = session->OpenModelFile(part);
        // The part is retrieved separately and handed to the component, which is what ties it to
        // the assembly for the erase at the end.
        component->SetModel(session->RetrievePart(partFile, "p"));
        partFile->Close();
        EXPECT_TRUE(component->Model());
    }
    // The given model leaves the session with the assembly.
    session->EraseModelByName("shape").release();
    EXPECT_TRUE(gstub::SessionModels().empty());
}
