// Work axes, points and planes and their building from a model's datum
// lists: gating by the filter options and hidden layers, ids, names,
// scaling, geometry, change keys, toolkit errors, and what the host driver
// shows of them.
#include "document/work_feature_builders.h"
#include "document/work_features.h"
#include "host_driver/host_driver.h"
#include "producer/file_errors.h"
#include "producer/model_items.h"
#include "producer/producer_impl.h"
#include "support/keys.h"
#include "support/model_dir.h"
#include "support/stand_in.h"
#include "zef/util.h"
#include "zef_proe/producer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ZEF::FilterOptions;
using ZEF::IObject;
using ZEF::PROEWorkAxis;
using ZEF::PROEWorkPlane;
using ZEF::PROEWorkPoint;
using ZEF::UTF16String;
using ZEF::UTF8String;

// A pass on a part file runs (so that the filter options reach the
// builders through the session accessor); the builders are run on the
// part's model as the part will run them.
class WorkFeatures : public zeftest::StandInTest {
protected:
    // Lets go of the built objects, the model handle and the record while the pass is still
    // running, then ends it and drops the producer. OpenFile repeats the same order before each
    // new pass.
    void TearDown() override {
        Clear();
        model_.release();
        if (record_.model)
            ZEF::PROEUtil::DestroyComponentModelRecord(record_);
        if (producer_)
            producer_->EndProcess();
        producer_.reset();
        StandInTest::TearDown();
    }
    // Opens the part; `filter` null passes no filter options.
    void Open(const std::string& json, const FilterOptions* filter = nullptr) {
        // The session reads a file once, so every model gets a name of its own.
        OpenFile(
            dir_.WriteModel("datums" + std::to_string(++opened_) + ".prt", "#UGC:2 PART", json),
            filter);
    }
    // Starts afresh each time, so a test can call it in a loop: what the preceding round left is
    // taken down before the next producer is made. The filter goes to BeginProcess; model_ and
    // record_ are then set up for the builders, which the test runs itself through Build.
    void OpenFile(const std::string& path, const FilterOptions* filter) {
        Clear();
        model_.release();
        if (record_.model)
            ZEF::PROEUtil::DestroyComponentModelRecord(record_);
        if (producer_)
            producer_->EndProcess();
        producer_ = std::make_unique<ZEF::PROEProducer>(UTF16String::FromUTF8(path), &options_);
        producer_->BeginProcess(ZEF::IdSet(), filter, &events_);
        xrchandle<KWSession> work = xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
        model_ = work->RetrieveModel(path, false, {}, {}, {});
        ASSERT_TRUE(model_) << gstub::LastRefusal();
        record_ = ZEF::PROEUtil::MakeComponentModelRecord(model_);
        ZEF::PROEUtil::CollectModelItems(record_);
    }
    // The 37 comes back as the features' length unit and "P" as the first segment of their ids;
    // tests below check both. With withHidden false the record is null, and the builders treat
    // nothing as hidden.
    ZEF::PROEUtil::WorkFeatureInputRecord Input(bool withHidden = true) {
        return ZEF::PROEUtil::MakeWorkFeatureRecord(model_, 37, withHidden ? &record_ : nullptr,
                                                    "P");
    }
    // Builds with the model's own box.
    void Build(bool withHidden = true) {
        // Objects go into built_ without emptying it first. Open clears it; a test that builds
        // twice on one model calls Clear itself when it wants indexes to start at 0 again.
        EXPECT_TRUE(
            ZEF::PROEUtil::BuildWorkFeatures(Input(withHidden), model_->ModelOwnBox(), built_));
    }
    void Clear() { built_.clear(); }
    // "Point 1", "Axis 10 hidden", ... in list order.
    std::vector<std::string> Summary() const {
        std::vector<std::string> out;
        for (const auto& owned : built_) {
            const IObject* o = owned.get();
            const auto* f = dynamic_cast<const ZEF::IWorkFeature*>(o);
            std::string kind = dynamic_cast<const PROEWorkAxis*>(o)    ? "Axis"
                               : dynamic_cast<const PROEWorkPoint*>(o) ? "Point"
                               : dynamic_cast<const PROEWorkPlane*>(o) ? "Plane"
                                                                       : "?";
            UTF8String local;
            o->VersionPersistentId(local);
            out.push_back(kind + " " + local + (f && f->IsVisible() ? "" : " hidden"));
        }
        return out;
    }
    // Null for an index past the end as well as for an object of another type. In kEachKind, index
    // 3 is the first plane, after two points and one axis.
    template <class T> const T* At(std::size_t i) const {
        return i < built_.size() ? dynamic_cast<const T*>(built_[i].get()) : nullptr;
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlasts the producer
    // that was given a path in it.
    zeftest::ModelDir dir_;
    ZEF::PROEProducerOptions options_;
    ZEF::EventManager events_;
    std::unique_ptr<ZEF::PROEProducer> producer_;
    xrchandle<KWModel> model_;
    ZEF::PROEComponentModelRecord record_;
    std::vector<std::unique_ptr<IObject>> built_;
    int opened_ = 0;
};

// One datum of each kind visible, and a hidden point and plane.
const char* const kEachKind = R"json({
  "box": {"min": [-1, -2, -3], "max": [4, 5, 6]},
  "datums": {
    "points": [{"id": 1, "point": [1, 2, 3]}, {"id": 2, "point": [0, 0, 1]}],
    "axes": [{"id": 10, "line": {"start": [0, 0, 0], "end": [0, 0, 10]}}],
    "planes": [{"id": 20, "csys": {"origin": [0, 0, 0], "zAxis": [0, 0, 1], "xAxis": [1, 0, 0]}},
               {"id": 21, "csys": {"origin": [0, 0, 7], "zAxis": [0, 0, 1]}}]
  },
  "layers": [{"id": 1, "state": 2, "items": [{"kind": 12, "id": 2}, {"kind": 7, "id": 21}]}]
})json";

