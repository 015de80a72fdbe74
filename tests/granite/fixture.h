// Test fixture for the toolkit stand-in: a fresh session and a scratch
// folder per test, and a check at the end that the test's toolkit objects
// were all released, once each.
#pragma once

#include "granite/granite.h"
#include "granite/stub.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

class GraniteTest : public ::testing::Test {
protected:
    void SetUp() override {
        gstub::Reset();
        gstub::SetCallLogEnabled(true);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps two runs of the same test (two build trees on
        // one machine) out of each other's folder.
        m_dir = std::filesystem::temp_directory_path() /
                (std::string("granite-") + info->test_suite_name() + "-" + info->name() + "-" +
                 std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        // Objects leaked by an earlier test stay alive; count from here.
        m_liveAtStart = gstub::GetCounters().liveObjects;
        m_referencesAtStart = gstub::GetCounters().callerReferences;
    }

    void TearDown() override {
        const gstub::Counters c = gstub::GetCounters();
        if (m_expectBalanced) {
            EXPECT_EQ(c.callerReferences, m_referencesAtStart) << "references left unreleased";
            EXPECT_EQ(c.badReleases, 0);
            EXPECT_EQ(c.badAttaches, 0);
        }
        gstub::Reset();
        EXPECT_EQ(gstub::GetCounters().liveObjects, m_liveAtStart) << "toolkit objects leaked";
        EXPECT_EQ(gstub::GetCounters().liveUncounted, 0);
        std::filesystem::remove_all(m_dir);
    }

    // Writes a model file: the header line(s), a newline, then the JSON.
    std::string write(const std::string& relative, const std::string& header,
                      const std::string& json = "{}") {
        const std::filesystem::path p = m_dir / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << header << "\n" << json << "\n";
        return p.string();
    }
    std::string path(const std::string& relative) const { return (m_dir / relative).string(); }

    bool m_expectBalanced = true;

private:
    std::filesystem::path m_dir;
    std::int64_t m_liveAtStart = 0;
    std::int64_t m_referencesAtStart = 0;
};
