// A client's squad manager: its requests go to the server as events and
// change nothing here until the server's answer arrives; a name change for
// another player sends nothing; the commanders are what the server said.

#include "SquadTestSupport.h"

#include "Game/Common/NetworkEvent.h"
#include "Game/Common/SquadEvents.h"
#include "Game/Common/SquadManagementEvents.h"
#include "Game/GameLogic/NametagManager.h"
#include "Game/GameLogic/SquadManager/ClientSquadManager.h"
#include "Game/GameLogic/INametagManager.h"

#include <gtest/gtest.h>

namespace {

using namespace game;

// Players 1 and 2 are both on team 1, and player 1 is the local one. The client's sender only logs
// each event's type id, so a test can check state in the manager and outgoing traffic in `sent`
// separately, while `w.server.sent` shows whether anything went out from the server side.
class ClientSquadManagerTest : public ::testing::Test {
protected:
    ClientSquadManagerTest()
    {
        // The pointer is kept while another player is added, so it relies on add() returning an
        // object that stays where it is.
        local = &w.add(1, 1);
        w.add(2, 1);
        w.players.local = local;
        client = new ClientSquadManager();
        // The callback owns the event it is given: it reads the type id first, because the event
        // may be gone after release().
        client->setSender([this](NetworkEvent* e) {
            sent.push_back(e->getTypeId());
            e->release();
            return true;
        });
    }
    // A destructor body runs before the members are destroyed, so the client goes while the world
    // and the list its sender captures still exist.
    ~ClientSquadManagerTest() override { client->release(); }

    squadtest::SquadWorld w;
    squadtest::SquadPlayer* local = nullptr;
    ClientSquadManager* client = nullptr;
    std::vector<int> sent;
};

TEST_F(ClientSquadManagerTest, RequestsTravelAndChangeNothingUntilTheServerAnswers)
{
    EXPECT_TRUE(client->joinSquad(1, 3, 1));
    EXPECT_TRUE(client->getSquad(1, 3)->getMembers().empty());
    EXPECT_EQ(local->getSquadId(), 0);
    EXPECT_TRUE(client->changeSquadName(1, 3, 1, "Owls", false));
    EXPECT_EQ(client->getSquad(1, 3)->getName(), "Charlie");
    // Player 2 is not the local player, so the request is refused and must leave no entry in the
    // list compared below.
    EXPECT_FALSE(client->changeSquadName(1, 3, 2, "Owls", false));
    EXPECT_TRUE(client->setSquadPrivate(1, 3, true, false));
    EXPECT_FALSE(client->getSquad(1, 3)->isPrivate());
    SquadOrder order;
    client->setCommanderMarker(1, 3, order, false);
    EXPECT_EQ(client->getSquad(1, 3)->getCommanderMarker(0), nullptr);
    EXPECT_TRUE(client->applyForCommander(1, 1));
    EXPECT_TRUE(client->resignCommander(1));
    // The whole list is compared in call order: one name change, not two, and applying and
    // resigning both travel as CommanderEvent.
    EXPECT_EQ(sent, (std::vector<int>{JoinSquadEvent::kTypeId, ChangeSquadNameEvent::kTypeId,
                                      SetPrivateSquadEvent::kTypeId, IssueSquadOrderEvent::kTypeId,
                                      CommanderEvent::kTypeId, CommanderEvent::kTypeId}));
    EXPECT_EQ(client->getFirstSquadId(1), -1);
    EXPECT_EQ(client->popCommanderApplicant(1), -1);
    // Nothing went out as the server's word.
    EXPECT_TRUE(w.server.sent.empty());
}

TEST_F(ClientSquadManagerTest, TheServersWordIsApplied)
{
    // The last argument marks the call as the server's, so a change by player 2 is accepted here
    // although the same kind of request is refused above.
    EXPECT_TRUE(client->changeSquadName(1, 4, 2, "Owls", true));
    EXPECT_EQ(client->getSquad(1, 4)->getName(), "Owls");
    EXPECT_TRUE(client->setSquadPrivate(1, 4, true, true));
    EXPECT_TRUE(client->getSquad(1, 4)->isPrivate());
    SquadOrder order;
    order.typeCode = 1;
    client->setCommanderMarker(1, 4, order, true);
    EXPECT_NE(client->getSquad(1, 4)->getCommanderMarker(1), nullptr);
    client->setSquadBeacon(true, 2, 1, 4, math::Vec3(1, 2, 3), true);
    EXPECT_TRUE(client->getSquad(1, 4)->hasBeacon());
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(w.server.sent.empty());

    // The commander is -1 until the server names one.
    EXPECT_EQ(client->getCommander(1), -1);
    client->setCommander(1, 2);
    EXPECT_EQ(client->getCommander(1), 2);
    EXPECT_TRUE(w.owned[1]->isCommander());
    // Naming player 1 must also take the flag off player 2, which is `owned[1]`.
    client->setCommander(1, 1);
    EXPECT_FALSE(w.owned[1]->isCommander());
    EXPECT_TRUE(local->isCommander());
    EXPECT_EQ(client->getCommander(2), -1);
    // Leaders come from the players' own state.
    w.owned[1]->squad = 4;
    // The manager is not told of this, so the 2 returned below has to be worked out from the
    // players when asked.
    w.owned[1]->squadLeader = true;
    EXPECT_EQ(client->getSquadLeader(1, 4), 2);
}

TEST_F(ClientSquadManagerTest, WithoutALocalPlayerNoNameChangeIsAsked)
{
    w.players.local = nullptr;
    // Both calls return false, even the one flagged as the server's.
    EXPECT_FALSE(client->changeSquadName(1, 3, 1, "Owls", false));
    EXPECT_FALSE(client->changeSquadName(1, 3, 1, "Owls", true));
    EXPECT_TRUE(sent.empty());
}

} // namespace

namespace {

class OrderNametags final : public game::NametagManager {
public:
    void setTargetOrder(int order, int slot, world::IObject*) override { targets.push_back({order, slot}); }
    void clearOrder(int slot) override { cleared.push_back(slot); }
    std::vector<std::pair<int, int>> targets;
    std::vector<int> cleared;
};

TEST_F(ClientSquadManagerTest, TheLocalSquadsOrdersReachTheNameTagsInTheirSlots)
{
    OrderNametags nametags;
    // The global points at a local object, so it has to be reset before this test body ends. The
    // checks in between are EXPECT, which carry on after a failure and still reach the reset.
    game::g_nametagManager = &nametags;
    local->squad = 4;
    game::SquadOrder order;
    order.typeCode = 5;
    order.targetId = 77;
    client->changeSquadName(1, 4, 2, "Owls", true);
    client->setCommanderOrder(1, 4, order, true);
    client->setSquadLeaderOrder(1, 4, order, true);
    // Another squad's order is not shown here.
    client->changeSquadName(1, 5, 2, "Hawks", true);
    client->setCommanderOrder(1, 5, order, true);
    // Both orders carry type code 5; the commander's lands in slot 0 and the squad leader's in
    // slot 1, while squad 5 adds no pair.
    EXPECT_EQ(nametags.targets, (std::vector<std::pair<int, int>>{{5, 0}, {5, 1}}));
    // A new order replaces the slot's marker, which clears its order first.
    client->setCommanderOrder(1, 4, order, true);
    // Exactly one entry also shows that the first orders cleared nothing and that slot 1 was left
    // alone.
    EXPECT_EQ(nametags.cleared, std::vector<int>{0});
    game::g_nametagManager = nullptr;
}

} // namespace
