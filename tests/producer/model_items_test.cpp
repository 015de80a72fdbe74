// The items of hidden layers, owners' item ids, entity names and the
// bounding box, over model files.
#include "producer/model_items.h"
#include "support/model_dir.h"
#include "support/stand_in.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ZEF::PROEComponentModelRecord;
using ZEF::UTF16String;

// Loads models straight into the session, without a producer pass, and keeps a handle to each so
// that TearDown can erase them.
class ModelItems : public zeftest::StandInTest {
protected:
    // Models are erased by name while their handles still give it; then the handles go, and the
    // base class tears down last. An entry can be empty, because Model() stores the handle even
    // when loading failed.
    void TearDown() override {
        for (auto& model : models_)
            if (model)
                KGetSession()->EraseModelByName(model->Name()).release();
        models_.clear();
        StandInTest::TearDown();
    }
    xrchandle<KWModel> Model(const std::string& json) {
        // The count of models so far makes the file name, m0.prt, then m1.prt, so several models
        // of one test do not share a name in the session.
        const std::string path =
            dir_.WriteModel("m" + std::to_string(models_.size()) + ".prt", "#UGC:2 PART", json);
        xrchandle<KWSession> work = xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
        xrchandle<KWModel> model = work->RetrieveModel(path, false, {}, {}, {});
        // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and
        // this function returns a handle. After a failure the caller gets an empty one.
        EXPECT_TRUE(model) << gstub::LastRefusal();
        models_.push_back(model);
        return model;
    }
    PROEComponentModelRecord Record(const std::string& json) {
        xrchandle<KWModel> model = Model(json);
        return ZEF::PROEUtil::MakeComponentModelRecord(model);
    }

    zeftest::ModelDir dir_;
    std::vector<xrchandle<KWModel>> models_;
};

// Layers 1, 3 and 4 are hidden by state 2, and layer 2 is visible. Curves 30 and 31 share entity
// 300 across the hidden layer and no layer at all, and curve 33 is hidden but has no entity. Layer
// 4 has neither items nor a solid.
const char* const kLayers = R"json({
  "bodies": [{"id": 1}, {"id": 2}],
  "curveItems": [{"id": 30, "entity": 300}, {"id": 31, "entity": 300}, {"id": 32, "entity": 320},
                 {"id": 33}],
  "layers": [
    {"id": 1, "state": 2, "solid": 1, "items": [
      {"kind": 3, "id": 30}, {"kind": 9, "id": 90}, {"kind": 6, "id": 60}, null,
      {"kind": 0, "id": 100, "owner": {"items": {"12": [120], "7": [70, 71], "3": [35], "2": [20]}}},
      {"kind": 0, "id": 101, "owner": {"status": 1, "items": {"7": [77]}}},
      {"kind": 0, "id": 102}]},
    {"id": 2, "state": 0, "solid": 2, "items": [{"kind": 3, "id": 32}, {"kind": 7, "id": 5}]},
    null,
    {"id": 3, "state": 2, "items": [{"kind": 9, "id": 90}, {"kind": 12, "id": 4},
                                    {"kind": 3, "id": 33}]},
    {"id": 4, "state": 2}
  ]
})json";

