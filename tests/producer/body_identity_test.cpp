// What keeps a body's faces, edges and vertices recognisable: persistent ids
// from the items' derivations, vertex ids by position, and the registration
// of faces and edges with the part's scope data for semantic PMI.
#include "brep/body_data.h"
#include "brep/persistent_ids.h"
#include "brep/vertex_map.h"
#include "pmi/part_scope_data.h"
#include "support/pass_fixture.h"
#include "support/toolkit_lock.h"
#include "zef/pmi3da_extension_data.h"
#include "zef/processor_extension_data.h"
#include "zef/util.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using ZEF::UTF8String;

using IdSets = std::set<std::set<std::int32_t>>;

// Sets are compared without regard to order or repeats. A null pointer gives an empty outer set,
// which differs from {{}}, a set holding one empty id set, so an item missing from the map cannot
// pass for an item whose ids came out empty.
IdSets Read(const ZEF::PersistentIdSetSet* sets) {
    IdSets out;
    if (!sets)
        return out;
    for (const ZEF::PersistentIdSet& set : *sets)
        out.insert(std::set<std::int32_t>(set.begin(), set.end()));
    return out;
}

// The body text is spliced in after the id of body 1, and the closing brace and bracket are added
// here. A fragment may therefore close body 1 itself and open a second body, as kConverted does,
// but it must leave its last body open. The second argument adds further members of the model
// after the body list; when it is empty no comma is written, which keeps the JSON valid.
std::string PartModel(const std::string& body, const std::string& more) {
    return R"({"solidBody": 1, "tolerances": {"linear": 0.01}, "bodies": [{"id": 1, )" + body +
           "}]" + (more.empty() ? "" : ", " + more) + "}";
}

// Extension data asked for under this id is the face delta map. It is compared as text in one test
// and parsed with FromContent in another.
const char* const kDeltaTypeId = "DF592103-ECD0-4312-A2CC-2E527358641E";

class BodyIdentity : public zeftest::PassFixture {
protected:
    // The body's edge list as toolkit edges, in order.
    std::vector<xrchandle<KEdge>> Edges(const GrBodyData& body) const {
        // Only the first body of the list is read. The order of the toolkit's edge list is kept
        // because VertexIdsByPosition pairs the edges with its points by index.
        std::vector<xrchandle<KEdge>> out;
        xrchandle<KBodyList> list = body.BodyList();
        xrchandle<KList> edges = list->GetItem(0)->GetEdgeList();
        for (std::int32_t i = 0; i < edges->GetCount(); ++i)
            out.push_back(xrchandle_cast<KEdge>(edges->GetItem(i)));
        return out;
    }
};

