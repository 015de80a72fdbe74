// A model's material and its facet sets: what the model file gives, what
// the format refuses, and the fault points of their queries.
#include "fixture.h"

namespace {

// Fixture for models with a material and facet sets. A test hands JSON to retrieve() and then
// walks the objects reached from the returned model, using at() to step from a list into a typed
// item.
class TessellationTest : public GraniteTest {
protected:
    xrchandle<KWModel> retrieve(const std::string& json, const std::string& name = "mesh.prt") {
        const std::string file = write(name, "#UGC:2 PART", json);
        xrchandle<KWSession> work = xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
        xrchandle<KWModel> model = work->RetrieveModel(file, false, {}, {}, {});
        EXPECT_TRUE(model) << gstub::LastRefusal();
        return model;
    }
    // Fetches item i and casts it to T. Entries expected to be null are checked with GetItem
    // directly, which keeps the cast out of those checks.
    template <class T> static xrchandle<T> at(const xrchandle<KList>& list, std::int32_t i) {
        return xrchandle_cast<T>(list->GetItem(i));
    }
};

// Places each kind of absence next to a filled entry: set 0 is complete, set 1 is null, set 2 has
// an empty vertex list and null facets, and set 3 has just an id. The tests address these by
// position, so new entries belong at the end.
const char* const kModel = R"json({
  "material": {"name": "STEEL", "properties": {"3": 7.85, "1": 2, "0": "x", "12": null}},
  "facetSets": [
    {"id": 4, "attributes": {"1": [{"type": "color", "color": [1, 0, 0]}]},
     "vertices": [{"point": [1, 2, 3]}, {}, null],
     "facets": [{"indices": [0, 1, 2], "normal": [0, 0, 1]}, {"indices": []}, {}, null]},
    null,
    {"id": 5, "vertices": [], "facets": null},
    {"id": 6}
  ]
})json";

TEST_F(TessellationTest, TheMaterialAnswersItsNameAndPropertiesByIndex) {
    const xrchandle<KWModel> model = retrieve(kModel);
    const xrchandle<KMaterial> material = model->ModelMaterial();
    ASSERT_TRUE(material);
    EXPECT_EQ(material, model->ModelMaterial()); // the same object every time
    EXPECT_EQ(material->MaterialNameQuery().ToUtf8(), "STEEL");
    struct Case {
        std::int32_t index;
        std::int32_t type;
    };
    // The JSON form of the value decides the type: 7.85 gives a double, 2 an integer, "x" a text.
    // Index 12 is present but null and answers kNone, as do the absent index 7 and the negative
    // index -1, so the type alone cannot tell these apart.
    const Case cases[] = {{3, xany::kDouble}, {1, xany::kInt32}, {0, xany::kText},
                          {12, xany::kNone},  {7, xany::kNone},  {-1, xany::kNone}};
    for (const Case& c : cases)
        EXPECT_EQ(material->MaterialPropertyQuery(c.index).Type(), c.type) << c.index;
    // Exact comparison works here because the file and the literal both hold 7.85 as a double,
    // with no arithmetic between them.
    EXPECT_EQ(material->MaterialPropertyQuery(3).AsDouble(), 7.85);

    // A missing material and a null one both give no object. An empty object still gives a
    // material, whose name is then null rather than empty.
    EXPECT_FALSE(retrieve("{}", "bare.prt")->ModelMaterial());
    EXPECT_FALSE(retrieve(R"({"material": null})", "nullmat.prt")->ModelMaterial());
    const xrchandle<KMaterial> unnamed =
        retrieve(R"({"material": {}})", "unnamed.prt")->ModelMaterial();
    ASSERT_TRUE(unnamed);
    EXPECT_TRUE(unnamed->MaterialNameQuery().IsNull());
}

