// The topology of bodies as model files describe it: faces with loops,
// edges with their faces, orientations and geometry records, the points at
// their ends, the edge lists, derivations, and the refusal of ids that do
// not exist.
#include "fixture.h"

#include <functional>
#include <utility>
#include <vector>

namespace {

// Fixture for bodies described in model files. Tests retrieve a model, reach its body, and compare
// lists of faces and edges by id.
class TopologyTest : public GraniteTest {
protected:
    // Puts the JSON on the line after the header and loads it through the current session. A
    // refusal is recorded with its reason, but the null handle is still returned, so tests assert
    // on the model before using it.
    xrchandle<KWModel> retrieve(const std::string& json, const std::string& name = "topo.prt") {
        const std::string file = write(name, "#UGC:2 PART", json);
        xrchandle<KWSession> work = xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
        xrchandle<KWModel> model = work->RetrieveModel(file, false, {}, {}, {});
        EXPECT_TRUE(model) << gstub::LastRefusal();
        return model;
    }
    template <class T> static xrchandle<T> at(const xrchandle<KList>& list, std::int32_t i) {
        return xrchandle_cast<T>(list->GetItem(i));
    }
    // Flattens a list of items to their ids, with -1 for a null item. A null list gives an empty
    // vector just as an empty list does, so tests that care about the difference check the handle
    // itself.
    static std::vector<std::int32_t> ids(const xrchandle<KList>& list) {
        std::vector<std::int32_t> out;
        for (std::int32_t i = 0; list && i < list->GetCount(); ++i) {
            const xrchandle<xobject> item = list->GetItem(i);
            out.push_back(item ? KItem::cast(item)->GetId() : -1);
        }
        return out;
    }
};

// One body whose parts refer to each other by id. Face 11 has a filled, a null and an empty loop,
// face 13 has no loops member, edge 22 lacks its first face and its second vertex, and edge 23 has
// neither faces nor vertices. Ids are separate per kind, so body 1 and vertex 1 do not clash.
// Derivation entry 201 also exists as a face item with a derivation of its own.
const char* const kBody = R"json({
  "solidBody": 1,
  "bodies": [{"id": 1,
    "vertices": [{"id": 1, "point": [0, 0, 0]}, {"id": 2, "point": [1, 2, 3]}],
    "faces": [{"id": 11, "sense": 0, "status": 3, "loops": [[21, 22], null, []],
               "derivation": [{"id": 201, "kind": 1}, null]},
              {"id": 12, "loops": [[22, 21]]},
              {"id": 13}],
    "edges": [{"id": 21, "faces": [11, 12], "orientations": [0, 5], "vertices": [1, 2]},
              {"id": 22, "faces": [null, 11], "vertices": [2, null]},
              {"id": 23, "derivation": []}],
    "registrationEdges": [23, 21]}],
  "faceItems": [{"id": 201, "derivation": [{"id": 202, "kind": 2}]}]
})json";

