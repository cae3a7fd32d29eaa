#pragma once
// A test fixture running the whole server (application, game server, server
// game logic and the real players) on a copy of the sample mod inside the
// test's process, with test clients that join it over UDP on 127.0.0.1 and
// keep copies of what they are sent. run() steps the server and the clients
// in turn; join() adds a client.

#include "AppTestSupport.h"
#include "ClientCopies.h"
#include "TestClient.h"

#include "Core/EventManager.h"
#include "Core/SimulationClock.h"
#include "Core/System.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/PlayerInput.h"
#include "Game/Common/IGameServer.h"
#include "Game/Common/ISquadManager.h"
#include "Game/Main/Application.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"
#include "Game/Objects/Game/RemoteControlRegister.h"
#include "Game/Objects/Game/TargetRegister.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testclient {

// The level's crew carrier's network id: it is networked after the crate
// and the arm.
constexpr std::uint16_t kLevelCarrierId = 644;

class InProcessAppTest : public ::testing::Test {
protected:
    // Keeps the server's game time and tick over a scope in which a
    // client's game logic may reset the clock this process shares.
    class ServerClock {
    public:
        ServerClock() : m_tick(core::getTick()), m_time(core::getGameTime()) {}
        ~ServerClock()
        {
            core::setTick(m_tick);
            core::setGameTime(m_time);
        }
        ServerClock(const ServerClock&) = delete;
        ServerClock& operator=(const ServerClock&) = delete;

    private:
        unsigned m_tick;
        double m_time;
    };

    // The working folder's name, under the system's temporary folder;
    // options: further command-line options of the server.
    explicit InProcessAppTest(std::string folderName, std::string options = "")
        : m_folderName(std::move(folderName)), m_options(std::move(options))
    {
    }

    void SetUp() override
    {
        folder = std::make_unique<game::test::WorkingFolder>(m_folderName);
        std::filesystem::create_directories("mods");
        game::test::copySampleMod("mods/qv7300");
        addToMod();
        game::setTextConsoleFactory(&game::test::noScreen);
        core::g_system = new core::System();
        game::Application::lastFrameTime = 0.0;
        const std::string options = m_options.empty() ? std::string() : " " + m_options;
        ASSERT_TRUE(shell.init("+dedicated 1 +modPath mods/qv7300 +port 0" + options));
        app = shell.application();
        ASSERT_NE(app->services().serverStatus, nullptr);
        game::ServerStatusView view;
        app->services().serverStatus->getStatus(view);
        port = view.port;
        clientEvents = new core::EventManager();
        group = std::make_unique<ClientGroup>(clientEvents);
    }
    // Adds to the test copy of the mod before the server starts on it
    // (levels of the test's own); nothing by default.
    virtual void addToMod() {}
    void TearDown() override
    {
        group.reset();
        if (app)
            app->shutdown();
        shell.destroyApplication();
        if (clientEvents)
            clientEvents->release();
        core::g_system->release();
        core::g_system = nullptr;
        game::setTextConsoleFactory(nullptr);
        folder.reset();
    }
    // Server frames and client steps until done() holds or the seconds pass.
    template <class Done>
    bool run(Done done, double seconds = 20.0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // done() is asked once after each frame: its answer may rest on what
        // it stepped or recorded itself, so it is not asked again.
        bool answer = false;
        while (!(answer = done()) && std::chrono::steady_clock::now() < deadline) {
            now += 33;
            // An input record each step: the client's packets carry the
            // acknowledgements the server's ghosting waits for.
            ++sequence;
            for (auto& client : group->clients()) {
                if (client->getLocalPlayerIndex() < 0)
                    continue;
                game::PackedPlayerInput record;
                const auto own = clientInput.find(client.get());
                record.pack(own != clientInput.end() ? own->second : heldInput);
                record.sequence = sequence;
                client->sendInput(record);
            }
            // The clients' game logic never reaches the server's world
            // (client and server share this process): a client's round
            // reset would take the server's level objects for its own.
            world::IObjectManager* objects = world::g_objectManager;
            world::g_objectManager = nullptr;
            {
                // Nor its round reset the server's clock, which the
                // process shares.
                const ServerClock clock;
                group->step(now);
            }
            world::g_objectManager = objects;
            if (!app->frame())
                return done();
        }
        return answer;
    }
    // eventsOnCopies: the events the client carries out act on its copies.
    // team: asks for that team and its first spawn group once playing;
    // kit: the kit of that team he spawns with (below 0: the default).
    TestClient& join(const std::string& name, bool eventsOnCopies = false, int team = 0, int kit = -1)
    {
        ClientOptions options;
        options.player.name = name;
        options.team = team;
        options.kit = kit;
        options.spawnAtTeamGroup = team > 0;
        options.keepCopies = true;
        options.eventsOnCopies = eventsOnCopies;
        // (Made with the server's world out of reach, as each step above;
        // the client's game logic leaves the server's target and
        // remote-control registers in place, where the server's target
        // objects and remote-controlled markers enter.)
        // The client's game logic starts with a round reset, which in a
        // client program kills and resets its own players, clears its own
        // squads and clock and tells its own game logic: here the server's
        // players, squad manager (its commanders and orders), clock and
        // event manager are kept out of its reach (the reset's notice goes
        // to the clients' event manager, as every client step's events do).
        world::IObjectManager* objects = world::g_objectManager;
        world::g_objectManager = nullptr;
        world::IPlayerManager* players = world::g_playerManager;
        world::g_playerManager = nullptr;
        core::EventManager* events = core::g_eventManager;
        if (clientEvents)
            core::g_eventManager = clientEvents;
        game::ITargetRegister* targets = game::getTargetRegister();
        game::IRemoteControlRegister* remotes = game::getRemoteControlRegister();
        game::ISquadManager* squads = game::g_squadManager;
        game::g_squadManager = nullptr;
        TestClient* client = nullptr;
        {
            const ServerClock clock;
            client = &group->add(options);
        }
        game::g_squadManager = squads;
        core::g_eventManager = events;
        world::g_playerManager = players;
        game::setTargetRegister(targets);
        game::setRemoteControlRegister(remotes);
        world::g_objectManager = objects;
        EXPECT_TRUE(client->connect("127.0.0.1", port));
        return *client;
    }