// The model holds two faces and three edges, and only the derivation of face 12 changes from case
// to case. Ids are found by following derivations down to items that derive from nothing further,
// and the numbers of those leaves form the set. An item without a derivation stands for itself.
TEST_F(BodyIdentity, PersistentIdsFollowDerivations) {
    // Face and edge items of the model, with derivations of their own.
    const std::string items = R"(
        "faceItems": [{"id": 201}, {"id": 202},
                      {"id": 301, "derivation": [{"id": 302, "kind": 1}]},
                      {"id": 302, "derivation": [{"id": 301, "kind": 1}]},
                      {"id": 401, "derivation": [{"id": 403, "kind": 1}, {"id": 404, "kind": 1}]},
                      {"id": 402, "derivation": [null, {"id": 404, "kind": 1}, {"id": 403, "kind": 1}]},
                      {"id": 403}, {"id": 404, "derivation": []},
                      {"id": 303, "derivation": [{"id": 303, "kind": 1}]}],
        "edgeItems": [{"id": 501}])";
    struct Case {
        const char* name;
        const char* derivation; // of face 12
        IdSets full;
        bool delta; // face 12 enters the delta map with its own number
    };
    // Item 301 derives from 302 and 302 from 301 again, so the walk ends where it meets 301 a
    // second time and gives {301}. In the diamond, 401 and 402 both lead to 403 and 404, which are
    // counted once, and the null entry of 402 is passed over. With the edge item 501 after the
    // leaf 201, face 12 gives its own number and 202 is no longer read, hence {12, 201}. Item 999
    // is not in the model, so the set exists but stays empty.
    const Case cases[] = {
        {"no derivation", "null", {{12}}, false},
        {"an empty derivation", "[]", {{12}}, false},
        {"two leaves", R"([{"id": 201, "kind": 1}, {"id": 202, "kind": 1}])", {{201, 202}}, true},
        {"an item derived from itself", R"([{"id": 303, "kind": 1}])", {{303}}, true},
        {"another kind after a leaf",
         R"([{"id": 201, "kind": 1}, {"id": 501, "kind": 2}, {"id": 202, "kind": 1}])",
         {{12, 201}},
         true},
        {"a kind of no lookup", R"([{"id": 201, "kind": 1}, {"id": 7, "kind": 1}])", {{201}}, true},
        {"an item the model lacks", R"([{"id": 999, "kind": 1}])", {{}}, true},
        {"a cycle", R"([{"id": 301, "kind": 1}])", {{301}}, true},
        {"a diamond", R"([{"id": 401, "kind": 1}, {"id": 402, "kind": 1}])", {{403, 404}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case loads a model of its own, so the toolkit is reset before Begin and the pass is
        // closed with End at the foot of the loop.
        ResetToolkit();
        ASSERT_TRUE(Begin(PartModel(std::string(R"("flag": true,
            "faces": [{"id": 12, "derivation": )") +
                                        c.derivation + R"(}, {"id": 13}],
            "edges": [{"id": 21, "derivation": [{"id": 501, "kind": 2}]}, {"id": 22},
                      {"id": 23, "derivation": [{"id": 201, "kind": 1}]}])",
                                    items)));
        GrBodyData* body = Body();
        ASSERT_NE(body, nullptr);
        const ZEF::EditableDataIdToPersistentIdMap* map = body->PersistentIDsMap();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(body->PersistentIDsMap(), map) << "built once";
        // Two faces and three edges share one map, keyed by their numbers as text, so a face and
        // an edge with the same number would meet under one key.
        EXPECT_EQ(map->Count(), 5);
        EXPECT_EQ(Read(map->Find("12")), c.full);
        EXPECT_EQ(Read(map->Find("13")), IdSets{{13}});
        // Edge 21 derives from edge item 501 by an entry of kind 2, the kind that edges follow.
        // Edge 23 has an entry of kind 1 instead and falls back to its own number.
        EXPECT_EQ(Read(map->Find("21")), IdSets{{501}});
        EXPECT_EQ(Read(map->Find("22")), IdSets{{22}});
        EXPECT_EQ(Read(map->Find("23")), IdSets{{23}})
            << "an edge's derivation of faces is no leaf";

        ZEF::ExtensionDataContent content;
        const bool specified =
            body->ExtensionDataByTypeId(kDeltaTypeId, content) == ZEF::kSpecified;
        // Whether a delta exists depends on face 12 having at least one derivation entry, not on
        // what the entries lead to: the missing item 999 gives an empty id set and still a delta.
        // A null derivation and an empty one both give none.
        EXPECT_EQ(specified, c.delta);
        if (specified) {
            using Delta =
                ZEF::PersistentIdExtensionData::FaceDeltaDataIdToPersistentIdMapExtensionData;
            ZEF::EditableDataIdToPersistentIdMap deltas;
            ASSERT_TRUE(Delta::FromContent(content, deltas));
            EXPECT_EQ(deltas.Count(), 1) << "edges never enter the delta map";
            // The delta holds the number that face 12 had before its derivation was followed,
            // whereas the full map holds the leaves.
            EXPECT_EQ(Read(deltas.Find("12")), IdSets{{12}});
        }
        End();
    }
}

TEST_F(BodyIdentity, EveryDerivationIsReadOnce) {
    // Twelve levels of two items, each deriving from both items below it:
    // 4096 ways down, 25 items. A fault on the 26th GetDerivation would fire
    // if any item were read twice.
    std::string items;
    // Level n holds the items 1000 + 2n and 1001 + 2n, so level 0 is 1000 and 1001 and level 11 is
    // 1022 and 1023. Both items of a level name both items of the next. The last level gets no
    // derivation, which makes 1022 and 1023 the only leaves and the expected ids of face 12.
    for (int level = 0; level < 12; ++level) {
        for (int k = 0; k < 2; ++k) {
            const int id = 1000 + 2 * level + k;
            items += (items.empty() ? "" : ", ") + std::string(R"({"id": )") + std::to_string(id);
            if (level < 11) {
                items += R"(, "derivation": [{"id": )" + std::to_string(1000 + 2 * level + 2) +
                         R"(, "kind": 1}, {"id": )" + std::to_string(1000 + 2 * level + 3) +
                         R"(, "kind": 1}])";
            }
            items += "}";
        }
    }
    ASSERT_TRUE(Begin(PartModel(R"("flag": true, "faces": [{"id": 12, "derivation":
                               [{"id": 1000, "kind": 1}, {"id": 1001, "kind": 1}]}])",
                                R"("faceItems": [)" + items + R"(],
                              "faults": [{"op": "GetDerivation", "kernel": 5, "call": 26}])")));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    const ZEF::EditableDataIdToPersistentIdMap* map = nullptr;
    try {
        map = body->PersistentIDsMap();
    } catch (xthrowable* error) {
        // Toolkit errors are thrown as counted pointers, so the handler has to give up the
        // reference before FAIL returns from the test.
        xrcrelease(error);
        FAIL() << "a derivation was read twice";
    }
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Read(map->Find("12")), (IdSets{{1022, 1023}}));
}

