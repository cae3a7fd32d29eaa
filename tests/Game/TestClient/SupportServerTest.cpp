// The support behaviours on the whole server in process with the hooks
// library: bots spawned on the co-op layout with the level's kits bind the
// infantry kind's behaviours from the mod's AI scripts, the hooks' stepper
// runs their decisions and plans over the layout's navigation data, and
// the real game carries out what they do: a medic chooses to assist a hurt
// team-mate (a player over UDP), walks up to him and heals him; an engineer
// chooses to repair a damaged carrier, walks up to it and mends it.

#include "tests/AI/Support/BotDriver.h"
#include "tests/AI/Support/FlatDistance.h"

#include "AppTestSupport.h"
#include "IO/File/IFileSystem.h"

#include "Game/GameLogic/GameLogicEnumerations.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ObjectUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace supportserver {

using ai::test::BotDecisionView;
using ai::test::flatDistance;

class SupportServerTest : public ai::test::BotDriverTest {
protected:
    SupportServerTest() : BotDriverTest("qv_support") {}

    // The layout with its navigation data; false when either fails.
    bool start()
    {
        const ai::test::BotmindTestHooks* h = hooks();
        return startCoopLayout(6) && h && h->startPathFinding() >= 1;
    }

    // A bot of the kit, spawned and added to AIMain, reading its items; its
    // player id (team in *team), or -1 with the reason.
    int spawnKitBot(int kit, int& team, std::string& why)
    {
        const ai::test::BotmindTestHooks* h = hooks();
        const int id = spawnAddedBot(kit, team, why);
        if (id < 0)
            return -1;
        ai::test::BotItemsView items;
        if (!run([&] { return h->botItemsView(id, &items) && items.count > 0 && items.current >= 0; }, 5.0)) {
            why = "the bot reads no items";
            return -1;
        }
        return id;
    }

    // Server steps with the stepped bots' update, decision and path finding
    // each step, until done() holds or the seconds pass.
    template <class Done>
    bool stepUntil(Done done, double seconds)
    {
        const ai::test::BotmindTestHooks* h = hooks();
        return run([&] {
            h->stepBots();
            h->updatePathFinding(1.0 / 30.0 * 0.2);
            return done();
        }, seconds);
    }

    // The layout's free carrier nearest the point, placed on the navigation
    // data the test started after the level had loaded (as the game places
    // its objects when they refresh); null when the layout holds none.
    world::IObject* carrierNear(const math::Vec3& point)
    {
        world::IObject* carrier = findVehicle("sample_carrier", point);
        if (ai::IAIObject* record = aiObjectOf(carrier))
            record->updateComponents();
        return carrier;
    }

    // The display name of the pattern that built the bot's plan last.
    std::string patternOf(int playerId)
    {
        BotDecisionView view;
        return hooks()->botDecisionView(playerId, &view) ? view.pattern : "";
    }

    // Places the object (a soldier or a vehicle) at the spot, on the ground
    // of the flat level, facing as it did.
    static void place(world::IObject* object, const math::Vec3& at)
    {
        math::Mat4 m = object->getAbsoluteTransformation();
        m.setTranslation(at);
        object->setAbsoluteTransformation(m);
    }

    // The object's armor left at the share of its hit points (null when it
    // has no armor).
    static world::IArmorComponent* hurt(world::IObject* object, float share)
    {
        world::IArmorComponent* armor = game::findArmor(object);
        if (armor)
            armor->setHitPoints(share * armor->getMaxHitPoints());
        return armor;
    }

    // The sample kits restore no ability: a healer or mender starts with a
    // full one here, as the special weapons' scenario gives its medic.
    static void fillAbility(world::IPlayer* player)
    {
        if (game::ISoldier* soldier = game::asGameSoldier(player->getDefaultVehicle()))
            soldier->setKitValue(1.0f);
    }
};

