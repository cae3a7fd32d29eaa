// The AI players of game players (forwarding while the player manager
// holds the player, zoom factor, view distance, soldier and vehicle AI
// objects) and the factory's table of them by player index.

#include "AIObjectWorld.h"
#include "NeutralPlayer.h"
#include "NeutralPlayerManager.h"

#include "AI/AIInterface/QVKnowledge/AIPlayer.h"
#include "AI/AIInterface/QVKnowledge/AIPlayerFactory.h"
#include "Core/DebugMessage.h"
#include "Scene/Object/IPlayerManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace aiplayertest {

using ai::test::AIObjectWorld;

// A player whose answers the tests set directly through its public fields. The team change is
// written to the field, so a test can tell whether a call reached the player or was held back.
class BotPlayer final : public worldtest::NeutralPlayer {
public:
    using NeutralPlayer::NeutralPlayer;
    float getFieldOfView() override { return fieldOfView; }
    world::IObject* getDefaultVehicle() override { return soldier; }
    bool setTeam(int t) override
    {
        team = t;
        return true;
    }
    bool isManDown() const override { return manDown; }
    float fieldOfView = 1.2f;
    world::IObject* soldier = nullptr;
    bool manDown = false;
};

class NamedPlayerManager final : public worldtest::NeutralPlayerManager {
public:
    // The search goes through the same list that decides who is in the game, so a player who has
    // left is no longer found by name. The first match wins, and no match gives null.
    world::IPlayer* findPlayer(const std::string& name) override
    {
        for (world::IPlayer* p : players)
            if (p->getName() == name)
                return p;
        return nullptr;
    }
};

// Members are destroyed in reverse order after TearDown: the players first, then the world, then
// the manager. The global manager pointer is already null by then, so keep the declaration order
// if a member is added.
class AIPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { world::g_playerManager = &manager; }
    void TearDown() override { world::g_playerManager = nullptr; }

    // The fixture owns the player and the manager's list holds a plain pointer to him.
    BotPlayer* player(const std::string& name, int index, int team = 1)
    {
        m_players.push_back(std::make_unique<BotPlayer>(name, index, team));
        manager.players.push_back(m_players.back().get());
        return m_players.back().get();
    }
    // Leaving takes the player off the manager's list but does not destroy him, so a test can
    // still look at his fields afterwards.
    void leave(BotPlayer* p)
    {
        auto& list = manager.players;
        list.erase(std::remove(list.begin(), list.end(), p), list.end());
    }
    ai::AIPlayerFactory& factory() { return *world.manager.getPlayerFactory(); }

    NamedPlayerManager manager;
    // The member shares its name with the world namespace. A name before :: is looked up among
    // namespaces and types, so world::IPlayer still means the namespace while world.object means
    // this member.
    AIObjectWorld world;

private:
    std::vector<std::unique_ptr<BotPlayer>> m_players;
};

TEST_F(AIPlayerTest, ZoomFactorFollowsTheFieldOfView)
{
    BotPlayer* p = player("bot", 3);
    ai::AIPlayer ai(p);
    EXPECT_FLOAT_EQ(ai.getZoomFactor(), 1.0f); // no camera
    worldtest::CountingObject* camera = world.object("camera");
    p->camera = camera;
    struct Row {
        float fieldOfView;
        double factor;
    };
    // The factor is the tangent of half the default field of view, 1.2, over that of half the
    // current one. At 1.2 both are tan(0.6), giving 1; at 0.6 it is 0.6841 / 0.3093, about 2.21.
    // At 0 the divisor would be zero, so the answer is 1.
    for (Row row : {Row{1.2f, 1.0}, Row{0.6f, std::tan(0.6) / std::tan(0.3)}, Row{0.0f, 1.0}}) {
        p->fieldOfView = row.fieldOfView;
        EXPECT_NEAR(ai.getZoomFactor(), row.factor, 1e-5) << row.fieldOfView;
    }
    EXPECT_NEAR(std::tan(0.6) / std::tan(0.3), 2.2116, 1e-4);
    EXPECT_FLOAT_EQ(ai.getDefaultFieldOfView(), 1.2f);
}

TEST_F(AIPlayerTest, ViewDistanceIsKeptOnceSet)
{
    BotPlayer* a = player("a", 1);
    BotPlayer* b = player("b", 2);
    ai::IAIPlayer* ai = factory().createAIPlayer(a);
    EXPECT_FLOAT_EQ(ai->getViewDistance(), 500.0f);
    // A distance once set belongs to the AI player and not to the player he stands for, so
    // changing to b does not bring the 500 back.
    ai->setViewDistance(120.0f);
    ai->setPlayer(b);
    EXPECT_FLOAT_EQ(ai->getViewDistance(), 120.0f);

    // Made without a player, it has no distance yet and answers 0. The first player it gets brings
    // the 500.
    ai::AIPlayer detached;
    EXPECT_FLOAT_EQ(detached.getViewDistance(), 0.0f);
    detached.setPlayer(b);
    EXPECT_FLOAT_EQ(detached.getViewDistance(), 500.0f);
    // It had taken index 2 from the first AI player, and now empties it. The entry does not fall
    // back to the one that was there before.
    detached.setPlayer(nullptr);
    // The detached one took b's entry: the first is no longer listed.
    EXPECT_EQ(factory().getAIPlayer(2), nullptr);
    factory().destroyAIPlayer(ai);

    // The game makes a new player's AI player before its manager files the
    // player: the view distance is taken all the same.
    BotPlayer* c = player("c", 3);
    leave(c);
    ai::AIPlayer early(c);
    EXPECT_FLOAT_EQ(early.getViewDistance(), 500.0f);
}

