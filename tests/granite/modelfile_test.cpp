// The model-file format: defaults by header, values, and the refusal of
// anything the format does not know.
#include "fixture.h"

#include <filesystem>

namespace {

class ModelFileTest : public GraniteTest {
protected:
    xrchandle<KWSession> work() {
        return xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
    }
};

TEST_F(ModelFileTest, RefusesWhatTheFormatDoesNotKnow) {
    struct Case {
        const char* header;
        const char* json;
        const char* reason;
    };
    const Case cases[] = {
        {"#UGC:2 PART", R"({"nmae": "x"})", R"(model: unknown member "nmae")"},
        {"#UGC:2 PART", R"({"solidBody": 1})", "solidBody: no body has this id"},
        {"#UGC:2 PART", R"({"tolerances": {"point": 1}})", R"(tolerances: unknown member "point")"},
        {"#UGC:2 PART", R"({"bodies": [{"id": 1, "conversion": {"result": 1}}]})",
         R"(bodies[0].conversion: unknown member "result")"},
        {"#UGC:2 PART", R"({"bodies": [{"id": 1, "conversion": {"bodies": [2]}}]})",
         "bodies[0].conversion.bodies[0]: no body has this id"},
        {"#UGC:2 PART",
         R"({"bodies": [{"id": 1, "conversion": {"correspondences": [{"face": 1, "item": 2}]}}]})",
         "exclude each other"},
        {"#UGC:2 PART", R"({"faceItems": [{"id": 3}, {"id": 3}]})", "faceItems[1].id: the face"},
        {"#UGC:2 PART", R"({"edgeItems": [{}]})", R"(edgeItems[0]: "id" is missing)"},
        {"#UGC:2 PART", R"({"bodies": [{"id": 1, "flag": 1}]})", "bodies[0].flag"},
        {"#UGC:2 PART", R"({"bodies": [{"id": 1}, {"id": 1}]})",
         "bodies[1].id: the body id is used twice"},
        {"#UGC:2 PART", R"({"layers": [{"solid": 9}]})", "layers[0].solid: no body"},
        {"#UGC:2 PART", R"({"layers": [{"items": [{"kind": 3, "id": 4}]}]})",
         "layers[0].items[0].id: no curve item"},
        {"#UGC:2 PART", R"({"layers": [{"items": [{"kind": 7, "owner": {}}]}]})",
         "only an item of kind 0"},
        {"#UGC:2 PART", R"({"layers": [{"items": [{"id": 4}]}]})", "\"kind\" is missing"},
        {"#UGC:2 PART", R"({"bodyItems": [{"body": 2}]})", "bodyItems[0].body: no body"},
        {"#UGC:2 PART", R"({"curveItems": [{"id": 1, "entity": "1"}]})", "curveItems[0].entity"},
        {"#UGC:2 PART", R"({"box": {"min": [0, 0, 0]}})", "both \"min\" and \"max\""},
        {"#UGC:2 PART", R"({"box": {"min": [0, 0], "max": [1, 1, 1]}})", "box.min: three numbers"},
        {"#UGC:2 PART", R"({"attributes": {"1": [{"type": "color", "color": [1, 0]}]}})",
         "attributes.1[0].color: three numbers"},
        {"#UGC:2 PART", R"({"attributes": {"1": [{"type": "color", "text": "x"}]}})",
         R"(attributes.1[0]: unknown member "text")"},
        {"#UGC:2 PART", R"({"attributes": {"4": [{"type": "name", "value": 1}]}})",
         R"(attributes.4[0]: unknown member "value")"},
        {"#UGC:2 PART", R"({"attributes": {"4": [{"type": "label"}]}})", "\"color\" or \"name\""},
        {"#UGC:2 PART", R"({"attributes": {"4": [{"target": {"item": 1, "id": 2}}]}})",
         R"(attributes.4[0].target: unknown member "id")"},
        {"#UGC:2 ASSEMBLY", R"({"components": [{"fileName": "b.prt", "stat": 5}]})",
         R"(components[0]: unknown member "stat")"},
        {"#UGC:2 ASSEMBLY", R"({"components": [{"name": "B"}]})", "\"fileName\" is missing"},
        {"#UGC:2 ASSEMBLY", R"({"tracker": [{"names": "A"}]})", "tracker[0].names"},
        {"#UGC:2 PART", R"({"attributes": {"2": [{"valeu": 1}]}})",
         R"(attributes.2[0]: unknown member "valeu")"},
        {"#UGC:2 PART", R"({"attributes": {"02": []}})", "decimal number"},
        {"#UGC:2 PART", R"({"attributes": {"2": [{"value": {"type": 9, "value": 1}}]}})",
         "cannot be given"},
        {"#UGC:2 PART", R"({"typeCode": "1"})", "typeCode: an integer"},
        {"#UGC:2 PART", R"({"typeCode": 4294967296})", "32-bit"},
        {"#UGC:2 PART", R"({"lengthUnit": -1})", "unsigned"},
        {"#UGC:2 PART", R"({"components": []})", "only an assembly"},
        {"#UGC:2 ASSEMBLY", R"({"component": {}})", "only a part instance"},
        {"#UGC:2 PART", R"({"faults": [{"op": "Name"}]})", "exactly one of"},
        {"#UGC:2 PART", R"({"faults": [{"op": "Name", "kernel": 1, "call": 0}]})",
         "faults[0].call"},
        {"#UGC:2 PART", R"({"none": ["sesion"]})", "unknown none switch"},
        {"#UGC:2 PART", R"({"class": "Part"})", "class"},
        {"#UGC:2 PART", R"({"format": 2})", "only format 1"},
        {"#UGC:2 PART", R"({"name": "x",})", "not valid JSON"},
        {"#UGC:2 PART", "no description here", "no description"},
        {"#UGC:2 PARTS", "{}", "header"},
        {"UGC:2 PART", "{}", "header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.header) + " " + c.json);
        const std::string file = write("bad.prt", c.header, c.json);
        EXPECT_NE(gstub::CheckModelFile(file).find(c.reason), std::string::npos)
            << gstub::CheckModelFile(file);
    }

    // The session refuses such a file like any it cannot read.
    const std::string file = write("misspelt.prt", "#UGC:2 PART", R"({"nmae": "x"})");
    EXPECT_FALSE(KGetSession()->OpenModelFile(file));
    EXPECT_FALSE(work()->RetrieveModel(file, false, {}, {}, {}));
    EXPECT_EQ(gstub::LastRefusal(), file + R"(: model: unknown member "nmae")");
    EXPECT_EQ(gstub::GetCounters().modelFilesRead, 1); // read once per session
    EXPECT_EQ(gstub::CheckModelFile(path("missing.prt")), "cannot be opened");
}

TEST_F(ModelFileTest, NestingIsLimitedToSixtyFourLevels) {
    const auto nested = [](int arrays, const std::string& inner) {
        return "{\"comment\": " + std::string(arrays, '[') + inner + std::string(arrays, ']') + "}";
    };
    struct Case {
        const char* what;
        std::string json;
        bool readable;
    };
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
        const std::string file = write("deep.prt", "#UGC:2 PART", c.json);
        const std::string reason = gstub::CheckModelFile(file);
        if (c.readable)
            EXPECT_EQ(reason, "");
        else
            EXPECT_EQ(reason, "description: nested deeper than 64 levels");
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
        const std::string first = std::string(c.header).substr(0, std::string(c.header).find('\n'));
        EXPECT_EQ(session->HeaderText(mf).ToUtf8(), first);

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
        mf->Close();
        ASSERT_TRUE(model);
        EXPECT_EQ(model->getRtti(), c.rtti);
        EXPECT_EQ(model->TypeCode(), c.typeCode);
        EXPECT_EQ(model->Name().ToUtf8(), c.name);
        EXPECT_EQ(model->LengthUnitCode(), 0u);
        EXPECT_EQ(model->UnitFactor(), 1.0);
        EXPECT_FALSE(model->AttributeList(2));
    }
}

TEST_F(ModelFileTest, ModelValuesAndAttributes) {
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
    EXPECT_EQ(session->HeaderText(mf).ToUtf8(), "#UGC:2 PART 1234 (Release 4.0)");
    mf->Close();

    const xstring_c name = model->Name().getxstring_c();
    EXPECT_STREQ(name.narrow, "NARROW_ONLY");
    EXPECT_EQ(name.wide[0], u'\0');
    EXPECT_EQ(model->TypeCode(), 7);
    EXPECT_EQ(model->LengthUnitCode(), 4u);
    EXPECT_EQ(model->MassUnitCode(), 5u);
    EXPECT_DOUBLE_EQ(model->UnitFactor(), 0.0254);

    xrchandle<KList> params = model->AttributeList(2);
    ASSERT_TRUE(params);
    EXPECT_EQ(model->AttributeList(2), params); // the same list every time
    ASSERT_EQ(params->GetCount(), 8);
    EXPECT_EQ(params->GetItem(0), params->GetItem(0)); // and the same items

    struct Expect {
        const char* name;
        std::int32_t category; // -1: no descriptor
        std::int32_t type;
    };
    const Expect expected[] = {{"COUNT", 1, 2}, {"FLAG", 2, 6},  {"LENGTH", -1, 7},
                               {"TEXT", 1, 8},  {"EXACT", 1, 7}, {"ODD", 1, 3}};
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
    xrchandle<xobject> other = params->GetItem(6);
    EXPECT_TRUE(other && KAttribute::cast(other) && !KGeneralAttribute::cast(other));
    EXPECT_FALSE(params->GetItem(7));
    EXPECT_EQ(model->AttributeList(1)->GetCount(), 0);
    EXPECT_FALSE(model->AttributeList(4));

    try {
        params->GetItem(8);
        ADD_FAILURE() << "an index out of range must throw";
    } catch (xthrowable* e) {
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
    EXPECT_GE(files, 9);

    // The assembly example: bolt.prt is found as bolt.prt.2, washer.prt is missing.
    xrchandle<KDependencyTracker> tracker = KGetSession()->CreateDependencyTracker();
    xrchandle<KWModel> top = work()->RetrieveModel(std::string(GRANITE_TEST_MODELS) + "/top.asm",
                                                   false, {}, {}, tracker);
    ASSERT_TRUE(top);
    EXPECT_EQ(gstub::SessionModels(), (std::vector<std::string>{"BRACKET", "BOLT", "TOP"}));
    xrchandle<KList> entries = tracker->Entries();
    ASSERT_EQ(entries->GetCount(), 2);
    EXPECT_EQ(KTrackerEntry::cast(entries->GetItem(0))->State(), 3);
    EXPECT_EQ(KTrackerEntry::cast(entries->GetItem(1))->State(), 5);
}

} // namespace

TEST_F(ModelFileTest, ComponentsCarryIdsTypesPlacementsAndListedPaths) {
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
        EXPECT_EQ(bolt->GetId(), 1);
        EXPECT_EQ(sub->GetId(), 40);
        EXPECT_EQ(gone->GetId(), 3);
        EXPECT_EQ(bolt->ItemKindQuery(), 9);
        EXPECT_EQ(bolt->GetComponentType(), 1);
        EXPECT_EQ(sub->GetComponentType(), 3);
        EXPECT_EQ(bolt->GetModelName().ToUtf8(), "bolt.prt");
        EXPECT_EQ(bolt->GetFileName().ToUtf8(), "BOLT.PRT");
        EXPECT_EQ(sub->GetFileName().ToUtf8(), "sub.asm");
        EXPECT_EQ(KMatrix3D::Get(bolt->GetPlacement(), 3, 0), 13.0);
        EXPECT_EQ(KMatrix3D::Get(bolt->GetPlacement(), 0, 3), 4.0);
        EXPECT_FALSE(sub->GetPlacement());
        EXPECT_EQ(KMatrix3D::Get(gone->GetPlacement(), 2, 2), 1.0); // the identity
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
    KGetSession()->EraseModel("top", 0);
    EXPECT_TRUE(gstub::SessionModels().empty());
}

TEST_F(ModelFileTest, GAssemblyComponentsTakeTheModelTheyAreGiven) {
    const std::string part = write("p.prt", "#UGC:2 PART", "{}");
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
        component->SetModel(session->RetrievePart(partFile, "p"));
        partFile->Close();
        EXPECT_TRUE(component->Model());
    }
    // The given model leaves the session with the assembly.
    session->EraseModelByName("shape").release();
    EXPECT_TRUE(gstub::SessionModels().empty());
}
