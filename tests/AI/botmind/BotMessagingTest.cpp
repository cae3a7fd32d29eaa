// The bots' radio: the inbox rules (update in place, kinds 0 and 1, muted
// messages, lifetimes), the outgoing queue (cooldowns, once a second,
// unknown kinds), the calls for help at exact health limits, call-outs,
// and the team radio's delivery, kind-2 limit and spotted reports.

#include "AI/Main/BotMessaging.h"
#include "AI/Main/LibraryBotPeers.h"
#include "AI/Main/TeamRadioHandler.h"
#include "BotFixtures.h"
#include "SensingFixtures.h"

#include <gtest/gtest.h>

namespace ai {
namespace {

using test::BotWorldFixture;
using test::ScriptedRadioWorld;

// Joins one bot, a scripted radio world and a team radio. The order of the members matters: they
// are initialised as declared, so the fixture must come before the bot it makes, and the world
// before the radio that refers to it.
struct RadioRig {
    RadioRig() : bot(f.makeBot()), radio(world)
    {
        // The bot is made before the team radio exists and so has no messaging of its own. It
        // takes ownership of this one, and the rig keeps a plain pointer to it.
        bot.setMessaging(std::make_unique<BotMessaging>(bot, world));
        messaging = bot.getMessaging();
    }
    // The radio's world and the bot's world each have a clock, and both are moved together so that
    // they never disagree within a test. Until this is called the radio's time is 100.
    void at(double time)
    {
        world.gameTime = time;
        f.world.gameTime = time;
    }

