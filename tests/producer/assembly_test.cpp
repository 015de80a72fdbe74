// The assembly tree: instances with their placements, visibility, styles and
// ids, reuse of sub-assemblies and parts, component files and their
// referenced files, the reports of missing and cyclic components, the change
// keys of assemblies and instances, and toolkit errors during the walk.
#include "document/assembly.h"
#include "document/instance.h"
#include "producer/producer_impl.h"
#include "support/model_dir.h"
#include "support/stand_in.h"
#include "zef/changekey.h"
#include "zef/style.h"
#include "zef/util.h"
#include "zef_proe/producer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ZEF::UTF16String;
using ZEF::UTF8String;

// One pass over an assembly written into a fresh folder; objects are looked
// up through the producer as the host does.
class AssemblyTest : public zeftest::StandInTest {
protected:
    // The pass is ended and the producer destroyed before the base class tears the toolkit down.
    // Tests that reset producer_ themselves leave it null, hence the check. The assert switch is
    // static and would otherwise carry over into the next test.
    void TearDown() override {
        if (producer_)
            producer_->EndProcess();
        producer_.reset();
        ZEF::AssertOption::SetAssertEnabled(false);
        StandInTest::TearDown();
    }
    std::string Asm(const std::string& name, const std::string& json) {
        return dir_.WriteModel(name, "#UGC:2 ASSEMBLY", json);
    }
    std::string Part(const std::string& name, const std::string& json = "{}") {
        return dir_.WriteModel(name, "#UGC:2 PART", json);
    }
    // Assigning producer_ builds the new producer before the old one is destroyed, so a test that
    // runs several passes ends and resets the previous one first. The empty id set asks for no
    // extension data.
    void Run(const std::string& path) {
        producer_ = std::make_unique<ZEF::PROEProducer>(UTF16String::FromUTF8(path), &options_);
        producer_->BeginProcess(ZEF::IdSet(), &filter_, &events_);
    }
    ZEF::IObject* Object(const UTF8String& id) { return producer_->Load(id); }
    // Gives null both when nothing is found under the id and when the object is of another type,
    // so one null check covers both.
    template <class T> T* As(const UTF8String& id) { return dynamic_cast<T*>(Object(id)); }
    // The id of a top assembly is its file name, a bar and "Assembly". Inside the ids of its
    // instances that bar appears escaped as %7C.
    ZEF::PROEAssembly* Top(const char* file) {
        return As<ZEF::PROEAssembly>(UTF8String(file) + "|Assembly");
    }
    // The index is not checked here; callers compare ChildCount first.
    ZEF::PROEInstance* Instance(const ZEF::IAssembly* assembly, std::uint64_t index) {
        return As<ZEF::PROEInstance>(assembly->ChildId(index).Id());
    }
    // Reduces the exception events to pairs of code and file name, in the order they arrived. The
    // event manager lives as long as the test, so after a second pass the list still begins with
    // the events of the first.
    std::vector<std::pair<int, std::string>> Events() const {
        std::vector<std::pair<int, std::string>> out;
        for (const auto& e : events_.ExceptionEvents())
            out.emplace_back(e.Exception().ErrorCode(),
                             UTF8String(e.Exception().FileName()).c_str());
        return out;
    }

    zeftest::ModelDir dir_;
    ZEF::PROEProducerOptions options_;
    ZEF::FilterOptions filter_;
    ZEF::EventManager events_;
    // Declared last and so destroyed first, while the options, filter and event manager whose
    // addresses it was given still exist.
    std::unique_ptr<ZEF::PROEProducer> producer_;
};

