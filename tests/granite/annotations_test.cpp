// Annotations and the annotation list: every member read as written,
// interned annotations, coordinate-system matrices, refusals, and the new
// queries as fault points.
#include "fixture.h"

namespace {

// Gives the tests two ways to load a description: retrieve goes through the session as a caller
// would, and refusal only asks the checker for its verdict. Both write a real file first.
class AnnotationsTest : public GraniteTest {
protected:
    xrchandle<KWModel> retrieve(const std::string& json) {
        const std::string file = write("annotated.prt", "#UGC:2 PART", json);
        xrchandle<KWSession> work = xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
        xrchandle<KWModel> model = work->RetrieveModel(file, false, {}, {}, {});
        // Only an EXPECT, since a helper that returns a value cannot use ASSERT. Each test
        // therefore asserts the model itself before using it.
        EXPECT_TRUE(model) << gstub::LastRefusal();
        return model;
    }
    std::string refusal(const std::string& json) {
        return gstub::CheckModelFile(write("refused.prt", "#UGC:2 PART", json));
    }
    // The cast answers an empty handle for an item that is not an annotation element, which the
    // first test relies on for {"element": false}.
    static xrchandle<KAnnotationElement> element(const xrchandle<KList>& list, std::int32_t i) {
        return xrchandle_cast<KAnnotationElement>(list->GetItem(i));
    }
};

// Most entries show a different form of absence: a member left out, null, or an empty list. The
// tests reach the elements by position, so a new one belongs at the end, and the count of 7 must
// follow.
const char* const kAnnotated = R"json({
  "datums": {"planes": [{"id": 20, "csys": {"origin": [1, 2, 3], "zAxis": [0, 0, 2],
                                            "xAxis": [1, 0, 0]}}]},
  "annotations": [
    {"id": 1, "kind": "note", "lines": ["DEBURR", null, ""],
     "references": [{"type": 8, "position": [10, 10, 5]},
                    {"type": 7, "entity": 22, "path": [3, 4], "position": [10, 0, 20],
                     "direction": [0, 0, 1]}],
     "plane": {"csys": {"origin": [0, 0, 5], "zAxis": [0, 1, 0], "xAxis": [1, 0, 0]},
               "textAngle": 90}},
    {"id": 2, "kind": "dimension", "name": "d1", "references": null,
     "plane": {"entity": 20, "path": [], "csys": null}},
    {"id": 3, "kind": "gtol", "name": null,
     "datumRefs": [[{"type": 7, "entity": 20, "modifier": 2}], null, []]},
    {"id": 4, "comment": "kind other by default"}
  ],
  "annotationElements": [
    {"type": 1, "sourceId": 1, "annotation": 1},
    null,
    {"element": false},
    {"type": 5, "sourceId": -1, "excluded": 1, "annotation": 2},
    {"type": 3, "annotation": 3},
    {"type": 9, "annotation": null},
    {"type": 1, "annotation": 1}
  ]
})json";

