// The wire-body builder through a pass: one wire body per curve, composites
// split into their members (ids, running values, hidden and coloured
// members), hidden curves and the filter, names, styles, units and scale;
// the editor closed on every toolkit error; the two degraded ways (no work
// session, a model that is no toolkit model); registration for PMI.
#include "brep/wire_body_data.h"
#include "document/body_builders.h"
#include "document/wire_builders.h"
#include "pmi/part_scope_data.h"
#include "support/pass_fixture.h"
#include "zef/util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ZEF::UTF8String;

// Curves 41 (a named line), 42 (a composite of a line, a half circle and a
// line), 43 (a blue circle), 44 (a line on a hidden layer), 45 (status 3),
// 46 (no entity), a null item, and composite 47 (two members, on the hidden
// layer, coloured with a highlight).
const char* const kModel = R"({
  "curves": [
    {"id": 410, "type": "line", "start": [0, 0, 0], "end": [1, 0, 0]},
    {"id": 421, "type": "line", "start": [0, 0, 0], "end": [2, 0, 0]},
    {"id": 422, "type": "arc", "radius": 1, "endParameter": 3.141592653589793,
     "csys": {"origin": [3, 0, 0], "zAxis": [0, 0, 1], "xAxis": [-1, 0, 0]}},
    {"id": 423, "type": "line", "start": [4, 0, 0], "end": [6, 0, 0]},
    {"id": 420, "type": "composite", "members": [421, 422, 423]},
    {"id": 430, "type": "arc", "radius": 5, "endParameter": 6.283185307179586,
     "csys": {"origin": [0, 0, 0], "zAxis": [0, 0, 1], "xAxis": [1, 0, 0]}},
    {"id": 440, "type": "line", "start": [0, 1, 0], "end": [1, 1, 0]},
    {"id": 470, "type": "composite", "members": [410, 440]}],
  "curveItems": [
    {"id": 41, "entity": 410, "attributes": {"4": [{"type": "name", "text": "EDGE_LINE",
                                                     "target": {"kind": 3, "item": 41}}]}},
    {"id": 42, "entity": 420},
    {"id": 43, "entity": 430, "attributes": {"1": [{"type": "color", "color": [0, 0, 1]}]}},
    {"id": 44, "entity": 440},
    {"id": 45, "entity": 410, "status": 3},
    {"id": 46},
    null,
    {"id": 47, "entity": 470, "attributes": {"1": [{"type": "color", "color": [0, 1, 0],
                                                     "highlight": [1, 1, 1], "extraScalar": 0.5}]}}],
  "layers": [{"id": 90, "state": 2, "items": [{"kind": 3, "id": 44}, {"kind": 3, "id": 47}]}]
})";

class WireBodies : public zeftest::PassFixture {
protected:
    // The ids of the part's wire bodies, in child order.
    std::vector<std::string> WireIds() const {
        std::vector<std::string> ids;
        const ZEF::PROEPart* part = Part();
        for (std::uint64_t i = 0; part && i < part->ChildCount(); ++i)
            if (Find<GrWireBodyData>(part->ChildId(i).Id()))
                ids.push_back(part->ChildId(i).Id());
        return ids;
    }
    const GrWireBodyData* Wire(const std::string& local) const {
        return Find<GrWireBodyData>(Id(local));
    }
    UTF8String Id(const std::string& local) const {
        return ZEF::ObjectIdUtil::ComposeTripleSegmentId(Part()->Id(), local, UTF8String());
    }
    // The running values the members were made with, in order.
    static std::vector<std::string> MemberValues() {
        std::vector<std::string> values;
        for (const std::string& entry : gstub::CallLog())
            if (entry.rfind("SetAttributeValue(", 0) == 0)
                values.push_back(entry);
        return values;
    }
    std::vector<std::string> Ids(std::initializer_list<const char*> locals) const {
        std::vector<std::string> ids;
        for (const char* local : locals)
            ids.push_back(Id(local));
        return ids;
    }
};