    // The server's player of the client once its soldier stands in the
    // world (null when that does not happen within 30 s).
    world::IPlayer* spawnedPlayer(TestClient& client)
    {
        world::IPlayer* player = nullptr;
        const bool spawned = run([&] {
            const int index = client.getLocalPlayerIndex();
            player = index >= 0 ? world::g_playerManager->getPlayer(index) : nullptr;
            return player && game::asGameSoldier(player->getVehicle());
        }, 30.0);
        return spawned ? player : nullptr;
    }

    // The client presses the weapon key of the slot for a moment, then lets
    // every key go.
    void selectWeapon(TestClient& client, int slot)
    {
        game::PlayerInput& input = clientInput[&client];
        input = game::PlayerInput{};
        input.setValid(game::PIWeaponSelect1 + slot - 1, true);
        input.setValue(game::PIWeaponSelect1 + slot - 1, 1.0f);
        run([] { return false; }, 0.5);
        input = game::PlayerInput{};
        run([] { return false; }, 1.0);
    }

    // The level's crew carrier (null when its id holds anything else).
    static game::PlayerControlObject* levelCarrier()
    {
        game::PlayerControlObject* carrier =
            game::asPlayerControlObject(game::g_networkManager->findObject(kLevelCarrierId));
        return carrier && carrier->pcoTemplate()->getName() == "sample_carrier" ? carrier : nullptr;
    }

    // The lines of the client that begin with the text.
    static std::vector<std::string> linesStartingWith(TestClient& client, const std::string& start)
    {
        std::vector<std::string> found;
        for (const std::string& l : client.lines())
            if (l.rfind(start, 0) == 0)
                found.push_back(l);
        return found;
    }

    // Live objects of the projectile template more than 5 m out ahead of
    // the transform (along its third row).
    static int projectilesAhead(const std::string& templateName, const math::Mat4& from)
    {
        int n = 0;
        for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
            world::IObject* object = entry.second;
            if (object && !object->isObjectDestroyed() && object->getTemplate() &&
                object->getTemplate()->getName() == templateName &&
                math::Vec3::dot(object->getAbsolutePosition() - from.getTranslation(), from.getRow(2)) > 5.0f)
                ++n;
        }
        return n;
    }

    std::unique_ptr<game::test::WorkingFolder> folder;
    game::ApplicationShell shell;
    game::Application* app = nullptr;
    int port = 0;
    core::EventManager* clientEvents = nullptr;
    std::unique_ptr<ClientGroup> group;
    std::uint32_t now = 0;
    int sequence = 0;
    // What every client's input record holds, unless the client has its
    // own entry below.
    game::PlayerInput heldInput;
    std::map<const TestClient*, game::PlayerInput> clientInput;

private:
    std::string m_folderName;
    std::string m_options;
};

} // namespace testclient
