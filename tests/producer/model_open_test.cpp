// The opening of the producer's file through the toolkit stand-in, by the
// host's protocol: the route of every file kind, the file error codes of
// failed openings, the assembly retry, the component-file reports, the
// unsupported model, the end of a pass whose build fails, and the model
// leaving the toolkit session.
#include "producer/probe.h"
#include "producer/producer_impl.h"
#include "support/model_dir.h"
#include "support/stand_in.h"
#include "zef/util.h"
#include "zef_proe/producer.h"

#include "granite/stub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using ZEF::FileException;
using ZEF::PROEFileProbeRecord;
using ZEF::PROEProducer;
using ZEF::PROEProducerImpl;
using ZEF::UTF16String;
using Code = FileException::FileErrorCodeEnum;

// These marker texts are handed to the model writer as a file's header. The tests pair them with a
// file name, and it is the pair that decides the route: kAssembly with "Frame.g" leads to
// RetrieveGAssembly, with "Top.ASM" to RetrieveModel.
const char* const kPart = "#UGC:2 PART";
const char* const kAssembly = "#UGC:2 ASSEMBLY";
const char* const kNeutral = "#UGC:2 NEUTRAL";
const char* const kPartInstance = "#UGC:2 INST_PART";
const char* const kAssemblyInstance = "#UGC:2 INST_ASSEMBLY";

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char can hold for a non-ASCII byte in a path.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// A string shorter than the prefix compares unequal instead of throwing, because compare clamps
// the length to what is there. Log entries of any length can therefore be tested.
bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Begin runs one opening and leaves the producer and its event manager in the fixture, even when
// it fails, so that Record and Reports can look at the state afterwards. Both need an earlier
// Begin.
class ModelOpening : public zeftest::StandInTest {
protected:
    void TearDown() override {
        producer_.reset();
        ZEF::FilePtr::SetOpenRefusal(nullptr);
        StandInTest::TearDown();
    }

    std::string Model(const std::string& name, const std::string& header,
                      const std::string& json = "{}") const {
        return dir_.WriteModel(name, header, json);
    }

    // A new producer for the path and its BeginProcess; the file exception
    // that ended it, if one did.
    std::optional<FileException> Begin(const std::string& path,
                                       const ZEF::FilterOptions* filter = nullptr) {
        // The old producer must be gone before its event manager is replaced on the next line.
        // Assigning the new producer alone would also construct it while the old one still lived,
        // and Record relies on there being one current implementation.
        producer_.reset();
        events_ = std::make_unique<ZEF::EventManager>();
        producer_ = std::make_unique<PROEProducer>(UTF16String::FromUTF8(path), &options_);
        try {
            // Only a FileException is turned into a result. Anything else escapes and fails the
            // test, so an empty optional means that BeginProcess returned normally.
            producer_->BeginProcess(ZEF::IdSet(), filter, events_.get());
        } catch (const FileException& e) {
            return e;
        }
        return std::nullopt;
    }

    // The pointer is borrowed from the current producer, so use it only while producer_ exists. It
    // is null after an ordinary failed opening, but set after an unsupported model, although Begin
    // throws in both cases.
    static const PROEFileProbeRecord* Record() {
        return PROEProducerImpl::Current()->ProbeRecord();
    }

    // The reports posted, without the file's own "nothing produced".
    std::vector<std::pair<int, std::string>> Reports() const {
        // The order of posting is kept and the callers compare whole vectors, so an extra, missing
        // or reordered report fails them. The reporter is checked for every event, including those
        // filtered out below.
        std::vector<std::pair<int, std::string>> out;
        for (const auto& e : events_->ExceptionEvents()) {
            EXPECT_EQ(e.Exception().Reporter(), ZEF::kRoleProducer);
            if (e.Exception().ErrorCode() != FileException::kNothingProduced)
                out.emplace_back(e.Exception().ErrorCode(),
                                 ZEF::UTF8String(e.Exception().FileName()));
        }
        return out;
    }

    // Members are destroyed in reverse order, so the producer goes before the event manager and
    // the options whose addresses it was given, and the folder with the model files goes last.
    zeftest::ModelDir dir_;
    ZEF::PROEProducerOptions options_;
    std::unique_ptr<ZEF::EventManager> events_;
    std::unique_ptr<PROEProducer> producer_;
};

// ---- failed openings ----------------------------------------------------