TEST_F(TopologyTest, BodiesAnswerTheirFacesLoopsEdgesAndPoints) {
    xrchandle<KWModel> model = retrieve(kBody);
    ASSERT_TRUE(model);
    xrchandle<KBody> body = model->ModelSolidBody();
    const xrchandle<KList> faces = body->GetFaceContainer();
    EXPECT_EQ(faces, body->GetFaceContainer()) << "the same list every time";
    EXPECT_EQ(ids(faces), (std::vector<std::int32_t>{11, 12, 13}));
    EXPECT_EQ(ids(body->GetEdgeList()), (std::vector<std::int32_t>{21, 22, 23}));
    // The list keeps the order in which the file names the edges, not the order in which the body
    // defines them.
    EXPECT_EQ(ids(body->GetRegistrationEdgeList()), (std::vector<std::int32_t>{23, 21}));

    const xrchandle<KFace> f11 = at<KFace>(faces, 0);
    EXPECT_EQ(f11->GetSense(), 0);
    EXPECT_EQ(f11->GetFaceStatus(), 3);
    // Faces answer item type 1 and edges answer 2, the same codes that "kind" uses in derivation
    // entries.
    EXPECT_EQ(f11->GetItemType(), 1);
    const xrchandle<KList> loops = f11->GetLoops();
    ASSERT_EQ(loops->GetCount(), 3);
    EXPECT_FALSE(loops->GetItem(1)) << "an empty item";
    EXPECT_EQ(ids(at<KLoop>(loops, 0)->GetLoopEdges()), (std::vector<std::int32_t>{21, 22}));
    // An empty loop is an object with an empty edge list, unlike the null entry before it.
    EXPECT_EQ(at<KLoop>(loops, 2)->GetLoopEdges()->GetCount(), 0);
    EXPECT_FALSE(at<KFace>(faces, 2)->GetLoops()) << "no loop list";
    // Face 12 gives no sense in the file, so this is the default of 1; face 11 states 0
    // explicitly.
    EXPECT_EQ(at<KFace>(faces, 1)->GetSense(), 1);

    // Face 12's loop names the same edge objects.
    const xrchandle<KEdge> e21 = at<KEdge>(at<KLoop>(loops, 0)->GetLoopEdges(), 0);
    // Loop 0 of face 12 lists 22 before 21, so edge 21 is at index 1 there. The handles must be
    // equal, not just the ids: code may compare edges by identity to find neighbouring faces.
    EXPECT_EQ(e21, at<KEdge>(at<KLoop>(at<KFace>(faces, 1)->GetLoops(), 0)->GetLoopEdges(), 1));
    EXPECT_EQ(e21->GetItemType(), 2);
    EXPECT_EQ(e21->GetFace(0), f11);
    EXPECT_EQ(e21->GetFace(1)->GetId(), 12);
    // An edge has sides 0 and 1. An index outside them answers a null face, or 0 for the
    // orientation, and raises no error.
    EXPECT_FALSE(e21->GetFace(2));
    EXPECT_EQ(e21->GetOrientation(0), 0);
    EXPECT_EQ(e21->GetOrientation(1), 5);
    EXPECT_EQ(e21->GetOrientation(-1), 0);
    const xrchandle<KEdgeGeometry> g21 = e21->GetGeometry();
    ASSERT_TRUE(g21);
    // Parameter 0.0 stands for the first vertex and 1.0 for the second. Edge 21 runs from vertex 1
    // to vertex 2 at [1, 2, 3], so Z at the end is 3. Nothing is interpolated, and 0.5 answers no
    // point.
    const xrchandle<KPoint3D> end = g21->GetPointAtParameter(1.0);
    EXPECT_EQ(end->Z(), 3.0);
    EXPECT_EQ(g21->GetPointAtParameter(0.0)->X(), 0.0);
    EXPECT_FALSE(g21->GetPointAtParameter(0.5));

    const xrchandle<KEdge> e22 = at<KEdge>(body->GetEdgeList(), 1);
    EXPECT_FALSE(e22->GetFace(0));
    // Edge 22 starts where edge 21 ends, and both hand out the same point object rather than equal
    // copies.
    EXPECT_EQ(e22->GetGeometry()->GetPointAtParameter(0.0), end) << "vertex 2's point";
    // The second vertex of edge 22 is null. One known end is enough for a geometry record, so the
    // missing end shows up here as a null point.
    EXPECT_FALSE(e22->GetGeometry()->GetPointAtParameter(1.0));
    const xrchandle<KEdge> e23 = at<KEdge>(body->GetEdgeList(), 2);
    EXPECT_FALSE(e23->GetGeometry()) << "no vertices: no geometry record";
    EXPECT_FALSE(e23->GetFace(0));

    // Derivations: absent, empty, with entries of any kind.
    EXPECT_FALSE(e21->GetDerivation());
    // Edge 23 gives an empty derivation list and so has a derivation object with no entries, while
    // edge 21 gives none and answers null.
    EXPECT_EQ(e23->GetDerivation()->GetDerivationEntries()->GetCount(), 0);
    const xrchandle<KList> entries = f11->GetDerivation()->GetDerivationEntries();
    ASSERT_EQ(entries->GetCount(), 2);
    EXPECT_EQ(at<KDerivationEntry>(entries, 0)->GetId(), 201);
    EXPECT_EQ(at<KDerivationEntry>(entries, 0)->GetItemType(), 1);
    // A null entry keeps its place in the list, as null loops do.
    EXPECT_FALSE(entries->GetItem(1));
    // Following entry 201 to the face item with that id leads to the next step, entry 202 of kind
    // 2. Code that walks a derivation does this one lookup at a time.
    const xrchandle<KList> item = model->GetFaceItemById(201)->GetDerivation()->GetDerivationEntries();
    EXPECT_EQ(at<KDerivationEntry>(item, 0)->GetItemType(), 2);
    EXPECT_FALSE(model->GetFaceItemById(11)) << "a body's faces are not face items";
}