TEST_F(WireBodies, OneBodyPerCurveWithCompositesSplitIntoTheirMembers) {
    gstub::ClearCallLog();
    ASSERT_TRUE(Begin(kModel));
    EXPECT_EQ(WireIds(), Ids({"41", "42", "42_1", "42_2", "43", "44", "47", "47_1"}));
    // The members' running values go on across composites.
    EXPECT_EQ(MemberValues(),
              (std::vector<std::string>{"SetAttributeValue(0,0)", "SetAttributeValue(0,1)",
                                        "SetAttributeValue(0,2)", "SetAttributeValue(0,3)",
                                        "SetAttributeValue(0,4)"}));
    EXPECT_EQ(gstub::CountCalls("OpenModelEditor"), 2u);
    EXPECT_EQ(gstub::CountCalls("CloseModelEditor"), 2u);

    struct Case {
        const char* local;
        const char16_t* name;
        bool visible;
        std::size_t styles;
        std::int32_t edgeEntity; // the member's curve
    };
    for (const Case& c : std::vector<Case>{{"41", u"EDGE_LINE", true, 0, 410},
                                           {"42", u"", true, 0, 421},
                                           {"42_1", u"", true, 0, 422},
                                           {"42_2", u"", true, 0, 423},
                                           {"43", u"", true, 1, 430},
                                           {"44", u"", false, 0, 440},
                                           {"47", u"", false, 1, 410},
                                           {"47_1", u"", false, 1, 440}}) {
        SCOPED_TRACE(c.local);
        const GrWireBodyData* wire = Wire(c.local);
        ASSERT_NE(wire, nullptr);
        EXPECT_EQ(wire->Name(), c.name);
        EXPECT_EQ(wire->IsVisible(), c.visible);
        EXPECT_EQ(wire->Styles().Size(), c.styles);
        UTF8String version;
        ASSERT_EQ(wire->VersionPersistentId(version), ZEF::kSpecified);
        EXPECT_EQ(version, c.local);
        ZEF::UnitTypeEnum unit = ZEF::kUnitUnknown, partUnit = ZEF::kUnitUnknown;
        wire->LengthUnit(unit);
        Part()->LengthUnit(partUnit);
        EXPECT_EQ(unit, partUnit);
        EXPECT_EQ(wire->Transform(), nullptr);
        ZEF::ILumpData* lump = nullptr;
        ZEF::IShellData* shell = nullptr;
        ZEF::IWireData* w = nullptr;
        ZEF::ICoEdgeData* coedge = nullptr;
        ZEF::IEdgeData* edge = nullptr;
        ASSERT_EQ(wire->Lump(0, lump), ZEF::kDataSuccess);
        ASSERT_EQ(lump->Shell(0, shell), ZEF::kDataSuccess);
        ASSERT_EQ(shell->Wire(0, w), ZEF::kDataSuccess);
        ASSERT_EQ(w->CoEdge(0, coedge), ZEF::kDataSuccess);
        ASSERT_EQ(coedge->Edge(edge), ZEF::kDataSuccess);
        EXPECT_EQ(edge->EdgeId(), c.edgeEntity);
    }
    // The coloured composite's members share one style of its colour; the
    // colour with a highlight is registered with the model once per member.
    EXPECT_EQ(Wire("47")->Styles(), Wire("47_1")->Styles());
    EXPECT_NE(Wire("47")->Styles(), Wire("43")->Styles());
    EXPECT_EQ(gstub::CountCalls("AddModelAttribute"), 2u);
    // The model's own curve list keeps its composites.
    EXPECT_EQ(Model()->ModelCurveList()->GetCount(), 8);
}

TEST_F(WireBodies, HiddenCurvesAndTheFilter) {
    struct Case {
        const char* name;
        bool wireBodies;
        bool hidden;
        std::vector<const char*> expected;
    };
    for (const Case& c : std::vector<Case>{
             {"all", true, true, {"41", "42", "42_1", "42_2", "43", "44", "47", "47_1"}},
             {"no hidden", true, false, {"41", "42", "42_1", "42_2", "43"}},
             {"none", false, true, {}}}) {
        SCOPED_TRACE(c.name);
        ZEF::FilterOptions filter;
        filter.Set(ZEF::FilterOptions::kWantWireBodies, c.wireBodies);
        filter.Set(ZEF::FilterOptions::kWantHiddenWireBodies, c.hidden);
        ASSERT_TRUE(Begin(kModel, &filter));
        std::vector<std::string> expected;
        for (const char* local : c.expected)
            expected.push_back(Id(local));
        EXPECT_EQ(WireIds(), expected);
    }
    // A curve whose entity is that of a hidden curve item is hidden too.
    ASSERT_TRUE(Begin(R"({"curves": [{"id": 410, "type": "line"}],
      "curveItems": [{"id": 41, "entity": 410}, {"id": 42, "entity": 410}],
      "layers": [{"id": 90, "state": 2, "items": [{"kind": 3, "id": 42}]}]})"));
    EXPECT_FALSE(Wire("41")->IsVisible());
    EXPECT_FALSE(Wire("42")->IsVisible());
}

