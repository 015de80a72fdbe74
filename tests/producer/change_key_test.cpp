// The shared change-key sections, read before hashing, over small host
// objects: snapshot versions, absent and present sections, sorted id sets,
// file properties and the extension-data section.
#include "document/file_properties.h"
#include "producer/change_key.h"
#include "producer/producer_impl.h"
#include "support/keys.h"
#include "support/model_dir.h"
#include "support/stand_in.h"
#include "zef/changekey.h"
#include "zef_proe/producer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using ZEF::IdSet;
using ZEF::UTF16String;
using ZEF::UTF8String;
using zeftest::Labels;
using zeftest::Section;

// Nothing is sorted or dropped here, so a set can reach the key code with its ids out of order or
// repeated. The sorting tests depend on that.
IdSet Ids(const std::vector<const char*>& ids) {
    IdSet set;
    for (const char* id : ids)
        set.AddWithoutUniquenessCheck(id);
    return set;
}

// A component whose sets, name and file properties a test can change directly. What it does not
// override keeps the interface's default, which is how the tests see sections for unspecified
// values.
class Component : public ZEF::IComponent {
public:
    UTF8String Id() const override { return "c"; }
    UTF16String Name() const override { return name; }
    IdSet StyleSet() const override { return styles; }
    IdSet LayerSet() const override { return layers; }
    IdSet ComponentStyles() const override { return componentStyles; }
    const ZEF::FileProperties* FileProperties() const override { return properties; }
    ZEF::IsValueSpecifiedEnum LengthUnit(ZEF::UnitTypeEnum& u) const override {
        // A bare number is enough, because the key writes the unit as its number: the LengthUnit
        // section reads " 13".
        u = static_cast<ZEF::UnitTypeEnum>(13);
        return ZEF::kSpecified;
    }

    // The folder and the mixed case are there for the label: snapshot version 1 gives "
    // Bracket.PRT" and later ones " bracket.prt", without the folder in either.
    UTF16String name = u"Sub/Bracket.PRT";
    IdSet styles, layers, componentStyles;
    const ZEF::FileProperties* properties = nullptr;
};

// One object serves both the geometry sections and the sub-entity styles section. The transform
// and the styles map start out null, so a test can look at the key without them first and then add
// them.
class Geometry : public ZEF::IWorkFeature, public ZEF::ISubEntityStyles {
public:
    UTF8String Id() const override { return "g"; }
    UTF16String Name() const override { return u"A_1"; }
    const ZEF::Matrix3d* Transform() const override { return transform.get(); }
    bool IsVisible() const override { return false; }
    IdSet Styles() const override { return styles; }
    void Position(double& x, double& y, double& z) const override {
        x = 1.5;
        y = -2;
        z = 0.25;
    }
    const ZEF::SubEntityToStylesMap* StylesMap() const override { return map.get(); }

    std::unique_ptr<ZEF::Matrix3d> transform;
    std::unique_ptr<ZEF::SubEntityToStylesMap> map;
    IdSet styles;
};

class Described : public ZEF::PROEFileProperties {
public:
    explicit Described(const UTF16String& text)
        : PROEFileProperties(" Wildfire 4.0 by PTC (M220)"), text_(text) {}
    // The description is reported as specified even when the text is empty, so it takes part in
    // the key in either case.
    ZEF::IsValueSpecifiedEnum Description(UTF16String& value) const override {
        value = text_;
        return ZEF::kSpecified;
    }

private:
    UTF16String text_;
};

// The key starts empty because the append functions add to the string they are given and do not
// replace it.
std::string Key(const ZEF::IComponent& c, ZEF::SnapshotVersionEnum v = ZEF::kSnapshotVersion2) {
    UTF8String key;
    ZEF::PROEChangeKey::AppendComponent(&c, key, v);
    return key;
}

class ChangeKeySections : public zeftest::StandInTest {
protected:
    // Keys stay readable text while this member lives. Section and Labels search that text and
    // could find nothing in a hash.
    zeftest::UnhashedKeys unhashed_;
};

struct VersionCase {
    int version;
    const char* label;
    bool layerSet;
    const char* originalSystem;
};

