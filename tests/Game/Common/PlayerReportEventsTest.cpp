// The kill report, medal, field unlock, vote and spectator events: their
// layouts, what a client does with them, and how the game server acts for
// the sending player and refuses what a client may not ask.

#include "RoundEventTestSupport.h"

#include "Game/Common/PlayerReportEvents.h"
#include "Game/Common/IVoteManager.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/ICamera.h"
#include "Scene/Object/Object.h"

#include "../../Scene/Object/NeutralCamera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace game;
using eventtest::as;

class PlayerReportEventsTest : public ::testing::Test {
protected:
    eventtest::EventWorld world;
};

// The position values are exact in binary, so they can be compared with EXPECT_EQ after the trip,
// and several numbers reach the top bit of their field, which shows a width that is too small. The
// hit amount is on a scale from 0 to 100.
KillRecord sampleKill()
{
    KillRecord r;
    r.killerIndex = 12;
    r.victimIndex = 40;
    r.hasKiller = true;
    r.killValue = 0xBEEF;
    r.weaponTemplateValue = 0xDEADBEEF;
    r.killerObjectTemplateValue = 77;
    r.hitPart = 5;
    r.hitPosition = math::Vec3(101.5f, -3.25f, 4096.0f);
    r.hitAmount = 100.0f;
    return r;
}

TEST_F(PlayerReportEventsTest, LayoutsRoundTripFieldForField)
{
    {
        // Position without a reference: size class 0 and three raw floats.
        auto t = eventtest::roundTrip(new KilledByEvent(sampleKill()));
        // The 98 bits are the 2-bit size class and three 32-bit floats, and the last 10 hold the
        // hit amount. Together the fields take 213 bits.
        EXPECT_EQ(t->fieldBits, 8u + 8 + 1 + 16 + 32 + 32 + 8 + 98 + 10);
        auto* e = as<KilledByEvent>(t->received);
        ASSERT_NE(e, nullptr);
        const KillRecord& r = e->getRecord();
        EXPECT_EQ(r.killerIndex, 12);
        EXPECT_EQ(r.victimIndex, 40);
        EXPECT_TRUE(r.hasKiller);
        EXPECT_EQ(r.killValue, 0xBEEF);
        EXPECT_EQ(r.weaponTemplateValue, 0xDEADBEEFu);
        EXPECT_EQ(r.killerObjectTemplateValue, 77u);
        EXPECT_EQ(r.hitPart, 5);
        EXPECT_EQ(r.hitPosition.x, 101.5f);
        EXPECT_EQ(r.hitPosition.y, -3.25f);
        EXPECT_EQ(r.hitPosition.z, 4096.0f);
        EXPECT_FLOAT_EQ(r.hitAmount, 100.0f);
    }
    {
        // No killer: flag and index 0; a hit amount of 1.0 travels as 10.
        KillRecord r = sampleKill();
        r.hasKiller = false;
        // 1.0 is 1/100 of the scale, and 1023 / 100 = 10.23 is sent as 10. It reads back as about
        // 0.978, so the test expects that step and not 1.0.
        r.hitAmount = 1.0f;
        auto t = eventtest::roundTrip(new KilledByEvent(r));
        ASSERT_NE(t->received, nullptr);
        const KillRecord& got = as<KilledByEvent>(t->received)->getRecord();
        EXPECT_FALSE(got.hasKiller);
        EXPECT_EQ(got.killerIndex, 0);
        EXPECT_FLOAT_EQ(got.hitAmount, 10.0f / 1023.0f * 100.0f);
    }
    {
        // The last two values, 0xA and 0xABC, have their top bits set in fields of 4 and 12 bits.
        auto t = eventtest::roundTrip(new MedalEvent(0x12345678, 33, 0xA, 0xABC));
        EXPECT_EQ(t->fieldBits, 32u + 8 + 4 + 12);
        auto* e = as<MedalEvent>(t->received);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getMedalId(), 0x12345678);
        EXPECT_EQ(e->getPlayerIndex(), 33);
        EXPECT_EQ(e->getFirstValue(), 0xA);
        EXPECT_EQ(e->getSecondValue(), 0xABC);
    }
    // Branch and type travel with kind 1 only.
    const struct {
        int kind;
        unsigned bits;
    } unlocks[] = {{0, 18}, {1, 34}, {2, 18}};
    for (const auto& u : unlocks) {
        auto t = eventtest::roundTrip(new FieldUnlockEvent(u.kind, 6, 200, 3, 2));
        EXPECT_EQ(t->fieldBits, u.bits) << u.kind;
        auto* e = as<FieldUnlockEvent>(t->received);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getKind(), u.kind);
        EXPECT_EQ(e->getPlayerIndex(), 6);
        EXPECT_EQ(e->getUnlockValue(), 200);
        EXPECT_EQ(e->getBranch(), u.kind == 1 ? 3 : 0);
        EXPECT_EQ(e->getType(), u.kind == 1 ? 2 : 0);
    }
    {
        auto t = eventtest::roundTrip(new VoteEvent(5, VoteEvent::kNoTarget, {2, 4, 1, 9, 8, 7}, 0x40A00000));
        // Nine bytes, two of them the voter, and one 32-bit value: 9 * 8 + 32 = 104.
        EXPECT_EQ(t->fieldBits, 104u);
        auto* e = as<VoteEvent>(t->received);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getVoter(), 5);
        EXPECT_EQ(e->getTarget(), 254);
        const int values[] = {2, 4, 1, 9, 8, 7};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(e->getValue(i), values[i]);
        EXPECT_EQ(e->getSeventhValue(), 0x40A00000u);
    }
    // The voter byte travels twice; the reader keeps the second copy.
    NetworkEvent* v = eventtest::readFields(VoteEvent::kTypeId, {3, 1, 0, 8, 1, 0, 254, 0, 0, 0},
                                            {8, 8, 8, 8, 8, 8, 8, 8, 8, 32});
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(as<VoteEvent>(v)->getVoter(), 8);
    v->release();
}

