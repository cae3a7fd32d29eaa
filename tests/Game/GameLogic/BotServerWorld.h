#pragma once
// A running round on the real game server, player manager and server game
// logic, with one playing client (Ann of team 1), one spawn group of team 1,
// the AI library's settings (bot name "Robo") and the AI marked available:
// what the game effector needs to make, spawn and remove bots. Players get
// a server face that keeps the AI and remote marks.

#include "GameLogicTestSupport.h"
#include "ScriptedNetServer.h"

#include "AI/AIInterface/AIInterfaceCache.h"
#include "Core/ClassManager.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/ServerConnection.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/GameServer/GameServer.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "RecordingLibraryInterfaces.h"
#include "Scene/Object/ObjectManager.h"

#include "NetworkedSpawnStandIns.h"

#include <memory>
#include <string>
#include <vector>

namespace game::test {

class BotServerFace final : public NeutralServerPlayer {
public:
    explicit BotServerFace(StandInPlayer& owner) : m_owner(owner) {}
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

class BotServerWorld {
public:
    BotServerWorld()
    {
        StandInPlayer::makeServerFace = [this](StandInPlayer& player) {
            faces.push_back(std::make_unique<BotServerFace>(player));
            return faces.back().get();
        };
        g.env.settings->numPlayersNeededToStart = 1;
        g.env.settings->startDelay = 0;
        g.scores.tickets[0] = 1000000;
        g.scores.tickets[1] = 1000000;
        // The real game server takes the stand-in's place as "Game".
        g.env.stopServer();
        objects = new world::ObjectManager();
        world::g_objectManager = objects;
        g_networkManager = &network;
        server = new GameServer();
        server->setNetServerFactory([this] {
            net = new servertest::ScriptedNetServer();
            return net;
        });
        server->init();
        server->start("", 0);
        publishServer();
        soldierTemplate = new ghosttest::NetworkedSoldierTemplate();
        m_previousTemplates = world::g_objectTemplateManager;
        templates = new ghosttest::SoldierOnlyTemplates(soldierTemplate);
        world::g_objectTemplateManager = templates;
        logic = &g.createServerGameLogic();
        g.env.write("Levels/t/Init.con", "rem empty level\n");
        if (!logic->loadLevel("Levels/t/") || !net)
            return;
        net->results.push_back({net::PRNewConnection, 0});
        server->receiveStep();
        server->getServerConnection(0)->state = 4;
        ann = g.addPlayer("Ann", 1);
        for (int i = 0; i < 10 && !logic->isRoundOpen(); ++i)
            logic->update(1.0f / 30.0f);
        // The level's AI library was initialised.
        server->setAIAvailable(true);
        aiSettings = std::make_unique<ai::test::RecordingAISettings>(core::g_classManager, 8);
        aiSettings->botName = "Robo";
        ai::AIInterfaceCache::fetchInterfaces();
    }
    ~BotServerWorld()
    {
        aiSettings.reset();
        ai::AIInterfaceCache::clear();
        withdrawServer();
        if (g_gameLogic) {
            IGameLogic* old = g_gameLogic;
            g_gameLogic = nullptr;
            old->release();
        }
        server->release();
        objects->shutdown();
        objects->release();
        world::g_objectManager = nullptr;
        g_networkManager = nullptr;
        world::g_objectTemplateManager = m_previousTemplates;
        delete templates;
        soldierTemplate->release();
        StandInPlayer::makeServerFace = nullptr;
    }
    BotServerWorld(const BotServerWorld&) = delete;
    BotServerWorld& operator=(const BotServerWorld&) = delete;

    bool ready() const { return net && ann && logic->isRoundOpen(); }
    // No "Game" singleton: the program is no server.
    void withdrawServer()
    {
        if (m_gamePointer)
            core::g_classManager->unregisterSingleton("Game");
        m_gamePointer = nullptr;
    }
    StandInPlayer* player(int index) { return static_cast<StandInPlayer*>(g.players().getPlayer(index)); }
    // What the AI library sets on its bot before a spawn: team 1 and the
    // level's group.
    StandInPlayer* prepareBot(int index)
    {
        StandInPlayer* bot = player(index);
        if (bot) {
            bot->team = 1;
            bot->spawnGroup = 1;
            bot->alive = false;
        }
        return bot;
    }
    // The client's connection, whose queue a frame would send and empty.
    ServerConnection* client() { return server->getServerConnection(0); }

    std::vector<std::unique_ptr<BotServerFace>> faces;
    GameLogicEnvironment g;
    ghosttest::OnePointSpawnGroup group;
    NetworkManager network;
    world::ObjectManager* objects = nullptr;
    GameServer* server = nullptr;
    servertest::ScriptedNetServer* net = nullptr;
    ghosttest::NetworkedSoldierTemplate* soldierTemplate = nullptr;
    ghosttest::SoldierOnlyTemplates* templates = nullptr;
    ServerGameLogic* logic = nullptr;
    StandInPlayer* ann = nullptr;
    std::unique_ptr<ai::test::RecordingAISettings> aiSettings;

private:
    void publishServer()
    {
        m_gamePointer = static_cast<core::IRefCounted*>(static_cast<IGameServer*>(server));
        publishSingleton(*core::g_classManager, "Game", &m_gamePointer, kIdGameServer);
    }

    void* m_gamePointer = nullptr;
    world::IObjectTemplateManager* m_previousTemplates = nullptr;
};

} // namespace game::test