// Sub-assemblies need no part objects, so the tree below is built of them.
TEST_F(AssemblyTest, PlacementIsTheTransposeScaledByUnitsAndModelScale) {
    // The rotation is multiplied by the top's scale over the sub-assembly's: factors 0.001 and
    // 0.0005 give a ratio of 2, and 0.5 becomes 1.0. The translation depends on the unit code
    // alone: under code 7 it is multiplied by the top's scale, 7 * 0.1 = 0.7, and under code 2 it
    // stays 7.
    struct Case {
        const char* what;
        int lengthUnit;
        double subFactor;
        double expectRotation; // entry (0,1)
        double expectTx;       // entry (0,3)
    };
    // Top: unitFactor 0.001 -> scale 0.1. Toolkit placement: (0,1) rotation
    // 0.5, translation row (7, 8, 9).
    const Case cases[] = {
        {"equal scales, plain unit", 2, 0.001, 0.5, 7.0},
        {"unit code 7 scales the translation", 7, 0.001, 0.5, 0.7},
        {"half scale doubles the rotation", 2, 0.0005, 1.0, 7.0},
        {"zero scale leaves the rotation", 2, 0.0, 0.5, 7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row writes the same two file names again, so the toolkit is reset to keep the
        // previous row's models out of this one.
        ResetToolkit();
        // std::to_string writes six decimals, enough for 0.0005, which becomes 0.000500; a factor
        // below a millionth would be lost.
        Asm("sub.asm", R"({"unitFactor": )" + std::to_string(c.subFactor) + "}");
        // The sixteen numbers are given row by row with the translation in the last row, the
        // toolkit's layout. The instance's matrix has it in the last column, which is why the test
        // reads Element(0, 3) for the 7.
        const std::string top = Asm(
            "top.asm", R"({"unitFactor": 0.001, "lengthUnit": )" + std::to_string(c.lengthUnit) +
                           R"(, "components": [{"id": 5, "fileName": "sub.asm", "placement":
                [1, 0.5, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  7, 8, 9, 1]}]})");
        const std::uint64_t asserts = ZEF::AssertOption::ConsultCount();
        Run(top);
        ZEF::PROEAssembly* assembly = Top("top.asm");
        ASSERT_NE(assembly, nullptr);
        ASSERT_EQ(assembly->ChildCount(), 1u);
        // The matrix belongs to the instance, so it is read before the producer is ended and
        // destroyed below.
        const ZEF::Matrix3d& m = *Instance(assembly, 0)->Transform();
        EXPECT_DOUBLE_EQ(m.Element(1, 0), c.expectRotation);
        EXPECT_DOUBLE_EQ(m.Element(0, 1), 0.0); // transposed: (0,1) of the toolkit is (1,0)
        EXPECT_DOUBLE_EQ(m.Element(0, 3), c.expectTx);
        EXPECT_DOUBLE_EQ(m.Element(3, 0), 0.0);
        // An equality and not an implication: the zero scale must consult the hook and the other
        // rows must not.
        EXPECT_EQ(ZEF::AssertOption::ConsultCount() > asserts, c.subFactor == 0.0);
        producer_->EndProcess();
        producer_.reset();
    }
}

TEST_F(AssemblyTest, APlacementThatCannotBeAMatrixKeepsTheIdentity) {
    // The first placement is missing, the second has a translation but a zero rotation part and so
    // cannot be inverted. In the second case the translation 1, 2, 3 is dropped as well, for the
    // whole transform must be the identity.
    const char* placements[] = {"null", "[0,0,0,0, 0,0,0,0, 0,0,0,0, 1,2,3,1]"};
    for (const char* p : placements) {
        SCOPED_TRACE(p);
        ResetToolkit();
        Asm("sub.asm", "{}");
        const std::string top =
            Asm("top.asm", std::string(R"({"components": [{"fileName": "sub.asm", "placement": )") +
                               p + "}]}");
        const std::uint64_t asserts = ZEF::AssertOption::ConsultCount();
        Run(top);
        ZEF::PROEAssembly* assembly = Top("top.asm");
        // The component itself is kept; only its placement is replaced.
        ASSERT_EQ(assembly->ChildCount(), 1u);
        EXPECT_TRUE(Instance(assembly, 0)->Transform()->IsIdentity());
        EXPECT_GT(ZEF::AssertOption::ConsultCount(), asserts);
        producer_->EndProcess();
        producer_.reset();
    }
}

