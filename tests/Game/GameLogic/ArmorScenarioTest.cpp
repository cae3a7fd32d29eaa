// The armor runtime behind the server's real damage entry and damage rules:
// softened killing blows, spawn protection, repair, and a wreck's own decay
// that comes back through the entry.

#include "GameLogicTestSupport.h"
#include "RulesTestSupport.h"

#include "Core/SimulationClock.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Objects/GameLogicComp/ArmorGLComp.h"
#include "Game/Objects/GameLogicComp/ArmorTemplate.h"

#include <gtest/gtest.h>

#include <vector>

namespace game::test {
namespace {

using rulestest::RulesObject;
using rulestest::RulesTemplate;

// A vehicle's template class.
constexpr int kScenarioVehicleClass = 50370;

// Tests make their objects with armored() and strike them with hit(), so the damage takes the
// server's own path to the armor. Time is the shared simulation clock, which the tests advance by
// hand.
class ArmorScenarioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::setTick(1000);
        logic = &g.createServerGameLogic();
        logic->setGameStatus(1, 0.0f);
        vehicleTemplate = new RulesTemplate(kScenarioVehicleClass, 9);
    }
    // Objects go first, then the templates their armors were made from. The clock is global, so it
    // goes back to 0 for the next test.
    void TearDown() override
    {
        rulestest::releaseObjects(objects);
        for (ArmorTemplate* t : templates)
            t->release();
        vehicleTemplate->release();
        core::setTick(0);
    }
    // A plain object with a fresh armor of the template's settings; the
    // spawn protection has run out unless asked otherwise.
    ArmorGLComp* armored(ArmorTemplate* t, bool protectedStill = false)
    {
        // The fixture takes over the caller's reference to the template and gives it up in
        // TearDown.
        templates.push_back(t);
        auto* armor = static_cast<ArmorGLComp*>(static_cast<world::IObjectExtension*>(t->createRuntimeComponent()));
        auto* o = new RulesObject(RulesObject::Vehicle, 1, vehicleTemplate);
        objects.push_back(o);
        o->setExtension(world::kExtArmor, static_cast<world::IArmorComponent*>(armor));
        // The object's extension slot holds the armor from here on, so the returned pointer is
        // good only while the object lives.
        armor->release();
        armor->attach(o);
        if (!protectedStill)
            core::advanceTicks(30);
        return armor;
    }
    bool hit(ArmorGLComp* armor, float damage)
    {
        DamageCall call;
        call.object = armor->getObject();
        call.damage = damage;
        return logic->damageObject(call);
    }

    GameLogicEnvironment g;
    ServerGameLogic* logic = nullptr;
    std::vector<RulesObject*> objects;
    std::vector<ArmorTemplate*> templates;
    RulesTemplate* vehicleTemplate = nullptr;
};

TEST_F(ArmorScenarioTest, AKillingBlowThroughTheEntryLeavesAWreck)
{
    ASSERT_NE(g_damageModel, nullptr) << "the damage rules stand behind the entry";
    ArmorGLComp* plain = armored(new ArmorTemplate());
    // From 10 points a full 100 would leave -90. The rules cut the blow so that it ends at -8, or
    // at -9 for the armor that cannot be destroyed.
    hit(plain, 100.0f);
    EXPECT_FLOAT_EQ(plain->getHitPoints(), -8.0f);
    EXPECT_TRUE(plain->isWreck());

    auto* sturdy = new ArmorTemplate();
    sturdy->setCanBeDestroyed(false);
    ArmorGLComp* tough = armored(sturdy);
    hit(tough, 100.0f);
    EXPECT_FLOAT_EQ(tough->getHitPoints(), -9.0f);

    ArmorGLComp* fresh = armored(new ArmorTemplate(), true);
    // These hits land 0 to 29 ticks after the armor was made and take nothing. The one after the
    // loop lands at 30, the first tick that counts, and takes 10 to 9.
    for (int tick = 0; tick < 30; ++tick) {
        hit(fresh, 1.0f);
        core::advanceTicks(1);
    }
    EXPECT_FLOAT_EQ(fresh->getHitPoints(), 10.0f) << "nothing in the first 30 ticks";
    hit(fresh, 1.0f);
    EXPECT_FLOAT_EQ(fresh->getHitPoints(), 9.0f);
}

TEST_F(ArmorScenarioTest, RepairClearsTheHistoryAndAWreckWearsAwayThroughTheEntry)
{
    auto* big = new ArmorTemplate();
    big->setMaxHitPoints(100.0f);
    big->setHitPoints(100.0f);
    ArmorGLComp* armor = armored(big);
    rulestest::RulesPlayer attacker(2, 2);
    DamageCall call;
    call.object = armor->getObject();
    call.damage = 70.0f;
    call.attacker = &attacker;
    logic->damageObject(call);
    EXPECT_FLOAT_EQ(armor->getHitPoints(), 30.0f);
    armor->repair(60.0f);
    EXPECT_FLOAT_EQ(armor->getHitPoints(), 90.0f);
    // The history is dropped although the armor is still 10 short of its 100.
    EXPECT_TRUE(armor->getDamageEntries().empty());

    // A wreck's decay is sent back through the entry each frame.
    auto* quick = new ArmorTemplate();
    quick->setTimeToStayAsWreck(1.0f);
    quick->setTimeToStayAfterDestroyed(100.0f);
    ArmorGLComp* wreck = armored(quick);
    hit(wreck, 12.0f);
    ASSERT_TRUE(wreck->isWreck());
    const float before = wreck->getHitPoints();
    // Clock and update move together by a 30th of a second, so 15 frames cover half of the wreck's
    // 1 second.
    for (int frame = 0; frame < 15; ++frame) {
        core::advanceTicks(1);
        wreck->update(1.0f / 30.0f);
    }
    // Fifteen steps of 0.33 would come to 5 points; the check asks only for a drop.
    EXPECT_LT(wreck->getHitPoints(), before) << "decay of 10 / (1 x 30) per frame";
}

} // namespace
} // namespace game::test
