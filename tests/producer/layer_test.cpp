// Layers of parts and assemblies: labels, visibility, items expanded from
// their owners and kept only when they are children, the solid's item, the
// owner's layer-id set, the producer option, change keys and toolkit errors.
#include "document/layer.h"
#include "support/keys.h"
#include "support/pass_fixture.h"
#include "zef/util.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using ZEF::UTF16String;
using ZEF::UTF8String;
using Ids = std::vector<std::string>;

// Layer 7 gathers the item cases in one list: a child, a number that is no child, a null, an owner
// with four kinds, an owner with status 1, an item with no owner and a repeat. It stands first
// because the error test needs a fault to strike before any layer is complete.
const char* const kLayers = R"json({
  "bodies": [{"id": 1}],
  "layers": [
    {"id": 7, "solid": 1, "items": [
      {"kind": 7, "id": 5}, {"kind": 9, "id": 6}, null,
      {"kind": 0, "id": 100, "owner": {"items": {"12": [12], "3": [11], "7": [10], "2": [5]}}},
      {"kind": 0, "id": 101, "owner": {"status": 1, "items": {"7": [10]}}},
      {"kind": 0, "id": 102},
      {"kind": 4, "id": 5}]},
    {"id": -5, "name": "", "state": 2, "items": [{"kind": 9, "id": 6}]},
    null,
    {"id": 3, "name": "HIDDEN", "state": 2},
    {"id": 8, "name": {"narrow": "NARROW"}, "state": 1, "items": []}
  ]
})json";

// Composes the ids with the same utility that escapes an owner's own bars, so 41 under
// "TOP|Assembly" becomes "TOP%7CAssembly|41". The empty last segment leaves no trailing bar: 5
// under "P" is "P|5".
std::set<UTF8String> Children(const std::string& owner, const std::vector<int>& numbers) {
    std::set<UTF8String> ids;
    for (int n : numbers)
        ids.insert(ZEF::ObjectIdUtil::ComposeTripleSegmentId(owner, std::to_string(n), ""));
    return ids;
}

// Copied to a vector, not a set, so that comparisons see both the order and the repeats.
Ids ItemsOf(const ZEF::ILayer& layer) {
    return Ids(layer.Items().begin(), layer.Items().end());
}

class Layers : public zeftest::PassFixture {
protected:
    // Builds the layers of the pass's model for owner "P" with children
    // P|5, P|10, P|11 and P|12.
    void Build(const std::string& json) {
        // Begin comes first, since Model() is the model of the pass it opens.
        Begin(json);
        ZEF::PROEUtil::BuildLayers(Children("P", {5, 10, 11, 12}), &layerIds_, Model(), "P");
    }
    // Receives the layer ids in the order the layers are built; googletest makes a new fixture,
    // and so an empty set, for each test.
    ZEF::IdSet layerIds_;
};

// In layer 7 the first P|5 is the direct item, then the owner gives 10 (kind 7), 11 (kind 3) and
// 12 (kind 12). Its kind 2 is not among the kinds read, so the last P|5 comes from the final item
// of kind 4. The owner with status 1 adds no second P|10.
TEST_F(Layers, EachLayerHasItsLabelVisibilityNumberAndChildItems) {
    Build(kLayers);
    struct Expected {
        const char* id;
        const char16_t* label;
        // For the id -5 this is 4294967296 - 5 = 4294967291.
        std::uint32_t number;
        bool visible;
        Ids items;
    };
    const Expected expected[] = {
        // An owner's items come in the order 7, 11, 5, 3, 4, 12; number 6 is
        // no child; an item met twice is listed twice; the solid always.
        {"P|7|Layer", u"Layer_7", 7, true, {"P|5", "P|10", "P|11", "P|12", "P|5", "P|Solid"}},
        // The number formatted signed in the id, as 32 bits unsigned in the label.
        {"P|-5|Layer", u"Layer_4294967291", 4294967291u, false, {}},
        {"P|3|Layer", u"HIDDEN", 3, false, {}},
        {"P|8|Layer", u"NARROW", 8, true, {}},
    };
    // Five entries give four layers, as the null one is passed over. The loop indexes the set by
    // this count, so a mismatch must stop the test here.
    ASSERT_EQ(layerIds_.Size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(layerIds_.At(i), e.id);
        const auto* layer = Find<ZEF::ILayer>(e.id);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->Id(), e.id);
        EXPECT_EQ(layer->Name(), UTF16String(e.label));
        EXPECT_EQ(layer->Description(), UTF16String(e.label));
        EXPECT_EQ(layer->LayerID(), e.number);
        // State 2 hides a layer; state 1 and a missing state leave it visible.
        EXPECT_EQ(layer->IsVisible(), e.visible);
        EXPECT_EQ(ItemsOf(*layer), e.items);
        EXPECT_TRUE(layer->Styles().IsEmpty());
    }
}