struct FailCase {
    const char* what;
    const char* file;   // written into the folder unless header is null
    const char* header; // null: the file is not written
    const char* json;
    // Left empty by cases that need no set-up beyond their description. The loop tests for that,
    // because calling an empty std::function throws.
    std::function<void()> arrange;
    Code code;
};

TEST_F(ModelOpening, FailedOpeningsThrowTheirCodeAndKeepNothing) {
    // The call is wrapped and not made here, because the whole table is built before the first
    // case runs. SetNone must take effect only for its own case, after that case's ResetToolkit.
    const auto none = [](gstub::None what) { return [what] { gstub::SetNone(what); }; };
    // The brackets balance, so the text is well-formed JSON: 64 arrays inside one object, 65
    // levels in all. The string must outlive the table, which keeps only its c_str().
    const std::string tooDeep =
        "{\"comment\": " + std::string(64, '[') + std::string(64, ']') + "}";
    // The table fixes how errors become codes. Kernel number 10059 gives kCode10, 10062 and 10067
    // give kCode13, and other numbers such as 12345 give kOtherKernelError. An error that is not a
    // kernel error, an unreadable description or a toolkit object that comes back empty gives
    // kNotReadable. Number 10023 has a second chance only on an assembly, so its fault there is
    // set for every call to make the opening fail.
    const FailCase cases[] = {
        {"missing file", "gone.prt", nullptr, "", {}, FileException::kFileMissing},
        {"file locked against reading", "locked.prt", kPart, "{}",
         [] {
             // "locked.prt" has ten characters, and the last ten of the path are compared because
             // the folder part varies. The size test comes first: for a shorter path the unsigned
             // subtraction would wrap and compare would throw.
             ZEF::FilePtr::SetOpenRefusal([](const ZEF::UTF8String& p) {
                 return p.size() >= 10 && p.compare(p.size() - 10, 10, "locked.prt") == 0;
             });
         },
         FileException::kNotReadable},
        {"description is not JSON",
         "broken.prt",
         kPart,
         "{ not a model",
         {},
         FileException::kNotReadable},
        {"unknown member", "odd.prt", kPart, R"({"colour": 3})", {}, FileException::kNotReadable},
        {"nested too deep", "deep.prt", kPart, tooDeep.c_str(), {}, FileException::kNotReadable},
        {"number beyond a double",
         "huge.prt",
         kPart,
         R"({"unitFactor": 1e400})",
         {},
         FileException::kNotReadable},
        {"10059 on the retrieval",
         "p.prt",
         kPart,
         R"({"faults": [{"op": "RetrievePart", "kernel": 10059}]})",
         {},
         FileException::kCode10},
        {"10062 on opening the model file",
         "p.prt",
         kPart,
         R"({"faults": [{"op": "OpenModelFile", "kernel": 10062}]})",
         {},
         FileException::kCode13},
        {"10067 on the neutral import",
         "n.neu",
         kNeutral,
         R"({"faults": [{"op": "ImportModel", "kernel": 10067}]})",
         {},
         FileException::kCode13},
        {"another number on an assembly",
         "a.asm",
         kAssembly,
         R"({"faults": [{"op": "RetrieveModel", "kernel": 12345}]})",
         {},
         FileException::kOtherKernelError},
        {"10023 on a part is not retried",
         "p.prt",
         kPart,
         R"({"faults": [{"op": "RetrievePart", "kernel": 10023}]})",
         {},
         FileException::kOtherKernelError},
        {"10023 again on the retry",
         "a.asm",
         kAssembly,
         R"({"faults": [{"op": "RetrieveModel", "kernel": 10023, "call": "every"}]})",
         {},
         FileException::kOtherKernelError},
        {"not a kernel error on the retrieval",
         "p.prt",
         kPart,
         R"({"faults": [{"op": "RetrievePart", "other": true}]})",
         {},
         FileException::kNotReadable},
        {"10059 reading the version text",
         "p.prt",
         kPart,
         R"({"faults": [{"op": "HeaderText", "kernel": 10059}]})",
         {},
         FileException::kCode10},
        {"no model file", "p.prt", kPart, "{}", none(gstub::None::ModelFile),
         FileException::kNotReadable},
        {"nothing retrieved", "p.prt", kPart, "{}", none(gstub::None::Retrieval),
         FileException::kNotReadable},
        {"assembly without a work session", "a.asm", kAssembly, "{}",
         none(gstub::None::WorkSession), FileException::kNotReadable},
        {"assembly without a tracker", "a.asm", kAssembly, "{}", none(gstub::None::Tracker),
         FileException::kNotReadable},
        {"part instance without a component", "i.xpr", kPartInstance, "{}",
         none(gstub::None::Component), FileException::kNotReadable},
        {"neutral file without a translator", "n.neu", kNeutral, "{}",
         none(gstub::None::Translator), FileException::kNotReadable},
        {"no base name", ".prt", kPart, "{}", {}, FileException::kNotReadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a reset toolkit, so the faults and counters of the one before do
        // not reach it. The arrange step has to come after this call and before Begin.
        ResetToolkit();
        // With a null header only the path is formed and nothing is written, which is how the
        // missing file stays missing.
        const std::string path = c.header ? Model(c.file, c.header, c.json) : dir_.Join(c.file);
        if (c.arrange)
            c.arrange();
        const auto e = Begin(path);
        // This must be an ASSERT, since the next lines dereference the optional.
        ASSERT_TRUE(e);
        EXPECT_EQ(e->ErrorCode(), c.code);
        EXPECT_EQ(e->FileName(), UTF16String::FromUTF8(path));
        EXPECT_EQ(e->Reporter(), ZEF::kRoleProducer);
        // Nothing of the failed opening is kept, in the producer or the toolkit.
        EXPECT_FALSE(PROEProducerImpl::Current()->SessionOpen());
        // A null record is what separates these failures from an unsupported model, whose record
        // outlives the exception.
        EXPECT_EQ(Record(), nullptr);
        EXPECT_TRUE(gstub::SessionModels().empty());
        EXPECT_EQ(gstub::GetCounters().modelFilesOpen, 0);
        EXPECT_THROW(producer_->RootObjectId(), ZEF::GeneralException);
        // The producer is destroyed before the leak check, so that whatever it still held counts
        // as released. The refusal hook is lifted here too, because it would otherwise stay on for
        // the remaining cases.
        producer_.reset();
        ZEF::FilePtr::SetOpenRefusal(nullptr);
        ExpectNoToolkitLeak();
    }
}

TEST_F(ModelOpening, UnrecognisedFilesFailBeforeAnyToolkitCallOfTheOpening) {
    // Both paths exist and end in .prt, so neither a missing file nor the extension can explain
    // the failure. One has no marker in its text, the other is a folder.
    const std::string paths[] = {dir_.Write("notes.prt", "just some notes, no model\n"),
                                 dir_.MakeFolder("folder.prt")};
    for (const auto& path : paths) {
        ResetToolkit();
        const auto e = Begin(path);
        ASSERT_TRUE(e) << path;
        EXPECT_EQ(e->ErrorCode(), FileException::kNotReadable);
        EXPECT_EQ(e->FileName(), UTF16String::FromUTF8(path));
        // The session's own KGetSession comes first; the model opening stops
        // at the header.
        EXPECT_EQ(gstub::CallLog(), std::vector<std::string>{"KGetSession()"});
    }
}

// ---- the route of each kind ---------------------------------------------

struct RouteCase {
    const char* file; // in a folder whose name has upper-case letters
    const char* header;
    // The text starts with its own comma, because it is appended directly after the headerText
    // value and may be empty.
    const char* members; // of the description, besides the header text
    bool lowerCased;     // the toolkit receives the path in lower case
    // Compared as a prefix. "RetrieveModel(" stops before the path because the loop checks that
    // argument separately, while the other entries spell out the base name the toolkit must
    // receive.
    const char* route;   // the log entry of the retrieval
    bool isAssembly;
    bool instanceRoute;
    bool setMode = false; // the name's status asks for SetMode(2, true)
};

TEST_F(ModelOpening, EachKindTakesItsRouteWithItsModelName) {
    // The .g and .neu files keep the spelling of their path; the others are lower-cased as a
    // whole, folder included. "Mixed/Bracket.PRT" reaches the toolkit as "mixed/bracket.prt", and
    // its model name is "bracket". The extensions appear in both cases to show that their spelling
    // does not change the route.
    const RouteCase cases[] = {
        {"Shape.G", kPart, "", false, R"(RetrievePart(KModelFile,"Shape"))", false, false},
        {"Frame.g", kAssembly, R"(, "class": "assembly")", false,
         R"(RetrieveGAssembly(KModelFile,"Frame"))", true, false},
        {"Plate.NEU", kNeutral, "", false, "ImportModel(2,KModelFile,KNeutralImportSettings,null)",
         false, false},
        // A neutral file without the marker whose model is an assembly.
        {"Rack.neu", kNeutral, R"(, "class": "assembly")", false,
         "ImportModel(2,KModelFile,KNeutralImportSettings,null)", true, false},
        {"Bracket.PRT", kPart, "", true, R"(RetrievePart(KModelFile,"bracket"))", false, false},
        {"Nut.prt", kPart, R"(, "nameStatus": 2)", true, R"(RetrievePart(KModelFile,"nut"))", false,
         false, true},
        {"Top.ASM", kAssembly, "", true, "RetrieveModel(", true, false},
        {"Rig.asm", kAssembly, R"(, "nameStatus": 2)", true, "RetrieveModel(", true, false, true},
        {"Long.XPR", kPartInstance, "", true, R"(RetrieveInstance(KModelFile,"long"))", false,
         true},
        {"Small.XAS", kAssemblyInstance, "", true, "RetrieveModel(", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ResetToolkit();
        // The release text is put only into the description, not into the marker written to the
        // file. Finding it in versionText later shows that the record took the toolkit's header
        // text and not the marker.
        const std::string header = std::string(c.header) + " (Release 4.0)";
        const std::string path = Model(std::string("Mixed/") + c.file, c.header,
                                       R"({"headerText": ")" + header + "\"" + c.members + "}");
        ASSERT_FALSE(Begin(path));
        const std::string name = Quoted(c.lowerCased ? Lower(path) : path);
        std::size_t opened = 0, closed = 0, named = 0;
        bool routed = false;
        // One pass over the log checks three things: calls that take a path got the expected
        // spelling, the expected retrieval was made, and each OpenModelFile has a Close. The
        // booleans add as 0 or 1.
        for (const auto& entry : gstub::CallLog()) {
            for (const char* op : {"NameStatus(", "OpenModelFile(", "RetrieveModel("}) {
                if (StartsWith(entry, op)) {
                    ++named;
                    EXPECT_TRUE(StartsWith(entry, op + name)) << entry;
                }
            }
            opened += StartsWith(entry, "OpenModelFile(");
            closed += entry == "Close()";
            routed = routed || StartsWith(entry, c.route);
        }
        // Without this the path check in the loop could pass by never having met a call to check.
        EXPECT_GE(named, 1u);
        EXPECT_TRUE(routed) << c.route;
        EXPECT_EQ(closed, opened) << "every model file is closed";
        EXPECT_EQ(gstub::CountCalls("SetMode"), c.setMode ? 1u : 0u);
        if (c.setMode) {
            const auto log = gstub::CallLog();
            const auto mode = std::find(log.begin(), log.end(), "SetMode(2,true)");
            // The neighbours on both sides are dereferenced next, so the entry must exist and be
            // neither first nor last. The mode has to be set after the name's status is known and
            // before the model file is opened.
            ASSERT_TRUE(mode != log.end() && mode != log.begin() && mode + 1 != log.end());
            EXPECT_TRUE(StartsWith(*(mode - 1), "NameStatus(")) << *(mode - 1);
            EXPECT_TRUE(StartsWith(*(mode + 1), "OpenModelFile(")) << *(mode + 1);
        }
        const PROEFileProbeRecord* record = Record();
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(record->model);
        EXPECT_EQ(record->isAssembly, c.isAssembly);
        EXPECT_EQ(record->instanceRoute, c.instanceRoute);
        // Only a part instance carries a component. "Small.XAS" also takes the instance route, but
        // it is an assembly and has none.
        EXPECT_EQ(bool(record->component), c.instanceRoute && !c.isAssembly);
        EXPECT_EQ(record->versionText, header);
        EXPECT_FALSE(record->unsupported);
    }
}

struct FlagsCase {
    const char* what;
    // Three states are needed: empty passes a null filter, false and true pass a filter with that
    // answer. The first flag is the opposite of the answer, and a null filter counts as no.
    std::optional<bool> noLoad; // no filter options when empty
    const char* firstFlag;
};

TEST_F(ModelOpening, RetrievalOptionsAreSetInOrder) {
    const FlagsCase cases[] = {
        {"no filter options", std::nullopt, "SetRetrieveFlagA(true)"},
        {"NoLoad answered no", false, "SetRetrieveFlagA(true)"},
        {"NoLoad answered yes", true, "SetRetrieveFlagA(false)"},
    };
    const std::string path = Model("top.asm", kAssembly);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetToolkit();
        ZEF::FilterOptions filter;
        if (c.noLoad)
            filter.Set(ZEF::FilterOptions::kNoLoad, *c.noLoad);
        ASSERT_FALSE(Begin(path, c.noLoad ? &filter : nullptr));
        const auto log = gstub::CallLog();
        const auto created = std::find(log.begin(), log.end(), "CreateRetrieveOptions(self,0,0)");
        ASSERT_NE(created, log.end());
        // The six entries straight after the creation of the options are taken, so the comparison
        // also fails if another toolkit call slips in between the flags or their order changes.
        const std::vector<std::string> flags(created + 1, std::min(created + 7, log.end()));
        const std::vector<std::string> expected = {
            c.firstFlag,
            "SetRetrieveFlagB(false)",
            "SetRetrieveFlagC(true)",
            "SetRetrieveFlagD(true)",
            "SetRetrieveFlagE(true)",
            "SetRetrieveFlagF(false)",
        };
        EXPECT_EQ(flags, expected);
    }
}