    BotWorldFixture f;
    Bot& bot;
    ScriptedRadioWorld world;
    TeamRadioHandler radio;
    BotMessaging* messaging = nullptr;
};

TEST(BotMessagingTest, ASecondMessageFromASenderUpdatesTheFirstAndKindsZeroAndOneCancel)
{
    RadioRig r;
    ASSERT_NE(r.messaging, nullptr);
    // The arguments are kind, value, sender and whether the message is muted.
    r.messaging->receive(5, 10, 3, false);
    // Taking the message marks it handled. The second message from the same sender must clear that
    // mark again, or the bot would overlook the newer value.
    EXPECT_TRUE(r.messaging->takeFrom(5, 3));
    r.at(101.0);
    r.messaging->receive(5, 20, 3, false);
    ASSERT_EQ(r.messaging->getInbox(5)->size(), 1u);
    // This refers to the front entry itself, so it is read before the next receive puts another
    // message in front.
    const BotMessage& m = r.messaging->getInbox(5)->front();
    EXPECT_EQ(m.value, 20);
    EXPECT_EQ(m.time, 101.0);
    EXPECT_FALSE(m.handled);
    r.messaging->receive(5, 30, 4, false);
    // A message from a new sender goes in at the front, so the newest sender is found first.
    EXPECT_EQ(r.messaging->getInbox(5)->front().sender, 4);

    r.messaging->receive(1, 1, 3, false);
    r.messaging->receive(1, 1, 4, false);
    // Kinds 0 and 1 cancel each other per sender: this removes sender 3's kind 1 and leaves sender
    // 4's. The kind 1 from sender 3 further down does the same in the other direction.
    r.messaging->receive(0, 1, 3, false);
    EXPECT_FALSE(r.messaging->hasMessage(1, 3));
    EXPECT_TRUE(r.messaging->hasMessage(1, 4));
    r.messaging->receive(1, 1, 3, false);
    EXPECT_FALSE(r.messaging->hasMessage(0, 3));
    // A sender of -1 stands for any sender, so this says that the whole inbox of kind 0 is empty.
    EXPECT_TRUE(r.messaging->hasMessage(0, -1) == false);
    // Kinds outside 0 to 21 are ignored.
    r.messaging->receive(22, 1, 3, false);
    r.messaging->receive(-1, 1, 3, false);
    // A kind out of range has no inbox, so the result is null and not an empty list. Callers have
    // to check it before use.
    EXPECT_EQ(r.messaging->getInbox(22), nullptr);
    EXPECT_FALSE(r.messaging->takeAll(-1));
}

TEST(BotMessagingTest, AMutedMessageIsNeverTaken)
{
    RadioRig r;
    r.messaging->receive(10, 1, 3, true);
    // Copied, because take is given a message to look for and the front entry changes once another
    // sender's message arrives.
    const BotMessage muted = r.messaging->getInbox(10)->front();
    EXPECT_FALSE(r.messaging->takeAll(10));
    EXPECT_FALSE(r.messaging->take(muted));
    EXPECT_FALSE(r.messaging->takeFrom(10, 3));
    // Muting blocks the three ways of taking a message but not the lookups, which still find it
    // and show that it is muted.
    EXPECT_TRUE(r.messaging->hasMessage(10, 3));
    BotMessage found;
    ASSERT_TRUE(r.messaging->findMessageFrom(found, 10, 3));
    EXPECT_TRUE(found.muted);

    r.messaging->receive(10, 1, 4, false);
    BotMessage open;
    ASSERT_TRUE(r.messaging->findMessageFrom(open, 10, 4));
    EXPECT_TRUE(r.messaging->take(open));
    // A message can be taken once. After that takeAll finds nothing either: one message is muted
    // and the other already handled.
    EXPECT_FALSE(r.messaging->take(open));
    EXPECT_FALSE(r.messaging->takeAll(10));
}

TEST(BotMessagingTest, MessagesExpireWithTheirKindsLifetime)
{
    RadioRig r;
    r.messaging->receive(6, 1, 3, false);
    r.at(105.0);
    r.messaging->receive(6, 1, 4, false);
    // The older message is 9.99 s old here and stays. At 110 it is exactly 10 s old and goes, so
    // the limit is inclusive. The newer one, received at 105, is then 5 s old.
    r.at(109.99);
    r.messaging->update();
    EXPECT_EQ(r.messaging->getInbox(6)->size(), 2u);
    // Lifetime 10: the message of 100 goes at 110, the newer one stays.
    r.at(110.0);
    r.messaging->update();
    ASSERT_EQ(r.messaging->getInbox(6)->size(), 1u);
    EXPECT_EQ(r.messaging->getInbox(6)->front().sender, 4);
}

TEST(BotMessagingTest, TheQueueSendsOnceASecondWithinEachKindsCooldown)
{
    RadioRig r;
    // Kind 7 with value 2 and a delay of 1 s, so it is due at 101. The last argument is wider than
    // the eight bits the broadcast has room for.
    r.messaging->send(7, 2, 0, 1.0, 0x1ff);
    // Dropped, because the cooldown starts when a message is queued and not when it is broadcast.
    // The count stays at 1.
    r.messaging->send(7, 3, 0, 0.0, -1);
    EXPECT_EQ(r.messaging->getOutgoingCount(), 1u);
    EXPECT_TRUE(r.messaging->isCoolingDown(7));
    // Kind 9 is unknown to the game: dequeued, never broadcast.
    r.messaging->send(9, 1, 0, 0.0, -1);
    EXPECT_EQ(r.messaging->getOutgoingCount(), 2u);
    // The first pass (more than a second after the last, at 0) drops the
    // unknown kind; the other is not due yet.
    r.at(100.5);
    r.messaging->update();
    EXPECT_TRUE(r.world.broadcasts.empty());
    EXPECT_EQ(r.messaging->getOutgoingCount(), 1u);
    // Due since 101, but the next pass comes a second after the first.
    r.at(101.4);
    // Only 0.9 s have passed since the pass at 100.5, so the queue is not looked at although the
    // message is due. At 101.51 the gap is 1.01 s and it goes out.
    r.messaging->update();
    EXPECT_TRUE(r.world.broadcasts.empty());
    r.at(101.51);
    r.messaging->update();
    EXPECT_EQ(r.messaging->getOutgoingCount(), 0u);
    ASSERT_EQ(r.world.broadcasts.size(), 1u);
    const auto& b = r.world.broadcasts[0];
    // Speaker and subject are both 7, the bot's own player.
    EXPECT_EQ(b.speaker, 7);
    EXPECT_EQ(b.subject, 7);
    EXPECT_EQ(b.constant, 3);
    EXPECT_EQ(b.messageInt, 2);
    EXPECT_EQ(b.code, 107);
    EXPECT_EQ(b.side, 1);
    // 0x1ff is cut to its low eight bits, which gives 0xff.
    EXPECT_EQ(b.flag, 0xff);
    // The cooldown of 4 s is over: the kind may go again.
    r.at(104.5);
    r.messaging->update();
    // The 4 s count from the send at 100 and so ended at 104. Counted from the broadcast at 101.51
    // they would still be running.
    EXPECT_FALSE(r.messaging->isCoolingDown(7));
    r.messaging->send(7, 4, 0, 0.0, -1);
    EXPECT_EQ(r.messaging->getOutgoingCount(), 1u);
}

TEST(BotMessagingTest, AFreshMessageOfTheKindHoldsTheQueue)
{
    RadioRig r;
    // Somebody else's message of the same kind arrives first. The bot's own is then held back and
    // not thrown away: it is still queued at 101.5, when the other is 1.5 s old, and goes out at
    // 104.5.
    r.messaging->receive(8, 1, 3, false);
    r.messaging->send(8, 1, 0, 0.0, -1);
    r.at(101.5);
    r.messaging->update();
    EXPECT_EQ(r.messaging->getOutgoingCount(), 1u);
    r.at(104.5);
    r.messaging->update();
    EXPECT_EQ(r.messaging->getOutgoingCount(), 0u);
    EXPECT_EQ(r.world.broadcasts.size(), 1u);
}

TEST(BotMessagingTest, TheBotCallsForAMedicBelowHalfHealthAndForARepairBelowThreeQuarters)
{
    // A code of -1 means that no call is expected. Both limits are exclusive: 0.5 and 0.75 are
    // silent, 0.49 and 0.74 call. A health of 0 gives no call, and neither does a hurt soldier who
    // carries aid. The two kinds of call also differ in their value and flag.
    const struct {
        int armour;
        float health;
        bool carriesAid;
        int code;
        int messageInt;
        std::uint8_t flag;
    } cases[] = {
        {0, 0.5f, false, -1, 0, 0},   {0, 0.49f, false, 103, 0, 0xff}, {0, 0.0f, false, -1, 0, 0},
        {0, 0.2f, true, -1, 0, 0},    {2, 0.75f, false, -1, 0, 0},     {2, 0.74f, false, 104, 6, 0},
        {2, 0.5f, false, 104, 6, 0},
    };
    for (const auto& c : cases) {
        RadioRig r;
        r.world.vehicle.exists = true;
        r.world.vehicle.armourType = c.armour;
        r.world.vehicle.health = c.health;
        r.world.vehicle.carriesAid = c.carriesAid;
        r.at(101.5);
        // Two updates 1.5 s apart, so that a call queued in one pass can go out in the next. The
        // count of one broadcast also shows that the second pass does not repeat the call.
        r.messaging->update();
        r.at(103.0);
        r.messaging->update();
        if (c.code < 0) {
            EXPECT_TRUE(r.world.broadcasts.empty()) << c.armour << " at " << c.health;
            // The checks below read the first broadcast, which does not exist in the silent cases.
            continue;
        }
        ASSERT_EQ(r.world.broadcasts.size(), 1u) << c.armour << " at " << c.health;
        EXPECT_EQ(r.world.broadcasts[0].code, c.code);
        EXPECT_EQ(r.world.broadcasts[0].messageInt, c.messageInt);
        EXPECT_EQ(r.world.broadcasts[0].flag, c.flag);
    }
}

TEST(BotMessagingTest, ACallOutHonksInAVehicleWithAHornAndOtherwiseCalls)
{
    RadioRig r;
    // A call-out needs a target, so -1 sends nothing and the single broadcast comes from the
    // second call. Its flag carries the target, 12.
    r.messaging->callOut(-1);
    r.messaging->callOut(12);
    ASSERT_EQ(r.world.broadcasts.size(), 1u);
    EXPECT_EQ(r.world.broadcasts[0].code, 111);
    EXPECT_EQ(r.world.broadcasts[0].messageInt, 6);
    EXPECT_EQ(r.world.broadcasts[0].flag, 12);
    // Within 5 s of the last call nothing; an AI target waits 20 s.
    r.at(104.9);
    r.messaging->callOut(12);
    EXPECT_EQ(r.world.broadcasts.size(), 1u);
    r.world.aiPlayers.insert(12);
    // 10 s after the first call the usual 5 s wait is long over, so the silence here comes from
    // the 20 s that an AI target waits.
    r.at(110.0);
    r.messaging->callOut(12);
    EXPECT_EQ(r.world.broadcasts.size(), 1u);

    // A second rig, because the waiting times of the first are still running and its bot sits in
    // no vehicle.
    RadioRig h;
    h.bot.markControlledInputs();
    h.world.vehicle.exists = true;
    h.world.vehicle.hasHorn = true;
    h.world.vehicle.drivenByAI = true;
    h.messaging->callOut(12);
    EXPECT_TRUE(h.messaging->isHornPressed());
    // The horn is sounded through the fire input and replaces the radio call, so nothing is
    // broadcast.
    EXPECT_EQ(h.bot.getInput(BIFire), 1.0f);
    EXPECT_TRUE(h.world.broadcasts.empty());
    h.at(102.5);
    // The horn stays pressed until an update releases it. Here that update comes 2.5 s later and
    // sets the input back to 0.
    h.messaging->update();
    EXPECT_FALSE(h.messaging->isHornPressed());
    EXPECT_EQ(h.bot.getInput(BIFire), 0.0f);
}

TEST(BotMessagingTest, ARespawnEmptiesTheRadio)
{
    RadioRig r;
    r.messaging->receive(6, 1, 3, false);
    // The delay of 5 s keeps the message in the queue, so the reset has something to clear. The
    // reset must drop the cooldown as well, or the bot could not send this kind again straight
    // after its spawn.
    r.messaging->send(7, 1, 0, 5.0, -1);
    r.bot.resetForSpawn();
    EXPECT_FALSE(r.messaging->hasMessage(6, -1));
    EXPECT_EQ(r.messaging->getOutgoingCount(), 0u);
    EXPECT_FALSE(r.messaging->isCoolingDown(7));
}

// A bot made while the team radio runs has its radio over the radio's
// world (one made before has none), and the library's messaging step of
// the bot manager sends what the bot queued.
TEST(BotMessagingTest, ABotMadeWhileTheTeamRadioRunsHasItsRadioWhichTheLibrarysStepSends)
{
    BotWorldFixture f;
    EXPECT_EQ(f.makeBot().getMessaging(), nullptr);
    ScriptedRadioWorld world;
    // Constructing the handler is enough: the bot made next finds it without being given a
    // pointer. The order of these lines is what the test is about.
    TeamRadioHandler radio(world);
    Bot& bot = f.makeBot();
    ASSERT_NE(bot.getMessaging(), nullptr);
    world.gameTime = f.world.gameTime = 100.0;
    bot.getMessaging()->send(7, 2, 0, 0.0, -1);
    LibraryBotPeers peers;
    // 1.5 s later the message is due and more than a second has gone by, so one messaging step is
    // enough to send it.
    world.gameTime = f.world.gameTime = 101.5;
    peers.updateMessaging(bot, 101.5);
    ASSERT_EQ(world.broadcasts.size(), 1u);
    EXPECT_EQ(world.broadcasts[0].code, 107);
    EXPECT_EQ(bot.getMessaging()->getOutgoingCount(), 0u);
}

TEST(TeamRadioHandlerTest, DeliveryDropsOwnUnknownAndBehindTheSenderMessages)
{
    RadioRig r;
    // The bot's own player (7), an unknown kind, no sender.
    r.radio.deliver(6, 1, 7, r.bot, false);
    // Kind 9 lies within the range of 0 to 21 but is unknown to the game, while kind 40 further
    // down is out of range altogether. Both are dropped, as are senders -1 and 100000.
    r.radio.deliver(9, 1, 3, r.bot, false);
    r.radio.deliver(6, 1, -1, r.bot, false);
    r.radio.deliver(6, 1, 100000, r.bot, false);
    r.radio.deliver(40, 1, 3, r.bot, false);
    for (int kind = 0; kind < 22; ++kind)
        EXPECT_FALSE(r.messaging->hasMessage(kind, -1)) << kind;
    // Kind 2 from a human: only for bots in front of the sender. The bot's
    // player stands at the origin.
    r.world.views[3] = {math::Vec3(0.0f, 0.0f, -10.0f), math::Vec3(0.0f, 0.0f, -1.0f)};
    // The sender stands 10 m behind the origin along z and looks away along -z, so the bot is at
    // its back. Turning the view to +z puts the bot in front, and the same message arrives.
    r.radio.deliver(2, 1, 3, r.bot, false);
    EXPECT_FALSE(r.messaging->hasMessage(2, 3));
    r.world.views[3].second = math::Vec3(0.0f, 0.0f, 1.0f);
    r.radio.deliver(2, 1, 3, r.bot, false);
    EXPECT_TRUE(r.messaging->hasMessage(2, 3));
    // Kinds 0 and 1 from a human tell the seats of the sender's vehicle.
    r.radio.deliver(1, 1, 3, r.bot, false);
    // Player 4 is an AI, so its kind 0 reaches the bot but tells no seats. The list keeps the
    // single entry made by the human player 3.
    r.world.aiPlayers.insert(4);
    r.radio.deliver(0, 1, 4, r.bot, false);
    ASSERT_EQ(r.world.seats.size(), 1u);
    EXPECT_EQ(r.world.seats[0], std::make_pair(3, 1));
    EXPECT_TRUE(r.messaging->hasMessage(0, 4));
}

TEST(TeamRadioHandlerTest, EachSideBroadcastsKindTwoOnceInTwentySeconds)
{
    RadioRig r;
    r.world.aiPlayers.insert(7);
    r.world.bots[7] = &r.bot;
    // The reset sets both sides' last times to -1000, far enough back for the first broadcast at
    // 100 to pass the 20 s limit.
    r.radio.reset();
    EXPECT_EQ(r.radio.getKind2Time(1), -1000.0);
    RadioBroadcast message;
    message.kind = 2;
    message.speaker = message.subject = 7;
    message.side = 1;
    r.radio.broadcast(message);
    EXPECT_EQ(r.world.broadcasts.size(), 1u);
    EXPECT_EQ(r.radio.getKind2Time(1), 100.0);
    // Within 20 s: not broadcast; the AI subject hears it itself, muted.
    r.at(119.9);
    // The speaker changes to 3, because a bot drops messages sent by its own player. The subject
    // stays 7, so the rig's bot is the one that hears it.
    message.speaker = 3;
    r.radio.broadcast(message);
    EXPECT_EQ(r.world.broadcasts.size(), 1u);
    BotMessage muted;
    ASSERT_TRUE(r.messaging->findMessageFrom(muted, 2, 3));
    EXPECT_TRUE(muted.muted);
    // The other side has its own time.
    message.side = 2;
    r.radio.broadcast(message);
    EXPECT_EQ(r.world.broadcasts.size(), 2u);
    message.side = 1;
    r.at(120.0);
    // Exactly 20 s after the broadcast at 100 is enough. The refused attempt at 119.9 did not
    // restart the wait.
    r.radio.broadcast(message);
    EXPECT_EQ(r.world.broadcasts.size(), 3u);
}

TEST(TeamRadioHandlerTest, SpottedEnemiesNearAStrategicObjectAreReportedOnceAMinute)
{
    RadioRig r;
    // The second object is 50 m above the ground targets. The soldier at 29 m counts as near
    // although the straight line is about 58 m, so the distance is measured without the height.
    r.world.strategic = {math::Vec3(1000.0f, 0.0f, 0.0f), math::Vec3(0.0f, 50.0f, 0.0f)};
    // The reset builds the table from the strategic objects, so it has to come after they are set:
    // two objects give a size of 2.
    r.radio.reset();
    EXPECT_EQ(r.radio.getSpotTableSize(), 2u);
    // The targets sit close to their limits. Kind 0 reports at 29 m and not at 31 m, while kind 4
    // still reports at 99 m.
    RadioSpottedTarget soldier{true, true, 0, math::Vec3(29.0f, 0.0f, 0.0f)};
    RadioSpottedTarget tank{true, true, 4, math::Vec3(99.0f, 0.0f, 0.0f)};
    RadioSpottedTarget far{true, true, 0, math::Vec3(31.0f, 0.0f, 0.0f)};
    RadioSpottedTarget truck{true, true, 2, math::Vec3(0.0f, 0.0f, 29.0f)};
    r.world.spotted = {{1, soldier}, {2, tank}, {3, far}, {4, truck}, {5, {false, true, 0, math::Vec3()}}};
    // Three calls that must stay silent: a target too far away, one whose first flag is false, and
    // a side number of 3, which has no table.
    r.radio.reportSpotted(7, 3, 1);
    r.radio.reportSpotted(7, 5, 1);
    r.radio.reportSpotted(7, 1, 3);
    EXPECT_TRUE(r.world.reports.empty());
    r.radio.reportSpotted(7, 1, 1);
    r.radio.reportSpotted(7, 2, 1);
    EXPECT_EQ(r.world.reports.size(), 2u);
    // The entry of the object holds kind 0: a kind-2 target still reports.
    r.radio.reportSpotted(7, 4, 1);
    EXPECT_EQ(r.world.reports.size(), 3u);
    // Both were reported at this same moment, so the repeats are swallowed and the count stays at
    // 3.
    r.radio.reportSpotted(7, 1, 1);
    r.radio.reportSpotted(7, 2, 1);
    EXPECT_EQ(r.world.reports.size(), 3u);
    // The other side's table is its own.
    r.radio.reportSpotted(7, 1, 2);
    EXPECT_EQ(r.world.reports.size(), 4u);
    // Just over 60 s after the first reports, both targets may be reported again: 4 + 2 = 6.
    r.at(160.01);
    r.radio.reportSpotted(7, 1, 1);
    r.radio.reportSpotted(7, 2, 1);
    EXPECT_EQ(r.world.reports.size(), 6u);
    EXPECT_EQ(r.world.reports.back(), (std::vector<int>{7, 2, 1}));
}

} // namespace
} // namespace ai

