// Colour and name attributes with their targets, and the items of a model:
// bodies, body items, curves with their entities, layers with their items
// and owners, and boxes.
#include "fixture.h"

namespace {

// Both helpers are short forms for the long chains of the tests: load a model from JSON, and take
// a list entry as a given type.
class ItemsTest : public GraniteTest {
protected:
    // The name matters when two models are loaded in one test: with the default, the second write
    // would replace the first file.
    xrchandle<KWModel> retrieve(const std::string& json, const std::string& name = "items.prt") {
        const std::string file = write(name, "#UGC:2 PART", json);
        xrchandle<KWSession> work = xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
        xrchandle<KWModel> model = work->RetrieveModel(file, false, {}, {}, {});
        // Marks the test as failed but still returns, so a refused file gives the caller a null
        // model.
        EXPECT_TRUE(model) << gstub::LastRefusal();
        return model;
    }
    // A null result has two causes: the entry itself is null, or it is of another type. The tests
    // use both.
    template <class T> static xrchandle<T> at(const xrchandle<KList>& list, std::int32_t i) {
        return xrchandle_cast<T>(list->GetItem(i));
    }
};

// Null entries stand among the body items, layers and layer items to show that positions are kept.
// Curve items 3 and 4 name the same entity 30, which has no "curves" entry of its own. Layer 1
// covers the item forms: a curve item, a plain item, null, and kind 0 with and without an owner.
const char* const kItems = R"json({
  "box": {"min": [0, 0, 0], "max": [1, 2, 3]},
  "bodies": [{"id": 40, "box": {"min": [-1, 0, 0], "max": [0, 1, 1]}}, {"id": 41}],
  "bodyItems": [{"id": 7, "body": 41}, null, {"id": 8}],
  "curveItems": [{"id": 3, "entity": 30, "box": {"min": [0, 0, 5], "max": [0, 0, 6]}},
                 {"id": 4, "entity": 30}, {"id": 5}],
  "layers": [
    {"id": 1, "name": "HIDDEN", "state": 2, "solid": 40,
     "items": [{"kind": 3, "id": 3}, {"kind": 9, "id": 90}, null,
               {"kind": 0, "id": 100, "owner": {"status": 0, "items": {"7": [70, 71], "12": []}}},
               {"kind": 0, "id": 101}]},
    null,
    {"id": -5, "items": null}
  ]
})json";

