// The bodies of a model's body items, for parts and assemblies: which items
// become bodies (hidden ones, the filter), their ids, names, units, scale
// and face styles, the weldment flag of an assembly's items, what the part
// registers for semantic PMI, toolkit errors, and reading them from threads.
#include "brep/body_data.h"
#include "document/assembly.h"
#include "document/body_builders.h"
#include "document/style.h"
#include "pmi/part_scope_data.h"
#include "support/pass_fixture.h"
#include "zef/pmi3da_extension_data.h"
#include "zef/zef_api.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using ZEF::UTF16String;
using ZEF::UTF8String;

// Weldment() looks up a body's extension data by this id. A body that doesn't answer to exactly
// this id reads as no weldment.
const char* const kWeldmentTypeId = "D98D7568-BECE-4FA7-8436-753192DD086B";

// Yields a bare "attributes" member without enclosing braces or a leading comma, so the caller
// splices it into an item after a comma. For "INSERT" and 50, the text is INSERT and the target is
// item 50 of kind 5. The text goes in unescaped, so a quote or backslash in it would break the
// JSON, and the number has to be the id of the item it is spliced into.
std::string NameAttribute(const char* text, int item) {
    return std::string(R"("attributes": {"4": [{"type": "name", "text": ")") + text +
           R"(", "target": {"kind": 5, "item": )" + std::to_string(item) + "}}]}";
}

class ItemBodies : public zeftest::PassFixture {
protected:
    // The item bodies among the children of the part (or of the assembly), by
    // version persistent id, in child order.
    std::vector<std::pair<std::string, GrBodyData*>> ItemBodiesOf(bool assembly = false) const {
        std::vector<std::pair<std::string, GrBodyData*>> out;
        const auto* file = dynamic_cast<const ZEF::IFile*>(Load(producer_->RootObjectId().Id()));
        if (!file || file->ChildCount() == 0)
            return out;
        // Only the file's first child is looked at, as the part or assembly. If it isn't of the
        // kind asked for, the cast gives null, the loop below doesn't run and the result is empty.
        const ZEF::IObject* owner = Load(file->ChildId(0).Id());
        std::vector<UTF8String> ids;
        if (assembly) {
            const auto* a = dynamic_cast<const ZEF::IAssembly*>(owner);
            for (std::uint64_t i = 0; a && i < a->ChildCount(); ++i)
                ids.push_back(a->ChildId(i).Id());
        } else {
            const auto* p = dynamic_cast<const ZEF::PROEPart*>(owner);
            for (std::uint64_t i = 0; p && i < p->ChildCount(); ++i)
                ids.push_back(p->ChildId(i).Id());
        }
        for (const UTF8String& id : ids) {
            auto* body = dynamic_cast<GrBodyData*>(Load(id));
            UTF8String version;
            // Children that are no bodies fail the cast. The part's own solid is a body too, but
            // carries the version id "Solid" instead of an item number, so it is dropped here.
            if (body && body->VersionPersistentId(version) == ZEF::kSpecified && version != "Solid")
                out.emplace_back(version, body);
        }
        return out;
    }
    // Both conditions have to hold, so false covers a body without this data as well as one whose
    // data is some other text.
    static bool Weldment(const GrBodyData& body) {
        ZEF::ExtensionDataContent content;
        return body.ExtensionDataByTypeId(kWeldmentTypeId, content) == ZEF::kSpecified &&
               content.Data() == "weldment=1";
    }
};

// Items 5 (hidden, on a layer of state 2) and 6 (shown), one without a
// body and an empty item, beside the part's own solid.
const char* const kItems = R"({"solidBody": 1,
    "bodies": [{"id": 1, "flag": true}, {"id": 2}, {"id": 3}],
    "bodyItems": [{"id": 5, "body": 2}, null, {"id": 7}, {"id": 6, "body": 3}],
    "layers": [{"id": 9, "state": 2, "items": [{"kind": 5, "id": 5}]}]})";