TEST_F(BodyIdentity, AConvertedFaceIsKeyedByItsOwnNumber) {
    // Body 1 converts into body 2, whose face 7 came from face item 3 and
    // face 8 from face item 5, derived from 201.
    ASSERT_TRUE(Begin(PartModel(R"("conversion": {"bodies": [2], "correspondences": [
                                 {"face": 7, "sourceIds": [3]}, {"face": 8, "sourceIds": [5]}]}},
                              {"id": 2, "faces": [{"id": 7}, {"id": 8}, {"id": 9}],
                               "edges": [{"id": 30}])",
                                R"("faceItems": [{"id": 3}, {"id": 9},
                                            {"id": 5, "derivation": [{"id": 201, "kind": 1}]},
                                            {"id": 201}])")));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    const ZEF::EditableDataIdToPersistentIdMap* map = body->PersistentIDsMap();
    ASSERT_NE(map, nullptr);
    // Face 7 leads to item 3, which has no derivation and is the leaf itself. Face 8 leads to item
    // 5 and from there to 201. The keys are the numbers of the converted body's faces, while the
    // ids come from the items of the source model.
    EXPECT_EQ(Read(map->Find("7")), IdSets{{3}});
    EXPECT_EQ(Read(map->Find("8")), IdSets{{201}});
    EXPECT_EQ(Read(map->Find("9")), IdSets{{9}}) << "an unmapped face is the model's item";
    EXPECT_EQ(Read(map->Find("30")), IdSets{{30}});
    // Three faces and one edge of body 2 make four entries; body 1 adds none of its own.
    EXPECT_EQ(map->Count(), 4);
    ZEF::ExtensionDataContent content;
    ASSERT_EQ(body->ExtensionDataByTypeId(kDeltaTypeId, content), ZEF::kSpecified);
    // The entry for face 8 names item 5, the source it was converted from, and not the leaf 201
    // that the full map gives. Face 7 is left out although it was converted too, because its item
    // 3 has no derivation.
    EXPECT_EQ(std::string(content.Data()), "face-delta;entries=1\n8:{5;}");
}

TEST_F(BodyIdentity, AnEntryWithoutFacesGivesNoPersistentIds) {
    ASSERT_TRUE(Begin(PartModel(R"("flag": true, "faces": [{"id": 12}], "edges": [{"id": 21}])",
                                R"("none": ["faceContainer"])")));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    const ZEF::EditableDataIdToPersistentIdMap* map = body->PersistentIDsMap();
    ASSERT_NE(map, nullptr);
    // Without a face container the edges are left out as well: edge 21 gets no entry, and the
    // caller receives an empty map instead of a null pointer.
    EXPECT_TRUE(map->IsEmpty());
    ZEF::ExtensionDataContent content;
    EXPECT_EQ(body->ExtensionDataByTypeId(kDeltaTypeId, content), ZEF::kNotSpecified);
}

