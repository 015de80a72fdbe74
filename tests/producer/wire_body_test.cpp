// Wire bodies and the topology below them: the fixed chain of one lump,
// shell, wire, coedge and edge; bounds, caches and owners at every level;
// the wire edge's curve by type code; data ids, units, tolerances and the
// change key; the registration with the part's scope data; releases under
// the toolkit lock and reading from several threads.
#include "brep/wire_body_data.h"
#include "brep/wire_data.h"
#include "pmi/part_scope_data.h"
#include "support/pass_fixture.h"
#include "support/toolkit_lock.h"
#include "zef/changekey.h"
#include "zef/curve.h"
#include "zef/util.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using ZEF::DataReturnCodeEnum;
using ZEF::UTF16String;
using ZEF::UTF8String;

// One curve item per kind of entity, in this order: a line, an arc, an
// ellipse, a B-spline, type 3 with a B-spline form, type 9 whose item has
// the form, a composite, type 10, type -1, and an item without entity.
const char* const kCurves = R"({
  "unitFactor": 0.02, "tolerances": {"angular": 0.125, "linear": 0.25},
  "curves": [
    {"id": 410, "type": "line", "start": [0, 0, 0], "end": [1, 0, 0]},
    {"id": 411, "type": "arc", "radius": 2, "endParameter": 3.14159,
     "csys": {"origin": [0, 0, 0], "zAxis": [0, 0, 1], "xAxis": [1, 0, 0]}},
    {"id": 412, "type": "ellipse", "majorRadius": 2, "minorRadius": 1,
     "csys": {"origin": [0, 0, 0], "zAxis": [0, 0, 1], "xAxis": [1, 0, 0]}},
    {"id": 413, "type": "bspline", "degree": 1, "knots": [0, 0, 1, 1],
     "controlPoints": [[0, 0, 0], [0, 1, 0]]},
    {"id": 414, "type": "other", "typeCode": 3,
     "bsplineForm": {"degree": 1, "knots": [0, 0, 1, 1], "controlPoints": [[0, 0, 0], [0, 0, 1]]}},
    {"id": 415, "type": "other", "typeCode": 9},
    {"id": 416, "type": "composite", "members": [410]},
    {"id": 417, "type": "other", "typeCode": 10},
    {"id": 418, "type": "other", "typeCode": -1}],
  "curveItems": [
    {"id": 41, "entity": 410}, {"id": 42, "entity": 411}, {"id": 43, "entity": 412},
    {"id": 44, "entity": 413}, {"id": 45, "entity": 414},
    {"id": 46, "entity": 415,
     "bsplineForm": {"degree": 1, "knots": [0, 0, 1, 1], "controlPoints": [[1, 1, 1], [2, 2, 2]]}},
    {"id": 47, "entity": 416}, {"id": 48, "entity": 417}, {"id": 49, "entity": 418},
    {"id": 50}]
})";

// Bodies come from the model of a running pass, so each test makes them through Make, which keeps
// them in bodies_, and they have to go before that pass ends.
class WireBody : public zeftest::PassFixture {
protected:
    void SetUp() override {
        PassFixture::SetUp();
        // The builder's bodies are not wanted here: these tests make their own.
        filter_.Set(ZEF::FilterOptions::kWantWireBodies, false);
    }
    // The bodies hold curve handles and a model taken from the pass, so they are destroyed first,
    // while the pass is still there, and only then does the base fixture tear down.
    void TearDown() override {
        bodies_.clear();
        PassFixture::TearDown();
    }
    // A wire body over the model's curve item at `index` (0 for 41 ...).
    GrWireBodyData& Make(int index, const char* dataId = "41", const std::string& json = kCurves) {
        // Only the first call starts a pass. Later calls reuse it and ignore `json`, so a test
        // that wants other curves must call End() first.
        if (!producer_) {
            // EXPECT rather than ASSERT, because a fatal assertion can only return from a void
            // function and this one returns a reference.
            EXPECT_TRUE(Begin(json, &filter_));
        }
        ZEF::PROEUtil::WireBodyInputRecord record;
        record.model = Model();
        // A negative index gives a null curve handle, the case of a body without a curve.
        // Otherwise the index counts from zero through the curve items: 0 is item 41, 5 is item
        // 46, 9 is item 50, which has no entity.
        const xrchandle<KCurve> curve =
            index < 0 ? xrchandle<KCurve>()
                      : xrchandle_cast<KCurve>(record.model->ModelCurveList()->GetItem(index));
        // The first argument, here "wire|" plus the data id, is what the registration test later
        // finds in the scope data as the first half of the entry.
        bodies_.push_back(std::make_unique<GrWireBodyData>("wire|" + std::string(dataId), u"W",
                                                           curve, record, dataId));
        return *bodies_.back();
    }
    // The body's edge, reached through every level.
    static ZEF::IEdgeData* EdgeOf(const GrWireBodyData& body) {
        ZEF::ILumpData* lump = nullptr;
        ZEF::IShellData* shell = nullptr;
        ZEF::IWireData* wire = nullptr;
        ZEF::ICoEdgeData* coedge = nullptr;
        ZEF::IEdgeData* edge = nullptr;
        // Success converts to false, so the chain stops at the first level that fails and no
        // pointer is followed before the call that fills it has succeeded. A body without a curve
        // already stops at Lump and gives null.
        if (body.Lump(0, lump) || lump->Shell(0, shell) || shell->Wire(0, wire) ||
            wire->CoEdge(0, coedge) || coedge->Edge(edge))
            return nullptr;
        return edge;
    }