TEST_F(TessellationTest, FacetSetsAnswerTheirVerticesAndFacets) {
    const xrchandle<KWModel> model = retrieve(kModel);
    const xrchandle<KList> sets = model->ModelFacetList();
    ASSERT_TRUE(sets);
    // The null entry counts too, so positions in the list match positions in the file.
    ASSERT_EQ(sets->GetCount(), 4);
    EXPECT_FALSE(sets->GetItem(1));
    const xrchandle<KFacetSet> set = at<KFacetSet>(sets, 0);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->GetId(), 4);
    EXPECT_EQ(set->ItemKindQuery(), 9);
    // The argument 1 is the key "1" under "attributes" in the file, not a position.
    EXPECT_TRUE(set->AttributeList(1));

    const xrchandle<KList> vertices = set->FacetVertexList();
    ASSERT_EQ(vertices->GetCount(), 3);
    const xrchandle<KPoint3D> p = at<KFacetVertex>(vertices, 0)->GetPoint3D();
    EXPECT_EQ((std::vector<double>{p->X(), p->Y(), p->Z()}), (std::vector<double>{1, 2, 3}));
    // An empty object becomes a vertex without a point, whereas null at index 2 leaves the item
    // itself null. Callers have to check both levels.
    EXPECT_FALSE(at<KFacetVertex>(vertices, 1)->GetPoint3D());
    EXPECT_FALSE(vertices->GetItem(2));

    const xrchandle<KList> facets = set->FacetDataList();
    ASSERT_EQ(facets->GetCount(), 4);
    const xrchandle<KFacetdata> first = at<KFacetdata>(facets, 0);
    const xrchandle<xintsequence> indices = first->GetVertexIndices();
    ASSERT_EQ(indices->GetCount(), 3);
    EXPECT_EQ(indices->GetItem(2), 2);
    EXPECT_EQ(first->GetNormal()->Z(), 1.0);
    // Facet 1 gives "indices" as an empty list and answers a sequence of count 0. Facet 2 omits
    // the member and answers a null handle, so calling GetCount on it would dereference null.
    EXPECT_EQ(at<KFacetdata>(facets, 1)->GetVertexIndices()->GetCount(), 0);
    EXPECT_FALSE(at<KFacetdata>(facets, 1)->GetNormal());
    EXPECT_FALSE(at<KFacetdata>(facets, 2)->GetVertexIndices());
    EXPECT_FALSE(facets->GetItem(3));
    // With three indices the valid positions are 0 to 2, so 3 is the first one refused. The kernel
    // throws a pointer, so the handler catches a pointer and has to see to its release.
    try {
        indices->GetItem(3);
        ADD_FAILURE() << "no error for an index past the end";
    } catch (xthrowable* error) {
        const xrchandle<xthrowable> held = xrchandle<xthrowable>::adopt(error);
        // The cast is tested before the number is read, since another kind of throwable would give
        // a null pointer here.
        EXPECT_TRUE(KXKernelError::cast(error) &&
                    KXKernelError::cast(error)->ErrorNumber() == gstub::kIndexErrorNumber);
    }

    // An empty list and no list differ.
    EXPECT_EQ(at<KFacetSet>(sets, 2)->FacetVertexList()->GetCount(), 0);
    // Set 2 has facets given as null and set 3 has no vertices member; both answer no list.
    EXPECT_FALSE(at<KFacetSet>(sets, 2)->FacetDataList());
    EXPECT_FALSE(at<KFacetSet>(sets, 3)->FacetVertexList());
    EXPECT_FALSE(retrieve("{}", "bare.prt")->ModelFacetList());
}

