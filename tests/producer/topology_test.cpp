// The topology below a body: lumps, shells, faces, loops, coedges, edges and
// vertices as the host walks them; their bounds and caches, the sides and
// senses of coedges, data ids, custom attributes, mergeable edges, toolkit
// errors on the way and reading from several threads.
#include "brep/body_data.h"
#include "brep/brep_util.h"
#include "brep/coedge_data.h"
#include "brep/edge_data.h"
#include "support/pass_fixture.h"
#include "support/toolkit_lock.h"
#include "zef/curve.h"
#include "zef/util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using ZEF::DataReturnCodeEnum;
using ZEF::UTF16String;
using ZEF::UTF8String;

// A part whose solid body 1, read as it is, has the given topology members.
std::string PartWithBody(const std::string& body, const std::string& more = "") {
    // The body's members follow a trailing comma, so `body` must hold at least one member and
    // bring no braces of its own. `more` lands in the outermost object beside "bodies", and its
    // comma is written only when there is something to add.
    return R"({"solidBody": 1, "tolerances": {"linear": 0.01}, "bodies": [{"id": 1, "flag": true, )" +
           body + "}]" + (more.empty() ? "" : ", " + more) + "}";
}

// Two triangles back to back: faces 1 and 2 share edges 10, 11 and 12, which
// run along face 1's loop and against face 2's.
const char* const kPillow = R"(
    "vertices": [{"id": 1, "point": [0, 0, 0]}, {"id": 2, "point": [1, 0, 0]},
                 {"id": 3, "point": [0, 1, 0]}],
    "faces": [{"id": 1, "loops": [[10, 11, 12]]}, {"id": 2, "sense": 0, "loops": [[12, 11, 10]]}],
    "edges": [{"id": 10, "faces": [1, 2], "vertices": [1, 2]},
              {"id": 11, "faces": [1, 2], "vertices": [2, 3]},
              {"id": 12, "faces": [1, 2], "vertices": [3, 1]}])";

// Steps from a body down to one object of each level, each a first request.
struct Walk {
    // Borrowed pointers: nothing here deletes them, and asking again answers the same object. On a
    // fresh Walk, those below the level where Down stopped are still null.
    ZEF::ILumpData* lump = nullptr;
    ZEF::IShellData* shell = nullptr;
    ZEF::IFaceData* face = nullptr;
    ZEF::ILoopData* loop = nullptr;
    ZEF::ICoEdgeData* coedge = nullptr;
    ZEF::IEdgeData* edge = nullptr;

    // Face `f`, its first loop's coedge `c`.
    bool Down(const GrBodyData& body, int f = 0, int c = 0) {
        // Each request is made on the pointer the one before it wrote, so the order is fixed and
        // the && chain keeps a failed level from being dereferenced. Only the face and the coedge
        // can be chosen; in kPillow, face index 1 and coedge 0 lead to edge 12, since face 2 lists
        // its loop backwards.
        return body.Lump(0, lump) == ZEF::kDataSuccess &&
               lump->Shell(0, shell) == ZEF::kDataSuccess &&
               shell->Face(f, face) == ZEF::kDataSuccess &&
               face->Loop(0, loop) == ZEF::kDataSuccess &&
               loop->CoEdge(c, coedge) == ZEF::kDataSuccess &&
               coedge->Edge(edge) == ZEF::kDataSuccess;
    }
};

// Adds nothing to the fixture. Tests that loop over cases call ResetToolkit before each Begin and
// End after it, so that every case reads a part of its own.
class Topology : public zeftest::PassFixture {};

