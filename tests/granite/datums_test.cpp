// Datum lists and their geometry: absent, empty and filled lists, optional
// geometry parts, refusals, and the datum queries as fault points.
#include "fixture.h"

namespace {

// Fixture that retrieves a model from JSON and reads its datum lists.
class DatumsTest : public GraniteTest {
protected:
    // Writes to the same file name on every call, so a test that retrieves repeatedly resets the
    // stub in between. A refused file gives a null handle and a recorded failure, so callers
    // assert the model first.
    xrchandle<KWModel> retrieve(const std::string& json) {
        const std::string file = write("datums.prt", "#UGC:2 PART", json);
        xrchandle<KWSession> work = xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
        xrchandle<KWModel> model = work->RetrieveModel(file, false, {}, {}, {});
        EXPECT_TRUE(model) << gstub::LastRefusal();
        return model;
    }
    // Lists hold their entries under a general type, so the cast is needed before datum queries
    // can be made.
    static xrchandle<KDatum> datum(const xrchandle<KList>& list, std::int32_t i) {
        return xrchandle_cast<KDatum>(list->GetItem(i));
    }
};

// Used by the geometry test and by the fault point test. The latter relies on axis 10 naming
// feature 3, because it goes on to query the feature it gets from that axis.
const char* const kDatums = R"json({
  "features": [{"id": 3, "type": 926, "items": [10]}],
  "datums": {
    "points": [{"id": 1, "point": [1, 2, 3]}, null, {"id": 2}],
    "axes": [{"id": 10, "line": {"start": [0, 0, 0], "end": [0, 0, 10]}, "feature": 3},
             {"id": 11, "line": {"start": [1, 1, 1]}}],
    "planes": [{"id": 20, "csys": {"origin": [0, 0, 5], "zAxis": [0, 0, 2]}},
               {"id": 21, "csys": null,
                "attributes": {"4": [{"type": "name", "target": {"item": 21}, "text": "TOP"}]}}]
  }
})json";

TEST_F(DatumsTest, ListsHoldDatumsWithTheirKindsAndGeometry) {
    xrchandle<KWModel> model = retrieve(kDatums);
    ASSERT_TRUE(model);
    const xrchandle<KList> points = model->ModelDatumPointList();
    ASSERT_TRUE(points);
    EXPECT_EQ(points->GetCount(), 3);
    // The null between the two points keeps its place, so the datum with id 2 is at index 2 and
    // the count is 3.
    EXPECT_EQ(points->GetItem(1), nullptr);
    // Kind codes tell the three lists apart: 12 for points, 11 for axes and 7 for planes.
    EXPECT_EQ(datum(points, 0)->ItemKindQuery(), 12);
    const xrchandle<KPoint3D> p = xrchandle_cast<KPoint3D>(datum(points, 0)->DatumGeometry());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Z(), 3.0);
    // Point 2 is described by its id alone. It is still a datum in the list, only without
    // geometry.
    EXPECT_FALSE(datum(points, 2)->DatumGeometry());
    // The same geometry object on every call.
    EXPECT_EQ(datum(points, 0)->DatumGeometry(), datum(points, 0)->DatumGeometry());

    const xrchandle<KList> axes = model->ModelDatumAxisList();
    EXPECT_EQ(datum(axes, 0)->ItemKindQuery(), 11);
    const xrchandle<KLine> full = xrchandle_cast<KLine>(datum(axes, 0)->DatumGeometry());
    ASSERT_TRUE(full);
    EXPECT_EQ(full->LineEndPoint()->Z(), 10.0);
    // Axis 11 gives a start but no end. The line object exists all the same, and only the missing
    // end is null.
    const xrchandle<KLine> half = xrchandle_cast<KLine>(datum(axes, 1)->DatumGeometry());
    ASSERT_TRUE(half);
    EXPECT_TRUE(half->LineStartPoint());
    EXPECT_FALSE(half->LineEndPoint());

    const xrchandle<KList> planes = model->ModelDatumPlaneList();
    EXPECT_EQ(datum(planes, 0)->ItemKindQuery(), 7);
    const xrchandle<KCsys> csys = xrchandle_cast<KCsys>(datum(planes, 0)->DatumGeometry());
    ASSERT_TRUE(csys);
    EXPECT_EQ(csys->GetOrigin()->Z(), 5.0);
    // The axis was given as [0, 0, 2] and comes back with its length of 2, not scaled to a unit
    // vector.
    EXPECT_EQ(csys->GetZAxis()->Z(), 2.0);
    EXPECT_FALSE(csys->GetXAxis());
    // A null csys removes the geometry but not the rest of the datum: the attribute stored under
    // the key "4" is still found on plane 21.
    EXPECT_FALSE(datum(planes, 1)->DatumGeometry());
    EXPECT_TRUE(datum(planes, 1)->AttributeList(4));
}

