// The session: retrieval routes, name resolution, assemblies and their
// dependencies, the session's models, and the controls (none answers,
// faults, call log, counters).
#include "fixture.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Drives the toolkit stub through its session calls and checks what they answer and what they
// leave behind. Each test writes small model files, a header line with optional JSON settings,
// then opens or retrieves them and looks at the models, trackers, call log and counters that
// result. The log, the none switches, the faults and the counters belong to the stub as a whole,
// so a call made only to set up a test shows in them too. Reset ends switches and faults and drops
// the session's models, but leaves alive what a caller still holds.
class SessionTest : public GraniteTest {
protected:
    // The cast pointer is borrowed from the temporary KGetSession handle, so it is attached within
    // the same expression. Each use adds KGetSession and KWSession::cast to the call log, which
    // matters where a test compares the log.
    xrchandle<KWSession> work() {
        return xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
    }
    static std::string quoted(const std::string& s) { return "\"" + s + "\""; }
    // A null list and an empty list both give an empty vector, so callers that must tell them
    // apart test the handle as well.
    static std::vector<std::string> names(const xrchandle<KNameList>& list) {
        std::vector<std::string> out;
        for (std::int32_t i = 0; list && i < list->GetCount(); ++i) {
            out.push_back(list->GetItem(i).IsNull() ? "<null>" : list->GetItem(i).ToUtf8());
        }
        return out;
    }
    // The error number thrown by `f`: -1 for none, 0 for a non-kernel error.
    static std::int32_t thrownBy(const std::function<void()>& f) {
        try {
            f();
        } catch (xthrowable* e) {
            // The number is read before the release below, which may destroy the error.
            // xrcunirelease gives back the reference that the catcher received; on an error that
            // is not counted it has no effect.
            const std::int32_t n =
                KXKernelError::cast(e) ? KXKernelError::cast(e)->ErrorNumber() : 0;
            xrcunirelease(e);
            return n;
        }
        return -1;
    }
};

TEST_F(SessionTest, PartRouteLogsEachCallWithItsArguments) {
    write("Work/Bracket.prt", "#UGC:2 PART", R"({"nameStatus": 2, "typeCode": 3})");
    std::string name = path("work/bracket.prt");
    // The whole path goes to lower case while the file was written as Work/Bracket.prt, so folders
    // and file name must be matched without regard to case.
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);

    xrchandle<KSession> session = KGetSession();
    EXPECT_EQ(session->NameStatus(name), 2);
    session->SetMode(2, true);
    xrchandle<KModelFile> mf = session->OpenModelFile(name);
    ASSERT_TRUE(mf);
    EXPECT_EQ(gstub::GetCounters().modelFilesOpen, 1);
    xrchandle<KWModel> model = session->RetrievePart(mf, "BRACKET");
    ASSERT_TRUE(model);
    EXPECT_EQ(session->HeaderText(mf).ToUtf8(), "#UGC:2 PART");
    mf->Close();
    EXPECT_EQ(gstub::GetCounters().modelFilesOpen, 0);
    // The second argument must equal the model's type code, here 3 from typeCode in the file's
    // JSON; the name is compared without regard to case.
    EXPECT_TRUE(session->HasModel("bracket", 3));
    EXPECT_FALSE(session->HasModel("bracket", 1));
    EXPECT_EQ(gstub::SessionModels(), std::vector<std::string>{"Bracket"});
    // Name() answers Bracket, the spelling on disk, not the lower-case path or the BRACKET asked
    // for. The EraseModel entry in the log shows it.
    session->EraseModel(model->Name(), 3);
    EXPECT_FALSE(session->HasModel("Bracket", 3));
    EXPECT_TRUE(gstub::SessionModels().empty());

    const std::vector<std::string> expected = {
        "KGetSession()",
        "NameStatus(" + quoted(name) + ")",
        "SetMode(2,true)",
        "OpenModelFile(" + quoted(name) + ")",
        R"(RetrievePart(KModelFile,"BRACKET"))",
        "HeaderText(KModelFile)",
        "Close()",
        R"(HasModel("bracket",3))",
        R"(HasModel("bracket",1))",
        R"(EraseModel("Bracket",3))",
        R"(HasModel("Bracket",3))",
    };
    EXPECT_EQ(gstub::CallLog(), expected);
    EXPECT_EQ(gstub::CountCalls("HasModel"), 3u);
    EXPECT_EQ(gstub::GetCounters().modelFilesUnclosed, 0);
}

