#pragma once
// Bots driven by the test on the whole server in process: the test hooks
// library (the AI library's sources with hooks) loaded through the real
// loader, the sample level's co-op layout, and bots made by the game's
// effector, added by AI.addBot and, when asked, seated by the game's
// effector in a vehicle or one of its seats (by the vehicle's object name
// and the seat's index) or left on foot as soldiers.
//
// The bot belongs to no squad, so the bot manager never updates it; and
// seatBot gives the seat's AI template the vehicle kind "Driven", which the
// settings hold no behaviours, interpreters or look mode for, so nothing of
// its own writes its inputs (every object of that AI template is of that
// kind from then on, in this test's process). On foot the soldier keeps the
// soldiers' kind unless the test calls makeDrivenKind for it. Every
// server step of drive() the test's callback gets the bot (its library
// records through the hooks, its input record) and calls the routines under
// test, and the real game reads the record the callback leaves.
//
//   class FlyingTest : public ai::test::BotDriverTest {
//   protected:
//       FlyingTest() : BotDriverTest("qv_flying") {}
//   };
//   TEST_F(FlyingTest, ...) {
//       ASSERT_TRUE(startCoopLayout());
//       std::string why;
//       BotDriver* pilot = addDriver(why);
//       ASSERT_NE(pilot, nullptr) << why;
//       ASSERT_TRUE(seatBot(*pilot, "sample_helicopter", 0, why)) << why;
//       pilot->onStep = [&](BotDriverStep& step) { step.hooks.someRoutine(step.view.bot, ...); };
//       drive([&] { return reached(); }, 30.0);
//   }
//
// run() of the fixture steps the server without calling the drivers.
// spawnSideBot makes a bot of the game's effector at a point for cases that
// steer it otherwise, and awaitEffectorSpawn is the wait for an effector's
// new player to spawn, for fixtures of their own.

#include "ClientCopies.h"
#include "InProcessApp.h"
#include "LevelBots.h"
#include "TestHooks.h"

#include "AI/AIInterface/AITemplate.h"
#include "AI/AIInterface/AITemplateManager.h"
#include "AI/AIInterface/AITemplatePlugIn.h"
#include "AI/Interface/IAIObject.h"
#include "Core/SimulationClock.h"
#include "Game/Common/IGameServer.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/PlayerInput.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Common/AISystem.h"
#include "Platform/DynamicLibrary.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectFlags.h"
#include "AI/Interface/IAI.h"
#include "IO/Console/IConsole.h"
#include "Physics/ICollisionManager.h"
#include "Physics/IPhysicsNode.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace ai::test {

// The player the game's effector made as id (a negative id is the hooks'
// refusal: -2 when the game registers no effector), once wait(done,
// seconds) has seen him alive with a soldier; null with the reason.
template <class Wait>
world::IPlayer* awaitEffectorSpawn(int id, std::string& why, Wait wait)
{
    if (id < 0) {
        why = id == -2 ? "the game registers no effector in this build" : "the effector made no player";
        return nullptr;
    }
    world::IPlayer* player = nullptr;
    if (!wait([&] {
            player = world::g_playerManager->getPlayer(id);
            return player && player->isAlive() && player->getDefaultVehicle();
        }, 30.0)) {
        why = "the bot player did not spawn";
        return nullptr;
    }
    return player;
}

// What a driver's callback gets each server step.
struct BotDriverStep {
    const BotmindTestHooks& hooks;
    // The bot's records as they are now (refreshed before the call).
    const BotDriverView& view;
    int playerId;
    // Steps driven so far for this bot (0 at the first call).
    int step;
    double gameTime;
    world::IPlayer* player;
    // What the player controls now: the seat, the vehicle or the soldier.
    world::IObject* vehicle;
    // The bot's input record, which the game reads after the call.
    game::PlayerInput& inputs;
};

