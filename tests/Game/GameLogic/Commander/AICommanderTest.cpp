// The commander interface of the AI on the commander tools' world: strikes,
// UAVs and supply drops are queued as game events the server executes for
// the team the AI names, the squads' requests are answered with the right
// asset (and "no squad" only where the squad manager is asked anyway), the
// strike groups' gun tests, and orders that reach the squad manager only
// with a finite position and a squad the game knows.

#include "AI/AIInterface/AICommander.h"
#include "Core/EventManager.h"
#include "Game/Common/CommanderEvents.h"
#include "Game/Common/ISupplyDropManager.h"
#include "Game/Common/LocalGameEvent.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/GameLogic/StrikeControllers.h"

#include "CommanderFixture.h"

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace {

using namespace commandertest;

// The squad manager's answers and orders as the commander hands them over;
// like the game's, it refuses an answer for a squad id of 0 or less.
class AnswerLog final : public game::ISquadManager {
public:
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int) override { return nullptr; }
    bool joinSquad(int, int, int) override { return false; }
    bool leaveSquad(int, int, int, bool) override { return false; }
    bool setSquadLeader(int, int, int, bool) override { return false; }
    int getSquadLeader(int, int) override { return -1; }
    bool acceptCommand(int, int) override { return false; }
    bool offerCommand(int, int) override { return false; }
    bool resignCommander(int) override { return false; }
    bool applyForCommander(int, int) override { return false; }
    void setCommander(int, int) override {}
    int getCommander(int) override { return -1; }
    world::IObject* getOverheadCamera(int) override { return nullptr; }
    void leaveOverheadView(int) override {}
    void enterOverheadView(int) override {}
    void setOverheadViewFlag(int, bool) override {}
    bool setOrderAccepted(int team, int squad, bool value, int kind, int slot, bool fromNetwork) override
    {
        answers.emplace_back(team, squad, value, kind, slot, fromNetwork);
        return squad > 0;
    }
    void setCommanderOrder(int team, int squad, const game::SquadOrder& order, bool fromNetwork) override
    {
        orders.push_back({team, squad, order, fromNetwork});
    }
    struct Order {
        int team, squad;
        game::SquadOrder order;
        bool fromNetwork;
    };
    std::vector<std::tuple<int, int, bool, int, int, bool>> answers;
    std::vector<Order> orders;
};

class Drops final : public game::ISupplyDropManager {
public:
    bool requestSupplyDrop(int team, float x, float z) override
    {
        requests.emplace_back(team, x, z);
        return true;
    }
    std::vector<std::tuple<int, float, float>> requests;
};

// Hears the game logic's channel as the game server does: each queued game
// event is recorded by type and team and executed as the server's own.
class ServerSide final : public core::IEventHandler {
public:
    void handleEvent(int, int eventId, core::Event* event, void*) override
    {
        auto* local = dynamic_cast<game::LocalGameEvent*>(event);
        if (eventId != game::kGameLogicEventGameEventLocal || !local)
            return;
        types.push_back(local->getNetworkEvent()->getTypeId());
        executed.push_back(game::executeLocalGameEvent(event));
    }
    std::vector<int> types;
    std::vector<bool> executed;
};

class AICommanderTest : public CommanderWorld {
protected:
    AICommanderTest() : strikes(registry)
    {
        savedEvents = core::g_eventManager;
        core::g_eventManager = events = new core::EventManager();
        events->registerEventHandler(core::kEventCategoryGameLogic, &serverSide, 0);
        game::g_squadManager = &log;
        game::g_strikeControllers = &strikes;
        game::g_supplyDropManager = &drops;
    }
    ~AICommanderTest() override
    {
        game::g_supplyDropManager = nullptr;
        game::g_strikeControllers = nullptr;
        strikes.destroy();
        events->unregisterEventHandler(core::kEventCategoryGameLogic, &serverSide);
        core::g_eventManager = savedEvents;
        events->release();
    }
    void deliver() { events->update(0.1f); }