// Walks from the model's lists down to bodies, curves and owners. Identity is checked along the
// way, because callers compare handles to see whether two paths lead to the same object.
TEST_F(ItemsTest, ModelItemsAreDescribedOnceAndAnsweredAsTheSameObjects) {
    xrchandle<KWModel> model = retrieve(kItems);
    ASSERT_TRUE(model);

    const xrchandle<KBox3D> own = model->ModelOwnBox();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->GetMaxPoint()->Z(), 3.0);

    const xrchandle<KList> layers = model->ModelLayerList();
    ASSERT_TRUE(layers);
    // The null layer counts, so the list has 3 entries and the layer with id -5 is at index 2.
    EXPECT_EQ(layers->GetCount(), 3);
    EXPECT_EQ(model->ModelLayerList(), layers); // the same list every time
    EXPECT_FALSE(layers->GetItem(1));
    const xrchandle<KLayer> hidden = at<KLayer>(layers, 0);
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->GetId(), 1);
    // The file gives no kind for a layer; its class answers it.
    EXPECT_EQ(hidden->ItemKindQuery(), 10);
    EXPECT_EQ(hidden->LayerStateQuery(), 2);
    EXPECT_EQ(hidden->LayerNameQuery().ToUtf8(), "HIDDEN");
    const xrchandle<KLayer> plain = at<KLayer>(layers, 2);
    EXPECT_EQ(plain->GetId(), -5);
    EXPECT_EQ(plain->LayerStateQuery(), 0);
    // Members left out give a null name, state 0 and no solid.
    EXPECT_TRUE(plain->LayerNameQuery().IsNull());
    // Here "items" is written as null, which gives no list, as if it were left out.
    EXPECT_FALSE(plain->LayerItemList());
    EXPECT_FALSE(plain->LayerSolidQuery());

    // The layer's solid is the body of that id; a body is the same as itself only.
    const xrchandle<KBody> solid = hidden->LayerSolidQuery();
    ASSERT_TRUE(solid);
    EXPECT_EQ(solid->GetId(), 40);
    const xrchandle<KList> bodyItems = model->ModelBodyItemList();
    ASSERT_TRUE(bodyItems);
    // Body item 7 names body 41, so this is a different body from the layer's solid, which is 40.
    const xrchandle<KBody> other = at<KBodyItem>(bodyItems, 0)->GetBody();
    EXPECT_EQ(other->GetId(), 41);
    EXPECT_TRUE(solid->BodySameAs(solid.get()));
    EXPECT_FALSE(solid->BodySameAs(other.get()));
    // Body 41 is written without a box, and the query answers null, not an empty box.
    EXPECT_FALSE(other->ItemBoxQuery());
    EXPECT_EQ(solid->ItemBoxQuery()->GetMinPoint()->X(), -1.0);
    EXPECT_FALSE(bodyItems->GetItem(1));
    // Body item 8 names no body. The item exists all the same, and just its body is null.
    EXPECT_FALSE(at<KBodyItem>(bodyItems, 2)->GetBody());

    // A kind-3 layer item is the curve item of that id; items that share an
    // entity number share the entity.
    const xrchandle<KList> items = hidden->LayerItemList();
    ASSERT_TRUE(items);
    EXPECT_EQ(items->GetCount(), 5);
    const xrchandle<KList> curves = model->ModelCurveList();
    const xrchandle<KCurve> curve = at<KCurve>(items, 0);
    ASSERT_TRUE(curve);
    // The same object is reached through the layer and through the model's curve list.
    EXPECT_EQ(curve, at<KCurve>(curves, 0));
    EXPECT_EQ(curve->ItemKindQuery(), 3);
    const xrchandle<KCurve> entity = curve->GetOwnerEntity();
    ASSERT_TRUE(entity);
    EXPECT_EQ(entity->GetId(), 30);
    EXPECT_EQ(at<KCurve>(curves, 1)->GetOwnerEntity(), entity);
    // The comparison goes by entity. Item 3, item 4 and entity 30 itself match one another, in
    // either direction, while item 5 has no entity and does not match.
    EXPECT_TRUE(curve->CurveKeySameAs(entity.get()));
    EXPECT_TRUE(entity->CurveKeySameAs(at<KCurve>(curves, 1).get()));
    EXPECT_FALSE(entity->CurveKeySameAs(at<KCurve>(curves, 2).get()));
    EXPECT_FALSE(at<KCurve>(curves, 2)->GetOwnerEntity());
    // The chain ends here: an entity has no further entity behind it.
    EXPECT_FALSE(entity->GetOwnerEntity());

    // Other kinds are plain items; kind 0 stands for its owner.
    const xrchandle<KItem> plainItem = at<KItem>(items, 1);
    EXPECT_EQ(plainItem->ItemKindQuery(), 9);
    EXPECT_EQ(plainItem->GetId(), 90);
    // An item of kind 9 has no owner entry, and asking for one is answered with null.
    EXPECT_FALSE(model->ModelItemOwner(plainItem));
    EXPECT_FALSE(items->GetItem(2));
    // Entry 3 is the kind-0 item with id 100, the one written with an owner.
    const xrchandle<KItemOwner> owner = model->ModelItemOwner(at<KItem>(items, 3));
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->OwnerStatusQuery(), 0);
    // Two steps are needed: the owner turns a kind into a filter, and the filter selects the list.
    // The kinds are the keys under the owner's "items", here 7 and 12.
    const xrchandle<KList> sevens = owner->TypedItemList(owner->ItemKindFilter(7));
    ASSERT_TRUE(sevens);
    EXPECT_EQ(sevens->GetCount(), 2);
    // The ids keep the order of the file: [70, 71] puts 71 at index 1.
    EXPECT_EQ(at<KItem>(sevens, 1)->GetId(), 71);
    // Kind 12 is written with [], so it has a filter and an empty list. Kind 11 is not written and
    // has no filter, and a null filter gives no list.
    EXPECT_EQ(owner->TypedItemList(owner->ItemKindFilter(12))->GetCount(), 0);
    EXPECT_FALSE(owner->ItemKindFilter(11));
    EXPECT_FALSE(owner->TypedItemList(nullptr));
    // Entry 4 is also of kind 0, but it was written without an owner.
    EXPECT_FALSE(model->ModelItemOwner(at<KItem>(items, 4)));
}