TEST_F(PlayerReportEventsTest, ClientPresentsKillsAndMedalsAndAppliesFieldUnlocks)
{
    auto& local = world.players.add(6, 1);
    auto& other = world.players.add(7, 2);
    world.players.local = &local;
    // Runs the client side of an event and gives up the only reference, so callers can pass a new
    // event straight in.
    auto run = [](NetworkEvent* e) {
        e->execute();
        e->release();
    };

    run(new KilledByEvent(sampleKill()));
    ASSERT_EQ(world.notices.notices.size(), 1u);
    EXPECT_EQ(world.notices.notices[0].category, 0);
    EXPECT_EQ(world.notices.notices[0].id, 3);
    world.notices.notices.clear();
    // One NaN coordinate is enough to drop the whole report, so no notice comes out.
    KillRecord bad = sampleKill();
    bad.hitPosition.y = std::nanf("");
    run(new KilledByEvent(bad));
    EXPECT_TRUE(world.notices.notices.empty());

    // Has the catcher copy three words from category 2 notices while the handler runs, so the test
    // need not rely on the data pointer afterwards. The words are player, medal id and first
    // value; the second value, 100, is not among them.
    world.notices.wordsToCopy[2] = 3;
    run(new MedalEvent(2001, 7, 3, 100));
    ASSERT_EQ(world.notices.notices.size(), 1u);
    EXPECT_EQ(world.notices.notices[0].id, 39);
    EXPECT_EQ(world.notices.notices[0].words, (std::vector<std::int32_t>{7, 2001, 3}));

    // Type 2 raises the level of every kit, other types that of the named
    // kit; only the local player's levels move.
    local.unlockLevels[1][1][2] = 2;
    local.unlockLevels[1][2][2] = -1;
    run(new FieldUnlockEvent(1, 6, 4, 1, 2));
    EXPECT_EQ(local.unlockCounter, 4);
    for (int kit = 0; kit < 4; ++kit) {
        EXPECT_EQ(local.unlockLevels[kit][1][2], 3) << kit;
        EXPECT_EQ(local.unlockLevels[kit][2][2], 0) << kit;
    }
    // Type 1 touches only kit 3, so kit 2 keeps its 0.
    run(new FieldUnlockEvent(1, 6, 5, 3, 1));
    EXPECT_EQ(local.unlockLevels[3][1][1], 1);
    EXPECT_EQ(local.unlockLevels[2][1][1], 0);
    // The counter follows the named player, here 7, but the levels stay as they were because 7 is
    // not the local player.
    run(new FieldUnlockEvent(1, 7, 9, 0, 2));
    EXPECT_EQ(other.unlockCounter, 9);
    EXPECT_EQ(other.unlockLevels[0][1][2], 0);
    // Kind 0 sets the counter and raises no level, so the 3 from before remains.
    run(new FieldUnlockEvent(0, 6, 1, 0, 0));
    EXPECT_EQ(local.unlockCounter, 1);
    EXPECT_EQ(local.unlockLevels[0][1][2], 3);
}

