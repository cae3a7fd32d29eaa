// The game's destroyable obstacles reach the strategic object manager's
// tracked objects through the event courier and the library's peers: an
// object handed over is tracked once and gets its direction at once, a
// destroyed one is marked with its attacker, a restored one unmarked, a
// removed one forgotten; the library's geometry reads the game object
// while side 1 keeps no record of it.

#include "BotManagerFixtures.h"

#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/Main/AIEventCourier.h"
#include "AI/Main/LibraryBotPeers.h"
#include "AI/Main/LibraryTrackedGeometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace ai::test {
namespace {

using math::Vec3;

const AIStrategicObjectManager::TrackedObject* entryOf(const AIStrategicObjectManager& manager, IAIObject* object)
{
    for (const auto& entry : manager.getTrackedObjects())
        if (entry.object == object)
            return &entry;
    return nullptr;
}

TEST(TrackedObjects, TheGamesObstaclesAreTrackedMarkedWhenDestroyedAndForgottenWhenRemoved)
{
    BotLevel level;
    LibraryBotPeers library;
    setBotPeers(&library);
    {
        AIStrategicObjectManager manager;
        manager.setTrackedObjectGeometry(&LibraryTrackedGeometry::instance());
        AIEventCourier courier;
        // Two sections 4 m apart (within 2 x 0 + 5 of each other) and a
        // lone one facing +z.
        ScriptedAIObject a, b, lone, unknown;
        a.place(0, 0, 0);
        b.place(4, 0, 0);
        lone.place(100, 0, 0);
        lone.transform.setRow(2, Vec3(0, 0, 1));

        courier.onStrategicObjectChanged(&a);
        courier.onStrategicObjectChanged(&a);
        ASSERT_EQ(manager.getTrackedObjects().size(), 1u);
        // Destroyed by player 7: marked with 7.
        EXPECT_NE(courier.findStrategicObject(&a, 7), nullptr);
        courier.onStrategicObjectChanged(&b);
        courier.onStrategicObjectChanged(&lone);
        ASSERT_EQ(manager.getTrackedObjects().size(), 3u);
        // Tracking more objects keeps the mark; the directions are there at once.
        ASSERT_TRUE(entryOf(manager, &a)->mark);
        EXPECT_EQ(entryOf(manager, &a)->value, 7);
        EXPECT_FLOAT_EQ(entryOf(manager, &a)->direction.x, 1.0f);
        EXPECT_FLOAT_EQ(entryOf(manager, &b)->direction.x, -1.0f);
        EXPECT_FLOAT_EQ(entryOf(manager, &lone)->direction.z, 1.0f);
        Vec3 direction;
        float distance = 0.0f;
        EXPECT_EQ(manager.findNearestTrackedObject(Vec3(3, 0, 0), true, 1, direction, distance), &a);
        EXPECT_FLOAT_EQ(distance, 9.0f);
        EXPECT_FLOAT_EQ(direction.x, 1.0f);

        // An object the game never handed over is neither marked nor tracked.
        EXPECT_EQ(courier.findStrategicObject(&unknown, 3), nullptr);
        EXPECT_EQ(courier.findStrategicObjectByKey(&unknown), nullptr);
        EXPECT_EQ(manager.getTrackedObjects().size(), 3u);

        // Restored: unmarked, no repair site left.
        EXPECT_NE(courier.findStrategicObjectByKey(&a), nullptr);
        EXPECT_EQ(manager.findNearestTrackedObject(Vec3(3, 0, 0), true, 1, direction, distance), nullptr);

        // Its obstacle removed, the object is forgotten (nothing reads it
        // after the game frees it).
        courier.onPathObstacleRemoved(-1, &b);
        EXPECT_EQ(entryOf(manager, &b), nullptr);
        EXPECT_EQ(manager.getTrackedObjects().size(), 2u);

        // A position that is not finite gives no geometry.
        Vec3 position;
        float radius = -1.0f;
        Vec3 forward;
        EXPECT_TRUE(LibraryTrackedGeometry::instance().getGeometry(&lone, position, radius, forward));
        EXPECT_FLOAT_EQ(position.x, 100.0f);
        EXPECT_EQ(radius, 0.0f);
        lone.place(std::numeric_limits<float>::quiet_NaN(), 0, 0);
        EXPECT_FALSE(LibraryTrackedGeometry::instance().getGeometry(&lone, position, radius, forward));
        EXPECT_FALSE(LibraryTrackedGeometry::instance().getGeometry(nullptr, position, radius, forward));
    }
    setBotPeers(&level.peers);
}

} // namespace
} // namespace ai::test
