// The bots' special behaviours in play on the whole server in process with
// the hooks library and players over UDP on 127.0.0.1: a player lays a
// vehicle mine with his mine layer, the game tells the AI's mine manager of
// it and an engineer bot of the other side chooses to clear it, walks up to
// it and clears it with its field tool, which the player's client sees as
// the mine's object removed; a badly hurt bot with its camouflage item,
// fired at by a player who keeps his aim on it, runs from him, and the
// player's client sees it go; an engineer bot standing in a control point
// its side holds places a charge there and, once it has walked away and the
// other side is taking the point, sets it off.

#include "SpecialHooks.h"
#include "tests/AI/Support/BotDriver.h"
#include "tests/AI/Support/FlatDistance.h"

#include "AppTestSupport.h"
#include "ClientCopies.h"

#include "Game/Common/NetworkManager.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/PlayerInput.h"
#include "Game/Common/PlayerInputHistory.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/GameLogicEnumerations.h"
#include "Game/Objects/Game/IControlPoint.h"
#include "Game/GameLogic/Player.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Game/ServerSettings/ConnectionTypeNames.h"
#include "Physics/IPhysicsNode.h"
#include "IO/Console/IConsole.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectHierarchy.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace specialserver {

using ai::test::BotDecisionView;
using ai::test::flatDistance;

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

    // What the bot's charge behaviour reads and its side's strategic AI
    // answers, for a failure's text.
    std::string chargeOf(int playerId)
    {
        ai::test::ChargeView c;
        if (!hooks()->chargeView(playerId, &c))
            return "no bot";
        const auto n = [](auto v) { return std::to_string(v); };
        return "charge item " + n(c.itemType5) + ", weapon " + n(c.chargeIndex) + " (" + n(c.chargeAmmo) +
               " rounds, status " + n(c.statusB) + "), in hand " + n(c.currentIndex) + ", strategic AI " + n(c.sai) +
               ", timed action " + n(c.timedActive) + " code " + n(c.timedCode) + " at " + n(c.timedValues[0]) + "/" +
               n(c.timedValues[2]) + " on " + n(c.timedValues[3]) + ", objective near " + n(c.nearObjective) +
               ", to blow up " + n(c.detonateObjective) + "; area " + n(c.area) + " (control point area " +
               n(c.controlPointArea) + ", status " + n(c.status) + ", point " + n(c.controlPoint) + " radius " +
               n(c.radius) + " at " + n(c.distance) + " m, value " + n(c.value) + ", losing " + n(c.losing) +
               "), friend near " + n(c.friendNear) + "; plan " + n(c.planTag) + (c.planRunning ? " running" : "") +
               " at " + n(c.planCursor) + "; pose " + n(c.pose) + " wanted " + n(c.wantedStance) +
               (c.stanceToggling ? " toggling" : "");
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

    // A player's look kept on a point as his client keeps it there: each
    // input record turns and tilts his look half the way still left to the
    // point, counting what the records sent before it and not yet acted on
    // by the server will turn (they reach it some steps later, in order),
    // as a client that predicts its own view does.
    class AimFollower {
    public:
        // The record's look inputs; the record goes out under the
        // sequence. The angle between the camera's look now and the point,
        // in degrees (180 without a camera).
        float step(game::PlayerInput& input, game::Player& player, int sequence, const math::Vec3& point)
        {
            constexpr float kDegrees = 57.29578f;
            // A soldier turns 5 degrees a step for a full look input.
            constexpr float kLookPerInput = 5.0f;
            world::IObject* camera = player.getCamera();
            game::PlayerInputHistory* history = player.getInputHistory();
            if (!camera || !history)
                return 180.0f;
            while (!m_sent.empty() && m_sent.front().sequence <= history->getCurrentSequence())
                m_sent.pop_front();
            float pendingTurn = 0.0f, pendingTilt = 0.0f;
            for (const Sent& sent : m_sent) {
                pendingTurn += sent.turn;
                pendingTilt += sent.tilt;
            }
            const math::Mat4 view = camera->getAbsoluteTransformation();
            math::Vec3 looking = view.getRow(2);
            math::Vec3 wanted = point - view.getTranslation();
            if (looking.length() < 1e-4f || wanted.length() < 1e-4f)
                return 180.0f;
            looking = looking * (1.0f / looking.length());
            wanted = wanted * (1.0f / wanted.length());
            // The turn about the vertical, and the tilt counted downwards
            // (the soldier's pitch lowers his look as it grows).
            float turn = (std::atan2(wanted.x, wanted.z) - std::atan2(looking.x, looking.z)) * kDegrees;
            if (turn > 180.0f)
                turn -= 360.0f;
            if (turn < -180.0f)
                turn += 360.0f;
            const float tilt =
                (std::asin(std::clamp(-wanted.y, -1.0f, 1.0f)) - std::asin(std::clamp(-looking.y, -1.0f, 1.0f))) *
                kDegrees;
            Sent next{sequence, 0.5f * (turn - pendingTurn), 0.5f * (tilt - pendingTilt)};
            input.setValid(game::PIMouseLookX, true);
            input.setValue(game::PIMouseLookX, next.turn / kLookPerInput);
            input.setValid(game::PIMouseLookY, true);
            input.setValue(game::PIMouseLookY, next.tilt / kLookPerInput);
            m_sent.push_back(next);
            return std::acos(std::clamp(math::Vec3::dot(looking, wanted), -1.0f, 1.0f)) * kDegrees;
        }

    private:
        struct Sent {
            int sequence;
            float turn;
            float tilt;
        };
        std::deque<Sent> m_sent;
    };

protected:
    // Ann lays a mine at the offset from the engineer (at its spawn point,
    // or moved first to the given x/z); the engineer walks up to it and
    // clears it.
    void clearsTheMineLaidAt(const math::Vec3& offset, const math::Vec3* engineerAt = nullptr);
};