TEST_F(BodyIdentity, AToolkitErrorLeavesNoHalfMap) {
    ASSERT_TRUE(Begin(
        PartModel(R"("flag": true, "faces": [{"id": 12, "derivation": [{"id": 201, "kind": 1}]},
                                              {"id": 13}], "edges": [{"id": 21}])",
                  R"("faceItems": [{"id": 201}])")));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    for (const char* op : {"GetDerivationEntries", "GetItemType", "GetEdgeList"}) {
        SCOPED_TRACE(op);
        // The three calls fail at different points of the build: while derivations are read, while
        // an item's type is asked and while the edges are listed. None of them may leave a map
        // behind that a later request would take for complete.
        gstub::FailWithKernelError(op, 9, gstub::kEveryCall);
        bool thrown = false;
        try {
            body->PersistentIDsMap();
        } catch (xthrowable* error) {
            thrown = true;
            xrcrelease(error);
        }
        // The faults have to go before the checks below, so that the delta request runs against a
        // working toolkit. Its kNotSpecified then shows that the broken build kept no delta,
        // although face 12 has a derivation, and that asking for the delta does not make one.
        gstub::ClearFaults();
        EXPECT_TRUE(thrown);
        EXPECT_TRUE(zeftest::ToolkitLockIsFree());
        ZEF::ExtensionDataContent content;
        EXPECT_EQ(body->ExtensionDataByTypeId(kDeltaTypeId, content), ZEF::kNotSpecified);
    }
    const ZEF::EditableDataIdToPersistentIdMap* map = body->PersistentIDsMap();
    ASSERT_NE(map, nullptr);
    // The three entries are faces 12 and 13 and edge 21. A failed attempt is not remembered as the
    // result, so the same body can be asked again.
    EXPECT_EQ(map->Count(), 3) << "the next request builds the whole map";
}

TEST_F(BodyIdentity, VertexIdsByPosition) {
    // Each edge's start point, asked in the order of the edges, with the
    // model's linear tolerance as the body's point tolerance.
    struct Case {
        const char* name;
        double tolerance;
        std::vector<std::array<double, 3>> points; // asked in this order
        std::vector<std::uint32_t> ids;
    };
    // Vertex ids start with the top bit set and count upwards from there.
    constexpr std::uint32_t k = 0x80000000u;
    // The distance is measured in space, not axis by axis. An offset of 0.125 on each axis is
    // about 0.217 away and within 0.25; an offset of 0.2 on each axis is about 0.346 away and a
    // new vertex. For the nearest, 0.2 lies 0.2 from the first point and 0.175 from the one at
    // 0.375, so the second id is taken. The point at 0.1875 is exactly halfway, and the earlier id
    // wins.
    const Case cases[] = {
        {"a known position keeps its id; the counter moves on",
         0.25,
         {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}},
         {k, k, k + 2}},
        {"half the tolerance apart on each axis is one vertex",
         0.25,
         {{0, 0, 0}, {0.125, 0.125, 0.125}},
         {k, k}},
        {"0.8 of it on each axis is two", 0.25, {{0, 0, 0}, {0.2, 0.2, 0.2}}, {k, k + 1}},
        {"the nearest wins", 0.25, {{0, 0, 0}, {0.375, 0, 0}, {0.2, 0, 0}}, {k, k + 1, k + 1}},
        {"the earliest among equally near",
         0.25,
         {{0, 0, 0}, {0.375, 0, 0}, {0.1875, 0, 0}},
         {k, k + 1, k}},
        {"without a tolerance only the identical point",
         0.0,
         {{0, 0, 0}, {1e-12, 0, 0}, {0, 0, 0}},
         {k, k + 1, k}},
        {"a negative tolerance likewise", -1.0, {{0, 0, 0}, {1e-12, 0, 0}}, {k, k + 1}},
        {"far out", 0.01, {{1e300, -1e300, 5}, {1e300, -1e300, 5}}, {k, k}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetToolkit();
        std::string vertices, edges;
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            // Seventeen significant digits bring a double back unchanged from text. The cases at
            // 1e-12 and at the exact midpoint 0.1875 rely on that.
            char point[160];
            std::snprintf(point, sizeof point, R"({"id": %zu, "point": [%.17g, %.17g, %.17g]})",
                          i + 1, c.points[i][0], c.points[i][1], c.points[i][2]);
            vertices += (i ? ", " : "") + std::string(point);
            // Point i becomes vertex i + 1 and the start of edge i + 1, and the edge's other end
            // is null. Repeated points are thus separate vertices of the model that only their
            // position can bring together.
            edges += (i ? ", " : "") + std::string(R"({"id": )") + std::to_string(i + 1) +
                     R"(, "vertices": [)" + std::to_string(i + 1) + ", null]}";
        }
        char tolerance[64];
        std::snprintf(tolerance, sizeof tolerance, R"("tolerances": {"linear": %.17g})",
                      c.tolerance);
        ASSERT_TRUE(Begin(R"({"solidBody": 1, "bodies": [{"id": 1, "flag": true, "vertices": [)" +
                          vertices + R"(], "edges": [)" + edges + "]}], " + tolerance + "}"));
        GrBodyData* body = Body();
        ASSERT_NE(body, nullptr);
        std::vector<std::uint32_t> ids;
        for (const xrchandle<KEdge>& edge : Edges(*body)) {
            std::uint32_t id = 0;
            xrchandle<KPoint3D> point;
            EXPECT_EQ(body->VertexIdAt(id, point, edge->GetGeometry(), false), ZEF::kDataSuccess);
            EXPECT_TRUE(point);
            ids.push_back(id);
            // No point at the end: 1, and the id untouched.
            std::uint32_t untouched = 7;
            EXPECT_EQ(body->VertexIdAt(untouched, point, edge->GetGeometry(), true),
                      ZEF::kDataNoObject);
            EXPECT_EQ(untouched, 7u);
            // The handle still held the start point from the request above, so a request without a
            // result has to empty it.
            EXPECT_FALSE(point);
        }
        // The first case also shows which requests use up a number. Finding a known position does,
        // so the third point gets k + 2 and not k + 1. The requests for the missing ends do not,
        // or it would get k + 4.
        EXPECT_EQ(ids, c.ids);
        End();
    }
}

