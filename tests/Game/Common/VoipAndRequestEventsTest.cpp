// The voice chat events and the request, content check and script command
// events: their layouts, what clients do with them, and how the game server
// acts for the sending player and refuses what a client may not ask.

#include "RoundEventTestSupport.h"

#include "Game/Common/IPythonHost.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/RequestEvents.h"
#include "Game/Common/VoipEvents.h"
#include "Game/Common/ISquadManager.h"

#include <gtest/gtest.h>

namespace {

using namespace game;
using eventtest::as;

class VoipAndRequestEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The squad and profile id differ from those the events name later (8 and 555), so a
        // result of 3 or 1234 can only come from the sender's own player.
        four = &world.players.add(4, 1);
        four->squad = 3;
        four->profileId = 1234;
        six = &world.players.add(6, 1);
        seven = &world.players.add(7, 2);
    }
    static bool run(NetworkEvent* e)
    {
        // The result is taken before release, since the event may not be touched once its
        // reference is given up.
        const bool r = e->execute();
        e->release();
        return r;
    }
    static bool from(int sender, NetworkEvent* e)
    {
        const bool r = e->executeFrom(sender);
        e->release();
        return r;
    }

    eventtest::EventWorld world;
    eventtest::Player* four = nullptr;
    eventtest::Player* six = nullptr;
    eventtest::Player* seven = nullptr;
};

TEST_F(VoipAndRequestEventsTest, LayoutsRoundTripFieldForField)
{
    // Widths add up from the fields: a content check is 3 digests of 16 bytes, 384 bits. A script
    // command has 44 fixed bits and 32 for each value sent, so 5, 0, 7, 0 takes 140 bits and four
    // zeros take 44.
    const struct {
        NetworkEvent* event;
        int bits;
    } sizes[] = {
        {new VoipOnOffEvent(7, true), 9},
        {new VoipPlayerMuteEvent(true, 7, 4), 17},
        {new VoipSessionEvent(65535), 16},
        {new ToggleFreeCameraEvent(), 0},
        {new ContentCheckEvent(), 384},
        {new PythonCommandEvent(9, 4, false, false, 5, 0, 7, 0), 32 + 8 + 4 + 3 * 32},
        {new PythonCommandEvent(9, 4, false, false, 0, 0, 0, 0), 32 + 8 + 4},
        {new RequestEvent(2, 5, 4), 19},
        {new RefreshUnlocksEvent(77), 32},
    };
    for (const auto& s : sizes) {
        EXPECT_EQ(eventtest::fieldBits(s.event), s.bits) << s.event->getTypeId();
        s.event->release();
    }

    // 65535 fills all 16 bits, so a reader that treated the value as signed would return -1 here.
    auto session = eventtest::roundTrip(new VoipSessionEvent(65535));
    ASSERT_NE(session->received, nullptr);
    EXPECT_EQ(as<VoipSessionEvent>(session->received)->getSession(), 65535);

    auto mute = eventtest::roundTrip(new VoipPlayerMuteEvent(true, 7, 4));
    auto* m = as<VoipPlayerMuteEvent>(mute->received);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isMuted());
    EXPECT_EQ(m->getMutedPlayer(), 7);
    EXPECT_EQ(m->getRequestingPlayer(), 4);

    // Each digest gets its own byte pattern, so swapped digests or reordered bytes show up: at
    // index 5 they hold 0x05, 0xF5 and 0xFA.
    ContentCheckEvent::Digest a{}, b{}, c{};
    for (int i = 0; i < 16; ++i) {
        a[i] = static_cast<std::uint8_t>(i);
        b[i] = static_cast<std::uint8_t>(0xF0 | i);
        c[i] = static_cast<std::uint8_t>(255 - i);
    }
    auto content = eventtest::roundTrip(new ContentCheckEvent(a, b, c));
    auto* cc = as<ContentCheckEvent>(content->received);
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->getDigest(0), a);
    EXPECT_EQ(cc->getDigest(1), b);
    EXPECT_EQ(cc->getDigest(2), c);

    // Values 5, 0, 7, 0 send the count 3; what is not sent reads as 0.
    auto script = eventtest::roundTrip(new PythonCommandEvent(9, 4, false, false, 5, 0, 7, 0));
    auto* p = as<PythonCommandEvent>(script->received);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getCommandId(), 9);
    EXPECT_EQ(p->getPlayerIndex(), 4);
    // The count runs to the last value that is not zero. The 7 at index 2 makes it 3, and the zero
    // before it is still sent to keep the 7 in its place.
    EXPECT_EQ(p->getValueCount(), 3);
    EXPECT_EQ(p->getValues()[0], 5);
    EXPECT_EQ(p->getValues()[2], 7);
    EXPECT_EQ(p->getValues()[3], 0);
    // A count above four is a broken stream.
    EXPECT_EQ(eventtest::readFields(PythonCommandEvent::kTypeId, {9, 4, 5, 1, 2, 3, 4, 5}, {32, 8, 4, 32, 32, 32, 32, 32}),
              nullptr);

    // Request kind 4 takes the same 3 bits.
    auto request = eventtest::roundTrip(new RequestEvent(2, 5, 4));
    auto* r = as<RequestEvent>(request->received);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getTeam(), 2);
    EXPECT_EQ(r->getSquadId(), 5);
    EXPECT_EQ(r->getKind(), 4);
}

