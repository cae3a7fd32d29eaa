// Reviving on the whole server in process with the hooks library: bots
// spawned on the co-op layout with the level's kits bind the infantry
// kind's behaviours from the mod's AI scripts, the hooks' stepper runs their
// decisions and plans over the layout's navigation data, and the real game
// carries out what they do: a medic bot chooses to revive a downed
// team-mate, runs to him, lies down beside him and touches him with the
// revive tool of its kit; the soldier gets up, and a watching client over
// UDP sees his health rise from nothing.

#include "ItemsHooks.h"
#include "tests/AI/Support/BotDriver.h"
#include "tests/AI/Support/FlatDistance.h"

#include "AppTestSupport.h"
#include "ServerJoinFixture.h"

#include "Core/SimulationClock.h"
#include "Game/GameLogic/GameLogicEnumerations.h"
#include "Game/GameLogic/IMessageManager.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace reviveserver {

using ai::test::BotDecisionView;
using ai::test::flatDistance;

class ReviveServerTest : public ai::test::BotDriverTest {
protected:
    ReviveServerTest() : BotDriverTest("qv_revive") {}

    // The layout with its navigation data; false when either fails.
    bool start()
    {
        const ai::test::BotmindTestHooks* h = hooks();
        return startCoopLayout(6) && h && h->startPathFinding() >= 1;
    }

    // The bots decide once per simulation step, as the server's own AI
    // update does: a frame may run no step, and a button a plan presses
    // for one decision must reach the game before the next decision
    // writes over it.
    template <class Done>
    bool stepUntil(Done done, double seconds)
    {
        const ai::test::BotmindTestHooks* h = hooks();
        unsigned stepped = core::getTick() - 1;
        return run([&] {
            if (core::getTick() != stepped) {
                stepped = core::getTick();
                h->stepBots();
                h->updatePathFinding(1.0 / 30.0 * 0.2);
            }
            return done();
        }, seconds);
    }

    static std::string decisionOf(int playerId)
    {
        BotDecisionView view;
        if (!hooks()->botDecisionView(playerId, &view))
            return "no bot";
        std::ostringstream text;
        text << "plan " << view.pattern << ",";
        for (int k = 0; k < view.slots; ++k)
            if (view.slot[k].bound)
                text << " " << view.slot[k].behaviour << "=" << view.slot[k].urgency;
        return text.str();
    }

    // A behaviour's urgency in the bot's last decision; -1 without one.
    static float urgencyOf(int playerId, const std::string& behaviour)
    {
        BotDecisionView view;
        if (hooks()->botDecisionView(playerId, &view))
            for (int k = 0; k < view.slots; ++k)
                if (view.slot[k].bound && behaviour == view.slot[k].behaviour)
                    return view.slot[k].urgency;
        return -1.0f;
    }

    static std::string patternOf(int playerId)
    {
        BotDecisionView view;
        return hooks()->botDecisionView(playerId, &view) ? view.pattern : "";
    }

    static void place(world::IObject* object, const math::Vec3& at)
    {
        math::Mat4 m = object->getAbsoluteTransformation();
        m.setTranslation(at);
        object->setAbsoluteTransformation(m);
    }

    // The health values a client's output holds for the soldier, in order.
    static std::vector<int> healthLines(const std::filesystem::path& output, int networkId)
    {
        std::vector<int> values;
        const std::string prefix = "health " + std::to_string(networkId) + " ";
        std::istringstream text(game::test::readFile(output));
        for (std::string line; std::getline(text, line);)
            if (line.compare(0, prefix.size(), prefix) == 0)
                values.push_back(std::atoi(line.c_str() + prefix.size()));
        return values;
    }

    // Every player with his team, life and distance from the point, for a
    // failure's message.
    static std::string playersNear(const math::Vec3& at)
    {
        std::ostringstream text;
        for (world::IPlayer* p : world::g_playerManager->getPlayers()) {
            world::IObject* v = p ? p->getVehicle() : nullptr;
            text << " [" << p->getIndex() << " team " << p->getTeam() << (p->isAlive() ? " alive" : " dead")
                 << (p->isManDown() ? " down" : "");
            if (v)
                text << " at " << flatDistance(v->getAbsolutePosition(), at);
            text << "]";
        }
        return text.str();
    }

    // A player of the other side dies and stays dead: nobody for the medic
    // to shoot at.
    static void leaveTheFight(world::IPlayer* player)
    {
        game::g_serverSettings->spawnTime = 1000.0f;
        auto* logic = dynamic_cast<game::ServerGameLogic*>(game::getGameLogic());
        ASSERT_NE(logic, nullptr);
        ASSERT_TRUE(logic->killPlayer(player, true, false));
        game::g_serverSettings->spawnTime = 5.0f;
    }

