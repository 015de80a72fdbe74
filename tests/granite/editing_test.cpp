// Editing a model: curve lists that callers build, curve-item status, the
// model editor (fresh items whose entity is the member, the values logged,
// open editors counted, the model's curve list untouched), attribute owners
// and new colour attributes attached into an item's colour list.
#include "fixture.h"

#include <algorithm>
#include <functional>

namespace {

// True when the call raises a toolkit error (released here).
bool Raises(const std::function<void()>& call) {
    // Only toolkit errors are turned into a result; an exception of another type passes through to
    // the test.
    try {
        call();
    } catch (xthrowable* e) {
        // The pointer goes no further than this handler, as callers see just the bool, so its
        // reference has to be given back here.
        xrcunirelease(e);
        return true;
    }
    return false;
}

// Session and model are members because the tests make many small calls through item and work_.
// They must therefore be released by hand before the base class takes its balance.
class EditingTest : public GraniteTest {
protected:
    void SetUp() override {
        GraniteTest::SetUp();
        const std::string file = write("edit.prt", "#UGC:2 PART", kModel);
        work_ = xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
        model_ = work_->RetrieveModel(file, false, {}, {}, {});
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use model_ without
        // checking it again.
        ASSERT_TRUE(model_) << gstub::LastRefusal();
    }
    // The handles go before the base TearDown, which compares reference and object counts with
    // those at the start. Members would otherwise last until the fixture is destroyed, after that
    // check.
    void TearDown() override {
        model_.release();
        work_.release();
        GraniteTest::TearDown();
    }
    xrchandle<KCurve> item(std::int32_t i) const {
        return xrchandle_cast<KCurve>(model_->ModelCurveList()->GetItem(i));
    }

    // Two lines and a composite of them give the editor test its members. Item 43 has no status,
    // to show the default, and 430 is the largest id, from which the fresh ids follow.
    static constexpr const char* kModel = R"json({
      "curves": [{"id": 410, "type": "line", "start": [0, 0, 0], "end": [1, 0, 0]},
                 {"id": 420, "type": "line", "start": [1, 0, 0], "end": [2, 0, 0]},
                 {"id": 430, "type": "composite", "members": [410, 420]}],
      "curveItems": [{"id": 41, "entity": 410, "status": 3}, {"id": 43, "entity": 430}],
      "layers": [{"id": 90}]
    })json";

    xrchandle<KWSession> work_;
    xrchandle<KWModel> model_;
};

// A null curve is a valid entry: it is appended, counted and answered as null. The entries are the
// same objects that went in, not copies.
TEST_F(EditingTest, CurveListsAndStatus) {
    EXPECT_EQ(item(0)->CurveItemStatus(), 3);
    EXPECT_EQ(item(1)->CurveItemStatus(), 0);

    xrchandle<KCurveList> list = KCurveList::create();
    list->AppendCurve(item(1));
    list->AppendCurve(xrchandle<KCurve>());
    const xrchandle<KList> asList = list; // a curve list is a list
    EXPECT_EQ(asList->GetCount(), 2);
    EXPECT_EQ(xrchandle_cast<KCurve>(asList->GetItem(0)), item(1));
    EXPECT_FALSE(asList->GetItem(1));

    gstub::FailWithKernelError("AppendCurve", 7);
    EXPECT_TRUE(Raises([&] { list->AppendCurve(item(0)); }));
    // The failed append left the list as it was, so the error comes before the entry is added.
    EXPECT_EQ(asList->GetCount(), 2);
    // The static factory is named with its class, whereas the methods around it are named alone.
    gstub::FailWithKernelError("KCurveList::create", 7);
    EXPECT_TRUE(Raises([] { KCurveList::create(); }));
    gstub::FailWithKernelError("CurveItemStatus", 7);
    EXPECT_TRUE(Raises([&] { item(1)->CurveItemStatus(); }));
}

