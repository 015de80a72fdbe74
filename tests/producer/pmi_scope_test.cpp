// The part's scope data and its callouts: lifetime, annotation ids, the
// planes annotations lie in, references resolved to objects, and the host's
// view of a callout.
#include "brep/body_data.h"
#include "document/part.h"
#include "document/work_features.h"
#include "host_driver/host_driver.h"
#include "pmi/annotation_callout.h"
#include "pmi/part_scope_data.h"
#include "pmi/pmi_store.h"
#include "producer/model_items.h"
#include "producer/pass_context.h"
#include "support/pass_fixture.h"
#include "zef/util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace ZEF::PMI3DAExtensionData;
using ZEF::PROEAnnotationCallout;
using ZEF::PROEPartScopeData;
using ZEF::UTF16String;
using ZEF::UTF8String;

const UTF8String kSemantic = SemanticExtensionData::kExtensionDataTypeId;
const UTF8String kVisual = VisualPMIExtensionData::kExtensionDataTypeId;

TEST(ScopeLifetime, CalloutsKeepTheScopeDataAndItsPmiAfterThePartLetGo) {
    PROEPartScopeData* held = new PROEPartScopeData();
    // A second pointer to the same object, because DropReference sets the one it is given to null
    // and the test goes on looking at the data.
    PROEPartScopeData* const scope = held;
    auto first = std::make_unique<PROEAnnotationCallout>("p|ANNOT_NOTE:1", u"ANNOT_NOTE:1", scope);
    auto second = std::make_unique<PROEAnnotationCallout>("p|d15", u"d1", scope);
    // One reference from creating the data and one from each callout.
    EXPECT_EQ(scope->ReferenceCount(), 3u);

    // No store yet: nothing is answered and nothing is made.
    ZEF::ExtensionDataContent content(UTF8String("untouched"));
    for (const UTF8String& type : {kSemantic, kVisual, UTF8String("other")})
        EXPECT_EQ(first->ExtensionDataByTypeId(type, content), ZEF::kNotSpecified);
    EXPECT_EQ(content.Data(), "untouched");
    // ExistingPmiStore only looks, while PmiStore, used below, creates the store on first use. The
    // callouts must ask through the former.
    EXPECT_EQ(scope->ExistingPmiStore(), nullptr);

    auto note = std::make_unique<SimpleNote>();
    note->SetId("ANNOT_NOTE:1");
    // The note goes in under the callout's full id, which is the key the callout asks with later.
    // The note's own id, without "p|", is what shows up in the content.
    ASSERT_TRUE(scope->PmiStore().Register("p|ANNOT_NOTE:1", std::move(note)));

    PROEPartScopeData::DropReference(held); // the part goes first
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(scope->ReferenceCount(), 2u);
    ASSERT_EQ(first->ExtensionDataByTypeId(kSemantic, content), ZEF::kSpecified);
    EXPECT_NE(content.Data().find("\"ANNOT_NOTE:1\""), std::string::npos);
    EXPECT_EQ(first->ExtensionDataByTypeId(kVisual, content), ZEF::kNotSpecified);
    // The store exists by now, but nothing was registered under the second callout's id.
    EXPECT_EQ(second->ExtensionDataByTypeId(kSemantic, content), ZEF::kNotSpecified);
    first.reset();
    EXPECT_EQ(scope->ReferenceCount(), 1u);
    second.reset(); // the last holder frees it (the leak checker sees the rest)
}

