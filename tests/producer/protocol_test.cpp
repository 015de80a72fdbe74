// The host's protocol through the real producer and the toolkit stand-in:
// order of calls, the session, the accessor, the requested ids, the pending
// file exceptions, PATH, and that a pass leaves no toolkit object behind.
#include "producer/file_errors.h"
#include "producer/probe.h"
#include "producer/producer_impl.h"
#include "support/model_dir.h"
#include "support/stand_in.h"
#include "zef/pmi3da_extension_data.h"
#include "zef/util.h"
#include "zef_proe/producer.h"

#include "granite/stub.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

using ZEF::FileException;
using ZEF::GeneralException;
using ZEF::PROEProducer;
using ZEF::PROEProducerImpl;
using ZEF::UTF16String;

// The hexadecimal letters are upper case on purpose of the comparison: the flags test passes the
// same digits in lower case and expects no match.
const char* const kMaterial = "66A95D96-E267-4B3C-940D-EFC0B536759F";
const char* const kSemantic = ZEF::PMI3DAExtensionData::SemanticExtensionData::kExtensionDataTypeId;
const char* const kVisual = ZEF::PMI3DAExtensionData::VisualPMIExtensionData::kExtensionDataTypeId;

class Protocol : public zeftest::StandInTest {
protected:
    // The base set-up has to run before the model is written. part_ keeps the path that WriteModel
    // returned, and the tests compare it with the file names carried by exceptions.
    void SetUp() override {
        StandInTest::SetUp();
        part_ = UTF16String::FromUTF8(
            dir_.WriteModel("bracket.prt", "#UGC:2 PART", R"({"name":"BRACKET","class":"part"})"));
    }
    zeftest::ModelDir dir_;
    UTF16String part_;
    // Producers get the addresses of options_ and events_. As fixture members, both outlive a
    // producer created in a test body.
    ZEF::PROEProducerOptions options_;
    ZEF::EventManager events_;
};

// Runs f and hands back a copy of the E it threw, so a test can check the fields after the catch
// block has ended. The result is empty when f returns normally. An exception of another type
// passes through and fails the test.
template <typename E> std::optional<E> Catch(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return e;
    }
    return std::nullopt;
}

// The root id exists only from the first BeginProcess on, and it outlives the pass, while the
// objects behind it do not.
TEST_F(Protocol, RootIdBeforeBeginAndAfterEnd) {
    PROEProducer producer(part_, &options_);
    const auto before = Catch<GeneralException>([&] { producer.RootObjectId(); });
    ASSERT_TRUE(before);
    EXPECT_STREQ(before->what(), "Could not find the root object ID.");

    producer.BeginProcess(ZEF::IdSet(), nullptr, &events_);
    const std::string root = producer.RootObjectId().Id();
    // The id is the file name with its extension and without its folder.
    EXPECT_EQ(root, "bracket.prt");
    ASSERT_NE(producer.Load(root), nullptr);
    // An unknown id is answered with null, not with an exception.
    EXPECT_EQ(producer.Load("no such id"), nullptr);
    producer.EndProcess();
    EXPECT_EQ(producer.Load(root), nullptr);       // objects are gone
    EXPECT_EQ(producer.RootObjectId().Id(), root); // the id stays
}

// The same missing session shows in two ways: BeginProcess throws, while QueryFile still returns a
// result object, which says that the file is not recognized.
TEST_F(Protocol, NoToolkitSessionFailsBeginAndIsSwallowedByQuery) {
    gstub::SetNone(gstub::None::Session);
    {
        PROEProducer producer(part_, &options_);
        const auto e = Catch<GeneralException>(
            [&] { producer.BeginProcess(ZEF::IdSet(), nullptr, &events_); });
        ASSERT_TRUE(e);
        EXPECT_STREQ(e->what(), "Failed to start Pro/ENGINEER session.");
    }
    PROEProducer producer(part_, &options_);
    const ZEF::FileQueryResult* result = producer.QueryFile();
    ASSERT_NE(result, nullptr);
    // Starts as the opposite of the expected answer, so an IsRecognized that leaves its argument
    // untouched fails the check.
    bool recognized = true;
    result->IsRecognized(recognized);
    EXPECT_FALSE(recognized);
}

