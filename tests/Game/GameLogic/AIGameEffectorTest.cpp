// The AI's game effector in-process with the real game server, player
// manager and server game logic: bots made with the settings' name on the
// side team balancing picks, auto-controller players from 256, removal by
// index, spawning (only on the server program where a position is given),
// killing, and the server's bot skill.

#include "GameLogicTestSupport.h"
#include "ScriptedNetServer.h"

#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/GameEffector.h"
#include "AI/AIInterface/QVKnowledge/AIPlayer.h"
#include "Core/ClassManager.h"
#include "Core/SettingsRepository.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/PlayerEvents.h"
#include "Game/Common/ServerConnection.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/GameServer/GameServer.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "RecordingLibraryInterfaces.h"
#include "Scene/Object/ObjectManager.h"

#include "NetworkedSpawnStandIns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace game::test {
namespace {

// The game server's face of a stand-in player.
class ServerFace final : public NeutralServerPlayer {
public:
    explicit ServerFace(StandInPlayer& owner) : m_owner(owner) {}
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

class AIGameEffectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StandInPlayer::makeServerFace = [this](StandInPlayer& player) {
            faces.push_back(std::make_unique<ServerFace>(player));
            return faces.back().get();
        };
        g.env.settings->numPlayersNeededToStart = 1;
        g.env.settings->startDelay = 0;
        g.scores.tickets[0] = 5;
        g.scores.tickets[1] = 5;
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
        ASSERT_NE(net, nullptr);
        m_gamePointer = static_cast<core::IRefCounted*>(static_cast<IGameServer*>(server));
        test::publishSingleton(*core::g_classManager, "Game", &m_gamePointer, kIdGameServer);
        soldierTemplate = new ghosttest::NetworkedSoldierTemplate();
        m_previousTemplates = world::g_objectTemplateManager;
        templates = new ghosttest::SoldierOnlyTemplates(soldierTemplate);
        world::g_objectTemplateManager = templates;
        logic = &g.createServerGameLogic();
        g.env.write("Levels/t/Init.con", "rem empty level\n");
        ASSERT_TRUE(logic->loadLevel("Levels/t/"));
        // One playing client, whose player is Ann of team 1.
        net->results.push_back({net::PRNewConnection, 0});
        server->receiveStep();
        server->getServerConnection(0)->state = 4;
        ann = g.addPlayer("Ann", 1);
        for (int i = 0; i < 10 && !logic->isRoundOpen(); ++i)
            logic->update(1.0f / 30.0f);
        ASSERT_TRUE(logic->isRoundOpen());
        // The level's AI library was initialised.
        server->setAIAvailable(true);
        aiSettings = new ai::test::RecordingAISettings(core::g_classManager, 8);
        aiSettings->botName = "Robo";
        ai::AIInterfaceCache::fetchInterfaces();
    }
    void TearDown() override
    {
        delete aiSettings;
        ai::AIInterfaceCache::clear();
        if (m_gamePointer)
            core::g_classManager->unregisterSingleton("Game");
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
    void withdrawServer()
    {
        core::g_classManager->unregisterSingleton("Game");
        m_gamePointer = nullptr;
    }
    // The type ids the client's connection has queued.
    std::vector<int> queued()
    {
        std::vector<int> out;
        for (NetworkEvent* e : server->getServerConnection(0)->getEventStream()->getSendQueue())
            out.push_back(e->getTypeId());
        return out;
    }
    int countQueued(int typeId)
    {
        const std::vector<int> types = queued();
        return static_cast<int>(std::count(types.begin(), types.end(), typeId));
    }
    StandInPlayer* standIn(int index) { return static_cast<StandInPlayer*>(g.players().getPlayer(index)); }
    // A bot of team 1 at the level's one spawn group.
    StandInPlayer* makeBot()
    {
        int index = -1;
        int team = 0;
        std::string name;
        effector.createBot(index, team, name);
        StandInPlayer* bot = index >= 0 ? standIn(index) : nullptr;
        if (bot) {
            bot->team = 1;
            bot->spawnGroup = 1;
            bot->alive = false;
        }
        return bot;
    }

    std::vector<std::unique_ptr<ServerFace>> faces;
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
    ai::test::RecordingAISettings* aiSettings = nullptr;
    ai::GameEffector effector;

private:
    void* m_gamePointer = nullptr;
    world::IObjectTemplateManager* m_previousTemplates = nullptr;
};

TEST_F(AIGameEffectorTest, ABotTakesTheSettingsNameAndTheBalancedSide)
{
    // Ann plays for team 1: balancing picks team 2.
    ASSERT_EQ(g.players().teamBalance(), 2);
    int index = -1;
    int team = 0;
    std::string name;
    effector.createBot(index, team, name);
    EXPECT_EQ(index, 254);
    EXPECT_EQ(team, 2);
    EXPECT_EQ(name, "Robo");
    ASSERT_NE(standIn(254), nullptr);
    EXPECT_EQ(standIn(254)->getName(), "Robo");
    EXPECT_TRUE(faces.back()->ai);
    EXPECT_EQ(countQueued(CreatePlayerEvent::kTypeId), 1) << "the client hears of the bot";

    // A name of its own is kept; a taken one gets the index.
    name = "Zed";
    effector.createBot(index, team, name);
    EXPECT_EQ(index, 253);
    EXPECT_EQ(standIn(253)->getName(), "Zed");
    name.clear();
    effector.createBot(index, team, name);
    EXPECT_EQ(index, 252);
    EXPECT_EQ(standIn(252)->getName(), "Robo_252");
    effector.createPlayer(index, "Kit");
    EXPECT_EQ(index, 251);

    // Not a server (no game server services): nothing is made.
    withdrawServer();
    name.clear();
    effector.createBot(index, team, name);
    EXPECT_EQ(index, -1);
    effector.createPlayer(index, "Late");
    EXPECT_EQ(index, -1);
    effector.createPlayerSlot(index);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(standIn(250), nullptr);
}

TEST_F(AIGameEffectorTest, SlotsAreAutoControllerPlayersFrom256)
{
    int index = -1;
    effector.createPlayerSlot(index);
    EXPECT_EQ(index, 256);
    effector.createPlayerSlot(index);
    EXPECT_EQ(index, 257);
    EXPECT_EQ(g.players().getNumberOfAutoControllerPlayers(), 2);
    // Not bots: the player list still holds Ann only.
    EXPECT_EQ(g.players().getPlayers().size(), 1u);
}

TEST_F(AIGameEffectorTest, RemovingByAnIndexOfNoPlayerChangesNothing)
{
    StandInPlayer* bot = makeBot();
    ASSERT_NE(bot, nullptr);
    const std::size_t players = g.players().getPlayers().size();
    for (int index : {77, -1, 255, 511, 512, 100000}) {
        effector.removePlayerByIndex(index);
        EXPECT_EQ(g.players().getPlayers().size(), players) << index;
    }
    EXPECT_EQ(countQueued(DestroyPlayerEvent::kTypeId), 0);
    effector.removePlayerByIndex(254);
    EXPECT_EQ(g.players().getPlayer(254), nullptr);
    EXPECT_EQ(g.players().getPlayers().size(), players - 1);
    EXPECT_EQ(countQueued(DestroyPlayerEvent::kTypeId), 1);

    // Through its AI player, which then answers as one without a player.
    StandInPlayer* second = makeBot();
    ai::AIPlayer aiBot(second);
    effector.removePlayer(&aiBot);
    EXPECT_EQ(g.players().getPlayer(254), nullptr);
    EXPECT_EQ(aiBot.getIndex(), -1);
    effector.removePlayer(&aiBot);
    EXPECT_EQ(countQueued(DestroyPlayerEvent::kTypeId), 2);
}

TEST_F(AIGameEffectorTest, RespawnAndKillGoThroughTheServerGameLogic)
{
    StandInPlayer* bot = makeBot();
    ASSERT_NE(bot, nullptr);
    ai::AIPlayer aiBot(bot);
    effector.respawn(&aiBot);
    EXPECT_TRUE(bot->alive);
    ASSERT_NE(bot->vehicle, nullptr);
    EXPECT_EQ(bot->vehicle->getAbsolutePosition().x, 1.0f) << "at the group's point";
    effector.killPlayer(&aiBot);
    EXPECT_FALSE(bot->alive);
}

TEST_F(AIGameEffectorTest, SpawningAtAPositionNeedsTheServerProgram)
{
    StandInPlayer* bot = makeBot();
    ASSERT_NE(bot, nullptr);
    ai::AIPlayer aiBot(bot);
    core::SettingsRepository& settings = *g.env.repository;
    settings.setBool("GSIsServer", false);
    effector.spawnAt(&aiBot, math::Vec3(5.0f, 0.0f, 6.0f), math::Vec3());
    EXPECT_FALSE(bot->alive);
    EXPECT_EQ(bot->vehicle, nullptr);
    settings.setBool("GSIsServer", true);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    effector.spawnAt(&aiBot, math::Vec3(nan, 0.0f, 6.0f), math::Vec3());
    effector.spawnAt(&aiBot, math::Vec3(5.0f, 0.0f, 6.0f), math::Vec3(0.0f, std::numeric_limits<float>::infinity(), 0.0f));
    EXPECT_FALSE(bot->alive) << "not at a position that is not finite";
    effector.spawnAt(&aiBot, math::Vec3(5.0f, 0.0f, 6.0f), math::Vec3());
    EXPECT_TRUE(bot->alive);
    ASSERT_NE(bot->vehicle, nullptr);
    EXPECT_EQ(bot->vehicle->getAbsolutePosition().x, 5.0f);
    EXPECT_EQ(bot->vehicle->getAbsolutePosition().z, 6.0f);
}

TEST_F(AIGameEffectorTest, BotSkillIsTheServerSetting)
{
    effector.setBotSkill(0.25f);
    EXPECT_EQ(g.env.typed("sv.botSkill"), "0.25");
    effector.setBotSkill(0.5f);
    EXPECT_EQ(g.env.typed("sv.botSkill"), "0.5");
    EXPECT_EQ(g.env.settings->getBotSkill(), 0.5f);
    // The setting refuses a value that is not finite.
    effector.setBotSkill(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(g.env.settings->getBotSkill(), 0.5f);
}

} // namespace
} // namespace game::test
