// A player commands a bot squad on the whole server in process (the hooks
// library, the co-op layout): six bots of his side join squads by the join
// rule while his client hears of it over UDP; he applies as commander and
// orders the bots' squad to attack a point; the bot leader accepts (the
// client hears the acceptance and the leader's "attack_position" radio) and
// the squad walks there in line abreast, as the client's copies of its
// soldiers show. A strike marked on the squad sends its members out of the
// marked circle; a second player who joins the squad and lags behind is
// waited for once. No bot stepper: the bot manager runs the bots as the
// squad members they are.
//
// The server runs on a hand-driven clock: each frame's lock sleeps exactly
// one step, so every frame is one step and the bots get their update every
// step however busy the machine is (on the real clock a late frame runs
// several steps on one AI update, and the squads fall behind the game time
// the busier the machine). Every wait below is on what a player would see,
// with a limit in game time; the wall limit only guards against a server
// that stops stepping.

#include "tests/AI/Hooks/CommanderSquadHooks.h"
#include "tests/AI/Support/BotDriver.h"
#include "tests/AI/Support/FlatDistance.h"

#include "ClientCopies.h"
#include "Core/SimulationClock.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/PlayerInput.h"
#include "Game/GameLogic/IMessageManager.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/SquadManager/ClientSquadManager.h"
#include "Game/GameLogic/SquadManager/Squad.h"
#include "Game/GameLogic/SquadManager/SquadManager.h"
#include "Physics/IPhysicsNode.h"
#include "Platform/Clock.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace squad_commander_test {

using ai::test::SquadMemberTrace;

constexpr int kSide = 1;
// The game's order type of a commander's attack order.
constexpr int kAttackOrderType = 5;
// The request notice the commander hears when a squad answers an order,
// and its kind for an order taken.
constexpr int kRequestNotice = 25;
constexpr int kOrderAccepted = 2;
// The offer of command an applicant hears.
constexpr int kCommandOffered = 35;
// The squads' strike mark: its radius and how long it stands.
constexpr float kMarkRadius = 40.0f;
constexpr double kMarkLifetime = 25.0;

using ai::test::flatDistance;

math::Vec3 vec(const float* v)
{
    return math::Vec3(v[0], v[1], v[2]);
}

class SquadCommanderServerTest : public ai::test::BotDriverTest {
protected:
    SquadCommanderServerTest() : BotDriverTest("qv_squad_commander") {}

    void SetUp() override
    {
        BotDriverTest::SetUp();
        clock = std::make_unique<platform::ManualClock>(platform::tickCounter());
    }
    void TearDown() override
    {
        clock.reset();
        BotDriverTest::TearDown();
    }

    // Server frames until done() holds or the seconds of game time pass.
    template <class Done>
    bool within(Done done, double gameSeconds)
    {
        const double until = core::getGameTime() + gameSeconds;
        run([&] { return done() || core::getGameTime() >= until; }, kWallLimit);
        return done();
    }

    // A bot made for the side once the round is open, spawned as a soldier
    // at the point with its free camera off and added by AI.addBot, the
    // waits timed in game seconds: its player, or null with the reason.
    world::IPlayer* spawnSideBot(int side, const math::Vec3& at, std::string& why)
    {
        return BotDriverTest::spawnSideBot(side, at, why, true,
                                           [this](auto done, double seconds) { return within(done, seconds); });
    }

    static std::string describe(const SquadMemberTrace& t)
    {
        std::ostringstream out;
        out << "squad " << t.squad << " slot " << t.slot << " leader " << t.leaderId << " order " << t.orderState
            << " at " << t.orderPosition[0] << "/" << t.orderPosition[2] << ", member at " << t.position[0] << "/"
            << t.position[2] << ", slot at " << (t.slotValid ? "" : "(none) ") << t.slotPosition[0] << "/"
            << t.slotPosition[2] << ", in slot " << t.inSlot << ", order given " << t.orderGiven << ", escaping "
            << t.escaping << ", move speed " << t.moveSpeed << ", target " << t.commandedTarget[0] << "/"
            << t.commandedTarget[2] << ", all in place " << t.allInPlace << ", waiting " << t.waiting
            << " until " << t.waitUntil << ", now " << t.now << ", path data " << t.hasPathData;
        return out.str();
    }

    std::string describeSquad(const std::vector<world::IPlayer*>& members)
    {
        std::string text;
        for (world::IPlayer* member : members) {
            SquadMemberTrace t;
            text += "\n  " + std::to_string(member->getIndex()) + ": " +
                    (hooks()->squadMemberTrace(member->getIndex(), kSide, &t) ? describe(t) : "no squad");
        }
        return text;
    }