    // The health lines and the last lines of a client's output, for a
    // failure's message.
    static std::string watcherTail(const std::filesystem::path& output)
    {
        std::istringstream text(game::test::readFile(output));
        std::vector<std::string> lines;
        std::string health;
        for (std::string line; std::getline(text, line);) {
            if (line.compare(0, 7, "health ") == 0)
                health += line + "; ";
            lines.push_back(line);
        }
        std::string tail;
        for (std::size_t i = lines.size() > 5 ? lines.size() - 5 : 0; i < lines.size(); ++i)
            tail += lines[i] + " | ";
        return health + "... " + tail;
    }

    // The bot's items by weapon type, for a failure's message.
    static std::string itemsOf(int playerId)
    {
        ai::test::BotItemsView items;
        if (!hooks()->botItemsView(playerId, &items))
            return "no items";
        std::ostringstream text;
        text << "items (current " << items.current << ", select inputs";
        for (int i = 0; i < items.count && i < ai::test::BotItemsView::kItems; ++i)
            text << " " << items.selectInput[i] << (items.usable[i] ? "u" : "") << "/" << items.ammunition[i];
        text << ")";
        for (int i = 0; i < items.count && i < ai::test::BotItemsView::kItems; ++i)
            text << " " << (items.present[i] ? items.weaponType[i] : -1);
        return text.str();
    }
};