// Notes down the values of each vote instead of the event, since the event is released right after
// it ran. A row holds sender, voter, type, kind and choice.
class StandInVoteManager final : public IVoteManager {
public:
    void handleVoteEvent(int sender, VoteEvent& e) override
    {
        votes.push_back({sender, e.getVoter(), e.getVoteType(), e.getVoteKind(), e.getChoice()});
    }
    std::vector<std::vector<int>> votes;
};

TEST_F(PlayerReportEventsTest, ServerActsForTheSenderAndRefusesWhatItMayNotAsk)
{
    world.players.add(4, 1);
    auto& nine = world.players.add(9, 2);
    world.publishServer();
    world.logic.server = true;
    StandInVoteManager votes;
    g_voteManager = &votes;
    // Runs the server side as if the event came in on the sender's connection, then releases it.
    // Sender 255 is handled apart: the index inside the event then counts.
    auto from = [](int sender, NetworkEvent* e) {
        e->executeFrom(sender);
        e->release();
    };

    // Field unlocks: the sender spends his own point; kit above 3 refused.
    from(4, new FieldUnlockEvent(1, 9, 0, 2, 1));
    from(4, new FieldUnlockEvent(0, 9, 0, 2, 1));
    from(255, new FieldUnlockEvent(1, 9, 0, 3, 3));
    EXPECT_EQ(world.logic.fieldUnlocks, (std::vector<std::vector<int>>{{4, 2, 1}, {9, 3, 3}}));
    // With 9 as the local player the same event adds no row; the count of two checked near the end
    // covers this.
    world.players.local = &nine;
    from(255, new FieldUnlockEvent(1, 9, 0, 3, 3));
    world.players.local = nullptr;

    // Votes: the voter is the sender.
    from(4, new VoteEvent(9, 9, {2, 0, 0, 0, 0, 0}, 0));
    from(4, new VoteEvent(9, 254, {1, 4, 1, 0, 0, 0}, 0));
    from(255, new VoteEvent(9, 254, {1, 4, 1, 0, 0, 0}, 0));
    EXPECT_EQ(votes.votes, (std::vector<std::vector<int>>{{4, 4, 2, 0, 0}, {4, 4, 1, 4, 1}, {255, 9, 1, 4, 1}}));
    votes.votes.clear();

    // Forged: each from its own connection, so each logs its own line.
    const struct {
        int sender;
        NetworkEvent* event;
    } forged[] = {
        {20, new FieldUnlockEvent(1, 4, 0, 1, 1)},                // no such player
        {21, new VoteEvent(4, 254, {0, 0, 0, 0, 0, 0}, 0)},       // no such player
        {4, new FieldUnlockEvent(1, 4, 0, 4, 1)},                 // kit 4
        {9, new VoteEvent(9, 254, {4, 0, 0, 0, 0, 0}, 0)},         // type 4
    };
    for (const auto& f : forged)
        from(f.sender, f.event);
    // A second forgery from a reported connection adds no line.
    from(9, new VoteEvent(9, 254, {1, 3, 0, 0, 0, 0}, 0));
    from(9, new VoteEvent(9, 254, {1, 4, 2, 0, 0, 0}, 0));
    EXPECT_TRUE(votes.votes.empty());
    // Still the two rows from the start, so neither forged unlock reached the game logic.
    EXPECT_EQ(world.logic.fieldUnlocks.size(), 2u);
    EXPECT_EQ(world.logLines().size(), 4u);
    for (const std::string& line : world.logLines())
        EXPECT_NE(line.find("Refused"), std::string::npos) << line;
    // The manager lives on this test's stack, so the global must be cleared before the function
    // ends.
    g_voteManager = nullptr;
}