// ---- assemblies -----------------------------------------------------------

struct RetryCase {
    const char* what;
    bool noOptions;
    // With 1 only the first attempt fails and the retry succeeds. With kEveryCall the retry fails
    // as well, and the opening ends with kOtherKernelError.
    std::int32_t call; // of the 10023 on RetrieveModel
    bool fails;
};

TEST_F(ModelOpening, AssemblyRetrievalIsRetriedOnceOn10023) {
    const RetryCase cases[] = {
        {"once", false, 1, false},
        {"once, without retrieval options", true, 1, false},
        {"on the retry too", false, gstub::kEveryCall, true},
    };
    // The washer is missing: a retrieval that looked at the component files
    // would report it.
    const std::string path =
        Model("top.asm", kAssembly, R"({"components": [{"fileName": "washer.prt", "state": 5}]})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetToolkit();
        gstub::SetNone(gstub::None::RetrieveOptions, c.noOptions);
        gstub::FailWithKernelError("RetrieveModel", 10023, c.call);
        const auto e = Begin(path);
        EXPECT_EQ(bool(e), c.fails);
        if (e) {
            EXPECT_EQ(e->ErrorCode(), FileException::kOtherKernelError);
        } else {
            EXPECT_TRUE(Record()->model);
        }
        // The one report has code 11 and names the assembly itself, whether the retry succeeds or
        // fails. The absence of code 1 for the washer shows that a retried assembly skips the
        // component-file check.
        EXPECT_EQ(Reports(), (std::vector<std::pair<int, std::string>>{{11, path}}));

        const std::string options = c.noOptions ? "null" : "KRetrieveOptions";
        // Both attempts must log exactly this text, so the retry passes the same arguments. Only
        // flag A, set to false in between, differs.
        const std::string retrieve = "RetrieveModel(" + Quoted(Lower(path)) + ",false,null," +
                                     options + ",KDependencyTracker)";
        auto log = gstub::CallLog();
        const auto first = std::find(log.begin(), log.end(), retrieve);
        ASSERT_NE(first, log.end());
        // With options the entries after the first attempt are the flag call and the second
        // retrieval, two in all. Without options there is no object to set a flag on, so only the
        // second retrieval follows.
        std::vector<std::string> retry(first + 1,
                                       std::min(first + (c.noOptions ? 2 : 3), log.end()));
        std::vector<std::string> expected = {retrieve};
        if (!c.noOptions)
            expected.insert(expected.begin(), "SetRetrieveFlagA(false)");
        EXPECT_EQ(retry, expected);
        // Two calls are the limit: even when each attempt fails with 10023 there is no third.
        EXPECT_EQ(gstub::CountCalls("RetrieveModel"), 2u);
        if (c.noOptions) {
            EXPECT_EQ(gstub::CountCalls("SetRetrieveFlagA"), 0u);
        }
    }
}

