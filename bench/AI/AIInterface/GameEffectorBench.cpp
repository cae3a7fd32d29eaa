// The AI's bot cycle through the game effector (createBot, respawn,
// removePlayerByIndex) beside the game server's own cycle for the same
// player (createPlayer, the server game logic's spawn, destroyPlayer), in
// one run on the real game server, player manager and server game logic.
// The effector adds the settings' name, team balancing and the AI player's
// indirections; the goal is at most 1.3 times the server's own cycle.

#include "GameLogicTestSupport.h"
#include "ScriptedNetServer.h"

#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/GameEffector.h"
#include "AI/AIInterface/QVKnowledge/AIPlayer.h"
#include "Core/ClassManager.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/ServerConnection.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/GameServer/GameServer.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/GameServer/PlayerManagerRoster.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "RecordingLibraryInterfaces.h"
#include "Scene/Object/ObjectManager.h"

#include "NetworkedSpawnStandIns.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using game::test::StandInPlayer;

class BenchFace final : public game::test::NeutralServerPlayer {
public:
    explicit BenchFace(StandInPlayer& owner) : m_owner(owner) {}
    int getIndex() override { return m_owner.index; }
    const std::string& getName() override { return m_owner.name; }
    int getTeam() override { return m_owner.team; }
    bool isRemote() override { return remote; }
    void setRemote(bool r) override { remote = r; }
    bool isAI() override { return ai; }
    void setAI(bool a) override { ai = a; }
    bool remote = false;
    bool ai = false;

private:
    StandInPlayer& m_owner;
};

// A running round on the real game server with one connected client.
class BotWorld {
public:
    BotWorld()
    {
        StandInPlayer::makeServerFace = [this](StandInPlayer& player) {
            faces.push_back(std::make_unique<BenchFace>(player));
            return faces.back().get();
        };
        g.env.settings->numPlayersNeededToStart = 1;
        g.env.settings->startDelay = 0;
        g.scores.tickets[0] = 1000000;
        g.scores.tickets[1] = 1000000;
        g.env.stopServer();
        objects = new world::ObjectManager();
        world::g_objectManager = objects;
        game::g_networkManager = &network;
        server = new game::GameServer();
        server->setNetServerFactory([this] {
            net = new game::servertest::ScriptedNetServer();
            return net;
        });
        server->init();
        server->start("", 0);
        m_gamePointer = static_cast<core::IRefCounted*>(static_cast<game::IGameServer*>(server));
        game::test::publishSingleton(*core::g_classManager, "Game", &m_gamePointer, game::kIdGameServer);
        soldierTemplate = new ghosttest::NetworkedSoldierTemplate();
        m_previousTemplates = world::g_objectTemplateManager;
        templates = new ghosttest::SoldierOnlyTemplates(soldierTemplate);
        world::g_objectTemplateManager = templates;
        logic = &g.createServerGameLogic();
        g.env.write("Levels/t/Init.con", "rem empty level\n");
        logic->loadLevel("Levels/t/");
        if (net) {
            net->results.push_back({net::PRNewConnection, 0});
            server->receiveStep();
            server->getServerConnection(0)->state = 4;
        }
        g.addPlayer("Ann", 1);
        for (int i = 0; i < 10 && !logic->isRoundOpen(); ++i)
            logic->update(1.0f / 30.0f);
        server->setAIAvailable(true);
        settings = std::make_unique<ai::test::RecordingAISettings>(core::g_classManager, 8);
        settings->botName = "Robo";
        ai::AIInterfaceCache::fetchInterfaces();
    }
    ~BotWorld()
    {
        settings.reset();
        ai::AIInterfaceCache::clear();
        core::g_classManager->unregisterSingleton("Game");
        if (game::g_gameLogic) {
            game::IGameLogic* old = game::g_gameLogic;
            game::g_gameLogic = nullptr;
            old->release();
        }
        server->release();
        objects->shutdown();
        objects->release();
        world::g_objectManager = nullptr;
        game::g_networkManager = nullptr;
        world::g_objectTemplateManager = m_previousTemplates;
        delete templates;
        soldierTemplate->release();
        StandInPlayer::makeServerFace = nullptr;
    }
    bool ready() const { return net && logic && logic->isRoundOpen(); }
    // What the AI library sets on its bot before the spawn: team and group.
    StandInPlayer* prepare(int index)
    {
        auto* player = static_cast<StandInPlayer*>(g.players().getPlayer(index));
        if (player) {
            player->team = 1;
            player->spawnGroup = 1;
        }
        return player;
    }

    std::vector<std::unique_ptr<BenchFace>> faces;
    game::test::GameLogicEnvironment g;
    ghosttest::OnePointSpawnGroup group;
    game::NetworkManager network;
    world::ObjectManager* objects = nullptr;
    game::GameServer* server = nullptr;
    game::servertest::ScriptedNetServer* net = nullptr;
    ghosttest::NetworkedSoldierTemplate* soldierTemplate = nullptr;
    ghosttest::SoldierOnlyTemplates* templates = nullptr;
    game::ServerGameLogic* logic = nullptr;
    std::unique_ptr<ai::test::RecordingAISettings> settings;

private:
    void* m_gamePointer = nullptr;
    world::IObjectTemplateManager* m_previousTemplates = nullptr;
};

// The game server's own cycle of a bot's player.
void BM_GameServerPlayerCycle(benchmark::State& state)
{
    BotWorld w;
    if (!w.ready()) {
        state.SkipWithError("no running round");
        return;
    }
    for (auto _ : state) {
        const int index = w.server->createPlayer("Robo", true);
        StandInPlayer* player = w.prepare(index);
        if (!player || !w.logic->spawnPlayer(player)) {
            state.SkipWithError("the player was not made or not spawned");
            break;
        }
        w.server->destroyPlayer(game::serverFaceOf(player));
        // The connection's queue is sent and emptied every frame.
        w.server->getServerConnection(0)->getEventStream()->reset();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameServerPlayerCycle);

// The same cycle as the AI library runs it through the effector.
void BM_EffectorBotCycle(benchmark::State& state)
{
    BotWorld w;
    if (!w.ready()) {
        state.SkipWithError("no running round");
        return;
    }
    ai::GameEffector effector;
    for (auto _ : state) {
        int index = -1;
        int team = 0;
        std::string name;
        effector.createBot(index, team, name);
        StandInPlayer* player = w.prepare(index);
        if (!player) {
            state.SkipWithError("no bot was made");
            break;
        }
        ai::AIPlayer bot(player);
        effector.respawn(&bot);
        if (!player->alive) {
            state.SkipWithError("the bot was not spawned");
            break;
        }
        effector.removePlayerByIndex(index);
        w.server->getServerConnection(0)->getEventStream()->reset();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EffectorBotCycle);

} // namespace
