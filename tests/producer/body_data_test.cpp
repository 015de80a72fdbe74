// The solid body as B-rep data: the conversion outcomes, tolerances, scale,
// extension data, data ids, custom attributes, lump bounds, the change key
// and reading from several threads.
#include "brep/body_data.h"
#include "brep/brep_util.h"
#include "brep/toolkit_mutex.h"
#include "support/keys.h"
#include "support/pass_fixture.h"
#include "support/toolkit_lock.h"
#include "zef/pmi3da_extension_data.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using ZEF::UTF16String;
using ZEF::UTF8String;

// A part whose solid body 1 may convert into bodies 1 and 2; face items 3
// and 7 are what converted faces come from.
// `more` may bring face items of its own in place of faces 3 and 7.
std::string PartWith(const std::string& body, const std::string& more = "") {
    // Only the quoted key is searched for, so a `more` that names faceItems anywhere suppresses
    // the default faces 3 and 7. That keeps the JSON object from carrying the same key twice.
    const bool ownFaces = more.find("\"faceItems\"") != std::string::npos;
    // PartWith("\"flag\": true") yields {"solidBody": 1, "faceItems": [{"id": 3}, {"id": 7}],
    // "bodies": [{"id": 1, "flag": true}, {"id": 2}]}. `body` goes inside body 1, while `more` is
    // appended at the top level of the part; both must be bare members without braces or leading
    // commas.
    return std::string(R"({"solidBody": 1, )") +
           (ownFaces ? "" : R"("faceItems": [{"id": 3}, {"id": 7}], )") + R"("bodies": [{"id": 1)" +
           (body.empty() ? "" : ", " + body) + R"(}, {"id": 2}])" +
           (more.empty() ? "" : ", " + more) + "}";
}

// The number of the model item that face 7 of the body came from.
std::int32_t SourceOfFace7(const GrBodyData& body, const ZEF::PROEPart& part) {
    const xrchandle<KFace> face = part.ModelHandle()->GetFaceItemById(7);
    // Sampled after `face` took its own reference, so the later comparison sees only what the
    // query itself added.
    const std::int32_t references = gstub::RefCount(face.get());
    xrchandle<KItem> source = body.SourceItemOfFace(face);
    // When face 7 is its own source, `source` is a second handle on the same object and accounts
    // for one more reference. When it maps to face 3, the count of face 7 must be unchanged.
    EXPECT_EQ(gstub::RefCount(face.get()), references + (source.get() == face.get() ? 1 : 0))
        << "the query takes no reference of the caller's face";
    // -1 stands for a null source. None of the cases below expects it, so a lost source shows as a
    // mismatch.
    return source ? source->GetId() : -1;
}

class BodyData : public zeftest::PassFixture {};