struct ComponentCase {
    const char* what;
    const char* header;
    const char* assemblyFile;
    const char* json;
    // Names may carry a version suffix. Of bolt.prt.2, .9 and .10 the report must name .10, so
    // suffixes are compared as numbers; compared as text, .9 would win.
    std::vector<const char*> present; // part files written beside the assembly
    std::vector<std::pair<int, const char*>> reports;
};

TEST_F(ModelOpening, ComponentFilesAreReportedByTheirStatusAndState) {
    // A file that is missing gives code 1, whatever the state. For a file that is present, the
    // state of its tracker entry decides: 0 and 2 give code 4, 5 gives code 10, and 3 gives
    // nothing. An entry counts only if its names lead to a component: ["A", "B"] has state 0 but
    // yields no report, because A has no component B.
    const ComponentCase cases[] = {
        {"missing files, whatever their state",
         kAssembly,
         "top.asm",
         R"({"components": [{"fileName": "washer.prt", "state": 0},
                            {"fileName": "pin.prt", "state": 2},
                            {"fileName": "nut.prt", "state": 5}]})",
         {},
         {{1, "washer.prt"}, {1, "pin.prt"}, {1, "nut.prt"}}},
        {"present files by the state of their entry",
         kAssembly,
         "top.asm",
         R"({"components": [{"name": "A", "fileName": "a.prt"}, {"name": "B", "fileName": "b.prt"},
                            {"name": "C", "fileName": "c.prt"}, {"name": "D", "fileName": "d.prt"}],
             "tracker": [{"names": ["A"], "state": 0}, {"names": ["B"], "state": 2},
                         {"names": ["C"], "state": 5}, {"names": ["D"], "state": 3}]})",
         {"a.prt", "b.prt", "c.prt", "d.prt"},
         {{4, "a.prt"}, {4, "b.prt"}, {10, "c.prt"}}},
        {"files present only with a version suffix: the newest is checked",
         kAssembly,
         "top.asm",
         R"({"components": [{"name": "BOLT", "fileName": "bolt.prt"},
                            {"name": "NUT", "fileName": "nut.prt"}],
             "tracker": [{"names": ["BOLT"], "state": 5}, {"names": ["NUT"], "state": 3}]})",
         {"bolt.prt.2", "bolt.prt.10", "bolt.prt.9", "nut.prt.1"},
         {{10, "bolt.prt.10"}}},
        {"a file spelt otherwise on disk is found",
         kAssembly,
         "top.asm",
         R"({"components": [{"name": "GEAR", "fileName": "gear.prt"}],
             "tracker": [{"names": ["GEAR"], "state": 5}]})",
         {"Gear.PRT"},
         {{10, "Gear.PRT"}}},
        {"entries that designate no component",
         kAssembly,
         "top.asm",
         R"({"components": [{"name": "A", "fileName": "a.prt"}],
             "tracker": [null, {"names": null, "state": 0}, {"names": [], "state": 0},
                         {"names": ["NOPE"], "state": 0}, {"names": ["A", "B"], "state": 0}]})",
         {"a.prt"},
         {}},
        {"a component of a sub-assembly",
         kAssembly,
         "top.asm",
         R"({"components": [{"name": "SUB", "fileName": "sub.asm"}]})",
         {},
         {{1, "washer.prt"}}},
        {"an assembly instance",
         kAssemblyInstance,
         "small.xas",
         R"({"components": [{"fileName": "pin.prt"}]})",
         {},
         {{1, "pin.prt"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetToolkit();
        // A folder of its own for each case, hiding nothing but the fixture's: part files written
        // for one case must not turn up as present in a later one that expects them missing.
        const zeftest::ModelDir dir;
        const std::string path = dir.WriteModel(c.assemblyFile, c.header, c.json);
        // Written for every case, though only one assembly refers to it. There sub.asm itself is
        // present and goes unreported, while its missing washer is reported, which shows that the
        // check descends into sub-assemblies.
        dir.WriteModel("sub.asm", kAssembly,
                       R"({"components": [{"name": "WASHER", "fileName": "washer.prt"}]})");
        for (const char* part : c.present)
            dir.WriteModel(part, kPart, "{}");
        // Trouble with component files is only posted as events; the opening itself succeeds.
        ASSERT_FALSE(Begin(path));
        std::vector<std::pair<int, std::string>> expected;
        for (const auto& [code, file] : c.reports)
            expected.emplace_back(code, dir.Join(file));
        EXPECT_EQ(Reports(), expected);
        // The producer goes while the case's folder still exists, and before the leak count.
        producer_.reset();
        ExpectNoToolkitLeak();
    }
}

// ---- unsupported models -------------------------------------------------

struct UnsupportedCase {
    const char* file;
    const char* header;
    // Unlike the members of RouteCase this has no leading comma, because the test inserts one.
    const char* members; // of the description, besides the header text
};

TEST_F(ModelOpening, UnsupportedModelsOpenAndEndTheBeginWithCode3) {
    // Kernel number 10069 is raised in turn by the retrieval call of each route. It is treated
    // apart from the other numbers: BeginProcess still throws, but the record stays.
    const UnsupportedCase cases[] = {
        {"p.prt", kPart, R"("faults": [{"op": "RetrievePart", "kernel": 10069}])"},
        {"a.asm", kAssembly, R"("faults": [{"op": "RetrieveModel", "kernel": 10069}])"},
        {"g.g", kAssembly,
         R"("class": "assembly", "faults": [{"op": "RetrieveGAssembly", "kernel": 10069}])"},
        {"n.neu", kNeutral, R"("faults": [{"op": "ImportModel", "kernel": 10069}])"},
        {"i.xpr", kPartInstance, R"("faults": [{"op": "RetrieveInstance", "kernel": 10069}])"},
        // After the model came back: the component-file check refuses.
        {"b.asm", kAssembly,
         R"("components": [{"name": "A", "fileName": "a.prt"}],
            "tracker": [{"names": ["A"], "state": 0}],
            "faults": [{"op": "FindComponent", "kernel": 10069}])"},
    };
    // The component file of b.asm has to exist, so that the case turns on the FindComponent error
    // and not on a missing file.
    Model("a.prt", kPart);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string header = std::string(c.header) + " (Release 1.0)";
        const std::string path =
            Model(c.file, c.header, R"({"headerText": ")" + header + "\", " + c.members + "}");

        ResetToolkit();
        const auto e = Begin(path);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->ErrorCode(), FileException::kUnsupportedModel);
        EXPECT_EQ(e->FileName(), UTF16String::FromUTF8(path));
        ASSERT_NE(Record(), nullptr);
        EXPECT_TRUE(Record()->unsupported);
        EXPECT_EQ(Record()->versionText, header);
        // The record is kept, yet the model file must already be closed.
        EXPECT_EQ(gstub::GetCounters().modelFilesOpen, 0);
        producer_.reset();
        ExpectNoToolkitLeak();

        // The query opens it without complaint and says so.
        ResetToolkit();
        {
            // The faults belong to the description, so this second opening meets 10069 again.
            // QueryFile reports it through its answers without throwing. The inner block destroys
            // the query before the leak check.
            PROEProducer query(UTF16String::FromUTF8(path), &options_);
            bool recognized = false, unsupported = false;
            UTF16String version;
            query.QueryFile()->IsRecognized(recognized);
            query.QueryFile()->UnsupportedVersion(unsupported, version);
            EXPECT_TRUE(recognized);
            EXPECT_TRUE(unsupported);
        }
        ExpectNoToolkitLeak();
    }
}