// Callers have to handle both answers: a null handle when the section is missing, and a list with
// count 0 when it is written as [].
TEST_F(ItemsTest, AbsentSectionsAnswerNoListAndEmptySectionsAnEmptyOne) {
    xrchandle<KWModel> none = retrieve("{}");
    EXPECT_FALSE(none->ModelOwnBox());
    EXPECT_FALSE(none->ModelLayerList());
    EXPECT_FALSE(none->ModelCurveList());
    EXPECT_FALSE(none->ModelBodyItemList());
    // The first model is let go before the reset, so that no handle to it is left when the second
    // one is loaded.
    none.release();
    gstub::Reset();
    xrchandle<KWModel> empty = retrieve(R"({"layers": [], "curveItems": [], "bodyItems": []})");
    EXPECT_EQ(empty->ModelLayerList()->GetCount(), 0);
    EXPECT_EQ(empty->ModelCurveList()->GetCount(), 0);
    EXPECT_EQ(empty->ModelBodyItemList()->GetCount(), 0);
}

// The keys "1" and "4" in the JSON are the codes passed to AttributeList. The model and the curve
// item each carry attributes of their own under such codes.
TEST_F(ItemsTest, ColourAndNameAttributesCarryTheirValuesAndTargets) {
    xrchandle<KWModel> model = retrieve(R"json({
      "attributes": {
        "1": [{"type": "color", "target": {"kind": 2}, "color": [0.5, 0.25, 1],
               "highlight": null, "ambient": 0.1, "diffuse": 0.2, "specular": 0.3,
               "shininess": 0.4, "transparency": 0.6, "extraScalar": 7.5, "extraInteger": -3},
              {"type": "color"},
              {"type": "other", "target": {"kind": 1, "item": 12}}],
        "4": [{"type": "name", "target": {"item": 3}, "text": {"wide": "AXIS"}},
              {"type": "name"}]
      },
      "curveItems": [{"id": 3, "attributes": {"1": [{"type": "color", "highlight": [1, 1, 1]}]}}]
    })json");
    const xrchandle<KList> colours = model->AttributeList(1);
    ASSERT_TRUE(colours);
    const xrchandle<KColorAttribute> full = at<KColorAttribute>(colours, 0);
    ASSERT_TRUE(full);
    const xrchandle<KColorRGB> rgb = full->ColorAttrColor();
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->Red(), 0.5);
    EXPECT_EQ(rgb->Green(), 0.25);
    // Written as the integer 1 and answered as a double, so whole numbers are accepted for colour
    // parts.
    EXPECT_EQ(rgb->Blue(), 1.0);
    // A highlight written as null gives no colour, the same answer as for a colour left out.
    EXPECT_FALSE(full->ColorAttrHighlight());
    EXPECT_EQ(full->ColorAttrAmbient(), 0.1);
    EXPECT_EQ(full->ColorAttrDiffuse(), 0.2);
    EXPECT_EQ(full->ColorAttrSpecular(), 0.3);
    EXPECT_EQ(full->ColorAttrShininess(), 0.4);
    EXPECT_EQ(full->ColorAttrTransparency(), 0.6);
    EXPECT_EQ(full->ColorAttrExtraScalar(), 7.5);
    EXPECT_EQ(full->ColorAttrExtraInteger(), -3);
    const xrchandle<KAttributeTarget> target = full->AttributeTarget();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->TargetKind(), 2);
    EXPECT_EQ(target->TargetItemId(), -1); // the model itself by default

    // Nothing but the type is written: the handles are null and the numbers are 0.
    const xrchandle<KColorAttribute> bare = at<KColorAttribute>(colours, 1);
    EXPECT_FALSE(bare->AttributeTarget());
    EXPECT_FALSE(bare->ColorAttrColor());
    EXPECT_EQ(bare->ColorAttrTransparency(), 0.0);
    EXPECT_FALSE(at<KColorAttribute>(colours, 2)); // "other" is a plain attribute
    // The entry that was null as a colour attribute is reached through the base class, and its
    // target names item 12.
    EXPECT_EQ(at<KAttribute>(colours, 2)->AttributeTarget()->TargetItemId(), 12);

    const xrchandle<KList> names = model->AttributeList(4);
    const xrchandle<KNameAttribute> name = at<KNameAttribute>(names, 0);
    ASSERT_TRUE(name);
    // The text was written under "wide" and is read back as UTF-16, while its narrow form is
    // empty.
    EXPECT_EQ(name->NameAttrText().ToUtf16(), u"AXIS");
    EXPECT_EQ(name->NameAttrText().getxstring_c().narrow, std::string());
    // Without "text" the attribute exists, and its text is null.
    EXPECT_TRUE(at<KNameAttribute>(names, 1)->NameAttrText().IsNull());

    const xrchandle<KCurve> curve = at<KCurve>(model->ModelCurveList(), 0);
    const xrchandle<KList> own = curve->AttributeList(1);
    ASSERT_TRUE(own);
    // Asked twice, the curve answers the same list object.
    EXPECT_EQ(curve->AttributeList(1), own);
    // Code 4 is used by the model's attributes but not by this curve's, so the curve has no list
    // for it. The model's attributes are not passed down.
    EXPECT_FALSE(curve->AttributeList(4));
    EXPECT_EQ(at<KColorAttribute>(own, 0)->ColorAttrHighlight()->Green(), 1.0);
}