TEST_F(TessellationTest, RefusesWhatTheFormatDoesNotKnow) {
    struct Case {
        const char* json;
        const char* reason;
    };
    // Each document holds one mistake, and the reason carries the path to it with positions
    // counted from zero: in [0, 1.5, 2] the bad value is at indices/1. The key "03" is refused
    // although it consists of digits, because of its leading zero.
    const Case cases[] = {
        {R"({"material": {"nmae": "x"}})", R"(unknown member "nmae" at /material/nmae (line 2))"},
        {R"({"material": {"properties": {"03": 1.0}}})",
         "a property index must be a decimal number at /material/properties/03 (line 2)"},
        {R"({"material": {"properties": [1.0]}})",
         "an object of values by property index is expected at /material/properties (line 2)"},
        {R"({"material": {"properties": {"1": {"type": 9, "value": 1}}}})", "cannot be given"},
        {R"({"facetSets": {}})", "a list is expected at /facetSets (line 2)"},
        {R"({"facetSets": [{"id": 1, "normals": []}]})",
         R"(unknown member "normals" at /facetSets/0/normals (line 2))"},
        {R"({"facetSets": [{"vertices": [{"pt": [0, 0, 0]}]}]})",
         R"(unknown member "pt" at /facetSets/0/vertices/0/pt (line 2))"},
        {R"({"facetSets": [{"vertices": [{"point": [0, 0]}]}]})",
         "three numbers [x, y, z] are expected at /facetSets/0/vertices/0/point (line 2)"},
        {R"({"facetSets": [{"facets": [{"indices": 3}]}]})",
         "a list of integers is expected at /facetSets/0/facets/0/indices (line 2)"},
        {R"({"facetSets": [{"facets": [{"indices": [0, 1.5, 2]}]}]})",
         "an integer is expected at /facetSets/0/facets/0/indices/1 (line 2)"},
        {R"({"facetSets": [{"facets": [{"normal": "up"}]}]})",
         "three numbers [x, y, z] are expected at /facetSets/0/facets/0/normal (line 2)"},
        {R"({"facetSets": [{"id": "4"}]})", "an integer is expected at /facetSets/0/id (line 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::string file = write("bad.prt", "#UGC:2 PART", c.json);
        // The reason is searched for as a substring, so a case may quote just part of the message,
        // as "cannot be given" does. The second check call runs only on failure, to print the full
        // text.
        EXPECT_NE(gstub::CheckModelFile(file).find(c.reason), std::string::npos)
            << gstub::CheckModelFile(file);
    }
}

TEST_F(TessellationTest, EveryQueryIsAFaultPoint) {
    const char* const ops[] = {"ModelMaterial",
                               "MaterialNameQuery",
                               "MaterialPropertyQuery",
                               "ModelFacetList",
                               "FacetVertexList",
                               "FacetDataList",
                               "GetPoint3D",
                               "GetVertexIndices",
                               "GetNormal",
                               "GetCount",
                               "Z"};
    // Each round arms one operation and runs the whole chain below. A name added to the list needs
    // a call in that chain, or its round ends without an error and fails.
    for (const char* op : ops) {
        SCOPED_TRACE(op);
        // Clears the fault of the previous round before the model is loaded again. The new fault
        // is armed after loading, so that it strikes the queries and not the retrieval.
        gstub::Reset();
        const xrchandle<KWModel> model = retrieve(kModel);
        gstub::FailWithKernelError(op, 10500);
        bool thrown = false;
        try {
            const xrchandle<KMaterial> material = model->ModelMaterial();
            material->MaterialNameQuery();
            material->MaterialPropertyQuery(3);
            const xrchandle<KFacetSet> set = at<KFacetSet>(model->ModelFacetList(), 0);
            at<KFacetVertex>(set->FacetVertexList(), 0)->GetPoint3D();
            const xrchandle<KFacetdata> facet = at<KFacetdata>(set->FacetDataList(), 0);
            facet->GetVertexIndices()->GetCount();
            facet->GetNormal()->Z();
        } catch (xthrowable* error) {
            const xrchandle<xthrowable> held = xrchandle<xthrowable>::adopt(error);
            // The number ties the error to the planted fault; a kernel error with another number
            // leaves thrown false.
            thrown =
                KXKernelError::cast(error) && KXKernelError::cast(error)->ErrorNumber() == 10500;
        }
        EXPECT_TRUE(thrown);
    }
}

} // namespace