TEST_F(ChangeKeySections, SnapshotVersionsSelectTheLabelLayersAndOriginalSystem) {
    // Versions 1 and 2 cut the version text before "by"; version 3 cuts only the bracketed part.
    // The number 0 is not one of the three versions and is treated like the newest.
    const VersionCase cases[] = {
        {1, " Bracket.PRT", false, " Wildfire 4.0"},
        {2, " bracket.prt", true, " Wildfire 4.0"},
        {3, " bracket.prt", true, " Wildfire 4.0 by PTC"},
        {0, " bracket.prt", true, " Wildfire 4.0 by PTC"},
    };
    const Described properties(u"");
    Component c;
    c.layers = Ids({"L2", "L1"});
    c.properties = &properties;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.version);
        const std::string key = Key(c, static_cast<ZEF::SnapshotVersionEnum>(k.version));
        EXPECT_EQ(Section(key, "Label"), k.label);
        // Version 1 has no LayerSet label at all, which is not the same as a label with an empty
        // value, so presence is checked before the content. The layers were added as L2, L1 and
        // come out sorted.
        EXPECT_EQ(Section(key, "LayerSet").has_value(), k.layerSet);
        if (k.layerSet) {
            EXPECT_EQ(Section(key, "LayerSet"), "L1L2");
        }
        EXPECT_EQ(Section(key, "OriginalSystem"), k.originalSystem);
    }
    // The whole order of the component sections.
    EXPECT_EQ(Labels(Key(c)),
              "Label,LengthUnit,DisplayAngleUnit,DisplayLengthUnit,StyleSet,TextureSet,GroupSet,"
              "LODSet,LayerSet,ComponentStyles,ComponentFileProperties,Title,Author,Organization,"
              "OriginalSystem,PartNumber,Revision,Preprocessor,CreationDate,MassUnit,TimeUnit,"
              "CustomProperties");
    EXPECT_EQ(Section(Key(c), "LengthUnit"), " 13");
    // A tilde stands for a value that the object does not specify, which keeps it apart from any
    // real number.
    EXPECT_EQ(Section(Key(c), "DisplayAngleUnit"), " ~");
}

TEST_F(ChangeKeySections, AbsentPartsLeaveOutTheirLabelsOrOnlyTheirValues) {
    // No matrix: no "Transform" label at all; a matrix: the section.
    Geometry g;
    UTF8String key;
    ZEF::PROEChangeKey::AppendWorkFeaturePosition(&g, key, ZEF::kSnapshotVersion2);
    EXPECT_EQ(Labels(key), "Label,LengthUnit,DisplayAngleUnit,DisplayLengthUnit,AngularTolerance,"
                           "LinearTolerance,ParamTolerance,IsVisible,IsNetVisible,Styles,"
                           "WorkFeaturePosition");
    // The tolerances and the net visibility come from the interface's defaults here. They are
    // still written, so these sections are present in the key of an object that says nothing about
    // them.
    EXPECT_EQ(Section(key, "AngularTolerance"), " -1");
    EXPECT_EQ(Section(key, "IsNetVisible"), " 0");
    EXPECT_EQ(Section(key, "WorkFeaturePosition"), " 1.5 -2 0.25");
    g.transform = std::make_unique<ZEF::Matrix3d>();
    // The string has to be emptied between the checks, since otherwise the sections of the
    // previous call would still be found in it.
    key.clear();
    ZEF::PROEChangeKey::AppendGeometry(&g, key, ZEF::kSnapshotVersion2);
    EXPECT_TRUE(Section(key, "Transform"));

    // No styles map: no label; an empty map: the label alone; entries in order.
    key.clear();
    ZEF::PROEChangeKey::AppendSubEntityStyles(&g, key, ZEF::kSnapshotVersion2);
    EXPECT_EQ(key, "");
    g.map = std::make_unique<ZEF::SubEntityToStylesMap>();
    ZEF::PROEChangeKey::AppendSubEntityStyles(&g, key, ZEF::kSnapshotVersion2);
    // The three states must give three different texts: nothing without a map, the bare label for
    // an empty map, and the label with its entries otherwise. An object that gains an empty map
    // thereby changes its key.
    EXPECT_EQ(key, "\n#SubEntityStyles:");
    g.map->Add("f|2", Ids({"s"}));
    key.clear();
    ZEF::PROEChangeKey::AppendSubEntityStyles(&g, key, ZEF::kSnapshotVersion2);
    EXPECT_EQ(Section(key, "SubEntityStyles"), " f|2 {s;}");

    // A component without file properties keeps the label with nothing after it.
    const Component c;
    // No file properties differs from unspecified ones: here the key ends at the label, whereas
    // properties that say nothing would still add their own sections after it.
    const std::string k = Key(c);
    EXPECT_EQ(k.substr(k.size() - std::string("\n#ComponentFileProperties:").size()),
              "\n#ComponentFileProperties:");

    // Null objects add nothing.
    key.clear();
    ZEF::PROEChangeKey::AppendLabel(nullptr, key, ZEF::kSnapshotVersion2);
    ZEF::PROEChangeKey::AppendComponent(nullptr, key, ZEF::kSnapshotVersion2);
    ZEF::PROEChangeKey::AppendGeometry(nullptr, key, ZEF::kSnapshotVersion2);
    ZEF::PROEChangeKey::AppendTransform(nullptr, key, ZEF::kSnapshotVersion2);
    EXPECT_EQ(key, "");
}