// Ann of team 1 lays a vehicle mine with the mine layer (weapon key 7) as a
// player does, holding fire, near an engineer bot of team 2 at its
// spawn; the game tells the AI's mine manager of it when it is launched,
// and the mine is among every player's indicated mines. Ann goes to the
// far corner of the field, out of the bot's sight (a seen enemy would draw
// its fire first). The engineer, with its kit's field tool and repair tool, chooses
// DefuseMines, walks up to the mine and clears it; the mine's object goes
// and Ann's client, which was told of the mine, is told it was removed.
void SpecialBehavioursServerTest::clearsTheMineLaidAt(const math::Vec3& offset, const math::Vec3* engineerAt)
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
    // mine beside it (it does nothing until the test steps it).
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
    if (engineerAt)
        place(soldier, math::Vec3(engineerAt->x, soldier->getAbsolutePosition().y, engineerAt->z));
    const math::Vec3 spawnPoint = ann->getVehicle()->getAbsolutePosition();
    const math::Vec3 layAt = soldier->getAbsolutePosition() + offset;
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
    // sight: it is to clear the mine, not to fight her. She goes to the side
    // away from the walk.
    const math::Vec3 hideAt = offset.x < 0.0f ? math::Vec3(120.0f, spawnPoint.y, -120.0f)
                                              : math::Vec3(-90.0f, spawnPoint.y, -90.0f);
    place(ann->getVehicle(), hideAt);

    const int ids[] = {engineer};
    h->chooseSteppedBots(ids, 1);
    EXPECT_TRUE(stepUntil([&] { return patternOf(engineer) == "DefuseMines"; }, 10.0)) << slotsOf(engineer);
    // Walking up to 30 m and working on the mine take some 15 s; 60 s
    // leaves room for a loaded machine's slow steps.
    // The walk goes towards the mine: the engineer never gets more than a
    // few metres farther from it than where it started.
    const float startedAt = flatDistance(soldier->getAbsolutePosition(), minePoint);
    float farthest = startedAt;
    const bool cleared = stepUntil([&] {
        farthest = std::max(farthest, flatDistance(soldier->getAbsolutePosition(), minePoint));
        return !isLive(mineId);
    }, 60.0);
    h->chooseSteppedBots(nullptr, 0);
    EXPECT_LT(farthest, startedAt + 5.0f) << "the engineer went " << farthest << " m from the mine, starting "
                                          << startedAt << " m from it";
    ASSERT_TRUE(cleared) << "the mine is still there, the engineer "
                         << flatDistance(soldier->getAbsolutePosition(), minePoint) << " m from it, "
                         << slotsOf(engineer);
    EXPECT_LT(flatDistance(soldier->getAbsolutePosition(), minePoint), 5.0f);
    EXPECT_TRUE(run([&] { return !linesStartingWith(layer, mineLine + " removed").empty(); }, 10.0))
        << "Ann's client was not told the mine went";
}