TEST_F(VoipAndRequestEventsTest, ClientsApplyVoiceStateUnlessPlayingADemo)
{
    EXPECT_FALSE(run(new VoipOnOffEvent(7, true))); // no local player
    world.players.local = four;
    EXPECT_TRUE(run(new VoipOnOffEvent(7, true)));
    EXPECT_TRUE(run(new VoipOnOffEvent(4, true))); // the local player's own
    EXPECT_TRUE(seven->voipOn);
    // The event for player 4 returned true yet left the flag alone, so the return value does not
    // tell whether anything changed.
    EXPECT_FALSE(four->voipOn);

    world.notices.wordsToCopy[2] = 2;
    // Requester 6 is not the local player 4, so the event fails. The single notice counted below
    // belongs to the second event alone.
    EXPECT_FALSE(run(new VoipPlayerMuteEvent(true, 7, 6)));
    EXPECT_TRUE(run(new VoipPlayerMuteEvent(true, 7, 4)));
    EXPECT_TRUE(seven->voipMuted);
    ASSERT_EQ(world.notices.notices.size(), 1u);
    EXPECT_EQ(world.notices.notices[0].id, 64);
    EXPECT_EQ(world.notices.notices[0].words, (std::vector<std::int32_t>{1, 7}));

    EXPECT_TRUE(run(new VoipSessionEvent(4321)));
    EXPECT_EQ(four->voipSession, 4321);

    // A client playing a demo back leaves all of it alone.
    world.publishServer();
    world.server.playingDemo = true;
    EXPECT_TRUE(run(new VoipOnOffEvent(7, false)));
    EXPECT_TRUE(run(new VoipSessionEvent(1)));
    // Both events reported success, so only the kept values, on and 4321 instead of off and 1,
    // show that they were not applied.
    EXPECT_TRUE(seven->voipOn);
    EXPECT_EQ(four->voipSession, 4321);
}