// A callout may be made without scope data. It then answers its id, name and plane as usual and
// has no extension data to offer.
TEST(ScopeLifetime, ACalloutHasNoChildrenAndAPlaneOnlyOnceSet) {
    PROEAnnotationCallout callout("p|x", u"X", nullptr);
    EXPECT_EQ(callout.Id(), "p|x");
    EXPECT_EQ(callout.Name(), u"X");
    EXPECT_TRUE(callout.IsVisible());
    EXPECT_EQ(callout.ChildCount(), 0u);
    const std::uint64_t hooks = ZEF::AssertOption::ConsultCount();
    EXPECT_TRUE(callout.ChildId(0).IsEmpty());
    EXPECT_TRUE(callout.ChildId(7).IsEmpty());
    // Each of the two calls reports to the assert hook once and gives an empty id; unlike the
    // part, a callout does not throw for a bad index.
    EXPECT_EQ(ZEF::AssertOption::ConsultCount(), hooks + 2);
    UTF8String plane = "untouched";
    EXPECT_EQ(callout.AnnotationPlaneId(plane), ZEF::kNotSpecified);
    EXPECT_EQ(plane, "untouched");
    callout.SetAnnotationPlaneId("p|ANNOT_PLANE");
    EXPECT_EQ(callout.AnnotationPlaneId(plane), ZEF::kSpecified);
    EXPECT_EQ(plane, "p|ANNOT_PLANE");
    ZEF::ExtensionDataContent content;
    EXPECT_EQ(callout.ExtensionDataByTypeId(kSemantic, content), ZEF::kNotSpecified);
}

// The annotation code selects the base of the id, and numbers are counted by base: 3, 9 and 42
// share ANNOT_NIL and get 1, 2 and 3. An empty name counts as no name. The label always equals the
// id here, as no owner adds a child count to it.
TEST(ScopeIds, UnnamedAnnotationsDrawFromTheirBaseAfterThePreDraw) {
    PROEPartScopeData* scope = new PROEPartScopeData();
    struct Case {
        std::int32_t code;
        const char* name;
        const char* id;
    } cases[] = {
        {1, nullptr, "ANNOT_NOTE:1"},
        {1, "", "ANNOT_NOTE:2"},
        {3, nullptr, "ANNOT_NIL:1"},
        {9, nullptr, "ANNOT_NIL:2"},
        {42, nullptr, "ANNOT_NIL:3"},
        {7, nullptr, "ANNOT_SET_DATUM_TAG:1"},
        {5, "D", "D"}, // no owner: the name alone
    };
    for (const Case& c : cases) {
        UTF8String id;
        UTF16String label;
        scope->MakeAnnotationId(id, label, c.code, c.name ? xstring(c.name) : xstring());
        EXPECT_EQ(id, c.id) << c.code;
        EXPECT_EQ(label, UTF16String(UTF8String(c.id)));
    }
    // An id the store holds is not drawn again.
    auto taken = std::make_unique<SimpleNote>();
    // The next note would get number 3. With that id already in the store, the draw goes on to 4.
    taken->SetId("ANNOT_NOTE:3");
    ASSERT_TRUE(scope->PmiStore().Register("c", std::move(taken)));
    UTF8String id;
    UTF16String label;
    scope->MakeAnnotationId(id, label, 1, xstring());
    EXPECT_EQ(id, "ANNOT_NOTE:4");
    // No callout was made, so this is the last reference and frees the data together with its
    // store.
    PROEPartScopeData::DropReference(scope);
}