TEST_F(SessionTest, NamesResolveWithoutRegardToCaseAndToTheNewestVersion) {
    write("Models/Sub/Bracket.PRT", "#UGC:2 PART", R"({"name": "BRACKET"})");
    write("Models/Sub/bolt.prt.2", "#UGC:2 PART", R"({"name": "BOLT2"})");
    write("Models/Sub/BOLT.PRT.10", "#UGC:2 PART", R"({"name": "BOLT10"})");
    write("Models/Sub/bolt.prt.9", "#UGC:2 PART", R"({"name": "BOLT9"})");
    write("Models/Sub/bolt.prt.bak", "#UGC:2 PART", R"({"name": "BAK"})");
    write("Models/Sub/nut.prt.03", "#UGC:2 PART");
    struct Case {
        const char* name;
        const char* model; // nullptr: nothing found
    };
    // Versions compare as numbers: bolt.prt finds 10, though 9 would come last as text. The
    // endings bak and 03 are no versions, so nut.prt finds nothing. A .. needs a real folder
    // before it: Sub/.. works, while Other/.. and bracket.prt/.. do not.
    const Case cases[] = {
        {"models/sub/bracket.prt", "BRACKET"},
        {"MODELS\\SUB\\BRACKET.PRT", "BRACKET"},
        {"Models/./Sub//bracket.prt", "BRACKET"},
        {"models/sub/bolt.prt", "BOLT10"},
        {"models/sub/bolt.prt.2", "BOLT2"},
        {"models/sub/nut.prt", nullptr},
        {"models/other/bracket.prt", nullptr},
        {"models/sub/bracket.prt/x", nullptr},
        {"Models/Sub/../SUB/bracket.prt", "BRACKET"},
        {"Models/Other/../Sub/bracket.prt", nullptr},
        {"models/sub/../../Models/sub/bolt.prt", "BOLT10"},
        {"models/sub/bracket.prt/..", nullptr},
    };
    xrchandle<KSession> session = KGetSession();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xrchandle<KModelFile> mf = session->OpenModelFile(path("") + c.name);
        EXPECT_EQ(bool(mf), c.model != nullptr);
        if (mf) {
            std::string base = c.name;
            // RetrievePart gets the base name without folder, extension or version:
            // models/sub/bolt.prt.2 becomes bolt.prt.2 here and bolt on the next line. Both
            // separators are searched because one case uses backslashes.
            base = base.substr(base.find_last_of("/\\") + 1);
            base = base.substr(0, base.find('.'));
            xrchandle<KWModel> model = session->RetrievePart(mf, base);
            ASSERT_TRUE(model);
            EXPECT_EQ(model->Name().ToUtf8(), c.model);
            mf->Close();
        }
    }
}

