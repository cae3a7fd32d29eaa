// The squad and radio interfaces of the AI: bots in the game's squads
// (joining, leading, resigning), the squad leader's orders as records of
// kind, target and zeros, the positions orders point at while their target
// lives and after, a bot's answers and requests reaching its commander, and
// the radio kinds as the game's channels.

#include "AI/AIInterface/AIRadioComm.h"
#include "AI/AIInterface/AISquad.h"
#include "AI/AIInterface/QVKnowledge/AIPlayer.h"
#include "Game/Common/RadioMessage.h"
#include "Game/Common/RequestEvents.h"
#include "Game/GameLogic/SquadManager/Squad.h"
#include "Game/GameLogic/SquadManager/SquadManager.h"

#include "CommanderFixture.h"

#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace {

using namespace commandertest;

class BotPlayer final : public worldtest::NeutralPlayer {
public:
    using NeutralPlayer::NeutralPlayer;
    bool isAiPlayer() override { return bot; }
    bool bot = true;
};

// The game server as far as order targets go: network ids of live objects.
class TargetServer final : public gametest::NeutralGameServer {
public:
    world::IObject* findObject(int id) override { return objects.count(id) ? objects[id] : nullptr; }
    std::map<int, world::IObject*> objects;
};

class AISquadTest : public CommanderWorld {
protected:
    AISquadTest()
    {
        players.players.push_back(&bot);
        players.players.push_back(&human);
    }

    // The game's own squad manager in place of the stand-in.
    struct RealSquads {
        RealSquads() : manager(new game::SquadManager()) { game::g_squadManager = manager; }
        ~RealSquads()
        {
            game::g_squadManager = nullptr;
            manager->release();
        }
        game::SquadManager* manager;
    };

    // The answers and requests the commander (player 3 of team 1) heard:
    // {squad, kind} of each request notice (channel 2, id 25).
    std::vector<std::pair<int, int>> requestsHeard() const
    {
        std::vector<std::pair<int, int>> out;
        for (const Notice& n : server.notices) {
            if (n.channel != 2 || n.id != game::RequestEvent::kNoticeId || n.length != 12)
                continue;
            std::int32_t words[3];
            std::memcpy(words, n.bytes.data(), sizeof words);
            EXPECT_EQ(n.player, 3);
            out.emplace_back(words[0], words[2]);
        }
        return out;
    }

    BotPlayer bot{"bot", 254, 1};
    BotPlayer human{"ann", 4, 1};
    ai::AISquad squad;
    ai::AIRadioComm radio;
};

TEST_F(AISquadTest, ABotsAnswersAndRequestsReachItsCommander)
{
    human.bot = false;
    squads.setCommander(1, 3);
    ai::AIPlayer aiBot(&bot);
    ai::AIPlayer aiHuman(&human);
    squad.acceptOrderKind5(2, &aiBot);
    squad.declineOrderKind4(2, &aiBot);
    squad.requestOrder(5, &aiBot);
    // Operations 10 and 11 do nothing; a human's answers stay in the squad.
    squad.squadNoticeA(2, &aiBot);
    squad.squadNoticeB(2, &aiBot);
    squad.acceptOrderKind6(2, &aiHuman);
    squad.requestOrder(2, &aiHuman);
    const std::vector<std::pair<int, int>> expected = {{2, 2}, {2, 3}, {5, 1}};
    EXPECT_EQ(requestsHeard(), expected);

    // A bot whose player has gone asks nothing.
    players.players.erase(std::find(players.players.begin(), players.players.end(), &bot));
    squad.requestOrder(2, &aiBot);
    EXPECT_EQ(requestsHeard().size(), 3u);
}

TEST_F(AISquadTest, BotsJoinLeadAndResignAndANonLeaderResignsWithoutChange)
{
    RealSquads real;
    ai::AIPlayer aiBot(&bot);
    ai::AIPlayer aiHuman(&human);
    ASSERT_TRUE(squad.joinSquad(3, &aiHuman));
    ASSERT_TRUE(squad.joinSquad(3, &aiBot));
    const int leader = real.manager->getSquadLeader(1, 3);
    ASSERT_GE(leader, 0);
    ai::AIPlayer& other = leader == bot.getIndex() ? aiHuman : aiBot;
    ai::AIPlayer& leading = leader == bot.getIndex() ? aiBot : aiHuman;
    EXPECT_TRUE(squad.isSquadLeader(3, &leading));
    EXPECT_FALSE(squad.isSquadLeader(3, &other));
    // Not the leader: true, and the leader stays.
    EXPECT_TRUE(squad.resignSquadLeader(3, &other));
    EXPECT_EQ(real.manager->getSquadLeader(1, 3), leader);
    // The leader resigns: nobody leads; the other takes over.
    EXPECT_TRUE(squad.resignSquadLeader(3, &leading));
    EXPECT_EQ(real.manager->getSquadLeader(1, 3), -1);
    EXPECT_TRUE(squad.becomeSquadLeader(3, &other));
    EXPECT_TRUE(squad.isSquadLeader(3, &other));
    EXPECT_TRUE(squad.leaveSquad(3, &aiBot));
    EXPECT_FALSE(real.manager->getSquad(1, 3)->hasMember(bot.getIndex()));
    // Squads the game does not know.
    EXPECT_FALSE(squad.joinSquad(12, &aiBot));
    EXPECT_FALSE(squad.joinSquad(0, &aiBot));
}