    AnswerLog log;
    Drops drops;
    ServerSide serverSide;
    game::StrikeControllers strikes;
    core::EventManager* events = nullptr;
    core::EventManager* savedEvents = nullptr;
    ai::AICommander commander;
};

TEST_F(AICommanderTest, StrikesAreQueuedForTheNamedTeamAndAnswerOnlyARealSquad)
{
    addStructure(1, game::kStrikeKindArtillery, 20.0f);
    strikes.create();
    commander.callArtillery(1, -1, 300.0f, 400.0f);
    // Queued, not yet executed, and nothing answered.
    EXPECT_TRUE(serverSide.types.empty());
    EXPECT_TRUE(log.answers.empty());
    deliver();
    ASSERT_EQ(serverSide.types, std::vector<int>{game::ArtilleryEvent::kTypeId});
    EXPECT_TRUE(serverSide.executed[0]);
    // Team 1's artillery took the order as the server's own.
    game::StrikeController* team1 = strikes.getController(1, game::kStrikeKindArtillery);
    EXPECT_TRUE(team1->isFirePending());
    EXPECT_EQ(team1->getTarget().x, 300.0f);
    EXPECT_EQ(team1->getTarget().z, 400.0f);
    EXPECT_FALSE(strikes.getController(2, game::kStrikeKindArtillery)->isFirePending());

    // With a squad, its request is answered: asset 0 for artillery, 1 for
    // the second strike kind; kind 2 is the commander's answer.
    commander.callArtillery(2, 3, 10.0f, 20.0f);
    commander.callSecondStrike(1, 4, 10.0f, 20.0f);
    deliver();
    const std::vector<std::tuple<int, int, bool, int, int, bool>> answers = {{2, 3, false, 2, 0, false},
                                                                            {1, 4, false, 2, 1, false}};
    EXPECT_EQ(log.answers, answers);
    EXPECT_EQ(serverSide.types.size(), 3u);
}

TEST_F(AICommanderTest, UAVAndSupplyDropAnswerEvenWithoutASquad)
{
    EXPECT_EQ(commander.callUAV(2, -1, 5.0f, 6.0f), 0) << "the squad manager refuses squad -1";
    EXPECT_EQ(commander.callSupplyDrop(1, 2, 7.0f, 8.0f), 1);
    const std::vector<std::tuple<int, int, bool, int, int, bool>> answers = {{2, -1, false, 2, 2, false},
                                                                            {1, 2, false, 2, 3, false}};
    EXPECT_EQ(log.answers, answers);
    deliver();
    const std::vector<int> types = {game::UAVEvent::kTypeId, game::SupplyDropEvent::kTypeId};
    EXPECT_EQ(serverSide.types, types);
    ASSERT_EQ(drops.requests.size(), 1u);
    EXPECT_EQ(drops.requests[0], std::make_tuple(1, 7.0f, 8.0f));
}

TEST_F(AICommanderTest, APositionThatIsNotFiniteQueuesNothingAndAnswersNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    commander.callArtillery(1, 3, nan, 0.0f);
    commander.callSecondStrike(1, 3, 0.0f, inf);
    EXPECT_EQ(commander.callUAV(1, 3, inf, 0.0f), 0);
    EXPECT_EQ(commander.callSupplyDrop(1, 3, 0.0f, -inf), 0);
    EXPECT_FALSE(commander.orderSquadKind5(math::Vec3(nan, 0.0f, 0.0f), 3, 1, nullptr));
    deliver();
    EXPECT_TRUE(serverSide.types.empty());
    EXPECT_TRUE(log.answers.empty());
    EXPECT_TRUE(log.orders.empty());
}