TEST_F(SessionTest, AssemblyLoadsComponentsOnceAndTracksWhatIsMissing) {
    // The components cover a part placed twice, a file that does not exist, one that is refused
    // and a subassembly that places top.asm again. The tracker list supplies entries of its own,
    // among them a null one and two with null or empty names.
    write("top.asm", "#UGC:2 ASSEMBLY", R"({
        "components": [
            {"name": "BRACKET", "fileName": "bracket.prt"},
            {"name": "BRACKET-2", "fileName": "BRACKET.PRT"},
            {"name": "MISSING", "fileName": "gone.prt", "state": 5},
            {"name": "BROKEN", "fileName": "broken.prt"},
            {"name": "SUB", "fileName": "sub.asm"}
        ],
        "tracker": [
            {"names": ["sub", "bolt"], "state": 7},
            null,
            {"names": null},
            {"names": []},
            {"names": ["BRACKET", "X"], "state": 0}
        ]})");
    write("bracket.prt", "#UGC:2 PART");
    write("broken.prt", "#UGC:2 PART", R"({"unknown": true})");
    write("sub.asm", "#UGC:2 ASSEMBLY", R"({"components": [
        {"name": "BOLT", "fileName": "bolt.prt"},
        {"name": "LOOP", "fileName": "TOP.ASM"}]})");
    write("bolt.prt.2", "#UGC:2 PART");

    xrchandle<KWSession> ws = work();
    xrchandle<KRetrieveOptions> options = ws->CreateRetrieveOptions(ws, 0, 0);
    xrchandle<KDependencyTracker> tracker = ws->CreateDependencyTracker();
    ASSERT_TRUE(options && tracker);
    EXPECT_EQ(tracker->Entries()->GetCount(), 0);
    xrchandle<KWModel> model = ws->RetrieveModel(path("top.asm"), false, {}, options, tracker);
    ASSERT_TRUE(model);
    KProEAssembly* assembly = KProEAssembly::cast(model);
    ASSERT_NE(assembly, nullptr);

    // top, bracket (once for both components), sub and bolt; broken is refused.
    EXPECT_EQ(gstub::GetCounters().modelsLoaded, 4);
    // One more than the models loaded, since broken.prt is read before it is refused; gone.prt was
    // never there to read.
    EXPECT_EQ(gstub::GetCounters().modelFilesRead, 5);
    // Models are listed in the order in which they finish loading, components before the assembly
    // that places them: bolt comes before sub, and sub before top.
    EXPECT_EQ(gstub::SessionModels(), (std::vector<std::string>{"bracket", "bolt", "sub", "top"}));

    struct Entry {
        bool present;
        bool hasNames;
        std::vector<std::string> names;
        std::int32_t state;
    };
    // First the five entries from the file's tracker list, then one for each component left
    // without a model, in component order. A state that is not given is 2, as for BROKEN; MISSING
    // brings its own 5. The LOOP component closes a circle back to top.asm, so it is not loaded
    // and is reported under its full name path SUB, LOOP.
    const std::vector<Entry> expected = {
        {true, true, {"sub", "bolt"}, 7},
        {false, false, {}, 0},
        {true, false, {}, 2},
        {true, true, {}, 2},
        {true, true, {"BRACKET", "X"}, 0},
        {true, true, {"MISSING"}, 5},
        {true, true, {"BROKEN"}, 2},
        {true, true, {"SUB", "LOOP"}, 2},
    };
    xrchandle<KList> entries = tracker->Entries();
    ASSERT_EQ(entries->GetCount(), static_cast<std::int32_t>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // cast gives a borrowed pointer, null for the null entry; the list held by entries has to
        // keep the object alive while it is read.
        KTrackerEntry* entry = KTrackerEntry::cast(entries->GetItem(static_cast<std::int32_t>(i)));
        ASSERT_EQ(entry != nullptr, expected[i].present);
        if (entry == nullptr) {
            continue;
        }
        EXPECT_EQ(bool(entry->Names()), expected[i].hasNames);
        EXPECT_EQ(names(entry->Names()), expected[i].names);
        EXPECT_EQ(entry->State(), expected[i].state);
    }

    // FindComponent walks the name path, case ignored.
    struct Find {
        std::size_t entry;
        const char* fileName; // nullptr: no component
        bool hasModel;
    };
    // Entry 0 goes from SUB to BOLT and finds a loaded part. Entry 4 fails at X, because BRACKET
    // is a part with nothing below it. Entries 5 to 7 find their component although it has no
    // model, so the search follows what the assembly file names, not what was loaded.
    const Find finds[] = {
        {0, "bolt.prt", true}, {2, nullptr, false},    {3, nullptr, false},
        {4, nullptr, false},   {5, "gone.prt", false}, {6, "broken.prt", false},
        {7, "TOP.ASM", false},
    };
    for (const Find& f : finds) {
        SCOPED_TRACE(f.entry);
        xrchandle<KTrackerEntry> entry =
            xrchandle_cast<KTrackerEntry>(entries->GetItem(static_cast<std::int32_t>(f.entry)));
        xrchandle<KProEComponent> component = assembly->FindComponent(entry->Names());
        ASSERT_EQ(bool(component), f.fileName != nullptr);
        if (component) {
            EXPECT_EQ(component->FileName().ToUtf8(), f.fileName);
            EXPECT_EQ(bool(component->Model()), f.hasModel);
        }
    }
    EXPECT_FALSE(assembly->FindComponent(static_cast<const KNameList*>(nullptr)));

    // Retrieving again answers the same model and sets the tracker afresh.
    xrchandle<KWModel> again = ws->RetrieveModel(path("TOP.asm"), false, {}, options, tracker);
    EXPECT_EQ(again, model);
    // The tracker was passed in with its 8 entries from the first retrieval; if the second one
    // merely added to them, there would be 16.
    EXPECT_EQ(tracker->Entries()->GetCount(), static_cast<std::int32_t>(expected.size()));
    EXPECT_EQ(gstub::GetCounters().modelsLoaded, 4);
}