// Each row runs a whole pass and checks the result together with how the conversion was closed. A
// started conversion is either ended or aborted, never both: kernel errors abort it, while other
// errors and unsuccessful results still end it.
TEST_F(BodyData, ConversionOutcomes) {
    // Only the first entry is meant to count. The success row expects source 3, which shows that
    // the null, the item entry, the empty source list and the entry without a face do no harm, and
    // that the later duplicate for face 7 does not replace the first.
    const char* kCorrespondences =
        R"("conversion": {"bodies": [1, 2], "correspondences": [
             {"face": 7, "sourceIds": [3]}, null, {"item": 9, "sourceIds": [3]},
             {"face": 8, "sourceIds": []}, {"face": 7, "sourceIds": [7]}, {"sourceIds": [3]}]})";
    // Two lumps mean that the converted bodies were taken, one that the original body was kept. A
    // sourceOfFace7 of 7 means no mapping is in use, 3 that the correspondences were applied.
    struct Case {
        const char* name;
        std::string body;
        std::string faults;
        int sourceType;
        int lumps;
        int converts, ends, aborts;
        std::int32_t sourceOfFace7;
    };
    // The two queries differ in how much a failure costs. A non-kernel error in GetBodies leaves
    // the original body (1 lump), but one in GetCorrespondences loses only the mapping (2 lumps,
    // face 7 its own source). A kernel error during mapping gives up the converted bodies as well,
    // although they had already been fetched.
    const Case cases[] = {
        {"read as it is", R"("flag": true)", "", 3, 1, 0, 0, 0, 7},
        {"no result", R"("conversion": null)", "", 2, 1, 1, 1, 0, 7},
        {"no success", R"("conversion": {"succeeded": false, "bodies": [1, 2]})", "", 2, 1, 1, 1, 0,
         7},
        {"success with correspondences", kCorrespondences, "", 2, 2, 1, 1, 0, 3},
        // A success without bodies keeps the body as it is rather than none.
        {"success without bodies", R"("conversion": {"bodies": []})", "", 2, 1, 1, 1, 0, 7},
        {"kernel error while mapping", kCorrespondences,
         R"("faults": [{"op": "GetFaceItemById", "kernel": 42}])", 2, 1, 1, 0, 1, 7},
        {"kernel error for the bodies", kCorrespondences,
         R"("faults": [{"op": "GetBodies", "kernel": 42}])", 2, 1, 1, 0, 1, 7},
        {"other error for the bodies", kCorrespondences,
         R"("faults": [{"op": "GetBodies", "other": true}])", 2, 1, 1, 1, 0, 7},
        {"other error for the correspondences", kCorrespondences,
         R"("faults": [{"op": "GetCorrespondences", "other": true}])", 2, 2, 1, 1, 0, 7},
        {"no correspondence query", kCorrespondences, R"("none": ["correspondenceQuery"])", 2, 2, 1,
         1, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The call counts below are per row, so the toolkit must start afresh before each pass.
        ResetToolkit();
        ASSERT_TRUE(Begin(PartWith(c.body, c.faults)));
        GrBodyData* body = Body();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->SourceGeometryType(), c.sourceType);
        // Starts at a value no row expects, so a LumpCount that reports success without writing is
        // noticed.
        int lumps = -1;
        EXPECT_EQ(body->LumpCount(lumps), ZEF::kDataSuccess);
        EXPECT_EQ(lumps, c.lumps);
        EXPECT_EQ(gstub::CountCalls("ConvertBody"), c.converts);
        EXPECT_EQ(gstub::CountCalls("EndConversion"), c.ends);
        EXPECT_EQ(gstub::CountCalls("AbortConversion"), c.aborts);
        EXPECT_EQ(SourceOfFace7(*body, *Part()), c.sourceOfFace7);
        // The pass has to be over before leaks are counted, because an open pass still holds
        // toolkit objects.
        End();
        ExpectNoToolkitLeak();
    }
}

TEST_F(BodyData, ConversionAsksForTheFaceCorrespondences) {
    ASSERT_TRUE(Begin(PartWith(R"("conversion": {})")));
    const auto log = gstub::CallLog();
    // The expected calls with their logged arguments, in the order they have to occur. The bodies
    // are fetched and the correspondences queried before EndConversion.
    const std::vector<std::string> wanted = {"CreateConversionSettings(0,null)",
                                             "CreateConverter(KConversionSettings)",
                                             "ConvertBody(KBody)",
                                             "GetBodies(0)",
                                             "CreateCorrespondenceQuery(1)",
                                             "SetQueryCode(214)",
                                             "GetCorrespondences(KCorrespondenceQuery)",
                                             "EndConversion()"};
    std::size_t at = 0;
    // Matches `wanted` as a subsequence: `at` moves on only when the next expected entry turns up,
    // and unrelated calls in between are ignored. Were SetQueryCode(214) absent, `at` would stop
    // at 5 and the message would name that entry.
    for (const std::string& entry : log) {
        if (at < wanted.size() && entry == wanted[at])
            ++at;
    }
    EXPECT_EQ(at, wanted.size()) << "missing or out of order: "
                                 << wanted[std::min(at, wanted.size() - 1)];
}