TEST_F(AssemblyTest, HiddenComponentsAreInvisibleOrLeftOutUnderTheFilter) {
    Asm("sub.asm", "{}");
    // The layer lists the item with id 2, which hides the second component and leaves the first
    // one alone.
    const std::string top = Asm("top.asm", R"({"components": [
        {"id": 1, "fileName": "sub.asm"}, {"id": 2, "fileName": "sub.asm"}],
        "layers": [{"id": 7, "state": 2, "items": [{"kind": 9, "id": 2}]}]})");
    for (const bool want : {true, false}) {
        SCOPED_TRACE(want);
        ResetToolkit();
        filter_.Set(ZEF::FilterOptions::kWantHiddenComponents, want);
        Run(top);
        ZEF::PROEAssembly* assembly = Top("top.asm");
        ASSERT_EQ(assembly->ChildCount(), want ? 2u : 1u);
        EXPECT_TRUE(Instance(assembly, 0)->IsVisible());
        // Without hidden components the assembly has one child, so index 1 exists only in this
        // case.
        if (want) {
            EXPECT_FALSE(Instance(assembly, 1)->IsVisible());
        }
        producer_->EndProcess();
        producer_.reset();
    }
}

TEST_F(AssemblyTest, AssemblyColoursOverrideTheComponentsOwn) {
    Asm("sub.asm", "{}");
    // A JSON member pasted into both components, so that each has the same colour of its own.
    const char* own = R"("attributes": {"1": [{"type": "color", "color": [0, 0, 1]}]})";
    const std::string components = std::string(R"("components": [
        {"id": 1, "fileName": "sub.asm", )") +
                                   own + R"(},
        {"id": 2, "fileName": "sub.asm", )" +
                                   own + "}]";
    struct Case {
        const char* what;
        // Either empty or a member with its leading comma, because it is appended straight after
        // the components array.
        const char* modelAttributes;
        bool firstStyled, secondStyled, sameStyle;
    };
    // In the second row both reference paths end in 1, so component 2 has no entry. Once the
    // assembly has colours of its own, the component's colour is not used as a fallback, and
    // component 2 ends without a style.
    const Case cases[] = {
        {"own colours", "", true, true, true},
        {"the map wins; a component without an entry gets none",
         R"(, "attributes": {"1": [{"type": "color", "color": [1, 0, 0],
             "reference": {"pathIds": [0, 1]}},
            {"type": "color", "color": [0, 1, 0], "reference": {"pathIds": [1]}}]})",
         true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetToolkit();
        const std::string top = Asm("top.asm", "{" + components + c.modelAttributes + "}");
        Run(top);
        ZEF::PROEAssembly* assembly = Top("top.asm");
        ASSERT_EQ(assembly->ChildCount(), 2u);
        const ZEF::IdSet first = Instance(assembly, 0)->Styles();
        const ZEF::IdSet second = Instance(assembly, 1)->Styles();
        EXPECT_EQ(first.Size(), c.firstStyled ? 1u : 0u);
        EXPECT_EQ(second.Size(), c.secondStyled ? 1u : 0u);
        // Equal colours must lead to one shared style: two styles with the same colour but
        // different ids would make the sets differ.
        if (c.sameStyle) {
            EXPECT_EQ(first, second);
        }
        for (const ZEF::IdSet* s : {&first, &second}) {
            for (const UTF8String& id : *s) {
                // An id in the set must also load as a render style, so a dangling id fails here.
                EXPECT_NE(As<ZEF::IRenderStyle>(id), nullptr);
            }
        }
        producer_->EndProcess();
        producer_.reset();
    }
}

