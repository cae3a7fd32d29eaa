// The AI's game effector in-process with the real game server, player
// manager and server game logic: bots made with the settings' name on the
// side team balancing picks, auto-controller players from 256, removal by
// index, spawning (only on the server program where a position is given),
// killing, the server's bot skill, and seating: a bot that plays a soldier
// enters an object as a player does, an auto-controller quietly.

#include "BotServerWorld.h"

#include "AI/AIInterface/AICommander.h"
#include "AI/AIInterface/GameEffector.h"
#include "AI/AIInterface/QVKnowledge/AIPlayer.h"
#include "Core/SettingsRepository.h"
#include "Core/EventManager.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/ObjectEvents.h"
#include "Game/Common/ISupplyDropManager.h"
#include "Game/Common/PlayerEvents.h"
#include "Scene/Object/NeutralControlObject.h"
#include "ScriptedAIObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace game::test {
namespace {

// A networked seat that records how it was entered.
class RecordingSeat final : public worldtest::NeutralControlObject {
public:
    using NeutralControlObject::NeutralControlObject;
    bool seatPlayer(world::IPlayer* player, bool quiet) override
    {
        entries.push_back(quiet ? "quiet" : "entry");
        occupant = player;
        player->setVehicle(this, -1, false);
        return true;
    }
    std::vector<std::string> entries;

private:
    ~RecordingSeat() override = default;
};

class RecordingSeatTemplate final : public worldtest::TestTemplate {
public:
    RecordingSeatTemplate() : TestTemplate("seat", 50370, 12) {}
    world::IObject* createObject() override
    {
        auto* seat = new RecordingSeat(this);
        auto* info = new net::NetworkableInfo();
        m_infos.push_back(info);
        auto* networkable = new ghosttest::ValueNetworkable();
        networkable->setInfo(info);
        networkable->attach(seat);
        seat->setExtension(world::kExtNetworkable, networkable);
        networkable->release();
        return seat;
    }

private:
    ~RecordingSeatTemplate() override
    {
        for (auto* info : m_infos)
            info->release();
    }
    std::vector<net::NetworkableInfo*> m_infos;
};

// The AI object of a world object.
class SeatRecord final : public ai::test::ScriptedAIObject {
public:
    explicit SeatRecord(world::IObject* object) : m_object(object) {}
    world::IObject* getObject() override { return m_object; }

private:
    world::IObject* m_object;
};

class AIGameEffectorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(w.ready()); }

    int countQueued(int typeId)
    {
        const auto& queue = w.client()->getEventStream()->getSendQueue();
        return static_cast<int>(
            std::count_if(queue.begin(), queue.end(), [typeId](NetworkEvent* e) { return e->getTypeId() == typeId; }));
    }
    StandInPlayer* standIn(int index) { return w.player(index); }
    // A bot of team 1 at the level's one spawn group.
    StandInPlayer* makeBot()
    {
        int index = -1;
        int team = 0;
        std::string name;
        effector.createBot(index, team, name);
        return index >= 0 ? w.prepareBot(index) : nullptr;
    }

    BotServerWorld w;
    ai::GameEffector effector;
};

TEST_F(AIGameEffectorTest, ABotTakesTheSettingsNameAndTheBalancedSide)
{
    // Ann plays for team 1: balancing picks team 2.
    ASSERT_EQ(w.g.players().teamBalance(), 2);
    int index = -1;
    int team = 0;
    std::string name;
    effector.createBot(index, team, name);
    EXPECT_EQ(index, 254);
    EXPECT_EQ(team, 2);
    EXPECT_EQ(name, "Robo");
    ASSERT_NE(standIn(254), nullptr);
    EXPECT_EQ(standIn(254)->getName(), "Robo");
    EXPECT_TRUE(w.faces.back()->ai);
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
    w.withdrawServer();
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
    EXPECT_EQ(w.g.players().getNumberOfAutoControllerPlayers(), 2);
    // Not bots: the player list still holds Ann only.
    EXPECT_EQ(w.g.players().getPlayers().size(), 1u);
    // Nothing in the game removes an auto-controller player yet (it is in
    // no index map the removals look in); the test releases its two.
    const std::vector<world::IPlayer*> slots = w.g.players().getAutoControllerPlayers();
    for (world::IPlayer* slot : slots) {
        w.g.players().removeAutoControllerPlayer(slot);
        slot->release();
    }
}

