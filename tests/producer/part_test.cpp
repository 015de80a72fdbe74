// The part object: its children under the filters, what it answers and its
// change key, and the solid body it builds.
#include "pmi/part_scope_data.h"
#include "support/keys.h"
#include "support/pass_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using ZEF::FilterOptions;
using ZEF::UTF16String;
using ZEF::UTF8String;

class PartTest : public zeftest::PassFixture {};

// The two models differ in the layer that holds solid 1: here it carries state 2, which makes the
// body invisible, while the other layer has no state and leaves it visible.
const char* const kHiddenSolid =
    R"({"solidBody": 1, "bodies": [{"id": 1}],
        "layers": [{"id": 3, "name": "HIDDEN", "state": 2, "solid": 1}]})";
const char* const kShownSolid = R"({"solidBody": 1, "bodies": [{"id": 1}],
        "layers": [{"id": 3, "name": "SHOWN", "solid": 1}]})";

TEST_F(PartTest, SolidBodyUnderTheFilters) {
    struct Case {
        const char* name;
        const char* json;
        bool useFilter;
        // The one query answered with false. kWantPMI serves where the body should not be
        // affected, so those rows show the result with the solid body queries left at their
        // defaults.
        FilterOptions::QueryEnum off;
        std::uint64_t children;
        bool visible;
    };
    // Hidden and unwanted are separate matters. A hidden solid is still built, only marked
    // invisible, until hidden solids are declined; declining solids altogether drops a visible one
    // as well.
    const Case cases[] = {
        {"shown, no filter", kShownSolid, false, FilterOptions::kWantPMI, 1, true},
        {"hidden, no filter", kHiddenSolid, false, FilterOptions::kWantPMI, 1, false},
        {"hidden, hidden solids wanted", kHiddenSolid, true, FilterOptions::kWantPMI, 1, false},
        {"hidden, hidden solids not wanted", kHiddenSolid, true,
         FilterOptions::kWantHiddenSolidBodies, 0, false},
        {"shown, hidden solids not wanted", kShownSolid, true,
         FilterOptions::kWantHiddenSolidBodies, 1, true},
        {"solids not wanted", kShownSolid, true, FilterOptions::kWantSolidBodies, 0, false},
        {"no solid body", R"({"bodies": [{"id": 1}]})", false, FilterOptions::kWantPMI, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture object, so each starts from a reset toolkit; otherwise
        // events and handles of the case before would be counted again.
        ResetToolkit();
        FilterOptions filter;
        filter.Set(c.off, false);
        // A null filter is a case of its own: the pass runs with no filter at all, not with one
        // that has default answers.
        ASSERT_TRUE(Begin(c.json, c.useFilter ? &filter : nullptr));
        const ZEF::PROEPart* part = Part();
        ASSERT_NE(part, nullptr);
        ASSERT_EQ(part->ChildCount(), c.children);
        // A part without children says so, once, under its name.
        EXPECT_EQ(EventsWithCode(ZEF::FileException::kNothingProduced), c.children ? 0u : 1u);
        if (c.children) {
            GrBodyData* body = Body();
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(body->IsVisible(), c.visible);
        } else {
            EXPECT_EQ(events_.ExceptionEvents().back().Exception().FileName(), part->Name());
        }
        // The pass has to end before the leak check, as it still holds toolkit handles until then.
        End();
        ExpectNoToolkitLeak();
    }
}

TEST_F(PartTest, WhatThePartAnswers) {
    // The model's length unit 2 is answered as 13 by the part and by its body. The color attribute
    // is there to give the part one component style.
    ASSERT_TRUE(Begin(R"({"lengthUnit": 2, "versionText": "Release 4.0 M120",
        "solidBody": 1, "bodies": [{"id": 1}],
        "attributes": {"1": [{"type": "color", "target": {"kind": 1, "item": -1},
                              "color": [0.8, 0.1, 0.1]}]}})",
                      nullptr));
    const ZEF::PROEPart* part = Part();
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->Name(), u"widget1");
    EXPECT_EQ(part->Id(), ZEF::ObjectIdUtil::ComposeDualSegmentId(u"widget1.prt", "Part"));
    ZEF::UnitTypeEnum unit = ZEF::kUnitUnknown;
    EXPECT_EQ(part->LengthUnit(unit), ZEF::kSpecified);
    EXPECT_EQ(unit, 13);
    EXPECT_EQ(part->DisplayLengthUnit(unit), ZEF::kSpecified);
    EXPECT_EQ(unit, 13);
    // The variable still holds 13 from the calls above, so the 0 below shows that this call wrote
    // its answer.
    EXPECT_EQ(part->DisplayAngleUnit(unit), ZEF::kSpecified);
    EXPECT_EQ(unit, 0);
    UTF8String version;
    EXPECT_EQ(part->VersionPersistentId(version), ZEF::kSpecified);
    EXPECT_EQ(version, "Release 4.0 M120");
    ASSERT_NE(part->FileProperties(), nullptr);
    ASSERT_EQ(part->ComponentStyles().Size(), 1u);
    // A style id in the part's list must lead to an object in the collector. This goes through the
    // current producer, so the pass must still be open.
    EXPECT_TRUE(
        ZEF::PROEProducerImpl::Current()->Collector()->HasObject(part->ComponentStyles().At(0)));
    EXPECT_TRUE(part->LayerSet().IsEmpty());
    // The marker text shows that a request for an extension type the part does not have leaves the
    // content alone.
    ZEF::ExtensionDataContent content(UTF8String("untouched"));
    EXPECT_EQ(part->ExtensionDataByTypeId("66A95D96-E267-4B3C-940D-EFC0B536759F", content),
              ZEF::kNotSpecified);
    EXPECT_EQ(content.Data(), "untouched");
    ASSERT_EQ(part->ChildCount(), 1u);
    // With one child, 0 is the only valid index, and 1 is the first that must throw.
    EXPECT_THROW(part->ChildId(1), std::out_of_range);
    ASSERT_NE(part->ScopeData(), nullptr);
    // The part is the only holder of its scope data here, as the model has no annotations whose
    // callouts would add references.
    EXPECT_EQ(part->ScopeData()->ReferenceCount(), 1);
    EXPECT_EQ(part->ScopeData()->Owner(), part);

    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    // The body's id is the part's id with "Solid" and an empty last segment, so it can be worked
    // out without asking the body.
    EXPECT_EQ(body->Id(), ZEF::ObjectIdUtil::ComposeTripleSegmentId(part->Id(), "Solid", ""));
    EXPECT_EQ(body->Name(), part->Name());
    UTF8String solid;
    EXPECT_EQ(body->VersionPersistentId(solid), ZEF::kSpecified);
    EXPECT_EQ(solid, "Solid");
    EXPECT_EQ(body->LengthUnit(unit), ZEF::kSpecified);
    EXPECT_EQ(unit, 13);
    EXPECT_EQ(body->Transform(), nullptr) << "only models in other units are scaled";
}