// Objects a test makes itself, not described by a file. The list is then used to show that it
// shares ownership of its body.
TEST_F(ItemsTest, BoxesAndBodyListsAreMadeByCallers) {
    xrchandle<KBox3D> box = KBox3D::Create(KCreatePoint3D(1, 2, 3), KCreatePoint3D(4, 5, 6));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetMinPoint()->Y(), 2.0);
    EXPECT_EQ(box->GetMaxPoint()->X(), 4.0);
    // With one corner missing no box is made, and no error is raised.
    EXPECT_FALSE(KBox3D::Create(KCreatePoint3D(0, 0, 0), {}));

    xrchandle<KWModel> model = retrieve(kItems);
    xrchandle<KBodyList> list = KBodyList::create();
    // The first layer's solid is body 40, which is the id checked both before and after the model
    // is released.
    list->AppendBody(at<KLayer>(model->ModelLayerList(), 0)->LayerSolidQuery());
    list->AppendBody({});
    EXPECT_EQ(list->GetCount(), 2);
    // This list answers bodies directly, so no cast is needed as with a plain list.
    EXPECT_EQ(list->GetItem(0)->GetId(), 40);
    EXPECT_FALSE(list->GetItem(1));
    // The list keeps its body after the model is gone.
    model.release();
    gstub::Reset();
    EXPECT_EQ(list->GetItem(0)->GetId(), 40);
    try {
        // The list has two entries, so 2 is the first index past the end. This raises an error,
        // unlike a null entry, which is answered as null.
        list->GetItem(2);
        ADD_FAILURE() << "no error for an index out of range";
    } catch (xthrowable* error) {
        // The handle takes over the reference that came with the thrown pointer. It is released
        // when the block ends, even if the assertion below returns early.
        const xrchandle<xthrowable> held = xrchandle<xthrowable>::adopt(error);
        ASSERT_TRUE(KXKernelError::cast(error));
        EXPECT_EQ(KXKernelError::cast(error)->ErrorNumber(), gstub::kIndexErrorNumber);
    }
}