// A list that is left out or null gives a null handle, while an empty array gives a list that
// exists.
TEST_F(DatumsTest, AbsentNullAndEmptyListsDiffer) {
    struct Case {
        const char* json;
        bool points, axes, planes;
    };
    const Case cases[] = {
        {R"({})", false, false, false},
        {R"({"datums": {}})", false, false, false},
        {R"({"datums": {"points": null, "axes": [], "planes": null}})", false, true, false},
        {R"({"datums": {"planes": [{"id": 3}]}})", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Each pass writes other content under the same file name, so the stub starts afresh
        // before the file is retrieved.
        gstub::Reset();
        xrchandle<KWModel> model = retrieve(c.json);
        ASSERT_TRUE(model);
        // Only the presence of each list is compared. In the third row the empty axes array must
        // therefore count as true.
        EXPECT_EQ(bool(model->ModelDatumPointList()), c.points);
        EXPECT_EQ(bool(model->ModelDatumAxisList()), c.axes);
        EXPECT_EQ(bool(model->ModelDatumPlaneList()), c.planes);
    }
}

TEST_F(DatumsTest, UnknownOrMisplacedMembersRefuseTheFile) {
    // In order: a list name that datums do not have, a point without an id, a line given to a
    // point, a start with two numbers, an unknown csys member, and an object where an array
    // belongs.
    const char* const bad[] = {
        R"({"datums": {"curves": []}})",
        R"({"datums": {"points": [{"point": [1, 2, 3]}]}})",
        R"({"datums": {"points": [{"id": 1, "line": null}]}})",
        R"({"datums": {"axes": [{"id": 1, "line": {"start": [0, 0]}}]}})",
        R"({"datums": {"planes": [{"id": 1, "csys": {"yAxis": [0, 1, 0]}}]}})",
        R"({"datums": {"planes": {"id": 1}}})",
    };
    for (const char* json : bad) {
        SCOPED_TRACE(json);
        // Any reason will do here; the wording is not fixed by this test.
        EXPECT_NE(gstub::CheckModelFile(write("bad.prt", "#UGC:2 PART", json)), "");
    }
}

TEST_F(DatumsTest, DatumsAndCurveItemsAreFoundById) {
    // Id 7 is shared by a point, an axis and a curve item, and id 20 by two planes, so a lookup in
    // the wrong list or of the wrong duplicate would show.
    xrchandle<KWModel> model = retrieve(R"json({
      "datums": {"points": [null, {"id": 1}, {"id": 7}],
                 "axes": [{"id": 7}],
                 "planes": [{"id": 20}, {"id": 20}]},
      "curveItems": [{"id": 7, "entity": 70}]
    })json");
    ASSERT_TRUE(model);
    // Each lookup searches its own list only; of two with one id the first wins.
    const xrchandle<KList> planes = model->ModelDatumPlaneList();
    EXPECT_EQ(model->GetDatumPlaneById(20), datum(planes, 0));
    // Point 7 is at index 2, behind a null entry, so the search has to step over nulls.
    EXPECT_EQ(model->GetDatumPointById(7), datum(model->ModelDatumPointList(), 2));
    // Kind 11 shows that the axis was found and not the point with the same id.
    EXPECT_EQ(model->GetDatumAxisById(7)->ItemKindQuery(), 11);
    EXPECT_EQ(model->GetCurveItemById(7), model->ModelCurveList()->GetItem(0));
    EXPECT_FALSE(model->GetDatumPlaneById(7));
    EXPECT_FALSE(model->GetDatumAxisById(20));
    EXPECT_FALSE(model->GetCurveItemById(70)); // an entity is no item of the list
    EXPECT_FALSE(model->GetDatumPointById(-1));

    xrchandle<KWSession> work = xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
    // This file has a header and no JSON, so the lookups must also answer null when the model
    // describes no datums or curve items.
    xrchandle<KWModel> bare =
        work->RetrieveModel(write("bare.prt", "#UGC:2 PART"), false, {}, {}, {});
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->GetDatumPlaneById(20));
    EXPECT_FALSE(bare->GetCurveItemById(7));
}