struct BotDriver {
    int playerId = -1;
    int team = 0;
    world::IPlayer* player = nullptr;
    // Called every server step of drive() while the bot's player is alive.
    std::function<void(BotDriverStep&)> onStep;
    int steps = 0;
    BotDriverView view;
};

class BotDriverTest : public testclient::InProcessAppTest {
protected:
    // The vehicle kind of the driven seats: the settings hold nothing for it.
    static constexpr const char* kDrivenKind = "Driven";

    explicit BotDriverTest(std::string folderName)
        : InProcessAppTest(std::move(folderName), "+botmind botmind_testhooks.dll")
    {
    }

    // The hooks of the loaded copy (the loader's reference keeps it mapped).
    static const BotmindTestHooks* hooks()
    {
        const std::string path = std::string(QV_BIN_DIR) + "/libbotmind_testhooks.so";
        void* library = platform::openLibrary(path);
        if (!library)
            return nullptr;
        auto function = reinterpret_cast<BotmindTestHooksFunction>(platform::librarySymbol(library, "botmindTestHooks"));
        platform::closeLibrary(library);
        return function ? function() : nullptr;
    }

    static world::IPlayerControlObject* controlOf(world::IObject* object)
    {
        return object ? static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject))
                      : nullptr;
    }

    static IAIObject* aiObjectOf(world::IObject* object)
    {
        return object ? static_cast<IAIObject*>(object->getExtension(kIdAIObject, kIdAIObject)) : nullptr;
    }

    // Runs console lines as the server's operator would type them; what
    // they printed.
    static std::string console(const std::string& lines)
    {
        std::string output;
        io::g_mainConsole->execute(lines + "\n", output, false, false, false, false, false);
        return output;
    }

    // The client's copy of the player's soldier, placed by its ghost alone
    // (out of the server's grid and physics in this shared process).
    static world::IObject* soldierCopy(testclient::TestClient& client, world::IPlayer* player)
    {
        world::IObject* soldier = player ? player->getDefaultVehicle() : nullptr;
        game::NetworkableBase* state = soldier ? game::networkableOf(soldier) : nullptr;
        if (!state || !client.copies())
            return nullptr;
        world::IObject* copy =
            client.copies()->addObject(soldier->getTemplate()->getName(), static_cast<std::uint16_t>(state->id));
        if (!copy)
            return nullptr;
        copy->updateFlags(0, world::OFIsInGrid | world::OFHasCollision | world::OFHasUpdate);
        if (physics::IPhysicsNode* node = physics::getPhysicsNode(copy))
            node->setIsDisabled(true);
        return copy;
    }

    // Once the AI is up, runs the co-op layout of the sample level, waits
    // until the AI has started on it in full mode, takes the level's own
    // bots out and makes AIMain with room for maxBots bots; false when a wait
    // runs out, the level made no AIMain or the new one does not start.
    bool startCoopLayout(int maxBots = 4)
    {
        if (!run([] { return game::getAIObject() && game::getAIObject()->isInitialized(); }))
            return false;
        std::string output;
        io::g_mainConsole->execute("admin.runLevel sample_flats gpm_coop 16\n", output, false, false, false, false,
                                   false);
        if (!run([] {
                return game::getAIObject() && game::getAIObject()->isInitialized() &&
                       !game::getAIObject()->isLimited();
            }, 40.0))
            return false;
        const BotmindTestHooks* h = hooks();
        return h && takeOutLevelBots(*h, [&](auto done, double seconds) { return run(done, seconds); }) &&
               h->setMaxBots(maxBots, false) && std::string(h->initAIMain()) == "AIMain initiated.";
    }

    // run() as a wait of the effector's helpers (defined before
    // them: they deduce its type).
    auto stepper()
    {
        return [this](auto done, double seconds) { return run(done, seconds); };
    }

    // A player the game's effector makes once the round is open (with the
    // kit, or of the effector's choosing for kit -1), spawned as a soldier
    // with its free camera off and added by AI.addBot: its id (its team in
    // team, its game player in spawned), or -1 with the reason.
    int spawnAddedBot(int kit, int& team, std::string& why, world::IPlayer** spawned = nullptr)
    {
        int id = -1;
        world::IPlayer* player = spawnEffectorBot(
            [&](const BotmindTestHooks& h) {
                return id = kit < 0 ? h.createBotPlayer(&team) : h.createKitBotPlayer(&team, kit);
            },
            team, true, why, stepper());
        if (!player)
            return -1;
        if (spawned)
            *spawned = player;
        return id;
    }

    // A bot player the game's effector makes for the side once the round is
    // open, spawned as a soldier at the point with its free camera off and,
    // when addToAI, added by AI.addBot: its player, or null with the reason.
    // wait(done, seconds) steps the server until done() holds.
    template <class Wait>
    world::IPlayer* spawnSideBot(int side, const math::Vec3& at, std::string& why, bool addToAI, Wait wait)
    {
        int team = side;
        return spawnEffectorBot([&](const BotmindTestHooks& h) { return h.createSideBotPlayer(side, at.x, at.y, at.z); },
                                team, addToAI, why, wait);
    }

    // The same, the waits timed by run().
    world::IPlayer* spawnSideBot(int side, const math::Vec3& at, std::string& why, bool addToAI = true)
    {
        return spawnSideBot(side, at, why, addToAI, stepper());
    }

    // A bot made by the game's effector once the round is open, spawned as a
    // soldier and added by AI.addBot; null with the reason when that fails.
    // Its player's free camera is switched off, as a client does for his
    // own, so the game reads its input record for the soldier.
    BotDriver* addDriver(std::string& why)
    {
        const BotmindTestHooks* h = hooks();
        auto driver = std::make_unique<BotDriver>();
        world::IPlayer* player = nullptr;
        const int id = spawnAddedBot(-1, driver->team, why, &player);
        if (id < 0)
            return nullptr;
        driver->playerId = id;
        driver->player = player;
        if (!h->driverView(id, &driver->view) || !driver->view.inputs) {
            why = "the bot has no input record";
            return nullptr;
        }
        m_drivers.push_back(std::move(driver));
        return m_drivers.back().get();
    }

    // Runs a vehicle's script again after the level load, as a level placing
    // the vehicle would have: the load keeps only the templates and the
    // collision meshes its objects use, so the script's meshes load at once
    // rather than wait for a level load's deferred pass. The console's text.
    static std::string runVehicleScript(const std::string& templateName)
    {
        std::string arguments[8], output;
        physics::ICollisionManager* meshes = physics::g_collisionManager;
        const bool deferred = meshes && meshes->getUseDeferredLoading();
        if (meshes)
            meshes->setUseDeferredLoading(false);
        io::g_mainConsole->run("Objects/vehicles/" + templateName + ".con", arguments, 8, output);
        if (meshes)
            meshes->setUseDeferredLoading(deferred);
        return output;
    }

    // The live vehicle of the template name closest to the point whose seat
    // of the index is free; null when none.
    static world::IObject* findVehicle(const std::string& templateName, const math::Vec3& near, int seatIndex = 0)
    {
        world::IObject* best = nullptr;
        float bestDistance = std::numeric_limits<float>::max();
        for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
            world::IObject* object = entry.second;
            if (!object || object->isObjectDestroyed() || !object->getTemplate() ||
                object->getTemplate()->getName() != templateName || object->getParent())
                continue;
            auto* control = controlOf(seatOf(object, seatIndex));
            if (!control || control->getOccupingPlayer())
                continue;
            const float distance = (object->getAbsolutePosition() - near).length();
            if (distance < bestDistance) {
                bestDistance = distance;
                best = object;
            }
        }
        return best;
    }

    // The vehicle's seat of the index as the game's seat keys count them
    // (0 the first; a vehicle without listed seats is its own seat 0).
    static world::IObject* seatOf(world::IObject* vehicle, int seatIndex)
    {
        world::IPlayerControlObject* control = controlOf(vehicle);
        if (!control || seatIndex < 0)
            return nullptr;
        std::vector<world::IObject*> seats = control->getPositionObjects();
        if (seats.empty())
            seats.push_back(vehicle);
        return seatIndex < static_cast<int>(seats.size()) ? seats[seatIndex] : nullptr;
    }

    // Registers the vehicle kind "Driven" (once) and makes it the kind of
    // the object's AI template; false with the reason when the object has
    // no AI template with a Unit plug-in.
    static bool makeDrivenKind(world::IObject* object, std::string& why)
    {
        IAIObject* record = aiObjectOf(object);
        AITemplateManager* templates = AITemplateManager::get();
        AITemplate* aiTemplate = record && templates ? templates->findTemplate(record->getAITemplateName()) : nullptr;
        auto* unit = aiTemplate ? dynamic_cast<UnitPlugIn*>(aiTemplate->getPlugIn(AITemplatePlugIn::Unit)) : nullptr;
        if (!unit) {
            why = "the object has no AI template with a Unit plug-in";
            return false;
        }
        unit->setEquipmentTypeName(kDrivenKind);
        if (unit->getEquipmentTypeName() != kDrivenKind) {
            std::string output;
            io::g_mainConsole->execute("aiSettings.setVehicle " + std::string(kDrivenKind) + "\n", output, false,
                                       false, false, false, false);
            unit->setEquipmentTypeName(kDrivenKind);
        }
        if (unit->getEquipmentTypeName() != kDrivenKind) {
            why = "the settings did not register the kind " + std::string(kDrivenKind);
            return false;
        }
        return true;
    }

    // The game's effector seats the bot in the vehicle's seat of the index;
    // true once the bot's records moved to the seat's and its kind is inert
    // (else false with the reason).
    bool seatBot(BotDriver& driver, world::IObject* vehicle, int seatIndex, std::string& why)
    {
        const BotmindTestHooks* h = hooks();
        world::IObject* seat = seatOf(vehicle, seatIndex);
        IAIObject* record = aiObjectOf(seat);
        if (!h || !seat || !record) {
            why = "no seat " + std::to_string(seatIndex) + " with an AI object";
            return false;
        }
        if (!makeDrivenKind(seat, why))
            return false;
        BotDriverView before;
        h->driverView(driver.playerId, &before);
        if (!h->botPutIntoObject(driver.playerId, record)) {
            why = "the effector refused the seat";
            return false;
        }
        if (driver.player->getVehicle() != seat) {
            why = "the game did not seat the player";
            return false;
        }
        // The game's vehicle event moves the bot to the seat's record.
        const int expected = record->getKnowledge(driver.team, false);
        if (!run([&] {
                return h->driverView(driver.playerId, &driver.view) && driver.view.vehicleHandle == expected &&
                       expected != before.vehicleHandle;
            }, 5.0)) {
            why = "the bot's vehicle stayed " + std::to_string(driver.view.vehicleHandle) + " (the seat's record is " +
                  std::to_string(expected) + ")";
            return false;
        }
        return inert(driver.view, why);
    }

    // The same in the free vehicle of the name closest to the bot.
    bool seatBot(BotDriver& driver, const std::string& vehicleName, int seatIndex, std::string& why)
    {
        world::IObject* soldier = driver.player->getVehicle();
        world::IObject* vehicle =
            findVehicle(vehicleName, soldier ? soldier->getAbsolutePosition() : math::Vec3(), seatIndex);
        if (!vehicle) {
            why = "no free " + vehicleName + " with a seat " + std::to_string(seatIndex);
            return false;
        }
        return seatBot(driver, vehicle, seatIndex, why);
    }

    // The game's effector seats the bot in the vehicle's first seat, keeping
    // the vehicle's own kind (its behaviours and interpreters drive it);
    // true once the bot's records moved to the seat's (else false with the
    // reason).
    bool seatInOwnKind(BotDriver& driver, world::IObject* vehicle, std::string& why)
    {
        const BotmindTestHooks* h = hooks();
        world::IObject* seat = seatOf(vehicle, 0);
        IAIObject* record = aiObjectOf(seat);
        if (!h || !seat || !record) {
            why = "no first seat with an AI object";
            return false;
        }
        if (!h->botPutIntoObject(driver.playerId, record) || driver.player->getVehicle() != seat) {
            why = "the effector did not seat the player";
            return false;
        }
        const int expected = record->getKnowledge(driver.team, false);
        if (!run([&] { return h->driverView(driver.playerId, &driver.view) && driver.view.vehicleHandle == expected; },
                 5.0)) {
            why = "the bot's records did not move to the seat's";
            return false;
        }
        return true;
    }

    // Server steps until done() holds or the seconds pass; every step each
    // driver whose player is alive gets its callback before the server's
    // frame reads the input records.
    template <class Done>
    bool drive(Done done, double seconds = 20.0)
    {
        const BotmindTestHooks* h = hooks();
        return run([&] {
            for (auto& driver : m_drivers)
                stepDriver(*h, *driver);
            return done();
        }, seconds);
    }

    // Whether the kind holds nothing that would write the bot's inputs
    // (else false with what it holds).
    static bool inert(const BotDriverView& view, std::string& why)
    {
        if (view.behaviours == 0 && view.interpreters == 0 && !view.lookMode)
            return true;
        why = "the bot's vehicle kind " + std::to_string(view.vehicleKind) + " holds " +
              std::to_string(view.behaviours) + " behaviours, " + std::to_string(view.interpreters) +
              " interpreters" + (view.lookMode ? " and a look mode" : "");
        return false;
    }