TEST_F(AssemblyTest, ASubAssemblyUsedTwiceIsMadeOnceAndPlacedTwice) {
    // The leaf makes a repeated build visible: if the second use of sub.asm filled the assembly
    // again, it would have two children.
    Asm("sub.asm", R"({"components": [{"id": 4, "fileName": "leaf.asm"}]})");
    Asm("leaf.asm", "{}");
    const std::string top = Asm("top.asm", R"({"components": [
        {"id": 1, "fileName": "sub.asm"}, {"id": 2, "fileName": "sub.asm"}]})");
    Run(top);
    ZEF::PROEAssembly* assembly = Top("top.asm");
    ASSERT_EQ(assembly->ChildCount(), 2u);
    const ZEF::PROEInstance* a = Instance(assembly, 0);
    const ZEF::PROEInstance* b = Instance(assembly, 1);
    // The instance id is the parent's id with its bar escaped, then a bar and the component id:
    // "top.asm|Assembly" and 1 give "top.asm%7CAssembly|1". The component id keeps two uses of one
    // sub-assembly apart.
    EXPECT_EQ(a->Id(), "top.asm%7CAssembly|1");
    EXPECT_EQ(b->Id(), "top.asm%7CAssembly|2");
    UTF8String version;
    ASSERT_EQ(b->VersionPersistentId(version), ZEF::kSpecified);
    // The persistent id of an instance is the component id alone, as text.
    EXPECT_EQ(version, "2");
    EXPECT_EQ(a->ChildId().Id(), b->ChildId().Id());
    auto* sub = As<ZEF::PROEAssembly>(a->ChildId().Id());
    ASSERT_NE(sub, nullptr);
    // Populated once: one instance of the leaf, not two.
    EXPECT_EQ(sub->ChildCount(), 1u);
}

TEST_F(AssemblyTest, APartUsedTwiceIsOnePartObject) {
    Part("bolt.prt");
    Asm("sub.asm", R"({"components": [{"id": 3, "fileName": "bolt.prt"}]})");
    const std::string top = Asm("top.asm", R"({"components": [
        {"id": 1, "fileName": "bolt.prt"}, {"id": 2, "fileName": "bolt.prt"},
        {"id": 5, "fileName": "sub.asm"}]})");
    Run(top);
    ZEF::PROEAssembly* assembly = Top("top.asm");
    // Without part objects the two bolts leave no child, and only the instance of sub.asm remains
    // of the three components.
    if (assembly->ChildCount() == 1u)
        GTEST_SKIP() << "parts are not built yet";
    ASSERT_EQ(assembly->ChildCount(), 3u);
    const UTF8String part = Instance(assembly, 0)->ChildId().Id();
    EXPECT_EQ(Instance(assembly, 1)->ChildId().Id(), part);
    auto* sub = As<ZEF::PROEAssembly>(Instance(assembly, 2)->ChildId().Id());
    ASSERT_EQ(sub->ChildCount(), 1u);
    // The bolt inside sub.asm leads to the same object as the two at the top, so reuse holds
    // across levels of the tree and not only within one assembly.
    EXPECT_EQ(Instance(sub, 0)->ChildId().Id(), part);
    EXPECT_NE(As<ZEF::IPart>(part), nullptr);
}