TEST_F(AIPlayerTest, SetPlayerMovesTheTableEntryAndNullEmptiesIt)
{
    BotPlayer* a = player("a", 1);
    BotPlayer* b = player("b", 7);
    ai::IAIPlayer* ai = factory().createAIPlayer(a);
    EXPECT_EQ(factory().getAIPlayer(1), ai);
    // The move has two halves: the entry at 1 is emptied and the one at 7 filled. A leftover at 1
    // would list the same AI player twice.
    ai->setPlayer(b);
    EXPECT_EQ(factory().getAIPlayer(1), nullptr);
    EXPECT_EQ(factory().getAIPlayer(7), ai);
    ai->setPlayer(nullptr);
    EXPECT_EQ(factory().getAIPlayer(7), nullptr);
    EXPECT_EQ(ai->getPlayer(), nullptr);
    EXPECT_EQ(ai->getIndex(), -1);
    factory().destroyAIPlayer(ai);
}

TEST_F(AIPlayerTest, APlayerWhoLeftIsNeverTouchedAgain)
{
    BotPlayer* a = player("human", 4, 2);
    ai::IAIPlayer* ai = factory().createAIPlayer(a);
    EXPECT_EQ(ai->getName(), "human");
    EXPECT_EQ(ai->getTeam(), 2);
    leave(a);
    // Not read: as one made without a player.
    EXPECT_EQ(ai->getPlayer(), nullptr);
    EXPECT_EQ(ai->getName(), "");
    EXPECT_EQ(ai->getTeam(), -1);
    EXPECT_FALSE(ai->isAlive());
    // The call must not reach the player who left. He is still owned by the fixture, so his team
    // can be read to show that it stayed 2.
    ai->setTeam(1);
    EXPECT_EQ(a->team, 2);
    // A new player at the index is not the old one either.
    BotPlayer* other = player("other", 4, 1);
    (void)other;
    EXPECT_EQ(ai->getPlayer(), nullptr);
    EXPECT_EQ(factory().countAIPlayersOfTeam(2), 0);
}

TEST_F(AIPlayerTest, SoldierAndVehicleAIObjects)
{
    BotPlayer* p = player("bot", 5);
    ai::IAIPlayer* ai = factory().createAIPlayer(p);
    world.aiTemplate("soldier_ai", false, false, 0, {});
    worldtest::CountingObject* soldier = world.object("soldier");
    ai::IAIObject* soldierAI = world.attach(soldier, "soldier_ai");
    ASSERT_NE(soldierAI, nullptr);

    // No soldier: the report, and null; the server goes on.
    std::vector<std::string> reports;
    // A lambda without captures is needed to convert to a plain function pointer, so the list
    // travels through the data argument. The callback is removed right after the call, before the
    // list goes out of scope.
    core::setDebugCallback(
        core::DLLog,
        [](int, const std::string&, const std::string&, int, const std::string&, const std::string& text,
           const std::string&, void* data) { static_cast<std::vector<std::string>*>(data)->push_back(text); },
        &reports);
    EXPECT_EQ(ai->getDefaultVehicleAIObject(), nullptr);
    core::setDebugCallback(core::DLLog, nullptr, nullptr);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "bot has no default vehicle. \nIs alive YES\nIs man down NO\nIs in vehicle NONE");

    p->soldier = soldier;
    EXPECT_EQ(ai->getDefaultVehicleAIObject(), soldierAI);
    EXPECT_EQ(ai->getDefaultAIObject(), soldierAI);
    EXPECT_EQ(ai->getVehicleAIObject(), nullptr);
    // The soldier serves as the vehicle too, which shows that the answer follows the player's
    // current vehicle; while that was null, so was the answer.
    p->vehicle = soldier;
    EXPECT_EQ(ai->getVehicleAIObject(), soldierAI);

    // A parachute: the AI object of the object it hangs from.
    worldtest::CountingObject* chute = world.object("chute", world::kClassIdParachuteTemplate);
    // The chute has no AI object of its own. The answer comes from its parent, here the soldier.
    soldier->addChild(chute);
    p->vehicle = chute;
    EXPECT_TRUE(ai->isInParachute());
    EXPECT_FALSE(ai->isOnLadder());
    EXPECT_EQ(ai->getVehicleAIObject(), soldierAI);
}