TEST_F(ModelItems, HiddenLayersGiveTheirSolidsItemIdsAndCurveEntities) {
    PROEComponentModelRecord record = Record(kLayers);
    ASSERT_TRUE(ZEF::PROEUtil::CollectModelItems(record));
    // Kind 6 counts for nothing; an owner's kinds come in the order 7, 11, 5,
    // 3, 4, 12; an unusable owner and one without items add nothing; an item
    // on two hidden layers is listed twice.
    EXPECT_EQ(record.hiddenItemIds,
              (std::vector<std::int32_t>{30, 90, 70, 71, 35, 120, 90, 4, 33}));
    EXPECT_TRUE(ZEF::PROEUtil::ContainsInt(record.hiddenItemIds, 90));
    EXPECT_FALSE(ZEF::PROEUtil::ContainsInt(record.hiddenItemIds, 5)); // on a visible layer
    // The owner lists 20 under kind 2, which is not among the kinds read from an owner.
    EXPECT_FALSE(ZEF::PROEUtil::ContainsInt(record.hiddenItemIds, 20));

    const xrchandle<KList> layers = record.model->ModelLayerList();
    // The solids are queried anew here, so the lookup has to recognise the same body through
    // another handle.
    const xrchandle<KBody> hiddenSolid = KLayer::cast(layers->GetItem(0))->LayerSolidQuery();
    const xrchandle<KBody> visibleSolid = KLayer::cast(layers->GetItem(1))->LayerSolidQuery();
    // Only layer 1 is both hidden and has a solid.
    ASSERT_EQ(record.hiddenSolids.size(), 1u);
    EXPECT_TRUE(ZEF::PROEUtil::ContainsHandle(record, hiddenSolid));
    EXPECT_FALSE(ZEF::PROEUtil::ContainsHandle(record, visibleSolid));
    // An empty handle counts as not contained.
    EXPECT_FALSE(ZEF::PROEUtil::ContainsHandle(record, {}));

    // The hidden curve 30 shares its entity with curve 31, not with 32; the
    // hidden curve 33 has no entity to record.
    const xrchandle<KList> curves = record.model->ModelCurveList();
    // Takes the position in the curve list, not the id: entity(1) belongs to curve 31 and
    // entity(2) to curve 32.
    const auto entity = [&](std::int32_t i) {
        return KCurve::cast(curves->GetItem(i))->GetOwnerEntity();
    };
    ASSERT_EQ(record.hiddenCurves.size(), 1u);
    EXPECT_TRUE(ZEF::PROEUtil::ContainsHandleInSecondList(record, entity(1)));
    EXPECT_FALSE(ZEF::PROEUtil::ContainsHandleInSecondList(record, entity(2)));

    // Leaves the record without its model and with both handle lists empty.
    ZEF::PROEUtil::DestroyComponentModelRecord(record);
    EXPECT_FALSE(record.model);
    EXPECT_TRUE(record.hiddenSolids.empty());
    EXPECT_TRUE(record.hiddenCurves.empty());
}

// The result tells whether there was a layer list to go through, not whether something is hidden:
// a model without layers gives false, one with just a visible layer gives true and no ids.
TEST_F(ModelItems, WithoutModelOrLayersNothingIsHidden) {
    PROEComponentModelRecord none;
    EXPECT_FALSE(ZEF::PROEUtil::CollectModelItems(none));
    PROEComponentModelRecord layerless = Record("{}");
    EXPECT_FALSE(ZEF::PROEUtil::CollectModelItems(layerless));
    EXPECT_TRUE(layerless.hiddenItemIds.empty());
    // A layer without a state counts as visible, so its item is not collected.
    PROEComponentModelRecord visible = Record(R"({"layers": [{"items": [{"kind": 9, "id": 1}]}]})");
    EXPECT_TRUE(ZEF::PROEUtil::CollectModelItems(visible));
    EXPECT_TRUE(visible.hiddenItemIds.empty());
}

TEST_F(ModelItems, ToolkitErrorsWhileCollectingPassOutAndReleaseEverything) {
    for (const char* op : {"ModelLayerList", "LayerStateQuery", "LayerItemList", "ModelItemOwner",
                           "TypedItemList", "GetOwnerEntity"}) {
        SCOPED_TRACE(op);
        // Made before the fault is set, so that loading the model cannot meet it.
        PROEComponentModelRecord record = Record(kLayers);
        gstub::FailWithKernelError(op, 10500);
        bool thrown = false;
        try {
            ZEF::PROEUtil::CollectModelItems(record);
        } catch (xthrowable* error) {
            // The toolkit throws a pointer to a counted object. Adopting it takes over the thrown
            // reference, which is then released at the end of the block.
            const xrchandle<xthrowable> held = xrchandle<xthrowable>::adopt(error);
            thrown = true;
        }
        EXPECT_TRUE(thrown);
        // Cleared here so that the next round can load its model undisturbed.
        gstub::ClearFaults();
    }
}