TEST_F(BodyIdentity, FindVertexByPositionUsesTheKeysTolerance) {
    ASSERT_TRUE(Begin(PartModel(R"("flag": true,
        "vertices": [{"id": 1, "point": [1, 2, 3]}, {"id": 2, "point": [1, 2, 3.5]}],
        "edges": [{"id": 1, "vertices": [1, 2]}])",
                                "")));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    std::uint32_t id = 5;
    // A lookup only searches the positions that VertexIdAt has already numbered. The vertices of
    // the model do not count until they have been asked for, and the lookup creates no id.
    EXPECT_FALSE(body->FindVertexByPosition(id, GrPointKey{1, 2, 3, 1e-6})) << "nothing known yet";
    EXPECT_EQ(id, 5u);
    const xrchandle<KEdge> edge = Edges(*body).at(0);
    std::uint32_t start = 0, end = 0;
    xrchandle<KPoint3D> point;
    ASSERT_EQ(body->VertexIdAt(start, point, edge->GetGeometry(), false), ZEF::kDataSuccess);
    ASSERT_EQ(body->VertexIdAt(end, point, edge->GetGeometry(), true), ZEF::kDataSuccess);
    point.release();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        GrPointKey key;
        bool found;
        std::uint32_t id;
    };
    // The model's linear tolerance of 0.01 plays no part here: a point 2e-6 away is refused by a
    // key tolerance of 1e-6. The limit itself still counts as within, since 3.25 lies exactly 0.25
    // from both ends and is found. A tolerance that is not a number acts like zero and accepts the
    // identical point alone, while a coordinate that is not a number matches nothing even with a
    // wide tolerance.
    const Case cases[] = {
        {{1, 2, 3, 1e-6}, true, start},
        {{1 + 5e-7, 2, 3 - 5e-7, 1e-6}, true, start},
        {{1 + 2e-6, 2, 3, 1e-6}, false, 0},
        {{1, 2, 3.4, 0.2}, true, end}, // nearer to the end
        {{1, 2, 3.2, 0.25}, true, start},
        {{1, 2, 3.25, 0.25}, true, start}, // equally near: the first known
        {{1, 2, 3, 0.0}, true, start},
        {{1, 2, 3 + 1e-12, 0.0}, false, 0},
        {{1, 2, 3, nan}, true, start},
        {{1, 2, 3 + 1e-12, nan}, false, 0},
        {{nan, 2, 3, 1.0}, false, 0},
        {{1, 2, 3, 1e9}, true, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key.x) + " " + std::to_string(c.key.z) + " " +
                     std::to_string(c.key.tolerance));
        // The 7 shows that a failed lookup leaves the caller's id as it was.
        std::uint32_t found = 7;
        EXPECT_EQ(body->FindVertexByPosition(found, c.key), c.found);
        EXPECT_EQ(found, c.found ? c.id : 7u);
    }
}

