// The file object: ids, the component file, loading from a probe record,
// "nothing produced", the change key, and toolkit errors while the file is
// built.
#include "document/file.h"
#include "producer/probe.h"
#include "producer/producer_impl.h"
#include "support/keys.h"
#include "support/model_dir.h"
#include "support/stand_in.h"
#include "zef/util.h"
#include "zef_proe/producer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ZEF::PROEFile;
using ZEF::UTF16String;
using ZEF::UTF8String;

class Named : public ZEF::IComponent {
public:
    explicit Named(const char* id) : id_(id) {}
    UTF8String Id() const override { return id_; }
    UTF16String Name() const override { return u"part"; }

private:
    const char* id_;
};

// A pass on a part file is running, so that files reach the producer's
// collector, events and style ids.
class FileTest : public zeftest::StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        part_ = dir_.WriteModel("Bracket.prt.3", "#UGC:2 PART 1 (Release 4.0)",
                                R"({"name": "BRACKET", "lengthUnit": 2})");
        producer_ = std::make_unique<ZEF::PROEProducer>(UTF16String::FromUTF8(part_), &options_);
    }
    void TearDown() override {
        if (producer_)
            producer_->EndProcess();
        producer_.reset();
        StandInTest::TearDown();
    }
    void Begin(const ZEF::FilterOptions* filter = nullptr) {
        producer_->BeginProcess(ZEF::IdSet(), filter, &events_);
    }
    // A record holding the file's model, as the opening leaves it.
    std::unique_ptr<ZEF::PROEFileProbeRecord> Record(std::uint32_t kind) {
        auto record = std::make_unique<ZEF::PROEFileProbeRecord>(UTF16String::FromUTF8(part_));
        xrchandle<KWSession> work = xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
        record->model = work->RetrieveModel(part_, false, {}, {}, {});
        record->kind = kind;
        record->versionText = " Pro/ENGINEER (Release 4.0)";
        return record;
    }
    std::size_t NothingProducedEvents() const {
        std::size_t n = 0;
        for (const auto& e : events_.ExceptionEvents())
            n += e.Exception().ErrorCode() == ZEF::FileException::kNothingProduced;
        return n;
    }

    zeftest::ModelDir dir_;
    std::string part_;
    ZEF::PROEProducerOptions options_;
    ZEF::EventManager events_;
    std::unique_ptr<ZEF::PROEProducer> producer_;
};

TEST_F(FileTest, RootIdDropsOnlyAVersionNumber) {
    struct Case {
        const char16_t* path;
        const char* id;
    };
    const Case cases[] = {
        {u"/m/bracket.prt.12", "bracket.prt"},      {u"/m/bracket.prt", "bracket.prt"},
        {u"/m/bracket.prt.012", "bracket.prt.012"}, {u"c:\\m\\top.asm.3", "top.asm"},
        {u"plate.neu.bak", "plate.neu.bak"},        {u"noext", "noext"},
    };
    for (const auto& c : cases) {
        const PROEFile file{UTF16String(c.path)};
        EXPECT_EQ(file.Id(), c.id) << UTF8String(UTF16String(c.path));
        EXPECT_TRUE(file.IsRootFile());
    }
}

TEST_F(FileTest, ComponentFileHoldsItsComponentAndNoStyles) {
    Begin();
    ZEF::IdSet* styles = ZEF::PROEProducerImpl::Current()->StyleIds();
    styles->AddWithUniquenessCheck("style-1");
    const UTF16String path = UTF16String::FromUTF8(part_);
    const Named component("bolt.prt|Part");

    const PROEFile timed(&component, path, false);
    const PROEFile untimed(&component, path, true);
    EXPECT_EQ(timed.Id(), "BOLT.PRT%7CPART|PROE_FILE"); // the component id is one segment
    EXPECT_FALSE(timed.IsRootFile());
    ASSERT_EQ(timed.ChildCount(), 1u);
    EXPECT_EQ(timed.ChildId(0).Id(), "bolt.prt|Part");
    ZEF::Time time;
    EXPECT_EQ(timed.ModificationTime(time), ZEF::kSpecified);
    EXPECT_EQ(untimed.ModificationTime(time), ZEF::kNotSpecified);
    EXPECT_TRUE(timed.StyleSet().IsEmpty());
    EXPECT_EQ(timed.ReferencedFileCount(), 0u);

    const Named unnamed("");
    EXPECT_EQ(PROEFile(&unnamed, path, true).Id(), "");

    // The root file lists every style id of the pass.
    const PROEFile root(path);
    EXPECT_TRUE(root.StyleSet().Contains("style-1"));
    EXPECT_EQ(root.FileProperties(), nullptr);

    const std::uint64_t consulted = ZEF::AssertOption::ConsultCount();
    try {
        timed.ChildId(1);
        ADD_FAILURE() << "no exception for an index out of range";
    } catch (const ZEF::GeneralException& e) {
        EXPECT_STREQ(e.what(), "PROEFile: Invalid index for child");
    }
    EXPECT_EQ(ZEF::AssertOption::ConsultCount(), consulted + 1);
}