// Runs the same index checks over five differently typed levels through one table, then checks the
// children that are asked for without an index.
TEST_F(Topology, BoundsAndCachesAtEveryLevel) {
    ASSERT_TRUE(Begin(PartWithBody(kPillow)));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    Walk w;
    ASSERT_TRUE(w.Down(*body));
    // Each level: its count, and a request by index that answers the child
    // (or writes it) and its code.
    struct Level {
        const char* name;
        int count;
        bool nullsFirst; // the out-parameter is nulled before the index is checked
        std::function<DataReturnCodeEnum(int, const void*&)> get;
    };
    // The counts are those of kPillow: two faces, one loop per face, three coedges per loop. The
    // lambdas capture `body` and `w` by reference and use the pointers Down has filled, so the
    // table has to come after it.
    const Level levels[] = {
        {"lump", 1, false,
         [&](int i, const void*& out) {
             // The caller's pointer is handed in as it is, not replaced by null. If the request
             // leaves its out-parameter alone, the same address comes back and the loop below can
             // tell that from a null.
             auto* p = static_cast<ZEF::ILumpData*>(const_cast<void*>(out));
             const DataReturnCodeEnum rc = body->Lump(i, p);
             out = p;
             return rc;
         }},
        {"shell", 1, false,
         [&](int i, const void*& out) {
             auto* p = static_cast<ZEF::IShellData*>(const_cast<void*>(out));
             const DataReturnCodeEnum rc = w.lump->Shell(i, p);
             out = p;
             return rc;
         }},
        {"face", 2, false,
         [&](int i, const void*& out) {
             auto* p = static_cast<ZEF::IFaceData*>(const_cast<void*>(out));
             const DataReturnCodeEnum rc = w.shell->Face(i, p);
             out = p;
             return rc;
         }},
        {"loop", 1, true,
         [&](int i, const void*& out) {
             auto* p = static_cast<ZEF::ILoopData*>(const_cast<void*>(out));
             const DataReturnCodeEnum rc = w.face->Loop(i, p);
             out = p;
             return rc;
         }},
        {"coedge", 3, true,
         [&](int i, const void*& out) {
             auto* p = static_cast<ZEF::ICoEdgeData*>(const_cast<void*>(out));
             const DataReturnCodeEnum rc = w.loop->CoEdge(i, p);
             out = p;
             return rc;
         }},
    };
    // An address that is certainly not null and no topology object. It is cast to the interface
    // types but never dereferenced.
    const void* const sentinel = &levels;
    for (const Level& level : levels) {
        SCOPED_TRACE(level.name);
        // Below the range, the first index past it and one well past it: for faces that is -1, 2
        // and 5.
        for (int index : {-1, level.count, level.count + 3}) {
            SCOPED_TRACE(index);
            const void* out = sentinel;
            EXPECT_EQ(level.get(index, out), ZEF::kDataNoObject);
            // Lump, Shell and Face leave the caller's pointer as it was on a bad index, while Loop
            // and CoEdge clear it. Callers of the first three must therefore go by the return
            // code, not by a null check.
            EXPECT_EQ(out, level.nullsFirst ? nullptr : sentinel);
        }
        const void* first = nullptr;
        const void* again = nullptr;
        // The last index is used because Down has only made child 0. Face 1 and coedge 2 are thus
        // new on the first request and kept on the second; where the count is 1, both requests
        // meet the object Down already got.
        EXPECT_EQ(level.get(level.count - 1, first), ZEF::kDataSuccess);
        EXPECT_EQ(level.get(level.count - 1, again), ZEF::kDataSuccess);
        EXPECT_NE(first, nullptr);
        EXPECT_EQ(first, again) << "made once and kept";
    }
    // The single children: one shell, one edge per coedge, each end's vertex.
    int shells = 0;
    EXPECT_EQ(w.lump->ShellCount(shells), ZEF::kDataSuccess);
    EXPECT_EQ(shells, 1);
    ZEF::IEdgeData* edge = nullptr;
    EXPECT_EQ(w.coedge->Edge(edge), ZEF::kDataSuccess);
    EXPECT_EQ(edge, w.edge);
    ZEF::IVertexData* start = nullptr;
    ZEF::IVertexData* startAgain = nullptr;
    ZEF::IVertexData* end = nullptr;
    EXPECT_EQ(edge->StartVertex(start), ZEF::kDataSuccess);
    EXPECT_EQ(edge->StartVertex(startAgain), ZEF::kDataSuccess);
    EXPECT_EQ(edge->EndVertex(end), ZEF::kDataSuccess);
    EXPECT_EQ(start, startAgain);
    // Edge 10 runs from vertex 1 to vertex 2.
    EXPECT_NE(start, end);
    // The owner chain ends at the body.
    EXPECT_EQ(GrFindOwningBody(start), body);
    // A vertex is owned by the edge it was asked from, and a closed edge has two vertex objects as
    // well, so points are told apart by VertexId and not by pointer.
    EXPECT_EQ(start->Owner(), edge);
    EXPECT_EQ(w.face->Owner(), w.shell);
}

