// The bots' special behaviours in play on the whole server in process with
// the hooks library and players over UDP on 127.0.0.1: a player lays a
// vehicle mine with his mine layer, the game tells the AI's mine manager of
// it and an engineer bot of the other side chooses to clear it, walks up to
// it and clears it with its field tool, which the player's client sees as
// the mine's object removed; a badly hurt bot with its camouflage item,
// fired at by a player, runs from him.

#include "SpecialHooks.h"
#include "tests/AI/Support/BotDriver.h"

#include "AppTestSupport.h"

#include "Game/Common/Networkable.h"
#include "Game/Common/PlayerInput.h"
#include "Game/GameLogic/GameLogicEnumerations.h"
#include "Game/GameLogic/Player.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Game/Soldier.h"
#include "IO/Console/IConsole.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectHierarchy.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace specialserver {

using ai::test::BotDecisionView;

float flatDistance(const math::Vec3& a, const math::Vec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

class SpecialBehavioursServerTest : public ai::test::BotDriverTest {
protected:
    SpecialBehavioursServerTest() : BotDriverTest("qv_special_behaviours") {}

    // The layout with its navigation data; false when either fails.
    bool start()
    {
        const ai::test::BotmindTestHooks* h = hooks();
        return startCoopLayout(6) && h && h->startPathFinding() >= 1;
    }

    // A bot of the kit on the side (the effector balances the teams, so
    // bots are made until one is of that side), spawned, added to AIMain
    // and reading its items; its player id, or -1 with the reason.
    int spawnKitBotOf(int kit, int side, std::string& why)
    {
        const ai::test::BotmindTestHooks* h = hooks();
        int team = 0;
        int id = -1;
        for (int tries = 0; tries < 4 && team != side; ++tries) {
            id = spawnAddedBot(kit, team, why);
            if (id < 0)
                return -1;
        }
        if (team != side) {
            why = "no bot of team " + std::to_string(side) + " was made";
            return -1;
        }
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

    // The display name of the pattern that built the bot's plan last.
    std::string patternOf(int playerId)
    {
        BotDecisionView view;
        return hooks()->botDecisionView(playerId, &view) ? view.pattern : "";
    }

    // The bot's behaviour slots with their urgencies, for a failure's text.
    std::string slotsOf(int playerId)
    {
        BotDecisionView view;
        if (!hooks()->botDecisionView(playerId, &view))
            return "no bot";
        std::string text = "pattern " + std::string(view.pattern);
        for (int i = 0; i < view.slots; ++i)
            text += std::string("; ") + view.slot[i].behaviour + " " + std::to_string(view.slot[i].urgency);
        return text;
    }

    // Places the object at the spot, on the ground of the flat level,
    // facing as it did.
    static void place(world::IObject* object, const math::Vec3& at)
    {
        math::Mat4 m = object->getAbsoluteTransformation();
        m.setTranslation(at);
        object->setAbsoluteTransformation(m);
    }

    // The item of the template handed to the player's soldier (the level
    // load keeps only the templates its objects use; the mod's scripts
    // make the others again); null when the soldier takes none.
    static world::IObject* hand(world::IPlayer* player, const std::string& name,
                                const std::vector<std::string>& scripts)
    {
        if (!world::g_objectTemplateManager->findTemplate(name))
            for (const std::string& script : scripts) {
                std::string result;
                io::g_mainConsole->run(script, nullptr, 0, result);
            }
        auto* soldier = dynamic_cast<game::Soldier*>(player->getVehicle());
        if (!soldier || soldier->giveItem(name) < 0)
            return nullptr;
        for (world::IObject* item : soldier->getItems())
            if (item && item->getTemplate()->getName() == name)
                return item;
        return nullptr;
    }

    void holdFire(testclient::TestClient& client, bool held)
    {
        game::PlayerInput& input = clientInput[&client];
        input.setValid(game::PIFire, held);
        input.setValue(game::PIFire, held ? 1.0f : 0.0f);
    }

    // The live objects of the template.
    static std::vector<world::IObject*> objectsOf(const std::string& templateName)
    {
        std::vector<world::IObject*> found;
        for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
            world::IObject* object = entry.second;
            if (object && !object->isObjectDestroyed() && object->getTemplate() &&
                object->getTemplate()->getName() == templateName)
                found.push_back(object);
        }
        return found;
    }

    static bool isLive(std::uint32_t objectId)
    {
        world::IObject* object = world::g_objectManager->getObjectById(objectId);
        return object && !object->isObjectDestroyed();
    }
};

// Ann of team 1 lays a vehicle mine with the mine layer (weapon key 7) as a
// player does, holding fire, 12 m from an engineer bot of team 2 at its
// spawn; the game tells the AI's mine manager of it when it is launched,
// and the mine is among every player's indicated mines. Ann goes to the
// far corner of the field, out of the bot's sight (a seen enemy would draw
// its fire first). The engineer, with its kit's field tool and repair tool, chooses
// DefuseMines, walks up to the mine and clears it; the mine's object goes
// and Ann's client, which was told of the mine, is told it was removed.
TEST_F(SpecialBehavioursServerTest, AnEngineerBotClearsTheMineAnEnemyPlayerLaid)
{
    ASSERT_TRUE(start());
    const ai::test::BotmindTestHooks* h = hooks();
    // Ann joins first: the first player to join restarts the round, which
    // would respawn a bot spawned before.
    testclient::TestClient& layer = join("Ann", false, 1);
    world::IPlayer* ann = spawnedPlayer(layer);
    ASSERT_NE(ann, nullptr);
    ASSERT_EQ(ann->getTeam(), 1);
    world::IObject* mineLayer = hand(ann, "sample_mine_layer",
                                     {"Objects/weapons/sample_projectiles.con", "Objects/weapons/sample_mine_layer.con"});
    ASSERT_NE(mineLayer, nullptr);
    // Her client leaves the free camera for her soldier's own, as a
    // player's client does once he is spawned: the soldier's fire starts
    // from the camera the player looks through.
    auto* annPlayer = dynamic_cast<game::Player*>(ann);
    ASSERT_NE(annPlayer, nullptr);
    if (annPlayer->isFreeCameraActive())
        layer.sendFreeCameraToggle();
    ASSERT_TRUE(run([&] { return !annPlayer->isFreeCameraActive(); }, 5.0)) << "the free camera stayed on";
    // The engineer of team 2, spawned at its team's spawn; Ann lays the
    // mine 12 m from it (it does nothing until the test steps it).
    std::string why;
    const int engineer = spawnKitBotOf(game::KTEngineer, 2, why);
    if (engineer < 0 && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_GE(engineer, 0) << why;
    world::IPlayer* player = world::g_playerManager->getPlayer(engineer);
    world::IObject* soldier = player->getDefaultVehicle();
    // The sample kits restore no ability: the engineer starts with a full
    // one to work with.
    game::asGameSoldier(soldier)->setKitValue(1.0f);
    const math::Vec3 spawnPoint = ann->getVehicle()->getAbsolutePosition();
    const math::Vec3 layAt = soldier->getAbsolutePosition() + math::Vec3(12.0f, 0.0f, 0.0f);
    place(ann->getVehicle(), layAt);
    selectWeapon(layer, 7);
    ASSERT_EQ(game::asGameSoldier(ann->getVehicle())->getItemInHands(), mineLayer);
    holdFire(layer, true);
    std::vector<world::IObject*> mines;
    ASSERT_TRUE(run([&] {
        mines = objectsOf("sample_vehicle_mine");
        return !mines.empty();
    }, 5.0)) << "no mine was laid";
    holdFire(layer, false);
    // One mine, left to settle on the ground and arm.
    run([] { return false; }, 3.0);
    mines = objectsOf("sample_vehicle_mine");
    ASSERT_FALSE(mines.empty());
    world::IObject* mine = mines.front();
    const std::uint32_t mineId = mine->getObjectId();
    const math::Vec3 minePoint = mine->getAbsoluteTransformation().getTranslation();
    ASSERT_LT(flatDistance(minePoint, layAt), 3.0f) << "the mine lies before Ann's feet";
    // The AI's mine manager holds it where it lies, on the navigation data.
    float held[3] = {};
    ASSERT_TRUE(run([&] { return h->mineLocation(static_cast<int>(mineId), held) >= 0; }, 5.0))
        << "the mine manager holds no mine " << mineId;
    EXPECT_LT(flatDistance(math::Vec3(held[0], held[1], held[2]), minePoint), 1.0f)
        << "held at " << held[0] << "/" << held[1] << "/" << held[2] << ", lying at " << minePoint.x << "/"
        << minePoint.y << "/" << minePoint.z;
    game::NetworkableBase* mineState = game::networkableOf(mine);
    ASSERT_NE(mineState, nullptr) << "the mine travels to the clients";
    const std::string mineLine = "object " + std::to_string(mineState->id);
    ASSERT_TRUE(run([&] { return !linesStartingWith(layer, mineLine + " created").empty(); }, 5.0))
        << "Ann's client was not told of the mine";
    // Ann steps to the far corner of the field, out of the engineer's
    // sight: it is to clear the mine, not to fight her.
    place(ann->getVehicle(), math::Vec3(-90.0f, spawnPoint.y, -90.0f));

    const int ids[] = {engineer};
    h->chooseSteppedBots(ids, 1);
    EXPECT_TRUE(stepUntil([&] { return patternOf(engineer) == "DefuseMines"; }, 10.0)) << slotsOf(engineer);
    // Walking 12 m and working on the mine take some 10 s; 60 s leaves room
    // for a loaded machine's slow steps.
    const bool cleared = stepUntil([&] { return !isLive(mineId); }, 60.0);
    h->chooseSteppedBots(nullptr, 0);
    ASSERT_TRUE(cleared) << "the mine is still there, the engineer "
                         << flatDistance(soldier->getAbsolutePosition(), minePoint) << " m from it, "
                         << slotsOf(engineer);
    EXPECT_LT(flatDistance(soldier->getAbsolutePosition(), minePoint), 5.0f);
    EXPECT_TRUE(run([&] { return !linesStartingWith(layer, mineLine + " removed").empty(); }, 10.0))
        << "Ann's client was not told the mine went";
}

// Ann of team 1 with her rifle (weapon key 2), lying 20 m from an assault
// bot of team 2 at its spawn with her line to it 0.5 m beside it, fires past
// it again and again; the bot, hurt to a quarter of its hit points and with
// its kit's camouflage item, hears the shots go by (each passes within its
// near-miss reach, which the game reports to the AI as a passing shot of
// Ann's), chooses Flee and runs more than 30 m away from her (its flight
// aims 50 m from where it stood).
// Open. What was measured: the contact search lists the bot for every
// shot passing within its latency-compensated reach (its physical radius,
// 1.06 m, plus 0.5 m) and its near miss is then found against where the
// server had it at the shooter's age; a shot passing farther is not
// listed, so its 2 m near-miss reach is not tried. A passing shot of a
// healthy Ann weighs about 0.7 against the bot (0.27 once she is hurt), a
// hit ten times that, fading within a second or two. Firing every other
// step the bot's threat passed 10 within a second in some runs and chose
// Flee; in others Ann's shots stopped reaching it after a few (her aim
// drifts with the rifle's climb), or a hit killed it (a quarter of its
// hit points is less than one rifle hit); and the flight ends as soon as
// the threat falls back under 10 after the shots stop passing it, well
// short of 30 m. The case needs a steady aim at the running bot.
TEST_F(SpecialBehavioursServerTest, DISABLED_AHurtBotFiredAtRunsFromTheShooter)
{
    ASSERT_TRUE(start());
    const ai::test::BotmindTestHooks* h = hooks();
    // Ann joins first: the first player to join restarts the round, which
    // would respawn a bot spawned before.
    testclient::TestClient& shooter = join("Ann", false, 1);
    world::IPlayer* ann = spawnedPlayer(shooter);
    ASSERT_NE(ann, nullptr);
    ASSERT_EQ(ann->getTeam(), 1);
    // Her client leaves the free camera for her soldier's own (her shots
    // start from the camera she looks through).
    auto* annPlayer = dynamic_cast<game::Player*>(ann);
    ASSERT_NE(annPlayer, nullptr);
    if (annPlayer->isFreeCameraActive())
        shooter.sendFreeCameraToggle();
    ASSERT_TRUE(run([&] { return !annPlayer->isFreeCameraActive(); }, 5.0)) << "the free camera stayed on";
    selectWeapon(shooter, 2);

    std::string why;
    const int runner = spawnKitBotOf(game::KTAssault, 2, why);
    if (runner < 0 && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_GE(runner, 0) << why;
    world::IObject* soldier = world::g_playerManager->getPlayer(runner)->getDefaultVehicle();
    world::IArmorComponent* armor = world::findArmorComponent(soldier);
    ASSERT_NE(armor, nullptr);
    armor->setHitPoints(0.25f * armor->getMaxHitPoints());
    // Ann 20 m back along her own facing from a point 0.5 m beside the bot:
    // she faces past it.
    const math::Vec3 at = soldier->getAbsolutePosition();
    math::Vec3 forward = ann->getVehicle()->getAbsoluteTransformation().getRow(2);
    forward.y = 0.0f;
    ASSERT_GT(forward.length(), 0.1f);
    forward = forward * (1.0f / forward.length());
    const math::Vec3 beside(forward.z, 0.0f, -forward.x);
    const math::Vec3 aimedAt = at + beside * 0.5f;
    place(ann->getVehicle(), math::Vec3(aimedAt.x - forward.x * 20.0f, ann->getVehicle()->getAbsolutePosition().y,
                                        aimedAt.z - forward.z * 20.0f));
    const math::Vec3 annAt = ann->getVehicle()->getAbsolutePosition();
    const auto fromAnn = [&] { return flatDistance(soldier->getAbsolutePosition(), annAt); };
    ASSERT_LT(fromAnn(), 25.0f);

    // Ann's soldier is kept at full health: the bot, seeing who fires at
    // it, fires back, and a dead shooter stops the shots that make it run.
    world::IArmorComponent* annArmor = world::findArmorComponent(ann->getVehicle());
    ASSERT_NE(annArmor, nullptr);
    const int ids[] = {runner};
    h->chooseSteppedBots(ids, 1);
    int frame = 0;
    const auto lying = [&] {
        game::PlayerInput& input = clientInput[&shooter];
        input = game::PlayerInput{};
        input.setValid(game::PILie, true);
        input.setValue(game::PILie, 1.0f);
    };
    // Lying, her shots pass the bot at the height of its head, not above it.
    ASSERT_TRUE(run([&] {
        lying();
        return game::asGameSoldier(ann->getVehicle())->getPose() == 2;
    }, 5.0)) << "Ann does not lie down";
    // The trigger pressed every other step (the rifle fires once a press,
    // at most at its rate of fire), a fresh magazine asked for every 90.
    const auto firing = [&] {
        annArmor->setHitPoints(annArmor->getMaxHitPoints());
        lying();
        game::PlayerInput& input = clientInput[&shooter];
        const int step = frame++;
        if (step % 90 == 89) {
            input.setValid(game::PIReload, true);
            input.setValue(game::PIReload, 1.0f);
        } else if (step % 2 == 0) {
            input.setValid(game::PIFire, true);
            input.setValue(game::PIFire, 1.0f);
        }
    };
    // The shots reach the bot's sensing within a few seconds; 20 s leaves
    // room for a loaded machine.
    const bool flees = stepUntil([&] {
        firing();
        return patternOf(runner) == "Flee";
    }, 20.0);
    ai::test::FleeView reads;
    h->fleeView(runner, &reads);
    EXPECT_TRUE(flees) << slotsOf(runner) << "; camouflage item " << reads.camouflageItem << ", health "
                       << reads.health << ", camouflage " << reads.camouflage << ", threat " << reads.threat << " of "
                       << reads.threatEvents << " events";
    // It runs 50 m at a soldier's pace: some 10 s, 30 s with room for a
    // loaded machine.
    const bool away = stepUntil([&] {
        firing();
        return fromAnn() > 30.0f;
    }, 30.0);
    h->chooseSteppedBots(nullptr, 0);
    clientInput[&shooter] = game::PlayerInput{};
    EXPECT_TRUE(away) << "the bot stays " << fromAnn() << " m from Ann, " << slotsOf(runner);
    EXPECT_GT(armor->getHitPoints(), 0.0f) << "the bot was killed";
}

} // namespace specialserver