TEST_F(Layers, LayersOfAnAssemblyListItsChildrenAndTheSolidUnderItsId) {
    // Opens a pass with an empty model, so that the layer of the separately loaded assembly has a
    // collector to go to.
    Begin("{}");
    const std::string path = dir_.WriteModel("top.asm", "#UGC:2 ASSEMBLY", R"({
      "bodies": [{"id": 1}],
      "layers": [{"id": 2, "name": "PARTS", "solid": 1,
                  "items": [{"kind": 4, "id": 40}, {"kind": 4, "id": 41}]}]})");
    xrchandle<KWSession> work = xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
    xrchandle<KWModel> assembly = work->RetrieveModel(path, false, {}, {}, {});
    ASSERT_TRUE(assembly) << gstub::LastRefusal();
    // Only 41 is a child here, so item 40 is dropped from the layer.
    ZEF::PROEUtil::BuildLayers(Children("TOP|Assembly", {41}), &layerIds_, assembly,
                               "TOP|Assembly");
    // The name is read through the handle, so the model is erased from the session before the
    // handle is given up. The checks below then rest on what the layer itself holds.
    KGetSession()->EraseModelByName(assembly->Name()).release();
    assembly.release();

    ASSERT_EQ(layerIds_.Size(), 1u);
    const auto* layer = Find<ZEF::ILayer>("TOP%7CAssembly|2|Layer");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Name(), u"PARTS");
    EXPECT_EQ(ItemsOf(*layer), (Ids{"TOP%7CAssembly|41", "TOP%7CAssembly|Solid"}));
}

TEST_F(Layers, NoLayerWithoutTheOptionALayerIdSetOrALayerList) {
    struct Case {
        const char* what;
        bool wantLayer;
        bool withSet;
        const char* json;
    };
    // Each case takes away one of the three conditions and keeps the other two, so one missing
    // condition is enough to stop the layers.
    const Case cases[] = {
        {"the option is off", false, true, kLayers},
        {"no layer-id set", true, false, kLayers},
        {"no layer list", true, true, "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        options_.SetWantLayer(c.wantLayer);
        Begin(c.json);
        // Counted after Begin, so that whatever the pass already holds does not matter and only
        // additions show.
        const std::size_t before = Collector().Count();
        ZEF::IdSet ids;
        ZEF::PROEUtil::BuildLayers(Children("P", {5}), c.withSet ? &ids : nullptr, Model(), "P");
        EXPECT_TRUE(ids.IsEmpty());
        // This is the check that counts when no set is passed, because ids is then empty whatever
        // happens.
        EXPECT_EQ(Collector().Count(), before);
        End();
    }
}

TEST_F(Layers, TheOlderKeyRecordsZeroAndNoLabelsTheNewerOneItsSections) {
    Build(kLayers);
    // While this is in scope the keys stay readable text, which Labels and Section need to take
    // them apart.
    zeftest::UnhashedKeys unhashed;
    const auto* layer = Find<ZEF::ILayer>("P|7|Layer");
    ASSERT_NE(layer, nullptr);
    UTF8String older, newer, second;
    layer->ChangeKey(ZEF::kSnapshotVersion1, older);
    layer->ChangeKey(ZEF::kSnapshotVersionCurrent, newer);
    Find<ZEF::ILayer>("P|8|Layer")->ChangeKey(ZEF::kSnapshotVersionCurrent, second);

    // Items sorted, each once, without separators.
    EXPECT_EQ(zeftest::Labels(older), "Label,ExtensionData");
    // After the label and the description comes 0, not the layer's number 7, then the items and 1
    // for visible. The items sort as text, so P|10 comes before P|5, and the two P|5 entries
    // become one.
    EXPECT_EQ(zeftest::Section(older, "Label"), " Layer_7 Layer_7 0P|10P|11P|12P|5P|Solid 1");
    EXPECT_EQ(zeftest::Labels(newer),
              "Label,Description,LayerID,Items,IsVisible,Styles,ExtensionData");
    // The newer key puts the label in lower case, while the description keeps its case, as NARROW
    // shows below.
    EXPECT_EQ(zeftest::Section(newer, "Label"), " layer_7");
    EXPECT_EQ(zeftest::Section(newer, "LayerID"), " 7");
    EXPECT_EQ(zeftest::Section(newer, "Items"), "P|10P|11P|12P|5P|Solid");
    EXPECT_EQ(zeftest::Section(newer, "IsVisible"), " 1");
    EXPECT_EQ(zeftest::Section(second, "Items"), "");
    EXPECT_EQ(zeftest::Section(second, "Description"), " NARROW");
}

TEST_F(Layers, AToolkitErrorPassesOutAndLeavesNoHalfBuiltLayer) {
    const char* const ops[] = {"ModelLayerList",   "LayerStateQuery", "LayerNameQuery",
                               "LayerItemList",    "ItemKindQuery",   "ModelItemOwner",
                               "OwnerStatusQuery", "TypedItemList",   "LayerSolidQuery"};
    for (const char* op : ops) {
        SCOPED_TRACE(op);
        Begin(kLayers);
        const std::size_t before = Collector().Count();
        // Set after Begin, so that the fault strikes in BuildLayers and not while the pass is
        // being opened.
        gstub::FailWithKernelError(op, 10067);
        ZEF::IdSet ids;
        ExpectKernelError(
            [&] { ZEF::PROEUtil::BuildLayers(Children("P", {5}), &ids, Model(), "P"); }, 10067);
        // The first layer meets every one of these operations.
        EXPECT_TRUE(ids.IsEmpty());
        EXPECT_EQ(Collector().Count(), before);
        // Cleared before End, so that neither closing this pass nor the next round meets the
        // fault.
        gstub::ClearFaults();
        End();
    }
}

} // namespace