TEST_F(AnnotationsTest, ElementsShowInternedAnnotationsWithWhatWasWritten) {
    xrchandle<KWModel> model = retrieve(kAnnotated);
    ASSERT_TRUE(model);
    const xrchandle<KList> elements = model->GetAnnotationElements();
    ASSERT_TRUE(elements);
    // The null entry and the item that is no element keep their places, so positions in the list
    // match those in the JSON.
    ASSERT_EQ(elements->GetCount(), 7);
    EXPECT_FALSE(elements->GetItem(1));
    // Unlike the null before it, this item exists; only the cast to an annotation element comes
    // back empty.
    EXPECT_TRUE(elements->GetItem(2));
    EXPECT_FALSE(element(elements, 2));

    const xrchandle<KAnnotationElement> first = element(elements, 0);
    // "excluded" is left out of this element and reads as 0.
    EXPECT_EQ(std::make_tuple(first->GetType(), first->GetSourceId(), first->IsExcluded()),
              std::make_tuple(1, 1, 0));
    ASSERT_TRUE(first->HasAnnotation());
    const xrchandle<KAnnotation> note = first->GetAnnotation();
    // Elements 0 and 6 both name annotation 1 and must give the same object, not two equal ones.
    EXPECT_EQ(note, element(elements, 6)->GetAnnotation());
    ASSERT_TRUE(KDNote::cast(note));
    EXPECT_FALSE(KDimension::cast(note));
    const xrchandle<KTextList> lines = KDNote::cast(note)->GetTextLines();
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->GetCount(), 3);
    EXPECT_EQ(lines->GetItem(0).ToUtf8(), "DEBURR");
    // A null line stays apart from a line without characters: the first is a null string, the
    // second is not.
    EXPECT_TRUE(lines->GetItem(1).IsNull());
    EXPECT_FALSE(lines->GetItem(2).IsNull());

    const xrchandle<KList> refs = note->GetReferences();
    ASSERT_EQ(refs->GetCount(), 2);
    const xrchandle<KReference> attach = xrchandle_cast<KReference>(refs->GetItem(0));
    EXPECT_EQ(attach->GetReferenceType(), 8u);
    // This reference has no "entity", which reads as -1, and no "path", which gives no list at all
    // rather than an empty one.
    EXPECT_EQ(attach->GetReferencedId(), -1);
    EXPECT_FALSE(attach->GetReferencePath());
    EXPECT_EQ(attach->GetPosition()->Z(), 5.0);
    EXPECT_FALSE(attach->GetDirection());
    const xrchandle<KReference> face = xrchandle_cast<KReference>(refs->GetItem(1));
    EXPECT_EQ(face->GetReferencedId(), 22);
    const xrchandle<KIntList> path = face->GetReferencePath();
    ASSERT_EQ(path->GetCount(), 2);
    EXPECT_EQ(path->GetItem(1), 4);
    EXPECT_EQ(face->GetDirection()->Z(), 1.0);

    const xrchandle<KAnnotationPlane> plane = note->GetAnnotationPlane();
    ASSERT_TRUE(plane);
    EXPECT_EQ(plane->GetTextAngle(), 90.0);
    EXPECT_EQ(plane->GetReferencedEntityId(), -1);
    EXPECT_FALSE(plane->GetReferencePath());
    ASSERT_TRUE(plane->GetCsys());

    const xrchandle<KAnnotationElement> dimElement = element(elements, 3);
    EXPECT_EQ(std::make_tuple(dimElement->GetSourceId(), dimElement->IsExcluded()),
              std::make_tuple(-1, 1));
    const xrchandle<KAnnotation> dim = dimElement->GetAnnotation();
    ASSERT_TRUE(KDimension::cast(dim));
    EXPECT_EQ(KDimension::cast(dim)->GetName().ToUtf8(), "d1");
    // "references" is null here, so there is no list. The note above has one with two entries.
    EXPECT_FALSE(dim->GetReferences());
    const xrchandle<KAnnotationPlane> dimPlane = dim->GetAnnotationPlane();
    EXPECT_EQ(dimPlane->GetReferencedEntityId(), 20);
    // "path": [] gives a list of length 0, whereas the note's plane, with no "path", gave no list.
    EXPECT_EQ(dimPlane->GetReferencePath()->GetCount(), 0);
    EXPECT_FALSE(dimPlane->GetCsys());

    const xrchandle<KAnnotation> gtol = element(elements, 4)->GetAnnotation();
    const KGtolerance* tolerance = KGtolerance::cast(gtol);
    ASSERT_TRUE(tolerance);
    EXPECT_TRUE(tolerance->GetName().IsNull());
    // The three entries of "datumRefs" are primary, secondary and tertiary in that order. Here
    // they are a list of one, null and an empty list, so the three getters must answer one
    // reference, no list and a list of length 0.
    const xrchandle<KList> primary = tolerance->GetPrimaryDatumReferences();
    ASSERT_EQ(primary->GetCount(), 1);
    const xrchandle<KDatumReference> datumRef =
        xrchandle_cast<KDatumReference>(primary->GetItem(0));
    EXPECT_EQ(std::make_tuple(datumRef->GetReferenceType(), datumRef->GetReferencedId(),
                              datumRef->GetModifier()),
              std::make_tuple(7u, 20, 2));
    EXPECT_FALSE(tolerance->GetSecondaryDatumReferences());
    EXPECT_EQ(tolerance->GetTertiaryDatumReferences()->GetCount(), 0);

    EXPECT_FALSE(element(elements, 5)->HasAnnotation());
    EXPECT_FALSE(element(elements, 5)->GetAnnotation());
    // Asking again gives the same list object, so callers may compare handles.
    EXPECT_TRUE(model->GetAnnotationElements() == elements);
}

