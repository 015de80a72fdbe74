// The exported options and the custom attribute set.
#include "zef_proe/producer.h"

#include <gtest/gtest.h>

namespace {

using ZEF::PROECustomAttributeSet;
using ZEF::PROEProducerOptions;

// The first object is const, so the defaults are read from options that nothing has changed. The
// setters then run on a second object, each with the opposite of its default, so a setter that did
// nothing would fail.
TEST(ProducerOptions, FreshOptionsHaveTheirDefaults) {
    const PROEProducerOptions options;
    EXPECT_TRUE(options.WantLayer());
    EXPECT_FALSE(options.ProduceFileForComponent());
    EXPECT_FALSE(options.ProduceRefFileInfo());
    // Fatal on purpose: the next line dereferences the pointer.
    ASSERT_NE(options.CustomAttributeSet(), nullptr);
    EXPECT_TRUE(options.CustomAttributeSet()->IsEmpty());

    PROEProducerOptions changed;
    changed.SetWantLayer(false);
    changed.SetProduceFileForComponent(true);
    changed.SetProduceRefFileInfo(true);
    EXPECT_FALSE(changed.WantLayer());
    EXPECT_TRUE(changed.ProduceFileForComponent());
    EXPECT_TRUE(changed.ProduceRefFileInfo());
}

TEST(CustomAttributeSet, AddDeleteFindAreExact) {
    PROECustomAttributeSet set;
    set.Add("MATERIAL");
    set.Add("MATERIAL");
    // Names are held once: the second "MATERIAL" leaves the size at 1, and a single Delete
    // therefore empties the set below.
    EXPECT_EQ(set.Size(), 1u);
    EXPECT_TRUE(set.Find("MATERIAL"));
    EXPECT_FALSE(set.Find("material"));
    set.Delete("ABSENT");
    EXPECT_EQ(set.Size(), 1u);
    set.Delete("MATERIAL");
    EXPECT_TRUE(set.IsEmpty());
}

TEST(CustomAttributeSet, CloneReplacesAndIgnoresNullAndItself) {
    PROECustomAttributeSet set;
    set.Add("A");
    set.Clone(nullptr);
    // Cloning a set onto itself must not clear it before reading it, or "A" would be lost.
    set.Clone(&set);
    EXPECT_EQ(set.Size(), 1u);
    EXPECT_TRUE(set.Find("A"));

    PROECustomAttributeSet other;
    other.Add("B");
    other.Add("C");
    set.Clone(&other);
    EXPECT_EQ(set.Size(), 2u);
    EXPECT_FALSE(set.Find("A")); // replaced, not merged
    EXPECT_TRUE(set.Find("B"));
    EXPECT_TRUE(set.Find("C"));
}

TEST(CustomAttributeSet, ProducerTakesACopyOfTheGivenSet) {
    PROEProducerOptions options;
    ZEF::PROEProducer producer(u"/nonexistent/a.prt", &options);
    PROECustomAttributeSet given;
    given.Add("DENSITY");
    producer.SetCustomAttributeSet(&given);
    // Both edits come after the hand-over and must not reach the options. They still show the set
    // as it was then, with "DENSITY" and without "LATER".
    given.Add("LATER");
    given.Delete("DENSITY");
    EXPECT_TRUE(options.CustomAttributeSet()->Find("DENSITY"));
    EXPECT_FALSE(options.CustomAttributeSet()->Find("LATER"));
}

TEST(CustomAttributeSet, ProducerWithoutOptionsAcceptsASet) {
    ZEF::PROEProducer producer(u"/nonexistent/a.prt", nullptr);
    PROECustomAttributeSet given;
    given.Add("X");
    producer.SetCustomAttributeSet(&given); // default options are owned by the producer
    // Getting this far without a crash is the result; there are no options here to read the set
    // back from.
    SUCCEED();
}

} // namespace