TEST_F(AISquadTest, LeaderOrdersAreKindPositionAndZerosAndPointAtTheirTargetWhileItLives)
{
    RealSquads real;
    TargetServer targets;
    gamePointer = static_cast<core::IRefCounted*>(static_cast<game::IGameServer*>(&targets));
    ai::AIPlayer aiBot(&bot);
    ASSERT_TRUE(squad.joinSquad(2, &aiBot));

    // Without a target: id 0, all further fields 0.
    ASSERT_TRUE(squad.setSquadOrderKind6(math::Vec3(10.0f, 1.0f, 20.0f), 2, 1, nullptr));
    const game::SquadOrder* order = real.manager->getSquad(1, 2)->getSquadLeaderOrder();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->typeCode, 6);
    EXPECT_EQ(order->targetId, 0);
    EXPECT_EQ(order->vectorB.x + order->vectorB.y + order->vectorB.z, 0.0f);
    EXPECT_EQ(order->vectorC.x + order->vectorC.y + order->vectorC.z, 0.0f);
    EXPECT_FALSE(order->accepted);
    math::Vec3 at;
    squad.getLeaderOrderPosition(1, 2, at);
    EXPECT_EQ(at.x, 10.0f);
    EXPECT_EQ(at.z, 20.0f);

    // An order aimed at object 42: its position while it lives, the stored
    // one once it is gone.
    game::SquadOrder aimed = ai::makeAISquadOrder(5, math::Vec3(1.0f, 2.0f, 3.0f), nullptr);
    aimed.targetId = 42;
    real.manager->setCommanderOrder(1, 2, aimed, false);
    auto* target = new worldtest::CountingObject(structureTemplate);
    target->setAbsolutePosition(math::Vec3(-7.0f, 0.0f, 9.0f));
    targets.objects[42] = target;
    squad.getCommanderOrderPosition(1, 2, at);
    EXPECT_EQ(at.x, -7.0f);
    EXPECT_EQ(at.z, 9.0f);
    targets.objects.clear();
    squad.getCommanderOrderPosition(1, 2, at);
    EXPECT_EQ(at.x, 1.0f);
    EXPECT_EQ(at.z, 3.0f);
    target->release();

    // An unknown squad leaves out as it was; no order for a position that
    // is not finite, an unknown team or squad.
    at = math::Vec3(5.0f, 5.0f, 5.0f);
    squad.getCommanderOrderPosition(1, 11, at);
    EXPECT_EQ(at.x, 5.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(squad.setSquadOrderKind5(math::Vec3(nan, 0.0f, 0.0f), 2, 1, nullptr));
    EXPECT_FALSE(squad.setSquadOrderKind4(math::Vec3(), 2, 7, nullptr));
    EXPECT_FALSE(squad.setSquadOrderKind4(math::Vec3(), 10, 1, nullptr));
    EXPECT_EQ(real.manager->getSquad(1, 2)->getSquadLeaderOrder()->typeCode, 6);
    gamePointer = static_cast<core::IRefCounted*>(static_cast<game::IGameServer*>(&server));
}

TEST(AIRadioComm, RadioKindsBecomeTheGamesChannels)
{
    const std::pair<int, int> cases[] = {{0, 6},  {1, 7},  {2, 8},  {3, 3},   {4, 2},          {5, 4},
                                         {6, 10}, {7, 11}, {8, 14}, {9, 19}, {-1, 19}, {1000, 19}};
    for (const auto& [kind, channel] : cases)
        EXPECT_EQ(ai::gameRadioChannel(kind), channel) << kind;
    const game::RadioMessage m = ai::makeAIRadioMessage(2, 7, 4, 31, 254, 3, 254);
    EXPECT_EQ(m.team, 2);
    EXPECT_EQ(m.value, 7);
    EXPECT_EQ(m.channel, 2);
    EXPECT_EQ(m.messageId, 31);
    EXPECT_EQ(m.sender, 254);
    EXPECT_EQ(m.kind, 3);
    EXPECT_EQ(m.playerIndex, 254);
}

} // namespace