TEST_F(AIGameEffectorTest, RemovingByAnIndexOfNoPlayerChangesNothing)
{
    StandInPlayer* bot = makeBot();
    ASSERT_NE(bot, nullptr);
    const std::size_t players = w.g.players().getPlayers().size();
    for (int index : {77, -1, 255, 511, 512, 100000}) {
        effector.removePlayerByIndex(index);
        EXPECT_EQ(w.g.players().getPlayers().size(), players) << index;
    }
    EXPECT_EQ(countQueued(DestroyPlayerEvent::kTypeId), 0);
    effector.removePlayerByIndex(254);
    EXPECT_EQ(w.g.players().getPlayer(254), nullptr);
    EXPECT_EQ(w.g.players().getPlayers().size(), players - 1);
    EXPECT_EQ(countQueued(DestroyPlayerEvent::kTypeId), 1);

    // Through its AI player, which then answers as one without a player.
    StandInPlayer* second = makeBot();
    ai::AIPlayer aiBot(second);
    effector.removePlayer(&aiBot);
    EXPECT_EQ(w.g.players().getPlayer(254), nullptr);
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
    core::SettingsRepository& settings = *w.g.env.repository;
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

// A bot's soldier goes into the seat's tree on the server; a client that
// is not told keeps the tree without it and reads the object's state with
// the wrong layout. An auto-controller brings no soldier and is known to
// no client.
TEST_F(AIGameEffectorTest, ABotEntersAsAPlayerDoesAndAnAutoControllerQuietly)
{
    StandInPlayer* bot = makeBot();
    ASSERT_NE(bot, nullptr);
    ai::AIPlayer aiBot(bot);
    effector.respawn(&aiBot);
    ASSERT_NE(bot->vehicle, nullptr);
    auto* seatTemplate = new RecordingSeatTemplate();
    auto makeSeat = [&] {
        ObjectCreationRecord record;
        record.objectTemplate = seatTemplate;
        return static_cast<RecordingSeat*>(w.server->createObject(record));
    };
    RecordingSeat* seat = makeSeat();
    ASSERT_NE(seat, nullptr);
    ASSERT_NE(networkableOf(seat)->id, 0);
    SeatRecord record(seat);
    const int before = countQueued(EnterVehicleEvent::kTypeId);
    effector.putIntoObject(&aiBot, &record);
    EXPECT_EQ(seat->entries, std::vector<std::string>{"entry"});
    EXPECT_EQ(bot->vehicle, seat);
    ASSERT_EQ(countQueued(EnterVehicleEvent::kTypeId), before + 1) << "the client hears of the bot in the seat";

    int slot = -1;
    effector.createPlayerSlot(slot);
    ASSERT_EQ(slot, 256);
    // The game's player marks itself from its index above 255; the
    // stand-in is told.
    auto* automatic = static_cast<StandInPlayer*>(w.g.players().getAutoControllerPlayers().at(0));
    automatic->autoController = true;
    ai::AIPlayer aiSlot(automatic);
    RecordingSeat* nest = makeSeat();
    SeatRecord nestRecord(nest);
    effector.putIntoObject(&aiSlot, &nestRecord);
    EXPECT_EQ(nest->entries, std::vector<std::string>{"quiet"});
    EXPECT_EQ(countQueued(EnterVehicleEvent::kTypeId), before + 1) << "no client hears of an auto-controller";

    // Neither a player nor an object: nothing is seated.
    effector.putIntoObject(nullptr, &nestRecord);
    SeatRecord nothing(nullptr);
    effector.putIntoObject(&aiBot, &nothing);
    EXPECT_EQ(nest->entries.size(), 1u);
    EXPECT_EQ(bot->vehicle, seat);

    for (world::IPlayer* p : w.g.players().getAutoControllerPlayers()) {
        w.g.players().removeAutoControllerPlayer(p);
        p->release();
    }
    seatTemplate->release();
}

TEST_F(AIGameEffectorTest, BotSkillIsTheServerSetting)
{
    effector.setBotSkill(0.25f);
    EXPECT_EQ(w.g.env.typed("sv.botSkill"), "0.25");
    effector.setBotSkill(0.5f);
    EXPECT_EQ(w.g.env.typed("sv.botSkill"), "0.5");
    EXPECT_EQ(w.g.env.settings->getBotSkill(), 0.5f);
    // The setting refuses a value that is not finite.
    effector.setBotSkill(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(w.g.env.settings->getBotSkill(), 0.5f);
}

// The commander's supply drop, queued by the AI for the server: the real
// game server executes it on the next update of the event manager, for the
// team the AI named.
TEST(AICommanderOnServer, AQueuedDropRunsAsTheServersOwnOnTheNextUpdate)
{
    struct Drops final : ISupplyDropManager {
        bool requestSupplyDrop(int team, float x, float z) override
        {
            requests.emplace_back(team, x, z);
            return true;
        }
        std::vector<std::tuple<int, float, float>> requests;
    } drops;
    BotServerWorld w;
    ASSERT_TRUE(w.ready());
    g_supplyDropManager = &drops;
    ai::AICommander commander;
    commander.callSupplyDrop(2, -1, 12.0f, -4.0f);
    EXPECT_TRUE(drops.requests.empty());
    core::g_eventManager->update(0.0f);
    g_supplyDropManager = nullptr;
    ASSERT_EQ(drops.requests.size(), 1u);
    EXPECT_EQ(drops.requests[0], std::make_tuple(2, 12.0f, -4.0f));
}

} // namespace
} // namespace game::test