TEST_F(AIPlayerTest, FactoryTableByIndex)
{
    BotPlayer* a = player("a", 10, 1);
    BotPlayer* b = player("b", 11, 2);
    BotPlayer* c = player("c", 12, 2);
    ai::IAIPlayer* first = factory().createAIPlayerByIndex(10);
    ASSERT_NE(first, nullptr);
    ai::IAIPlayer* second = factory().createAIPlayer(a);
    EXPECT_EQ(factory().getAIPlayer(10), second); // replaced
    // Destroying an AI player empties the entry at its index only if the entry is still its own.
    // Otherwise the second one would vanish from the table here.
    factory().destroyAIPlayer(first);             // the later entry stays
    EXPECT_EQ(factory().getAIPlayer(10), second);

    factory().createAIPlayer(b);
    factory().createAIPlayerByName("c");
    (void)c;
    EXPECT_EQ(factory().countAIPlayersOfTeam(2), 2);
    // Two AI players were made for player a, but the count goes by the table, where he has one
    // entry.
    EXPECT_EQ(factory().countAIPlayersOfTeam(1), 1);
    EXPECT_EQ(factory().getPlayerIndexByName("nobody"), -1);
    EXPECT_EQ(factory().createAIPlayerByIndex(99), nullptr);
    EXPECT_EQ(factory().getLocalAIPlayer(), nullptr);

    // A detached player is never in the table.
    ai::IAIPlayer* detached = factory().createDetachedAIPlayer();
    // Without a player its team would read -1, so a count for -1 would find it if it had been
    // entered.
    EXPECT_EQ(factory().countAIPlayersOfTeam(-1), 0);
    EXPECT_EQ(factory().destroyAIPlayer(detached), 1);
    EXPECT_EQ(factory().getAIPlayer(11)->getTeam(), 2);

    // Indexes outside the table answer null and store nothing.
    for (int index : {-1, 512, 4096}) {
        BotPlayer* out = player("out" + std::to_string(index), index);
        EXPECT_EQ(factory().createAIPlayer(out), nullptr) << index;
        EXPECT_EQ(factory().createAIPlayerByIndex(index), nullptr) << index;
        EXPECT_EQ(factory().getAIPlayer(index), nullptr) << index;
        ai::AIPlayer loose(out);
        // This one is built directly, past the factory's own refusal, so registering and
        // unregistering have to check the index themselves.
        factory().registerAIPlayer(&loose);
        factory().unregisterAIPlayer(&loose);
    }
}

TEST_F(AIPlayerTest, AtANewLevelThePlayersWhoLeftLoseTheirAIPlayersAndTheOthersGetOne)
{
    // Made on the heap and freed when he leaves: nothing may read him after.
    auto* human = new BotPlayer("human", 8, 2);
    manager.players.push_back(human);
    BotPlayer* bot = player("bot", 9, 1);
    BotPlayer* newcomer = player("newcomer", 10, 1);
    ai::IAIPlayer* humanAI = factory().createAIPlayer(human);
    ai::IAIPlayer* botAI = factory().createAIPlayer(bot);
    ASSERT_NE(humanAI, nullptr);
    // He leaves the manager's list before he is deleted. The AI player still points to him, so the
    // factory has to decide by the list and must not read through that pointer.
    leave(human);
    delete human;

    // One call does three things: it removes the AI player at 8, whose player has gone, keeps the
    // one at 9 as the same object, and makes one for the newcomer at 10. humanAI must not be used
    // after it.
    world.manager.createGameInterfaces();
    EXPECT_EQ(factory().getAIPlayer(8), nullptr);
    EXPECT_EQ(factory().getAIPlayer(9), botAI); // kept
    ai::IAIPlayer* made = factory().getAIPlayer(10);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getPlayer(), newcomer);
    EXPECT_EQ(factory().countAIPlayersOfTeam(2), 0);
    EXPECT_EQ(factory().countAIPlayersOfTeam(1), 2);

    // A later player at the freed index gets his own.
    BotPlayer* next = player("next", 8, 2);
    // Had the entry at 8 not been emptied by the first call, the new player would have been passed
    // over here as already served.
    world.manager.createGameInterfaces();
    ASSERT_NE(factory().getAIPlayer(8), nullptr);
    EXPECT_EQ(factory().getAIPlayer(8)->getName(), "next");
    EXPECT_EQ(factory().getAIPlayer(8)->getPlayer(), next);
}

TEST_F(AIPlayerTest, TheFactoryIsFoundByName)
{
    // Both sides are compared as pointers to the interface, the type under which the cache hands
    // the factory out.
    EXPECT_EQ(ai::AIInterfaceCache::get<ai::IAIPlayerFactory>(ai::AIInterfaceCache::IAIPlayerFactory),
              static_cast<ai::IAIPlayerFactory*>(&factory()));
}

} // namespace aiplayertest
