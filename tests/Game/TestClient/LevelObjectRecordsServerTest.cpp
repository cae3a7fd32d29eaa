// The AI's records of the objects a level places while it loads, on the
// whole server in process with the hooks library: once the co-op layout is
// loaded its vehicles are known to both sides, each record listed in its
// side's grid where the vehicle stands, and a driven vehicle's record goes
// with it in its driver's side's grid.

#include "tests/AI/Support/BotDriver.h"
#include "tests/AI/Support/FlatDistance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace level_object_records {

using ai::test::flatDistance;

// The placed root object of the template; null when the level has none.
world::IObject* placed(const std::string& templateName)
{
    for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
        world::IObject* object = entry.second;
        if (object && !object->isObjectDestroyed() && !object->getParent() && object->getTemplate() &&
            object->getTemplate()->getName() == templateName)
            return object;
    }
    return nullptr;
}

class LevelObjectRecordsServerTest : public ai::test::BotDriverTest {
protected:
    LevelObjectRecordsServerTest() : BotDriverTest("qv_level_object_records") {}

    // Whether the side's grid lists the handle within 5 m of the point.
    static bool listedNear(int side, int handle, const math::Vec3& at)
    {
        return hooks()->sideGridHolds(side, handle, at.x, at.y, at.z, 5.0f) == 1;
    }
};

TEST_F(LevelObjectRecordsServerTest, TheLevelsVehiclesAreKnownToBothSidesWhereTheyStand)
{
    ASSERT_TRUE(startCoopLayout());
    for (const char* name : {"sample_carrier", "sample_boat", "sample_helicopter", "sample_plane"}) {
        SCOPED_TRACE(name);
        world::IObject* vehicle = placed(name);
        ASSERT_NE(vehicle, nullptr);
        ai::IAIObject* record = aiObjectOf(vehicle);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->getTeam(), 0) << "the level places its vehicles without a side";
        for (int side : {1, 2}) {
            const int handle = record->getKnowledgeHandle(side);
            EXPECT_NE(handle, ai::kNoKnowledge) << "side " << side;
            EXPECT_TRUE(listedNear(side, handle, vehicle->getAbsolutePosition())) << "side " << side;
        }
    }
}

TEST_F(LevelObjectRecordsServerTest, ADrivenCarriersRecordGoesWithItInItsDriversSideGrid)
{
    ASSERT_TRUE(startCoopLayout());
    std::string why;
    ai::test::BotDriver* driver = addDriver(why);
    if (!driver && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(driver, nullptr) << why;
    game::PlayerControlObject* carrier = levelCarrier();
    ASSERT_NE(carrier, nullptr);
    ASSERT_TRUE(seatBot(*driver, carrier, 0, why)) << why;
    ai::IAIObject* record = aiObjectOf(carrier);
    ASSERT_NE(record, nullptr);
    const int side = driver->team;
    const int handle = record->getKnowledgeHandle(side);
    ASSERT_NE(handle, ai::kNoKnowledge);
    const math::Vec3 start = carrier->getAbsolutePosition();
    EXPECT_TRUE(listedNear(side, handle, start));

    // Full throttle until the carrier is 20 m from where it stood; the
    // carrier covers that in a few seconds, the limit leaves room for a
    // loaded machine.
    driver->onStep = [&](ai::test::BotDriverStep& step) { step.inputs.values[game::PIThrottle] = 1.0f; };
    ASSERT_TRUE(drive([&] { return flatDistance(carrier->getAbsolutePosition(), start) > 20.0f; }, 60.0));
    driver->onStep = nullptr;

    const math::Vec3 now = carrier->getAbsolutePosition();
    EXPECT_EQ(record->getKnowledgeHandle(side), handle) << "the side keeps its record";
    EXPECT_TRUE(listedNear(side, handle, now)) << "listed where the carrier is now";
    EXPECT_FALSE(listedNear(side, handle, start)) << "no longer listed where it stood";
}

} // namespace level_object_records
