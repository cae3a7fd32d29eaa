// The bots' world over the library: clocks from the game's timer, records
// through the object-information table, the Unit part's equipment type, and
// components that do not answer.

#include "AI/Interface/IInformationFactory.h"
#include "AI/Main/AI.h"
#include "AI/Main/InformationComponent.h"
#include "AI/Main/LibraryBotWorld.h"
#include "AI/Main/ObjectHandleTable.h"
#include "ScriptedAIObject.h"
#include "ScriptedComponents.h"
#include "ScriptedWorld.h"

#include <gtest/gtest.h>

namespace ai {
namespace {

TEST(LibraryBotWorldTest, ReadsClocksAndRecordsAndAnswersNoneForComponents)
{
    test::ScriptedWorld world;
    AI ai;
    ASSERT_TRUE(ai.init(true, false));
    auto* factory = static_cast<IInformationFactory*>(world.named("IInformationFactory"));
    ASSERT_NE(factory, nullptr);
    world.timer.gameTime = 42.0;
    world.timer.elapsed = 3.5;
    test::ScriptedAIObject object;
    object.place(10.0f, 2.0f, 30.0f);
    object.team = 2;
    object.pose = 3;
    const int handle = factory->createDirectObjectInformation(-1, &object, 0x202u, 15.0f, 42.0, 0.5f);

    LibraryBotWorld bots;
    EXPECT_EQ(bots.getGameTime(), 42.0);
    EXPECT_EQ(bots.getRealTime(), 3.5);
    ASSERT_TRUE(bots.hasRecord(handle));
    EXPECT_EQ(bots.getTypes(handle), 0x202u);
    EXPECT_EQ(bots.getPosition(handle).z, 30.0f);
    EXPECT_EQ(bots.getSide(handle), 2);
    EXPECT_EQ(bots.getSoldierPose(handle), 3);
    int type = 0;
    math::Vec3 velocity;
    EXPECT_FALSE(bots.getEquipmentType(handle, type));
    EXPECT_FALSE(bots.getVelocity(handle, velocity));
    EXPECT_EQ(bots.getItemCount(handle), 0);

    // With a Unit part the record gives its template's equipment type.
    test::ScriptedUnit unit;
    unit.equipment = 3;
    object.unit = &unit;
    ASSERT_TRUE(factory->createComponent(handle, PITUnit, true));
    EXPECT_TRUE(bots.getEquipmentType(handle, type));
    EXPECT_EQ(type, 3);

    EXPECT_FALSE(bots.hasRecord(-1));
    EXPECT_FALSE(bots.hasRecord(handle + 0x10000));
    EXPECT_EQ(bots.getSide(-1), -1);
    EXPECT_EQ(bots.getTypes(-1), 0u);
}

} // namespace
} // namespace ai