TEST_F(Protocol, QueryFileAnswersOneObjectAndLeavesUnknownFilesAlone) {
    const UTF16String text =
        UTF16String::FromUTF8(dir_.Write("notes.prt", "nothing to see here\n"));
    PROEProducer producer(text, &options_);
    const ZEF::FileQueryResult* first = producer.QueryFile();
    // Compares pointers: the second query returns the object of the first instead of building
    // another.
    EXPECT_EQ(producer.QueryFile(), first);
    bool recognized = true;
    first->IsRecognized(recognized);
    EXPECT_FALSE(recognized);
    EXPECT_TRUE(gstub::CallLog().empty()); // not even KGetSession

    // recognized is still false from the first file, so a true below can only come from this
    // query. The call log was empty up to here, so the three sessions counted next all belong to
    // this producer.
    PROEProducer part(part_, &options_);
    part.QueryFile()->IsRecognized(recognized);
    EXPECT_TRUE(recognized);
    // The opening's, the model opening's and the version text's.
    EXPECT_EQ(gstub::CountCalls("KGetSession"), 3u);
    // BeginProcess finds the session open and does not open it again.
    part.BeginProcess(ZEF::IdSet(), nullptr, &events_);
    EXPECT_EQ(gstub::CountCalls("KGetSession"), 3u);
}

// One request and the flags it must give. Ids that match no known type are allowed and set no
// flag.
struct FlagsCase {
    std::vector<const char*> ids;
    bool material, semantic, visual;
};

TEST_F(Protocol, RequestedIdsSetTheFlagsOfThisPassOnly) {
    const FlagsCase cases[] = {
        {{}, false, false, false},
        {{kSemantic}, false, true, false},
        {{kVisual, "some other id"}, false, false, true},
        {{kMaterial, kSemantic, kVisual}, true, true, true},
        {{"66a95d96-e267-4b3c-940d-efc0b536759f"}, false, false, false}, // exact comparison
        {{kMaterial}, true, false, false},
    };
    // One producer, one pass per case, so that a later pass asking for less
    // must not keep what an earlier one asked for.
    PROEProducer producer(part_, &options_);
    // The order of the cases matters. The one asking for all three ids comes right before the
    // lower-case one that expects no flag, so a flag kept from the earlier pass would show there.
    for (const auto& c : cases) {
        ZEF::IdSet ids;
        for (const char* id : c.ids)
            ids.AddWithUniquenessCheck(id);
        producer.BeginProcess(ids, nullptr, &events_);
        const PROEProducerImpl* impl = PROEProducerImpl::Current();
        ASSERT_NE(impl, nullptr);
        EXPECT_EQ(impl->WantPhysicalMaterial(), c.material);
        EXPECT_EQ(impl->SemanticPmiRequested(), c.semantic);
        EXPECT_EQ(impl->VisualPmiRequested(), c.visual);
        // The set is kept as requested, including ids that set no flag, such as "some other id".
        EXPECT_EQ(impl->RequestedTypeIds(), ids);
        // Holds even in the cases that request the semantic id: SemanticPmiRequested reports the
        // request alone, while WantSemanticPmi also needs filter options.
        EXPECT_FALSE(impl->WantSemanticPmi()); // no filter options
        producer.EndProcess();
    }
    ZEF::FilterOptions filter;
    ZEF::IdSet semantic;
    semantic.AddWithUniquenessCheck(kSemantic);
    producer.BeginProcess(semantic, &filter, &events_);
    // The filter is still in its default state here, so PMI is wanted unless the option is
    // switched off.
    EXPECT_TRUE(PROEProducerImpl::Current()->WantSemanticPmi());
    // The option changes after BeginProcess and the answer changes with it, so the producer asks
    // the caller's filter object and not a copy taken at the start.
    filter.Set(ZEF::FilterOptions::kWantPMI, false);
    EXPECT_FALSE(PROEProducerImpl::Current()->WantSemanticPmi());
}

