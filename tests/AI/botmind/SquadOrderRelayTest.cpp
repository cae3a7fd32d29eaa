// The bot manager's relay of a squad leader's orders: each order reaches the
// addressed bot's squad-order adapter, which passes it on to the AI squad of
// the bot's side once and keeps it to repeat after the bot's next spawn.
// The game reports a squad leader's orders to each member through the
// event courier.

#include "BotManagerFixtures.h"
#include "SquadFixtures.h"

#include "AI/AIBotActionPlan/SquadOrderAdapter.h"
#include "AI/AIStrategicEntity/BotSquad.h"
#include "AI/Interface/IAIEventCourier.h"
#include "AI/Main/AIEventCourier.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"

#include <gtest/gtest.h>

namespace ai::test {
namespace {

// A human (player 1) leads squad 3 of side 1 with bot 2 as a member; bot 4
// is in squad 3 of side 2; player 5 is a human without a bot.
struct RelayFixture {
    RelayFixture()
    {
        setSquadWorld(&squads.world);
        level.addPlayer(2, 1);
        level.addPlayer(4, 2);
        EXPECT_TRUE(manager.activateBot(2, 1, nullptr, nullptr));
        EXPECT_TRUE(manager.activateBot(4, 2, nullptr, nullptr));
        FakeSquadWorld& world = squads.world;
        world.addPlayer(1, 1, false, {});
        world.addPlayer(2, 1, true, {});
        world.addPlayer(4, 2, true, {});
        world.addPlayer(5, 1, false, {});
        world.joinGameSquad(3, 1);
        squads.manager.onMemberAssigned(1, 1, 3);
        EXPECT_TRUE(adapterOf(2).joinSquad(3));
        squads.manager.onMemberAssigned(2, 2, 3);
        EXPECT_TRUE(adapterOf(4).joinSquad(3));
        squads.manager.onMemberAssigned(4, 1, 3);
    }
    ~RelayFixture() { setSquadWorld(nullptr); }

    SquadOrderAdapter& adapterOf(int playerId) { return *manager.getBotByPlayerId(playerId)->getSquadAdapter(); }
    BotSquad& squad(int side) { return *squads.manager.getSquad(3, side); }

    BotLevel level;
    BotManager manager;
    SquadFixture squads;
};

using Relay = void (BotManager::*)(int);

struct RelayCase {
    const char* name;
    Relay relay;
    int kind;
};

TEST(SquadOrderRelay, EachOrderKindReachesTheAddressedBotsAdapterAndItsSquadOnce)
{
    const RelayCase cases[] = {
        {"attack", &BotManager::relaySquadAttack, 0},
        {"defend", &BotManager::relaySquadDefend, 1},
        {"move", &BotManager::relaySquadMove, 2},
    };
    for (const RelayCase& c : cases) {
        SCOPED_TRACE(c.name);
        RelayFixture f;
        f.squads.world.leaderOrder = math::Vec3(40, 0, 5);
        (f.manager.*c.relay)(2);
        EXPECT_EQ(f.adapterOf(2).getOrderState(), c.kind);
        EXPECT_EQ(f.adapterOf(4).getOrderState(), SquadOrderAdapter::kNoOrder) << "only the addressed bot";
        BotSquad& own = f.squad(1);
        ASSERT_TRUE(own.isInternalMoveNew());
        EXPECT_FLOAT_EQ(own.getInternalMove().x, 40.0f);
        EXPECT_FALSE(f.squad(2).isInternalMoveNew()) << "the other side's squad of that number is not ordered";

        // The same order again finds the squad already following it.
        own.clearInternalMoveNew();
        (f.manager.*c.relay)(2);
        EXPECT_FALSE(own.isInternalMoveNew());
        EXPECT_EQ(f.adapterOf(2).getOrderState(), c.kind);
    }
}

TEST(SquadOrderRelay, PlayersWithoutABotAreIgnored)
{
    RelayFixture f;
    f.squads.world.leaderOrder = math::Vec3(40, 0, 5);
    for (int id : {-1, 1, 5, 600, 1 << 20}) {
        f.manager.relaySquadAttack(id);
        f.manager.relaySquadDefend(id);
        f.manager.relaySquadMove(id);
    }
    EXPECT_EQ(f.adapterOf(2).getOrderState(), SquadOrderAdapter::kNoOrder);
    EXPECT_EQ(f.adapterOf(4).getOrderState(), SquadOrderAdapter::kNoOrder);
    EXPECT_FALSE(f.squad(1).isInternalMoveNew());
    EXPECT_FALSE(f.squad(2).isInternalMoveNew());
}

TEST(SquadOrderRelay, TheGamesLeaderOrderEventsReachTheMembersAdapterThroughTheCourier)
{
    using Event = void (IAIEventCourier::*)(int);
    const struct {
        const char* name;
        Event event;
        int kind;
    } cases[] = {
        {"attack", &IAIEventCourier::onSquadOrderAccepted0, 0},
        {"defend", &IAIEventCourier::onSquadOrderAccepted1, 1},
        {"move", &IAIEventCourier::onSquadOrderAccepted2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RelayFixture f;
        AIEventCourier courier;
        IAIEventCourier& events = courier;
        (events.*c.event)(2);
        EXPECT_EQ(f.adapterOf(2).getOrderState(), c.kind);
        EXPECT_EQ(f.adapterOf(4).getOrderState(), SquadOrderAdapter::kNoOrder);
    }
    // The commander's orders are the squad's to accept; no member keeps them.
    RelayFixture f;
    AIEventCourier courier;
    IAIEventCourier& events = courier;
    events.onSquadOrderRefused0(2);
    events.onSquadOrderRefused1(2);
    events.onSquadOrderRefused2(2);
    events.onSquadOrderRefused3(2);
    EXPECT_EQ(f.adapterOf(2).getOrderState(), SquadOrderAdapter::kNoOrder);
}

} // namespace
} // namespace ai::test