// A medic bot of the level's medic kit and a soldier bot of its team 8 m
// away, downed by an enemy player's hit (the sample soldiers made to go down
// short of a critical hit and to take healing while down, as a game mode
// with reviving sets them): the medic chooses to revive him, runs to him,
// crouches beside him and touches him with its revive tool; he is up again in his own
// soldier, and a watching client sees his soldier's health line rise from
// nothing.
TEST_F(ReviveServerTest, AMedicBotRevivesADownedTeamMateAndTheClientSeesHisHealthRise)
{
    ASSERT_TRUE(start());
    for (const char* name : {"red_heavy_soldier", "blue_heavy_soldier"}) {
        std::string output;
        io::g_mainConsole->execute(std::string("ObjectTemplate.active ") + name +
                                       "\nObjectTemplate.armor.criticalDamage 50"
                                       "\nObjectTemplate.armor.canBeRepairedWhenWreck 1\n",
                                   output, false, false, false, false, false);
    }
    // A downed soldier waits long enough for a loaded machine's slow steps.
    ASSERT_NE(game::g_serverSettings, nullptr);
    game::g_serverSettings->manDownTime = 120.0f;
    // A watcher loads the level over UDP and shows the soldiers' health.
    const std::filesystem::path watcherOut = std::filesystem::absolute("revive_watcher.txt");
    JoinTestProcess watcher(std::filesystem::current_path(), std::string(QV_BIN_DIR) + "/qv_test_client",
                            {"127.0.0.1:" + std::to_string(port), "--seconds", "200", "--mod",
                             std::filesystem::absolute("mods/qv7300").string(), "--name", "Watcher", "--level"},
                            watcherOut, false);
    ASSERT_GT(watcher.pid(), 0);
    ASSERT_TRUE(run([&] { return joinTestCountLines(game::test::readFile(watcherOut), "level loaded") >= 1; }, 60.0));
    // The shooter joins next (the first player to join restarts the round).
    testclient::TestClient& shooterClient = join("Ann", false, 1);
    world::IPlayer* ann = spawnedPlayer(shooterClient);
    ASSERT_NE(ann, nullptr);
    // Each soldier steps off his spawn point for the next one to spawn.
    place(ann->getVehicle(), ann->getVehicle()->getAbsolutePosition() + math::Vec3(0.0f, 0.0f, 12.0f));
    std::string why;
    // The effector balances the teams: bots are made until the medic is on
    // the other team than Ann's and his patient on the medic's.
    int medicTeam = ann->getTeam();
    int medic = -1;
    for (int tries = 0; tries < 3 && medicTeam == ann->getTeam(); ++tries) {
        medic = spawnAddedBot(game::KTMedic, medicTeam, why);
        if (medic < 0 && why == "the game registers no effector in this build")
            GTEST_SKIP() << why;
        ASSERT_GE(medic, 0) << why;
        world::IPlayer* made = world::g_playerManager->getPlayer(medic);
        place(made->getDefaultVehicle(), made->getDefaultVehicle()->getAbsolutePosition() + math::Vec3(-6.0f, 0.0f, 0.0f));
        if (medicTeam == ann->getTeam())
            leaveTheFight(made);
    }
    ASSERT_NE(medicTeam, ann->getTeam());
    int patient = -1;
    int team = 0;
    for (int tries = 0; tries < 3 && team != medicTeam; ++tries) {
        patient = spawnAddedBot(-1, team, why);
        ASSERT_GE(patient, 0) << why;
        world::IPlayer* made = world::g_playerManager->getPlayer(patient);
        place(made->getDefaultVehicle(), made->getDefaultVehicle()->getAbsolutePosition() + math::Vec3(6.0f, 0.0f, 6.0f));
        if (team != medicTeam)
            leaveTheFight(made);
    }
    ASSERT_EQ(team, medicTeam);
    world::IPlayer* medicPlayer = world::g_playerManager->getPlayer(medic);
    world::IPlayer* patientPlayer = world::g_playerManager->getPlayer(patient);
    world::IObject* medicSoldier = medicPlayer->getDefaultVehicle();
    world::IObject* patientSoldier = patientPlayer->getDefaultVehicle();
    // Both well away from the level's medical crate (at (-3, 3), reach 4 m),
    // whose healing would bring him up by itself.
    const math::Vec3 medicAt = medicSoldier->getAbsolutePosition();
    place(medicSoldier, math::Vec3(-4.0f, medicAt.y, -12.0f));
    place(patientSoldier, math::Vec3(4.0f, medicAt.y, -12.0f));
    world::IArmorComponent* armor = game::findArmor(patientSoldier);
    ASSERT_NE(armor, nullptr);
    ASSERT_NE(patientSoldier->getNetworkable(), nullptr);
    world::IWorldGame* worldGame = world::getWorldGame();
    ASSERT_NE(worldGame, nullptr);
    const int networkId = worldGame->getNetworkId(patientSoldier->getNetworkable());

    // Past his spawn protection, Ann's hit takes him 20 below nothing:
    // down, not dead.
    run([] { return false; }, 2.0);
    game::DamageCall shot;
    shot.object = patientSoldier;
    shot.attacker = ann;
    shot.damage = armor->getHitPoints() + 20.0f;
    shot.sourceB = ann->getVehicle();
    shot.damagingTeam = ann->getTeam();
    shot.position = patientSoldier->getAbsolutePosition() + math::Vec3(0.0f, 1.3f, 0.0f);
    shot.direction = math::Vec3(0.0f, 0.0f, 1.0f);
    game::getGameLogic()->damageObject(shot);
    ASSERT_EQ(armor->getDamageState(), 1) << "down, not destroyed: " << armor->getHitPoints();
    ASSERT_TRUE(patientPlayer->isManDown());
    // Ann then leaves the fight, so that the medic has nobody to shoot at.
    leaveTheFight(ann);
    EXPECT_TRUE(run(
        [&] {
            const std::vector<int> seen = healthLines(watcherOut, networkId);
            return !seen.empty() && seen.back() <= 0;
        },
        30.0))
        << "the watcher never saw him down: " << watcherTail(watcherOut);

    const int ids[] = {medic};
    hooks()->chooseSteppedBots(ids, 1);
    EXPECT_TRUE(stepUntil([&] { return patternOf(medic) == "Revive"; }, 10.0))
        << decisionOf(medic) << "; " << itemsOf(medic) << "; players" << playersNear(medicSoldier->getAbsolutePosition())
        << "; medic " << medic << " patient " << patient;
    std::string held;
    int highestPose = -1;
    const bool revived = stepUntil(
        [&] {
            if (game::ISoldier* s = game::asGameSoldier(medicSoldier)) {
                world::IObject* item = s->getItemInHands();
                if (item && item->getTemplate() && held.find(item->getTemplate()->getName()) == std::string::npos)
                    held += " " + item->getTemplate()->getName();
                highestPose = std::max(highestPose, s->getPose());
            }
            return armor->getDamageState() == 0;
        },
        60.0);
    ASSERT_TRUE(revived) << "his hit points stay at " << armor->getHitPoints() << ", the medic "
                         << flatDistance(medicSoldier->getAbsolutePosition(), patientSoldier->getAbsolutePosition())
                         << " m away, " << decisionOf(medic) << "; " << itemsOf(medic) << "; held" << held << ", pose up to " << highestPose
                         << "; watcher: " << watcherTail(watcherOut);
    hooks()->chooseSteppedBots(nullptr, 0);
    EXPECT_FALSE(patientPlayer->isManDown());
    EXPECT_TRUE(patientPlayer->isAlive());
    EXPECT_EQ(patientPlayer->getVehicle(), patientSoldier) << "up in his own soldier, not spawned anew";
    EXPECT_GE(armor->getHitPoints(), 0.3f * armor->getMaxHitPoints()) << "the tool's restored share";
    EXPECT_TRUE(run(
        [&] {
            const std::vector<int> seen = healthLines(watcherOut, networkId);
            return !seen.empty() && seen.back() > 0;
        },
        30.0))
        << "the watcher never saw his health rise";
}