TEST_F(VoipAndRequestEventsTest, ServerActsForTheSender)
{
    world.publishServer();
    world.logic.server = true;
    // Voice on for the sender, whoever the event names.
    EXPECT_TRUE(from(4, new VoipOnOffEvent(7, true)));
    // A mute asked by 4: the answer and its notice go to 4 alone, and the
    // server's own engine sees the notice.
    EXPECT_TRUE(from(4, new VoipPlayerMuteEvent(true, 7, 6)));
    // The order is fixed: the answer first, then the notice. A count of two also shows that
    // switching voice on sent no event.
    ASSERT_EQ(world.server.sent.size(), 2u);
    EXPECT_EQ(world.server.sent[0].how, "any");
    EXPECT_EQ(world.server.sent[0].player, 4);
    // The event was built with requester 6; the answer carries 4, the connection it came from.
    EXPECT_EQ(as<VoipPlayerMuteEvent>(world.server.sent[0].event)->getRequestingPlayer(), 4);
    EXPECT_EQ(world.server.sent[1].how, "connected");
    EXPECT_EQ(world.server.sent[1].player, 4);
    EXPECT_EQ(as<PostRemoteEvent>(world.server.sent[1].event)->getEngineEventId(), 64);
    EXPECT_EQ(world.notices.notices.size(), 1u);
    // The session value of the sender.
    EXPECT_TRUE(from(6, new VoipSessionEvent(99)));
    EXPECT_EQ(six->voipSession, 99);

    EXPECT_TRUE(from(4, new ToggleFreeCameraEvent()));
    ContentCheckEvent::Digest a{}, b{}, c{};
    // One marked byte in each digest, two at the front and one at the very end, comes back as the
    // 1, 2, 3 of the recorded content call.
    a[0] = 1;
    b[0] = 2;
    c[15] = 3;
    EXPECT_TRUE(from(6, new ContentCheckEvent(a, b, c)));
    // Unlocks are queried for the sender's own profile id.
    EXPECT_TRUE(from(4, new RefreshUnlocksEvent(555)));
    EXPECT_TRUE(from(255, new RefreshUnlocksEvent(555)));
    using Call = eventtest::GameServer::Call;
    // For player 4 the profile id 555 in the event gives way to 1234, while sender 255, which is
    // not among the added players, keeps 555.
    EXPECT_EQ(world.server.calls, (std::vector<Call>{{"value", 4, 1}, {"freeCamera", 4}, {"content", 6, 1, 2, 3},
                                                      {"unlocks", 4, 1234}, {"unlocks", 255, 555}}));
    EXPECT_TRUE(world.logLines().empty());
}

// Records each dispatched command as one row of six numbers: command, player index and the four
// values. The index is read from the player object handed in, so a row shows which player the
// event settled on, and that pointer must not be null.
struct StandInHost final : IPythonHost {
    void dispatchClientCommand(int command, world::IPlayer* player, const std::int32_t (&values)[4]) override
    {
        calls.push_back({command, player->getIndex(), values[0], values[1], values[2], values[3]});
    }
    std::vector<std::vector<int>> calls;
};

TEST_F(VoipAndRequestEventsTest, ScriptCommandsReachTheScriptsAndTheClientsNotices)
{
    StandInHost host;
    g_pythonHost = &host;
    EXPECT_TRUE(from(4, new PythonCommandEvent(12, 7, false, false, 1, 2, 3, 4)));
    EXPECT_TRUE(from(255, new PythonCommandEvent(13, 7, false, false, 0, 0, 0, 9)));
    // Built with send now on the server: carried out for the named player.
    (new PythonCommandEvent(14, 6, true, false, 0, 0, 0, 0))->release();
    // Player 4 replaces the named 7 in the first row, while sender 255 leaves the named 7 in the
    // second. The third row came from the constructor, as that event was only released.
    EXPECT_EQ(host.calls, (std::vector<std::vector<int>>{{12, 4, 1, 2, 3, 4}, {13, 7, 0, 0, 0, 9}, {14, 6, 0, 0, 0, 0}}));
    g_pythonHost = nullptr;

    // Command 100 on a client.
    world.players.local = four;
    world.notices.wordsToCopy[2] = 1;
    // The second and third values are player indexes. Local player 4 in third place gets notice
    // 70, and in second place notice 69.
    EXPECT_TRUE(run(new PythonCommandEvent(100, 0, false, false, 1, 7, 4, 0)));  // 70 with k = 1
    EXPECT_TRUE(run(new PythonCommandEvent(100, 0, false, false, 0, 4, 4, 0)));  // same players: nothing
    EXPECT_TRUE(run(new PythonCommandEvent(100, 0, false, false, 0, 7, 6, 0)));  // not the local player
    world.notices.wordsToCopy[2] = 4;
    EXPECT_TRUE(run(new PythonCommandEvent(100, 0, false, false, 2, 4, 7, 9)));  // 69 with the values
    // Flagged only now, because the same event had to produce its notice once before it is
    // repeated for an AI player.
    seven->flags = world::PFIsAi;
    EXPECT_TRUE(run(new PythonCommandEvent(100, 0, false, false, 2, 4, 7, 9)));  // an AI player: nothing
    EXPECT_TRUE(run(new PythonCommandEvent(101, 0, false, false, 1, 7, 4, 0)));  // another command
    // All six events returned true, so the count of two is what proves that the other four were
    // ignored.
    ASSERT_EQ(world.notices.notices.size(), 2u);
    EXPECT_EQ(world.notices.notices[0].id, 70);
    EXPECT_EQ(world.notices.notices[0].words[0], 1);
    EXPECT_EQ(world.notices.notices[1].id, 69);
    EXPECT_EQ(world.notices.notices[1].words, (std::vector<std::int32_t>{2, 4, 7, 9}));
}