    static std::vector<std::string> linesWith(testclient::TestClient& client, const std::string& part)
    {
        std::vector<std::string> found;
        for (const std::string& l : client.lines())
            if (l.find(part) != std::string::npos)
                found.push_back(l);
        return found;
    }

    // The layout with the squad manager, the commander's client on side 1
    // with his soldier, and six bots of side 1 spawned in a row before him
    // and run by the bot manager, each with the commander's copy of its
    // soldier; false (with the reason) when a step fails, and skipped where
    // the game has no effector.
    // beforeBots, when given, runs once the commander stands in the world
    // and before the bots come (false with the reason stops the set-up).
    bool setUpSquads(std::string& why, const std::function<bool(std::string&)>& beforeBots = {})
    {
        if (!startCoopLayout(8) || !hooks()->startSquads()) {
            why = "the layout or its squad manager did not start";
            return false;
        }
        commander = &join("Commander", false, kSide);
        me = spawnedPlayer(*commander);
        if (!me) {
            why = "the commander did not spawn";
            return false;
        }
        const math::Vec3 home = me->getVehicle()->getAbsolutePosition();
        if (beforeBots && !beforeBots(why))
            return false;
        for (int i = 0; i < 6; ++i) {
            world::IPlayer* bot =
                spawnSideBot(kSide, home + math::Vec3(3.0f * static_cast<float>(i) - 7.5f, 0.0f, 6.0f), why);
            if (!bot)
                return false;
            bots.push_back(bot);
            copies.push_back(soldierCopy(*commander, bot));
            if (!copies.back()) {
                why = "the client keeps no copy of the bot's soldier";
                return false;
            }
        }
        // From here the sides' strategic AIs stand down: at its cycle a
        // side's strategic AI sends its bots along area routes in place of
        // the orders their squads gave them (the squads' orders are what
        // these cases show).
        for (int side : {1, 2})
            hooks()->saiSetDisabled(side, true);
        return true;
    }

    // The commander's client applies for command, takes the game's offer
    // and commands side 1.
    bool takeCommand()
    {
        const std::string offer = "post 2/" + std::to_string(kCommandOffered);
        return commander->squadRequest(
                   [](game::ClientSquadManager& s, int team, int self) { s.applyForCommander(self, team); }) &&
               // The game chooses among applicants 15 s after the first.
               within([&] { return !linesWith(*commander, offer).empty(); }, 60.0) &&
               commander->squadRequest(
                   [](game::ClientSquadManager& s, int team, int self) { s.acceptCommand(team, self); }) &&
               within([&] { return game::findSquadManager()->getCommander(kSide) == me->getIndex(); }, 10.0);
    }

    // The commander's client orders the squad to attack the point.
    bool orderAttack(int squad, const math::Vec3& point)
    {
        game::SquadOrder order;
        order.typeCode = kAttackOrderType;
        order.targetPosition = point;
        return commander->squadRequest([&](game::ClientSquadManager& s, int team, int) {
            s.setCommanderOrder(team, squad, order, false);
        });
    }

    // The game's message id of the radio message name, -1 without one.
    static int radioMessageId(const std::string& name)
    {
        game::IMessageManager* messages = game::getMessageManager();
        int message = -1, voice = -1, filter = -1;
        return messages && messages->lookup(name, "", "", message, voice, filter) ? message : -1;
    }

    // Wall seconds after which a wait gives up whatever the game time.
    static constexpr double kWallLimit = 600.0;

    std::unique_ptr<platform::ManualClock> clock;
    testclient::TestClient* commander = nullptr;
    world::IPlayer* me = nullptr;
    std::vector<world::IPlayer*> bots;
    std::vector<world::IObject*> copies;
};