TEST_F(WorkFeatures, FilterAndHiddenLayersDecideWhatIsBuiltInKindOrder) {
    struct Case {
        const char* name;
        bool filter;
        FilterOptions::QueryEnum off; // kQueryCount: nothing switched off
        bool invisibleWanted;
        std::vector<std::string> expected;
    };
    // Points come first, then axes, then planes. The layer in kEachKind lists ids 2 and 21, the
    // two that are marked hidden here.
    const std::vector<std::string> all = {"Point 1", "Point 2 hidden", "Axis 10", "Plane 20",
                                          "Plane 21 hidden"};
    // In the first row invisibleWanted is false yet the hidden ones are expected, because no
    // filter is passed at all. The last row switches off planes and hidden features together, so
    // Point 2 drops out along with both planes.
    const Case cases[] = {
        {"no filter", false, FilterOptions::kQueryCount, false, all},
        {"everything wanted", true, FilterOptions::kQueryCount, true, all},
        {"no invisible",
         true,
         FilterOptions::kQueryCount,
         false,
         {"Point 1", "Axis 10", "Plane 20"}},
        {"no points",
         true,
         FilterOptions::kWantWorkPoints,
         true,
         {"Axis 10", "Plane 20", "Plane 21 hidden"}},
        {"no axes",
         true,
         FilterOptions::kWantWorkAxes,
         true,
         {"Point 1", "Point 2 hidden", "Plane 20", "Plane 21 hidden"}},
        {"no planes", true, FilterOptions::kWantWorkPlanes, false, {"Point 1", "Axis 10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterOptions filter;
        // kQueryCount is a marker here, not a query, and must not reach Set.
        if (c.off != FilterOptions::kQueryCount)
            filter.Set(c.off, false);
        filter.Set(FilterOptions::kWantInvisibleWorkFeature, c.invisibleWanted);
        Open(kEachKind, c.filter ? &filter : nullptr);
        Build();
        EXPECT_EQ(Summary(), c.expected);
    }
}

TEST_F(WorkFeatures, WithoutAComponentModelRecordEveryDatumIsVisible) {
    FilterOptions filter;
    filter.Set(FilterOptions::kWantInvisibleWorkFeature, false);
    Open(kEachKind, &filter);
    // No hidden feature is wanted, yet all five are expected: without the record nothing counts as
    // hidden, so the filter has nothing to drop. With the record, the same filter leaves three.
    Build(false);
    EXPECT_EQ(Summary(),
              (std::vector<std::string>{"Point 1", "Point 2", "Axis 10", "Plane 20", "Plane 21"}));
}

TEST_F(WorkFeatures, IdsUnitsAndDatumHandlesComeFromTheDatum) {
    Open(R"({"datums": {"axes": [null, {"id": 12}, {"id": -4}]}})");
    Build();
    ASSERT_EQ(built_.size(), 2u); // the empty list entry is skipped
    const auto* axis = At<PROEWorkAxis>(0);
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->Id(), ZEF::ObjectIdUtil::ComposeTripleSegmentId("P", "12", ""));
    UTF8String local = "untouched";
    EXPECT_EQ(axis->VersionPersistentId(local), ZEF::kSpecified);
    EXPECT_EQ(local, "12");
    At<PROEWorkAxis>(1)->VersionPersistentId(local);
    EXPECT_EQ(local, "-4");
    ZEF::UnitTypeEnum unit = ZEF::kUnitUnknown;
    EXPECT_EQ(axis->LengthUnit(unit), ZEF::kSpecified);
    EXPECT_EQ(static_cast<int>(unit), 37);
    const xrchandle<KDatum> datum = axis->DatumHandle();
    const xrchandle<KList> list = model_->ModelDatumAxisList();
    // Index 1, not 0: the feature keeps the handle of its own list entry, and entry 0 is the null
    // that was skipped.
    EXPECT_EQ(datum, list->GetItem(1));
    for (const double t :
         {axis->AngularTolerance(), axis->LinearTolerance(), axis->ParamTolerance()})
        EXPECT_EQ(t, -1.0);
}

TEST_F(WorkFeatures, NamesComeFromTheDatumThenFromTheModel) {
    // Point 1 has a name on both levels and its own wins. Point 2 has none of its own, so the
    // model's attribute aimed at item 2 is used. Point 3 has a name attribute without a target,
    // which is not taken, and no model attribute aims at it, so its name stays empty.
    Open(R"json({
      "attributes": {"4": [{"type": "name", "target": {"kind": 1, "item": 2}, "text": "BY_MODEL"},
                           {"type": "name", "target": {"kind": 1, "item": 1}, "text": "NOT_USED"}]},
      "datums": {"points": [
        {"id": 1, "attributes": {"4": [{"type": "name", "target": {"item": 1}, "text": "OWN"}]}},
        {"id": 2},
        {"id": 3, "attributes": {"4": [{"type": "name", "text": "NO_TARGET"}]}}]}
    })json");
    Build();
    ASSERT_EQ(built_.size(), 3u);
    EXPECT_EQ(built_[0]->Name(), u"OWN");
    EXPECT_EQ(built_[1]->Name(), u"BY_MODEL");
    EXPECT_EQ(built_[2]->Name(), u"");
}

