// The bot's squad-order adapter: joining through the game and relaying the
// game's squad orders to the AI squad of the bot's number.

#include "BotFixtures.h"
#include "SquadFixtures.h"

#include "AI/AIBotActionPlan/SquadOrderAdapter.h"
#include "AI/AIStrategicEntity/BotSquad.h"

#include <gtest/gtest.h>

namespace ai::test {
namespace {

// A bot (player 7, side 1) and the squads, with the world installed.
struct AdapterFixture {
    AdapterFixture()
    {
        // The world pointer is installed in the body, when squads is already built. makeBot comes
        // last, so the bot is made while the world is set and player 7 is known to it.
        setSquadWorld(&squads.world);
        squads.world.addPlayer(7, 1, true, {});
        bot = &bots.makeBot();
    }
    // Runs before the members are destroyed, so the global pointer is cleared while squads.world
    // still exists.
    ~AdapterFixture() { setSquadWorld(nullptr); }

    SquadOrderAdapter& adapter() { return *bot->getSquadAdapter(); }

    BotWorldFixture bots;
    SquadFixture squads;
    Bot* bot = nullptr;
};

TEST(SquadOrderAdapter, AFreshAdapterHasNoOrderAndReissuesNothing)
{
    AdapterFixture f;
    SquadOrderAdapter& adapter = f.adapter();
    EXPECT_FALSE(adapter.isAttacking() || adapter.isDefending() || adapter.isMoving());
    EXPECT_EQ(adapter.getSquad(), 0);
    // With no order held there is nothing to repeat, and the state must stay at kNoOrder.
    adapter.reissue();
    EXPECT_EQ(adapter.getOrderState(), SquadOrderAdapter::kNoOrder);
}

TEST(SquadOrderAdapter, AJoinTheGameRefusesKeepsThePreviousSquad)
{
    AdapterFixture f;
    ASSERT_TRUE(f.adapter().joinSquad(3));
    EXPECT_EQ(f.adapter().getSquad(), 3);
    f.squads.world.refuseJoins = true;
    EXPECT_FALSE(f.adapter().joinSquad(4));
    EXPECT_EQ(f.adapter().getSquad(), 3);
}

TEST(SquadOrderAdapter, TheSameOrderRelayedTwiceReachesTheSquadOnce)
{
    AdapterFixture f;
    FakeSquadWorld& world = f.squads.world;
    // A human leads squad 3; the bot joins it.
    world.addPlayer(1, 1, false, {});
    // The human enters squad 3 before the bot does, which makes player 1 the leader whose orders
    // are relayed.
    world.joinGameSquad(3, 1);
    f.squads.manager.onMemberAssigned(1, 1, 3);
    ASSERT_TRUE(f.adapter().joinSquad(3));
    f.squads.manager.onMemberAssigned(7, 2, 3);
    BotSquad& squad = *f.squads.manager.getSquad(3, 1);

    world.leaderOrder = math::Vec3(40, 0, 5);
    f.adapter().relayMove();
    EXPECT_TRUE(f.adapter().isMoving());
    ASSERT_TRUE(squad.isInternalMoveNew());
    EXPECT_FLOAT_EQ(squad.getInternalMove().x, 40.0f);
    // Clearing the flag by hand means that a flag found set later can only come from the relay
    // that follows.
    squad.clearInternalMoveNew();
    f.adapter().relayMove();
    EXPECT_FALSE(squad.isInternalMoveNew()) << "the squad already follows that order";

    world.leaderOrder = math::Vec3(60, 0, 5);
    // The leader's position is read afresh here: the squad gets x = 60, not the 40 relayed before.
    f.adapter().reissue();
    EXPECT_TRUE(squad.isInternalMoveNew()) << "a new position is a new order";
    EXPECT_FLOAT_EQ(squad.getInternalMove().x, 60.0f);
}

} // namespace
} // namespace ai::test