TEST_F(AICommanderTest, RefusalsAnswerWithTheirAssetWithoutMessageTables)
{
    // No message manager: the voice lines do nothing, the answers stand.
    commander.sayAttackPosition(1);
    commander.sayDefend(2);
    EXPECT_TRUE(log.answers.empty());
    EXPECT_EQ(commander.denyArtillery(1, 1), 1);
    EXPECT_EQ(commander.reportArtilleryUnavailable(1, 2), 1);
    EXPECT_EQ(commander.denySupply(2, 3), 1);
    EXPECT_EQ(commander.denyUAV(2, 4), 1);
    const std::vector<std::tuple<int, int, bool, int, int, bool>> answers = {
        {1, 1, false, 2, 0, false}, {1, 2, false, 2, 0, false}, {2, 3, false, 2, 3, false}, {2, 4, false, 2, 2, false}};
    EXPECT_EQ(log.answers, answers);
    deliver();
    EXPECT_TRUE(serverSide.types.empty());
}

TEST_F(AICommanderTest, GunsCountUntilDestroyedButOnlyWorkingOnesAreUsable)
{
    Structure& first = addStructure(1, game::kStrikeKindArtillery, 20.0f);
    Structure& second = addStructure(1, game::kStrikeKindArtillery, 20.0f);
    addStructure(2, game::kStrikeKindOrbital, 20.0f);
    strikes.create();
    EXPECT_TRUE(commander.hasArtilleryGuns(1));
    EXPECT_TRUE(commander.hasUsableArtillery(1));
    // Both guns of team 1 knocked out after the groups were made.
    first.armor->hitPoints = 0.0f;
    second.armor->hitPoints = 0.0f;
    EXPECT_TRUE(commander.hasArtilleryGuns(1));
    EXPECT_FALSE(commander.hasUsableArtillery(1));
    // The second group: team 2 has one, team 1 none; unknown teams none.
    EXPECT_TRUE(commander.hasSecondStrikeGuns(2));
    EXPECT_TRUE(commander.hasUsableSecondStrike(2));
    EXPECT_FALSE(commander.hasSecondStrikeGuns(1));
    EXPECT_FALSE(commander.hasUsableSecondStrike(1));
    for (int team : {0, 3, -1}) {
        EXPECT_FALSE(commander.hasArtilleryGuns(team)) << team;
        EXPECT_FALSE(commander.hasUsableSecondStrike(team)) << team;
    }
    // Before the level made its groups: nothing.
    game::g_strikeControllers = nullptr;
    EXPECT_FALSE(commander.hasArtilleryGuns(1));
}

TEST_F(AICommanderTest, OrdersCarryKindPositionAndZerosForAKnownSquadOnly)
{
    EXPECT_TRUE(commander.orderSquadKind5(math::Vec3(1.0f, 2.0f, 3.0f), 2, 1, nullptr));
    EXPECT_TRUE(commander.orderSquadKind4(math::Vec3(4.0f, 5.0f, 6.0f), 9, 2, nullptr));
    EXPECT_TRUE(commander.orderSquadKind6(math::Vec3(7.0f, 8.0f, 9.0f), 1, 2, nullptr));
    // Squads 1 to 9 of teams 1 and 2 only.
    EXPECT_FALSE(commander.orderSquadKind5(math::Vec3(), 0, 1, nullptr));
    EXPECT_FALSE(commander.orderSquadKind5(math::Vec3(), 10, 1, nullptr));
    EXPECT_FALSE(commander.orderSquadKind5(math::Vec3(), 1, 3, nullptr));
    ASSERT_EQ(log.orders.size(), 3u);
    const int kinds[] = {5, 4, 6};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& o = log.orders[i];
        EXPECT_EQ(o.order.typeCode, kinds[i]);
        EXPECT_EQ(o.order.targetId, 0);
        EXPECT_EQ(o.order.targetPosition.x, 1.0f + 3.0f * static_cast<float>(i));
        EXPECT_EQ(o.order.vectorB.x + o.order.vectorB.y + o.order.vectorB.z, 0.0f);
        EXPECT_EQ(o.order.vectorC.x + o.order.vectorC.y + o.order.vectorC.z, 0.0f);
        EXPECT_FALSE(o.order.accepted);
        EXPECT_FALSE(o.fromNetwork);
    }
    EXPECT_EQ(log.orders[1].team, 2);
    EXPECT_EQ(log.orders[1].squad, 9);
}

} // namespace