TEST_F(PlayerReportEventsTest, VoteKindsAndChoicesOutsideTheTablesAreRefused)
{
    world.players.add(4, 1);
    StandInVoteManager votes;
    g_voteManager = &votes;
    // Read the rows as type, kind, choice. Kind 4 takes choice 0 or 1, so {3, 4, 1} passes and {3,
    // 4, 2} does not; kind 8 takes 1 but not 2. Type 5 fails whatever follows it.
    const struct {
        int type, kind, choice;
        bool passes;
    } cases[] = {
        {0, 8, 1, true}, {0, 9, 7, true}, {1, 0, 5, true}, {2, 4, 0, true}, {3, 4, 1, true},
        {3, 4, 2, false}, {0, 8, 2, false}, {1, 1, 0, false}, {1, 3, 0, false}, {5, 0, 0, false},
        // Participation and the state request belong to type 0, starts and
        // ballots to the vote types.
        {1, 8, 0, false}, {2, 9, 0, false}, {0, 0, 0, false}, {0, 4, 0, false},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the size is 1 for a vote that passed and 0 for one refused.
        votes.votes.clear();
        auto* e = new VoteEvent(4, 254, {c.type, c.kind, c.choice, 0, 0, 0}, 0);
        e->executeFrom(4);
        e->release();
        EXPECT_EQ(votes.votes.size(), c.passes ? 1u : 0u) << c.type << " " << c.kind << " " << c.choice;
    }
    g_voteManager = nullptr;
}

using StandInCamera = worldtest::NeutralCamera;

// Carries its camera as a member and hands it out through the camera id, so the test can read the
// mode straight from the object.
class CameraObject final : public world::Object {
public:
    CameraObject() : world::Object(nullptr) {}
    void* queryInterface(int id) override { return id == world::kIdCamera ? &camera : world::Object::queryInterface(id); }
    StandInCamera camera;
};