TEST_F(SessionTest, AFileNamedThroughDifferentFoldersLoadsOnce) {
    // File names count from the folder of the assembly that names them: ../prt/bolt.prt in
    // top/top.asm and in asm/sub.asm both lead to prt/bolt.prt.
    write("top/top.asm", "#UGC:2 ASSEMBLY", R"({"components": [
        {"fileName": "../asm/sub.asm"}, {"fileName": "../prt/bolt.prt"}]})");
    write("asm/sub.asm", "#UGC:2 ASSEMBLY", R"({"components": [
        {"fileName": "../prt/bolt.prt"}, {"fileName": "./../prt/./bolt.prt"}]})");
    write("prt/bolt.prt", "#UGC:2 PART");

    xrchandle<KWSession> ws = work();
    xrchandle<KWModel> model = ws->RetrieveModel(path("top/top.asm"), false, {}, {}, {});
    ASSERT_TRUE(model);
    // bolt.prt is reached by three spellings once the folders are joined on, so comparing the
    // paths as spelled would read it three times and give 5 here.
    EXPECT_EQ(gstub::GetCounters().modelFilesRead, 3);
    EXPECT_EQ(gstub::SessionModels(), (std::vector<std::string>{"bolt", "sub", "top"}));
    xrchandle<KList> top = KAssembly::cast(model)->GetComponents();
    xrchandle<KWModel> sub = KComponent::cast(top->GetItem(0))->Model();
    ASSERT_TRUE(sub);
    xrchandle<KList> below = KAssembly::cast(sub)->GetComponents();
    xrchandle<KWModel> bolt = KComponent::cast(top->GetItem(1))->Model();
    ASSERT_TRUE(bolt);
    for (std::int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(KComponent::cast(below->GetItem(i))->Model(), bolt) << i;
}

TEST_F(SessionTest, InstanceAndNeutralRoutes) {
    // j_gen.prt is never written, so the checks below show that the instance gets its model from
    // j.xpr itself and that the component's file name is only carried along.
    write("j.xpr", "#UGC:2 INST_PART",
          R"({"name": "J_INST", "component": {"fileName": "j_gen.prt"}})");
    write("i.xas", "#UGC:2 INST_ASSEMBLY", R"({"components": [{"fileName": "j.xpr"}]})");
    write("n.neu", "#UGC:2 NEUTRAL\n0 Neutral_assem ->");
    xrchandle<KSession> session = KGetSession();
    xrchandle<KWSession> ws = work();

    xrchandle<KModelFile> jf = session->OpenModelFile(path("j.xpr"));
    EXPECT_FALSE(session->RetrievePart(jf, "j"));     // not a part file
    EXPECT_FALSE(session->RetrieveInstance(jf, "k")); // another base name
    xrchandle<KProEComponent> instance = session->RetrieveInstance(jf, "j");
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->FileName().ToUtf8(), "j_gen.prt");
    ASSERT_TRUE(instance->Model());
    EXPECT_EQ(instance->Model()->Name().ToUtf8(), "J_INST");
    EXPECT_TRUE(KPartModel::cast(instance->Model()));
    jf->Close();
    EXPECT_FALSE(session->RetrieveInstance(jf, "j")); // closed

    xrchandle<KDependencyTracker> tracker = session->CreateDependencyTracker();
    // The second argument decides whether an instance assembly is accepted: the same file gives
    // nothing with false and an assembly with true.
    EXPECT_FALSE(ws->RetrieveModel(path("i.xas"), false, {}, {}, tracker));
    xrchandle<KWModel> ia = ws->RetrieveModel(path("i.xas"), true, {}, {}, tracker);
    ASSERT_TRUE(ia);
    EXPECT_TRUE(KProEAssembly::cast(ia));
    EXPECT_EQ(tracker->Entries()->GetCount(), 0);

    xrchandle<KModelFile> nf = session->OpenModelFile(path("n.neu"));
    xrchandle<KNeutralImportSettings> settings = KGetBaseSession()->NeutralImportSettings();
    settings->SetImportFlagA(false);
    settings->SetImportFlagB(true);
    xrchandle<KTranslator> translator = KGetTranslator();
    // With the same file and settings, only the first argument differs: 3 gives no model and 2
    // gives one.
    EXPECT_FALSE(translator->ImportModel(3, nf, settings, {}));
    xrchandle<KWModel> neutral = translator->ImportModel(2, nf, settings, {});
    ASSERT_TRUE(neutral);
    EXPECT_TRUE(KAssembly::cast(neutral) && !KProEAssembly::cast(neutral));
    nf->Close();

    const std::vector<std::string> log = gstub::CallLog();
    // Only the calls from KGetBaseSession on are compared. The cut is a fixed 8 from the end, so a
    // logged call added after KGetBaseSession needs an entry in expected and a larger number here.
    const std::vector<std::string> tail(log.end() - 8, log.end());
    const std::vector<std::string> expected = {
        "KGetBaseSession()",
        "NeutralImportSettings()",
        "SetImportFlagA(false)",
        "SetImportFlagB(true)",
        "KGetTranslator()",
        "ImportModel(3,KModelFile,KNeutralImportSettings,null)",
        "ImportModel(2,KModelFile,KNeutralImportSettings,null)",
        "Close()",
    };
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(gstub::CountCalls("Close"), 2u);
}