// Unlike the faults in ConversionOutcomes, which the body survives, a failure in one of these
// calls makes Begin fail. The toolkit's error has to arrive as a file error code, with the lock
// released on the way out.
TEST_F(BodyData, ErrorsBeforeTheGuardEndThePassAndFreeTheLock) {
    struct Case {
        const char* op;
        const char* fault;
        ZEF::FileException::FileErrorCodeEnum code;
    };
    // Kernel codes 10059 and 10062 have codes of their own. The unlisted kernel code 77 and an
    // error that is not from the kernel both end up as kOtherKernelError.
    const Case cases[] = {
        {"CreateConversionSettings", R"("kernel": 10059)", ZEF::FileException::kCode10},
        {"CreateConverter", R"("other": true)", ZEF::FileException::kOtherKernelError},
        {"ConvertBody", R"("kernel": 10062)", ZEF::FileException::kCode13},
        {"GetAngularTolerance", R"("kernel": 77)", ZEF::FileException::kOtherKernelError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        ResetToolkit();
        // For ConvertBody this builds "faults": [{"op": "ConvertBody", "kernel": 10062}], which
        // PartWith appends at the top level of the part.
        const std::string faults =
            std::string(R"("faults": [{"op": ")") + c.op + "\", " + c.fault + "}]";
        EXPECT_FALSE(Begin(PartWith("", faults)));
        EXPECT_EQ(thrown_, c.code);
        EXPECT_TRUE(zeftest::ToolkitLockIsFree());
        // A failed Begin must not leave a half-open pass behind: asking for the root throws
        // instead of returning an id.
        EXPECT_THROW(producer_->RootObjectId(), ZEF::GeneralException);
        // End is called after a failed Begin too, and nothing may leak even though the pass never
        // got going.
        End();
        ExpectNoToolkitLeak();
    }
}

// Only the linear tolerance follows the model's scale: 0.25 times 2.0 gives 0.5. The angle stays
// at 0.01, and the parameter tolerance is 1e-6 although the model sets none.
TEST_F(BodyData, TolerancesAndScale) {
    ASSERT_TRUE(
        Begin(PartWith(R"("flag": true)",
                       R"("unitFactor": 0.02, "tolerances": {"angular": 0.01, "linear": 0.25})")));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    EXPECT_DOUBLE_EQ(body->AngularTolerance(), 0.01);
    EXPECT_DOUBLE_EQ(body->LinearTolerance(), 0.5); // scale factor 2.0
    EXPECT_DOUBLE_EQ(body->ParamTolerance(), 1e-6);

    EXPECT_EQ(body->Transform(), nullptr);
    // A factor of 1 creates no matrix, so a null Transform means that the body is unscaled.
    body->ApplyScale(1.0);
    EXPECT_EQ(body->Transform(), nullptr);
    body->ApplyScale(25.4);
    const ZEF::Matrix3d* first = body->Transform();
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->Element(0, 0), 25.4);
    EXPECT_DOUBLE_EQ(first->Element(2, 2), 25.4);
    // A second scale replaces the first rather than multiplying it: the diagonal becomes 10, not
    // 254. The same matrix object is reused, so a pointer fetched earlier stays valid but sees the
    // new values.
    body->ApplyScale(10.0);
    EXPECT_EQ(body->Transform(), first);
    EXPECT_DOUBLE_EQ(first->Element(1, 1), 10.0);
}

TEST_F(BodyData, ExtensionDataByTypeId) {
    ASSERT_TRUE(Begin(PartWith("")));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    struct Case {
        const char* typeId;
        bool weldment;
        ZEF::IsValueSpecifiedEnum specified;
        const char* content; // when specified
    };
    // Owns the text that the table's typeId points into through c_str(), so it has to outlive
    // `cases`.
    const std::string targeted =
        ZEF::PMI3DAExtensionData::TargetedObjectExtensionData::kExtensionDataTypeId;
    // The first and last rows differ only in the case of the final letter, which shows that ids
    // are compared exactly. The first is specified with empty content, since no custom attributes
    // were asked for. The weldment type is specified only while the body is marked as a weldment.
    const Case cases[] = {
        {"afabf511-a21d-40b4-8dfe-91f8ba18513d", false, ZEF::kSpecified, ""},
        {"D98D7568-BECE-4FA7-8436-753192DD086B", false, ZEF::kNotSpecified, nullptr},
        {"D98D7568-BECE-4FA7-8436-753192DD086B", true, ZEF::kSpecified, "weldment=1"},
        {targeted.c_str(), false, ZEF::kSpecified, "targeted-object;version=0"},
        // No persistent-id delta exists before the persistent ids are asked.
        {"DF592103-ECD0-4312-A2CC-2E527358641E", false, ZEF::kNotSpecified, nullptr},
        {"afabf511-a21d-40b4-8dfe-91f8ba18513D", false, ZEF::kNotSpecified, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typeId) + (c.weldment ? " weldment" : ""));
        // All rows share one body, so the mark is set both ways each time and does not carry over
        // from the row before.
        body->SetWeldment(c.weldment);
        // The filler shows whether the call wrote: a type that is not specified must leave the
        // content as it was.
        ZEF::ExtensionDataContent content(UTF8String("untouched"));
        EXPECT_EQ(body->ExtensionDataByTypeId(c.typeId, content), c.specified);
        EXPECT_EQ(content.Data(), c.content ? c.content : "untouched");
    }
}