// One fixed sequence passes through the listed operations, and each round makes a different one
// fail. The call that raises ends the sequence, so later calls do not run in that round.
TEST_F(ItemsTest, EveryItemQueryIsAFaultPoint) {
    const char* const ops[] = {"ModelLayerList",  "LayerStateQuery", "LayerItemList",
                               "ItemKindQuery",   "GetOwnerEntity",  "ModelItemOwner",
                               "ItemBoxQuery",    "ColorAttrColor",  "NameAttrText",
                               "AttributeTarget", "TypedItemList",   "KCreatePoint3D"};
    for (const char* op : ops) {
        SCOPED_TRACE(op);
        gstub::Reset();
        // Loaded before the fault is set, so that the error comes from the sequence below.
        xrchandle<KWModel> model = retrieve(kItems);
        gstub::FailWithKernelError(op, 10500);
        bool thrown = false;
        try {
            const xrchandle<KList> layers = model->ModelLayerList();
            // The first layer is the one with items; the entry after it is null.
            const xrchandle<KLayer> layer = at<KLayer>(layers, 0);
            layer->LayerStateQuery();
            const xrchandle<KList> items = layer->LayerItemList();
            const xrchandle<KCurve> curve = at<KCurve>(items, 0);
            curve->ItemKindQuery();
            curve->GetOwnerEntity();
            curve->ItemBoxQuery();
            // Entry 3 is the kind-0 item with an owner. Entry 4 would give null, and the next line
            // would then call through it.
            const xrchandle<KItemOwner> owner = model->ModelItemOwner(at<KItem>(items, 3));
            owner->TypedItemList(owner->ItemKindFilter(7));
            KCreatePoint3D(0, 0, 0);
            // The first description has no attributes, so the last three queries need a second
            // model. It has its own file name because the first model is still in use.
            xrchandle<KWModel> named = retrieve(R"({"attributes": {"1": [{"type": "color"}],
                                                    "4": [{"type": "name"}]}})",
                                                "named.prt");
            // The attribute has no colour, target or text written. A fault is raised by the call
            // itself, whatever the answer would have been.
            at<KColorAttribute>(named->AttributeList(1), 0)->ColorAttrColor();
            at<KColorAttribute>(named->AttributeList(1), 0)->AttributeTarget();
            at<KNameAttribute>(named->AttributeList(4), 0)->NameAttrText();
        } catch (xthrowable* error) {
            const xrchandle<xthrowable> held = xrchandle<xthrowable>::adopt(error);
            thrown =
                KXKernelError::cast(error) && KXKernelError::cast(error)->ErrorNumber() == 10500;
        }
        EXPECT_TRUE(thrown);
    }
}