TEST_F(SessionTest, WorkSessionCallsAreLogged) {
    write("a.asm", "#UGC:2 ASSEMBLY");
    xrchandle<KSession> session = KGetSession();
    gstub::ClearCallLog();
    xrchandle<KWSession> ws = xrchandle<KWSession>::attach(KWSession::cast(session));
    xrchandle<KRetrieveOptions> options = ws->CreateRetrieveOptions(ws, 0, 0);
    options->SetRetrieveFlagA(true);
    options->SetRetrieveFlagB(false);
    options->SetRetrieveFlagC(true);
    options->SetRetrieveFlagD(true);
    options->SetRetrieveFlagE(true);
    options->SetRetrieveFlagF(false);
    // The result is dropped at once; the call is here for its log entry, where an empty handle
    // reads null, while the session passed to itself above reads self.
    ws->CreateRetrieveOptions({}, 1, 2);
    ws->RetrieveModel(path("a.asm"), false, {}, options, {});
    const std::vector<std::string> expected = {
        "KWSession::cast(KWSession)",
        "CreateRetrieveOptions(self,0,0)",
        "SetRetrieveFlagA(true)",
        "SetRetrieveFlagB(false)",
        "SetRetrieveFlagC(true)",
        "SetRetrieveFlagD(true)",
        "SetRetrieveFlagE(true)",
        "SetRetrieveFlagF(false)",
        "CreateRetrieveOptions(null,1,2)",
        "RetrieveModel(" + quoted(path("a.asm")) + ",false,null,KRetrieveOptions,null)",
    };
    EXPECT_EQ(gstub::CallLog(), expected);

    gstub::SetCallLogEnabled(false);
    KGetSession();
    EXPECT_EQ(gstub::CallLog().size(), expected.size());
}

TEST_F(SessionTest, EraseModelByNameHandsTheModelToTheCaller) {
    write("a.asm", "#UGC:2 ASSEMBLY");
    xrchandle<KSession> session = KGetSession();
    xrchandle<KWModel> model = work()->RetrieveModel(path("a.asm"), false, {}, {}, {});
    ASSERT_TRUE(model);
    EXPECT_TRUE(session->HasModel("A", 0));
    EXPECT_FALSE(session->EraseModelByName("other"));
    xrchandle<KWModel> erased = session->EraseModelByName("A");
    EXPECT_EQ(erased, model);
    EXPECT_FALSE(session->HasModel("a", 0));
    // Kept so that the count can still be asked for once both handles are empty; it must not be
    // used in any other way after the last release.
    KWModel* raw = model.get();
    model.release();
    EXPECT_GT(gstub::RefCount(raw), 0) << "the erased model lives while the caller holds it";
    erased.release();
    EXPECT_EQ(gstub::RefCount(raw), -1);
}