TEST_F(BodyData, SubEntityAndVertexDataIds) {
    // These face items take the place of the default 3 and 7. Ids 0 and -3 are there because they
    // exist in the model and yet must not become data ids.
    ASSERT_TRUE(Begin(PartWith("", R"("faceItems": [{"id": 17}, {"id": 0}, {"id": -3}],
        "edgeItems": [{"id": 5}],
        "curveItems": [{"id": 31, "entity": 310}, {"id": 32}])")));
    const xrchandle<KWModel> model = Part()->ModelHandle();
    xrchandle<KList> curves = model->ModelCurveList();
    struct Case {
        const char* name;
        xrchandle<KItem> item;
        int mode;
        int result;
        const char* id;
        const char16_t* tag;
        int asserts;
    };
    // Mode 0 serves faces and edges, mode 1 wire edges. A wire edge is named by its entity, so
    // curve 31 becomes "310"; curve 32 has no entity, and its own number is written but with
    // result 3 and no tag. An item of a kind the mode does not handle also gives 3 and consults
    // the assert option once, whereas a null item or an unusable face id does so silently.
    const Case cases[] = {
        {"face 17", model->GetFaceItemById(17), 0, 0, "17", u"ZEF_FACE_FROM_PROE", 0},
        {"face 0", model->GetFaceItemById(0), 0, 3, "", u"", 0},
        {"face -3", model->GetFaceItemById(-3), 0, 3, "", u"", 0},
        {"edge 5", model->GetEdgeItemById(5), 0, 0, "5", u"ZEF_EDGE_FROM_PROE", 0},
        {"wire edge", xrchandle_cast<KItem>(curves->GetItem(0)), 1, 0, "310",
         u"ZEF_WIRE_EDGE_FROM_PROE", 0},
        {"wire edge without entity", xrchandle_cast<KItem>(curves->GetItem(1)), 1, 3, "32", u"", 0},
        {"curve in mode 0", xrchandle_cast<KItem>(curves->GetItem(0)), 0, 3, "31", u"", 1},
        {"a body", model->ModelSolidBody(), 0, 3, "1", u"", 1},
        {"nothing", xrchandle<KItem>(), 0, 3, "", u"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is never reset here, so each row compares the difference.
        const std::uint64_t consulted = ZEF::AssertOption::ConsultCount();
        // Both outputs are prefilled because failures must overwrite them: "stale" may not survive
        // in either one.
        UTF8String id = "stale";
        UTF16String tag = u"stale";
        KItem* raw = c.item.get();
        const std::int32_t before = raw ? gstub::RefCount(raw) : 0;
        EXPECT_EQ(ZEF::PROEUtil::MakeSubEntityDataId(id, tag, c.item, c.mode), c.result);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(tag, c.tag);
        EXPECT_EQ(ZEF::AssertOption::ConsultCount() - consulted, std::uint64_t(c.asserts));
        if (raw) { // the copy handed over was released
            EXPECT_EQ(gstub::RefCount(raw), before);
        }
    }

    struct VertexCase {
        std::uint32_t vertex;
        int mode;
        int result;
        const char* id;
        const char16_t* tag;
    };
    // Vertex numbers are unsigned: 2147483648 is 2^31 and would turn negative if formatted as a
    // signed 32-bit value. Vertex 0 returns 1 but still gets its id and tag, while a mode other
    // than that of vertices returns 1 and clears both.
    const VertexCase vertices[] = {
        {2147483648u, 2, 0, "2147483648", u"ZEF_VERTEX_FROM_PROE"},
        {4294967295u, 2, 0, "4294967295", u"ZEF_VERTEX_FROM_PROE"},
        {0u, 2, 1, "0", u"ZEF_VERTEX_FROM_PROE"},
        {2147483648u, 0, 1, "", u""},
    };
    for (const VertexCase& v : vertices) {
        SCOPED_TRACE(std::to_string(v.vertex) + " mode " + std::to_string(v.mode));
        UTF8String id = "stale";
        UTF16String tag = u"stale";
        EXPECT_EQ(ZEF::PROEUtil::MakeVertexDataId(id, tag, v.vertex, v.mode), v.result);
        EXPECT_EQ(id, v.id);
        EXPECT_EQ(tag, v.tag);
    }
}

TEST_F(BodyData, BodyDataIdAndOwner) {
    ASSERT_TRUE(Begin(PartWith("")));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    UTF8String id;
    UTF16String tag;
    EXPECT_EQ(body->DataId(id, tag), ZEF::kDataSuccess);
    EXPECT_EQ(id, body->Id());
    EXPECT_EQ(tag, u"ZEF_BODY_FROM_PROE");
    // The body's data has no owner of its own, and still GrFindOwningBody leads from it back to
    // the body. Null is accepted and gives null.
    EXPECT_EQ(body->BodyData()->Owner(), nullptr);
    EXPECT_EQ(GrFindOwningBody(body->BodyData()), body);
    EXPECT_EQ(GrFindOwningBody(nullptr), nullptr);

    // Ids that name nothing leave the out-parameters alone.
    const xrchandle<KWModel> model = Part()->ModelHandle();
    const xrchandle<KBody> solid = model->ModelSolidBody();
    for (const char* unusable : {"0", ""}) {
        SCOPED_TRACE(unusable);
        // Built directly on the pass's solid to choose its id freely. Note the contrast to
        // MakeSubEntityDataId, which clears its outputs when it fails.
        GrBodyData other(unusable, "Solid", u"W", solid, model, false);
        UTF8String keep = "kept";
        UTF16String keepTag = u"kept";
        EXPECT_EQ(other.DataId(keep, keepTag), ZEF::kDataNotAvailable);
        EXPECT_EQ(keep, "kept");
        EXPECT_EQ(keepTag, u"kept");
    }
}

TEST_F(BodyData, LumpBounds) {
    ASSERT_TRUE(Begin(PartWith(R"("conversion": {"bodies": [1, 2]})")));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    int count = 0;
    ASSERT_EQ(body->LumpCount(count), ZEF::kDataSuccess);
    ASSERT_EQ(count, 2);
    // With two lumps the valid indexes are 0 and 1, so this tries -1, 2 and 7: just below, just
    // past the end and well past it.
    for (int index : {-1, count, count + 5}) {
        SCOPED_TRACE(index);
        // The body's address serves only as a recognizable non-null marker. It is compared and
        // never dereferenced as a lump, and it would reveal a write of null.
        ZEF::ILumpData* lump = reinterpret_cast<ZEF::ILumpData*>(body);
        EXPECT_EQ(body->Lump(index, lump), ZEF::kDataNoObject);
        EXPECT_EQ(lump, reinterpret_cast<ZEF::ILumpData*>(body)) << "left as it was";
    }
}

// Model parameters of every kind; the body reports the wanted ones of
// category 2 as its own custom attributes.
const char* const kParameters = R"("attributes": {"2": [
    {"name": "I", "category": 2, "value": 7},
    {"name": "B", "category": 2, "value": true},
    {"name": "D", "category": 2, "value": 0.5},
    {"name": "S", "category": 2, "value": "steel"},
    {"name": "N", "category": 2, "value": null},
    {"name": "O", "category": 2, "value": {"type": 9}},
    {"name": "W", "category": 1, "value": 1},
    {"name": "X", "category": 2, "value": 1},
    {"name": "E", "category": null, "value": 1},
    {"name": null, "category": 2, "value": 1},
    {"type": "other"}, null]})";