// Follows one edit from target to editor, attributes, new curve items and close, and then checks
// counters, call log and the model's own list.
TEST_F(EditingTest, EditorMakesFreshCurveItemsOfTheMembers) {
    // Curve item 43 stands for composite 430, so its entity is what holds the members 410 and 420.
    xrchandle<KCompositeCurve> composite =
        xrchandle_cast<KCompositeCurve>(item(1)->GetOwnerEntity());
    ASSERT_TRUE(composite);
    const xrchandle<KList> members = composite->GetMembers();

    xrchandle<KModelEditor> editor = work_->OpenModelEditor(model_->ModelEditTarget(11, {}));
    ASSERT_TRUE(editor);
    EXPECT_EQ(gstub::GetCounters().modelEditorsOpen, 1);
    std::vector<std::int32_t> ids;
    for (std::int32_t j = 0; j < members->GetCount(); ++j) {
        xrchandle<KEditorAttribute> attribute = editor->EditorAttributeFactory(3);
        attribute->SetAttributeCode(533);
        // The values are 5 and 6 for the two members, so the log entries searched below can tell
        // the rounds apart.
        attribute->SetAttributeValue(0, 5 + j);
        const xrchandle<KCurve> made = editor->EditorCreateCurve(attribute, members->GetItem(j));
        ASSERT_TRUE(made);
        EXPECT_EQ(made->ItemKindQuery(), 3);
        EXPECT_EQ(made->CurveItemStatus(), 0);
        // The member is the new item's entity: its geometry and its number.
        EXPECT_EQ(made->GetOwnerEntity(), xrchandle_cast<KCurve>(members->GetItem(j)));
        // Both members are lines, and type 0 is what a line answers.
        EXPECT_EQ(made->GetOwnerEntity()->GetCurveType(), 0);
        ids.push_back(made->GetId());
    }
    // Fresh: above every id the description uses (430 the largest).
    EXPECT_EQ(ids, (std::vector<std::int32_t>{431, 432}));
    // An item given as the member stands for its entity.
    xrchandle<KCurve> again = editor->EditorCreateCurve(editor->EditorAttributeFactory(3), item(0));
    // Item 41 goes in and entity 410 comes out: the new item does not get another item as its
    // entity.
    EXPECT_EQ(again->GetOwnerEntity()->GetId(), 410);
    // A list is not a curve, so no item is made; the same goes for the missing attribute below.
    // Both answer null and raise nothing.
    EXPECT_FALSE(
        editor->EditorCreateCurve(editor->EditorAttributeFactory(3), composite->GetMembers()));
    EXPECT_FALSE(editor->EditorCreateCurve({}, item(0)));

    work_->CloseModelEditor(editor);
    work_->CloseModelEditor(editor); // closed already: nothing
    EXPECT_EQ(gstub::GetCounters().modelEditorsOpen, 0);
    // The handle is still valid after the close, but the editor makes no more curves.
    EXPECT_FALSE(editor->EditorCreateCurve(editor->EditorAttributeFactory(3), item(0)));
    // The model's curve list is what the file describes.
    EXPECT_EQ(model_->ModelCurveList()->GetCount(), 2);
    // In the log, numbers appear as given, a null argument as null and an object by its class, so
    // a member held as a KCurve shows as KLine. The search ignores order and repeats.
    const std::vector<std::string> log = gstub::CallLog();
    for (const char* entry :
         {"ModelEditTarget(11,null)", "OpenModelEditor(KEditTarget)", "EditorAttributeFactory(3)",
          "SetAttributeCode(533)", "SetAttributeValue(0,5)", "SetAttributeValue(0,6)",
          "EditorCreateCurve(KEditorAttribute,KLine)", "CloseModelEditor(KModelEditor)"})
        EXPECT_NE(std::find(log.begin(), log.end(), entry), log.end()) << entry;
    // The new items live with the model.
    editor.release();
    again.release();
    EXPECT_EQ(gstub::GetCounters().modelEditorsUnclosed, 0);
}

TEST_F(EditingTest, EditorReleasedOpenCountsAsUnclosed) {
    xrchandle<KModelEditor> editor = work_->OpenModelEditor(model_->ModelEditTarget(11, {}));
    EXPECT_FALSE(work_->OpenModelEditor({}));
    // The last handle goes without a close. The open count returns to 0 just as after a proper
    // close, and it is the unclosed count that tells the two apart.
    editor.release();
    EXPECT_EQ(gstub::GetCounters().modelEditorsOpen, 0);
    EXPECT_EQ(gstub::GetCounters().modelEditorsUnclosed, 1);
}