TEST_F(WorkFeatures, OnlyUnitCodeSevenScales) {
    struct Case {
        int code;
        double factor;
        double scale; // 0: no transform
    };
    // With code 7 the scale is the factor times 100: 0.254 gives 25.4, while 0.01 gives 1.0, which
    // needs no transform. With codes 1 and 0 the factor is ignored, even though 0.254 would give a
    // scale under code 7.
    const Case cases[] = {{7, 0.254, 25.4}, {1, 0.254, 0.0}, {0, 0.5, 0.0}, {7, 0.01, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Open(R"({"lengthUnit": )" + std::to_string(c.code) + R"(, "unitFactor": )" +
             std::to_string(c.factor) +
             R"(, "datums": {"points": [{"id": 1}], "axes": [{"id": 2}], "planes": [{"id": 3}]}})");
        Build();
        ASSERT_EQ(built_.size(), 3u);
        for (const auto& owned : built_) {
            const IObject* o = owned.get();
            const ZEF::Matrix3d* m = dynamic_cast<const ZEF::IGeometry*>(o)->Transform();
            if (c.scale == 0.0) {
                EXPECT_EQ(m, nullptr);
                continue;
            }
            ASSERT_NE(m, nullptr);
            ZEF::Matrix3d expected;
            expected.SetScalingTransf(c.scale);
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    EXPECT_NEAR(m->Element(i, j), expected.Element(i, j), 1e-12);
        }
    }
}

TEST_F(WorkFeatures, ApplyScaleKeepsOneMatrixAndIgnoresFactorsOfOne) {
    Open(R"({"datums": {"points": [{"id": 1}]}})");
    Build();
    auto* point = dynamic_cast<PROEWorkPoint*>(built_.at(0).get());
    point->ApplyScale(1.0);
    // A factor this close to 1 counts as 1, so a tiny rounding error in it does not leave a matrix
    // behind.
    point->ApplyScale(1.0 + 1e-13);
    EXPECT_EQ(point->Transform(), nullptr);
    point->ApplyScale(25.4);
    const ZEF::Matrix3d* first = point->Transform();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Element(1, 1), 25.4);
    // The second factor replaces the first: the diagonal becomes 0.1, not 25.4 times 0.1 = 2.54.
    // The matrix object stays the same, so a pointer taken earlier sees the new scale.
    point->ApplyScale(0.1);
    EXPECT_EQ(point->Transform(), first);
    EXPECT_EQ(first->Element(2, 2), 0.1);
    EXPECT_EQ(first->Element(3, 3), 1.0);
}

