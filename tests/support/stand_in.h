// A test that uses the toolkit stand-in: a fresh toolkit session before, and
// after the test no toolkit object beyond the toolkit's own session objects, no reference
// held and no bad release or attach.
#pragma once

#include "granite/granite.h"
#include "granite/stub.h"

#include <gtest/gtest.h>

namespace zeftest {

class StandInTest : public ::testing::Test {
protected:
    void SetUp() override { ResetToolkit(); }
    void TearDown() override { ExpectNoToolkitLeak(); }

    // A fresh session; the toolkit's own objects behind the entry points
    // (session, base session, translator) are the only live objects.
    static void ResetToolkit() {
        gstub::Reset();
        KGetSession().release();
        KGetBaseSession().release();
        KGetTranslator().release();
        sessionObjects_ = gstub::GetCounters().liveObjects;
        gstub::ClearCallLog();
    }

    static void ExpectNoToolkitLeak() {
        const gstub::Counters c = gstub::GetCounters();
        EXPECT_LE(c.liveObjects, sessionObjects_) << "toolkit objects leaked";
        EXPECT_EQ(c.callerReferences, 0) << "references held after the pass";
        EXPECT_EQ(c.badReleases, 0) << "released twice or too often";
        EXPECT_EQ(c.badAttaches, 0);
        EXPECT_EQ(c.modelFilesUnclosed, 0);
        EXPECT_EQ(c.modelEditorsOpen, 0) << "a model editor was left open";
        EXPECT_EQ(c.modelEditorsUnclosed, 0) << "a model editor was released open";
        EXPECT_TRUE(gstub::SessionModels().empty()) << "a model stayed in the session";
    }

private:
    static inline std::int64_t sessionObjects_ = 0;
};

} // namespace zeftest