// The sequence calls each listed operation once, so a fault set on one of them is raised exactly
// once.
TEST_F(EditingTest, EditorOperationsAreFaultPoints) {
    for (const char* op :
         {"ModelEditTarget", "OpenModelEditor", "EditorAttributeFactory", "SetAttributeCode",
          "SetAttributeValue", "EditorCreateCurve", "CloseModelEditor"}) {
        SCOPED_TRACE(op);
        gstub::ClearFaults();
        gstub::FailWithKernelError(op, 99);
        const std::int64_t before = gstub::GetCounters().faultsRaised;
        // Declared outside the call so that an editor opened before the throw can still be closed
        // afterwards.
        xrchandle<KModelEditor> editor;
        EXPECT_TRUE(Raises([&] {
            editor = work_->OpenModelEditor(model_->ModelEditTarget(11, {}));
            xrchandle<KEditorAttribute> attribute = editor->EditorAttributeFactory(3);
            attribute->SetAttributeCode(533);
            attribute->SetAttributeValue(0, 0);
            editor->EditorCreateCurve(attribute, item(0)->GetOwnerEntity());
            work_->CloseModelEditor(editor);
        }));
        EXPECT_EQ(gstub::GetCounters().faultsRaised, before + 1);
        // The fault must be gone before the close below, or the CloseModelEditor round could raise
        // it again outside Raises. When ModelEditTarget or OpenModelEditor failed, editor is still
        // null and the close has to accept that.
        gstub::ClearFaults();
        work_->CloseModelEditor(editor);
    }
    EXPECT_EQ(gstub::GetCounters().modelEditorsOpen, 0);
}

// The curve has no colour list until an attribute is attached, and attaching makes one.
TEST_F(EditingTest, NewColourAttributesJoinTheItemsColourList) {
    const xrchandle<KCurve> curve = item(1);
    EXPECT_FALSE(curve->AttributeList(1));
    xrchandle<KAttributeOwner> owner = work_->AttributeOwnerFor(curve, 0);
    xrchandle<KColorAttribute> colour = work_->NewColorAttribute(owner);
    ASSERT_TRUE(colour);
    EXPECT_FALSE(colour->ColorAttrColor());
    // Attached before its values are set. The list holds the same object, so the values set
    // afterwards are seen through it.
    colour->AttachToOwner(owner);
    colour->SetColorAttrColor(KCreateColorRGB(0.1, 0.2, 0.3));
    colour->SetColorAttrDiffuse(0.5);
    colour->SetColorAttrHighlight(KCreateColorRGB(1, 1, 1));
    colour->SetColorAttrExtraScalar(0.25);
    const xrchandle<KList> list = curve->AttributeList(1);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetCount(), 1);
    const xrchandle<KColorAttribute> found = xrchandle_cast<KColorAttribute>(list->GetItem(0));
    EXPECT_EQ(found, colour);
    EXPECT_EQ(found->ColorAttrColor()->Green(), 0.2);
    EXPECT_EQ(found->ColorAttrDiffuse(), 0.5);
    EXPECT_EQ(found->ColorAttrHighlight()->Red(), 1.0);
    EXPECT_EQ(found->ColorAttrExtraScalar(), 0.25);
    // Registered with the model, not one of the model's own attributes.
    model_->AddModelAttribute(xrchandle<KAttribute>(colour));
    // The model's list for this code stays absent, although the call above was made and logged.
    EXPECT_FALSE(model_->AttributeList(1));
    EXPECT_EQ(gstub::CountCalls("AddModelAttribute"), 1u);
    // A missing item gives no owner, and a missing owner gives no attribute.
    EXPECT_FALSE(work_->AttributeOwnerFor({}, 0));
    EXPECT_FALSE(work_->NewColorAttribute({}));
}

} // namespace

namespace {

// Uses the base fixture directly, since it needs a file of its own. Fresh ids lie above the
// largest one in use, here 2147483647, the top of a 32-bit signed integer. The next would
// overflow, so the editor answers null instead of wrapping to a negative id.
TEST_F(GraniteTest, NoFreshCurveIdBeyondTheLargestId) {
    const std::string file = write("top.prt", "#UGC:2 PART", R"({
      "curves": [{"id": 1, "type": "line"}],
      "curveItems": [{"id": 2147483647, "entity": 1}]})");
    xrchandle<KWSession> work = xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
    xrchandle<KWModel> model = work->RetrieveModel(file, false, {}, {}, {});
    ASSERT_TRUE(model) << gstub::LastRefusal();
    xrchandle<KModelEditor> editor = work->OpenModelEditor(model->ModelEditTarget(11, {}));
    const xrchandle<KCurve> item = xrchandle_cast<KCurve>(model->ModelCurveList()->GetItem(0));
    EXPECT_FALSE(editor->EditorCreateCurve(editor->EditorAttributeFactory(3), item));
    // Closed although nothing was made, so that the editor is not counted as unclosed.
    work->CloseModelEditor(editor);
}

} // namespace