// Runs a pass and lends it to the part's scope data, which needs it for the filters and for
// finding objects.
class Scope : public zeftest::PassFixture {
protected:
    // Begins a pass with a filter that answers `query` with `answer`.
    void BeginFiltered(const std::string& json, ZEF::FilterOptions::QueryEnum query, bool answer) {
        filter_.Set(query, answer);
        ASSERT_TRUE(Begin(json, &filter_));
    }
    void TearDown() override {
        if (scope_)
            scope_->SetPass(nullptr);
        PassFixture::TearDown();
    }
    // The pass's part, its scope data lent the pass.
    ZEF::PROEPart& Part() {
        auto* part = const_cast<ZEF::PROEPart*>(PassFixture::Part());
        // The function returns a reference and cannot use a fatal assertion, so it throws, which
        // also fails the test.
        if (!part)
            throw std::runtime_error("no part");
        // Done only on the first call. A test that sets the pass to null keeps it null, even
        // though the helpers below go through this function again.
        if (!scope_) {
            scope_ = part->ScopeData();
            scope_->SetPass(&Pass());
        }
        return *part;
    }
    PROEPartScopeData& ScopeData() { return *Part().ScopeData(); }
    UTF8String IdOf(const std::string& local) {
        return ZEF::ObjectIdUtil::ComposeTripleSegmentId(Part().Id(), local, UTF8String());
    }
    xrchandle<KAnnotation> Annotation(std::int32_t element) {
        const xrchandle<KList> list = Model()->GetAnnotationElements();
        return xrchandle_cast<KAnnotationElement>(list->GetItem(element))->GetAnnotation();
    }
    xrchandle<KAnnotationPlane> Plane(std::int32_t element) {
        return Annotation(element)->GetAnnotationPlane();
    }
    UTF8String PlaneId(std::int32_t element) {
        // The marker shows whether the call writes: where a test expects an empty id, the call
        // must have cleared it.
        UTF8String id = "untouched";
        ScopeData().AnnotationPlaneId(id, Plane(element), Part());
        return id;
    }
    // Adds a callout with that local id to the part, as the conversion does.
    void AddCallout(const UTF8String& local) {
        // The part takes the new callout over. Its child count goes up by one, which matters
        // because ids of named annotations end in that count.
        Part().AddChild(new PROEAnnotationCallout(IdOf(local), UTF16String(local), &ScopeData()));
    }
    // Counts the children that are work planes, so a test can tell a plane that was found from one
    // that was newly made.
    std::size_t WorkPlanes() {
        std::size_t n = 0;
        for (std::uint64_t i = 0; i < Part().ChildCount(); ++i)
            n += Find<ZEF::PROEWorkPlane>(Part().ChildId(i).Id()) != nullptr;
        return n;
    }

    // A member, not a local, because the pass is given its address and goes on using it after
    // BeginFiltered returns.
    ZEF::FilterOptions filter_;
    PROEPartScopeData* scope_ = nullptr;
};

// The datums member with n points, the model left open for more members.
std::string Points(int n, int firstId = 1) {
    // Points(2) gives points 1 and 2 and closes the datums member, but not the model. The caller
    // has to add the last brace, with or without further members before it.
    std::string points;
    for (int i = 0; i < n; ++i)
        points += (i ? ", " : "") + std::string("{\"id\": ") + std::to_string(firstId + i) +
                  ", \"point\": [0, 0, 0]}";
    return R"({"datums": {"points": [)" + points + "]}";
}

// A named annotation gets its name followed by the part's child count, an unnamed one the next
// number of its base. If the result is already an id in use, ":1" is added to it.
TEST_F(Scope, NamedIdsCountTheChildrenAndNeverMeetAnotherId) {
    // The part converts nothing itself: the test names the annotations.
    BeginFiltered(Points(5, 101) + R"(, "annotations": [
        {"id": 1, "kind": "note"}, {"id": 2, "kind": "dimension", "name": "D"},
        {"id": 3, "kind": "gtol"}, {"id": 4, "kind": "gtol", "name": "G"}, {"id": 5}],
      "annotationElements": [{"type": 1, "annotation": 1}, {"type": 5, "annotation": 2},
        {"type": 3, "annotation": 3}, {"type": 3, "annotation": 4}, {"type": 9, "annotation": 5}]})",
                  ZEF::FilterOptions::kWantPMI, false);
    PROEPartScopeData& scope = ScopeData();
    // The five points are the only children, and the count of 5 goes into the expected ids below.
    ASSERT_EQ(Part().ChildCount(), 5u);
    UTF8String id;
    UTF16String label;
    // By class: note, dimension (named), tolerance (unnamed, named), other.
    const std::pair<const char*, const char16_t*> byClass[] = {{"ANNOT_NOTE:1", u"ANNOT_NOTE:1"},
                                                               {"D5", u"D"},
                                                               {"ANNOT_NIL:1", u"ANNOT_NIL:1"},
                                                               {"G5", u"G"},
                                                               {"ANNOT_NIL:2", u"ANNOT_NIL:2"}};
    // No callout is added in this loop, so the count stays at 5 and gives "D5" and "G5". Only the
    // last annotation, of a class not known here, reports to the assert hook.
    for (std::int32_t i = 0; i < 5; ++i) {
        const std::uint64_t hooks = ZEF::AssertOption::ConsultCount();
        scope.AnnotationIdFor(id, label, Annotation(i));
        EXPECT_EQ(id, byClass[i].first);
        EXPECT_EQ(label, byClass[i].second);
        EXPECT_EQ(ZEF::AssertOption::ConsultCount() > hooks, i == 4) << i;
    }

    // A digit-only name meeting a work feature's id: "10" and 5 children is
    // the id of datum point 105.
    scope.MakeAnnotationId(id, label, 5, xstring("10"));
    EXPECT_EQ(id, "105:1");
    EXPECT_EQ(label, u"10");

    // "d11" at 5 children and "d1" at 15 give the same text: the second moves on.
    scope.MakeAnnotationId(id, label, 5, xstring("d11"));
    EXPECT_EQ(id, "d115");
    // The id counts as taken only once an object carries it, so the callout has to be added before
    // the second name is tried.
    AddCallout(id);
    // Fills the part up to 15 children, so that "d1" followed by 15 reads the same as "d11"
    // followed by 5.
    while (Part().ChildCount() < 15)
        AddCallout("filler" + std::to_string(Part().ChildCount()));
    scope.MakeAnnotationId(id, label, 5, xstring("d1"));
    EXPECT_EQ(id, "d115:1");
    EXPECT_EQ(label, u"d1");
}