// An assembly finds the owner entries of its own body items: of the type
// the item names, none for an item without one, of another model or empty.
TEST_F(ItemsTest, AnAssemblyFindsTheOwnerEntriesOfItsBodyItems) {
    // Its body item has the same owner type, 1055, as one in the assembly. If the lookup went by
    // type alone, it would find an entry for this item too.
    const std::string part =
        write("plain.prt", "#UGC:2 PART", R"({"bodyItems": [{"id": 3, "ownerType": 1055}]})");
    // One body item for each case: a type with a body, a negative type without one, no type at
    // all, and a null entry.
    const std::string assembly = write("welded.asm", "#UGC:2 ASSEMBLY", R"({
        "bodies": [{"id": 6}],
        "bodyItems": [{"id": 60, "body": 6, "ownerType": 1055}, {"id": 61, "ownerType": -2},
                      {"id": 62}, null]})");
    xrchandle<KWSession> work = xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
    const xrchandle<KWModel> model = work->RetrieveModel(assembly, false, {}, {}, {});
    ASSERT_TRUE(model) << gstub::LastRefusal();
    // The pointer borrows from model, which is held to the end of the test.
    const KAssembly* welded = KAssembly::cast(model.get());
    ASSERT_NE(welded, nullptr);
    const xrchandle<KList> items = model->ModelBodyItemList();
    ASSERT_TRUE(items);
    const xrchandle<KItemOwner> owner = welded->FindItemOwner(at<KBodyItem>(items, 0));
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->GetOwnerType(), 1055);
    EXPECT_EQ(welded->FindItemOwner(at<KBodyItem>(items, 0)), owner); // the same entry
    // A negative type is kept as written, and the entry exists although this item names no body.
    EXPECT_EQ(welded->FindItemOwner(at<KBodyItem>(items, 1))->GetOwnerType(), -2);
    EXPECT_FALSE(welded->FindItemOwner(at<KBodyItem>(items, 2)));
    // Entry 3 is null, and a null item is answered with no owner, not with an error.
    EXPECT_FALSE(welded->FindItemOwner(at<KBodyItem>(items, 3)));
    // Neither a layer's owner nor another model's body item.
    EXPECT_FALSE(model->ModelItemOwner(at<KBodyItem>(items, 0)));
    const xrchandle<KWModel> other = work->RetrieveModel(part, false, {}, {}, {});
    ASSERT_TRUE(other);
    // Looks up the plain part's item, of type 1055, in the assembly: the result is null because
    // the item belongs to the other model.
    EXPECT_FALSE(welded->FindItemOwner(at<KBodyItem>(other->ModelBodyItemList(), 0)));

    for (const char* op : {"ModelBodyItemList", "FindItemOwner", "GetOwnerType"}) {
        SCOPED_TRACE(op);
        gstub::FailWithKernelError(op, 10500);
        bool thrown = false;
        try {
            // One expression runs the three operations in the order of the loop: the argument list
            // is fetched first, then the owner is found and its type read.
            welded->FindItemOwner(at<KBodyItem>(model->ModelBodyItemList(), 0))->GetOwnerType();
        } catch (xthrowable* error) {
            const xrchandle<xthrowable> held = xrchandle<xthrowable>::adopt(error);
            thrown = KXKernelError::cast(error) != nullptr;
        }
        EXPECT_TRUE(thrown);
    }
}

} // namespace