TEST_F(DatumsTest, FeaturesAreFoundByIdAndByTheirDatums) {
    // Axis 10 and plane 20 name a feature, axis 11 gives null and axis 12 leaves it out. Features
    // 5, 6 and 7 have filled, null and empty items.
    xrchandle<KWModel> model = retrieve(R"json({
      "features": [{"id": 5, "type": 926, "items": [51, 52],
                    "attributes": {"4": [{"type": "name", "target": {"item": 5}, "text": "AX"}]}},
                   {"id": 6, "items": null}, {"id": 7, "items": []}],
      "datums": {"axes": [{"id": 10, "feature": 5}, {"id": 11, "feature": null}, {"id": 12}],
                 "planes": [{"id": 20, "feature": 6}]}
    })json");
    ASSERT_TRUE(model);
    const xrchandle<KFeature> axis = model->GetFeatureById(5);
    ASSERT_TRUE(axis);
    EXPECT_EQ(axis->GetId(), 5);
    EXPECT_EQ(axis->GetFeatureType(), 926);
    EXPECT_TRUE(axis->AttributeList(4));
    const xrchandle<KList> items = axis->GetFeatureItems();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->GetCount(), 2);
    EXPECT_EQ(xrchandle_cast<KItem>(items->GetItem(1))->GetId(), 52);
    EXPECT_EQ(axis->GetFeatureItems(), items); // the same list every time
    // Feature 6 states no type and reports 0.
    EXPECT_EQ(model->GetFeatureById(6)->GetFeatureType(), 0);
    // Null items give no list, while the empty array of feature 7 gives a list of length 0.
    EXPECT_FALSE(model->GetFeatureById(6)->GetFeatureItems());
    EXPECT_EQ(model->GetFeatureById(7)->GetFeatureItems()->GetCount(), 0);
    // 10 is the id of an axis, and features are searched by their own ids only.
    EXPECT_FALSE(model->GetFeatureById(10));

    const xrchandle<KList> axes = model->ModelDatumAxisList();
    // The lookup by datum and the lookup by id must lead to the same feature object.
    EXPECT_EQ(model->GetItemFeature(datum(axes, 0)), axis);
    EXPECT_FALSE(model->GetItemFeature(datum(axes, 1)));
    EXPECT_FALSE(model->GetItemFeature(datum(axes, 2)));
    EXPECT_EQ(model->GetItemFeature(model->GetDatumPlaneById(20)), model->GetFeatureById(6));
    EXPECT_FALSE(model->GetItemFeature(xrchandle<KItem>()));
    // Item 51 is listed under feature 5, yet has no feature here. The answer comes from the
    // "feature" member of a datum, not from a search through the items of the features.
    EXPECT_FALSE(model->GetItemFeature(xrchandle_cast<KItem>(items->GetItem(0))));
}

// Covers features that are malformed or repeated, and a datum that names a feature the file does
// not describe.
TEST_F(DatumsTest, FeaturesAreRefused) {
    struct Case {
        const char* json;
        const char* reason;
    } cases[] = {
        {R"({"features": [{"type": 926}]})", "\"id\" is missing"},
        {R"({"features": [{"id": 1}, {"id": 1}]})", "the feature id is used twice"},
        {R"({"datums": {"axes": [{"id": 1, "feature": 4}]}})", "no feature has this id"},
        {R"({"features": [{"id": 1, "owner": 2}]})", "unknown member \"owner\""},
        {R"({"features": [null]})", ""},
        {R"({"features": [{"id": 1, "items": [1.5]}]})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::string reason = gstub::CheckModelFile(write("bad.prt", "#UGC:2 PART", c.json));
        EXPECT_NE(reason, "");
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

TEST_F(DatumsTest, EveryDatumQueryIsAFaultPoint) {
    // Each name here needs a matching call in the try block below. Without one the armed fault is
    // never reached and the pass fails.
    const char* const ops[] = {"ModelDatumPointList", "ModelDatumAxisList", "ModelDatumPlaneList",
                               "DatumGeometry",       "LineStartPoint",     "LineEndPoint",
                               "GetOrigin",           "GetZAxis",           "GetXAxis",
                               "GetDatumPointById",   "GetDatumAxisById",   "GetDatumPlaneById",
                               "GetCurveItemById",    "GetFeatureById",     "GetItemFeature",
                               "GetFeatureType",      "GetFeatureItems"};
    for (const char* op : ops) {
        SCOPED_TRACE(op);
        // Clears the fault and the model left by the previous pass.
        gstub::Reset();
        xrchandle<KWModel> model = retrieve(kDatums);
        // Armed only after the model is retrieved, so loading the file cannot set it off.
        gstub::FailWithKernelError(op, 10501);
        bool thrown = false;
        // The calls run in a fixed order until the armed one throws, and the rest are skipped.
        // Later calls use earlier results: the line comes from the axis list, the csys from the
        // plane list and the feature from axis 10.
        try {
            model->ModelDatumPointList();
            const xrchandle<KList> axes = model->ModelDatumAxisList();
            const xrchandle<KLine> line = xrchandle_cast<KLine>(datum(axes, 0)->DatumGeometry());
            line->LineStartPoint();
            line->LineEndPoint();
            const xrchandle<KList> planes = model->ModelDatumPlaneList();
            const xrchandle<KCsys> csys = xrchandle_cast<KCsys>(datum(planes, 0)->DatumGeometry());
            csys->GetOrigin();
            csys->GetZAxis();
            csys->GetXAxis();
            model->GetDatumPointById(1);
            model->GetDatumAxisById(10);
            model->GetDatumPlaneById(20);
            // The model has no curve items, so without a fault this finds nothing. The fault must
            // be raised even so.
            model->GetCurveItemById(1);
            const xrchandle<KFeature> feature = model->GetItemFeature(datum(axes, 0));
            model->GetFeatureById(3);
            feature->GetFeatureType();
            feature->GetFeatureItems();
        } catch (xthrowable* error) {
            // Holds the thrown object while it is cast and its number is read.
            const xrchandle<xthrowable> held = xrchandle<xthrowable>::adopt(error);
            // Another kind of exception, or a kernel error with a different number, leaves this
            // false, so only the armed fault passes.
            thrown =
                KXKernelError::cast(error) && KXKernelError::cast(error)->ErrorNumber() == 10501;
        }
        EXPECT_TRUE(thrown);
    }
}

} // namespace