// 12 m east of the engineer.
TEST_F(SpecialBehavioursServerTest, AnEngineerBotClearsTheMineAnEnemyPlayerLaid)
{
    clearsTheMineLaidAt(math::Vec3(12.0f, 0.0f, 0.0f));
}

// 32 m west of the engineer standing at 40/5, near the clearing's reach:
// the mine's marks cover long thin polygons of the open field, and the
// walk goes towards the mine all the way.
TEST_F(SpecialBehavioursServerTest, AnEngineerBotWalksStraightToAMineLaid32MetresAway)
{
    const math::Vec3 engineerAt(40.0f, 0.0f, 5.0f);
    clearsTheMineLaidAt(math::Vec3(-32.0f, 0.0f, 0.0f), &engineerAt);
}

// Ann of team 1 with her rifle (weapon key 2), lying 20 m from an assault
// bot of team 2 at its spawn, keeps her aim on its chest as a player does,
// following it as it runs, and fires whenever her sight is on it; the bot,
// hurt to a quarter of its hit points and with its kit's camouflage item,
// is hit and hears the shots go by, chooses Flee and runs more than 30 m
// away from her (its flight aims 50 m from where it stood); Ann's client,
// which keeps a copy of the bot's soldier, sees it go.
// The bot must live while its AI reads its health below the flight's
// share: a rifle bullet deals 34, more than the quarter of 100 it has, so
// here the bullets deal 4 and the bot is kept at its quarter (a hit is a
// hit for its AI whatever it deals).
TEST_F(SpecialBehavioursServerTest, AHurtBotFiredAtRunsFromTheShooter)
{
    ASSERT_TRUE(start());
    const ai::test::BotmindTestHooks* h = hooks();
    // Ann joins first: the first player to join restarts the round, which
    // would respawn a bot spawned before.
    testclient::TestClient& shooter = join("Ann", false, 1);
    // Her client chooses the LAN connection, as a player's on a fast line
    // does: the server answers many times a second and each of her input
    // records reaches it (at the slowest type most are never sent and
    // the last sent stands for them).
    shooter.sendConnectionType(game::CTLanT1);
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
    game::IFireArm* rifle = game::asFireArm(game::asGameSoldier(ann->getVehicle())->getItemInHands());
    ASSERT_NE(rifle, nullptr) << "Ann holds no firearm";
    ASSERT_GT(rifle->getMagazineSize(), 0);
    ASSERT_NE(world::g_objectTemplateManager->findTemplate("sample_rifle_bullet"), nullptr);
    console("ObjectTemplate.active sample_rifle_bullet\nObjectTemplate.damage 4\nObjectTemplate.minDamage 4");

    std::string why;
    const int runner = spawnKitBotOf(game::KTAssault, 2, why);
    if (runner < 0 && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_GE(runner, 0) << why;
    world::IPlayer* runnerPlayer = world::g_playerManager->getPlayer(runner);
    world::IObject* soldier = runnerPlayer->getDefaultVehicle();
    world::IArmorComponent* armor = world::findArmorComponent(soldier);
    ASSERT_NE(armor, nullptr);
    const float hurt = 0.25f * armor->getMaxHitPoints();
    armor->setHitPoints(hurt);
    // Ann 20 m back along her own facing from the bot.
    const math::Vec3 at = soldier->getAbsolutePosition();
    math::Vec3 forward = ann->getVehicle()->getAbsoluteTransformation().getRow(2);
    forward.y = 0.0f;
    ASSERT_GT(forward.length(), 0.1f);
    forward = forward * (1.0f / forward.length());
    place(ann->getVehicle(),
          math::Vec3(at.x - forward.x * 20.0f, ann->getVehicle()->getAbsolutePosition().y, at.z - forward.z * 20.0f));
    const math::Vec3 annAt = ann->getVehicle()->getAbsolutePosition();
    const auto fromAnn = [&] { return flatDistance(soldier->getAbsolutePosition(), annAt); };
    ASSERT_LT(fromAnn(), 25.0f);
    // Ann's client's copy of the bot's soldier, placed by its ghost alone
    // (looked up by its id each time: a round reset on her client would
    // take it away).
    world::IObject* copy = soldierCopy(shooter, runnerPlayer);
    ASSERT_NE(copy, nullptr) << "Ann's client keeps no copy of the bot's soldier";
    const std::uint16_t copyId = static_cast<std::uint16_t>(game::networkableOf(soldier)->id);
    const auto shownFromAnn = [&] {
        world::IObject* seen = shooter.copies()->network().findObject(copyId);
        return seen ? flatDistance(seen->getAbsolutePosition(), annAt) : -1.0f;
    };

    // Ann's soldier is kept at full health (the bot, seeing who fires at
    // it, fires back, and a dead shooter stops the shots that make it
    // run); the bot's kept at the quarter it was hurt to.
    world::IArmorComponent* annArmor = world::findArmorComponent(ann->getVehicle());
    ASSERT_NE(annArmor, nullptr);
    int hits = 0;
    const auto keepHealth = [&] {
        annArmor->setHitPoints(annArmor->getMaxHitPoints());
        if (armor->getHitPoints() < hurt && armor->getHitPoints() > 0.0f) {
            ++hits;
            armor->setHitPoints(hurt);
        }
    };
    // Her look each step: lying (her shots start low and her aim is
    // steadier) and turned onto the bot's chest.
    float aimError = 180.0f;
    AimFollower aim;
    const auto aiming = [&] {
        keepHealth();
        game::PlayerInput& input = clientInput[&shooter];
        input = game::PlayerInput{};
        input.setValid(game::PILie, true);
        input.setValue(game::PILie, 1.0f);
        // (run() sends the record under the next sequence.)
        aimError = aim.step(input, *annPlayer, sequence + 1,
                            soldier->getAbsolutePosition() + math::Vec3(0.0f, 1.0f, 0.0f));
    };
    const int ids[] = {runner};
    h->chooseSteppedBots(ids, 1);
    ASSERT_TRUE(run([&] {
        aiming();
        return game::asGameSoldier(ann->getVehicle())->getPose() == 2 && aimError < 1.0f;
    }, 10.0)) << "Ann does not lie down aiming at the bot: pose "
              << game::asGameSoldier(ann->getVehicle())->getPose() << ", " << aimError << " degrees off";
    // The trigger pressed every other step while her sight is within 1.5
    // degrees of the bot (the rifle fires once a press, at most at its rate
    // of fire; its kick lifts her look), from a magazine kept full.
    int frame = 0;
    int shots = 0;
    const auto firing = [&] {
        aiming();
        if (rifle->getMagazineRounds(0) < rifle->getMagazineSize())
            ++shots;
        rifle->setMagazineRounds(0, rifle->getMagazineSize());
        if (frame++ % 2 == 0 && aimError < 1.5f) {
            game::PlayerInput& input = clientInput[&shooter];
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
    ASSERT_TRUE(flees) << slotsOf(runner) << "; camouflage item " << reads.camouflageItem << ", health "
                       << reads.health << ", camouflage " << reads.camouflage << ", threat " << reads.threat << " of "
                       << reads.threatEvents << " events, " << hits << " hits, " << shots << " shots";
    EXPECT_LT(reads.health, 0.3f) << "the bot reads its health as it is";
    // It runs 50 m at a soldier's pace: some 10 s, 30 s with room for a
    // loaded machine.
    const float fled = fromAnn();
    float aimedWorst = 0.0f;
    const bool away = stepUntil([&] {
        firing();
        aimedWorst = std::max(aimedWorst, aimError);
        return fromAnn() > 30.0f;
    }, 30.0);
    EXPECT_TRUE(away) << "the bot stays " << fromAnn() << " m from Ann (" << fled << " m when it chose Flee), "
                      << slotsOf(runner) << ", Ann's aim at most " << aimedWorst << " degrees off";
    // Ann's client sees it there too (its copy trails the server a little).
    const bool shown = stepUntil([&] {
        firing();
        return shownFromAnn() > 30.0f;
    }, 10.0);
    h->chooseSteppedBots(nullptr, 0);
    clientInput[&shooter] = game::PlayerInput{};
    EXPECT_TRUE(shown) << "Ann's client shows the bot " << shownFromAnn() << " m from her (-1: no copy)";
    EXPECT_GT(armor->getHitPoints(), 0.0f) << "the bot was killed";
}

// An engineer bot of team 2 with its kit's explosives (two charges) idles,
// crouching, in the field's point, which team 2 holds: once its side's
// strategic AI has looked over the point it names it as a charge objective
// (its cycle: some 35 s), and the bot chooses C4, takes the explosives
// (staying crouched) and places a charge there (the charge's object lies
// within a few metres of it). The bot is then held 30 m away (its side's
// strategic AI would send it back to defend the point) and Ann of team 1
// stands in the point: its progress falls, the strategic AI of team 2 sees
// it losing the point, no soldier of team 2 stands within 15 m of the
// charge, and the bot chooses C4 again and sets the charge off with its
// detonator (the charge's object goes; the sample charge is made to lie
// until then, as it goes off 3.5 s after it is placed).
TEST_F(SpecialBehavioursServerTest, AnEngineerBotChargesItsSidesPointAndSetsItOffFromAfar)
{
    ASSERT_TRUE(start());
    const ai::test::BotmindTestHooks* h = hooks();
    // The squads, as the console's AI.init makes them where bots may play:
    // the bot asks them whether a soldier of its side stands near its charge.
    ASSERT_TRUE(h->startSquads());
    testclient::TestClient& taker = join("Ann", false, 1);
    world::IPlayer* ann = spawnedPlayer(taker);
    ASSERT_NE(ann, nullptr);
    ASSERT_EQ(ann->getTeam(), 1);
    ASSERT_NE(world::g_objectTemplateManager->findTemplate("sample_grenade_projectile"), nullptr);
    console("ObjectTemplate.active sample_grenade_projectile\nObjectTemplate.timeToLive CRD_NONE/600/0/0\n"
            "ObjectTemplate.active sample_point_centre\nObjectTemplate.timeToLoseControl 60");
    game::GameLogic* logic = game::getGameLogic();
    game::IControlPoint* point = logic ? logic->findControlPoint(3) : nullptr;
    ASSERT_NE(point, nullptr);
    point->setTeam(2);
    point->setProgress(1.0f);
    const math::Vec3 pointAt = point->getControlPointObject()->getAbsolutePosition();
    // Ann away from the point while the charge is placed.
    place(ann->getVehicle(), math::Vec3(-60.0f, ann->getVehicle()->getAbsolutePosition().y, -60.0f));

    std::string why;
    const int engineer = spawnKitBotOf(game::KTEngineer, 2, why);
    if (engineer < 0 && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_GE(engineer, 0) << why;
    world::IObject* soldier = world::g_playerManager->getPlayer(engineer)->getDefaultVehicle();
    // The bot sees 5 m: it is to work on the point, not to fight Ann.
    console("aiSettings.setViewDistance 5");
    const math::Vec3 standAt(pointAt.x + 2.0f, soldier->getAbsolutePosition().y, pointAt.z);
    place(soldier, standAt);
    const int ids[] = {engineer};
    h->chooseSteppedBots(ids, 1);
    std::vector<world::IObject*> charges;
    const bool placed = stepUntil([&] {
        charges = objectsOf("sample_grenade_projectile");
        return !charges.empty();
    }, 80.0);
    ai::test::BotItemsView items;
    h->botItemsView(engineer, &items);
    ASSERT_TRUE(placed) << "no charge was placed; " << slotsOf(engineer) << "; point team " << point->getTeam()
                        << ", progress " << point->getProgress() << "; items " << items.count << ", in hand "
                        << items.current << "; " << chargeOf(engineer);
    EXPECT_EQ(patternOf(engineer), "C4");
    const std::uint32_t chargeId = charges.front()->getObjectId();
    stepUntil([] { return false; }, 2.0);
    EXPECT_LT(flatDistance(charges.front()->getAbsolutePosition(), standAt), 4.0f);
    ASSERT_TRUE(isLive(chargeId)) << "the charge went before the point was threatened";

    // The bot held 30 m away, Ann in the point.
    const math::Vec3 awayAt(pointAt.x + 30.0f, soldier->getAbsolutePosition().y, pointAt.z);
    place(soldier, awayAt);
    place(ann->getVehicle(), math::Vec3(pointAt.x - 2.0f, ann->getVehicle()->getAbsolutePosition().y, pointAt.z));
    float lowest = 1.0f;
    const bool detonated = stepUntil([&] {
        lowest = std::min(lowest, point->getProgress());
        if (flatDistance(soldier->getAbsolutePosition(), awayAt) > 1.0f)
            place(soldier, awayAt);
        return !isLive(chargeId);
    }, 120.0);
    h->chooseSteppedBots(nullptr, 0);
    EXPECT_TRUE(detonated) << "the charge still lies; the point's progress fell to " << lowest << ", its team "
                           << point->getTeam() << "; " << slotsOf(engineer) << "; " << chargeOf(engineer);
    EXPECT_LT(lowest, 0.75f);
}

} // namespace specialserver