namespace {

// What converting body 1 of a model gives, by its conversion member.
TEST_F(ItemsTest, ConversionsAnswerAsTheBodyDescribesThem) {
    // One row per form of the member, with what the converter and the correspondence query should
    // then answer.
    struct Case {
        // Spliced in directly after the id of body 1, which is why the texts start with a comma:
        // the second row gives {"id": 1, "conversion": null}.
        const char* conversion; // the member text, or "" for none
        bool result;
        // Compared just when there is a result, so its value has no effect in the row where
        // conversion is null.
        bool succeeded;
        std::int32_t bodies;
        std::int32_t correspondences;
    };
    // Leaving the member out means a successful conversion with one body, while null means no
    // result at all. A failed conversion still has a result, again with one body. The last row
    // names two bodies and four correspondences, where the null and the empty entry count as well.
    const Case cases[] = {
        {"", true, true, 1, 0},
        {R"(, "conversion": null)", false, false, 0, 0},
        {R"(, "conversion": {"succeeded": false})", true, false, 1, 0},
        {R"(, "conversion": {"bodies": [2, 1], "correspondences": [{"face": 5, "sourceIds": [9]},
            null, {"item": 6}, {}]})",
         true, true, 2, 4},
    };
    // Gives each round its own file name and is also the number of conversions ended so far, which
    // the last check compares with the log.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conversion);
        xrchandle<KWModel> model =
            retrieve(std::string(R"({"solidBody": 1, "bodies": [{"id": 1)") + c.conversion +
                         R"(}, {"id": 2, "flag": true}], "tolerances": {"linear": 0.5},
                         "versionText": "V1", "faceItems": [{"id": 9}]})",
                     "conv" + std::to_string(++n) + ".prt");
        ASSERT_TRUE(model);
        xrchandle<KBody> body = model->ModelSolidBody();
        ASSERT_TRUE(body);
        // "solidBody" holds an id, and it selects body 1 from the two listed.
        EXPECT_EQ(body->GetId(), 1);
        // The flag is written on body 2 and must not show on body 1.
        EXPECT_FALSE(body->BodyFlagQuery());
        // The container exists even though the body lists no faces; it is just empty.
        EXPECT_EQ(body->GetFaceContainer()->GetCount(), 0);
        EXPECT_EQ(model->GetLinearTolerance(), 0.5);
        // "tolerances" gives the linear value alone, so the angular one is 0.
        EXPECT_EQ(model->GetAngularTolerance(), 0.0);
        EXPECT_EQ(model->ModelVersionText().ToUtf8(), "V1");
        // Looked up by id: 9 is the one face item written, and 8 gives null.
        EXPECT_TRUE(model->GetFaceItemById(9));
        EXPECT_FALSE(model->GetFaceItemById(8));

        xrchandle<KWSession> session = xrchandle_cast<KWSession>(KGetSession());
        // The settings tie the two halves together: the converter is made from them, and the
        // correspondences are later asked of them and not of the result.
        xrchandle<KConversionSettings> settings = model->CreateConversionSettings(0, {});
        xrchandle<KConverter> converter = session->CreateConverter(settings);
        ASSERT_TRUE(converter);
        // A null result is a valid answer here, not an error, so it is compared with the row
        // before it is used.
        xrchandle<KConversionResult> result = converter->ConvertBody(body);
        EXPECT_EQ(bool(result), c.result);
        if (result) {
            EXPECT_EQ(result->Succeeded(), c.succeeded);
            // List 0 holds the converted bodies, [2, 1] in the last row. List 1 is there too but
            // empty.
            EXPECT_EQ(result->GetBodies(0)->GetCount(), c.bodies);
            EXPECT_EQ(result->GetBodies(1)->GetCount(), 0);
        }
        xrchandle<KCorrespondenceQuery> query = settings->CreateCorrespondenceQuery(1);
        ASSERT_TRUE(query);
        EXPECT_EQ(settings->GetCorrespondences(query)->GetCount(), 0) << "code 0 selects none";
        // The same query object is used again with a code that selects the entries; before this it
        // selected none.
        query->SetQueryCode(214);
        xrchandle<KList> entries = settings->GetCorrespondences(query);
        // Fatal, because the entries are read by position below and a shorter list would raise an
        // index error.
        ASSERT_EQ(entries->GetCount(), c.correspondences);
        if (c.correspondences) {
            xrchandle<KCorrespondence> face = xrchandle_cast<KCorrespondence>(entries->GetItem(0));
            ASSERT_TRUE(face);
            // An entry written with "face" has a KFace as its result item, while one written with
            // "item" has an item that is no face.
            EXPECT_TRUE(KFace::cast(face->GetResultItem()));
            EXPECT_EQ(face->GetResultItem()->GetId(), 5);
            EXPECT_EQ(face->GetSourceIds(), std::vector<std::int32_t>{9});
            // The null entry keeps its place, so the "item" entry is at index 2.
            EXPECT_FALSE(entries->GetItem(1));
            xrchandle<KCorrespondence> item = xrchandle_cast<KCorrespondence>(entries->GetItem(2));
            EXPECT_FALSE(KFace::cast(item->GetResultItem()));
            // Without "sourceIds" the answer is an empty vector.
            EXPECT_TRUE(item->GetSourceIds().empty());
        }
        // Ended in each round, also when the conversion gave no result.
        converter->EndConversion();
        // The call log is not reset between rounds, so the count grows with n: 1 after the first
        // row and 4 after the last.
        EXPECT_EQ(gstub::CountCalls("EndConversion"), n);
    }
}

} // namespace