TEST_F(ChangeKeySections, IdsInAnyOrderAndRepeatedGiveOneKey) {
    const std::vector<std::vector<const char*>> orders = {
        {"b|2", "a|1", "c"}, {"c", "b|2", "a|1"}, {"a|1", "a|1", "c", "b|2", "c"}};
    std::vector<std::string> keys;
    for (const auto& order : orders) {
        Component c;
        // The same ids go into three sections at once, so comparing whole keys checks the sorting
        // of each. The third order also repeats "a|1" and "c", which must not show.
        c.styles = c.layers = c.componentStyles = Ids(order);
        keys.push_back(Key(c));
    }
    EXPECT_EQ(Section(keys[0], "StyleSet"), "a|1b|2c");
    EXPECT_EQ(keys[1], keys[0]);
    EXPECT_EQ(keys[2], keys[0]);

    // The geometry's own styles are appended as the object lists them.
    Geometry g;
    g.styles = Ids({"b", "a"});
    UTF8String key;
    ZEF::PROEChangeKey::AppendGeometry(&g, key, ZEF::kSnapshotVersion2);
    // Unlike the sets of a component, these styles are neither sorted nor reduced, so the same
    // styles listed in another order give another key.
    EXPECT_EQ(Section(key, "Styles"), " {b;a;}");

    const std::set<UTF8String> sorted = {"z", "m"};
    // The "x" shows that the ids are added behind what the string already holds. They are joined
    // without a separator, in the order of the set.
    key = "x";
    ZEF::PROEChangeKey::ConcatenateIds(key, sorted);
    EXPECT_EQ(key, "xmz");
}

TEST_F(ChangeKeySections, DescriptionCountsAndPropertyNamesDoNot) {
    zeftest::ModelDir dir;
    const auto read = [&](const char* file, const char* parameters) {
        const std::string path = dir.WriteModel(
            file, "#UGC:2 PART", std::string(R"({"attributes": {"2": )") + parameters + "}}");
        xrchandle<KWSession> work = xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
        xrchandle<KWModel> model = work->RetrieveModel(path, false, {}, {}, {});
        auto properties = std::make_unique<ZEF::PROEFileProperties>(UTF8String());
        // The properties are initialised while the model is still in the session. The model is
        // then erased, so that the three models read here do not stay loaded side by side, and the
        // key is made last.
        properties->Initialize(model);
        KGetSession()->EraseModelByName(model->Name()).release();
        UTF8String key;
        ZEF::PROEChangeKey::AppendFileProperties(properties.get(), key, ZEF::kSnapshotVersion2);
        return key;
    };
    const std::string original = read("a.prt", R"([{"name": "MAT", "value": "steel"}])");
    const std::string renamed = read("b.prt", R"([{"name": "MATERIAL", "value": "steel"}])");
    const std::string changed = read("c.prt", R"([{"name": "MAT", "value": "brass"}])");
    // Only the value of the property is written, not its name. Renaming MAT to MATERIAL therefore
    // leaves the key alone, while changing steel to brass does not.
    EXPECT_EQ(Section(original, "CustomProperties"), " steel");
    EXPECT_EQ(renamed, original);
    EXPECT_NE(changed, original);

    // The description has no label, yet changes the key: it follows the organisation.
    const Described one(u"first"), two(u"second");
    UTF8String a, b;
    ZEF::PROEChangeKey::AppendFileProperties(&one, a, ZEF::kSnapshotVersion2);
    ZEF::PROEChangeKey::AppendFileProperties(&two, b, ZEF::kSnapshotVersion2);
    EXPECT_EQ(Labels(a).find("Description"), std::string::npos);
    // The tilde is the unspecified organisation and the word after it is the description, which
    // has no label of its own and so reads as part of this section.
    EXPECT_EQ(Section(a, "Organization"), " ~ first");
    // Hashing is switched on only for these two keys, to show that the difference in the
    // description survives it. It is switched off again below because Section needs plain text.
    ZEF::ChangeKeyUtil::SetHashingEnabled(true);
    ZEF::ChangeKeyUtil::ToSHA1(a);
    ZEF::ChangeKeyUtil::ToSHA1(b);
    EXPECT_NE(a, b);

    // File properties of another producer have no version text to cut.
    const ZEF::FileProperties foreign;
    UTF8String key;
    ZEF::ChangeKeyUtil::SetHashingEnabled(false);
    ZEF::PROEChangeKey::AppendFileProperties(&foreign, key, ZEF::kSnapshotVersion2);
    EXPECT_EQ(Section(key, "OriginalSystem"), " ~");
}