TEST_F(BodyData, CustomAttributesOfTheBody) {
    // X is left out on purpose: it has the right category but is not wanted. W and E are wanted
    // but have another category or none, and N and O have values that give no text. Only I, B, D
    // and S may come through.
    for (const char* name : {"I", "B", "D", "S", "N", "O", "W", "E"})
        options_.CustomAttributeSet()->Add(name);
    ASSERT_TRUE(Begin(PartWith("", kParameters)));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    UTF8String id;
    UTF16String tag;
    {
        // Attribute texts do not follow the host's locale.
        ZEF::LocaleHelper comma("de_DE.UTF-8");
        // DataId is the call that reads and formats the attributes, so it has to run while the
        // comma locale is in force. A locale-dependent conversion would write 0,5 for D.
        ASSERT_EQ(body->DataId(id, tag), ZEF::kDataSuccess);
    }
    ZEF::ExtensionDataContent content;
    ASSERT_EQ(body->ExtensionDataByTypeId("afabf511-a21d-40b4-8dfe-91f8ba18513d", content),
              ZEF::kSpecified);
    // Every attribute line starts with "1|" and the escaped data id, followed by |name=value and a
    // newline. The lines keep the order of the model's list, and true is written as 1.
    const std::string p = "1|" + ZEF::ObjectIdUtil::Escape(id);
    EXPECT_EQ(content.Data(),
              p + "|I=7\n" + p + "|B=1\n" + p + "|D=0.50000000000000000\n" + p + "|S=steel\n");

    // Read once per data id: the model's attributes are not asked again.
    gstub::Fault fault;
    // From here on, each AttributeList call on the model raises a non-kernel error, so the
    // unchanged result below can come only from what the body stored. Equal content also shows
    // that the second DataId did not append the lines again.
    fault.op = "AttributeList";
    fault.kernel = false;
    fault.call = gstub::kEveryCall;
    fault.className = "KWModel";
    gstub::AddFault(fault);
    EXPECT_EQ(body->DataId(id, tag), ZEF::kDataSuccess);
    ZEF::ExtensionDataContent again;
    body->ExtensionDataByTypeId("afabf511-a21d-40b4-8dfe-91f8ba18513d", again);
    EXPECT_EQ(again.Data(), content.Data());
}

