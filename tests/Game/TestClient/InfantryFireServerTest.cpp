// Infantry fire on the whole server in process with the hooks library, on
// the co-op layout and its navigation mesh: a soldier bot's fire behaviour
// takes its knife at once for an enemy soldier 2 m away that it can walk to
// on the mesh, though its rifle is the stronger weapon, and its rifle for
// one 5 m away; and the objective the behaviour counts its targets against
// is the area its side's strategic AI keeps for the bot.

#include "tests/AI/Support/BotDriver.h"

#include <gtest/gtest.h>

#include <sstream>

namespace infantry_fire_server {

class InfantryFireServerTest : public ai::test::BotDriverTest {
protected:
    InfantryFireServerTest() : BotDriverTest("qv_infantry_fire") {}
};

// The sample kits carry no knife: the pistol every kit carries is given an
// AI template of a close-combat weapon, weaker against soldiers than the
// rifle, before the bot spawns (as a mod's knife would have its own). The
// bot stands in the open east of the shed; one enemy soldier 2 m from it,
// another 5 m. For the near one the knife is chosen at once (the rifle
// scores higher, so only the reach on the mesh picks the knife); for the
// far one the rifle.
TEST_F(InfantryFireServerTest, AKnifeIsChosenAtOnceForAnEnemySoldierTwoMetresAwayOnTheMesh)
{
    ASSERT_TRUE(startCoopLayout());
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    const std::string made = console("weaponTemplate.create test_knife\n"
                                     "weaponTemplate.maxRange 2\n"
                                     "weaponTemplate.weaponType CloseCombat\n"
                                     "weaponTemplate.weaponActivate PIWeaponSelect1\n"
                                     "weaponTemplate.weaponFire PIFire\n"
                                     "weaponTemplate.setStrength Infantry 0.05\n"
                                     "ObjectTemplate.active sample_pistol\n"
                                     "ObjectTemplate.aiTemplate test_knife");
    ASSERT_EQ(made.find("Unauthorised"), std::string::npos) << made;
    ASSERT_EQ(made.find("Unknown"), std::string::npos) << made;

    std::string why;
    const math::Vec3 spot(30.0f, 1.0f, 0.0f);
    world::IPlayer* bot = spawnSideBot(2, spot, why, true);
    if (!bot && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(bot, nullptr) << why;
    world::IPlayer* nearEnemy = spawnSideBot(1, spot + math::Vec3(2.0f, 0.0f, 0.0f), why, false);
    ASSERT_NE(nearEnemy, nullptr) << why;
    world::IPlayer* farEnemy = spawnSideBot(1, spot + math::Vec3(0.0f, 0.0f, 5.0f), why, false);
    ASSERT_NE(farEnemy, nullptr) << why;

    world::IObject* own = bot->getDefaultVehicle();
    world::IObject* nearSoldier = nearEnemy->getDefaultVehicle();
    world::IObject* farSoldier = farEnemy->getDefaultVehicle();
    ASSERT_TRUE(own && nearSoldier && farSoldier);
    const int nearHandle = aiObjectOf(nearSoldier)->getKnowledge(2, false);
    const int farHandle = aiObjectOf(farSoldier)->getKnowledge(2, false);
    ASSERT_GE(nearHandle, 0);
    ASSERT_GE(farHandle, 0);
    // A few frames for the soldiers to stand and the AI to place them on
    // its maps.
    const double settled = core::getGameTime() + 0.3;
    run([&] { return core::getGameTime() >= settled; }, 30.0);
    ASSERT_TRUE(nearEnemy->isAlive() && farEnemy->isAlive());

    const float nearDistance = (nearSoldier->getAbsolutePosition() - own->getAbsolutePosition()).length();
    const float farDistance = (farSoldier->getAbsolutePosition() - own->getAbsolutePosition()).length();
    std::ostringstream where;
    where << "near " << nearDistance << " m, far " << farDistance << " m";
    ASSERT_LT(nearDistance, 2.5f) << where.str();
    ASSERT_GT(farDistance, 4.0f) << where.str();
    int knife = -1;
    const int nearChoice = h->botFireWeaponChoice(bot->getIndex(), nearHandle, nearDistance, &knife);
    ASSERT_GE(knife, 0) << "the bot's armament holds no close-combat weapon";
    EXPECT_EQ(nearChoice, knife) << where.str();
    int again = -1;
    const int farChoice = h->botFireWeaponChoice(bot->getIndex(), farHandle, farDistance, &again);
    EXPECT_GE(farChoice, 0) << where.str();
    EXPECT_NE(farChoice, knife) << where.str();
}

// The objective the bot's fire behaviour counts its targets against is the
// area its side's strategic AI placed it in (the bot's home area there);
// once the bot is killed and out of the areas it has none.
TEST_F(InfantryFireServerTest, TheFireBehavioursObjectiveIsTheAreaItsSidePlacedTheBotIn)
{
    ASSERT_TRUE(startCoopLayout());
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    // A planning cycle about every 2 s.
    const std::string set = console("aiSettings.setSAIUpdateFrequency 2");
    ASSERT_EQ(set.find("Unauthorised"), std::string::npos) << set;
    std::string why;
    ai::test::BotDriver* bot = addDriver(why);
    if (!bot && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(bot, nullptr) << why;
    ASSERT_TRUE(run([&] { return h->saiHomeArea(bot->playerId, bot->team) >= 0; }, 60.0))
        << "home " << h->saiHomeArea(bot->playerId, bot->team);
    const int home = h->saiHomeArea(bot->playerId, bot->team);
    EXPECT_EQ(h->botFireObjective(bot->playerId), home);

    world::IPlayer* player = world::g_playerManager->getPlayer(bot->playerId);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(game::getServerGameLogic()->killPlayer(player, true, false));
    ASSERT_TRUE(run([&] { return h->saiHomeArea(bot->playerId, bot->team) == -1; }, 30.0));
    EXPECT_EQ(h->botFireObjective(bot->playerId), -1);
}

} // namespace infantry_fire_server