TEST_F(WorkFeatures, AxesReadTheirLineOnlyWhenBothEndsExist) {
    struct Case {
        const char* line;
        double start[3], end[3], direction[3];
    };
    // The direction is end minus start and is not brought to unit length: (4, 6, 3) minus (1, 2,
    // 3) gives (3, 4, 0), of length 5. With one end missing, the end that is there is dropped too
    // and all three results stay at zero.
    const Case cases[] = {
        {R"({"start": [0, 0, 0], "end": [0, 0, 10]})", {0, 0, 0}, {0, 0, 10}, {0, 0, 10}},
        {R"({"start": [1, 2, 3], "end": [4, 6, 3]})", {1, 2, 3}, {4, 6, 3}, {3, 4, 0}},
        {R"({"start": [1, 2, 3]})", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {R"({"end": [1, 2, 3]})", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"null", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The text is pasted in as raw JSON, so "null" becomes a null line, not a string.
        Open(std::string(R"({"datums": {"axes": [{"id": 5, "line": )") + c.line + "}]}}");
        Build();
        const auto* axis = At<PROEWorkAxis>(0);
        ASSERT_NE(axis, nullptr);
        double v[3];
        axis->Position(v[0], v[1], v[2]);
        EXPECT_EQ(std::vector<double>(v, v + 3), std::vector<double>(c.start, c.start + 3));
        axis->EndPoint(v[0], v[1], v[2]);
        EXPECT_EQ(std::vector<double>(v, v + 3), std::vector<double>(c.end, c.end + 3));
        axis->Direction(v[0], v[1], v[2]);
        EXPECT_EQ(std::vector<double>(v, v + 3), std::vector<double>(c.direction, c.direction + 3));
    }
}

TEST_F(WorkFeatures, PointsWithoutGeometryStayAtTheOrigin) {
    Open(R"({"datums": {"points": [{"id": 1, "point": [1, -2, 3.5]}, {"id": 2}]}})");
    Build();
    double v[3] = {9, 9, 9};
    At<PROEWorkPoint>(0)->Position(v[0], v[1], v[2]);
    EXPECT_EQ(std::vector<double>(v, v + 3), (std::vector<double>{1, -2, 3.5}));
    // v still holds the first point here, so the zeros show that Position writes all three values
    // for a point without geometry.
    At<PROEWorkPoint>(1)->Position(v[0], v[1], v[2]);
    EXPECT_EQ(std::vector<double>(v, v + 3), (std::vector<double>{0, 0, 0}));
}

TEST_F(WorkFeatures, PlanesReadWhatTheirCoordinateSystemHas) {
    struct Case {
        const char* csys;
        std::vector<double> origin, normal;
        bool hasX;
        std::vector<double> extents;
    };
    const std::vector<double> box = {-1, -2, -3, 4, 5, 6};
    const std::vector<double> zero = {0, 0, 0};
    // Origin and normal are taken as a pair: with either missing, both stay zero. The x axis is
    // read on its own, so the second row has it without a normal. The normal keeps its length, (0,
    // 0, 2) in the first row. Extents need a coordinate system: with a null one they are zeros
    // although the model has a box.
    const Case cases[] = {
        {R"({"origin": [1, 2, 3], "zAxis": [0, 0, 2], "xAxis": [1, 0, 0]})",
         {1, 2, 3},
         {0, 0, 2},
         true,
         box},
        {R"({"origin": [1, 2, 3], "xAxis": [1, 0, 0]})", zero, zero, true, box},
        {R"({"zAxis": [0, 1, 0]})", zero, zero, false, box},
        {R"({"origin": [1, 2, 3], "zAxis": [0, 0, 1]})", {1, 2, 3}, {0, 0, 1}, false, box},
        {"null", zero, zero, false, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csys);
        Open(std::string(R"({"box": {"min": [-1, -2, -3], "max": [4, 5, 6]},
                              "datums": {"planes": [{"id": 5, "csys": )") +
             c.csys + "}]}}");
        Build();
        const auto* plane = At<PROEWorkPlane>(0);
        ASSERT_NE(plane, nullptr);
        double v[3];
        plane->Position(v[0], v[1], v[2]);
        EXPECT_EQ(std::vector<double>(v, v + 3), c.origin);
        plane->Normal(v[0], v[1], v[2]);
        EXPECT_EQ(std::vector<double>(v, v + 3), c.normal);
        // Preset so that the check below can tell an untouched argument from one written with
        // zeros.
        double x[3] = {7, 7, 7};
        EXPECT_EQ(plane->XDirection(x[0], x[1], x[2]), c.hasX);
        if (!c.hasX) {
            EXPECT_EQ(std::vector<double>(x, x + 3), (std::vector<double>{7, 7, 7}));
        }
        double e[6];
        EXPECT_TRUE(plane->Extents(e[0], e[1], e[2], e[3], e[4], e[5]));
        EXPECT_EQ(std::vector<double>(e, e + 6), c.extents);
    }
}

TEST_F(WorkFeatures, PlanesShareTheModelBoxAndWithoutABoxReportTheOrigin) {
    Open(kEachKind);
    Build();
    double a[6], b[6];
    At<PROEWorkPlane>(3)->Extents(a[0], a[1], a[2], a[3], a[4], a[5]);
    At<PROEWorkPlane>(4)->Extents(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ(std::vector<double>(a, a + 6), (std::vector<double>{-1, -2, -3, 4, 5, 6}));
    EXPECT_EQ(std::vector<double>(a, a + 6), std::vector<double>(b, b + 6));

    // Without this, index 3 would still name a plane of the first build.
    Clear();
    // A null box is accepted: the planes are still built, with zero extents.
    xrchandle<KBox3D> none;
    EXPECT_TRUE(ZEF::PROEUtil::BuildWorkFeatures(Input(), none, built_));
    At<PROEWorkPlane>(3)->Extents(a[0], a[1], a[2], a[3], a[4], a[5]);
    EXPECT_EQ(std::vector<double>(a, a + 6), std::vector<double>(6, 0.0));
}

TEST_F(WorkFeatures, AnnotationPlanesHaveNoDatum) {
    Open(R"({"box": {"min": [0, 0, 0], "max": [1, 1, 1]},
             "datums": {"planes": [{"id": 5, "csys": {"origin": [0, 0, 4], "zAxis": [0, 0, 1]}}]}})");
    const xrchandle<KList> planes = model_->ModelDatumPlaneList();
    xrchandle<KCsys> csys =
        xrchandle_cast<KCsys>(KDatum::cast(planes->GetItem(0))->DatumGeometry());
    xrchandle<KBox3D> box = model_->ModelOwnBox();
    const PROEWorkPlane plane("A", u"annotation plane", std::move(csys), std::move(box));
    UTF8String id = "untouched";
    // Built straight from a coordinate system, the plane has no datum to take an id from, so it
    // answers kNotSpecified and leaves the argument alone. Its geometry is still read: z is 4,
    // from the origin given above.
    EXPECT_EQ(plane.VersionPersistentId(id), ZEF::kNotSpecified);
    EXPECT_EQ(id, "untouched");
    EXPECT_FALSE(plane.DatumHandle());
    double v[3];
    plane.Position(v[0], v[1], v[2]);
    EXPECT_EQ(v[2], 4.0);
}

TEST_F(WorkFeatures, ChangeKeysFollowTheGeometry) {
    // Must be in place before the first ChangeKey call, since Section searches for readable
    // labels. Its destructor turns hashing on again, also when an ASSERT leaves the test early.
    zeftest::UnhashedKeys unhashed;
    Open(R"({"box": {"min": [0, 0, 0], "max": [1, 1, 1]}, "datums": {
      "points": [{"id": 1, "point": [1, 2, 3]}, {"id": 2, "point": [1, 2, 3]}],
      "axes": [{"id": 3, "line": {"start": [0, 0, 0], "end": [0, 0, 1]}},
               {"id": 4, "line": {"start": [0, 0, 0], "end": [0, 1, 0]}}],
      "planes": [{"id": 5, "csys": {"origin": [0, 0, 0], "zAxis": [0, 0, 1]}},
                 {"id": 6, "csys": {"origin": [0, 0, 0], "zAxis": [0, 0, 1], "xAxis": [0, 0, 0]}},
                 {"id": 7, "csys": {"origin": [0, 0, 0], "zAxis": [0, 0, 1], "xAxis": [1, 0, 0]}}]}})");
    Build(false);
    // Points are at 0 and 1, axes at 2 and 3, planes at 4 to 6. The two points have the same
    // coordinates but different ids, so their equal keys also show that the id is not part of the
    // key.
    ASSERT_EQ(built_.size(), 7u);
    std::vector<std::string> keys;
    for (const auto& owned : built_) {
        const IObject* o = owned.get();
        UTF8String key;
        EXPECT_EQ(o->ChangeKey(ZEF::kSnapshotVersionCurrent, key), ZEF::kSpecified);
        keys.push_back(key);
    }
    EXPECT_EQ(zeftest::Section(keys[0], "AngularTolerance"),
              zeftest::Section(keys[0], "ParamTolerance"));
    EXPECT_NE(zeftest::Section(keys[0], "LinearTolerance")->find("-1"), std::string::npos);
    EXPECT_EQ(keys[0], keys[1]); // a point's key holds only the shared sections
    EXPECT_NE(keys[2], keys[3]); // only the axes' directions differ
    EXPECT_EQ(keys[4], keys[5]); // a missing x direction is keyed as zeros
    EXPECT_NE(keys[5], keys[6]);
    EXPECT_NE(zeftest::Section(keys[4], "WorkFeaturePosition"), std::nullopt);
}

TEST_F(WorkFeatures, WithoutDatumListsNothingIsBuiltAndEveryBoxIsReleased) {
    Open(R"({"box": {"min": [0, 0, 0], "max": [1, 1, 1]}})");
    EXPECT_FALSE(ZEF::PROEUtil::ModelHasDatums(model_));
    // Build expects true here: the combined builder succeeds with nothing to do, while the three
    // single builders below answer false when their list is missing.
    Build();
    EXPECT_TRUE(built_.empty());
    EXPECT_FALSE(ZEF::PROEUtil::BuildWorkPlanes(Input(), model_->ModelOwnBox(), built_));
    EXPECT_FALSE(ZEF::PROEUtil::BuildWorkPoints(Input(), built_));
    EXPECT_FALSE(ZEF::PROEUtil::BuildWorkAxes(Input(), built_));

    // An empty list counts as a list.
    Open(R"({"datums": {"axes": []}})");
    EXPECT_TRUE(ZEF::PROEUtil::ModelHasDatums(model_));
    // The answer tells whether the list is there, not whether an object was built: axes give true
    // with an empty list, points false with none.
    EXPECT_TRUE(ZEF::PROEUtil::BuildWorkAxes(Input(), built_));
    EXPECT_FALSE(ZEF::PROEUtil::BuildWorkPoints(Input(), built_));
}

TEST_F(WorkFeatures, AToolkitErrorInTheWalkLeavesNothingBehind) {
    // One fault per round: op is the toolkit function that fails, kernel the kind of error it
    // throws, call the number of the call that it strikes.
    struct Case {
        const char* op;
        bool kernel;
        std::int32_t call;
    };
    // LineEndPoint belongs to axes and GetZAxis to planes, which come after the points, so those
    // rows fail when some of the walk's objects exist already.
    const Case cases[] = {
        {"ModelDatumPointList", true, 2}, {"ModelDatumAxisList", true, 2},
        {"DatumGeometry", true, 1},       {"DatumGeometry", false, 3},
        {"LineEndPoint", true, 1},        {"GetZAxis", true, 1},
        {"GetMaxPoint", true, 2},         {"GetId", true, 4},
        {"NameAttrText", true, 1},        {"X", true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " call " + std::to_string(c.call));
        Open(R"({"box": {"min": [0, 0, 0], "max": [1, 1, 1]}, "datums": {
          "points": [{"id": 1, "point": [1, 2, 3],
                      "attributes": {"4": [{"type": "name", "target": {"item": 1}, "text": "P"}]}},
                     {"id": 2, "point": [0, 0, 0]}],
          "axes": [{"id": 3, "line": {"start": [0, 0, 0], "end": [0, 0, 1]}}],
          "planes": [{"id": 5, "csys": {"origin": [0, 0, 0], "zAxis": [0, 0, 1]}},
                     {"id": 6, "csys": {"origin": [0, 0, 0], "zAxis": [0, 0, 1]}}]}})");
        // An object the caller already holds stays the caller's.
        ASSERT_TRUE(ZEF::PROEUtil::BuildWorkFeatures(Input(), xrchandle<KBox3D>(), built_));
        // Raw addresses are enough to compare identity and order: the first build's five objects
        // must still be there, and none from the failed walk.
        std::vector<const IObject*> before;
        for (const auto& owned : built_)
            before.push_back(owned.get());
        gstub::Fault fault;
        fault.op = c.op;
        fault.kernel = c.kernel;
        fault.number = 10059;
        fault.call = c.call;
        // Armed after the first build, so that just the second walk runs into it.
        gstub::AddFault(fault);
        bool thrown = false;
        try {
            ZEF::PROEUtil::BuildWorkFeatures(Input(), model_->ModelOwnBox(), built_);
        } catch (xthrowable* error) {
            // The toolkit throws a pointer; the wrapper is made from it and answers the error's
            // kind and number. Without kernel set, the number reads 0 although the fault was given
            // 10059.
            ZEF::PROEUtil::CaughtToolkitError caught(error);
            thrown = caught.IsKernelError() == c.kernel &&
                     caught.ErrorNumber() == (c.kernel ? 10059 : 0);
        }
        EXPECT_TRUE(thrown);
        std::vector<const IObject*> after;
        for (const auto& owned : built_)
            after.push_back(owned.get());
        EXPECT_EQ(after, before);
        // The next round opens a part and builds once before arming its own fault, and must not
        // meet this one.
        gstub::ClearFaults();
    }
}

TEST_F(WorkFeatures, TheHostDriverShowsGeometryUnitAndVisibility) {
    Open(kEachKind);
    Build();
    std::vector<zefhost::ObjectRecord> records;
    for (const auto& owned : built_) {
        const IObject* o = owned.get();
        zefhost::ObjectRecord r;
        zefhost::Describe(*o, r);
        records.push_back(r);
    }
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].kind, "WorkPoint");
    EXPECT_EQ(records[0].facts["position"], nlohmann::json({1.0, 2.0, 3.0}));
    EXPECT_EQ(records[1].facts["visible"], false);
    EXPECT_EQ(records[2].kind, "WorkAxis");
    EXPECT_EQ(records[2].facts["direction"], nlohmann::json({0.0, 0.0, 10.0}));
    EXPECT_EQ(records[2].facts["endPoint"], nlohmann::json({0.0, 0.0, 10.0}));
    EXPECT_EQ(records[2].facts["lengthUnit"], 37);
    EXPECT_EQ(records[3].kind, "WorkPlane");
    EXPECT_EQ(records[3].facts["xDirection"], nlohmann::json({1.0, 0.0, 0.0}));
    EXPECT_EQ(records[3].facts["extents"], nlohmann::json({{-1.0, -2.0, -3.0}, {4.0, 5.0, 6.0}}));
    // Plane 21 has no x axis in its coordinate system; the driver then leaves the fact out instead
    // of showing zeros.
    EXPECT_FALSE(records[4].facts.contains("xDirection"));
    EXPECT_EQ(records[4].facts["visible"], false);
    EXPECT_EQ(records[0].id, ZEF::ObjectIdUtil::ComposeTripleSegmentId("P", "1", ""));
}