// A medic bot of the level's medic kit and a player of its team over UDP
// about 15 m from it, hurt to 60 % of his hit points: the bot chooses to
// assist him, walks up to him and heals him: the plan takes the medic tool
// in hand within half its reach (3 m) beyond the two soldiers' bounds, which
// their collision, 0.5 m apart, lets the medic reach.
TEST_F(SupportServerTest, AMedicBotChoosesToAssistAHurtTeamMateAndWalksUpToHim)
{
    ASSERT_TRUE(start());
    // Bob joins first: the first player to join restarts the round, which
    // would respawn a bot spawned before with the default kit.
    testclient::TestClient& mate = join("Bob", false, 2);
    world::IPlayer* bob = spawnedPlayer(mate);
    ASSERT_NE(bob, nullptr);
    // He steps 15 m off his spawn point, where the medic will spawn.
    place(bob->getVehicle(), bob->getVehicle()->getAbsolutePosition() + math::Vec3(15.0f, 0.0f, 0.0f));
    std::string why;
    int team = 0;
    int medic = -1;
    // The effector balances the teams: bots are made until one is Bob's.
    for (int tries = 0; tries < 3 && team != bob->getTeam(); ++tries) {
        medic = spawnKitBot(game::KTMedic, team, why);
        if (medic < 0 && why == "the game registers no effector in this build")
            GTEST_SKIP() << why;
        ASSERT_GE(medic, 0) << why;
    }
    ASSERT_EQ(team, bob->getTeam());
    world::IPlayer* medicPlayer = world::g_playerManager->getPlayer(medic);
    fillAbility(medicPlayer);
    world::IObject* medicSoldier = medicPlayer->getDefaultVehicle();
    const float apart = flatDistance(medicSoldier->getAbsolutePosition(), bob->getVehicle()->getAbsolutePosition());
    ASSERT_GT(apart, 10.0f);
    ASSERT_LT(apart, 30.0f);
    world::IArmorComponent* armor = hurt(bob->getVehicle(), 0.6f);
    ASSERT_NE(armor, nullptr);
    const float hurtTo = armor->getHitPoints();
    ASSERT_LT(hurtTo, armor->getMaxHitPoints());
    ASSERT_GT(hurtTo, 0.0f);

    const int ids[] = {medic};
    hooks()->chooseSteppedBots(ids, 1);
    EXPECT_TRUE(stepUntil([&] { return patternOf(medic) == "MedicAssist"; }, 5.0)) << patternOf(medic);
    const bool reached = stepUntil(
        [&] {
            return flatDistance(medicSoldier->getAbsolutePosition(), bob->getVehicle()->getAbsolutePosition()) < 1.0f;
        },
        30.0);
    EXPECT_TRUE(reached) << "the medic stands "
                         << flatDistance(medicSoldier->getAbsolutePosition(), bob->getVehicle()->getAbsolutePosition())
                         << " m from him, pattern " << patternOf(medic);
    EXPECT_EQ(patternOf(medic), "MedicAssist");
    // Close enough, he takes the medic tool in hand and it heals Bob.
    EXPECT_TRUE(stepUntil([&] { return armor->getHitPoints() > hurtTo; }, 30.0))
        << "his hit points stay at " << armor->getHitPoints() << " of " << armor->getMaxHitPoints() << ", the medic "
        << flatDistance(medicSoldier->getAbsolutePosition(), bob->getVehicle()->getAbsolutePosition()) << " m away";
    hooks()->chooseSteppedBots(nullptr, 0);
}

// An engineer bot of the level's engineer kit 12 m from the layout's free
// carrier, left at half its hit points: the bot chooses to repair it and
// walks up to it, and its repair tool (held over the rules that would put
// another item back in its hand) mends it.
TEST_F(SupportServerTest, AnEngineerBotChoosesToRepairADamagedCarrierAndWalksUpToIt)
{
    ASSERT_TRUE(start());
    std::string why;
    int team = 0;
    const int engineer = spawnKitBot(game::KTEngineer, team, why);
    if (engineer < 0 && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_GE(engineer, 0) << why;
    world::IPlayer* player = world::g_playerManager->getPlayer(engineer);
    fillAbility(player);
    world::IObject* soldier = player->getDefaultVehicle();
    world::IObject* carrier = carrierNear(soldier->getAbsolutePosition());
    ASSERT_NE(carrier, nullptr);
    place(soldier, carrier->getAbsolutePosition() + math::Vec3(12.0f, 0.0f, 0.0f));
    world::IArmorComponent* armor = hurt(carrier, 0.5f);
    ASSERT_NE(armor, nullptr);
    const float damagedTo = armor->getHitPoints();

    const int ids[] = {engineer};
    hooks()->chooseSteppedBots(ids, 1);
    EXPECT_TRUE(stepUntil([&] { return patternOf(engineer) == "RepairVehicle"; }, 5.0)) << patternOf(engineer);
    const bool reached = stepUntil(
        [&] { return flatDistance(soldier->getAbsolutePosition(), carrier->getAbsolutePosition()) < 4.0f; }, 30.0);
    EXPECT_TRUE(reached) << "the engineer stands "
                         << flatDistance(soldier->getAbsolutePosition(), carrier->getAbsolutePosition())
                         << " m from it, pattern " << patternOf(engineer);
    EXPECT_EQ(patternOf(engineer), "RepairVehicle");
    // There he takes the repair tool in hand and it mends the carrier.
    EXPECT_TRUE(stepUntil([&] { return armor->getHitPoints() > damagedTo; }, 30.0))
        << "its hit points stay at " << armor->getHitPoints() << " of " << armor->getMaxHitPoints()
        << ", the engineer " << flatDistance(soldier->getAbsolutePosition(), carrier->getAbsolutePosition())
        << " m away";
    hooks()->chooseSteppedBots(nullptr, 0);
}

} // namespace supportserver
