// What the part records in its scope data while it builds its work features:
// the datums' entity keys and the datum planes, for the annotations.
#include "document/part.h"
#include "pmi/part_scope_data.h"
#include "support/pass_fixture.h"
#include "zef/util.h"

#include <gtest/gtest.h>

namespace {

class PartScope : public zeftest::PassFixture {
protected:
    // Walks the collected ids and returns the first object that is a part, or null when there is
    // none, so the tests check the pointer before using it.
    const ZEF::PROEPart* ThePart() const {
        for (const auto& id : Collector().Ids())
            if (const auto* part = Find<ZEF::PROEPart>(id))
                return part;
        return nullptr;
    }
};

TEST_F(PartScope, DatumsAreRegisteredUnderTheirEntityKeys) {
    // The planes list ends in a null entry. It must be skipped without adding an entity or a
    // plane, which the counts of 3 and 1 below check.
    Begin(R"({"box": {"min": [0, 0, 0], "max": [10, 10, 10]},
              "datums": {"points": [{"id": 3, "point": [1, 2, 3]}],
                         "axes": [{"id": 7, "line": {"start": [0, 0, 0], "end": [0, 0, 1]}}],
                         "planes": [{"id": 9, "csys": {"origin": [0, 0, 0], "zAxis": [0, 0, 1],
                                                       "xAxis": [1, 0, 0]}}, null]}})");
    const ZEF::PROEPart* part = ThePart();
    ASSERT_NE(part, nullptr);
    const ZEF::PROEPartScopeData& scope = *part->ScopeData();
    const ZEF::UTF8String partId = part->Id();
    // Builds the id a datum should have: the part's id, the datum's own number as text, and an
    // empty last segment.
    const auto idOf = [&](const char* local) {
        return ZEF::ObjectIdUtil::ComposeTripleSegmentId(partId, local, ZEF::UTF8String());
    };
    ASSERT_EQ(scope.Entities().size(), 3u);
    for (const auto& [key, local] :
         std::map<std::int32_t, const char*>{{3, "3"}, {7, "7"}, {9, "9"}}) {
        ASSERT_EQ(scope.Entities().count(key), 1u) << key;
        EXPECT_EQ(scope.Entities().at(key).first, idOf(local));
        // The second half of the pair stays empty because the datum is an object of its own, not a
        // piece of a body.
        EXPECT_TRUE(scope.Entities().at(key).second.empty());
        EXPECT_NE(Collector().QueryObject(idOf(local)), nullptr);
    }
    // Only the plane goes into the two plane maps; the point and the axis are found through their
    // entity keys alone.
    ASSERT_EQ(scope.PlanesByKey().size(), 1u);
    EXPECT_EQ(scope.PlanesByKey().at(ZEF::PmiReferenceKey(9, std::vector<std::int32_t>())),
              idOf("9"));
    ASSERT_EQ(scope.PlanesByMatrix().size(), 1u);
    // Only the value is compared, since the map has one entry and its matrix key is not the point
    // here.
    EXPECT_EQ(scope.PlanesByMatrix().begin()->second, idOf("9"));
}

TEST_F(PartScope, AKeyRecordedEarlierKeepsItsFirstEntry) {
    Begin(R"({})");
    const ZEF::PROEPart* part = ThePart();
    ASSERT_NE(part, nullptr);
    ZEF::PROEPartScopeData& scope = *part->ScopeData();
    scope.RegisterEntity(5, "first", "a");
    // The second call uses key 5 again and must change neither half of the pair, so ("first", "a")
    // remains.
    scope.RegisterEntity(5, "second", "b");
    EXPECT_EQ(scope.Entities().at(5),
              std::make_pair(ZEF::UTF8String("first"), ZEF::UTF8String("a")));
}

} // namespace
