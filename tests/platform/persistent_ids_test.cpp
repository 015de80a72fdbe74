// The host stand-in's persistent ids: sets of sets by data id, and the
// face-delta extension data that carries a copy of a delta map.
#include "zef/processor_extension_data.h"
#include "zef/zef_api.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using ZEF::EditableDataIdToPersistentIdMap;
using ZEF::PersistentIdSet;
using ZEF::PersistentIdSetSet;
using Delta = ZEF::PersistentIdExtensionData::FaceDeltaDataIdToPersistentIdMapExtensionData;

// Adds the ids one by one, duplicates included, so that a test can show what the set itself does
// with repeats and order.
PersistentIdSet Set(std::initializer_list<std::int32_t> ids) {
    PersistentIdSet set;
    for (std::int32_t id : ids)
        set.Add(id);
    return set;
}

// Builds the outer set in the same way, from whole sets, again passing duplicates on for the
// container to drop.
PersistentIdSetSet Sets(std::initializer_list<PersistentIdSet> sets) {
    PersistentIdSetSet out;
    for (const PersistentIdSet& s : sets)
        out.Add(s);
    return out;
}

TEST(HostPersistentIds, SetsCompareByContentNotByOrderOfAdding) {
    EXPECT_EQ(Set({3, 1, 3}), Set({1, 3}));
    EXPECT_EQ(Set({1, 3}).Count(), 2u);
    EXPECT_NE(Set({1}), Set({1, 2}));
    // Both levels ignore order and repeats: the second {2} is dropped, and the order in which the
    // inner sets were added makes no difference.
    EXPECT_EQ(Sets({Set({2}), Set({1, 3}), Set({2})}), Sets({Set({1, 3}), Set({2})}));
    EXPECT_EQ(Sets({Set({2}), Set({1, 3})}).Count(), 2u);
    // The grouping is part of the value: one set of 1 and 2 is not the same as two sets of one id
    // each, though the ids are equal.
    EXPECT_NE(Sets({Set({1, 2})}), Sets({Set({1}), Set({2})}));
}

TEST(HostPersistentIds, MapEntersByDataIdAndKeepsWhatAnIdHeld) {
    EditableDataIdToPersistentIdMap map;
    EXPECT_TRUE(map.IsEmpty());
    ZEF::Util::CreateSubObjectIdsMap("12", Sets({Set({201, 202})}), map);
    ZEF::Util::CreateSubObjectIdsMap("11", Sets({Set({11})}), map);
    // A second entry under an id that is already there adds its sets to those held instead of
    // replacing them, so 12 ends with {201, 202} and {7}, and the count stays at two ids.
    ZEF::Util::CreateSubObjectIdsMap("12", Sets({Set({7})}), map);
    EXPECT_EQ(map.Count(), 2);
    ASSERT_NE(map.Find("12"), nullptr);
    EXPECT_EQ(*map.Find("12"), Sets({Set({201, 202}), Set({7})}));
    EXPECT_EQ(map.Find("13"), nullptr);
    std::vector<std::string> order;
    for (const auto& entry : map)
        order.push_back(entry.first);
    // Iteration follows the data ids and not the order of entry: 12 was entered first but comes
    // second. Text written from the map therefore does not depend on the order of the calls.
    EXPECT_EQ(order, (std::vector<std::string>{"11", "12"}));
}

TEST(HostPersistentIds, FaceDeltaContentReadsBack) {
    EditableDataIdToPersistentIdMap map;
    ZEF::Util::CreateSubObjectIdsMap("12", Sets({Set({12})}), map);
    // The key contains the colon, percent sign and line break that the format gives a meaning of
    // its own, and the sets include a negative id and an empty set, which must not vanish on the
    // way back.
    ZEF::Util::CreateSubObjectIdsMap("a:b%\nc", Sets({Set({-5, 3}), Set({})}), map);
    const Delta delta(map);
    const ZEF::ExtensionDataContent content = delta.AsExtensionDataContent();
    // The first line announces the number of entries, which lets the reader notice a text that was
    // cut short.
    EXPECT_EQ(content.Data().substr(0, content.Data().find('\n')), "face-delta;entries=2");
    EXPECT_EQ(std::string(delta.TypeId()), "DF592103-ECD0-4312-A2CC-2E527358641E");

    EditableDataIdToPersistentIdMap back;
    ASSERT_TRUE(Delta::FromContent(content, back));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(*back.Find("12"), Sets({Set({12})}));
    EXPECT_EQ(*back.Find("a:b%\nc"), Sets({Set({-5, 3}), Set({})}));

    EditableDataIdToPersistentIdMap none;
    // A map without entries still gives content that the reader accepts, so "nothing changed" can
    // be told apart from a text that is no content.
    ASSERT_TRUE(Delta::FromContent(Delta(none).AsExtensionDataContent(), back));
}

TEST(HostPersistentIds, FaceDeltaRefusesTextsThatAreNoContent) {
    // Apart from the empty text and the foreign header, each text is close to valid, so a reader
    // that skips any one of these checks would accept it.
    const char* texts[] = {
        "",
        "face-delta;entries=x",
        "face-delta;entries=2\n12:{12;}", // fewer entries than announced
        "face-delta;entries=1\n12{12;}",  // no colon
        "face-delta;entries=1\n12:{12}",  // a number without its semicolon
        "face-delta;entries=1\n12:{1;2;", // an open set
        "face-delta;entries=1\n12:{a;}",  // not a number
        "face-delta;entries=1\n%ZZ:{1;}", // a bad escape
        "PhysicalMaterial\nName:x",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // A fresh map for each text keeps anything read from one of them out of the next check.
        EditableDataIdToPersistentIdMap out;
        EXPECT_FALSE(Delta::FromContent(ZEF::ExtensionDataContent(text), out));
    }
}

} // namespace