TEST_F(Scope, ADimensionNamedLikeADrawMovesTheNextDrawOn) {
    // One point means one child, so the name "ANNOT_NOTE:" followed by the count is exactly the
    // first id a note would draw.
    ASSERT_TRUE(Begin(Points(1) + "}"));
    PROEPartScopeData& scope = ScopeData();
    UTF8String id;
    UTF16String label;
    scope.MakeAnnotationId(id, label, 5, xstring("ANNOT_NOTE:"));
    EXPECT_EQ(id, "ANNOT_NOTE:1");
    AddCallout(id);
    scope.MakeAnnotationId(id, label, 1, xstring());
    EXPECT_EQ(id, "ANNOT_NOTE:2");
    EXPECT_EQ(label, u"ANNOT_NOTE:2");
}

// Annotation n is element n - 1, so PlaneId(0) asks for annotation 1. The entries cover planes
// given by entity key, by coordinate system, by both and by neither, and two whose frame cannot be
// used.
const char* const kPlanes = R"({
  "box": {"min": [0, 0, 0], "max": [100, 50, 20]},
  "datums": {"planes": [{"id": 9, "csys": {"origin": [0, 0, 0], "zAxis": [0, 0, 1],
                                           "xAxis": [1, 0, 0]}}]},
  "annotations": [
    {"id": 1, "plane": {"entity": 9, "path": []}},
    {"id": 2, "plane": {"csys": {"origin": [0, 0, 0], "zAxis": [0, 0, 1], "xAxis": [1, 0, 0]}}},
    {"id": 3, "plane": {"csys": {"origin": [0, 0, 5], "zAxis": [0, 1, 0], "xAxis": [1, 0, 0]}}},
    {"id": 4, "plane": {"csys": {"origin": [0, 0, 5], "zAxis": [0, 1, 0], "xAxis": [1, 0, 0]}}},
    {"id": 5, "plane": {"csys": {"origin": [0, 0, 5.000000000000001], "zAxis": [0, 1, 0],
                                 "xAxis": [1, 0, 0]}}},
    {"id": 6, "plane": {"entity": 30, "path": [2],
                        "csys": {"origin": [7, 0, 0], "zAxis": [1, 0, 0], "xAxis": [0, 1, 0]}}},
    {"id": 7, "plane": {"entity": 30, "path": [2],
                        "csys": {"origin": [8, 0, 0], "zAxis": [1, 0, 0], "xAxis": [0, 1, 0]}}},
    {"id": 8, "plane": {"entity": 31, "csys": null}},
    {"id": 9, "plane": {"entity": 9, "path": [1],
                        "csys": {"origin": [0, 0, -0.0], "zAxis": [0, 0, 1], "xAxis": [1, 0, -0.0]}}},
    {"id": 10, "plane": {"csys": {"origin": [0, 0, 0], "zAxis": [1, 0, 0], "xAxis": [2, 0, 0]}}},
    {"id": 11}
  ],
  "annotationElements": [{"type": 9, "annotation": 1}, {"type": 9, "annotation": 2},
    {"type": 9, "annotation": 3}, {"type": 9, "annotation": 4}, {"type": 9, "annotation": 5},
    {"type": 9, "annotation": 6}, {"type": 9, "annotation": 7}, {"type": 9, "annotation": 8},
    {"type": 9, "annotation": 9}, {"type": 9, "annotation": 10}, {"type": 9, "annotation": 11}]
})";