TEST_F(Protocol, RepeatedPassesBuildFromScratch) {
    PROEProducer producer(part_, &options_);
    producer.BeginProcess(ZEF::IdSet(), nullptr, &events_);
    const std::string root = producer.RootObjectId().Id();
    // A second BeginProcess without EndProcess ends the first pass itself.
    producer.BeginProcess(ZEF::IdSet(), nullptr, &events_);
    // The id comes from the first pass and must still load in the second, so ids stay the same
    // when the objects are built again.
    ASSERT_NE(producer.Load(root), nullptr);
    // The file and its part, once.
    EXPECT_EQ(PROEProducerImpl::Current()->Collector()->Count(), 2u);
    producer.EndProcess();
    producer.BeginProcess(ZEF::IdSet(), nullptr, &events_);
    EXPECT_NE(producer.Load(root), nullptr);
    producer.EndProcess();
    // The producer is still alive here, so the toolkit objects must have been released by
    // EndProcess and not by the destructor.
    ExpectNoToolkitLeak();
}

TEST_F(Protocol, PendingReportsArePostedOnceInOrderByTheNextOpening) {
    const UTF16String a = u"/models/a.prt", b = u"/models/b.prt";
    PROEProducer producer(part_, &options_);
    producer.QueryFile(); // opens the session; no event manager yet
    ZEF::PROEUtil::ReportFileException(a, FileException::kFileMissing);
    ZEF::PROEUtil::ReportFileException(b, FileException::kNotReadable);
    // The session is open but there is nobody to post to, so both reports wait in the producer.
    EXPECT_EQ(PROEProducerImpl::Current()->PendingFileExceptions().size(), 2u);

    producer.BeginProcess(ZEF::IdSet(), nullptr, &events_);
    const auto got = events_.ExceptionEvents();
    // At least two, not exactly two: the pass adds a report of its own for the part without
    // children, as EmptyPartPostsNothingProduced shows. The waiting reports must come before it.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0].Exception().FileName(), a);
    EXPECT_EQ(got[0].Exception().ErrorCode(), FileException::kFileMissing);
    EXPECT_EQ(got[1].Exception().FileName(), b);
    EXPECT_EQ(got[1].Exception().ErrorCode(), FileException::kNotReadable);
    // Checks the pass's own reports too, so waiting and direct ones carry the same event type and
    // reporter.
    for (const auto& e : got) {
        EXPECT_EQ(e.EventType(), ZEF::ExceptionEvent::kError);
        EXPECT_EQ(e.Exception().Reporter(), ZEF::kRoleProducer);
    }
    EXPECT_TRUE(PROEProducerImpl::Current()->PendingFileExceptions().empty());
    // Reports made during the pass are posted at once.
    const std::size_t before = events_.EventCount();
    // With an event manager in place the report skips the queue, and the event count grows by one
    // straight away.
    ZEF::PROEUtil::ReportFileException(a, FileException::kCode10);
    EXPECT_EQ(events_.EventCount(), before + 1);
}

TEST_F(Protocol, PendingReportsAreDroppedWithoutAnEventManager) {
    PROEProducer producer(part_, &options_);
    producer.QueryFile();
    ZEF::PROEUtil::ReportFileException(u"/models/a.prt", FileException::kFileMissing);
    // The opening empties the queue even though it has no manager to post to, so old reports
    // cannot turn up in a later pass.
    producer.BeginProcess(ZEF::IdSet(), nullptr, nullptr);
    EXPECT_TRUE(PROEProducerImpl::Current()->PendingFileExceptions().empty());
    // Later reports wait, since there is still no event manager.
    ZEF::PROEUtil::ReportFileException(u"/models/b.prt", FileException::kFileMissing);
    EXPECT_EQ(PROEProducerImpl::Current()->PendingFileExceptions().size(), 1u);
}