TEST_F(ModelItems, NamesComeFromTheFirstTargetedNameAttribute) {
    // Curve 1 has an untargeted name first, which is passed over, so CURVE wins and SECOND comes
    // too late. Curve 2 has only colours and curve 3 no attributes, so both give an empty name.
    // For id 7 the colour attribute comes first and must not end the search before AXIS_7.
    xrchandle<KWModel> model = Model(R"json({
      "attributes": {"4": [
        {"type": "name", "text": "UNTARGETED", "target": null},
        {"type": "color", "target": {"item": 7}},
        {"type": "name", "target": {"item": 7}, "text": "AXIS_7"},
        {"type": "name", "target": {"item": 8}, "text": {"narrow": "PLANE_8"}}]},
      "curveItems": [
        {"id": 1, "attributes": {"4": [{"type": "name", "text": "FIRST_UNTARGETED"},
                                       {"type": "name", "target": {"kind": 3}, "text": "CURVE"},
                                       {"type": "name", "target": {"kind": 3}, "text": "SECOND"}]}},
        {"id": 2, "attributes": {"4": [{"type": "color", "target": {"kind": 3}}],
                                 "1": [{"type": "color"}]}},
        {"id": 3}]
    })json");
    const xrchandle<KList> curves = model->ModelCurveList();
    // The numbers are positions in the curve list, so 0 stands for the curve with id 1.
    const std::pair<std::int32_t, const char16_t*> items[] = {{0, u"CURVE"}, {1, u""}, {2, u""}};
    for (const auto& [i, name] : items) {
        const xrchandle<KItem> item = xrchandle_cast<KItem>(curves->GetItem(i));
        const std::int32_t references = gstub::RefCount(item.get());
        EXPECT_EQ(ZEF::PROEUtil::EntityName(item), name);
        EXPECT_EQ(gstub::RefCount(item.get()), references); // a query keeps no reference
    }
    // Without an item the name is empty and no error is raised.
    xrchandle<KItem> none;
    EXPECT_EQ(ZEF::PROEUtil::EntityName(none), u"");

    // These names are found among the model's own attributes by the target's item id. PLANE_8 has
    // only its narrow form, and 9 is no attribute's target.
    const std::pair<std::int32_t, const char16_t*> ids[] = {
        {7, u"AXIS_7"}, {8, u"PLANE_8"}, {9, u""}};
    for (const auto& [id, name] : ids) {
        const std::int32_t references = gstub::RefCount(model.get());
        EXPECT_EQ(ZEF::PROEUtil::EntityNameOfKind(model, id), name) << id;
        EXPECT_EQ(gstub::RefCount(model.get()), references);
    }
}

TEST_F(ModelItems, OwnersListTheIdsOfOneKind) {
    xrchandle<KWModel> model =
        Model(R"({"layers": [{"items": [{"kind": 0, "owner": {"items": {"5": [1, 2]}}}]}]})");
    const xrchandle<KItem> item = xrchandle_cast<KItem>(
        KLayer::cast(model->ModelLayerList()->GetItem(0))->LayerItemList()->GetItem(0));
    const xrchandle<KItemOwner> owner = model->ModelItemOwner(item);
    // Starts with one id, to show that CollectItemIds appends and does not clear. The final list
    // is 9, 1, 2.
    std::vector<std::int32_t> ids{9};
    EXPECT_TRUE(ZEF::PROEUtil::CollectItemIds(owner, 5, ids));
    // A kind the owner lacks gives false and leaves the list alone, and so does an empty owner.
    EXPECT_FALSE(ZEF::PROEUtil::CollectItemIds(owner, 7, ids));
    EXPECT_FALSE(ZEF::PROEUtil::CollectItemIds({}, 5, ids));
    EXPECT_EQ(ids, (std::vector<std::int32_t>{9, 1, 2}));
}

struct BoxCase {
    const char* json;
    // When set, the list passed in holds the first layer's solid, if there are layers, and an
    // empty handle.
    bool withBodyList;
    double min[3];
    double max[3];
};