private:
    // Once wait() sees the round open, the player the game's effector makes
    // by create(hooks) (which answers his id and leaves his team in team),
    // spawned as a soldier with his free camera off (as a client does for
    // his own player: the game reads the input record for the soldier, and
    // the bot does not take the free camera for its vehicle) and, when
    // addToAI, added by AI.addBot; null with the reason.
    template <class Create, class Wait>
    world::IPlayer* spawnEffectorBot(Create create, const int& team, bool addToAI, std::string& why, Wait wait)
    {
        const BotmindTestHooks* h = hooks();
        auto* logic = dynamic_cast<game::ServerGameLogic*>(game::getServerGameLogic());
        if (!h || !logic || !wait([&] { return logic->isRoundOpen(); }, 20.0)) {
            why = "the round did not open";
            return nullptr;
        }
        const int id = create(*h);
        world::IPlayer* player = awaitEffectorSpawn(id, why, wait);
        if (!player)
            return nullptr;
        if (addToAI && !h->addBot(id, team)) {
            why = "AIMain refused the bot";
            return nullptr;
        }
        if (auto* gamePlayer = dynamic_cast<game::Player*>(player))
            gamePlayer->setFreeCameraActive(false);
        return player;
    }

    void stepDriver(const BotmindTestHooks& h, BotDriver& driver)
    {
        if (!driver.onStep || !driver.player || !driver.player->isAlive() || !h.driverView(driver.playerId, &driver.view) ||
            !driver.view.inputs)
            return;
        BotDriverStep step{h,
                           driver.view,
                           driver.playerId,
                           driver.steps,
                           core::getGameTime(),
                           driver.player,
                           driver.player->getVehicle(),
                           *static_cast<game::PlayerInput*>(driver.view.inputs)};
        driver.onStep(step);
        ++driver.steps;
    }

    std::vector<std::unique_ptr<BotDriver>> m_drivers;
};

} // namespace ai::test