#include "AI/Main/AI.h"
#include "ScriptedAIObject.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Interface/IInformationFactory.h"
#include "AI/Main/LibraryRadioWorld.h"
#include "AI/Main/RecentEventRegistry.h"
#include "ScriptedWorld.h"

namespace ai {
namespace {

TEST(TeamRadioHandlerTest, TheAIMakesTheRadioUnlessLimitedAndTheRegistryAlways)
{
    for (bool limited : {true, false}) {
        // Each round builds its own world and AI and shuts the AI down again, so the second round
        // cannot pass on an instance left over from the first.
        test::ScriptedWorld world;
        AI ai;
        ASSERT_TRUE(ai.init(limited, false));
        EXPECT_NE(RecentEventRegistry::getInstance(), nullptr);
        EXPECT_EQ(TeamRadioHandler::getInstance() != nullptr, !limited);
        ai.shutdown();
        EXPECT_EQ(RecentEventRegistry::getInstance(), nullptr);
        EXPECT_EQ(TeamRadioHandler::getInstance(), nullptr);
    }
}

TEST(TeamRadioHandlerTest, TheLibrarysKindsAreTheGameMessagesBoundToThem)
{
    test::ScriptedWorld world;
    // Binds the game message 17 to radio kind 3. getKind then has to find the code from the kind
    // and copy the two times, 12 and 6.
    world.courier.radio[{3, 17}] = RadioMessageInfo{3, 12.0f, 6.0f, 1.0f};
    AI ai;
    ASSERT_TRUE(ai.init(false, false));
    LibraryRadioWorld radio;
    RadioKindData data;
    ASSERT_TRUE(radio.getKind(3, data));
    EXPECT_EQ(data.code, 17);
    EXPECT_EQ(data.lifetime, 12.0f);
    EXPECT_EQ(data.cooldown, 6.0f);
    // Nothing is bound to kind 4, so the lookup fails and does not hand back the data of another
    // kind.
    EXPECT_FALSE(radio.getKind(4, data));
    // No bot manager yet: no player is anyone's bot.
    EXPECT_EQ(radio.getBotOfPlayer(3), nullptr);
    EXPECT_FALSE(radio.isAIPlayer(3));
    ai.shutdown();
}

} // namespace
} // namespace ai