TEST_F(Topology, CountsComeFromTheToolkitBeforeAnyChildIsMade) {
    struct Case {
        const char* name;
        std::string body;
        std::string more;
        DataReturnCodeEnum faceCountCode;
        int faces;
        DataReturnCodeEnum loopCountCode; // of face 0, when there is one
        int loops;
        // Stays -1 in the rows that leave the loop early, where it is never compared.
        int coedges; // of loop 0, when there is one
    };
    // An empty loop list and a missing one both count 0, but only the missing one answers
    // kDataNoObject. A null loop still counts as a loop, with 0 coedges. In the last row the loop
    // columns are not read, because a face count of 0 ends the case.
    const Case cases[] = {
        {"three edges", kPillow, "", ZEF::kDataSuccess, 2, ZEF::kDataSuccess, 1, 3},
        {"empty loop list", R"("faces": [{"id": 1, "loops": []}])", "", ZEF::kDataSuccess, 1,
         ZEF::kDataSuccess, 0, -1},
        {"no loop list", R"("faces": [{"id": 1}])", "", ZEF::kDataSuccess, 1, ZEF::kDataNoObject, 0,
         -1},
        {"a loop that is no loop", R"("faces": [{"id": 1, "loops": [null]}])", "",
         ZEF::kDataSuccess, 1, ZEF::kDataSuccess, 1, 0},
        {"no face container", kPillow, R"("none": ["faceContainer"])", ZEF::kDataNoObject, 0,
         ZEF::kDataSuccess, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetToolkit();
        ASSERT_TRUE(Begin(PartWithBody(c.body, c.more)));
        GrBodyData* body = Body();
        ASSERT_NE(body, nullptr);
        ZEF::ILumpData* lump = nullptr;
        ZEF::IShellData* shell = nullptr;
        ASSERT_EQ(body->Lump(0, lump), ZEF::kDataSuccess);
        ASSERT_EQ(lump->Shell(0, shell), ZEF::kDataSuccess);
        // Starts at -1 so that the expected 0 shows the count is written even when the code is
        // kDataNoObject. The loop count below starts the same way.
        int faces = -1;
        EXPECT_EQ(shell->FaceCount(faces), c.faceCountCode);
        EXPECT_EQ(faces, c.faces);
        ZEF::IFaceData* face = nullptr;
        if (c.faces == 0) {
            // With a count of 0, index 0 is already out of range. End is called before leaving
            // here too, since the next case begins a new part.
            EXPECT_EQ(shell->Face(0, face), ZEF::kDataNoObject);
            End();
            continue;
        }
        ASSERT_EQ(shell->Face(0, face), ZEF::kDataSuccess);
        int loops = -1;
        EXPECT_EQ(face->LoopCount(loops), c.loopCountCode);
        EXPECT_EQ(loops, c.loops);
        ZEF::ILoopData* loop = nullptr;
        if (c.loops == 0) {
            EXPECT_EQ(face->Loop(0, loop), ZEF::kDataNoObject);
            End();
            continue;
        }
        ASSERT_EQ(face->Loop(0, loop), ZEF::kDataSuccess);
        // Taken after the loop exists and right before the count, so the difference covers
        // CoEdgeCount alone.
        const std::uint64_t hooks = ZEF::AssertOption::ConsultCount();
        int coedges = -1;
        EXPECT_EQ(loop->CoEdgeCount(coedges), ZEF::kDataSuccess);
        EXPECT_EQ(coedges, c.coedges);
        EXPECT_EQ(ZEF::AssertOption::ConsultCount(), hooks) << "counted without making coedges";
        End();
    }
}

// The side is the position of the loop's own face in the edge's face pair, and the sense comes
// from the orientation at that same position. When neither position matches, the coedge falls back
// to side 0 and sense true, and the assert hook is consulted.
TEST_F(Topology, CoEdgeSideAndSense) {
    struct Case {
        const char* name;
        int loopFace;
        const char* faces;
        const char* orientations;
        std::uint32_t side;
        bool sense;
        bool hook;
    };
    // In the fourth row face 7 is second, so the side is 1 and its orientation -3 gives true: any
    // value but 0 counts as along. In the last row the empty side must not pass for face -1. If it
    // did, orientation 0 would make the sense false, so the expected true tells the two apart.
    const Case cases[] = {
        {"on side 0, along", 7, "[7, 8]", "[1, 0]", 0, true, false},
        {"on side 0, against", 7, "[7, 8]", "[0, 1]", 0, false, false},
        {"on side 1, against", 7, "[8, 7]", "[1, 0]", 1, false, false},
        {"on side 1, along", 7, "[8, 7]", "[0, -3]", 1, true, false},
        {"side 0 wins when both are the face", 7, "[7, 7]", "[0, 1]", 0, false, false},
        {"neither side", 7, "[8, null]", "[0, 0]", 0, true, true},
        {"a face numbered -1 and a side without a face", -1, "[null, 8]", "[0, 0]", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetToolkit();
        const std::string faceId = std::to_string(c.loopFace);
        // Only the loop's face has a loop, so the walk can reach edge 9 from that face alone.
        ASSERT_TRUE(
            Begin(PartWithBody(R"("faces": [{"id": )" + faceId + R"(, "loops": [[9]]}, {"id": 8}],
               "edges": [{"id": 9, "faces": )" +
                               c.faces + R"(, "orientations": )" + c.orientations + "}]")));
        GrBodyData* body = Body();
        ASSERT_NE(body, nullptr);
        Walk w;
        // Read before Down, because the coedge and the edge are made on the way down. The window
        // also takes in the Side and Sense calls, so a fallback that consulted the hook again on
        // each query would break the exact count.
        const std::uint64_t hooks = ZEF::AssertOption::ConsultCount();
        ASSERT_TRUE(w.Down(*body));
        const auto* coedge = dynamic_cast<const GrCoEdgeData*>(w.coedge);
        ASSERT_NE(coedge, nullptr);
        EXPECT_EQ(coedge->Side(), c.side);
        EXPECT_EQ(coedge->Sense(), c.sense);
        // The edge reports the side of the coedge it was reached through, also in the fallback
        // rows, where both answer 0.
        EXPECT_EQ(dynamic_cast<const GrEdgeData*>(w.edge)->Side(), c.side);
        // The edge has no geometry record: one consultation for that.
        EXPECT_EQ(ZEF::AssertOption::ConsultCount() - hooks, c.hook ? 2u : 1u);
        End();
    }
}

// Face 17 and edge 21 carry ordinary numbers. Face 0 and edge 0 sit beside them to show what the
// number 0 and a missing end point change.
TEST_F(Topology, FacesAndEdgesAnswerTheirToolkitValues) {
    ASSERT_TRUE(Begin(PartWithBody(
        R"("vertices": [{"id": 1, "point": [1.5, -2, 3]}],
           "faces": [{"id": 17, "loops": [[21, 0]]}, {"id": 0, "sense": 0, "loops": [[0]]}],
           "edges": [{"id": 21, "faces": [17, 0], "vertices": [1, 1]},
                     {"id": 0, "faces": [17, 0], "vertices": [null, 1]}])")));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    Walk w;
    ASSERT_TRUE(w.Down(*body));
    UTF8String id;
    UTF16String tag;
    // The data id is the toolkit's number as decimal text, and the tag names the kind of entity. A
    // face and an edge of one number therefore differ in the tag only.
    EXPECT_EQ(w.face->DataId(id, tag), ZEF::kDataSuccess);
    EXPECT_EQ(id, "17");
    EXPECT_EQ(tag, u"ZEF_FACE_FROM_PROE");
    EXPECT_TRUE(w.face->Sense());
    // Set to true before each query, so that the expected false must have been written by the
    // call.
    bool flag = true;
    EXPECT_EQ(w.face->QueryFlag(flag), ZEF::kDataSuccess);
    EXPECT_FALSE(flag);
    flag = true;
    EXPECT_EQ(w.face->QuerySecondFlag(flag), ZEF::kDataSuccess);
    EXPECT_FALSE(flag);
    // Any non-null address will do and it is never dereferenced: Surface has to clear the pointer
    // although it answers kDataNoObject.
    ZEF::ISurfaceData* surface = reinterpret_cast<ZEF::ISurfaceData*>(&w);
    EXPECT_EQ(w.face->Surface(surface), ZEF::kDataNoObject);
    EXPECT_EQ(surface, nullptr);

    EXPECT_EQ(w.edge->DataId(id, tag), ZEF::kDataSuccess);
    EXPECT_EQ(id, "21");
    EXPECT_EQ(tag, u"ZEF_EDGE_FROM_PROE");
    EXPECT_EQ(w.edge->EdgeId(), 21);
    EXPECT_FALSE(w.edge->QueryFlag());
    // The model names no curve for edge 21, yet Curve succeeds and the object is an IIntCurveData.
    ZEF::ICurveData* curve = nullptr;
    EXPECT_EQ(w.edge->Curve(curve), ZEF::kDataSuccess);
    EXPECT_NE(dynamic_cast<ZEF::IIntCurveData*>(curve), nullptr);

    // A closed edge: two vertex objects with one id.
    ZEF::IVertexData* start = nullptr;
    ZEF::IVertexData* end = nullptr;
    ASSERT_EQ(w.edge->StartVertex(start), ZEF::kDataSuccess);
    ASSERT_EQ(w.edge->EndVertex(end), ZEF::kDataSuccess);
    EXPECT_NE(start, end);
    EXPECT_EQ(start->VertexId(), end->VertexId());
    // The same 32 bits read two ways: VertexId gives them as a signed int, -2147483648, and DataId
    // prints them unsigned, 2147483648. The vertex's number 1 in the model does not appear in
    // either.
    EXPECT_EQ(start->VertexId(), static_cast<int>(0x80000000u));
    EXPECT_EQ(start->DataId(id, tag), ZEF::kDataSuccess);
    EXPECT_EQ(id, "2147483648");
    EXPECT_EQ(tag, u"ZEF_VERTEX_FROM_PROE");
    double x = 0, y = 0, z = 0;
    EXPECT_EQ(start->Point(x, y, z), ZEF::kDataSuccess);
    // These coordinates are exact in binary and come back unscaled, so plain equality is enough.
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, -2.0);
    EXPECT_EQ(z, 3.0);

    // Face 0 and edge 0: no data id; an edge end without a point: no vertex.
    ZEF::IFaceData* face0 = nullptr;
    ASSERT_EQ(w.shell->Face(1, face0), ZEF::kDataSuccess);
    // The number 0 is treated as no number: the answer is a code and not the text "0".
    EXPECT_EQ(face0->DataId(id, tag), ZEF::kDataNotAvailable);
    // Face 0 is given sense 0. Face 17 above leaves the member out and answers true.
    EXPECT_FALSE(face0->Sense());
    ZEF::ICoEdgeData* coedge = nullptr;
    ZEF::IEdgeData* edge0 = nullptr;
    ASSERT_EQ(w.loop->CoEdge(1, coedge), ZEF::kDataSuccess);
    ASSERT_EQ(coedge->Edge(edge0), ZEF::kDataSuccess);
    EXPECT_EQ(edge0->DataId(id, tag), ZEF::kDataNotAvailable);
    // Starts at a real vertex, so the null below shows that the failed request cleared it.
    ZEF::IVertexData* none = start;
    EXPECT_EQ(edge0->StartVertex(none), ZEF::kDataNoObject);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(edge0->EndVertex(none), ZEF::kDataSuccess);
    // Both edges end at the same point, and so their separate vertex objects share one id.
    EXPECT_EQ(none->VertexId(), start->VertexId());
}

// Edge 5 leaves out its vertices altogether, unlike edge 0 above, which has geometry and lacks
// only one end. Here both ends answer kDataNoObject and no vertex is made.
TEST_F(Topology, AnEdgeWithoutGeometryHasNoVertices) {
    ASSERT_TRUE(Begin(PartWithBody(R"("faces": [{"id": 1, "loops": [[5]]}],
                                      "edges": [{"id": 5, "faces": [1, null]}])")));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    Walk w;
    ASSERT_TRUE(w.Down(*body));
    ZEF::IVertexData* vertex = nullptr;
    EXPECT_EQ(w.edge->StartVertex(vertex), ZEF::kDataNoObject);
    EXPECT_EQ(w.edge->EndVertex(vertex), ZEF::kDataNoObject);
    EXPECT_EQ(vertex, nullptr);
}

// SetNonMergeable looks up the styles of the faces on both sides of the edge and answers true when
// the two sets differ.
TEST_F(Topology, SetNonMergeableComparesTheStylesOfBothFaces) {
    struct Case {
        const char* name;
        const char* faces;                            // of edge 9
        std::vector<std::vector<std::string>> styles; // of faces 3 and -4, in that order
        bool stylesMap;
        bool nonMergeable;
    };
    // The comparison minds the order: red, blue against blue, red counts as different. Without a
    // styles map, or with a face on one side only, there is nothing to compare and the answer is
    // false, whatever styles the row lists.
    const Case cases[] = {
        {"one style on both", "[3, -4]", {{"red"}, {"red"}}, true, false},
        {"two styles", "[3, -4]", {{"red"}, {"blue"}}, true, true},
        {"more styles on one side", "[3, -4]", {{"red"}, {"red", "blue"}}, true, true},
        {"the same styles in another order",
         "[3, -4]",
         {{"red", "blue"}, {"blue", "red"}},
         true,
         true},
        {"no styles on either", "[3, -4]", {{}, {}}, true, false},
        {"no styles map", "[3, -4]", {{"red"}, {"blue"}}, false, false},
        {"a side without a face", "[3, null]", {{"red"}, {"blue"}}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetToolkit();
        ASSERT_TRUE(
            Begin(PartWithBody(std::string(R"("faces": [{"id": 3, "loops": [[9]]}, {"id": -4}],
                                                       "edges": [{"id": 9, "faces": )") +
                               c.faces + "}]")));
        GrBodyData* body = Body();
        ASSERT_NE(body, nullptr);
        // Face -4 becomes 4294967296 - 4 = 4294967292 as an unsigned key.
        if (c.stylesMap) {
            // Styles are keyed by the face's number as an unsigned 32-bit value.
            const char* keys[] = {"3", "4294967292"};
            ZEF::SubEntityToStylesMap map;
            for (int i = 0; i < 2; ++i) {
                ZEF::IdSet set;
                for (const std::string& style : c.styles[static_cast<std::size_t>(i)])
                    set.AddWithUniquenessCheck(style);
                map.Add(keys[i], set);
            }
            // This empty entry catches a lookup by signed text: in the first row face -4 would
            // then have no styles, {red} would be compared with nothing, and the answer would turn
            // from false to true.
            map.Add("-4", ZEF::IdSet()); // the signed text is not the key
            // The styles must be on the body before SetNonMergeable is asked.
            body->AppendSubEntityStyles(map);
        }
        Walk w;
        ASSERT_TRUE(w.Down(*body));
        EXPECT_EQ(w.edge->SetNonMergeable(), c.nonMergeable);
        End();
    }
}

TEST_F(Topology, FaceAndEdgeOfOneNumberShareOneAttributeSlot) {
    // The slot is the data id alone: face 5 fills it, and edge 5's own
    // attributes are not read. The extension data the host reads depends on
    // it, so it stays.
    options_.CustomAttributeSet()->Add("FINISH");
    // Both numbers are used by a face and an edge, and the four FINISH values differ, so the text
    // at the end tells which entity filled each slot. FINISH has to be in the option set before
    // the pass begins.
    ASSERT_TRUE(Begin(PartWithBody(R"(
        "faces": [{"id": 5, "loops": [[5, 6]],
                   "attributes": {"2": [{"name": "FINISH", "category": 0, "value": "ground"}]}},
                  {"id": 6, "status": 1,
                   "attributes": {"2": [{"name": "FINISH", "category": 0, "value": "rough"}]}}],
        "edges": [{"id": 5, "faces": [5, 6],
                   "attributes": {"2": [{"name": "FINISH", "category": 0, "value": "sharp"}]}},
                  {"id": 6, "faces": [5, 6],
                   "attributes": {"2": [{"name": "FINISH", "category": 0, "value": "round"}]}}])")));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    Walk w;
    ASSERT_TRUE(w.Down(*body));
    ZEF::IFaceData* other = nullptr;
    ASSERT_EQ(w.shell->Face(1, other), ZEF::kDataSuccess);
    ZEF::ICoEdgeData* coedge = nullptr;
    ZEF::IEdgeData* edge6 = nullptr;
    ASSERT_EQ(w.loop->CoEdge(1, coedge), ZEF::kDataSuccess);
    ASSERT_EQ(coedge->Edge(edge6), ZEF::kDataSuccess);
    UTF8String id;
    UTF16String tag;
    // The order matters: the first entity with attributes to read takes the slot of its number.
    // Face 5 comes before edge 5 and wins. Face 6 comes before edge 6 but has status 1, reads
    // nothing and leaves the slot to the edge.
    EXPECT_EQ(w.face->DataId(id, tag), ZEF::kDataSuccess);
    EXPECT_EQ(w.edge->DataId(id, tag), ZEF::kDataSuccess);
    EXPECT_EQ(other->DataId(id, tag), ZEF::kDataSuccess); // status 1: no attributes
    EXPECT_EQ(edge6->DataId(id, tag), ZEF::kDataSuccess);
    ZEF::ExtensionDataContent content;
    ASSERT_EQ(body->ExtensionDataByTypeId("afabf511-a21d-40b4-8dfe-91f8ba18513d", content),
              ZEF::kSpecified);
    // One line per slot: 5 holds the face's "ground" and 6 the edge's "round", while "sharp" and
    // "rough" do not appear.
    EXPECT_EQ(std::string(content.Data()), "0|5|FINISH=ground\n0|6|FINISH=round\n");
}

TEST_F(Topology, ToolkitErrorsOnTheWayDownLeaveTheLockFree) {
    // Each operation fails the first time it is called on the way down; the
    // error reaches the host, the lock is free and nothing is left held.
    const char* ops[] = {"GetLoops",    "GetLoopEdges", "GetFace",       "GetOrientation",
                         "GetGeometry", "GetSense",     "GetFaceStatus", "GetPointAtParameter",
                         "GetId",       "GetCount"};
    for (const char* op : ops) {
        SCOPED_TRACE(op);
        ResetToolkit();
        options_.CustomAttributeSet()->Add("FINISH");
        ASSERT_TRUE(Begin(PartWithBody(kPillow)));
        GrBodyData* body = Body();
        ASSERT_NE(body, nullptr);
        // Set only after Begin and Body have succeeded, so the fault meets the topology that is
        // made on request during the walk.
        gstub::FailWithKernelError(op, 77, gstub::kEveryCall);
        bool thrown = false;
        try {
            // Constructing the checksum is what walks the body, so the error comes out of the
            // constructor.
            const ZEF::BodyDataChecksum walk(body);
        } catch (xthrowable* error) {
            thrown = true;
            // The error is thrown by pointer and counted, so the catcher gives its reference back
            // before the leak check below.
            xrcrelease(error);
        }
        gstub::ClearFaults();
        // Also proves that the walk still reaches this operation; one that is no longer called
        // would fail here instead of passing unnoticed.
        EXPECT_TRUE(thrown);
        // Checked before the second walk, which needs the toolkit again.
        EXPECT_TRUE(zeftest::ToolkitLockIsFree());
        // The walk goes on once the toolkit answers again.
        const ZEF::BodyDataChecksum again(body);
        EXPECT_NE(again.WalkText().find("coedge sense"), std::string::npos);
        End();
        // Comes after End, when the pass has let go of what it held.
        ExpectNoToolkitLeak();
        // The options outlive a single case, so the name is taken out before the next case adds
        // it.
        options_.CustomAttributeSet()->Delete("FINISH");
    }
}

// The threads race for the first request of every object, and each must end up with the same walk
// text, vertex ids and map count.
TEST_F(Topology, SeveralThreadsWalkOneBody) {
    ASSERT_TRUE(Begin(PartWithBody(kPillow, R"("faceItems": [{"id": 40}])")));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    constexpr int kThreads = 6;
    // Each thread writes only the element at its own index, and the vectors have their full size
    // before any thread starts, so they need no lock.
    std::vector<std::string> walks(kThreads);
    std::vector<std::set<int>> vertexIds(kThreads);
    std::vector<std::int64_t> persistent(kThreads, -1);
    std::vector<std::thread> threads;
    // Holds the threads back until all are started. Otherwise the first could finish making the
    // objects before the last one begins, and the race would be missed.
    std::atomic<bool> go{false};
    for (int t = 0; t < kThreads; ++t) {
        // `t` is captured by value because the loop goes on changing it; the rest is shared by
        // reference.
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            // The first round meets objects not made yet, the later ones mostly meet kept objects.
            for (int round = 0; round < 10; ++round) {
                // Overwritten each round, so the last text is what gets compared. The vertex ids
                // pile up over all rounds instead, and one stray id in any round stays visible.
                walks[t] = ZEF::BodyDataChecksum(body).WalkText();
                const ZEF::EditableDataIdToPersistentIdMap* map = body->PersistentIDsMap();
                persistent[t] = map ? map->Count() : -1;
                ZEF::ExtensionDataContent content;
                // The answer is not checked; the call is there to run beside the walks, like the
                // vertex lookup below.
                body->ExtensionDataByTypeId("DF592103-ECD0-4312-A2CC-2E527358641E", content);
                for (int f = 0; f < 2; ++f) {
                    for (int c = 0; c < 3; ++c) {
                        Walk w;
                        ZEF::IVertexData* vertex = nullptr;
                        // A failed step is passed over here and shows later as a missing id.
                        if (w.Down(*body, f, c) && w.edge->StartVertex(vertex) == ZEF::kDataSuccess)
                            vertexIds[t].insert(vertex->VertexId());
                    }
                }
                std::uint32_t id = 0;
                body->FindVertexByPosition(id, GrPointKey{1, 0, 0, 1e-6});
            }
        });
    }
    go = true;
    // Joining makes the threads' plain writes visible here, so the results may be read only after
    // this.
    for (std::thread& thread : threads)
        thread.join();
    // Comparing with thread 0 shows agreement only; the fixed map count and the size below show
    // that the shared answer is also right.
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(walks[t], walks[0]);
        EXPECT_EQ(vertexIds[t], vertexIds[0]);
        EXPECT_EQ(persistent[t], 5);
    }
    // Six coedges are walked, but their start points are only three. Numbering one point twice
    // would make the set larger.
    EXPECT_EQ(vertexIds[0].size(), 3u);
}

} // namespace