// Every row reads the same kItems. Item 7, which has no body, and the null entry may appear in no
// row, not even where hidden items are wanted.
TEST_F(ItemBodies, HiddenItemsFollowTheFilter) {
    struct Case {
        const char* name;
        bool filter;
        bool wantItems;
        bool wantHidden;
        std::vector<std::pair<std::string, bool>> bodies; // number, visible
    };
    const Case cases[] = {
        {"no filter: every item, the hidden one invisible",
         false,
         true,
         true,
         {{"5", false}, {"6", true}}},
        {"hidden item bodies wanted", true, true, true, {{"5", false}, {"6", true}}},
        {"hidden item bodies not wanted", true, true, false, {{"6", true}}},
        {"no item bodies", true, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetToolkit();
        ZEF::FilterOptions filter;
        filter.Set(ZEF::FilterOptions::kWantItemBodies, c.wantItems);
        filter.Set(ZEF::FilterOptions::kWantHiddenItemBodies, c.wantHidden);
        // The first row passes null instead of the filter, so the two options set above have no
        // effect in it.
        ASSERT_TRUE(Begin(kItems, c.filter ? &filter : nullptr));
        std::vector<std::pair<std::string, bool>> got;
        // The number is the item's id, not the body's: item 5 refers to body 2 and still has to
        // come out as "5".
        for (const auto& [number, body] : ItemBodiesOf()) {
            got.emplace_back(number, body->IsVisible());
            // The id is built from the part's id and the item number, with an empty third segment.
            // That ties each body to its owner.
            EXPECT_EQ(body->Id(), ZEF::ObjectIdUtil::ComposeTripleSegmentId(Part()->Id(), number,
                                                                            UTF8String()));
            EXPECT_EQ(body->SourceGeometryType(), GrBodyData::kSourceGeometry);
            int lumps = 0;
            EXPECT_EQ(body->LumpCount(lumps), ZEF::kDataSuccess);
            EXPECT_EQ(lumps, 1);
            EXPECT_FALSE(Weldment(*body)) << "a part's items are no weldment's";
        }
        // Comparing vectors checks the order too: 5 has to come before 6, as in the model's item
        // list.
        EXPECT_EQ(got, c.bodies);
        // The solid comes first, the item bodies after it.
        ASSERT_NE(Body(), nullptr);
        // ItemBodiesOf() tells the solid apart by this same string. With another value the solid
        // would be counted among the item bodies.
        UTF8String version;
        Body()->VersionPersistentId(version);
        EXPECT_EQ(version, "Solid");
        End();
    }
}

TEST_F(ItemBodies, NamesUnitsAndScale) {
    struct Case {
        const char* name;
        std::string json;
        std::string bodyName; // empty: the part's name
        bool scaled;
    };
    const Case cases[] = {
        {"named item, millimetres",
         R"({"lengthUnit": 2, "unitFactor": 0.001, "bodies": [{"id": 2}],
             "bodyItems": [{"id": 50, "body": 2, )" +
             NameAttribute("INSERT", 50) + "}]}",
         "INSERT", false},
        {"no name: the part's, other units scaled",
         R"({"lengthUnit": 7, "unitFactor": 0.0254, "bodies": [{"id": 2}],
             "bodyItems": [{"id": 50, "body": 2}]})",
         "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetToolkit();
        ASSERT_TRUE(Begin(c.json));
        const auto bodies = ItemBodiesOf();
        ASSERT_EQ(bodies.size(), 1u);
        const GrBodyData& body = *bodies[0].second;
        // A row with an empty bodyName compares with the part's own name, so it holds whatever
        // name the fixture gives the part.
        EXPECT_EQ(body.Name(),
                  c.bodyName.empty() ? Part()->Name() : UTF16String::FromUTF8(c.bodyName));
        // The part's length unit is the yardstick for the body's length and display units, so the
        // test needn't know which unit the JSON numbers 2 and 7 stand for.
        ZEF::UnitTypeEnum part = ZEF::UnitTypeEnum(0), unit = part, display = part, angle = part;
        Part()->LengthUnit(part);
        body.LengthUnit(unit);
        body.DisplayLengthUnit(display);
        body.DisplayAngleUnit(angle);
        EXPECT_EQ(unit, part);
        EXPECT_EQ(display, part);
        EXPECT_EQ(angle, ZEF::UnitTypeEnum(0));
        const ZEF::Matrix3d* transform = body.Transform();
        // Without scaling there has to be no transform at all; an identity matrix would fail. With
        // a unit factor of 0.0254 the diagonal is 0.0254 * 100 = 2.54.
        ASSERT_EQ(transform != nullptr, c.scaled);
        if (transform) {
            EXPECT_DOUBLE_EQ(transform->Element(0, 0), 2.54);
            EXPECT_DOUBLE_EQ(transform->Element(2, 2), 2.54);
        }
        End();
    }
}

TEST_F(ItemBodies, FacesCarryTheirColoursAsStyles) {
    const std::string red = R"("attributes": {"1": [{"type": "color", "color": [1, 0, 0]}]})";
    // Two item bodies whose faces share one colour, one whose faces have none.
    ASSERT_TRUE(Begin(R"({"bodies": [
        {"id": 2, "flag": true, "faces": [{"id": 3, )" +
                      red + R"(}, {"id": 4, )" + red + R"(}]},
        {"id": 3, "flag": true, "faces": [{"id": 5, )" +
                      red + R"(}]},
        {"id": 4, "flag": true, "faces": [{"id": 6}]}],
        "bodyItems": [{"id": 20, "body": 2}, {"id": 21, "body": 3}, {"id": 22, "body": 4}]})"));
    const auto bodies = ItemBodiesOf();
    ASSERT_EQ(bodies.size(), 3u);
    std::vector<std::string> styles;
    // Stops before the third body, which has no map to walk. Body 20 gives styles[0] and styles[1]
    // for its two faces, body 21 gives styles[2], so the comparisons below cover sharing within a
    // body and across bodies.
    for (int i = 0; i < 2; ++i) {
        const ZEF::SubEntityToStylesMap* map = bodies[i].second->StylesMap();
        ASSERT_NE(map, nullptr);
        for (std::int64_t s = 0; s < map->SubEntityCount(); ++s) {
            const ZEF::IdSet set = map->Styles(map->SubEntityId(s));
            // An assertion, because the next line dereferences the first element.
            ASSERT_EQ(set.Size(), 1u);
            styles.push_back(*set.begin());
        }
    }
    ASSERT_EQ(styles.size(), 3u);
    EXPECT_EQ(styles[0], styles[1]);
    EXPECT_EQ(styles[0], styles[2]);
    EXPECT_NE(Find<ZEF::PROEStyle>(styles[0]), nullptr);
    EXPECT_EQ(Pass().StyleIds().Size(), 1u) << "one style object for the three faces";
    EXPECT_EQ(bodies[2].second->StylesMap(), nullptr) << "no colours, no map";
}

TEST_F(ItemBodies, AnAssemblysItemsAreWeldmentsByTheirOwnerType) {
    // Owner types 1053 to 1058 are a weldment's; an item without an owner
    // entry is none.
    const std::map<std::string, bool> expected = {{"1", false}, {"2", true},  {"3", true},
                                                  {"4", true},  {"5", false}, {"6", false}};
    // The types probe both ends of the range: 1052 just below, 1053 and 1058 on the limits, 1055
    // inside, 1059 just above. All six items refer to the one body 9, so only the item id keeps
    // their bodies apart.
    ASSERT_TRUE(Begin(R"({"bodies": [{"id": 9}],
        "bodyItems": [{"id": 1, "body": 9, "ownerType": 1052}, {"id": 2, "body": 9, "ownerType": 1053},
                      {"id": 3, "body": 9, "ownerType": 1055}, {"id": 4, "body": 9, "ownerType": 1058},
                      {"id": 5, "body": 9, "ownerType": 1059}, {"id": 6, "body": 9}]})",
                      nullptr, ZEF::IdSet(), "#UGC:2 ASSEMBLY", ".asm"));
    std::map<std::string, bool> got;
    for (const auto& [number, body] : ItemBodiesOf(true)) {
        got[number] = Weldment(*body);
        EXPECT_EQ(body->SourceGeometryType(), GrBodyData::kSourceGeometry);
    }
    // Comparing whole maps also catches an item body that is absent or surplus.
    EXPECT_EQ(got, expected);
    EXPECT_EQ(EventsWithCode(ZEF::FileException::kNothingProduced), 0u);
}

TEST_F(ItemBodies, TheResultTellsWhetherTheModelHasABodyItemList) {
    struct Case {
        const char* json;
        bool result;
        std::size_t ids;
    };
    // The result is about the list, not about what came of it: an empty list gives true with no
    // ids, while a model without the member gives false.
    const Case cases[] = {
        {"{}", false, 0},
        {R"({"bodyItems": []})", true, 0},
        {R"({"bodies": [{"id": 2}], "bodyItems": [{"id": 5, "body": 2}]})", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ResetToolkit();
        ZEF::FilterOptions filter;
        filter.Set(ZEF::FilterOptions::kWantItemBodies, false); // the pass builds none itself
        ASSERT_TRUE(Begin(c.json, &filter));
        ZEF::PROEComponentModelRecord record = ZEF::PROEUtil::MakeComponentModelRecord(Model());
        // The input is given the address of the record, so the record is destroyed only after
        // BuildBodies() has run.
        const ZEF::PROEUtil::BodyInputRecord input = ZEF::PROEUtil::MakeHandleIdNameRecord(
            Model(), &record, "owner", UTF16String::FromUTF8("OWNER"), 0, 0);
        // One id is there beforehand, so a call that cleared or overwrote the vector would show.
        // The last row has to end with 1 + 1 = 2 ids.
        std::vector<UTF8String> ids = {"kept"};
        EXPECT_EQ(ZEF::PROEUtil::BuildBodies(input, ids, xrchandle<KAssembly>()), c.result);
        ASSERT_EQ(ids.size(), 1 + c.ids);
        EXPECT_EQ(ids[0], "kept") << "ids are appended";
        if (c.ids) {
            EXPECT_NE(Find<GrBodyData>(ids[1]), nullptr) << "the body is in the collector";
        }
        ZEF::PROEUtil::DestroyComponentModelRecord(record);
        End();
    }
}

TEST_F(ItemBodies, SemanticPmiRegistersTheItemBodysFaces) {
    const UTF8String semantic =
        ZEF::PMI3DAExtensionData::SemanticExtensionData::kExtensionDataTypeId;
    for (bool wanted : {false, true}) {
        SCOPED_TRACE(wanted ? "semantic PMI wanted" : "not wanted");
        ResetToolkit();
        ZEF::IdSet typeIds;
        if (wanted)
            typeIds.AddWithUniquenessCheck(semantic);
        // The same filter serves both rounds, so the requested type id alone decides whether faces
        // are registered.
        const ZEF::FilterOptions filter; // wants PMI
        ASSERT_TRUE(Begin(R"({"bodies": [{"id": 2, "flag": true, "faces": [{"id": 8}]}],
                              "bodyItems": [{"id": 50, "body": 2}]})",
                          &filter, typeIds));
        const auto bodies = ItemBodiesOf();
        ASSERT_EQ(bodies.size(), 1u);
        const auto& recorded = Part()->ScopeData()->Entities();
        if (!wanted) {
            EXPECT_TRUE(recorded.empty());
            continue;
        }
        // The key is the face's id, 8. The entry pairs the id of the body built for item 50 with
        // the face's sub-entity id.
        ASSERT_EQ(recorded.count(8), 1u);
        EXPECT_EQ(recorded.at(8).first, bodies[0].second->Id());
        EXPECT_EQ(recorded.at(8).second,
                  ZEF::StringUtil::ComposeSubEntId("8", "ZEF_FACE_FROM_PROE"));
        End();
    }
}

// A toolkit error while the items are read ends the pass with every handle
// and every object released (the fixture checks the toolkit, the sanitizer
// the heap).
TEST_F(ItemBodies, ToolkitErrorsEndThePassWithNothingLeft) {
    // Each entry makes one toolkit call fail. GetOwnerType is listed twice, once with a kernel
    // code and once with "other", to cover both kinds of error.
    const char* const faults[] = {
        R"({"op": "ModelBodyItemList", "kernel": 10004})",
        R"({"op": "GetItem", "class": "KList", "kernel": 10004})",
        R"({"op": "GetId", "class": "KBodyItem", "kernel": 10004})",
        R"({"op": "GetBody", "kernel": 10004})",
        R"({"op": "AttributeList", "class": "KBodyItem", "kernel": 10004})",
        R"({"op": "FindItemOwner", "kernel": 10004})",
        R"({"op": "GetOwnerType", "kernel": 10004})",
        R"({"op": "GetOwnerType", "other": true})",
    };
    for (const char* fault : faults) {
        SCOPED_TRACE(fault);
        ResetToolkit();
        // The model has to lead the pass to every call listed above: an item with a body, a
        // coloured face, and an owner type in an assembly. If a fault were never reached, the pass
        // could succeed and the check on Begin() would fail.
        const std::string json = std::string(R"({"bodies": [{"id": 2, "flag": true,
                "faces": [{"id": 3, "attributes": {"1": [{"type": "color", "color": [1, 0, 0]}]}}]}],
            "bodyItems": [{"id": 60, "body": 2, "ownerType": 1055}],
            "faults": [)") + fault +
                                 "]}";
        EXPECT_FALSE(Begin(json, nullptr, ZEF::IdSet(), "#UGC:2 ASSEMBLY", ".asm"));
        End();
    }
}