TEST_F(WireBodies, UnitsAndScale) {
    ASSERT_TRUE(Begin(R"({"lengthUnit": 7, "unitFactor": 0.05,
      "curves": [{"id": 410, "type": "line"}], "curveItems": [{"id": 41, "entity": 410}]})"));
    const GrWireBodyData* wire = Wire("41");
    ASSERT_NE(wire, nullptr);
    ASSERT_NE(wire->Transform(), nullptr);
    EXPECT_EQ(wire->Transform()->Element(0, 0), 5.0);
    // A model without a curve list builds nothing and leaves the caller's ids.
    ZEF::PROEUtil::WireBodyInputRecord record;
    ASSERT_TRUE(Begin(R"({"curves": [{"id": 410, "type": "line"}]})"));
    record.model = Model();
    std::vector<UTF8String> ids{"kept"};
    EXPECT_FALSE(ZEF::PROEUtil::BuildWireBodies(record, ids));
    EXPECT_EQ(ids, std::vector<UTF8String>{"kept"});
}

TEST_F(WireBodies, ToolkitErrorsCloseTheEditorAndEndThePass) {
    // Each fault passes out of the build (the pass ends with a file
    // exception), and no editor is left open.
    struct Case {
        const char* op;
        std::int32_t call;
    };
    for (const Case& c : std::vector<Case>{{"EditorAttributeFactory", 2},
                                           {"SetAttributeCode", 2},
                                           {"SetAttributeValue", 3},
                                           {"EditorCreateCurve", 2},
                                           {"AttributeOwnerFor", 2},
                                           {"NewColorAttribute", 1},
                                           {"AttachToOwner", 2},
                                           {"SetColorAttrColor", 1},
                                           {"SetColorAttrHighlight", 2},
                                           {"AddModelAttribute", 2},
                                           {"GetMembers", 2},
                                           {"CurveItemStatus", 2},
                                           {"KCurveList::create", 1},
                                           {"AppendCurve", 2},
                                           {"ModelEditTarget", 2},
                                           {"OpenModelEditor", 2},
                                           {"CloseModelEditor", 1}}) {
        SCOPED_TRACE(c.op);
        gstub::ClearFaults();
        const std::int64_t before = gstub::GetCounters().faultsRaised;
        gstub::FailWithKernelError(c.op, 91, c.call);
        EXPECT_FALSE(Begin(kModel));
        EXPECT_EQ(gstub::GetCounters().faultsRaised, before + 1);
        EXPECT_EQ(gstub::GetCounters().modelEditorsOpen, 0);
        EXPECT_EQ(gstub::GetCounters().modelEditorsUnclosed, 0);
    }
    gstub::ClearFaults();
}

TEST_F(WireBodies, WithoutAWorkSessionCompositesAreLeftOut) {
    const std::uint64_t hooks = ZEF::AssertOption::ConsultCount();
    ASSERT_TRUE(Begin(std::string(kModel).insert(1, R"("none": ["workSession"], )")));
    EXPECT_EQ(WireIds(), Ids({"41", "43", "44"}));
    EXPECT_GE(ZEF::AssertOption::ConsultCount() - hooks, 2u);
    EXPECT_EQ(gstub::CountCalls("OpenModelEditor"), 0u);
}

TEST_F(WireBodies, AModelThatIsNoToolkitModelKeepsTheUnsplitList) {
    ASSERT_TRUE(Begin(kModel));
    ZEF::PROEUtil::WireBodyInputRecord record; // no model
    ZEF::PROEComponentModelRecord hidden;
    record.componentRecord = &hidden;
    xrchandle<KList> list = Model()->ModelCurveList();
    const xrchandle<KList> before = list;
    ZEF::PROEUtil::MemberIdMap members;
    const std::uint64_t hooks = ZEF::AssertOption::ConsultCount();
    ZEF::PROEUtil::CollectCurves(record, list, members);
    EXPECT_EQ(ZEF::AssertOption::ConsultCount() - hooks, 1u);
    EXPECT_EQ(list, before);
    EXPECT_TRUE(members.empty());
    EXPECT_EQ(gstub::GetCounters().modelEditorsOpen, 0);
}