TEST_F(Protocol, EmptyPartPostsNothingProduced) {
    PROEProducer producer(part_, &options_);
    producer.BeginProcess(ZEF::IdSet(), nullptr, &events_);
    const auto got = events_.ExceptionEvents();
    // The part has no children and says so under its name; the file has its part.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Exception().ErrorCode(), FileException::kNothingProduced);
    // This report names the part without folder or extension, unlike the errors of the opening,
    // which carry the full path.
    EXPECT_EQ(got[0].Exception().FileName(), ZEF::StringUtil::ExtractFileNameNoExtension(part_));
}

// A kernel error number and the file error code it must become.
struct KernelCase {
    std::int32_t number;
    FileException::FileErrorCodeEnum code;
};

// Two numbers, 10062 and 10067, share one code, and 12345 stands for numbers without a code of
// their own, which become kOtherKernelError.
TEST_F(Protocol, KernelErrorsOfTheOpeningBecomeFileExceptions) {
    const KernelCase cases[] = {
        {10059, FileException::kCode10},
        {10062, FileException::kCode13},
        {10067, FileException::kCode13},
        {12345, FileException::kOtherKernelError},
    };
    for (const auto& c : cases) {
        ResetToolkit();
        // The second KGetSession is the model opening's own.
        gstub::FailWithKernelError("KGetSession", c.number, 2);
        {
            // The inner scope destroys the producer before the leak check that follows it.
            PROEProducer producer(part_, &options_);
            const auto e = Catch<FileException>(
                [&] { producer.BeginProcess(ZEF::IdSet(), nullptr, &events_); });
            ASSERT_TRUE(e) << c.number;
            EXPECT_EQ(e->ErrorCode(), c.code) << c.number;
            EXPECT_EQ(e->FileName(), part_);
            EXPECT_EQ(e->Reporter(), ZEF::kRoleProducer);
            // After a failed opening the accessor still finds the producer, but its session must
            // not count as open; otherwise a later opening would be skipped.
            EXPECT_FALSE(PROEProducerImpl::Current()->SessionOpen());
        }
        ExpectNoToolkitLeak();
    }
}

// Which call of which toolkit function fails, and whether the opening survives it.
struct OtherErrorCase {
    const char* op;
    std::int32_t call;
    bool opens; // the model was retrieved before the error
};

TEST_F(Protocol, OtherToolkitErrorsOfTheOpeningAreReleased) {
    // The model opening's own KGetSession fails before anything is retrieved:
    // nothing to read, code 4. The version text fails after the retrieval:
    // the error is ignored and the session counts as open.
    const OtherErrorCase cases[] = {{"KGetSession", 2, false}, {"HeaderText", 1, true}};
    for (const auto& c : cases) {
        // Toolkit errors come in a reference-counted and a plain form. Both must be released by
        // the code that catches them, which the leak check after the scope confirms.
        for (const bool refCountable : {true, false}) {
            ResetToolkit();
            gstub::FailWithToolkitError(c.op, refCountable, c.call);
            {
                PROEProducer producer(part_, &options_);
                const auto e = Catch<FileException>(
                    [&] { producer.BeginProcess(ZEF::IdSet(), nullptr, &events_); });
                // Proves that the armed call was reached. Without it the HeaderText case, which
                // expects no exception, would also pass if nothing had failed.
                EXPECT_EQ(gstub::GetCounters().faultsRaised, 1) << c.op;
                const PROEProducerImpl* impl = PROEProducerImpl::Current();
                EXPECT_EQ(impl->SessionOpen(), c.opens) << c.op;
                if (c.opens) {
                    EXPECT_FALSE(e) << c.op;
                    // The probe record goes with the retrieved model: it is present with its model
                    // when only the version text failed, and null when the retrieval never
                    // happened.
                    ASSERT_NE(impl->ProbeRecord(), nullptr);
                    EXPECT_TRUE(impl->ProbeRecord()->model);
                } else {
                    ASSERT_TRUE(e) << c.op;
                    EXPECT_EQ(e->ErrorCode(), FileException::kNotReadable);
                    EXPECT_EQ(e->FileName(), part_);
                    EXPECT_EQ(impl->ProbeRecord(), nullptr);
                }
            }
            ExpectNoToolkitLeak();
        }
    }
}