// Six bots join two squads by the join rule as they come (the third moves
// on when the fourth comes); the commander's client sees each bot's squad
// and each squad's leader. He takes command and orders squad 1 to attack a
// point 30 m off: the bot leader takes the order, the commander hears the
// acceptance and the leader's "attack_position" radio, and the squad walks
// there, the client's copies showing the leader at the point with a member
// on either side of him in a line. A strike marked on the squad then sends
// each member beyond the marked circle within the mark's lifetime. A member
// escaping south-west runs past the side's parked carrier (its spawner
// stands beside the base), which the navigation mesh does not hold: he goes
// round it on the way and still leaves the circle in time.
TEST_F(SquadCommanderServerTest, AClientCommandsABotSquadThatTakesTheOrderWalksInLineAbreastAndEscapesAStrike)
{
    std::string why;
    if (!setUpSquads(why) && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_TRUE(why.empty()) << why;
    const ai::test::BotmindTestHooks* h = hooks();

    // The join rule, bot by bot: A, B, C fill squad 1; D moves C on to
    // squad 2 and joins it; E joins the smaller-or-equal later squad (2);
    // F the smaller (1).
    const std::vector<int> expected = {1, 1, 2, 2, 2, 1};
    ASSERT_TRUE(within([&] {
        for (std::size_t i = 0; i < bots.size(); ++i)
            if (h->squadOf(bots[i]->getIndex(), kSide, nullptr, nullptr) != expected[i])
                return false;
        return true;
    }, 30.0)) << describeSquad(bots);
    const std::vector<world::IPlayer*> squad1 = {bots[0], bots[1], bots[5]};
    for (world::IPlayer* bot : squad1) {
        int size = 0, leader = -1;
        EXPECT_EQ(h->squadOf(bot->getIndex(), kSide, &size, &leader), 1);
        EXPECT_EQ(size, 3);
        EXPECT_EQ(leader, bots[0]->getIndex()) << "the first bot leads the squad the game made for it";
    }
    // What the commander's client hears: every bot's squad in the ghosted
    // player records, each squad's leader from the game's squad events.
    game::ClientSquadManager* heard = commander->gameLogic().getSquadManager();
    ASSERT_NE(heard, nullptr);
    const auto heardSquads = [&] {
        std::string text;
        for (world::IPlayer* bot : bots) {
            game::Player* copy = commander->copies()->player(bot->getIndex());
            text += std::to_string(copy ? copy->getSquadId() : -1) + " ";
        }
        for (int squad : {1, 2}) {
            game::Squad* record = heard->getSquad(kSide, squad);
            text += "leader " + std::to_string(record ? record->getLeader() : -2) + " ";
        }
        return text;
    };
    std::string wanted;
    for (int squad : expected)
        wanted += std::to_string(squad) + " ";
    wanted += "leader " + std::to_string(bots[0]->getIndex()) + " leader " + std::to_string(bots[2]->getIndex()) + " ";
    EXPECT_TRUE(within([&] { return heardSquads() == wanted; }, 30.0))
        << "the client heard " << heardSquads() << "rather than " << wanted << " (the server holds " << [&] {
               std::string t;
               for (world::IPlayer* bot : bots)
                   t += std::to_string(dynamic_cast<game::Player*>(bot)->getSquadId()) + " ";
               return t;
           }() << ")" << [&] {
               // What the client heard of each bot's player: its creation
               // and the ghost entries of its state, in order.
               std::string t;
               for (world::IPlayer* bot : bots) {
                   const std::string created = "player " + std::to_string(bot->getIndex()) + " created";
                   const std::string ghost = "ghost " + std::to_string(bot->getIndex() + 1) + " ";
                   t += "\n  bot " + std::to_string(bot->getIndex()) + ":";
                   int shown = 0;
                   for (std::size_t i = 0; i < commander->lines().size() && shown < 12; ++i) {
                       const std::string& l = commander->lines()[i];
                       if (l.rfind(created, 0) == 0 || l.rfind(ghost, 0) == 0) {
                           t += " [" + std::to_string(i) + "] " + l + ";";
                           ++shown;
                       }
                   }
               }
               return t;
           }();

    ASSERT_TRUE(takeCommand());
    world::IObject* leaderSoldier = bots[0]->getDefaultVehicle();
    const math::Vec3 start = leaderSoldier->getAbsolutePosition();
    const math::Vec3 target = start + math::Vec3(30.0f, 0.0f, 0.0f);
    const std::size_t heardBefore = commander->lines().size();
    ASSERT_TRUE(orderAttack(1, target));

    // The leader takes it at the point or at a reachable point near it.
    SquadMemberTrace leader;
    ASSERT_TRUE(within([&] { return h->squadMemberTrace(bots[0]->getIndex(), kSide, &leader) && leader.orderState == 2; },
                    20.0))
        << describeSquad(squad1);
    const math::Vec3 taken = vec(leader.orderPosition);
    EXPECT_LT(flatDistance(taken, target), 43.0f);

    // The commander hears squad 1's acceptance and the leader's radio.
    const int attackRadio = radioMessageId("attack_position");
    ASSERT_GE(attackRadio, 0) << "the mod's voice messages hold attack_position";
    const std::string acceptance = "PostRemoteEvent channel 2 id " + std::to_string(kRequestNotice) +
                                   " payload 01 00 00 00 00 00 00 00 0" + std::to_string(kOrderAccepted);
    const std::string radio = "RadioMessageEvent message " + std::to_string(attackRadio) + " sender " +
                              std::to_string(bots[0]->getIndex()) + " ";
    const auto heardSince = [&](const std::string& part) {
        for (std::size_t i = heardBefore; i < commander->lines().size(); ++i)
            if (commander->lines()[i].find(part) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(within([&] { return heardSince(acceptance) && heardSince(radio); }, 10.0))
        << "acceptance heard " << heardSince(acceptance) << ", radio heard " << heardSince(radio);

    // The squad walks there; at the point the client's copies show the
    // leader with one member on either side of him, about a slot apart.
    world::IObject* leaderCopy = copies[0];
    world::IObject* left = copies[1];
    world::IObject* right = copies[5];
    const auto lineAbreast = [&] {
        const math::Vec3 l = leaderCopy->getAbsolutePosition();
        const math::Vec3 a = left->getAbsolutePosition() - l;
        const math::Vec3 b = right->getAbsolutePosition() - l;
        const float da = std::hypot(a.x, a.z);
        const float db = std::hypot(b.x, b.z);
        // A slot is three unit sizes of each neighbour out; in-slot is
        // within sqrt(10) m of it.
        return flatDistance(l, taken) < 3.0f && da > 1.0f && da < 8.0f && db > 1.0f && db < 8.0f &&
               a.x * b.x + a.z * b.z < 0.0f;
    };
    EXPECT_TRUE(within(lineAbreast, 90.0)) << "leader copy " << leaderCopy->getAbsolutePosition().x << "/"
                                        << leaderCopy->getAbsolutePosition().z << describeSquad(squad1);
    EXPECT_GT(flatDistance(leaderCopy->getAbsolutePosition(), start), 20.0f) << "the leader walked";

    // A strike marked on the squad: every member leaves the circle (its
    // escape point lies 45 m out) before the mark's lifetime is out.
    const math::Vec3 mark = leaderSoldier->getAbsolutePosition();
    ASSERT_TRUE(h->squadMarkArea(mark.x, mark.y, mark.z, kSide));
    const std::vector<std::size_t> members = {0u, 1u, 5u};
    std::vector<float> farthest(members.size(), 0.0f);
    // Each member's copy and chosen behaviour every 2 s of game time, for
    // a failure's message: where a slow member lost his time.
    std::string walk;
    double nextSample = core::getGameTime();
    const auto allLeft = [&] {
        if (core::getGameTime() >= nextSample) {
            nextSample = core::getGameTime() + 2.0;
            walk += "\n  " + std::to_string(core::getGameTime()) + " s:";
            for (std::size_t m = 0; m < members.size(); ++m) {
                const math::Vec3 c = copies[members[m]]->getAbsolutePosition();
                ai::test::BotDecisionView decision;
                const bool chose = h->botDecisionView(bots[members[m]]->getIndex(), &decision);
                // Throttle and sprint as the bot's input record holds them.
                const int id = bots[members[m]]->getIndex();
                walk += " " + std::to_string(c.x) + "/" + std::to_string(c.z) + " " +
                        (chose ? std::string(decision.pattern) : std::string("?")) + " throttle " +
                        std::to_string(h->botInput(id, game::PIThrottle)) + " sprint " +
                        std::to_string(h->botInput(id, game::PISprint));
            }
        }
        bool all = true;
        for (std::size_t m = 0; m < members.size(); ++m) {
            farthest[m] = std::max(farthest[m], flatDistance(copies[members[m]]->getAbsolutePosition(), mark));
            all = all && farthest[m] > kMarkRadius;
        }
        return all;
    };
    const auto copiesAt = [&] {
        std::string text;
        for (std::size_t m = 0; m < members.size(); ++m) {
            const math::Vec3 c = copies[members[m]]->getAbsolutePosition();
            const math::Vec3 r = bots[members[m]]->getDefaultVehicle()->getAbsolutePosition();
            text += "\n  copy " + std::to_string(c.x) + "/" + std::to_string(c.z) + " soldier " + std::to_string(r.x) +
                    "/" + std::to_string(r.z) + ", farthest from the mark " + std::to_string(farthest[m]);
            // Where its route order runs and where its follower steers.
            const int id = bots[members[m]]->getIndex();
            float points[3 * 8] = {};
            const int count = h->botAreaRoute(id, kSide, nullptr, nullptr, points, 8);
            text += ", route " + std::to_string(count) + ":";
            for (int p = 0; p < std::min(count, 8); ++p)
                text += " " + std::to_string(points[3 * p]) + "/" + std::to_string(points[3 * p + 2]);
            float steer[3] = {};
            float remaining = 0.0f;
            int detour = -1;
            const int state = h->botSteeringPoint(id, steer, &remaining, &detour);
            text += ", steering " + std::to_string(state) + " to " + std::to_string(steer[0]) + "/" +
                    std::to_string(steer[2]) + " remaining " + std::to_string(remaining) + " detour " +
                    std::to_string(detour);
            // What it chose to do and how urgent each behaviour was.
            ai::test::BotDecisionView decision;
            if (h->botDecisionView(id, &decision)) {
                text += ", chose " + std::to_string(decision.chosen) + " (plan " + decision.pattern + ")";
                for (int k = 0; k < decision.slots && k < ai::test::BotDecisionView::kSlots; ++k)
                    if (decision.slot[k].bound)
                        text += " " + std::string(decision.slot[k].behaviour) + "=" +
                                std::to_string(decision.slot[k].urgency);
            }
        }
        return text;
    };
    EXPECT_TRUE(within(allLeft, kMarkLifetime)) << "not every member left the circle before the strike landed"
                                                << describeSquad(squad1) << copiesAt() << walk;
}

// A second player joins the bots' squad and stands 25 m behind it: the
// squad waits for him once, for 10 to 20 s of game time; the commander's
// attack order taken during the wait holds the bot leader where he is
// until the wait ends, then he walks, and no second wait stops him while
// the player still lags.
TEST_F(SquadCommanderServerTest, ASlowPlayerInABotSquadIsWaitedForOnceForTenToTwentySeconds)
{
    // Before the bots come, the commander takes command; the second player
    // joins and spawns (at his base's rear group, the commander standing on
    // the front point), and the commander keeps his command.
    testclient::TestClient* slowClient = nullptr;
    world::IPlayer* slow = nullptr;
    std::string why;
    const bool ready = setUpSquads(why, [&](std::string& reason) {
        if (!takeCommand()) {
            reason = "the commander did not take command";
            return false;
        }
        slowClient = &join("Slow", false, kSide);
        slow = spawnedPlayer(*slowClient);
        if (!slow) {
            reason = "the second player did not spawn: " + ::testing::PrintToString(linesWith(*slowClient, "group"));
            return false;
        }
        if (game::findSquadManager()->getCommander(kSide) != me->getIndex() || !me->isAlive()) {
            reason = "a player joining took command away or killed the commander";
            return false;
        }
        return true;
    });
    if (!ready && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_TRUE(why.empty()) << why;
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_TRUE(within([&] { return h->squadOf(bots[0]->getIndex(), kSide, nullptr, nullptr) == 1; }, 30.0));
    ASSERT_EQ(game::findSquadManager()->getCommander(kSide), me->getIndex());
    ASSERT_TRUE(slowClient->squadRequest(
        [](game::ClientSquadManager& s, int team, int self) { s.joinSquad(team, 1, self); }));
    SquadMemberTrace member;
    ASSERT_TRUE(within([&] { return h->squadMemberTrace(slow->getIndex(), kSide, &member) && member.slot > 0; }, 20.0))
        << "the player has no slot in the AI's squad 1";

    // He stands 25 m behind the leader, as far from his slot as a lagging
    // player is (between 150 and 1500 squared metres per unit size).
    world::IObject* leaderSoldier = bots[0]->getDefaultVehicle();
    const math::Vec3 leaderAt = leaderSoldier->getAbsolutePosition();
    world::IObject* slowSoldier = slow->getVehicle();
    math::Mat4 behind = slowSoldier->getAbsoluteTransformation();
    behind.setTranslation(leaderAt - math::Vec3(25.0f, 0.0f, 0.0f));
    slowSoldier->setAbsoluteTransformation(behind);

    ASSERT_TRUE(within([&] { return h->squadMemberTrace(slow->getIndex(), kSide, &member) && member.waiting; }, 20.0))
        << describeSquad({bots[0], slow});
    const double waitStart = member.now;
    const double waitUntil = member.waitUntil;
    EXPECT_GE(waitUntil - waitStart, 10.0 - 0.1);
    EXPECT_LE(waitUntil - waitStart, 20.0 + 0.1);

    // The order comes during the wait: taken, but the leader holds. (The
    // point lies on open ground toward the centre, well away from the base
    // area near the squad, which would take an order given near it at its
    // own order position.)
    const std::size_t heardBefore = commander->lines().size();
    ASSERT_TRUE(orderAttack(1, math::Vec3(-15.0f, leaderAt.y, 10.0f)));
    SquadMemberTrace leader;
    ASSERT_TRUE(within([&] { return h->squadMemberTrace(bots[0]->getIndex(), kSide, &leader) && leader.orderState == 2; },
                    20.0))
        << describeSquad({bots[0], bots[1], bots[5], slow}) << "\nheard since the order: "
        << ::testing::PrintToString(std::vector<std::string>(commander->lines().begin() + static_cast<long>(heardBefore),
                                                             commander->lines().end()));
    // Taken well inside the wait (a leader with an order walks off within
    // a second or two), so the hold below is the wait's.
    ASSERT_LT(leader.now, waitUntil - 3.0) << "the order was taken too late in the wait";
    const math::Vec3 held = leaderSoldier->getAbsolutePosition();
    ASSERT_GT(flatDistance(vec(leader.orderPosition), held), 15.0f) << "taken too near the leader to see him walk";
    // Until the wait is all but out (by the squads' clock).
    ASSERT_TRUE(within(
        [&] { return h->squadMemberTrace(bots[0]->getIndex(), kSide, &leader) && leader.now > waitUntil - 0.5; },
        60.0));
    EXPECT_LT(flatDistance(leaderSoldier->getAbsolutePosition(), held), 1.5f) << "the leader waited";

    // Then he walks, and the lagging player is not waited for again.
    bool waitedAgain = false;
    EXPECT_TRUE(within([&] {
        // (Slot 0 is never waited for; a flag it took over in a swap is
        // not read.)
        if (h->squadMemberTrace(slow->getIndex(), kSide, &member) && member.slot > 0 && member.waiting &&
            member.now > waitUntil + 0.5)
            waitedAgain = true;
        return flatDistance(leaderSoldier->getAbsolutePosition(), held) > 10.0f;
    }, 60.0)) << describeSquad({bots[0], slow});
    EXPECT_FALSE(waitedAgain) << "waited for twice";
}

// The player's radio call for a medic on his team's channel reaches the
// radio of every bot of his side, each holding the call from him under the
// bots' medic kind, and no bot of the other side.
TEST_F(SquadCommanderServerTest, APlayersTeamRadioCallReachesTheRadioOfEveryBotOfHisSide)
{
    std::string why;
    if (!setUpSquads(why) && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_TRUE(why.empty()) << why;
    world::IPlayer* enemy = spawnSideBot(2, me->getVehicle()->getAbsolutePosition() + math::Vec3(0.0f, 0.0f, 12.0f), why);
    ASSERT_NE(enemy, nullptr) << why;
    const ai::test::BotmindTestHooks* h = hooks();
    // The bots' medic call, bound to the game's "medic" message.
    constexpr int kMedicKind = 3;
    constexpr int kTeamChannel = 1;
    const int medic = radioMessageId("medic");
    ASSERT_GE(medic, 0) << "the mod's voice messages hold medic";
    for (world::IPlayer* bot : bots)
        ASSERT_EQ(h->botHeardMessage(bot->getIndex(), kMedicKind, -1), 0) << "a bot's radio holds a call already";
    ASSERT_EQ(h->botHeardMessage(enemy->getIndex(), kMedicKind, -1), 0) << "the other side's bot has no radio";

    commander->sendRadio(medic, kTeamChannel);
    // A received call lasts a second of game time in the bot's radio: every
    // frame's reading is kept.
    std::vector<bool> heard(bots.size(), false);
    bool enemyHeard = false;
    within([&] {
        for (std::size_t i = 0; i < bots.size(); ++i)
            if (h->botHeardMessage(bots[i]->getIndex(), kMedicKind, me->getIndex()) == 1)
                heard[i] = true;
        if (h->botHeardMessage(enemy->getIndex(), kMedicKind, -1) == 1)
            enemyHeard = true;
        return false;
    }, 5.0);
    for (std::size_t i = 0; i < bots.size(); ++i)
        EXPECT_TRUE(heard[i]) << "bot " << bots[i]->getIndex() << " did not hear the call";
    EXPECT_FALSE(enemyHeard) << "the other side's bot heard the call";
}

} // namespace squad_commander_test