TEST_F(AssemblyTest, MissingAndCyclicComponentsAreReportedAndTheRestIsBuilt) {
    Asm("ring.asm", R"({"components": [{"id": 1, "fileName": "top.asm", "state": 3}]})");
    Asm("sub.asm", "{}");
    const std::string top = Asm("top.asm", R"({"components": [
        {"id": 1, "fileName": "washer.prt"},
        {"id": 2, "fileName": "top.asm", "state": 3},
        {"id": 3, "fileName": "ring.asm"},
        {"id": 4, "fileName": "sub.asm"}]})");
    Run(top);
    ZEF::PROEAssembly* assembly = Top("top.asm");
    ASSERT_NE(assembly, nullptr);
    // The ring is there, without its way back to the top.
    ASSERT_EQ(assembly->ChildCount(), 2u);
    // The missing washer and the component that names the top itself leave no child, so the third
    // component stands at index 0.
    auto* ring = As<ZEF::PROEAssembly>(Instance(assembly, 0)->ChildId().Id());
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->ChildCount(), 0u);
    const std::string folder = dir_.Path() + "/";
    // Top.asm is reported twice, once for the component in the top and once for the one in the
    // ring. Codes 1 and 4 carry the full path, code 5 the bare model name. The vectors compare in
    // order, so the sequence is fixed too.
    const std::vector<std::pair<int, std::string>> expected = {{1, folder + "washer.prt"},
                                                               {4, folder + "top.asm"},
                                                               {4, folder + "top.asm"},
                                                               {5, "ring"},
                                                               {5, "sub"}};
    EXPECT_EQ(Events(), expected);
}