TEST_F(SessionTest, ErasingAnAssemblyTakesItsUnsharedComponentModelsAlong) {
    write("top.asm", "#UGC:2 ASSEMBLY",
          R"({"name": "TOP", "components": [{"fileName": "sub.asm"}, {"fileName": "nut.prt"}]})");
    write("sub.asm", "#UGC:2 ASSEMBLY",
          R"({"name": "SUB", "components": [{"fileName": "bolt.prt"}]})");
    write("other.asm", "#UGC:2 ASSEMBLY",
          R"({"name": "OTHER", "components": [{"fileName": "nut.prt"}]})");
    write("bolt.prt", "#UGC:2 PART", R"({"name": "BOLT"})");
    write("nut.prt", "#UGC:2 PART", R"({"name": "NUT"})");
    xrchandle<KSession> session = KGetSession();
    // BOLT is retrieved by itself as well; NUT is shared with OTHER.
    EXPECT_TRUE(work()->RetrieveModel(path("top.asm"), false, {}, {}, {}));
    EXPECT_TRUE(work()->RetrieveModel(path("bolt.prt"), false, {}, {}, {}));
    EXPECT_TRUE(work()->RetrieveModel(path("other.asm"), false, {}, {}, {}));
    session->EraseModel("TOP", 0);
    // SUB went with TOP because nothing else needs it. BOLT stays since the session retrieved it
    // directly, and NUT stays since OTHER still places it.
    EXPECT_EQ(gstub::SessionModels(), (std::vector<std::string>{"BOLT", "NUT", "OTHER"}));
    // Erasing hands the model to the caller, and releasing that handle lets it go. With OTHER gone
    // nothing places NUT any more, so it leaves too.
    session->EraseModelByName("OTHER").release();
    EXPECT_EQ(gstub::SessionModels(), std::vector<std::string>{"BOLT"});
    // A model retrieved directly stays until it is erased itself. The 1 is the type code of a part
    // whose file sets none; assemblies are erased with 0.
    session->EraseModel("BOLT", 1);
    EXPECT_TRUE(gstub::SessionModels().empty());
}

// An assembly may share its name with a part it places; erasing by name
// takes the retrieved assembly, and the part leaves with it.
TEST_F(SessionTest, EraseModelByNameTakesTheRetrievedModelBeforeAComponentOfTheSameName) {
    write("m.asm", "#UGC:2 ASSEMBLY", R"({"components": [{"fileName": "m.prt"}]})");
    write("m.prt", "#UGC:2 PART");
    xrchandle<KSession> session = KGetSession();
    xrchandle<KWModel> top = work()->RetrieveModel(path("m.asm"), false, {}, {}, {});
    ASSERT_TRUE(top);
    EXPECT_EQ(gstub::SessionModels(), (std::vector<std::string>{"m", "m"}));
    // Two models match the name and the part was loaded first, so simply taking the first match
    // would hand out the wrong one.
    xrchandle<KWModel> erased = session->EraseModelByName("m");
    EXPECT_EQ(erased, top);
    EXPECT_TRUE(gstub::SessionModels().empty());
    erased.release();
    top.release();
}