#include "AI/Interface/IQVRadioComm.h"
#include "Core/ClassManager.h"

namespace ai {
namespace {

// Stands in for the game's radio and stores each call's arguments in order, so that a test can
// compare a whole call at once.
class RecordingRadio final : public IQVRadioComm {
public:
    void sendRadioMessage(int team, int value, int aiKind, int flag1, int flag2, int flag3, int player) override
    {
        sent.push_back({team, value, aiKind, flag1, flag2, flag3, player});
    }
    std::vector<std::vector<int>> sent;
};

TEST(TeamRadioHandlerTest, TheLibrarysBroadcastGoesToTheGamesRadio)
{
    test::ScriptedWorld world;
    RecordingRadio radio;
    // The cast makes the registered pointer one to the interface, the type that goes with the name
    // it is registered under.
    world.classes().registerSimpleSingleton("IQVRadioComm", static_cast<IQVRadioComm*>(&radio));
    world.courier.radio[{3, 17}] = RadioMessageInfo{3, 12.0f, 6.0f, 1.0f};
    AI ai;
    ASSERT_TRUE(ai.init(false, false));
    LibraryRadioWorld library;
    RadioKindData data;
    ASSERT_TRUE(library.getKind(3, data));
    library.broadcast(5, 3, 0, data, 5, 2, 0xff);
    ASSERT_EQ(radio.sent.size(), 1u);
    // The broadcast's arguments arrive in another order: side 2 comes first, then the values 3 and
    // 0, then the code 17 taken from the kind's data, and the flag 0xff next to last.
    EXPECT_EQ(radio.sent[0], (std::vector<int>{2, 3, 0, 17, 5, 0xff, 5}));
    ai.shutdown();
    // The recording radio is destroyed before the world, which was declared first, so the world
    // must let go of the pointer here.
    world.classes().unregisterSingleton("IQVRadioComm");
}

// What the side knows of an object now: its own record is certain, a
// perceived one fades with the time since the side last saw the object,
// and without a record the side knows nothing.
TEST(TeamRadioHandlerTest, LastSeenAtIsTheSidesCertaintyOfTheObjectNow)
{
    test::ScriptedWorld world;
    world.timer.gameTime = 100.0;
    AI ai;
    ASSERT_TRUE(ai.init(false, false));
    // The AI was started without the limit, so it has made the radio itself and the test uses that
    // one.
    TeamRadioHandler* radio = TeamRadioHandler::getInstance();
    ASSERT_NE(radio, nullptr);
    auto* factory = static_cast<IInformationFactory*>(world.named("IInformationFactory"));
    ASSERT_NE(factory, nullptr);
    test::ScriptedAIObject soldier;
    soldier.team = 1;
    const std::uint32_t types = informationTypeBit(ITSoldier);
    // Handles are filed by side. Side 1 owns the soldier and holds a direct record, while side 2
    // holds a perceived one dated 100.
    soldier.handles[1] = factory->createDirectObjectInformation(-1, &soldier, types, 15.0f, 100.0, 0.5f);
    soldier.handles[2] = factory->createPerceivedObjectInformation(-1, &soldier, types, 100.0, 10.0f, 15.0f, 0.5f, 2);

    EXPECT_FLOAT_EQ(radio->lastSeenAt(&soldier, 1), 1.0f);
    world.timer.gameTime = 102.0;
    // Side 2's record is 2 s old here and 8 s old at the next reading. The test fixes the
    // direction and the range, falling but never below 0, and not the exact values.
    const float soon = radio->lastSeenAt(&soldier, 2);
    world.timer.gameTime = 108.0;
    const float later = radio->lastSeenAt(&soldier, 2);
    EXPECT_LT(soon, 1.0f);
    EXPECT_LT(later, soon);
    EXPECT_GE(later, 0.0f);
    // The owner's certainty is still 1 after the same 8 s, so time wears down the perceived record
    // alone.
    EXPECT_FLOAT_EQ(radio->lastSeenAt(&soldier, 1), 1.0f);
    // No record for the side, or no object.
    test::ScriptedAIObject unknown;
    // This object has no record for side 2. Both it and a null object give 0, so a caller cannot
    // tell the two apart from the result.
    EXPECT_EQ(radio->lastSeenAt(&unknown, 2), 0.0f);
    EXPECT_EQ(radio->lastSeenAt(nullptr, 2), 0.0f);
    ai.shutdown();
}

} // namespace
} // namespace ai