// ---- the end of the model -------------------------------------------------

struct ReleaseCase {
    const char* file;
    const char* header;
    const char* json;
    const char* erase; // the log entry that takes the model out
    bool endProcess;   // else the producer is destroyed in the middle of the pass
};

TEST_F(ModelOpening, TheModelLeavesTheSessionByItsTypeCode) {
    Model("bolt.prt", kPart);
    // The type code of a part or part instance is passed on to EraseModel, 2 here and 3 for the
    // instance. The assembly gives no code and is taken out by name alone.
    const char* part = R"({"name": "BRACKET", "typeCode": 2})";
    const char* assembly = R"({"name": "TOP", "components": [{"fileName": "bolt.prt"}]})";
    const char* instance = R"({"name": "LONG", "typeCode": 3})";
    const ReleaseCase cases[] = {
        {"bracket.prt", kPart, part, R"(EraseModel("BRACKET",2))", true},
        {"bracket.prt", kPart, part, R"(EraseModel("BRACKET",2))", false},
        {"top.asm", kAssembly, assembly, R"(EraseModelByName("TOP"))", true},
        {"top.asm", kAssembly, assembly, R"(EraseModelByName("TOP"))", false},
        {"long.xpr", kPartInstance, instance, R"(EraseModel("LONG",3))", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.endProcess ? " EndProcess" : " destruction"));
        ResetToolkit();
        const std::string path = Model(c.file, c.header, c.json);
        ASSERT_FALSE(Begin(path));
        // The session must hold something now, or finding it empty later would prove nothing.
        EXPECT_FALSE(gstub::SessionModels().empty());
        // Clearing the log here ensures that an erase entry found below comes from the end of the
        // pass and not from the opening.
        gstub::ClearCallLog();
        if (c.endProcess)
            producer_->EndProcess();
        else
            producer_.reset();
        const auto log = gstub::CallLog();
        EXPECT_NE(std::find(log.begin(), log.end(), c.erase), log.end());
        EXPECT_TRUE(gstub::SessionModels().empty());
        producer_.reset();
        ExpectNoToolkitLeak();
    }
}