TEST_F(TopologyTest, ListsDefaultToEveryEdgeAndNullToNone) {
    xrchandle<KWModel> model = retrieve(R"({"solidBody": 1, "bodies": [
        {"id": 1, "edges": [{"id": 5}, {"id": 6}], "edgeList": null},
        {"id": 2}]})");
    ASSERT_TRUE(model);
    xrchandle<KBody> body = model->ModelSolidBody();
    // Writing null for edgeList takes the list away, even though the body has edges.
    EXPECT_FALSE(body->GetEdgeList());
    // Leaving registrationEdges out is different from null: the list then names the body's edges
    // in file order, 5 and 6.
    EXPECT_EQ(ids(body->GetRegistrationEdgeList()), (std::vector<std::int32_t>{5, 6}));
    body.release();
    // A body without topology has empty lists.
    xrchandle<KConversionSettings> settings = model->CreateConversionSettings(0, {});
    xrchandle<KConverter> converter =
        xrchandle<KWSession>::attach(KWSession::cast(KGetSession()))->CreateConverter(settings);
    xrchandle<KBodyList> bodies = converter->ConvertBody(model->ModelSolidBody())->GetBodies(0);
    // The count is read through the container, so a body without faces has to answer an empty list
    // and not a null one.
    EXPECT_EQ(bodies->GetItem(0)->GetFaceContainer()->GetCount(), 0);
}

// An edge must not keep its faces alive, yet must stay usable once they are gone. A face reaches
// its edges through its loops, so owning references in both directions would form a cycle.
TEST_F(TopologyTest, AnEdgeOutlivingItsFacesAnswersNone) {
    xrchandle<KWModel> model = retrieve(kBody, "alone.prt");
    ASSERT_TRUE(model);
    // The body handle is a temporary that ends with this statement, leaving the edge as the one
    // part of the body held here.
    xrchandle<KEdge> edge = at<KEdge>(model->ModelSolidBody()->GetEdgeList(), 0);
    // Shows that the face was there at first; without this, the null answers below could come from
    // an edge that had no faces to begin with.
    ASSERT_TRUE(edge->GetFace(0));
    // The model and its body go; the edge is held on its own.
    KGetSession()->EraseModel(model->Name(), model->TypeCode());
    // The release follows the erase because erasing reads the name and type code from the model.
    // Both have to happen, since a held handle would keep the model and its faces alive.
    model.release();
    EXPECT_FALSE(edge->GetFace(0));
    EXPECT_FALSE(edge->GetFace(1));
    // The geometry keeps its end points without the body, so vertex 2 still answers Y as 2.
    EXPECT_EQ(edge->GetGeometry()->GetPointAtParameter(1.0)->Y(), 2.0);
}

TEST_F(TopologyTest, IdsTheTopologyNamesMustExist) {
    struct Case {
        const char* json;
        const char* reason;
    };
    // The path names the offending reference, with null entries counted: in "faces": [null, 3] the
    // unknown face is at faces/1. Edge ids must be unique across the whole file, as the case with
    // edge 2 in two bodies shows. A list of orientations that is too long is reported at its first
    // extra value, index 2, whereas a face list that is too short is reported at the list itself.
    const Case cases[] = {
        {R"({"bodies": [{"id": 1, "faces": [{"id": 1, "loops": [[7]]}]}]})",
         "no edge has this id at /bodies/0/faces/0/loops/0/0 (line 2)"},
        {R"({"bodies": [{"id": 1, "edges": [{"id": 7, "faces": [null, 3]}]}]})",
         "no face has this id at /bodies/0/edges/0/faces/1 (line 2)"},
        {R"({"bodies": [{"id": 1, "edges": [{"id": 7, "vertices": [4, null]}]}]})",
         "no vertex has this id at /bodies/0/edges/0/vertices/0 (line 2)"},
        {R"({"bodies": [{"id": 1, "edgeList": [9]}]})",
         "no edge has this id at /bodies/0/edgeList/0 (line 2)"},
        {R"({"bodies": [{"id": 1, "registrationEdges": [9]}]})",
         "no edge has this id at /bodies/0/registrationEdges/0 (line 2)"},
        {R"({"bodies": [{"id": 1, "faces": [{"id": 1}, {"id": 1}]}]})",
         "the face id is used twice at /bodies/0/faces/1/id (line 2)"},
        {R"({"bodies": [{"id": 1, "edges": [{"id": 2}]}, {"id": 2, "edges": [{"id": 2}]}]})",
         "the edge id is used twice at /bodies/1/edges/0/id (line 2)"},
        {R"({"bodies": [{"id": 1, "vertices": [{"id": 1}]}]})", "\"point\" is missing"},
        {R"({"bodies": [{"id": 1, "vertices": [{"point": [0, 0, 0]}]}]})", "\"id\" is missing"},
        {R"({"bodies": [{"id": 1, "edges": [{"id": 7, "faces": [1]}]}]})",
         "a list of two ids (or nulls) is expected at /bodies/0/edges/0/faces (line 2)"},
        {R"({"bodies": [{"id": 1, "edges": [{"id": 7, "orientations": [1, 0, 1]}]}]})",
         "a list of two integers is expected at /bodies/0/edges/0/orientations/2 (line 2)"},
        {R"({"bodies": [{"id": 1, "faces": [{"id": 1, "loops": [7]}]}]})",
         "a list of edge ids (or null) is expected at /bodies/0/faces/0/loops/0 (line 2)"},
        {R"({"bodies": [{"id": 1, "faces": [{"id": 1, "sens": 1}]}]})",
         R"(unknown member "sens" at /bodies/0/faces/0/sens (line 2))"},
        {R"({"faceItems": [{"id": 1, "derivation": [{"id": 2}]}]})", "\"kind\" is missing"},
        {R"({"edgeItems": [{"id": 1, "derivation": {"id": 2, "kind": 2}}]})",
         "a list is expected at /edgeItems/0/derivation (line 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The same file is overwritten for each case, so the check has to read it afresh.
        const std::string file = write("bad.prt", "#UGC:2 PART", c.json);
        EXPECT_NE(gstub::CheckModelFile(file).find(c.reason), std::string::npos)
            << gstub::CheckModelFile(file);
    }
    // A derivation may name numbers no item has, and lead back to itself.
    const std::string fine = write("fine.prt", "#UGC:2 PART", R"({"faceItems": [
        {"id": 1, "derivation": [{"id": 1, "kind": 1}, {"id": 99, "kind": 1}]}]})");
    // An empty answer means the file was accepted. Item 1 names itself and the absent 99, so code
    // that follows derivations must cope with loops and with lookups that find nothing.
    EXPECT_EQ(gstub::CheckModelFile(fine), "");
}