// The plane's key is looked up first, then its exact frame, and only then is a new plane made,
// recorded and added to the part. The steps depend on each other: each call may find what an
// earlier one made.
TEST_F(Scope, PlanesAreFoundByKeyOrExactFrameAndMadeOnceOtherwise) {
    ASSERT_TRUE(Begin(kPlanes));
    const UTF8String datum = IdOf("9");
    ASSERT_EQ(WorkPlanes(), 1u);
    EXPECT_EQ(PlaneId(0), datum); // the datum plane's key
    EXPECT_EQ(PlaneId(1), datum); // the datum plane's frame
    EXPECT_EQ(WorkPlanes(), 1u);

    const UTF8String first = PlaneId(2);
    EXPECT_EQ(first, IdOf("ANNOT_PLANE"));
    EXPECT_EQ(PlaneId(3), first); // the same frame
    // The origin differs from 5 only in the last digits. Frames are compared exactly, without
    // tolerance, so this makes another plane and its id moves on to ":1".
    const UTF8String nextUlp = PlaneId(4);
    EXPECT_EQ(nextUlp, IdOf("ANNOT_PLANE:1"));
    // The datum plane and the two made so far; the repeated frame added none.
    EXPECT_EQ(WorkPlanes(), 3u);

    const UTF8String byKey = PlaneId(5);
    EXPECT_EQ(byKey, IdOf("ANNOT_PLANE:2"));
    // The key decides before the frame is looked at, so an origin of 8 instead of 7 makes no
    // difference.
    EXPECT_EQ(PlaneId(6), byKey); // same entity and path, another frame
    EXPECT_EQ(PlaneId(7), "");    // a new key without a coordinate system
    EXPECT_EQ(PlaneId(8), datum); // another path, but -0.0 equals 0.0
    EXPECT_EQ(PlaneId(9), "");    // x along z: no transformation
    EXPECT_EQ(PlaneId(10), "");   // no plane
    // Only the plane found by key 30 came on top of the three. The lookups that gave an empty id
    // left nothing behind in the part.
    EXPECT_EQ(WorkPlanes(), 4u);

    const auto* made = Find<ZEF::PROEWorkPlane>(first);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Name(), u"ANNOT_PLANE");
    // Started at values the plane does not have, so an untouched output would show.
    double x = 9, y = 9, z = 9;
    made->Normal(x, y, z);
    EXPECT_EQ(std::make_tuple(x, y, z), std::make_tuple(0.0, 1.0, 0.0));
    made->Position(x, y, z);
    EXPECT_EQ(z, 5.0);
    double a, b, c, d, e, f;
    ASSERT_TRUE(made->Extents(a, b, c, d, e, f));
    // The upper corner of the plane's extents is that of the model's box.
    EXPECT_EQ(std::make_tuple(d, e, f), std::make_tuple(100.0, 50.0, 20.0));
    UTF8String version;
    // A plane made for an annotation has no datum behind it, hence no persistent id and no datum
    // handle.
    EXPECT_EQ(made->VersionPersistentId(version), ZEF::kNotSpecified);
    EXPECT_FALSE(made->DatumHandle());
}