    ZEF::FilterOptions filter_;
    // Held through pointers so that the references Make returned, and the edges below them, stay
    // valid when a later Make grows the vector.
    std::vector<std::unique_ptr<GrWireBodyData>> bodies_;
};

TEST_F(WireBody, TheChainHasOneChildAtEveryLevel) {
    const GrWireBodyData& body = Make(0);
    // Starts at a value no count can have, so a call that reports success without writing is
    // noticed.
    int count = -1;
    EXPECT_EQ(body.LumpCount(count), ZEF::kDataSuccess);
    EXPECT_EQ(count, 1);
    ZEF::ILumpData* lump = nullptr;
    // ASSERT from here down the chain, because each pointer is followed on the next level.
    ASSERT_EQ(body.Lump(0, lump), ZEF::kDataSuccess);
    ZEF::IShellData* shell = nullptr;
    ASSERT_EQ(lump->Shell(0, shell), ZEF::kDataSuccess);
    ZEF::IWireData* wire = nullptr;
    ASSERT_EQ(shell->Wire(0, wire), ZEF::kDataSuccess);
    ZEF::ICoEdgeData* coedge = nullptr;
    ASSERT_EQ(wire->CoEdge(0, coedge), ZEF::kDataSuccess);
    ZEF::IEdgeData* edge = nullptr;
    ASSERT_EQ(coedge->Edge(edge), ZEF::kDataSuccess);

    // Each level by index: the same child again, a null child with 1 out of
    // range (the out-parameter nulled first), and its owner.
    struct Level {
        const char* name;
        // Each getter takes a reference to its own interface pointer, which can't bind to a common
        // type. The lambdas therefore call with a typed local and hand the result on as an untyped
        // address.
        std::function<DataReturnCodeEnum(int, const void*&)> get;
        const void* child;
        // Indices that must give kDataNoObject. The list is empty for the wire, whose getter
        // accepts any index and is checked after the loop.
        std::vector<int> refused;
        const ZEF::IBaseData* owner;
        // Owners are compared as IBaseData pointers. For the lump the body is converted by way of
        // IBodyData, so that the base address compared is the one reached through that interface.
        const ZEF::IBaseData* expectedOwner;
    };
    const std::vector<Level> levels{
        {"lump",
         [&](int i, const void*& out) {
             ZEF::ILumpData* l = nullptr;
             const auto rc = body.Lump(i, l);
             out = l;
             return rc;
         },
         lump,
         {1, -1},
         lump->Owner(),
         static_cast<const ZEF::IBodyData*>(&body)},
        {"shell",
         [&](int i, const void*& out) {
             ZEF::IShellData* s = nullptr;
             const auto rc = lump->Shell(i, s);
             out = s;
             return rc;
         },
         shell,
         {1, -1},
         shell->Owner(),
         lump},
        {"wire",
         [&](int i, const void*& out) {
             ZEF::IWireData* w = nullptr;
             const auto rc = shell->Wire(i, w);
             out = w;
             return rc;
         },
         wire,
         {},
         wire->Owner(),
         shell},
        {"coedge",
         [&](int i, const void*& out) {
             ZEF::ICoEdgeData* c = nullptr;
             const auto rc = wire->CoEdge(i, c);
             out = c;
             return rc;
         },
         coedge,
         {1, -1},
         coedge->Owner(),
         wire},
    };
    for (const Level& level : levels) {
        SCOPED_TRACE(level.name);
        EXPECT_EQ(level.owner, level.expectedOwner);
        const void* again = nullptr;
        EXPECT_EQ(level.get(0, again), ZEF::kDataSuccess);
        EXPECT_EQ(again, level.child);
        for (int index : level.refused) {
            const void* out = &again;
            EXPECT_EQ(level.get(index, out), ZEF::kDataNoObject) << index;
            EXPECT_EQ(out, nullptr);
        }
    }
    // Any index gives the one wire.
    ZEF::IWireData* other = nullptr;
    // Index 5 is far beyond the single wire, yet it succeeds and gives that wire, unlike the lump,
    // shell and coedge getters, which refuse 1.
    EXPECT_EQ(shell->Wire(5, other), ZEF::kDataSuccess);
    EXPECT_EQ(other, wire);
    EXPECT_EQ(edge->Owner(), coedge);
    ZEF::IEdgeData* sameEdge = nullptr;
    EXPECT_EQ(coedge->Edge(sameEdge), ZEF::kDataSuccess);
    EXPECT_EQ(sameEdge, edge);

    // No faces, one wire and coedge, the coedge against its edge, no vertices.
    int n = -1;
    EXPECT_EQ(lump->ShellCount(n), ZEF::kDataSuccess);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(shell->FaceCount(n), ZEF::kDataSuccess);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(shell->WireCount(n), ZEF::kDataSuccess);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(wire->CoEdgeCount(n), ZEF::kDataSuccess);
    EXPECT_EQ(n, 1);
    for (int index : {0, -1}) {
        // A non-null address that is never followed. It shows that a refused call writes null and
        // does not just leave the pointer alone.
        ZEF::IFaceData* face = reinterpret_cast<ZEF::IFaceData*>(&n);
        EXPECT_EQ(shell->Face(index, face), ZEF::kDataNoObject);
        EXPECT_EQ(face, nullptr);
    }
    EXPECT_FALSE(coedge->Sense());
    bool flag = true;
    // The flag is set to true before each call, so a false afterwards must have been written by
    // the call.
    EXPECT_EQ(lump->QueryFlag(flag), ZEF::kDataSuccess);
    EXPECT_FALSE(flag);
    flag = true;
    EXPECT_EQ(shell->QueryFlag(flag), ZEF::kDataSuccess);
    EXPECT_FALSE(flag);
    EXPECT_FALSE(edge->QueryFlag());
    ZEF::IVertexData* start = reinterpret_cast<ZEF::IVertexData*>(&n);
    ZEF::IVertexData* end = start;
    // A missing vertex is a success with a null pointer, not kDataNoObject as for a missing face,
    // so callers have to test the pointer as well as the code.
    EXPECT_EQ(edge->StartVertex(start), ZEF::kDataSuccess);
    EXPECT_EQ(edge->EndVertex(end), ZEF::kDataSuccess);
    EXPECT_EQ(start, nullptr);
    EXPECT_EQ(end, nullptr);

    // Curve: a new object on every call, owned by the edge, both alive.
    ZEF::ICurveData* first = nullptr;
    ZEF::ICurveData* second = nullptr;
    ASSERT_EQ(edge->Curve(first), ZEF::kDataSuccess);
    ASSERT_EQ(edge->Curve(second), ZEF::kDataSuccess);
    // Both curves exist at the same time, so different addresses do mean different objects.
    EXPECT_NE(first, second);
    const auto* line = dynamic_cast<const ZEF::IPolyLineData*>(first);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Owner(), edge);
    double x = 0, y = 0, z = 0;
    // Point 1 is the end of entity 410, [1, 0, 0]. The coordinate comes out as 1.0, without the
    // scale factor 2.0 that the body applies to its linear tolerance.
    EXPECT_EQ(dynamic_cast<const ZEF::IPolyLineData*>(second)->Point(1, x, y, z),
              ZEF::kDataSuccess);
    EXPECT_EQ(x, 1.0);
}