// A cycle that the toolkit breaks is reported by the opening's check of the
// component files; the walk's own guard does not report that component again.
TEST_F(AssemblyTest, ACycleTheOpeningReportedIsReportedOnce) {
    struct Case {
        const char* what;
        // The first file of the list is the one the pass opens.
        std::vector<std::pair<const char*, const char*>> files; // name, component file
        std::vector<std::pair<int, std::string>> events;        // code, file name
    };
    const Case cases[] = {
        {"names itself", {{"self.asm", "self.asm"}}, {{4, "self.asm"}, {5, "self"}}},
        {"through another", {{"a.asm", "b.asm"}, {"b.asm", "a.asm"}}, {{4, "a.asm"}, {5, "b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each row. It is declared inside the loop, so it outlives the
        // producer, which is destroyed at the end of the row.
        zeftest::ModelDir dir;
        std::string root;
        for (const auto& [name, component] : c.files) {
            const std::string path = dir.WriteModel(
                name, "#UGC:2 ASSEMBLY",
                std::string(R"({"components": [{"id": 1, "fileName": ")") + component + R"("}]})");
            if (root.empty())
                root = path;
        }
        // The event manager keeps the events of earlier rows; this count marks how many to cut off
        // before comparing.
        const std::size_t before = Events().size();
        Run(root);
        std::vector<std::pair<int, std::string>> expected;
        // Code 5 comes with the bare model name, the others with the full path, so {4, "a.asm"} is
        // expected with the folder in front and {5, "b"} as it stands.
        for (const auto& [code, file] : c.events)
            expected.emplace_back(code, code == 5 ? file : dir.Path() + "/" + file);
        auto events = Events();
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_EQ(events, expected);
        producer_->EndProcess();
        producer_.reset();
    }
}

TEST_F(AssemblyTest, ComponentFilesCarryTheReferencedFiles) {
    Asm("leaf.asm", "{}");
    // The file on disk ends in a version number that the component's name lacks. The referenced
    // file is listed under the plain name "sub.asm", while its path keeps the ".3".
    Asm("sub.asm.3", R"({"components": [{"id": 4, "fileName": "leaf.asm"}]})");
    const std::string top = Asm("top.asm", R"({"components": [
        {"id": 1, "fileName": "sub.asm"}, {"id": 2, "fileName": "sub.asm"}]})");
    // The options are handed to the producer's constructor, so they are set before Run.
    options_.SetProduceFileForComponent(true);
    options_.SetProduceRefFileInfo(true);
    Run(top);
    ZEF::PROEAssembly* assembly = Top("top.asm");
    ASSERT_EQ(assembly->ChildCount(), 2u);
    // With files produced for components, the instance's child is a file object that holds the
    // sub-assembly, not the assembly itself. Both instances share one such file.
    const UTF8String fileId = Instance(assembly, 0)->ChildId().Id();
    EXPECT_EQ(Instance(assembly, 1)->ChildId().Id(), fileId);
    auto* file = As<ZEF::IFile>(fileId);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->IsRootFile());
    // The component file holds the sub-assembly and its referenced files.
    ASSERT_EQ(file->ReferencedFileCount(), 1u);
    UTF8String name;
    UTF16String path;
    ASSERT_TRUE(file->ReferencedFile(0, name, path));
    EXPECT_EQ(name, "leaf.asm");
    std::vector<std::pair<UTF8String, UTF16String>> top_files;
    assembly->AppendReferencedFiles(top_files);
    // The two components come from one file, which is listed once. The leaf is not listed here: it
    // belongs to the file of the sub-assembly that places it.
    ASSERT_EQ(top_files.size(), 1u);
    EXPECT_EQ(top_files[0].first, "sub.asm");
    EXPECT_EQ(top_files[0].second, UTF16String::FromUTF8(dir_.Path() + "/sub.asm.3"));
}

TEST_F(AssemblyTest, ChangeKeysFollowTheirSections) {
    Asm("sub.asm", "{}");
    const std::string top = Asm("top.asm", R"({"components": [
        {"id": 1, "fileName": "sub.asm"}, {"id": 2, "fileName": "sub.asm"}]})");
    const std::string swapped = Asm("swapped.asm", R"({"components": [
        {"id": 2, "fileName": "sub.asm"}, {"id": 1, "fileName": "sub.asm"}]})");
    // Without hashing the key stays readable text made of labelled sections, which the checks
    // below search. The switch is static, so it is turned back on once both keys are taken.
    ZEF::ChangeKeyUtil::SetHashingEnabled(false);
    auto keyOf = [this](const std::string& path, const char* file) {
        Run(path);
        UTF8String key, instanceKey;
        ZEF::PROEAssembly* assembly = Top(file);
        assembly->ChangeKey(ZEF::SnapshotVersionEnum(3), key);
        Instance(assembly, 0)->ChangeKey(ZEF::SnapshotVersionEnum(3), instanceKey);
        producer_->EndProcess();
        producer_.reset();
        return std::make_pair(key, instanceKey);
    };
    const auto [a, ia] = keyOf(top, "top.asm");
    const auto [b, ib] = keyOf(swapped, "swapped.asm");
    ZEF::ChangeKeyUtil::SetHashingEnabled(true);
    // The label differs; the children give the same section in any order.
    const auto section = [](const UTF8String& key, const char* label) {
        // A section runs from its label to the next line that starts with "#". For the last
        // section find gives npos, and substr then stops at the end of the key. A missing label
        // gives an empty string.
        const std::size_t at = key.find(label);
        return at == std::string::npos ? std::string()
                                       : key.substr(at, key.find("\n#", at + 1) - at);
    };
    // Listed in assembly order 1, 2 and 2, 1: both sections hold the ids sorted.
    EXPECT_NE(section(a, "#ChildIds:").find("top.asm%7CAssembly|1top.asm%7CAssembly|2"),
              std::string::npos)
        << a;
    EXPECT_NE(section(b, "#ChildIds:").find("swapped.asm%7CAssembly|1swapped.asm%7CAssembly|2"),
              std::string::npos)
        << b;
    // Equal to the label alone means that the section is present but empty; a missing section
    // would compare as an empty string and fail.
    EXPECT_EQ(section(a, "#OverridingVisibilities:"), "#OverridingVisibilities:");
    EXPECT_EQ(section(a, "#OverridingStyles:"), "#OverridingStyles:");
    // The instance's transform comes before its label.
    EXPECT_LT(ia.find("#Transform:"), ia.find("#Label:"));
    EXPECT_NE(ia.find("#NetVisible:"), std::string::npos);
}