// The filter decides about making planes, not about finding them. One made while the filter was
// out of reach is still found once the pass, and with it the refusal, is back.
TEST_F(Scope, DeclinedWorkPlanesAreNotMadeButRecordedOnesAreFound) {
    BeginFiltered(kPlanes, ZEF::FilterOptions::kWantWorkPlanes, false);
    // The datum plane itself is not built either, so nothing is recorded.
    EXPECT_EQ(PlaneId(0), "");
    EXPECT_EQ(PlaneId(2), "");
    EXPECT_EQ(Part().ChildCount(), 0u);
    ScopeData().SetPass(nullptr); // without a pass: as without filter options
    // Without the pass there is no filter to ask, so the plane is made and its frame recorded.
    const UTF8String made = PlaneId(2);
    EXPECT_EQ(made, IdOf("ANNOT_PLANE"));
    ScopeData().SetPass(&Pass());
    EXPECT_EQ(PlaneId(3), made);
    // This frame was never recorded, so it would have to be made, and the filter declines that.
    EXPECT_EQ(PlaneId(4), "");
}

TEST_F(Scope, TransformsAreTheToolkitMatrixTransposed) {
    ASSERT_TRUE(Begin(R"({"datums": {"planes": [
        {"id": 1, "csys": {"origin": [1, 2, 3], "zAxis": [0, 0, 1], "xAxis": [0, 1, 0]}},
        {"id": 2, "csys": {"origin": [1, 2, 3], "zAxis": [0, 0, 1], "xAxis": [0, 0, 1]}}]}})"));
    const xrchandle<KList> planes = Model()->ModelDatumPlaneList();
    ZEF::Transf t;
    ASSERT_TRUE(
        ZEF::PROEUtil::CsysTransform(t, xrchandle_cast<KDatum>(planes->GetItem(0))->GetCsys()));
    // Toolkit rows x = (0,1,0), z × x = (-1,0,0), z, origin: host columns.
    const double expected[4][4] = {{0, -1, 0, 1}, {1, 0, 0, 2}, {0, 0, 1, 3}, {0, 0, 0, 1}};
    // The comparison is exact because the axes are unit vectors along the coordinate axes. The
    // origin 1, 2, 3 ends up in the last column.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(t.Element(i, j), expected[i][j]) << i << "," << j;
    ZEF::Transf kept = t;
    // In the second system x lies along z, so their cross product is zero and there is no frame.
    // The call has to fail and leave the earlier result as it was.
    EXPECT_FALSE(
        ZEF::PROEUtil::CsysTransform(kept, xrchandle_cast<KDatum>(planes->GetItem(1))->GetCsys()));
    EXPECT_TRUE(kept == t);
    EXPECT_FALSE(ZEF::PROEUtil::CsysTransform(kept, xrchandle<KCsys>()));
    EXPECT_FALSE(ZEF::PROEUtil::MatrixToTransf(kept, xrchandle<KMatrix3D>()));
}

// Reference types 1, 3 and 2 with entities chosen so that some are recorded by the test, one by
// the part itself (point 4) and one, 103, by nobody.
const char* const kReferences = R"({
  "bodies": [{"id": 1}], "solidBody": 1,
  "datums": {"points": [{"id": 4, "point": [0, 0, 0]}]},
  "annotations": [{"id": 1, "references": [
    {"type": 1, "entity": 101, "position": [1, 2, 3]},
    {"type": 3, "entity": 102, "position": [1, 2, 3]},
    {"type": 3, "entity": 4, "position": [0, 0, 0]},
    {"type": 3, "entity": 103},
    {"type": 2, "entity": 55, "path": [7]}]}],
  "annotationElements": [{"type": 9, "annotation": 1}]
})";