TEST_F(ItemBodies, SeveralThreadsReadTheItemBodies) {
    ASSERT_TRUE(Begin(R"({"bodies": [
        {"id": 2, "flag": true, "faces": [{"id": 3, "loops": [[30]]}],
         "edges": [{"id": 30, "faces": [3, 3]}]},
        {"id": 4, "faces": [{"id": 5}]}],
        "bodyItems": [{"id": 20, "body": 2}, {"id": 21, "body": 4}]})"));
    const auto bodies = ItemBodiesOf();
    ASSERT_EQ(bodies.size(), 2u);
    constexpr int kThreads = 6;
    // Sized before the threads start, with two slots for each. Thread t writes only keys[2t] and
    // keys[2t + 1], so no lock is needed.
    std::vector<std::string> keys(kThreads * 2);
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            // Holds the threads until all have been started, so that their reads overlap.
            while (!go.load())
                std::this_thread::yield();
            for (int round = 0; round < 10; ++round) {
                for (int b = 0; b < 2; ++b) {
                    // Odd threads begin with the other body: thread 1 reads body 1 into keys[3],
                    // then body 0 into keys[2]. Both bodies are thus read at the same time, and
                    // the slot still follows the body, not the order.
                    GrBodyData* body = bodies[(t + b) % 2].second;
                    int lumps = 0;
                    body->LumpCount(lumps);
                    ZEF::ILumpData* lump = nullptr;
                    body->Lump(0, lump);
                    UTF8String key;
                    body->ChangeKey(ZEF::kSnapshotVersionCurrent, key);
                    keys[t * 2 + (t + b) % 2] = key;
                }
            }
        });
    }
    go = true;
    // The keys may be read only after every thread is joined.
    for (std::thread& thread : threads)
        thread.join();
    // Thread 0's keys are the reference: even slots belong to item 20's body, odd ones to item
    // 21's.
    for (int t = 1; t < kThreads; ++t) {
        EXPECT_EQ(keys[t * 2], keys[0]);
        EXPECT_EQ(keys[t * 2 + 1], keys[1]);
    }
    // Without this, a key that is the same for every body, or left empty, would pass the
    // comparisons above.
    EXPECT_NE(keys[0], keys[1]);
}

} // namespace