TEST_F(WireBody, TheEdgesCurveFollowsTheEntitysTypeCode) {
    enum Kind { kPolyline, kArc, kNurbs, kNone };
    struct Case {
        int index;
        Kind kind;
        // Only the composite at index 6 is expected to consult the hook, once. Types 10 and -1 and
        // the item without an entity give no curve silently.
        int hooks; // assertion-hook consultations
    };
    // The arc and the ellipse both arrive as IEllipseData. Indices 3, 4 and 5 all end as NURBS
    // curves, though the form comes from the entity itself, from its B-spline form and from the
    // curve item.
    const std::vector<Case> cases{{0, kPolyline, 0}, {1, kArc, 0},   {2, kArc, 0},  {3, kNurbs, 0},
                                  {4, kNurbs, 0},    {5, kNurbs, 0}, {6, kNone, 1}, {7, kNone, 0},
                                  {8, kNone, 0},     {9, kNone, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ZEF::IEdgeData* edge = EdgeOf(Make(c.index));
        ASSERT_NE(edge, nullptr);
        // The counter is a running total, so each case compares the difference around its one
        // call. It is read after Make and EdgeOf, so that whatever they consult is not counted.
        const std::uint64_t hooks = ZEF::AssertOption::ConsultCount();
        // Any non-null address will do here; it is not followed. The kNone cases need it to see
        // that the call nulls the pointer.
        ZEF::ICurveData* curve = reinterpret_cast<ZEF::ICurveData*>(edge);
        const DataReturnCodeEnum rc = edge->Curve(curve);
        EXPECT_EQ(ZEF::AssertOption::ConsultCount() - hooks, static_cast<std::uint64_t>(c.hooks));
        switch (c.kind) {
        case kPolyline:
            EXPECT_NE(dynamic_cast<const ZEF::IPolyLineData*>(curve), nullptr);
            break;
        case kArc:
            EXPECT_NE(dynamic_cast<const ZEF::IEllipseData*>(curve), nullptr);
            break;
        case kNurbs:
            EXPECT_NE(dynamic_cast<const ZEF::INurbsCurveData*>(curve), nullptr);
            break;
        case kNone:
            EXPECT_EQ(rc, ZEF::kDataNoObject);
            EXPECT_EQ(curve, nullptr);
            // Goes on to the next case, past the success check below the switch, which holds only
            // for the kinds that give a curve.
            continue;
        }
        EXPECT_EQ(rc, ZEF::kDataSuccess);
    }
    // Type 9 takes the curve item's own form, types 3 to 8 the entity's.
    ZEF::ICurveData* curve = nullptr;
    // Index 5 is item 46, whose own form ends in [2, 2, 2], hence x = 2. Index 4 is entity 414,
    // whose form ends in [0, 0, 1], hence z = 1.
    ASSERT_EQ(EdgeOf(Make(5))->Curve(curve), ZEF::kDataSuccess);
    const auto* nurbs = dynamic_cast<const ZEF::INurbsCurveData*>(curve);
    double x = 0, y = 0, z = 0, w = 0;
    ASSERT_EQ(nurbs->ControlPoint(1, x, y, z, w), ZEF::kDataSuccess);
    EXPECT_EQ(x, 2.0);
    ASSERT_EQ(EdgeOf(Make(4))->Curve(curve), ZEF::kDataSuccess);
    ASSERT_EQ(dynamic_cast<const ZEF::INurbsCurveData*>(curve)->ControlPoint(1, x, y, z, w),
              ZEF::kDataSuccess);
    EXPECT_EQ(z, 1.0);
}

TEST_F(WireBody, IdsUnitsTolerancesAndKey) {
    // The edge's data id and number are the entity's; without an entity
    // there are neither.
    ZEF::IEdgeData* edge = EdgeOf(Make(1));
    UTF8String id;
    UTF16String tag;
    EXPECT_EQ(edge->DataId(id, tag), ZEF::kDataSuccess);
    EXPECT_EQ(id, "411");
    EXPECT_EQ(tag, u"ZEF_WIRE_EDGE_FROM_PROE");
    EXPECT_EQ(edge->EdgeId(), 411);
    ZEF::IEdgeData* bare = EdgeOf(Make(9));
    // `id` and `tag` still hold the values of the edge before, so only the return code is checked
    // here.
    EXPECT_EQ(bare->DataId(id, tag), ZEF::kDataNotAvailable);
    EXPECT_EQ(bare->EdgeId(), 0);

    struct Case {
        const char* dataId;
        DataReturnCodeEnum rc;
        // Whether VersionPersistentId gives the data id. It is separate from `rc` because the two
        // differ for "0", which DataId refuses but which still serves as the version's persistent
        // id.
        bool persistent;
    };
    for (const Case& c : std::vector<Case>{{"17_2", ZEF::kDataSuccess, true},
                                           {"0", ZEF::kDataNotAvailable, true},
                                           {"", ZEF::kDataNotAvailable, false}}) {
        SCOPED_TRACE(c.dataId);
        const GrWireBodyData& body = Make(0, c.dataId);
        // The marker text shows that a refused call leaves its strings as they were, unlike the
        // pointer getters, which write null.
        UTF8String got = "untouched";
        UTF16String gotTag = u"untouched";
        EXPECT_EQ(body.DataId(got, gotTag), c.rc);
        EXPECT_EQ(got, c.rc == ZEF::kDataSuccess ? c.dataId : "untouched");
        EXPECT_EQ(gotTag, c.rc == ZEF::kDataSuccess ? u"ZEF_WIRE_BODY_FROM_PROE" : u"untouched");
        UTF8String version = "untouched";
        EXPECT_EQ(body.VersionPersistentId(version) == ZEF::kSpecified, c.persistent);
        EXPECT_EQ(version, c.persistent ? c.dataId : "untouched");
    }

    GrWireBodyData& body = Make(0);
    ZEF::UnitTypeEnum length = ZEF::kUnitUnknown, display = length, angle = length;
    body.LengthUnit(length);
    body.DisplayLengthUnit(display);
    body.DisplayAngleUnit(angle);
    EXPECT_EQ(length, 11);
    EXPECT_EQ(display, 0);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(body.SourceGeometryType(), 5);
    EXPECT_TRUE(body.IsThreadSafe());
    EXPECT_TRUE(body.IsVisible());
    EXPECT_EQ(body.Transform(), nullptr);
    // Scale factor 2.0 (unit factor 0.02) times the point tolerance 0.25.
    EXPECT_EQ(body.LinearTolerance(), 0.5);
    EXPECT_EQ(body.AngularTolerance(), 0.125);
    EXPECT_EQ(body.ParamTolerance(), 1e-6);
    // A scale of 1.0 creates no transform, so Transform() stays null. Only the 2.0 below creates
    // one, with the factor on its diagonal.
    body.ApplyScale(1.0);
    EXPECT_EQ(body.Transform(), nullptr);
    body.ApplyScale(2.0);
    ASSERT_NE(body.Transform(), nullptr);
    EXPECT_EQ(body.Transform()->Element(0, 0), 2.0);

    // With hashing off the key is readable text that can be searched for a single entry. The
    // switch is static and outlives this body, so it is turned on again right after the key is
    // made.
    ZEF::ChangeKeyUtil::SetHashingEnabled(false);
    UTF8String key;
    EXPECT_EQ(body.ChangeKey(ZEF::kSnapshotVersionCurrent, key), ZEF::kSpecified);
    ZEF::ChangeKeyUtil::SetHashingEnabled(true);
    // The same 5 that SourceGeometryType() returned above.
    EXPECT_NE(key.find("#SrcGeomType: 5"), std::string::npos) << key;
    // The body-data walk reaches the wire's curve.
    const std::string walk = ZEF::BodyDataChecksum(body.BodyData()).WalkText();
    EXPECT_NE(walk.find("wires: 0 1"), std::string::npos) << walk;
    EXPECT_NE(walk.find("edge: 0 410 ZEF_WIRE_EDGE_FROM_PROE"), std::string::npos) << walk;

    // Without a curve: one lump counted, none given.
    const GrWireBodyData& empty = Make(-1);
    int lumps = 0;
    // The count does not depend on the curve, so a caller that trusts it must still check the
    // result of Lump.
    EXPECT_EQ(empty.LumpCount(lumps), ZEF::kDataSuccess);
    EXPECT_EQ(lumps, 1);
    ZEF::ILumpData* lump = reinterpret_cast<ZEF::ILumpData*>(&lumps);
    EXPECT_EQ(empty.Lump(0, lump), ZEF::kDataNoObject);
    EXPECT_EQ(lump, nullptr);
}

TEST_F(WireBody, TheKeyChangesWithTheCurve) {
    std::vector<std::string> keys;
    // The first two rounds use the same line and the third a longer one. Equal keys must therefore
    // come from equal geometry even across separate passes, and a moved end point must change the
    // key.
    for (const char* end : {"[1, 0, 0]", "[1, 0, 0]", "[2, 0, 0]"}) {
        // The body of the last round goes before its pass ends. Without End() the next Make would
        // reuse the running pass and ignore the new JSON, and all three keys would match.
        bodies_.clear();
        End();
        const std::string json =
            std::string(R"({"curves": [{"id": 410, "type": "line", "start": [0, 0, 0], "end": )") +
            end + R"(}], "curveItems": [{"id": 41, "entity": 410}]})";
        UTF8String key;
        Make(0, "41", json).ChangeKey(ZEF::kSnapshotVersionCurrent, key);
        keys.push_back(key);
    }
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_NE(keys[0], keys[2]);
}

TEST_F(WireBody, RegistersItsEdgeUnderTheCurveItemsId) {
    // The pass is started here because the scope data is needed before the first Make, which then
    // finds the pass running and uses it.
    ASSERT_TRUE(Begin(kCurves, &filter_));
    ZEF::PROEPartScopeData& scope = *Part()->ScopeData();
    Make(1, "42").CollectSubEntityIds(scope);
    Make(9, "50").CollectSubEntityIds(scope); // no entity, no data id: nothing
    Make(-1, "0").CollectSubEntityIds(scope); // no curve: nothing
    ASSERT_EQ(scope.Entities().count(42), 1u);
    // The entry pairs the body's own id with a sub-entity id composed from the edge's data id,
    // 411, and its tag. Index 1 is curve item 42 over entity 411, so the key and the edge's id
    // differ.
    EXPECT_EQ(scope.Entities().at(42).first, "wire|42");
    EXPECT_EQ(scope.Entities().at(42).second,
              ZEF::StringUtil::ComposeSubEntId("411", "ZEF_WIRE_EDGE_FROM_PROE"));
    EXPECT_EQ(scope.Entities().count(50), 0u);
}

TEST_F(WireBody, HandlesAreReleasedUnderTheLockAndErrorsPass) {
    // Edges are collected before the watch starts, so releases made while building the bodies are
    // not counted. The pointers belong to the bodies.
    std::vector<ZEF::IEdgeData*> edges;
    // Indices 0 to 5 are the ones that have a curve, which is why Curve must succeed for every
    // edge below.
    for (int index = 0; index < 6; ++index)
        edges.push_back(EdgeOf(Make(index)));
    {
        zeftest::ReleaseWatch watch;
        for (ZEF::IEdgeData* edge : edges) {
            ZEF::ICurveData* curve = nullptr;
            EXPECT_EQ(edge->Curve(curve), ZEF::kDataSuccess);
            UTF8String id;
            UTF16String tag;
            // The results don't matter here; the calls are made for the handles they may take and
            // release while the watch is counting.
            edge->DataId(id, tag);
            edge->EdgeId();
        }
        // Cleared while the watch is alive, so that releases made by the destructors count too.
        // The pointers in `edges` dangle from here on and are not used again.
        bodies_.clear();
        // Without this check the one below would also pass if the watch had seen no release at
        // all.
        EXPECT_GT(watch.Locked(), 0);
        EXPECT_EQ(watch.Unlocked(), 0);
    }
    // A toolkit error inside Curve passes out and leaves the lock free.
    ZEF::IEdgeData* edge = EdgeOf(Make(4));
    // Set only after the edge has been reached, so the failure strikes inside Curve. Index 4 is
    // type 3, whose curve is built from the entity's B-spline form.
    gstub::FailWithKernelError("GetBsplineForm", 77);
    ZEF::ICurveData* curve = nullptr;
    ExpectKernelError([&] { edge->Curve(curve); }, 77);
    EXPECT_EQ(curve, nullptr);
    EXPECT_TRUE(zeftest::ToolkitLockIsFree());
}

TEST_F(WireBody, ThreadsWalkOneBody) {
    const GrWireBodyData& body = Make(3);
    std::vector<std::thread> threads;
    // Sized before the threads start, so the vector never reallocates and each thread writes only
    // its own string.
    std::vector<std::string> walks(4);
    // `t` is captured by value, because the loop changes it while earlier threads may still be
    // running.
    for (std::size_t t = 0; t < walks.size(); ++t)
        threads.emplace_back([&, t] { walks[t] = ZEF::BodyDataChecksum(&body).WalkText(); });
    // All threads are joined before the walks are read, which makes the comparison below free of
    // races.
    for (std::thread& t : threads)
        t.join();
    for (const std::string& walk : walks)
        EXPECT_EQ(walk, walks[0]);
    // Four equal walks could also all lack the curve; this makes sure that the walk got down to
    // the NURBS curve of index 3.
    EXPECT_NE(walks[0].find("nurbs"), std::string::npos) << walks[0];
}

} // namespace