TEST_F(SessionTest, NoneSwitchesEmptyEachAnswer) {
    write("p.prt", "#UGC:2 PART");
    write("j.xpr", "#UGC:2 INST_PART");
    auto open = [&](const char* f) { return KGetSession()->OpenModelFile(path(f)); };
    struct Case {
        gstub::None what;
        const char* name;
        std::function<bool()> answers;
    };
    // Each case builds its answer from scratch, because a handle kept from before the switch would
    // hide the effect. The strings are the names that NoneName gives, and the none list in a model
    // file uses them too.
    const Case cases[] = {
        {gstub::None::Session, "session", [] { return bool(KGetSession()); }},
        {gstub::None::WorkSession, "workSession",
         [] { return KWSession::cast(KGetSession()) != nullptr; }},
        {gstub::None::Tracker, "tracker",
         [] { return bool(KGetSession()->CreateDependencyTracker()); }},
        {gstub::None::RetrieveOptions, "retrieveOptions",
         [&] { return bool(work()->CreateRetrieveOptions(work(), 0, 0)); }},
        {gstub::None::ModelFile, "modelFile", [&] { return bool(open("p.prt")); }},
        {gstub::None::Retrieval, "retrieval",
         [&] { return bool(KGetSession()->RetrievePart(open("p.prt"), "p")); }},
        {gstub::None::BaseSession, "baseSession", [] { return bool(KGetBaseSession()); }},
        {gstub::None::ImportSettings, "importSettings",
         [] { return bool(KGetBaseSession()->NeutralImportSettings()); }},
        {gstub::None::Translator, "translator", [] { return bool(KGetTranslator()); }},
        {gstub::None::Component, "component",
         [&] { return bool(KGetSession()->RetrieveInstance(open("j.xpr"), "j")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(gstub::NoneName(c.what), c.name);
        EXPECT_TRUE(c.answers());
        gstub::SetNone(c.what);
        EXPECT_TRUE(gstub::IsNone(c.what));
        EXPECT_FALSE(c.answers());
        // Switched back before the next case, which may need this answer: without a session, for
        // instance, the tracker could not be asked for.
        gstub::SetNone(c.what, false);
        EXPECT_TRUE(c.answers());
    }
    // Model files that were opened by the cases are closed by nobody: counted.
    EXPECT_GT(gstub::GetCounters().modelFilesUnclosed, 0);
    // Dropping the last handle of a file without Close takes it off the open count and books it as
    // unclosed.
    EXPECT_EQ(gstub::GetCounters().modelFilesOpen, 0);
}

TEST_F(SessionTest, NoneSwitchesFromAModelFileHoldUntilReset) {
    const std::string file = write("p.prt", "#UGC:2 PART", R"({"none": ["tracker", "modelFile"]})");
    xrchandle<KSession> session = KGetSession();
    EXPECT_TRUE(session->CreateDependencyTracker());
    EXPECT_FALSE(session->OpenModelFile(file)); // the file's own opening is already affected
    EXPECT_FALSE(session->CreateDependencyTracker());
    // Reset does not take what callers hold, so the old session is let go first and the next
    // KGetSession starts afresh.
    session.release();
    gstub::Reset();
    EXPECT_FALSE(gstub::IsNone(gstub::None::Tracker));
    EXPECT_TRUE(KGetSession()->CreateDependencyTracker());
}

TEST_F(SessionTest, FaultsFireOnTheChosenCalls) {
    write("p.prt", "#UGC:2 PART");
    struct Case {
        const char* label;
        gstub::Fault fault;
        std::vector<std::int32_t> outcomes; // per call: -1 none, 0 non-kernel, else the number
    };
    auto kernel = [](std::int32_t number, std::int32_t call) {
        gstub::Fault f;
        f.op = "OpenModelFile";
        f.number = number;
        // Counted from 1, starting when the fault is added: the third-call case fires on its own
        // third call although earlier cases have called OpenModelFile before.
        f.call = call;
        return f;
    };
    gstub::Fault other = kernel(0, 2);
    other.kernel = false;
    const Case cases[] = {
        {"first call", kernel(10023, 1), {10023, -1, -1}},
        {"third call", kernel(10059, 3), {-1, -1, 10059}},
        {"every call", kernel(10069, gstub::kEveryCall), {10069, 10069, 10069}},
        {"non-kernel", other, {-1, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        gstub::ClearFaults();
        gstub::AddFault(c.fault);
        xrchandle<KSession> session = KGetSession();
        for (std::int32_t expected : c.outcomes) {
            EXPECT_EQ(thrownBy([&] { session->OpenModelFile(path("p.prt")); }), expected);
        }
    }
    // The failing calls were logged before they threw.
    EXPECT_EQ(gstub::CountCalls("OpenModelFile"), 12u);
    // Four cases of three calls give the 12 above; of these 1 + 1 + 3 + 1 threw.
    EXPECT_EQ(gstub::GetCounters().faultsRaised, 6);
}

TEST_F(SessionTest, FaultsCanBeLimitedToAClassAndNeedNotBeCounted) {
    write("p.prt", "#UGC:2 PART", R"({"attributes": {"2": [{"name": "P", "value": 1}]}})");
    gstub::Fault f;
    f.op = "Name";
    f.number = 42;
    f.className = "KAttribute"; // KGeneralAttribute is one
    f.call = gstub::kEveryCall;
    gstub::AddFault(f);
    gstub::FailWithToolkitError("HeaderText", false);

    xrchandle<KSession> session = KGetSession();
    xrchandle<KModelFile> mf = session->OpenModelFile(path("p.prt"));
    xrchandle<KWModel> model = session->RetrievePart(mf, "p");
    // The model's Name() passes because a model is no KAttribute; the fault on the same op fires
    // only for the attribute below.
    EXPECT_EQ(thrownBy([&] { model->Name(); }), -1);
    xrchandle<xobject> attribute = model->AttributeList(2)->GetItem(0);
    EXPECT_EQ(thrownBy([&] { KGeneralAttribute::cast(attribute)->Name(); }), 42);

    // Caught by hand and not with thrownBy, so that the error object itself can be looked at. It
    // is not counted, so no release is owed, and liveUncounted shows that it still exists.
    try {
        session->HeaderText(mf);
        ADD_FAILURE() << "HeaderText must throw";
    } catch (xthrowable* e) {
        EXPECT_FALSE(e->isRefCountable());
        EXPECT_EQ(KXKernelError::cast(e), nullptr);
        EXPECT_NE(KXToolkitError::cast(e), nullptr);
        EXPECT_EQ(gstub::GetCounters().liveUncounted, 1);
    }
    mf->Close();
}

TEST_F(SessionTest, FaultsFromAModelFileStartWithItsFirstNaming) {
    // A fault without call fires on the first call only, as NameStatus shows below: 10062, then 0.
    // With call 2 the first RetrieveModel passes, the second fails and the third passes again.
    // other makes an error that is not a kernel error, which thrownBy reports as 0.
    const std::string file = write("a.asm", "#UGC:2 ASSEMBLY", R"({"faults": [
        {"op": "NameStatus", "kernel": 10062},
        {"op": "RetrieveModel", "kernel": 10023, "call": 2},
        {"op": "Entries", "other": true, "refCountable": false, "call": "every"}]})");
    xrchandle<KSession> session = KGetSession();
    xrchandle<KWSession> ws = work();
    EXPECT_EQ(thrownBy([&] { session->NameStatus(file); }), 10062);
    EXPECT_EQ(session->NameStatus(file), 0);
    xrchandle<KDependencyTracker> tracker = session->CreateDependencyTracker();
    EXPECT_TRUE(ws->RetrieveModel(file, false, {}, {}, tracker));
    EXPECT_EQ(thrownBy([&] { ws->RetrieveModel(file, false, {}, {}, tracker); }), 10023);
    EXPECT_TRUE(ws->RetrieveModel(file, false, {}, {}, tracker));
    EXPECT_EQ(thrownBy([&] { tracker->Entries(); }), 0);
    EXPECT_EQ(gstub::GetCounters().faultsRaised, 3);

    tracker.release();
    session.release();
    ws.release();
    gstub::Reset(); // faults end with the session, and start again with a new naming
    EXPECT_EQ(gstub::GetCounters().faultsRaised, 0);
    EXPECT_EQ(thrownBy([&] { KGetSession()->NameStatus(file); }), 10062);
}

TEST_F(SessionTest, ResetDropsTheSessionButNotWhatCallersHold) {
    write("p.prt", "#UGC:2 PART");
    // Held across the Reset below: it is the one live object afterwards and still answers its
    // name, though the new session does not know it.
    xrchandle<KWModel> model = work()->RetrieveModel(path("p.prt"), false, {}, {}, {});
    { xrchandle<KModelFile> forgotten = KGetSession()->OpenModelFile(path("p.prt")); }
    EXPECT_EQ(gstub::GetCounters().modelFilesUnclosed, 1);
    gstub::Reset();
    EXPECT_TRUE(gstub::SessionModels().empty());
    EXPECT_EQ(gstub::GetCounters().liveObjects, 1); // the caller's model
    EXPECT_EQ(gstub::GetCounters().modelFilesUnclosed, 0);
    EXPECT_EQ(model->Name().ToUtf8(), "p");
    EXPECT_FALSE(KGetSession()->HasModel("p", 1));
}

} // namespace