TEST(VertexMap, ComparePointsAxisByAxis) {
    struct Case {
        GrPointKey a, b;
        double tolerance;
        int result;
    };
    // The first axis that differs by more than the tolerance decides the sign, and later axes are
    // not looked at. A difference equal to the tolerance counts as none. Such equality does not
    // carry over from point to point: 0 and 0.1 are equal at 0.1, and so are 0.1 and 0.2, but 0
    // and 0.2 are not.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 0.1, 0},
        {{0.2, -5, 0}, {0, 5, 0}, 0.1, 1},     // x decides before y
        {{0, 0.2, 0}, {0, 0, 9}, 0.1, 1},      // then y
        {{0.05, 0, -0.2}, {0, 0, 0}, 0.1, -1}, // x within, z decides
        {{0.1, 0.1, 0.1}, {0, 0, 0}, 0.1, 0},  // all within
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GrComparePoints(c.a, c.b, c.tolerance), c.result);
        // Swapping the points must turn the sign, so the answer does not depend on which point is
        // named first.
        EXPECT_EQ(GrComparePoints(c.b, c.a, c.tolerance), -c.result);
    }
}

TEST(VertexMap, ManyPositionsAreEachFoundAgain) {
    // A grid of positions 1.5 tolerances apart: each is found again under a
    // small shift, never mistaken for a neighbour.
    GrVertexMap map(0.01);
    // Ids follow the nesting of the loops, and the search below counts in the same nesting, so
    // want is the id that was stored for the same i, j and k. There are 40 * 40 * 4 = 6400 of
    // them, and z runs from -0.03 to 0.015 to cover both signs.
    std::uint32_t next = 0;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            for (int k = 0; k < 4; ++k)
                map.Insert(i * 0.015, j * 0.015, k * 0.015 - 0.03, next++);
    EXPECT_EQ(map.Size(), 6400u);
    // A position that is not finite is neither kept nor found.
    const double inf = std::numeric_limits<double>::infinity();
    map.Insert(inf, 0, 0, next);
    EXPECT_EQ(map.Size(), 6400u);
    std::uint32_t none = 0;
    EXPECT_FALSE(map.Find(GrPointKey{inf, 0, 0, 1.0}, none));
    std::uint32_t want = 0;
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 40; ++j) {
            for (int k = 0; k < 4; ++k, ++want) {
                std::uint32_t id = 0;
                // The shift of 0.004 on x and y moves the point about 0.0057, inside the tolerance
                // of 0.01. The next grid point along x is then 0.011 away on that axis alone, so
                // only one position can match.
                ASSERT_TRUE(map.Find(
                    GrPointKey{i * 0.015 + 0.004, j * 0.015 - 0.004, k * 0.015 - 0.03, 0.01}, id));
                ASSERT_EQ(id, want);
            }
        }
    }
}

// Registration: a body converted into body 2, whose face 7 came from face
// item 3 and face 8 from face item 7 (face 7's own number).
const char* const kConverted = R"("conversion": {"bodies": [2], "correspondences": [
        {"face": 7, "sourceIds": [3]}, {"face": 8, "sourceIds": [7]}]}},
    {"id": 2, "vertices": [{"id": 1, "point": [0, 0, 0]}, {"id": 2, "point": [4, 0, 0]}],
     "faces": [{"id": 7, "loops": [[40, 41]]}, {"id": 8, "loops": [[41, 40]]}, {"id": 0}],
     "edges": [{"id": 40, "faces": [7, 8], "vertices": [1, 2]},
               {"id": 41, "faces": [7, 8], "vertices": [2, 1]}, {"id": 42}],
     "registrationEdges": [41, 42])";