struct BuildFailureCase {
    // False raises an error that is not a kernel error. While the document is being built this
    // gives kOtherKernelError, whereas the same kind of error during retrieval gives kNotReadable.
    bool kernel;
    std::int32_t number;
    Code code;
};

TEST_F(ModelOpening, ToolkitErrorBuildingTheDocumentUndoesThePass) {
    const BuildFailureCase cases[] = {
        {true, 10059, FileException::kCode10},
        {true, 10062, FileException::kCode13},
        {true, 10067, FileException::kCode13},
        {true, 12345, FileException::kOtherKernelError},
        {false, 0, FileException::kOtherKernelError},
    };
    const std::string path = Model("bracket.prt", kPart, R"({"lengthUnit": 2})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        ResetToolkit();
        ASSERT_FALSE(Begin(path)); // a first pass that works
        // The first pass is ended before the fault is added, so the fault strikes the second pass.
        // That pass calls BeginProcess directly, since Begin would replace the producer whose
        // reuse is being tested.
        producer_->EndProcess();
        // The first toolkit call of the file's Load.
        gstub::AddFault({"LengthUnitCode", c.kernel, c.number, true, 1, ""});
        std::optional<FileException> e;
        try {
            producer_->BeginProcess(ZEF::IdSet(), nullptr, events_.get());
        } catch (const FileException& thrown) {
            e = thrown;
        }
        ASSERT_TRUE(e);
        // Exactly one fault was raised, so the exception comes from the planted error and the
        // failing call was not repeated.
        EXPECT_EQ(gstub::GetCounters().faultsRaised, 1);
        EXPECT_EQ(e->ErrorCode(), c.code);
        EXPECT_EQ(e->FileName(), UTF16String::FromUTF8(path));
        EXPECT_EQ(e->Reporter(), ZEF::kRoleProducer);
        const PROEProducerImpl* impl = PROEProducerImpl::Current();
        // The pass had already opened the model when the error came, so everything must be taken
        // back: collected objects, session, record and the toolkit's models.
        EXPECT_EQ(impl->Collector()->Count(), 0u);
        EXPECT_FALSE(impl->SessionOpen());
        EXPECT_EQ(impl->ProbeRecord(), nullptr);
        EXPECT_TRUE(gstub::SessionModels().empty());
        // Written out instead of using EXPECT_THROW because the message is compared too.
        try {
            producer_->RootObjectId();
            ADD_FAILURE() << "RootObjectId answered after the pass was undone";
        } catch (const ZEF::GeneralException& g) {
            EXPECT_STREQ(g.what(), "Could not find the root object ID.");
        }
        producer_.reset();
        ExpectNoToolkitLeak();
    }
}

TEST_F(ModelOpening, TheFileKeepsItsModelAfterReadingItsUnit) {
    const std::string path = Model("bracket.prt", kPart, R"({"lengthUnit": 2})");
    ASSERT_FALSE(Begin(path));
    const auto* file =
        dynamic_cast<const ZEF::IFile*>(producer_->Load(producer_->RootObjectId().Id()));
    ASSERT_NE(file, nullptr);
    ZEF::UnitTypeEnum unit = ZEF::kUnitUnknown;
    // The unit starts as unknown, so the 13 must come from this call, which turns the
    // description's code 2 into it. Reading the unit must not make the file let go of its model:
    // the count below is 1 for the session, 1 for the record, 1 for the file and 2 for the part, 5
    // in all.
    EXPECT_EQ(file->DisplayLengthUnit(unit), ZEF::kSpecified);
    EXPECT_EQ(unit, 13);
    // The session, the record and the file each hold the model, and the part
    // twice (itself and its record of hidden items).
    EXPECT_EQ(gstub::RefCount(Record()->model.get()), 5);
}

} // namespace