TEST_F(Scope, ReferencesResolveToTheRecordedObjectAndCurvesToBodiesOnly) {
    ASSERT_TRUE(Begin(kReferences));
    PROEPartScopeData& scope = ScopeData();
    const UTF8String body = IdOf("Solid");
    ASSERT_NE(Find<GrBodyData>(body), nullptr);
    scope.RegisterEntity(101, body, "face");
    // The key 101 is already taken, so the face must still resolve to the body and "face".
    scope.RegisterEntity(101, "other", "ignored");
    scope.RegisterEntity(102, body, "edge");
    scope.RegisterEntity(55, body, "e55");
    const xrchandle<KList> refs = Annotation(0)->GetReferences();
    const auto resolve = [&](std::int32_t i, PathWithSubEntId& out) {
        return scope.ResolveReferencePath(
            out, ZEF::PmiReference(xrchandle_cast<KReference>(refs->GetItem(i))));
    };
    struct Case {
        bool resolved;
        std::string path;
        std::string sub;
    } cases[] = {
        {true, body, "face"},      // a face: the recorded pair
        {true, body, "edge"},      // a curve on a body, no vertex there: the pair
        {false, IdOf("4"), ""},    // a curve on a work point: no body
        {false, "untouched", "-"}, // a curve that was never recorded
        {true, body, "e55"},       // only the entity id is looked up
    };
    // The output starts with marker values, so a failure that leaves it alone can be told from one
    // that writes. The curve on point 4 is recorded, so its path is written before the call fails
    // because the object is no body; entity 103 changes nothing.
    for (std::int32_t i = 0; i < 5; ++i) {
        PathWithSubEntId out;
        ZEF::IdSet untouched;
        untouched.AddWithoutUniquenessCheck("untouched");
        out.SetPath(untouched);
        out.SetSubEntId("-");
        EXPECT_EQ(resolve(i, out), cases[i].resolved) << i;
        ASSERT_EQ(out.Path().Size(), 1u) << i;
        EXPECT_EQ(out.Path().At(0), cases[i].path) << i;
        EXPECT_EQ(out.SubEntId(), cases[i].sub) << i;
    }
    // Without a pass no object is found: a curve reference fails.
    scope.SetPass(nullptr);
    PathWithSubEntId out;
    // The same reference resolved in the loop above. A curve needs its object to check that it is
    // a body, and objects are found only through the pass.
    EXPECT_FALSE(resolve(1, out));
    scope.SetPass(&Pass());
}

TEST_F(Scope, TheHostSeesACalloutsPlaneAndPmi) {
    ASSERT_TRUE(Begin(Points(1) + "}"));
    PROEPartScopeData& scope = ScopeData();
    auto* callout = new PROEAnnotationCallout(IdOf("ANNOT_NOTE:1"), u"ANNOT_NOTE:1", &scope);
    // Any object id will do here, since the host only reports the text the callout holds; this one
    // belongs to the point.
    callout->SetAnnotationPlaneId(IdOf("1"));
    Part().AddChild(callout);
    zefhost::ObjectRecord bare;
    zefhost::Describe(*callout, bare);
    EXPECT_EQ(bare.kind, "AnnotationCallout");
    EXPECT_EQ(bare.facts.at("visible"), true);
    EXPECT_EQ(bare.facts.at("annotationPlane"), IdOf("1"));
    // With no PMI registered yet the member is left out altogether instead of being written empty.
    EXPECT_FALSE(bare.facts.contains("pmi"));

    auto note = std::make_unique<SimpleNote>();
    note->SetId("ANNOT_NOTE:1");
    note->SetValue(u"DEBURR");
    // Both the note and its visual go in under the callout's id, so one description shows them
    // together. The visual names the note by the note's own id.
    scope.PmiStore().Register(callout->Id(), std::move(note));
    auto visual = std::make_unique<VisualSimpleNote>();
    visual->SetSemanticPMIId("ANNOT_NOTE:1");
    // The store takes ownership of the visual, so the unique pointer has to let go of it.
    scope.PmiStore().AddVisual(callout->Id(), visual.release());
    // A new record, so nothing from the first description can be mistaken for the second.
    zefhost::ObjectRecord record;
    zefhost::Describe(*callout, record);
    const nlohmann::json& pmi = record.facts.at("pmi");
    ASSERT_EQ(pmi.at("semantic").size(), 1u);
    EXPECT_EQ(pmi.at("semantic")[0].at("value"), "DEBURR");
    EXPECT_EQ(pmi.at("idSets").at("simpleNote"), nlohmann::json::array({"ANNOT_NOTE:1"}));
    ASSERT_EQ(pmi.at("visual").size(), 1u);
    EXPECT_EQ(pmi.at("visual")[0].at("semanticId"), "ANNOT_NOTE:1");
}

} // namespace