TEST_F(PartTest, BodiesOfModelsInOtherUnitsAreScaled) {
    ASSERT_TRUE(Begin(R"({"lengthUnit": 7, "unitFactor": 0.0254,
        "solidBody": 1, "bodies": [{"id": 1}]})"));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->Transform(), nullptr);
    // The scale is the model's unit factor times one hundred: 0.0254 becomes 2.54. The model above
    // in length unit 2 has no transform at all.
    EXPECT_DOUBLE_EQ(body->Transform()->Element(0, 0), 2.54);
}

TEST_F(PartTest, ChangeKeySections) {
    // The checks below cut named sections out of the key, which works only while the key is
    // readable text, so this object stays alive until the test ends.
    const zeftest::UnhashedKeys unhashed;
    ASSERT_TRUE(Begin(R"({"solidBody": 1, "bodies": [{"id": 1}]})"));
    const ZEF::PROEPart* part = Part();
    ASSERT_NE(part, nullptr);
    UTF8String key;
    EXPECT_EQ(part->ChangeKey(ZEF::kSnapshotVersion2, key), ZEF::kSpecified);
    // The count is written with a space in front of it, while the child ids section is exactly the
    // id.
    EXPECT_EQ(zeftest::Section(key, "ChildCount"), " 1");
    EXPECT_EQ(zeftest::Section(key, "ChildIds"), part->ChildId(0).Id());
    // For the last two sections only their presence is checked, not what they hold.
    EXPECT_TRUE(zeftest::Section(key, "ComponentStyles").has_value());
    EXPECT_TRUE(zeftest::Section(key, "ExtensionData").has_value());
}

TEST_F(PartTest, ToolkitErrorsWhileThePartIsBuiltEndThePass) {
    // Each case makes one toolkit call fail while the part is built. Kernel error 10067 has a code
    // of its own, while kernel error 5 and a failure that is no kernel error both end as
    // kOtherKernelError.
    struct Case {
        const char* op;
        const char* fault;
        ZEF::FileException::FileErrorCodeEnum code;
    };
    const Case cases[] = {
        {"ModelSolidBody", R"("kernel": 10067)", ZEF::FileException::kCode13},
        {"BodyFlagQuery", R"("other": true)", ZEF::FileException::kOtherKernelError},
        {"GetFaceContainer", R"("kernel": 5)", ZEF::FileException::kOtherKernelError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        ResetToolkit();
        // Puts the case into the model's fault list, for example {"op": "GetFaceContainer",
        // "kernel": 5}.
        const std::string json = std::string(R"({"solidBody": 1, "bodies": [{"id": 1}],
            "faults": [{"op": ")") +
                                 c.op + "\", " + c.fault + "}]}";
        // The error must not leave Begin as an exception: it returns false, and the fixture keeps
        // the code in thrown_.
        EXPECT_FALSE(Begin(json));
        EXPECT_EQ(thrown_, c.code);
        // End is called after a failed Begin too, so the leak check covers what was taken before
        // the fault.
        End();
        ExpectNoToolkitLeak();
    }
}

TEST_F(PartTest, ABodyWithoutFaceContainerIsStillBuilt) {
    // Read before the pass begins, because the missing container is reported to the assert hook
    // along the way and the last line compares against this count.
    const std::uint64_t consulted = ZEF::AssertOption::ConsultCount();
    ASSERT_TRUE(Begin(R"({"solidBody": 1, "bodies": [{"id": 1}], "none": ["faceContainer"]})"));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    xrchandle<KBodyList> list = body->BodyList();
    ASSERT_EQ(list->GetCount(), 1);
    xrchandle<KBody> entry = list->GetItem(0);
    // Without a face container there is nothing to find, so the lookup gives an empty handle
    // instead of failing.
    EXPECT_TRUE(body->LookupItem(entry).isNull());
    EXPECT_FALSE(entry.isNull()) << "the caller keeps its entry handle";
    EXPECT_GT(ZEF::AssertOption::ConsultCount(), consulted);
}

} // namespace