TEST_F(FileTest, LoadTakesTheLabelAndUnitAndBuildsThePart) {
    struct Case {
        bool noLoad;
        ZEF::IsValueSpecifiedEnum unitSpecified;
    };
    for (const Case c : {Case{false, ZEF::kSpecified}, Case{true, ZEF::kNotSpecified}}) {
        SCOPED_TRACE(c.noLoad);
        ZEF::FilterOptions filter;
        filter.Set(ZEF::FilterOptions::kNoLoad, c.noLoad);
        Begin(&filter);
        const std::size_t before = NothingProducedEvents();
        auto record = Record(ZEF::PROEUtil::kFileKindPart);
        KWModel* model = record->model.get();
        const std::int32_t references = gstub::RefCount(model);

        PROEFile file(UTF16String::FromUTF8(part_));
        file.Load(*record);
        EXPECT_EQ(file.Name(), u"Bracket");
        EXPECT_EQ(file.Kind(), ZEF::PROEUtil::kFileKindPart);
        ZEF::UnitTypeEnum unit = ZEF::kUnitUnknown;
        EXPECT_EQ(file.DisplayLengthUnit(unit), c.unitSpecified);
        if (c.unitSpecified == ZEF::kSpecified) {
            EXPECT_EQ(unit, 13); // length unit code 2
            // The file keeps a counted model of its own; the record keeps its.
            EXPECT_EQ(record->model.get(), model);
        }
        // The file holds the model, and so does its part twice (itself and
        // its record of hidden items).
        EXPECT_EQ(gstub::RefCount(model), references + 3);
        ASSERT_EQ(file.ChildCount(), 1u);
        const auto* part = dynamic_cast<const ZEF::IPart*>(
            ZEF::PROEProducerImpl::Current()->Load(file.ChildId(0).Id()));
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->Name(), u"Bracket");
        // Unpopulated without loading; populated, an empty part says so.
        EXPECT_EQ(part->FileProperties() != nullptr, !c.noLoad);
        EXPECT_EQ(NothingProducedEvents(), before + (c.noLoad ? 0 : 1));
        producer_->EndProcess();
    }
}

TEST_F(FileTest, InstanceRouteReleasesWhatItWasGiven) {
    Begin();
    auto record = Record(ZEF::PROEUtil::kFileKindInstance);
    const std::size_t before = NothingProducedEvents();
    KWModel* model = record->model.get();
    const std::int32_t references = gstub::RefCount(model);
    PROEFile file(UTF16String::FromUTF8(part_));
    file.Load(*record);
    // Without a component the model is placed as a generic assembly, which
    // has nothing below it; the file holds its instance.
    ASSERT_EQ(file.ChildCount(), 1u);
    EXPECT_NE(file.ChildId(0).Id().find("Family_Instance"), std::string::npos);
    EXPECT_EQ(file.Name(), u""); // the instance route gives no label
    EXPECT_EQ(NothingProducedEvents(), before + 1);
    // The file holds one counted model, the placed assembly two (its own and
    // its hidden-item record's); the handles given were released.
    EXPECT_EQ(gstub::RefCount(model), references + 3);
}

TEST_F(FileTest, ToolkitErrorWhileBuildingPassesOutAndLeavesNothingHeld) {
    Begin();
    const std::size_t objects = ZEF::PROEProducerImpl::Current()->Collector()->Count();
    auto record = Record(ZEF::PROEUtil::kFileKindPart);
    gstub::FailWithKernelError("LengthUnitCode", 10059);
    auto file = std::make_unique<PROEFile>(UTF16String::FromUTF8(part_));
    bool thrown = false;
    try {
        file->Load(*record);
    } catch (xthrowable* error) {
        const xrchandle<xthrowable> held = xrchandle<xthrowable>::adopt(error);
        thrown = KXKernelError::cast(error) && KXKernelError::cast(error)->ErrorNumber() == 10059;
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(ZEF::PROEProducerImpl::Current()->Collector()->Count(), objects);
    // Destroying the half-loaded file and the record releases every handle
    // (checked after the test).
    file.reset();
}

TEST_F(FileTest, ChangeKeySections) {
    const zeftest::UnhashedKeys unhashed;
    Begin();
    auto record = Record(ZEF::PROEUtil::kFileKindPart);
    PROEFile file(UTF16String::FromUTF8(part_));
    file.Load(*record);
    UTF8String key;
    EXPECT_EQ(file.ChangeKey(ZEF::kSnapshotVersion2, key), ZEF::kSpecified);
    EXPECT_EQ(zeftest::Labels(key),
              "Label,StyleSet,TextureSet,GroupSet,LODSet,LayerSet,LengthUnit,DisplayAngleUnit,"
              "DisplayLengthUnit,FileProps,ChildCount,ChildIds,DisplayLengthUnit,ExtensionData");
    EXPECT_EQ(zeftest::Section(key, "Label"), " bracket");
    EXPECT_EQ(zeftest::Section(key, "FileProps"), "");
    EXPECT_EQ(zeftest::Section(key, "ChildCount"), " 1");
    EXPECT_NE(key.find("\n#DisplayLengthUnit: 13\n#ExtensionData:"), std::string::npos);

    // A component file's children count and give their ids.
    const Named component("bolt.prt|Part");
    const PROEFile component_file(&component, UTF16String::FromUTF8(part_), true);
    key.clear();
    component_file.ChangeKey(ZEF::kSnapshotVersion1, key);
    EXPECT_EQ(zeftest::Section(key, "ChildIds"), "bolt.prt|Part");
    EXPECT_EQ(zeftest::Section(key, "ChildCount"), " 1");
    EXPECT_NE(key.find("\n#DisplayLengthUnit: ~"), std::string::npos);
    EXPECT_FALSE(zeftest::Section(key, "LayerSet"));
}

TEST_F(FileTest, HashedKeyIsASha1Text) {
    Begin();
    PROEFile file(UTF16String::FromUTF8(part_));
    UTF8String key;
    file.ChangeKey(ZEF::kSnapshotVersion2, key);
    ASSERT_EQ(key.size(), 40u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
}

} // namespace