TEST_F(BodyIdentity, RegistrationWithAndWithoutSemanticPmi) {
    const UTF8String semantic =
        ZEF::PMI3DAExtensionData::SemanticExtensionData::kExtensionDataTypeId;
    // Both rounds load the same model and differ only in the requested type ids. Registration
    // therefore hangs on the semantic type being asked for, not on the filter alone.
    for (bool wanted : {false, true}) {
        SCOPED_TRACE(wanted ? "semantic PMI wanted" : "not wanted");
        ResetToolkit();
        ZEF::IdSet typeIds;
        if (wanted)
            typeIds.AddWithUniquenessCheck(semantic);
        const ZEF::FilterOptions filter; // wants PMI
        ASSERT_TRUE(Begin(PartModel(kConverted, R"("faceItems": [{"id": 3}, {"id": 7}])"), &filter,
                          typeIds));
        GrBodyData* body = Body();
        ASSERT_NE(body, nullptr);
        const auto& recorded = Part()->ScopeData()->Entities();
        const auto sub = [](const char* id, const char* tag) {
            return ZEF::StringUtil::ComposeSubEntId(id, tag);
        };
        std::uint32_t vertex = 0;
        if (!wanted) {
            EXPECT_TRUE(recorded.empty());
            EXPECT_FALSE(body->FindVertexByPosition(vertex, GrPointKey{4, 0, 0, 1e-6}))
                << "no vertex ids before the host asks";
            End();
            continue;
        }
        // Edge 40 is missing because it is not among the registration edges, and the face numbered
        // 0 gets no entry either. Face 8 is recorded under its own number only: its source 7 is
        // already the key of face 7, and an existing entry is not replaced.
        const std::map<std::int32_t, std::pair<UTF8String, UTF8String>> expected = {
            {7, {body->Id(), sub("7", "ZEF_FACE_FROM_PROE")}},
            {8, {body->Id(), sub("8", "ZEF_FACE_FROM_PROE")}},
            // Face 7 came from item 3: found under 3 too, as face 7.
            {3, {body->Id(), sub("7", "ZEF_FACE_FROM_PROE")}},
            {41, {body->Id(), sub("41", "ZEF_EDGE_FROM_PROE")}},
            {42, {body->Id(), sub("42", "ZEF_EDGE_FROM_PROE")}},
        };
        EXPECT_EQ(recorded, expected) << "face 8's source 7 keeps face 7's entry";
        // The registration edges fixed the vertex ids: edge 41 starts at (4, 0, 0).
        EXPECT_TRUE(body->FindVertexByPosition(vertex, GrPointKey{4, 0, 0, 1e-6}));
        // Edge 41 runs from vertex 2 to vertex 1, so (4, 0, 0) is numbered first and (0, 0, 0)
        // second. Had edge 40 been registered first, the two ids would be the other way round.
        // Edge 42 has no vertices and adds none.
        EXPECT_EQ(vertex, 0x80000000u);
        EXPECT_TRUE(body->FindVertexByPosition(vertex, GrPointKey{0, 0, 0, 1e-6}));
        EXPECT_EQ(vertex, 0x80000001u);
        End();
    }
}

TEST_F(BodyIdentity, AToolkitErrorDuringRegistrationEndsThePass) {
    const UTF8String semantic =
        ZEF::PMI3DAExtensionData::SemanticExtensionData::kExtensionDataTypeId;
    ZEF::IdSet typeIds;
    typeIds.AddWithUniquenessCheck(semantic);
    // The calls fail at different steps of registration: when the edges are listed, when an end
    // point is computed and when geometry is fetched. Each must surface from Begin as the same
    // file exception code, with the toolkit lock given back.
    for (const char* op : {"GetRegistrationEdgeList", "GetPointAtParameter", "GetGeometry"}) {
        SCOPED_TRACE(op);
        ResetToolkit();
        const std::string faults = std::string(R"("faults": [{"op": ")") + op +
                                   R"(", "kernel": 10059}], "faceItems": [{"id": 3}, {"id": 7}])";
        const ZEF::FilterOptions filter;
        EXPECT_FALSE(Begin(PartModel(kConverted, faults), &filter, typeIds));
        EXPECT_EQ(thrown_, ZEF::FileException::kCode10);
        EXPECT_TRUE(zeftest::ToolkitLockIsFree());
        // End is called even though Begin failed, and only after it are the toolkit's objects
        // counted for leaks.
        End();
        ExpectNoToolkitLeak();
    }
}

} // namespace