TEST_F(TopologyTest, EveryQueryIsAFaultPoint) {
    xrchandle<KWModel> model = retrieve(kBody, "faults.prt");
    ASSERT_TRUE(model);
    // The objects are fetched before any fault is armed, so that each call below meets its own
    // fault and not one from an earlier step on the way to the object.
    xrchandle<KBody> body = model->ModelSolidBody();
    const xrchandle<KFace> face = at<KFace>(body->GetFaceContainer(), 0);
    const xrchandle<KEdge> edge = at<KEdge>(body->GetEdgeList(), 0);
    const xrchandle<KEdgeGeometry> geometry = edge->GetGeometry();
    const xrchandle<KLoop> loop = at<KLoop>(face->GetLoops(), 0);
    const xrchandle<KDerivation> derivation = face->GetDerivation();
    // Each name must match the operation its lambda calls, otherwise the fault is not met and the
    // round fails. The lambdas capture the handles by reference, which holds as long as they run
    // within this test.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"GetLoops", [&] { face->GetLoops(); }},
        {"GetSense", [&] { face->GetSense(); }},
        {"GetFaceStatus", [&] { face->GetFaceStatus(); }},
        {"GetItemType", [&] { face->GetItemType(); }},
        {"GetDerivation", [&] { face->GetDerivation(); }},
        {"GetLoopEdges", [&] { loop->GetLoopEdges(); }},
        {"GetFace", [&] { edge->GetFace(0); }},
        {"GetOrientation", [&] { edge->GetOrientation(0); }},
        {"GetGeometry", [&] { edge->GetGeometry(); }},
        {"GetPointAtParameter", [&] { geometry->GetPointAtParameter(0.0); }},
        {"GetDerivationEntries", [&] { derivation->GetDerivationEntries(); }},
        {"GetEdgeList", [&] { body->GetEdgeList(); }},
        {"GetRegistrationEdgeList", [&] { body->GetRegistrationEdgeList(); }},
    };
    for (const auto& [op, call] : calls) {
        SCOPED_TRACE(op);
        gstub::FailWithKernelError(op, 42);
        bool thrown = false;
        try {
            call();
        } catch (xthrowable* error) {
            // Type and number are read before the release below, because that may destroy the
            // error. The release is explicit here, as no handle has taken over the thrown pointer.
            thrown = KXKernelError::cast(error) && KXKernelError::cast(error)->ErrorNumber() == 42;
            xrcrelease(error);
        }
        EXPECT_TRUE(thrown);
        // Disarms the fault so that the next round starts without it. The model and the fetched
        // objects are kept, so the later rounds also show that they still answer after a failed
        // query.
        gstub::ClearFaults();
    }
}

} // namespace