TEST_F(WireBodies, SemanticPmiRegistersEachWireEdge) {
    ZEF::IdSet types;
    types.AddWithUniquenessCheck(
        ZEF::UTF8String(ZEF::PMI3DAExtensionData::SemanticExtensionData::kExtensionDataTypeId));
    const ZEF::FilterOptions filter; // wants PMI
    ASSERT_TRUE(Begin(kModel, &filter, types));
    const auto& entities = Part()->ScopeData()->Entities();
    struct Case {
        std::int32_t key;
        const char* local;
        const char* entity;
    };
    for (const Case& c : std::vector<Case>{{41, "41", "410"}, {43, "43", "430"}}) {
        SCOPED_TRACE(c.key);
        ASSERT_EQ(entities.count(c.key), 1u);
        EXPECT_EQ(entities.at(c.key).first, Id(c.local));
        EXPECT_EQ(entities.at(c.key).second,
                  ZEF::StringUtil::ComposeSubEntId(c.entity, "ZEF_WIRE_EDGE_FROM_PROE"));
    }
    // The members are registered under their new items' ids.
    std::size_t wireEdges = 0;
    for (const auto& [key, entry] : entities)
        wireEdges += entry.second.find("ZEF_WIRE_EDGE_FROM_PROE") != std::string::npos;
    EXPECT_EQ(wireEdges, 8u);
    // Without semantic PMI nothing is registered.
    ASSERT_TRUE(Begin(kModel, &filter));
    EXPECT_TRUE(Part()->ScopeData()->Entities().empty());
}

} // namespace

namespace {

// The members of a coloured composite get colour attributes of their own,
// copied as the builder copies them: the colour and its scalars when there
// is a colour, the highlight and the extra scalar (and the registration with
// the model) only with a highlight, never the extra integer.
TEST_F(WireBodies, MembersTakeTheCompositesColourAsItIsCopied) {
    struct Case {
        const char* name;
        const char* colour;
        bool colourCopied;
        bool registered;
        double diffuse;     // copied with the colour
        double extraScalar; // copied with the highlight
    };
    for (const Case& c : std::vector<Case>{
             {"colour only",
              R"({"type": "color", "color": [0.2, 0.4, 0.6], "diffuse": 0.5, "extraInteger": 3,
                  "extraScalar": 0.25})",
              true, false, 0.5, 0.0},
             {"highlight only",
              R"({"type": "color", "highlight": [1, 1, 1], "diffuse": 0.5, "extraScalar": 0.25})",
              false, true, 0.0, 0.25},
             {"both", R"({"type": "color", "color": [0.2, 0.4, 0.6], "highlight": [1, 1, 1]})",
              true, true, 0.0, 0.0}}) {
        SCOPED_TRACE(c.name);
        ZEF::FilterOptions filter;
        filter.Set(ZEF::FilterOptions::kWantWireBodies, false);
        ASSERT_TRUE(Begin(std::string(R"({"curves": [{"id": 410, "type": "line"},
            {"id": 420, "type": "composite", "members": [410, 410]}],
          "curveItems": [{"id": 42, "entity": 420, "attributes": {"1": [)") +
                              c.colour + "]}}]}",
                          &filter));
        ZEF::PROEUtil::WireBodyInputRecord record;
        record.model = Model();
        xrchandle<KList> list = record.model->ModelCurveList();
        ZEF::PROEUtil::MemberIdMap members;
        gstub::ClearCallLog();
        ZEF::PROEUtil::CollectCurves(record, list, members);
        ASSERT_EQ(list->GetCount(), 2);
        for (std::int32_t i = 0; i < 2; ++i) {
            const xrchandle<KCurve> member = xrchandle_cast<KCurve>(list->GetItem(i));
            EXPECT_EQ(members.at(member->GetId()), i == 0 ? "42" : "42_1");
            const xrchandle<KList> colours = member->AttributeList(1);
            ASSERT_TRUE(colours);
            ASSERT_EQ(colours->GetCount(), 1);
            const xrchandle<KColorAttribute> colour =
                xrchandle_cast<KColorAttribute>(colours->GetItem(0));
            EXPECT_EQ(bool(colour->ColorAttrColor()), c.colourCopied);
            if (c.colourCopied) {
                EXPECT_EQ(colour->ColorAttrColor()->Blue(), 0.6);
            }
            EXPECT_EQ(colour->ColorAttrDiffuse(), c.diffuse);
            EXPECT_EQ(bool(colour->ColorAttrHighlight()), c.registered);
            EXPECT_EQ(colour->ColorAttrExtraScalar(), c.extraScalar);
            EXPECT_EQ(colour->ColorAttrExtraInteger(), 0);
        }
        EXPECT_EQ(gstub::CountCalls("AddModelAttribute"), c.registered ? 2u : 0u);
    }
}

} // namespace