// A player hurt, with a medic bot of her team 30 m away, calls for a medic
// over her team's radio from her client: the medic takes her call as the
// most urgent work and runs to her side.
TEST_F(ReviveServerTest, APlayersRadioCallForAMedicBringsTheMedicBotOfHisTeam)
{
    ASSERT_TRUE(start());
    testclient::TestClient& callerClient = join("Ann", false, 1);
    world::IPlayer* ann = spawnedPlayer(callerClient);
    ASSERT_NE(ann, nullptr);
    world::IObject* annSoldier = ann->getVehicle();
    // Each soldier steps off his spawn point for the next one to spawn.
    place(annSoldier, annSoldier->getAbsolutePosition() + math::Vec3(0.0f, 0.0f, 12.0f));
    std::string why;
    // Bots are made until the medic is on Ann's team; one on the other team
    // leaves the fight, so that the medic has nobody to shoot at.
    int medicTeam = ann->getTeam() == 1 ? 2 : 1;
    int medic = -1;
    for (int tries = 0; tries < 3 && medicTeam != ann->getTeam(); ++tries) {
        medic = spawnAddedBot(game::KTMedic, medicTeam, why);
        if (medic < 0 && why == "the game registers no effector in this build")
            GTEST_SKIP() << why;
        ASSERT_GE(medic, 0) << why;
        world::IPlayer* made = world::g_playerManager->getPlayer(medic);
        place(made->getDefaultVehicle(), made->getDefaultVehicle()->getAbsolutePosition() + math::Vec3(-6.0f, 0.0f, 0.0f));
        if (medicTeam != ann->getTeam())
            leaveTheFight(made);
    }
    ASSERT_EQ(medicTeam, ann->getTeam());
    world::IObject* medicSoldier = world::g_playerManager->getPlayer(medic)->getDefaultVehicle();
    // Both away from the level's medical crate, 30 m apart.
    const float y = annSoldier->getAbsolutePosition().y;
    place(annSoldier, math::Vec3(-10.0f, y, -12.0f));
    place(medicSoldier, math::Vec3(20.0f, y, -12.0f));
    // Past her spawn protection she is hurt, not down.
    run([] { return false; }, 2.0);
    world::IArmorComponent* armor = game::findArmor(annSoldier);
    ASSERT_NE(armor, nullptr);
    game::DamageCall hurt;
    hurt.object = annSoldier;
    hurt.damage = 0.4f * armor->getMaxHitPoints();
    hurt.position = annSoldier->getAbsolutePosition() + math::Vec3(0.0f, 1.3f, 0.0f);
    hurt.direction = math::Vec3(0.0f, 0.0f, 1.0f);
    game::getGameLogic()->damageObject(hurt);
    ASSERT_EQ(armor->getDamageState(), 0);
    ASSERT_LT(armor->getHitPoints(), armor->getMaxHitPoints());

    const int ids[] = {medic};
    hooks()->chooseSteppedBots(ids, 1);
    // Before her call the medic weighs her as any hurt team mate.
    stepUntil([] { return false; }, 2.0);
    const float unasked = urgencyOf(medic, "MedicAssist");
    EXPECT_LT(unasked, 100.0f) << decisionOf(medic);

    game::IMessageManager* messages = game::getMessageManager();
    int message = -1, voice = -1, filter = -1;
    ASSERT_TRUE(messages && messages->lookup("medic", "", "", message, voice, filter)) << "the mod's voice messages hold medic";
    constexpr int kTeamChannel = 1;
    callerClient.sendRadio(message, kTeamChannel);
    bool assisting = false;
    float asked = unasked;
    const bool arrived = stepUntil(
        [&] {
            asked = std::max(asked, urgencyOf(medic, "MedicAssist"));
            assisting = assisting || patternOf(medic) == "MedicAssist";
            return flatDistance(medicSoldier->getAbsolutePosition(), annSoldier->getAbsolutePosition()) < 3.0f;
        },
        60.0);
    hooks()->chooseSteppedBots(nullptr, 0);
    EXPECT_EQ(asked, 100.0f) << "her call within reach makes his help the most urgent: " << decisionOf(medic);
    EXPECT_TRUE(assisting) << decisionOf(medic);
    EXPECT_TRUE(arrived) << "the medic stays "
                         << flatDistance(medicSoldier->getAbsolutePosition(), annSoldier->getAbsolutePosition())
                         << " m away: " << decisionOf(medic) << "; " << itemsOf(medic);
}

} // namespace reviveserver
