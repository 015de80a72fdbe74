// The producer's own ids do not collide: every sample and example model,
// driven as the host drives it, hands over each id once, and the collector
// never sees an id twice.
#include "host_driver/host_driver.h"
#include "support/stand_in.h"
#include "zef/collector.h"
#include "zef/util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

class SampleIds : public zeftest::StandInTest {};

TEST_F(SampleIds, EveryObjectOfEverySampleHasItsOwnId) {
    std::vector<std::string> models;
    for (const char* folder : {ZEF_SAMPLES_DIR, ZEF_SOURCE_DIR "/tests/granite/models"})
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            models.push_back(entry.path().string());
    ASSERT_FALSE(models.empty());
    std::size_t objects = 0, passes = 0;
    for (const auto& model : models) {
        SCOPED_TRACE(model);
        gstub::Reset();
        const std::uint64_t repeated = ZEF::ObjectCollector::RepeatedIds();
        const zefhost::RunResult result = zefhost::Run(model, zefhost::DriverOptions());
        std::set<std::string> ids;
        for (const auto& object : result.objects)
            EXPECT_TRUE(ids.insert(object.id).second) << "repeated id " << object.id;
        EXPECT_TRUE(result.missing.empty());
        objects += result.objects.size();
        // The collector counts every object added under an id it already holds.
        if (!result.error) {
            ++passes;
            EXPECT_EQ(ZEF::ObjectCollector::RepeatedIds(), repeated);
            EXPECT_FALSE(result.objects.empty()); // a finished pass yields its file at least
        }
    }
    EXPECT_GE(objects, passes);
    EXPECT_GT(passes, models.size() / 2); // most models are meant to be read
}

} // namespace