TEST_F(AnnotationsTest, ACoordinateSystemsMatrixIsItsAxesAndOriginAsWritten) {
    xrchandle<KWModel> model = retrieve(kAnnotated);
    ASSERT_TRUE(model);
    const xrchandle<KDatum> plane =
        xrchandle_cast<KDatum>(model->ModelDatumPlaneList()->GetItem(0));
    EXPECT_EQ(plane->GetItemType(), 7);
    const xrchandle<KCsys> csys = plane->GetCsys();
    ASSERT_TRUE(csys);
    // Both calls lead to the one coordinate system of the datum.
    EXPECT_TRUE(csys == xrchandle_cast<KCsys>(plane->DatumGeometry()));
    // With z = (0, 0, 2) and x = (1, 0, 0), z × x is (0, 2, 0): its length 2 comes from z, which
    // shows that neither axis is scaled to 1. The origin (1, 2, 3) fills the last row, and the
    // fourth column is 0, 0, 0, 1.
    const xrchandle<KMatrix3D> m = csys->GetMatrix3D();
    ASSERT_TRUE(m);
    // Rows x, z × x, z (not normalised), origin.
    const double expected[4][4] = {{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {1, 2, 3, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(KMatrix3D::Get(m, i, j), expected[i][j]) << i << "," << j;
}

// Plane 3 lacks the x axis and plane 4 the origin, so each has a coordinate system but no matrix.
// Plane 5 has no coordinate system at all. Points, axes and planes answer the item types 5, 11 and
// 7.
TEST_F(AnnotationsTest, MatricesNeedOriginAndBothAxesAndDatumsTellTheirTypes) {
    xrchandle<KWModel> model = retrieve(R"({"datums": {
        "points": [{"id": 1}], "axes": [{"id": 2}],
        "planes": [{"id": 3, "csys": {"origin": [0, 0, 0], "zAxis": [0, 0, 1]}},
                   {"id": 4, "csys": {"zAxis": [0, 0, 1], "xAxis": [1, 0, 0]}},
                   {"id": 5}]}})");
    ASSERT_TRUE(model);
    EXPECT_EQ(xrchandle_cast<KDatum>(model->ModelDatumPointList()->GetItem(0))->GetItemType(), 5);
    EXPECT_EQ(xrchandle_cast<KDatum>(model->ModelDatumAxisList()->GetItem(0))->GetItemType(), 11);
    EXPECT_FALSE(xrchandle_cast<KDatum>(model->ModelDatumAxisList()->GetItem(0))->GetCsys());
    const xrchandle<KList> planes = model->ModelDatumPlaneList();
    // Covers only the two planes with an incomplete coordinate system; the third is checked after
    // the loop.
    for (int i = 0; i < 2; ++i) {
        const xrchandle<KCsys> csys = xrchandle_cast<KDatum>(planes->GetItem(i))->GetCsys();
        ASSERT_TRUE(csys);
        EXPECT_FALSE(csys->GetMatrix3D()) << i;
    }
    EXPECT_FALSE(xrchandle_cast<KDatum>(planes->GetItem(2))->GetCsys());
    // This description has no "annotationElements", which gives an empty handle and not an empty
    // list.
    EXPECT_FALSE(model->GetAnnotationElements());
}

TEST_F(AnnotationsTest, UnknownMembersAndBadIdsRefuseTheFile) {
    // The reason is looked for anywhere in the refusal, so text around it, such as a position, may
    // change without breaking the case.
    struct Case {
        const char* json;
        const char* reason;
    } cases[] = {
        {R"({"annotations": [{"id": 1, "colour": 2}]})", "unknown member \"colour\""},
        {R"({"annotations": [{"kind": "note"}]})", "\"id\" is missing"},
        {R"({"annotations": [{"id": 1, "kind": "symbol"}]})", "is expected"},
        {R"({"annotations": [{"id": 1, "references": [{"entity": 2}]}]})", "\"type\" is missing"},
        {R"({"annotations": [{"id": 1, "references": [{"type": 1, "pos": [0, 0, 0]}]}]})",
         "unknown member \"pos\""},
        {R"({"annotations": [{"id": 1, "references": [{"type": 1, "position": [0, 0]}]}]})", ""},
        {R"({"annotations": [{"id": 1, "plane": {"angle": 3}}]})", "unknown member \"angle\""},
        {R"({"annotations": [{"id": 1, "plane": {"csys": {"yAxis": [0, 1, 0]}}}]})",
         "unknown member \"yAxis\""},
        {R"({"annotations": [{"id": 1, "kind": "gtol", "datumRefs": [[{"type": 7, "x": 1}], null, null]}]})",
         "unknown member \"x\""},
        {R"({"annotations": [{"id": 1, "kind": "gtol", "datumRefs": [null, null]}]})",
         "a list of three lists is expected"},
        {R"({"annotations": [{"id": 1, "kind": "gtol", "datumRefs": [null, null, null, null]}]})",
         "a list of three lists is expected"},
        {R"({"annotations": [{"id": 1, "kind": "note", "datumRefs": [null, null, null]}]})",
         "only a geometric tolerance has datum references"},
        {R"({"annotations": [{"id": 1, "kind": "dimension", "lines": []}]})",
         "only a note has lines"},
        {R"({"annotations": [{"id": 1}, {"id": 1}]})", "the annotation id is used twice"},
        {R"({"annotationElements": [{"type": 1, "annotation": 7}]})", "no annotation has this id"},
        {R"({"annotationElements": [{"sourceId": 1}]})", "\"type\" is missing"},
        {R"({"annotationElements": [{"type": 1, "source": 1}]})", "unknown member \"source\""},
        {R"({"annotationElements": [{"element": false, "type": 1}]})",
         "an item that is no element has no other members"},
    };
    // Uses EXPECT, so one failing case does not hide the others, and prints the JSON because the
    // cases have no names.
    for (const Case& c : cases) {
        const std::string reason = refusal(c.json);
        EXPECT_FALSE(reason.empty()) << c.json;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.json << "\n" << reason;
    }
    EXPECT_EQ(refusal(kAnnotated), "");
    EXPECT_EQ(refusal(R"({"annotationElements": null})"), "");
}

TEST_F(AnnotationsTest, EveryNewQueryIsAFaultPoint) {
    // Each name must be reached by the walk below. GetMatrix3D is reached only through the note's
    // plane and GetPrimaryDatumReferences only through annotation 3, so removing either from
    // kAnnotated would fail its round.
    const char* const ops[] = {
        "GetAnnotationElements", "GetAnnotation",    "GetType",
        "GetTextLines",          "GetReferences",    "GetAnnotationPlane",
        "GetMatrix3D",           "GetReferenceType", "GetPrimaryDatumReferences"};
    for (const char* op : ops) {
        gstub::Reset();
        xrchandle<KWModel> model = retrieve(kAnnotated);
        ASSERT_TRUE(model);
        // Set only after the model has been retrieved and asserted, so the failure must come from
        // the walk and not from loading. The number is 10101, the one the handler compares with.
        gstub::FailWithKernelError(op, 10100 + 1, gstub::kEveryCall);
        bool thrown = false;
        try {
            const xrchandle<KList> elements = model->GetAnnotationElements();
            for (std::int32_t i = 0; i < elements->GetCount(); ++i) {
                const xrchandle<KAnnotationElement> e = element(elements, i);
                // Reads the type as part of the walk, since GetType is one of the operations under
                // test. Empty handles, as for items 1 and 2, are passed over.
                if (!e || !e->GetType())
                    continue;
                const xrchandle<KAnnotation> a = e->GetAnnotation();
                if (!a)
                    continue;
                if (const KDNote* note = KDNote::cast(a))
                    note->GetTextLines();
                if (const KGtolerance* tol = KGtolerance::cast(a))
                    tol->GetPrimaryDatumReferences();
                // Item 0 exists because the note is the only annotation here with a list of
                // references, and that list has two entries.
                if (const xrchandle<KList> refs = a->GetReferences())
                    xrchandle_cast<KReference>(refs->GetItem(0))->GetReferenceType();
                if (const xrchandle<KAnnotationPlane> plane = a->GetAnnotationPlane())
                    if (const xrchandle<KCsys> csys = plane->GetCsys())
                        csys->GetMatrix3D();
            }
        } catch (xthrowable* error) {
            // The cast is null for another kind of error, so the number is read only from a kernel
            // error. Any other exception of this base leaves thrown false and fails the round.
            thrown =
                KXKernelError::cast(error) && KXKernelError::cast(error)->ErrorNumber() == 10101;
            // The exception arrives as a pointer, so it is released by hand, and only after its
            // number has been read.
            xrcunirelease(error);
        }
        EXPECT_TRUE(thrown) << op;
        // Ends the fault before the next round retrieves its model, and after the last round as
        // well.
        gstub::ClearFaults();
    }
}

} // namespace