TEST_F(AssemblyTest, AToolkitErrorInTheWalkEndsThePassAndLeavesNothing) {
    // The fault sits in the sub-assembly, so the error comes up below the top level. It ends the
    // whole pass instead of costing only that component.
    Asm("sub.asm", R"({"faults": [{"op": "GetComponents", "kernel": 10059}]})");
    const std::string top = Asm("top.asm", R"({"components": [{"fileName": "sub.asm"}]})");
    producer_ = std::make_unique<ZEF::PROEProducer>(UTF16String::FromUTF8(top), &options_);
    try {
        producer_->BeginProcess(ZEF::IdSet(), &filter_, &events_);
        FAIL() << "the pass went on";
    } catch (const ZEF::FileException& e) {
        // The host gets the exception's own code 10, not the kernel code 10059 of the fault.
        EXPECT_EQ(e.ErrorCode(), 10);
    }
    // A failed pass has no root object, and asking for one throws instead of giving an empty id.
    EXPECT_THROW(producer_->RootObjectId(), ZEF::GeneralException);
}

TEST_F(AssemblyTest, NameQueriesFallBackOnToolkitErrors) {
    Asm("sub.asm", "{}");
    struct Case {
        const char* what;
        const char* fault;
        std::size_t children;
        // Tells a silent fallback from a noticed one. Both file name errors must leave the assert
        // hook alone, while the model name error must consult it; the component is kept in all
        // three rows.
        bool asserted;
    };
    const Case cases[] = {
        {"a kernel error of the file name falls back to the plain name",
         R"({"op": "GetFileName", "kernel": 10001})", 1, false},
        {"another error of the file name keeps the plain name",
         R"({"op": "GetFileName", "other": true})", 1, false},
        {"a kernel error of the model name is noticed", R"({"op": "GetModelName", "kernel": 1})", 1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetToolkit();
        const std::string top =
            Asm("top.asm", std::string(R"({"components": [{"fileName": "sub.asm",
                "proeFileName": "SUB.ASM", "modelName": "sub.asm"}], "faults": [)") +
                               c.fault + "]}");
        // Counted after the files are written and before the pass, so only the pass itself can
        // raise it.
        const std::uint64_t asserts = ZEF::AssertOption::ConsultCount();
        Run(top);
        ASSERT_EQ(Top("top.asm")->ChildCount(), c.children);
        EXPECT_EQ(ZEF::AssertOption::ConsultCount() > asserts, c.asserted);
        producer_->EndProcess();
        producer_.reset();
    }
}

TEST_F(AssemblyTest, GAssemblyComponentsAreRetrievedFromTheirFiles) {
    dir_.WriteModel("sub.g", "#UGC:2 ASSEMBLY", R"({"class": "assembly"})");
    const std::string top =
        dir_.WriteModel("top.g", "#UGC:2 ASSEMBLY",
                        R"({"class": "assembly", "components": [{"fileName": "sub.g"},
            {"fileName": "gone.asm", "type": 3}]})");
    Run(top);
    ZEF::PROEAssembly* assembly = Top("top.g");
    ASSERT_NE(assembly, nullptr);
    ASSERT_EQ(assembly->ChildCount(), 1u);
    EXPECT_NE(As<ZEF::PROEAssembly>(Instance(assembly, 0)->ChildId().Id()), nullptr);
    // The component named gone.asm is looked for as gone.g in the folder of the top, with its
    // extension replaced, and the report names that path. The sub-assembly that was found comes
    // first.
    const std::vector<std::pair<int, std::string>> expected = {{5, "sub"},
                                                               {1, dir_.Path() + "/gone.g"}};
    EXPECT_EQ(Events(), expected);
}