TEST_F(WorkFeatures, TheSampleShowsEachKindUnderTheFilter) {
    const std::string sample = std::string(ZEF_SAMPLES_DIR) + "/datums.prt";
    struct Case {
        const char* name;
        bool filter;
        bool axes;
        bool invisible;
        std::vector<std::string> expected;
    };
    // In the first row the two flags have no effect, since no filter is passed. The names come
    // from the sample file; RIGHT is the one hidden.
    const Case cases[] = {
        {"no filter",
         false,
         true,
         true,
         {"WorkPoint PNT0 visible", "WorkAxis A_1 visible", "WorkPlane TOP visible",
          "WorkPlane RIGHT hidden"}},
        {"no axes",
         true,
         false,
         true,
         {"WorkPoint PNT0 visible", "WorkPlane TOP visible", "WorkPlane RIGHT hidden"}},
        {"no invisible",
         true,
         true,
         false,
         {"WorkPoint PNT0 visible", "WorkAxis A_1 visible", "WorkPlane TOP visible"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterOptions filter;
        filter.Set(FilterOptions::kWantWorkAxes, c.axes);
        filter.Set(FilterOptions::kWantInvisibleWorkFeature, c.invisible);
        // The sample is opened under the same path in each round, unlike the parts made by Open:
        // its content does not change, so the session's once-only read does no harm.
        OpenFile(sample, c.filter ? &filter : nullptr);
        Build();
        std::vector<std::string> shown;
        for (const auto& owned : built_) {
            const IObject* o = owned.get();
            zefhost::ObjectRecord r;
            zefhost::Describe(*o, r);
            // The at call throws when the fact is missing, so an object without visibility fails
            // the test rather than passing as hidden.
            shown.push_back(r.kind + " " + r.name +
                            (r.facts.at("visible") == true ? " visible" : " hidden"));
        }
        EXPECT_EQ(shown, c.expected);
    }
}

} // namespace