TEST_F(BodyData, CustomAttributesAreNotReadWhenNotWanted) {
    struct Case {
        const char* name;
        bool wantSome;
        std::string body;
    };
    // Either reason is enough to skip the reading: nothing is wanted, or the body was taken
    // without conversion.
    const Case cases[] = {
        {"empty set", false, ""},
        {"body read as it is", true, R"("flag": true)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetToolkit();
        if (c.wantSome)
            options_.CustomAttributeSet()->Add("I");
        ASSERT_TRUE(Begin(PartWith(c.body, kParameters)));
        GrBodyData* body = Body();
        ASSERT_NE(body, nullptr);
        // Reading the model's attributes now would throw.
        gstub::Fault fault;
        // Added after Begin, so that it can hit only the calls made through DataId and the
        // extension data query.
        fault.op = "AttributeList";
        fault.kernel = false;
        fault.call = gstub::kEveryCall;
        fault.className = "KWModel";
        gstub::AddFault(fault);
        UTF8String id;
        UTF16String tag;
        EXPECT_EQ(body->DataId(id, tag), ZEF::kDataSuccess);
        // The type counts as specified even without attributes, so the filler "x" has to be
        // replaced by an empty text.
        ZEF::ExtensionDataContent content(UTF8String("x"));
        body->ExtensionDataByTypeId("afabf511-a21d-40b4-8dfe-91f8ba18513d", content);
        EXPECT_EQ(content.Data(), "");
        // The options outlive the row, so the name is taken out again. The faults are cleared
        // before End so that closing the pass does not run into them.
        options_.CustomAttributeSet()->Delete("I");
        gstub::ClearFaults();
        End();
    }
}

TEST_F(BodyData, CustomAttributesOfSubEntities) {
    options_.CustomAttributeSet()->Add("FINISH");
    // Both parameters have category 0, and face 17's is still accepted. The category 2 condition
    // of the body's own attributes does not hold for sub-entities.
    ASSERT_TRUE(Begin(PartWith("", R"("faceItems": [
        {"id": 17, "attributes": {"2": [{"name": "FINISH", "category": 0, "value": "ground"}]}},
        {"id": 18, "attributes": {"2": [{"name": "FINISH", "category": 0, "value": ""}]}}])")));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    const xrchandle<KWModel> model = Part()->ModelHandle();
    const xrchandle<KItem> face17 = model->GetFaceItemById(17);
    const xrchandle<KItem> face18 = model->GetFaceItemById(18);
    GrAttachSubEntityAttributes(body->BodyData(), "17", face17);
    GrAttachSubEntityAttributes(body->BodyData(), "18", face18);
    // The flag is part of the lookup: what was stored for face 17 is found with false and not with
    // true.
    EXPECT_TRUE(body->FindCustomAttributes("17", false));
    EXPECT_FALSE(body->FindCustomAttributes("17", true));
    // An empty text is no attribute: nothing is stored for face 18.
    EXPECT_FALSE(body->FindCustomAttributes("18", false));

    // Once stored, face 17 is not read again; face 18 is.
    gstub::FailWithToolkitError("AttributeList", true, gstub::kEveryCall);
    EXPECT_NO_THROW(GrAttachSubEntityAttributes(body->BodyData(), "17", face17));
    bool thrown = false;
    // The toolkit throws a pointer to a reference-counted error, so whoever catches it must
    // release it or it leaks. The call passes the error on to its caller.
    try {
        GrAttachSubEntityAttributes(body->BodyData(), "18", face18);
    } catch (xthrowable* error) {
        thrown = true;
        xrcrelease(error);
    }
    EXPECT_TRUE(thrown) << "face 18 is read again";
    // The lock must have been given back while the exception passed through, or the next toolkit
    // user would block.
    EXPECT_TRUE(zeftest::ToolkitLockIsFree());
    gstub::ClearFaults();
}

TEST_F(BodyData, ChangeKeyFollowsTolerancesStylesAndConversion) {
    // Keeps the keys as plain text during this test, so that Section can pick out single parts by
    // name.
    const zeftest::UnhashedKeys unhashed;
    // Every pass reads the same file name afresh, so that only the model differs.
    auto keyOf = [&](const std::string& json, const char* style) {
        End();
        ResetToolkit();
        passes_ = 0;
        EXPECT_TRUE(Begin(json));
        GrBodyData* body = Body();
        if (!body)
            return std::string();
        if (style) {
            ZEF::IdSet styles;
            styles.AddWithUniquenessCheck(style);
            body->SetStyles(styles);
        }
        UTF8String key;
        EXPECT_EQ(body->ChangeKey(ZEF::kSnapshotVersion2, key), ZEF::kSpecified);
        End();
        return std::string(key);
    };
    const std::string base = keyOf(PartWith(""), nullptr);
    // The converted type, 2 as in ConversionOutcomes. The "read as it is" case below changes it to
    // 3.
    EXPECT_EQ(zeftest::Section(base, "SrcGeomType"), " 2");
    EXPECT_TRUE(zeftest::Section(base, "BodyData").has_value());
    EXPECT_EQ(base, keyOf(PartWith(""), nullptr)) << "the key is stable";
    struct Case {
        const char* name;
        std::string json;
        const char* style;
    };
    // Each row changes one input against the base model, so a key equal to the base points
    // straight at the input that was left out.
    const Case cases[] = {
        {"tolerance", PartWith("", R"("tolerances": {"linear": 0.5})"), nullptr},
        {"style", PartWith(""), "0.1,0.2,0.3"},
        {"conversion result", PartWith(R"("conversion": {"bodies": [1, 2]})"), nullptr},
        {"read as it is", PartWith(R"("flag": true)"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(keyOf(c.json, c.style), base);
    }
}

TEST_F(BodyData, SeveralThreadsReadOneBody) {
    options_.CustomAttributeSet()->Add("I");
    ASSERT_TRUE(Begin(PartWith(R"("conversion": {"bodies": [1, 2]})", kParameters)));
    GrBodyData* body = Body();
    ASSERT_NE(body, nullptr);
    constexpr int kThreads = 6;
    // Sized up front with one slot per thread: each thread writes only its own element, and no
    // vector is reallocated while they run.
    std::vector<std::string> keys(kThreads);
    std::vector<std::string> contents(kThreads);
    std::vector<int> lumps(kThreads, -1);
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Holds the threads back until all have been created, so that their first and most
            // contended calls overlap.
            while (!go.load())
                std::this_thread::yield();
            for (int round = 0; round < 20; ++round) {
                // Half the threads read the attributes before anything else,
                // while the other half's DataId may be writing them.
                ZEF::ExtensionDataContent content;
                if (t % 2 == 1)
                    body->ExtensionDataByTypeId("afabf511-a21d-40b4-8dfe-91f8ba18513d", content);
                UTF8String id;
                UTF16String tag;
                body->DataId(id, tag);
                body->LumpCount(lumps[t]);
                // By now this thread's own DataId has returned, so the attributes must be there
                // whichever thread stored them. Only the last round's content and key are kept for
                // the comparison.
                body->ExtensionDataByTypeId("afabf511-a21d-40b4-8dfe-91f8ba18513d", content);
                contents[t] = content.Data();
                UTF8String key;
                body->ChangeKey(ZEF::kSnapshotVersion2, key);
                keys[t] = key;
            }
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    // Thread 0 is the reference for keys and contents, hence the start at 1.
    for (int t = 1; t < kThreads; ++t) {
        EXPECT_EQ(keys[t], keys[0]);
        EXPECT_EQ(contents[t], contents[0]);
        EXPECT_EQ(lumps[t], 2);
    }
    // Guards against all threads agreeing on empty content.
    EXPECT_NE(contents[0].find("|I=7"), std::string::npos);
}

// Two producers on two threads, each with its own custom attribute set and
// requested extension data: every body reads what its own pass asked for,
// whichever producer opened its session last, and nothing races.
TEST_F(BodyData, TwoProducersOnTwoThreadsEachReadTheirOwnPass) {
    const char* const kAttributeTypeId = "afabf511-a21d-40b4-8dfe-91f8ba18513d";
    // The switch is shared by both threads, so it is set before they start and set back only after
    // both have been joined.
    ZEF::ChangeKeyUtil::SetHashingEnabled(false);
    // `key` is from the first round and `keyAfter` from the last, so the two differ if the other
    // producer's activity leaks into this pass. The starting values -1 and 99 are results no run
    // expects.
    struct Run {
        const char* file;
        const char* wanted;
        bool requestAttributes;
        std::string content, key, keyAfter;
        int lumps = -1;
        std::size_t requested = 99;
    };
    Run runs[] = {{"first.prt", "I", true, {}, {}, {}}, {"second.prt", "S", false, {}, {}, {}}};
    std::atomic<int> begun{0};
    // The whole life of one producer on one thread. Building and ending the pass happen under the
    // toolkit lock, while the reading in between takes no lock here and overlaps with the other
    // thread.
    const auto walk = [&](Run& run) {
        ZEF::PROEProducerOptions options;
        options.CustomAttributeSet()->Add(run.wanted);
        ZEF::IdSet typeIds;
        if (run.requestAttributes)
            typeIds.AddWithUniquenessCheck(kAttributeTypeId);
        const std::string path = dir_.WriteModel(
            run.file, "#UGC:2 PART", PartWith(R"("conversion": {"bodies": [1, 2]})", kParameters));
        std::unique_ptr<ZEF::PROEProducer> producer;
        GrBodyData* body = nullptr;
        {
            // The toolkit is not thread-safe: a pass is built under its lock.
            GrToolkitLock lock(GrToolkitMutex);
            producer = std::make_unique<ZEF::PROEProducer>(UTF16String::FromUTF8(path), &options);
            producer->BeginProcess(typeIds, nullptr, &events_);
            // Walks from the root file to its first part and that part's first body. A missing
            // step makes the rest null, the reading is skipped, and `lumps` stays at -1 for the
            // checks to catch.
            const auto* file =
                dynamic_cast<const ZEF::IFile*>(producer->Load(producer->RootObjectId().Id()));
            const auto* part = dynamic_cast<const ZEF::PROEPart*>(
                file && file->ChildCount() ? producer->Load(file->ChildId(0).Id()) : nullptr);
            body = dynamic_cast<GrBodyData*>(
                part && part->ChildCount() ? producer->Load(part->ChildId(0).Id()) : nullptr);
        }
        // Counted even when no body was found; otherwise the other thread would wait for this one
        // forever.
        ++begun;
        // Read while the other producer begins, reads and ends.
        while (body && begun.load() < 2)
            std::this_thread::yield();
        for (int round = 0; body && round < 20; ++round) {
            UTF8String id;
            UTF16String tag;
            body->DataId(id, tag);
            body->LumpCount(run.lumps);
            ZEF::ExtensionDataContent content;
            body->ExtensionDataByTypeId(kAttributeTypeId, content);
            run.content = content.Data();
            UTF8String key;
            body->ChangeKey(ZEF::kSnapshotVersionCurrent, key);
            (round == 0 ? run.key : run.keyAfter) = key;
            // What the key's "ExtensionData" section asks the body about.
            run.requested = body->Snapshot().requestedTypeIds->Size();
        }
        // The producer is destroyed explicitly while the lock is held. It was declared before the
        // lock, so leaving it to the end of the scope would release the lock first and destroy the
        // producer without it.
        GrToolkitLock lock(GrToolkitMutex);
        producer->EndProcess();
        producer.reset();
    };
    std::thread one([&] { walk(runs[0]); });
    std::thread two([&] { walk(runs[1]); });
    one.join();
    two.join();
    ZEF::ChangeKeyUtil::SetHashingEnabled(true);

    // Checked after both joins, so the results are read without any synchronization of their own.
    for (const Run& run : runs) {
        SCOPED_TRACE(run.file);
        EXPECT_EQ(run.lumps, 2);
        EXPECT_EQ(run.keyAfter, run.key);
        const std::string own = std::string("|") + run.wanted + "=";
        const std::string other = run.wanted == std::string("I") ? "|S=" : "|I=";
        EXPECT_NE(run.content.find(own), std::string::npos) << run.content;
        EXPECT_EQ(run.content.find(other), std::string::npos) << run.content;
        // Only the first run asked for the attribute type, so its set has one entry and the other
        // none. The key has an ExtensionData section in both cases.
        EXPECT_EQ(run.requested, run.requestAttributes ? 1u : 0u);
        EXPECT_NE(zeftest::Section(run.key, "ExtensionData"), std::nullopt);
    }
    EXPECT_NE(runs[0].key, runs[1].key);
}

} // namespace