// The accessor is shared by all producers. Unique pointers let the test destroy B before A,
// whatever the order of creation.
TEST_F(Protocol, AccessorFollowsTheProducerThatOpened) {
    auto a = std::make_unique<PROEProducer>(part_, &options_);
    auto b = std::make_unique<PROEProducer>(part_, &options_);
    a->QueryFile();
    const PROEProducerImpl* implA = PROEProducerImpl::Current();
    b->QueryFile();
    const PROEProducerImpl* implB = PROEProducerImpl::Current();
    EXPECT_NE(implA, implB);
    a->BeginProcess(ZEF::IdSet(), nullptr, &events_); // republishes A
    EXPECT_EQ(PROEProducerImpl::Current(), implA);
    b.reset(); // destroying B leaves A's accessor alone
    EXPECT_EQ(PROEProducerImpl::Current(), implA);
    // Destroying the producer that is published clears the accessor, so it never points to a dead
    // object.
    a.reset();
    EXPECT_EQ(PROEProducerImpl::Current(), nullptr);
}

// Changes the real environment of the process, so the fixture saves PATH before each test and puts
// it back afterwards.
class PathEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        // An unset PATH and an empty one are different states, hence the flag beside the text. The
        // text is copied because a later setenv may invalidate the pointer from getenv.
        const char* old = std::getenv("PATH");
        hadPath_ = old != nullptr;
        if (old)
            oldPath_ = old;
    }
    void TearDown() override {
        // The module base is process-wide as well. UnknownHostFolderLeavesPathAlone sets none and
        // relies on this reset.
        ZEF::IOUtil::SetModuleBase("zef_api", UTF16String());
        if (hadPath_)
            ::setenv("PATH", oldPath_.c_str(), 1);
        else
            ::unsetenv("PATH");
    }
    // The marker keeps an unset PATH distinct from an empty one in comparisons.
    static std::string Path() {
        const char* p = std::getenv("PATH");
        return p ? p : "<unset>";
    }
    bool hadPath_ = false;
    std::string oldPath_;
};

TEST_F(PathEnvironment, HostFolderGoesFirstAndOldPathComesBack) {
    ZEF::IOUtil::SetModuleBase("zef_api", u"/opt/zef/bin");
    ::setenv("PATH", "/usr/bin:/bin", 1);
    {
        PROEProducer producer(u"/m/a.prt", nullptr);
        EXPECT_EQ(Path(), std::string("/opt/zef/bin") +
                              static_cast<char>(PROEProducerImpl::kPathSeparator) +
                              "/usr/bin:/bin");
    }
    // The producer's destructor has run by now and has put the earlier value back.
    EXPECT_EQ(Path(), "/usr/bin:/bin");
}

TEST_F(PathEnvironment, UnsetPathGetsNoEmptyElementAndKeepsTheFolder) {
    ZEF::IOUtil::SetModuleBase("zef_api", u"/opt/zef/bin");
    ::unsetenv("PATH");
    {
        PROEProducer producer(u"/m/a.prt", nullptr);
        // The folder stands alone, without a separator. A trailing one would add an empty element,
        // which POSIX systems read as the current directory.
        EXPECT_EQ(Path(), "/opt/zef/bin");
    }
    // There was no earlier value to put back, so the folder stays after the producer is gone.
    EXPECT_EQ(Path(), "/opt/zef/bin");
}

TEST_F(PathEnvironment, UnknownHostFolderLeavesPathAlone) {
    ::setenv("PATH", "/usr/bin", 1);
    PROEProducer producer(u"/m/a.prt", nullptr);
    EXPECT_EQ(Path(), "/usr/bin");
}

} // namespace