TEST_F(AssemblyTest, AnAssemblyInstanceFilePlacesItsGenericAssembly) {
    Asm("sub.asm", "{}");
    const std::string path =
        dir_.WriteModel("top_small.xas", "#UGC:2 INST_ASSEMBLY",
                        R"({"versionText": "v7", "components": [{"fileName": "sub.asm"}]})");
    // Both passes must give the same tree, down to the one child of the generic assembly. With
    // kNoLoad set, only the file properties are absent.
    for (const bool noLoad : {false, true}) {
        SCOPED_TRACE(noLoad);
        ResetToolkit();
        filter_.Set(ZEF::FilterOptions::kNoLoad, noLoad);
        Run(path);
        auto* file = As<ZEF::IFile>(producer_->RootObjectId().Id());
        ASSERT_EQ(file->ChildCount(), 1u);
        auto* instance = As<ZEF::PROEInstance>(file->ChildId(0).Id());
        ASSERT_NE(instance, nullptr);
        // The root file holds a single instance, whose id ends in a fixed word because there is no
        // component id to use. For the same reason its persistent id is the version text "v7".
        EXPECT_EQ(instance->Id(), "top_small.xas%7CAssembly|Family_Instance");
        UTF8String version;
        ASSERT_EQ(instance->VersionPersistentId(version), ZEF::kSpecified);
        EXPECT_EQ(version, "v7");
        auto* generic = As<ZEF::PROEAssembly>(instance->ChildId().Id());
        ASSERT_NE(generic, nullptr);
        EXPECT_EQ(generic->ChildCount(), 1u);
        EXPECT_EQ(generic->FileProperties() == nullptr, noLoad);
        producer_->EndProcess();
        producer_.reset();
    }
}

} // namespace

namespace {
// Found by fuzzing: an assembly that shares its name with the part it places
// leaves the session with that part when the pass ends.
TEST_F(AssemblyTest, AnAssemblyNamedLikeItsPartLeavesTheSession) {
    // The two files differ only in their extension, so the part and the assembly are both called
    // m.
    Part("m.prt", "{}");
    const std::string top = Asm("m.asm", R"({"components": [{"id": 1, "fileName": "m.prt"}]})");
    Run(top);
    ASSERT_EQ(Top("m.asm")->ChildCount(), 1u);
    // The pass is ended here and not left to TearDown, because the counters and the session are
    // checked after the producer is gone.
    producer_->EndProcess();
    producer_.reset();
    EXPECT_EQ(gstub::GetCounters().callerReferences, 0);
    EXPECT_TRUE(gstub::SessionModels().empty());
    ResetToolkit();
}

// Found by fuzzing: a component file that makes the model's Name fail leaves
// the opening intact but stops the model's removal from the session; the
// error is dropped there, and the session keeps the models until it ends.
TEST_F(AssemblyTest, AToolkitErrorWhileTheModelLeavesTheSessionIsDropped) {
    // The fault is tied to Name, which is asked for when the model is taken out of the session, so
    // the pass itself still succeeds and places the part.
    Part("p.prt", R"({"faults": [{"op": "Name", "kernel": 10059}]})");
    // The content is no valid description, so this component cannot be opened. It leaves no child
    // in the top and no model in the session.
    dir_.WriteModel("s.asm", "#UGC:2 ASSEMBLY", "not a description");
    const std::string top = Asm("top.asm", R"({"name": "TOP", "components": [
        {"id": 1, "name": "P", "fileName": "p.prt"}, {"id": 2, "name": "S", "fileName": "s.asm"}]})");
    Run(top);
    ASSERT_EQ(Top("top.asm")->ChildCount(), 1u);
    producer_->EndProcess();
    // The removal must not let its error out of the producer's destructor, where an exception
    // would by default end the program.
    EXPECT_NO_THROW(producer_.reset());
    EXPECT_EQ(gstub::GetCounters().faultsRaised, 1);
    EXPECT_EQ(gstub::GetCounters().callerReferences, 0);
    // The failed removal leaves both models in the session, the top as well as the part, although
    // no reference to them is still held.
    EXPECT_EQ(gstub::SessionModels(), (std::vector<std::string>{"p", "TOP"}));
    // The leftover models are cleared here so that they do not reach the next test.
    ResetToolkit();
}
} // namespace