TEST_F(ModelItems, BoundingBoxIsTheUnionOfEverythingMeasured) {
    // With nothing to measure the box is zero at the origin, but that zero is not merged into a
    // real box: the third case keeps its minimum of 1. In the last case the model's box gives the
    // maximum x of 2, body 1 the minimum x of -5, body 2 the maximum y of 9 and the curve -4 and 8
    // in z. Boxes that are flat in one or more directions still count.
    const BoxCase cases[] = {
        {"{}", false, {0, 0, 0}, {0, 0, 0}},
        {R"({"bodies": [{"id": 1}], "bodyItems": [{"body": 1}, null, {"id": 4}], "curveItems": [{"id": 1}]})",
         true,
         {0, 0, 0},
         {0, 0, 0}},
        {R"({"box": {"min": [1, 1, 1], "max": [2, 2, 2]}})", false, {1, 1, 1}, {2, 2, 2}},
        {R"({"box": {"min": [1, 1, 1], "max": [2, 2, 2]},
             "bodies": [{"id": 1, "box": {"min": [-5, 1.5, 1], "max": [0, 1.5, 1]}},
                        {"id": 2, "box": {"min": [0, 0, 0], "max": [0, 9, 0]}}],
             "bodyItems": [{"body": 2}],
             "layers": [{"solid": 1}],
             "curveItems": [{"id": 3, "box": {"min": [0, 0, -4], "max": [0, 0, 8]}}]})",
         true,
         {-5, 0, -4},
         {2, 9, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        xrchandle<KWModel> model = Model(c.json);
        xrchandle<KBodyList> bodies = KBodyList::create();
        if (c.withBodyList) {
            // In the last case this is the way body 1 is reached; body 2 comes through the model's
            // body items.
            if (const xrchandle<KList> layers = model->ModelLayerList())
                bodies->AppendBody(KLayer::cast(layers->GetItem(0))->LayerSolidQuery());
            // An empty entry must not disturb the result.
            bodies->AppendBody({});
        }
        xrchandle<KBox3D> box;
        // Counted once the list is filled, so that a difference afterwards can come only from the
        // measuring.
        const std::int32_t modelReferences = gstub::RefCount(model.get());
        const std::int32_t listReferences = gstub::RefCount(bodies.get());
        ZEF::PROEUtil::ComputeBoundingBox(model, bodies, box);
        EXPECT_EQ(gstub::RefCount(model.get()), modelReferences);
        EXPECT_EQ(gstub::RefCount(bodies.get()), listReferences);
        // A box must be handed back even for a model with nothing in it.
        ASSERT_TRUE(box);
        const xrchandle<KPoint3D> lo = box->GetMinPoint(), hi = box->GetMaxPoint();
        EXPECT_EQ(std::vector<double>({lo->X(), lo->Y(), lo->Z()}),
                  std::vector<double>(c.min, c.min + 3));
        EXPECT_EQ(std::vector<double>({hi->X(), hi->Y(), hi->Z()}),
                  std::vector<double>(c.max, c.max + 3));
    }
}

} // namespace

namespace {

// The documented example, read by the producer's helpers.
TEST_F(ModelItems, LayersExampleReadsAsDocumented) {
    xrchandle<KWSession> work = xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
    xrchandle<KWModel> model =
        work->RetrieveModel(ZEF_SOURCE_DIR "/tests/granite/models/layers.prt", false, {}, {}, {});
    ASSERT_TRUE(model) << gstub::LastRefusal();
    // This test does not load through Model(), so it adds the handle itself for TearDown to erase
    // the model.
    models_.push_back(model);

    // The helpers work on this second handle, which is set again from model before later calls, so
    // the test's own handle does not depend on what they do with their argument.
    xrchandle<KWModel> counted = model;
    PROEComponentModelRecord record = ZEF::PROEUtil::MakeComponentModelRecord(counted);
    ASSERT_TRUE(ZEF::PROEUtil::CollectModelItems(record));
    EXPECT_EQ(record.hiddenItemIds, (std::vector<std::int32_t>{31, 41, 42}));
    EXPECT_EQ(record.hiddenSolids.size(), 1u);

    xrchandle<KItem> curve = xrchandle_cast<KItem>(model->ModelCurveList()->GetItem(0));
    EXPECT_EQ(ZEF::PROEUtil::EntityName(curve), u""); // the name is the model's, by id
    counted = model;
    EXPECT_EQ(ZEF::PROEUtil::EntityNameOfKind(counted, 31), u"DTM_CURVE");

    // The body list may be an empty handle; the box then comes from what the model itself gives.
    xrchandle<KBodyList> none;
    xrchandle<KBox3D> box;
    counted = model;
    ZEF::PROEUtil::ComputeBoundingBox(counted, none, box);
    EXPECT_EQ(box->GetMinPoint()->X(), -1.0);
    EXPECT_EQ(box->GetMaxPoint()->Z(), 12.0);
}

} // namespace