TEST_F(PlayerReportEventsTest, SpectatorsAndCameraModesOnlyWhereSpectatorsAreAllowed)
{
    auto& four = world.players.add(4, 1);
    auto& nine = world.players.add(9, 2);
    auto* cameraObject = new CameraObject();
    four.camera = cameraObject;
    world.publishServer();
    ServerSettings settings;
    // The settings object is local, so the former global is saved here and must be restored before
    // the test returns.
    ServerSettings* saved = g_serverSettings;
    g_serverSettings = &settings;
    auto from = [](int sender, NetworkEvent* e) {
        e->executeFrom(sender);
        e->release();
    };

    // Off, then ranked: nothing happens.
    from(4, new JoinAsSpectatorEvent(4, true, false, 8));
    settings.allowSpectators = true;
    settings.internet = true;
    settings.ranked = true;
    from(4, new JoinAsSpectatorEvent(4, true, false, 8));
    EXPECT_FALSE(four.spectator);
    EXPECT_TRUE(world.server.sent.empty());

    // Kind 8 for the sender, whoever the event names, told to everyone.
    settings.ranked = false;
    from(4, new JoinAsSpectatorEvent(9, true, false, 8));
    EXPECT_TRUE(four.spectator);
    EXPECT_FALSE(nine.spectator);
    ASSERT_EQ(world.server.sent.size(), 1u);
    EXPECT_EQ(world.server.sent[0].how, "connections");
    auto* echo = as<JoinAsSpectatorEvent>(world.server.sent[0].event);
    // The event sent to the connections carries the sender's index 4, not the 9 that was asked
    // for.
    EXPECT_EQ(echo->getPlayerIndex(), 4);
    EXPECT_TRUE(echo->isSpectator());

    // Other kinds switch the sender's camera; 6 also takes the negated flag.
    from(4, new JoinAsSpectatorEvent(4, false, true, 3));
    EXPECT_EQ(cameraObject->camera.mode, 3);
    from(4, new JoinAsSpectatorEvent(4, false, false, 6));
    EXPECT_EQ(cameraObject->camera.mode, 6);
    EXPECT_TRUE(cameraObject->camera.flagA);
    // A mode the camera does not have, and a connection without a player.
    from(4, new JoinAsSpectatorEvent(4, false, false, 200));
    from(30, new JoinAsSpectatorEvent(9, true, false, 8));
    // Both requests change nothing and log one line each. Player 9 is named by the second one,
    // which comes from a connection without a player, and stays out.
    EXPECT_EQ(cameraObject->camera.mode, 6);
    EXPECT_FALSE(nine.spectator);
    EXPECT_EQ(world.logLines().size(), 2u);

    // A client takes the flag for the named player and tells its screen.
    auto* told = new JoinAsSpectatorEvent(9, true, false, 8);
    told->execute();
    told->release();
    EXPECT_TRUE(nine.spectator);
    ASSERT_EQ(world.notices.notices.size(), 1u);
    EXPECT_EQ(world.notices.notices[0].id, 90);
    // The notice passes the player as an untyped pointer, so the comparison needs the address of
    // the IPlayer part, which may differ from that of the whole object.
    EXPECT_EQ(world.notices.notices[0].data, static_cast<world::IPlayer*>(&nine));

    g_serverSettings = saved;
    // Taken from the player first, so it does not keep a pointer to an object that is being
    // released.
    four.camera = nullptr;
    cameraObject->release();
}

} // namespace

namespace {

// A kill report read and written again sends the same hit amount: every
// 10-bit value survives a relay.
TEST(KilledByEventRelayTest, EveryHitAmountWritesBackAsItCame)
{
    eventtest::EventWorld world;
    // Goes through every value the 10-bit field can hold, from 0 to 1023, so rounding trouble at a
    // single step would show up.
    for (std::uint32_t q = 0; q < 1024; ++q) {
        // The layout of a kill report by hand: killer 1, victim 2, the killer flag, then zeros up
        // to the hit amount q. The 2-bit zero is the size class for a position without a
        // reference.
        const std::vector<std::uint32_t> fields = {1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, q};
        const std::vector<int> widths = {8, 8, 1, 16, 32, 32, 8, 2, 32, 32, 32, 10};
        game::NetworkEvent* first = eventtest::readFields(game::KilledByEvent::kTypeId, fields, widths);
        ASSERT_NE(first, nullptr);
        // Takes over the reference to the first event and writes it again, as a relay would.
        auto relayed = eventtest::roundTrip(first);
        ASSERT_NE(relayed->received, nullptr);
        const float amount = static_cast<game::KilledByEvent*>(relayed->received)->getRecord().hitAmount;
        EXPECT_NEAR(amount, q / 1023.0f * 100.0f, 1e-4f) << q;
        // Quantizing the amount again must land on the same step. If it fell one lower, each relay
        // would shrink the hit amount a little.
        EXPECT_FLOAT_EQ(net::quantizeUnitFloat(amount * 0.01f, 10), static_cast<float>(q / 1023.0)) << q;
    }
}

} // namespace