// Properties that cannot all be had.
class Gappy : public ZEF::FileProperties {
public:
    std::uint64_t CustomPropertyCount() const override { return 3; }
    bool CustomPropertyAt(std::uint64_t index, ZEF::CustomProperty& p) const override {
        // The count promises three properties but index 1 fails. The expected " 0 2" shows that
        // the loop goes on to index 2 and that the failed one leaves no gap or mark.
        if (index == 1)
            return false;
        p.SetProperty(u"N", static_cast<int>(index));
        return true;
    }
};

TEST_F(ChangeKeySections, APropertyThatCannotBeHadAddsNothing) {
    const Gappy gappy;
    UTF8String key;
    ZEF::PROEChangeKey::AppendFileProperties(&gappy, key, ZEF::kSnapshotVersion2);
    EXPECT_EQ(Section(key, "CustomProperties"), " 0 2");
}

class ExtensionObject : public ZEF::IObject {
public:
    UTF8String Id() const override { return "e"; }
    UTF16String Name() const override { return u""; }
    ZEF::IsValueSpecifiedEnum ExtensionDataChangeKeyByTypeId(const UTF8String& typeId,
                                                             ZEF::SnapshotVersionEnum,
                                                             UTF8String& key) const override {
        // Only one type id is answered, so a request for any other shows what the section does
        // with unspecified data.
        if (typeId != "wanted")
            return ZEF::kNotSpecified;
        key = "data";
        return ZEF::kSpecified;
    }
};

TEST_F(ChangeKeySections, ExtensionDataFollowsTheRunningProducersRequest) {
    zeftest::ModelDir dir;
    const UTF16String part = UTF16String::FromUTF8(dir.WriteModel("p.prt", "#UGC:2 PART", "{}"));
    const ExtensionObject object;
    {
        // The producer lives in a block of its own, so it is destroyed before the second half of
        // the test looks at the state without one.
        ZEF::PROEProducerOptions options;
        ZEF::PROEProducer producer(part, &options);
        ZEF::EventManager events;
        producer.BeginProcess(Ids({"other", "wanted"}), nullptr, &events);
        UTF8String key;
        ZEF::PROEChangeKey::AppendExtensionData(&object, key, ZEF::kSnapshotVersion2);
        // Both requested ids are tried, but "other" has no data and leaves neither its id nor a
        // mark. For "wanted" the type id is followed by the key text of its data.
        EXPECT_EQ(key, "\n#ExtensionData: wanted data");
        producer.EndProcess();
    }
    // With no producer running (its destruction cleared the accessor) nothing
    // was requested.
    ASSERT_EQ(ZEF::PROEProducerImpl::Current(), nullptr);
    // The same object has the same data as before, but the bare label shows that the ids come from
    // the running producer's request and not from the object.
    UTF8String key;
    ZEF::PROEChangeKey::AppendExtensionData(&object, key, ZEF::kSnapshotVersion2);
    EXPECT_EQ(key, "\n#ExtensionData:");
}

class Assembly : public ZEF::IAssembly {
public:
    explicit Assembly(std::vector<const char*> ids) : ids_(std::move(ids)) {}
    UTF8String Id() const override { return "a"; }
    UTF16String Name() const override { return u"a"; }
    std::uint64_t ChildCount() const override { return ids_.size(); }
    // The child exists just for this call and serves only to have its id read. An index beyond the
    // list is not checked, so callers have to stay below ChildCount.
    ZEF::AssemblyChildId ChildId(std::uint64_t i) const override {
        const Named child(ids_[i]);
        return ZEF::AssemblyChildId::Create(&child);
    }

private:
    struct Named : ZEF::IObject {
        explicit Named(const char* id) : id_(id) {}
        UTF8String Id() const override { return id_; }
        UTF16String Name() const override { return u""; }
        // The text is not owned. The tests pass string literals, which outlive every child made
        // from them.
        const char* id_;
    };
    std::vector<const char*> ids_;
};

TEST_F(ChangeKeySections, ChildIdsAreSortedAndUnique) {
    // Each assembly is a temporary that lives until its own AppendChildIds call is over, so the
    // results are compared afterwards as plain strings. The first lists its children in reverse
    // and the second repeats one; both must give "i|1i|2".
    UTF8String a, b;
    ZEF::PROEChangeKey::AppendChildIds(
        a, std::make_unique<Assembly>(std::vector<const char*>{"i|2", "i|1"}).get());
    ZEF::PROEChangeKey::AppendChildIds(
        b, std::make_unique<Assembly>(std::vector<const char*>{"i|1", "i|2", "i|1"}).get());
    EXPECT_EQ(a, "i|1i|2");
    EXPECT_EQ(b, a);
}

} // namespace