TEST_F(VoipAndRequestEventsTest, RequestsGoToTheCommanderOfTheSendersTeam)
{
    world.publishServer();
    eventtest::Squads squads;
    squads.commander = 6;
    g_squadManager = &squads;
    world.notices.wordsToCopy[2] = 3;
    // The event names team 2, squad 8; the sender is in team 1, squad 3.
    EXPECT_TRUE(from(4, new RequestEvent(2, 8, 1)));
    ASSERT_EQ(world.server.sent.size(), 1u);
    EXPECT_EQ(world.server.sent[0].how, "connected");
    EXPECT_EQ(world.server.sent[0].player, 6);
    auto* notice = as<PostRemoteEvent>(world.server.sent[0].event);
    EXPECT_EQ(notice->getEngineEventId(), 25);
    // Twelve bytes are three 32-bit words. Byte 0 starts the squad, 3 and not the named 8, and
    // byte 8 starts the request kind. The length must hold before those bytes are read.
    ASSERT_EQ(notice->getLength(), 12);
    EXPECT_EQ(notice->getPayload()[0], 3);
    EXPECT_EQ(notice->getPayload()[8], 1);
    EXPECT_TRUE(world.notices.notices.empty());
    // A commander at this machine hears it at once.
    squads.commander = 255;
    EXPECT_TRUE(from(4, new RequestEvent(1, 3, 2)));
    ASSERT_EQ(world.notices.notices.size(), 1u);
    EXPECT_EQ(world.notices.notices[0].words, (std::vector<std::int32_t>{3, 0, 2}));
    g_squadManager = nullptr;
}

TEST_F(VoipAndRequestEventsTest, ForgedRequestsChangeNothingAndLogOnceAConnection)
{
    world.publishServer();
    world.logic.server = true;
    StandInHost host;
    // Scripts and squads are in place, so a request that got through would have somewhere to leave
    // a trace.
    g_pythonHost = &host;
    eventtest::Squads squads;
    g_squadManager = &squads;
    // Every row has a different sender, and 30 to 37 are not among the added players. Reusing a
    // sender would lower the number of log lines expected at the end.
    const struct {
        int sender;
        NetworkEvent* event;
    } forged[] = {
        {30, new VoipOnOffEvent(4, true)},
        {31, new VoipPlayerMuteEvent(true, 4, 4)},
        {4, new VoipPlayerMuteEvent(true, 50, 4)}, // no such muted player
        {32, new VoipSessionEvent(1)},
        {33, new ToggleFreeCameraEvent()},
        {37, new ContentCheckEvent()},
        {34, new PythonCommandEvent(1, 4, false, false, 1, 0, 0, 0)},
        {35, new RequestEvent(1, 1, 1)},
        {6, new RequestEvent(1, 1, 6)}, // a kind above 4
        {36, new RefreshUnlocksEvent(1)},
    };
    for (const auto& f : forged)
        EXPECT_FALSE(from(f.sender, f.event));
    EXPECT_FALSE(from(4, new VoipPlayerMuteEvent(true, 51, 4)));
    EXPECT_TRUE(world.server.sent.empty());
    EXPECT_TRUE(world.server.calls.empty());
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(world.notices.notices.empty());
    EXPECT_EQ(four->voipSession, -1);
    // Eleven requests were refused but only ten lines logged: player 4 was refused twice, for
    // muted players 50 and 51, and the second time added no line.
    EXPECT_EQ(world.logLines().size(), 10u);
    g_pythonHost = nullptr;
    g_squadManager = nullptr;
}

} // namespace
