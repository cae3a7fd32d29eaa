// The player state's wire form and captures, read back by an independent
// bit reader where the layout itself is what is checked.

#include "Game/GameLogic/PlayerControlState.h"
#include "Game/GameLogic/PlayerStateCodec.h"
#include "Game/GameLogic/PlayerStateHistory.h"
#include "IO/Network/BitStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using game::PlayerSnapshot;

// Reads fields LSB-first from the bytes a stream wrote, without BitStream.
struct PlainBits {
    // Borrowed, usually from the vector of a Written, which must outlive the reader.
    const std::uint8_t* data;
    // Counted in bits, not bytes, so that it can be compared with the stream's own position.
    std::uint32_t pos = 0;
    // Takes at most 32 bits. The first bit read becomes bit 0 of the result. At position 30, for
    // example, the bit comes from byte 30 >> 3 = 3, bit 30 & 7 = 6.
    std::uint32_t take(std::uint32_t n)
    {
        std::uint32_t v = 0;
        for (std::uint32_t i = 0; i < n; ++i, ++pos)
            v |= static_cast<std::uint32_t>((data[pos >> 3] >> (pos & 7)) & 1u) << i;
        return v;
    }
};

struct Written {
    std::vector<std::uint8_t> bytes;
    // The stream position after the write: the number of bits used, not the size of the byte
    // vector.
    std::uint32_t bits = 0;
    bool ok = false;
};

// Writes one update into a fresh stream and keeps a copy of the outcome. The whole 512-byte buffer
// is copied, not just the used part, so the bytes remain valid after the stream is gone and the
// bit count has to come from w.bits.
Written writeState(const PlayerSnapshot& s, std::uint32_t mask, game::PlayerStateWriteContext context = {})
{
    net::BitStream stream(512);
    Written w;
    w.ok = game::writePlayerState(stream, s, mask, context);
    w.bits = stream.getPosition();
    w.bytes.assign(stream.getData(), stream.getData() + 512);
    return w;
}

// An empty update still costs 32 bits: 30 for the mask and one each for squad leader and
// connected, which no mask bit controls. The connected flag comes from the context, not from the
// snapshot.
TEST(PlayerStateCodec, NothingChangedIsMaskSquadLeaderAndConnected)
{
    PlayerSnapshot s;
    s.squadLeader = 1;
    game::PlayerStateWriteContext context;
    context.connected = true;
    const Written w = writeState(s, 0, context);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.bits, 32u);
    PlainBits r{w.bytes.data()};
    EXPECT_EQ(r.take(30), 0u);
    EXPECT_EQ(r.take(1), 1u); // squad leader
    EXPECT_EQ(r.take(1), 1u); // connected
}

// Fields follow a fixed order on the wire, whatever the order in the mask expression. Team, rank
// and killer are sent one higher, so that -1 becomes 0 and no sign bit is needed.
TEST(PlayerStateCodec, BoundedValuesAreEncodedAtTheirWidths)
{
    PlayerSnapshot s;
    s.ping = 1023;
    // Sent as 0. At the other end of the range 65535 is sent as 65536, which is why the field
    // needs 17 bits and not 16.
    s.killerIndex = -1;
    s.team = 2;
    s.rank = 47;
    s.sgr = 255;
    const std::uint32_t mask = game::PSBPing | game::PSBKillerIndex | game::PSBTeam | game::PSBRank | game::PSBSgr;
    const Written w = writeState(s, mask);
    ASSERT_TRUE(w.ok);
    PlainBits r{w.bytes.data()};
    EXPECT_EQ(r.take(30), mask);
    EXPECT_EQ(r.take(9), 255u);   // sgr
    EXPECT_EQ(r.take(11), 1023u); // ping
    EXPECT_EQ(r.take(3), 3u);     // team + 1
    EXPECT_EQ(r.take(6), 48u);    // rank + 1
    EXPECT_EQ(r.take(17), 0u);    // killer -1
    EXPECT_EQ(r.take(1), 0u);     // squad leader
    EXPECT_EQ(r.take(1), 0u);     // connected
    // Both counts must come to 30 + 9 + 11 + 3 + 6 + 17 + 1 + 1 = 78, so nothing was written
    // beyond the fields read here.
    EXPECT_EQ(r.pos, w.bits);
}

// The command group carries the abilities only for a commander or a squad
// leader.
TEST(PlayerStateCodec, CommandGroupAbilitiesOnlyWithARole)
{
    PlayerSnapshot s;
    s.abilityFlags[0] = 1;
    s.abilityLevels[2] = 0.5f;
    // Neither squad leader nor commander is set, so after the mask come only squad leader,
    // commander and connected. The ability values set above are not sent.
    EXPECT_EQ(writeState(s, game::PSBCommandGroup).bits, 30u + 1u + 1u + 1u);
    s.squadLeader = 1;
    const Written w = writeState(s, game::PSBCommandGroup);
    // With a role the group grows by 6 flag bits and by 32 bits for four levels of 8 bits each, 71
    // bits in all.
    ASSERT_EQ(w.bits, 30u + 1u + 1u + 6u + 32u + 1u);
    PlainBits r{w.bytes.data()};
    r.take(30);
    EXPECT_EQ(r.take(1), 1u); // squad leader
    EXPECT_EQ(r.take(1), 0u); // commander
    // Flag 0 is the lowest of the six bits, so setting it alone gives 1.
    EXPECT_EQ(r.take(6), 1u); // ability flags
    // Skips levels 0 and 1 at 8 bits each to reach level 2, where 0.5 x 255 = 127.5 is cut to 127.
    r.take(16);
    EXPECT_EQ(r.take(8), 127u); // level 0.5
}

// A value outside its field fails the update and leaves the stream as it was.
TEST(PlayerStateCodec, RefusedValueLeavesNothingInTheStream)
{
    // Each case spoils one field of a default snapshot and names the mask bit that sends this
    // field, so a refusal can only come from that field.
    struct Case {
        const char* what;
        std::uint32_t bit;
        void (*spoil)(PlayerSnapshot&);
    };
    // Several values sit just past their limit: rank 48 after 47, killer 65536 after 65535, rounds
    // 63 after 62. Some would still fit the field's bits (63 rounds are sent as 64 in 7 bits), so
    // the writer must check the range and not just the width.
    const Case cases[] = {
        {"sgr", game::PSBSgr, [](PlayerSnapshot& s) { s.sgr = 256; }},
        {"team", game::PSBTeam, [](PlayerSnapshot& s) { s.team = 3; }},
        {"kit", game::PSBKitIndex, [](PlayerSnapshot& s) { s.kitIndex = 16; }},
        {"squad", game::PSBSquadId, [](PlayerSnapshot& s) { s.squadId = 16; }},
        {"camera", game::PSBCameraMode, [](PlayerSnapshot& s) { s.cameraMode = 9; }},
        {"rank", game::PSBRank, [](PlayerSnapshot& s) { s.rank = 48; }},
        {"killer", game::PSBKillerIndex, [](PlayerSnapshot& s) { s.killerIndex = 65536; }},
        {"score", game::PSBScore, [](PlayerSnapshot& s) { s.score = -2048; }},
        {"rounds", game::PSBWeaponSlot0, [](PlayerSnapshot& s) { s.slots[0] = {1, 63, 0, 0, 0.0f, 0}; }},
        {"fire modes", game::PSBAllWeaponSlots, [](PlayerSnapshot& s) { s.slots[2].fireModeBits = 16; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerSnapshot s;
        c.spoil(s);
        net::BitStream stream(256);
        // With one bit already in the stream, a failed write has to return to position 1. Clearing
        // the whole stream would lose the caller's data and fail the checks below.
        stream.writeBool(true); // what a caller wrote before
        // PSBAlive adds a valid group to the update, so the refusal has to cover good fields as
        // well as the bad one.
        EXPECT_FALSE(game::writePlayerState(stream, s, c.bit | game::PSBAlive, {}));
        EXPECT_FALSE(stream.hasError());
        EXPECT_EQ(stream.getPosition(), 1u);
        // The length is checked as well as the position: bits left behind the position would still
        // belong to the stream.
        EXPECT_EQ(stream.getLength(), 1u);
    }
}

TEST(PlayerStateCodec, StreamWithoutRoomFailsWhole)
{
    net::BitStream stream(3); // 24 bits: not even the mask
    PlayerSnapshot s;
    EXPECT_FALSE(game::writePlayerState(stream, s, 0, {}));
    EXPECT_EQ(stream.getPosition(), 0u);
    EXPECT_FALSE(stream.hasError());
}

// Weapon slots: an inactive slot writes only its bit unless bit 16 asks for
// all three in full; overheated heat of a heat-using firearm has its own scale.
TEST(PlayerStateCodec, WeaponSlots)
{
    PlayerSnapshot s;
    s.weaponChangeCounter = 7;
    // The values are, in order: active, rounds, fire value, spare magazine, heat and fire mode
    // bits.
    s.slots[0] = {1, 62, 2, 1, 0.5f, 9};
    // Inactive but filled with nonzero values, so any of them that reached the stream would shift
    // the fields of slot 2.
    s.slots[1] = {0, 30, 1, 0, 0.0f, 3};
    // Heat above 1 on a slot marked as heat-using takes the overheated form: a scale bit of 1 and
    // 8 bits of heat. The other slots send a 0 and 6 bits.
    s.slots[2] = {1, -1, 0, 0, 4.0f, 1};
    game::PlayerStateWriteContext context;
    context.usesHeat[2] = true;
    {
        // Bit 16 is not in this mask, so slot 1 may shrink to its single active bit.
        const Written w = writeState(s, game::PSBWeaponCounter | game::PSBWeaponSlot0 | game::PSBWeaponSlot1 |
                                            game::PSBWeaponSlot2, context);
        ASSERT_TRUE(w.ok);
        PlainBits r{w.bytes.data()};
        r.take(30);
        EXPECT_EQ(r.take(2), 3u); // counter & 3
        EXPECT_EQ(r.take(1), 1u);
        EXPECT_EQ(r.take(7), 63u);     // rounds 62 + 1
        EXPECT_EQ(r.take(2), 2u);      // fire value
        EXPECT_EQ(r.take(1), 1u);      // spare magazine
        EXPECT_EQ(r.take(1), 0u);      // no heat of its own
        // 0.5 x 63 is 31.5, and the fraction is cut off.
        EXPECT_EQ(r.take(6), 31u);     // 0.5 x 63
        EXPECT_EQ(r.take(4), 9u);      // fire modes
        EXPECT_EQ(r.take(1), 0u);      // slot 1 inactive: its bit alone
        EXPECT_EQ(r.take(1), 1u);      // slot 2
        EXPECT_EQ(r.take(7), 0u);      // rounds -1 + 1
        // Skips the fire value (2 bits) and the spare magazine (1 bit), both 0 for this slot.
        r.take(2 + 1);
        EXPECT_EQ(r.take(1), 1u);      // overheated: scale bit
        EXPECT_EQ(r.take(8), 102u);    // 4 x 0.1 x 255
        EXPECT_EQ(r.take(4), 1u);
    }
    {
        // Bit 16 alone is enough to send all three slots in full, including the inactive one. The
        // sum is 30 + 22 + 22 + 24 + 2 = 100 bits; the weapon counter is not in the mask and adds
        // nothing.
        const Written w = writeState(s, game::PSBAllWeaponSlots, context);
        ASSERT_TRUE(w.ok);
        // Three slots in full (1 + 7 + 2 + 1 + 1 + heat + 4 each).
        EXPECT_EQ(w.bits, 30u + (16u + 6u) + (16u + 6u) + (16u + 8u) + 2u);
    }
}

TEST(PlayerStateCodec, ReadBackRestoresEveryGroup)
{
    PlayerSnapshot s;
    s.alive = 1;
    s.sgr = 17;
    s.score = -300;
    s.deaths = 2047;
    s.kills = 5;
    s.rplScore = 2047;
    s.teamKills = 1;
    s.dogTags = 9;
    s.fholder = 1;
    s.weaponChangeCounter = 2;
    // The heat loses precision on the way: 0.25 x 63 = 15.75 is cut to 15, so the reader gets
    // 15/63, about 0.238.
    s.slots[1] = {1, 12, 3, 1, 0.25f, 15};
    s.sprinting = 1;
    s.wasSprinting = 1;
    s.ping = 80;
    // The top bit is set, so the value survives only if all 32 bits are carried and read as
    // unsigned.
    s.spawnTick = 0xdeadbeef;
    s.manDown = 1;
    s.team = 1;
    s.cameraMode = 8;
    s.cameraExtra = 0;
    s.countValue = 255;
    s.kitIndex = 15;
    s.unlocks[3] = 0xff;
    s.fieldUnlocks[0] = 0x81;
    s.squadId = 9;
    s.rank = -1;
    s.freeCameraActive = 1;
    s.commanderScreen = 1;
    s.statusBits = 0xa5;
    s.killerIndex = 65535;
    s.commander = 1;
    s.abilityFlags[5] = 1;
    s.abilityLevels[0] = 1.0f;
    s.abilityLevels[1] = 0.001f; // within 1/512 of 0
    // Bit 2 is left out of the update and must therefore be missing from r.complete too, which is
    // compared with this exact mask.
    const std::uint32_t mask = game::kPlayerStateAllBits & ~(1u << 2);
    game::PlayerStateWriteContext context;
    context.connected = true;
    net::BitStream stream(512);
    ASSERT_TRUE(game::writePlayerState(stream, s, mask, context));
    const std::uint32_t written = stream.getPosition();
    net::BitStream in(512);
    // Rounds up to whole bytes; 33 bits, for example, would need (33 + 7) / 8 = 5 bytes. Rounding
    // down could cut off the last fields.
    in.setReadBuffer(stream.getData(), (written + 7) / 8);
    PlayerSnapshot got;
    // Whether a slot's firearm uses heat is not taken from the update. The reader has to be told
    // for each of the three slots.
    const int heat[3] = {game::PSHUsesHeat, game::PSHUsesHeat, game::PSHUsesHeat};
    const game::PlayerStateReadResult r = game::readPlayerState(in, got, heat);
    // The reader must use exactly as many bits as were written; a field with different widths on
    // the two sides would show up here.
    EXPECT_EQ(r.bits, written);
    EXPECT_EQ(r.complete, mask);
    EXPECT_TRUE(r.connectedRead && r.connected && r.abilitiesRead);
    EXPECT_EQ(got.sgr, 17);
    EXPECT_EQ(got.score, -300);
    EXPECT_EQ(got.deaths, 2047);
    EXPECT_EQ(got.rplScore, 2047);
    EXPECT_EQ(got.dogTags, 9);
    EXPECT_EQ(got.weaponChangeCounter, 2);
    EXPECT_EQ(got.slots[1].rounds, 12);
    EXPECT_EQ(got.slots[1].fireModeBits, 15);
    EXPECT_NEAR(got.slots[1].heat, 15.0f / 63.0f, 1e-6);
    EXPECT_EQ(got.slots[0].active, 0);
    EXPECT_EQ(got.spawnTick, 0xdeadbeefu);
    EXPECT_EQ(got.team, 1);
    EXPECT_EQ(got.cameraMode, 8);
    EXPECT_EQ(got.countValue, 255);
    EXPECT_EQ(got.kitIndex, 15);
    EXPECT_EQ(got.unlocks[3], 0xff);
    EXPECT_EQ(got.fieldUnlocks[0], 0x81);
    EXPECT_EQ(got.squadId, 9);
    EXPECT_EQ(got.rank, -1);
    EXPECT_EQ(got.statusBits, 0xa5);
    EXPECT_EQ(got.killerIndex, 65535);
    EXPECT_EQ(got.commander, 1);
    EXPECT_EQ(got.abilityFlags[5], 1);
    // Exact equality holds because 1.0 is sent as 255 and 255/255 is 1 again.
    EXPECT_EQ(got.abilityLevels[0], 1.0f);
    EXPECT_EQ(got.abilityLevels[1], 0.0f);
}

// A cut update: the groups before the cut arrive, the rest keep their old
// values, and the stream's error is cleared.
TEST(PlayerStateCodec, CutUpdateAppliesWhatArrived)
{
    PlayerSnapshot s;
    s.alive = 1;
    s.sgr = 200;
    s.ping = 99;
    net::BitStream stream(64);
    ASSERT_TRUE(game::writePlayerState(stream, s, game::PSBAlive | game::PSBSgr | game::PSBPing, {}));
    net::BitStream in(64);
    in.setReadBuffer(stream.getData(), 64);
    // Leaves 45 bits: the mask, alive and sgr are whole, but only 5 of the 11 ping bits are there.
    in.setLength(30 + 1 + 9 + 5); // the ping is cut
    PlayerSnapshot got;
    // Differs from both the 99 sent and a cleared field, so the check below can tell that the old
    // value was kept.
    got.ping = 7;
    const game::PlayerStateReadResult r = game::readPlayerState(in, got, nullptr);
    EXPECT_FALSE(in.hasError());
    // Only groups that arrived whole are reported, although the mask that was read also names the
    // ping.
    EXPECT_EQ(r.complete, static_cast<std::uint32_t>(game::PSBAlive | game::PSBSgr));
    EXPECT_EQ(got.sgr, 200);
    EXPECT_EQ(got.ping, 7);
    // Squad leader and connected come after the cut, and the result says they were not read, so
    // that a caller does not take their defaults for news.
    EXPECT_FALSE(r.squadLeaderRead);
    EXPECT_FALSE(r.connectedRead);
}

// Values beyond a field's range (the widths leave room above it) keep the
// old value, so the snapshot never holds what no writer could send.
TEST(PlayerStateCodec, OutOfRangeValuesKeepTheOldOnes)
{
    struct Field {
        const char* what;
        std::uint32_t bit;
        std::uint32_t width;
        // The raw number as it stands on the wire, before the reader takes off any offset.
        std::uint32_t value;
        bool (*kept)(const PlayerSnapshot&);
    };
    // Each raw value fits its field's width but lies outside the range. Rank 63, for instance,
    // stands for 62 where 47 is the highest, and killer 100000 stands for 99999 where 65535 is the
    // highest.
    const Field fields[] = {
        {"sgr", game::PSBSgr, 9, 300, [](const PlayerSnapshot& s) { return s.sgr == 4; }},
        {"ping", game::PSBPing, 11, 2000, [](const PlayerSnapshot& s) { return s.ping == 9; }},
        {"team", game::PSBTeam, 3, 7, [](const PlayerSnapshot& s) { return s.team == 1; }},
        {"count", game::PSBCountValue, 9, 300, [](const PlayerSnapshot& s) { return s.countValue == 3; }},
        {"camera mode", game::PSBCameraMode, 5, 15, [](const PlayerSnapshot& s) { return s.cameraMode == 2; }},
        {"kit", game::PSBKitIndex, 5, 20, [](const PlayerSnapshot& s) { return s.kitIndex == 2; }},
        {"squad", game::PSBSquadId, 5, 31, [](const PlayerSnapshot& s) { return s.squadId == 5; }},
        {"rank", game::PSBRank, 6, 63, [](const PlayerSnapshot& s) { return s.rank == 7; }},
        {"killer", game::PSBKillerIndex, 17, 100000, [](const PlayerSnapshot& s) { return s.killerIndex == 6; }},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.what);
        // The update is put together bit by bit because writePlayerState would refuse these
        // values.
        net::BitStream out(64);
        const std::uint32_t mask = f.bit;
        out.writeBits(&mask, 30);
        out.writeBits(&f.value, f.width);
        std::uint32_t zero = 0;
        out.writeBits(&zero, 2); // squad leader, connected
        net::BitStream in(64);
        in.setReadBuffer(out.getData(), 64);
        in.setMode(net::BitStream::kModeRead);
        // Ends the stream at the last bit written, so the padding in the 64-byte buffer cannot
        // pass for data.
        in.setLength(out.getPosition());
        PlayerSnapshot s;
        // These starting values match the ones the kept functions look for and are all within
        // range, so a refused field must show exactly its old number.
        s.sgr = 4;
        s.ping = 9;
        s.team = 1;
        s.countValue = 3;
        s.cameraMode = 2;
        s.kitIndex = 2;
        s.squadId = 5;
        s.rank = 7;
        s.killerIndex = 6;
        const game::PlayerStateReadResult r = game::readPlayerState(in, s, nullptr);
        // A refused value does not end the update: the reader goes on to the last flag.
        EXPECT_TRUE(r.connectedRead);
        EXPECT_TRUE(f.kept(s));
        // And the snapshot can still be written whole.
        net::BitStream again(128);
        EXPECT_TRUE(game::writePlayerState(again, s, game::kPlayerStateAllBits, {}));
    }
}

// Heat of a firearm that does not use heat reads as 0.
TEST(PlayerStateCodec, HeatOfAFirearmWithoutHeatReadsZero)
{
    PlayerSnapshot s;
    s.slots[0] = {1, 3, 0, 0, 0.9f, 0};
    net::BitStream stream(64);
    ASSERT_TRUE(game::writePlayerState(stream, s, game::PSBWeaponSlot0, {}));
    // The two cases differ: a firearm without heat reads 0, while a slot with no known firearm
    // keeps the heat that was sent. 0.9 x 63 = 56.7 is cut to 56, hence 56/63.
    for (int use : {game::PSHNoHeat, game::PSHNoFirearm}) {
        net::BitStream in(64);
        in.setReadBuffer(stream.getData(), 64);
        PlayerSnapshot got;
        const int heat[3] = {use, use, use};
        game::readPlayerState(in, got, heat);
        EXPECT_NEAR(got.slots[0].heat, use == game::PSHNoHeat ? 0.0f : 56.0f / 63.0f, 1e-6);
    }
}

// One player for the history tests. Each capture call stands for one simulation tick, so the
// number of calls is also the time that has passed.
struct TeamFixture {
    game::PlayerStateHistory history;
    std::uint32_t tick = 100;
    PlayerSnapshot state;
    std::uint32_t capture()
    {
        // No event has happened, so no event bits get into the mask.
        const std::uint32_t events[3] = {0, 0, 0};
        std::uint32_t mask = 0;
        // The tick moves on after every capture, so no two captures of one player share a tick.
        history.capture(state, true, tick++, events, mask);
        return mask;
    }
};

TEST(PlayerStateHistory, TeamChangeGoesOutLateThenOthersRepeatTheirs)
{
    // The team repeat is shared by all histories, so anything left from another test would add
    // team bits here.
    game::PlayerStateHistory::resetSharedTeamRepeat();
    TeamFixture a, b;
    // Attaching gives the history its starting state; without a change since then the first
    // capture below is empty.
    a.history.attach(a.state);
    b.history.attach(b.state);
    EXPECT_EQ(a.capture(), 0u);
    a.state.team = 2;
    std::vector<int> sent;
    // Makes 26 captures, which covers the delay of 17 and leaves room for the three sends and the
    // start of the repeat.
    for (int i = 0; i <= 25; ++i)
        if (a.capture() & game::PSBTeam)
            sent.push_back(i);
    // Capture 0 saw the change; the 17th, 18th and 19th after it send it, and
    // the repeat then carries it on through a's own later captures.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], 17);
    EXPECT_EQ(sent[1], 18);
    EXPECT_EQ(sent[2], 19);

    // Ends the repeat that a's change started; otherwise b's captures below could carry a team bit
    // that c did not cause.
    game::PlayerStateHistory::resetSharedTeamRepeat();
    TeamFixture c;
    c.history.attach(c.state);
    c.state.team = 1;
    // Runs captures 0 to 18. The next one is number 19, the last of the three direct sends, and
    // after it the shared repeat takes over.
    for (int i = 0; i < 19; ++i)
        c.capture();
    EXPECT_TRUE(c.capture() & game::PSBTeam); // the 19th after the change
    // The next nine captures of another player carry its team, then none.
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(b.capture() & game::PSBTeam) << i;
    // The nine repeats are used up. They are counted across players, so c gets none either on the
    // next line.
    EXPECT_FALSE(b.capture() & game::PSBTeam);
    EXPECT_FALSE(c.capture() & game::PSBTeam);
}

TEST(PlayerStateHistory, CaptureMarksChangesResendAndPulses)
{
    // The masks below are compared whole, so a team bit left over from the shared repeat would
    // break them.
    game::PlayerStateHistory::resetSharedTeamRepeat();
    game::PlayerStateHistory h;
    PlayerSnapshot s;
    h.attach(s);
    const std::uint32_t none[3] = {0, 0, 0};
    std::uint32_t mask = 0;
    h.capture(s, true, 100, none, mask);
    EXPECT_EQ(mask, 0u);

    // A change of rounds alone sets no bit; an active change does.
    s.slots[1].rounds = 5;
    mask = 0;
    h.capture(s, true, 101, none, mask);
    EXPECT_EQ(mask, 0u);
    // Sets only this slot's own bit. The rounds changed earlier travel with it, since a slot is
    // sent as a whole.
    s.slots[1].active = 1;
    mask = 0;
    h.capture(s, true, 102, none, mask);
    EXPECT_EQ(mask, static_cast<std::uint32_t>(game::PSBWeaponSlot1));

    // The request lasts for one capture: that capture sets the bits of all slots, changed or not,
    // and clears the pending state.
    h.requestWeaponResend();
    mask = 0;
    h.capture(s, true, 103, none, mask);
    EXPECT_EQ(mask, static_cast<std::uint32_t>(game::PSBAllWeaponSlots | game::PSBWeaponSlot0 |
                                               game::PSBWeaponSlot1 | game::PSBWeaponSlot2));
    EXPECT_FALSE(h.isWeaponResendPending());

    // A camera mode change counts only with a camera.
    s.cameraMode = 3;
    mask = 0;
    // The false says that there is no camera. The mode change is held back but not lost: the next
    // capture with a camera, at tick 105, reports it.
    h.capture(s, false, 104, none, mask);
    EXPECT_EQ(mask, 0u);

    // Ticks at which events A, B and C happened, where 0 sets no bit. At tick 105 their ages are 5
    // and 9 ticks and both are sent; at tick 110 they are 10 and 14 and neither is.
    const std::uint32_t events[3] = {100, 0, 96};
    mask = 0;
    h.capture(s, true, 105, events, mask);
    EXPECT_EQ(mask, static_cast<std::uint32_t>(game::PSBCameraMode | game::PSBEventA | game::PSBEventC));
    mask = 0;
    // The camera bit is gone as well, since the mode was reported at tick 105 and has not changed
    // since.
    h.capture(s, true, 110, events, mask);
    EXPECT_EQ(mask, 0u);
}

TEST(PlayerStateHistory, ReadRingKeepsUnsentValues)
{
    game::PlayerStateHistory h;
    PlayerSnapshot s;
    s.ping = 5;
    h.attach(s);
    // The first advance after attaching returns true even though false is passed; the later ones
    // with false return false.
    EXPECT_TRUE(h.advanceForRead(false, 1.0f));
    // Set once and never again, like a value that the following updates leave out. Each advance
    // has to carry it into the next entry of the ring.
    h.current().ping = 40;
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(h.advanceForRead(false, 2.0f + i));
        EXPECT_EQ(h.current().ping, 40);
        // The two entries must stay apart, or reading an update would overwrite the previous
        // state.
        EXPECT_NE(h.getCurrentIndex(), h.getPreviousIndex());
    }
    // Passing true starts the ring again at index 0 and, like the first advance, returns true.
    EXPECT_TRUE(h.advanceForRead(true, 9.0f));
    EXPECT_EQ(h.getCurrentIndex(), 0);
    EXPECT_EQ(h.current().receiveTime, 9.0f);
}

// The control state through a real stream: markers, health, heat.
TEST(PlayerControlState, RoundTrip)
{
    struct Case {
        const char* what;
        // Plain function pointers are enough, because none of the lambdas in the table captures
        // anything.
        void (*fill)(game::PlayerControlState&);
        void (*check)(const game::PlayerControlState&);
    };
    const Case cases[] = {
        {"direction marker",
         [](game::PlayerControlState& c) {
             c.hasDirection = true;
             c.directionAngle = 1.0f;
         },
         [](const game::PlayerControlState& c) {
             EXPECT_TRUE(c.hasDirection);
             // One step of the angle is a full turn divided by 255, about 0.025, and the check
             // allows an error of two steps.
             EXPECT_NEAR(c.directionAngle, 1.0f, 2.0f * 3.1416f / 255.0f * 2.0f);
         }},
        {"direction near zero reads zero",
         [](game::PlayerControlState& c) {
             c.hasDirection = true;
             // Smaller than one angle step of about 0.025, so it is cut to 0. The marker is still
             // sent, but with the angle 0.
             c.directionAngle = 0.01f;
         },
         [](const game::PlayerControlState& c) { EXPECT_EQ(c.directionAngle, 0.0f); }},
        {"range marker capped at 25",
         [](game::PlayerControlState& c) {
             c.hasRange = true;
             c.range = 400.0f;
         },
         [](const game::PlayerControlState& c) {
             EXPECT_TRUE(c.hasRange);
             EXPECT_FLOAT_EQ(c.range, 25.0f);
         }},
        {"health byte",
         [](game::PlayerControlState& c) {
             c.hasHealth = true;
             // Rounding up before scaling changes the byte: 50/100 x 255 is cut to 127, while
             // 49.2/100 x 255 would be cut to 125.
             c.health = 49.2f;
             c.maxHealth = 100.0f;
         },
         [](const game::PlayerControlState& c) { EXPECT_EQ(c.healthByte, 127); }}, // ceil(49.2) / 100 x 255
        {"health above the maximum stays a byte",
         [](game::PlayerControlState& c) {
             c.hasHealth = true;
             // Unlimited, this would scale to 500/100 x 255 = 1275, which does not fit in a byte.
             c.health = 500.0f;
             c.maxHealth = 100.0f;
         },
         [](const game::PlayerControlState& c) { EXPECT_EQ(c.healthByte, 255); }},
        {"heat of a heat-using firearm",
         [](game::PlayerControlState& c) {
             // The values are, in order: present, zoom level, fire mode bits, fire value, rounds,
             // magazine size, magazines, most magazines, heat and whether heat is used.
             c.figures[1] = {true, 2, 1, 3, 30, 30, 4, 5, 3.0f, true};
         },
         [](const game::PlayerControlState& c) {
             const game::PlayerControlFigures& f = c.figures[1];
             EXPECT_TRUE(f.present);
             EXPECT_EQ(f.zoomLevel, 2);
             EXPECT_EQ(f.fireModeBits, 1);
             EXPECT_EQ(f.fireValue, 3);
             EXPECT_EQ(f.rounds, 30);
             EXPECT_EQ(f.magazines, 4);
             // The heat scale runs to 6 here: 3/6 x 255 = 127.5 is cut to 127, which reads back as
             // about 2.988.
             EXPECT_NEAR(f.heat, 127.0f / 255.0f * 6.0f, 1e-5);
         }},
        {"no magazine limit",
         [](game::PlayerControlState& c) { c.figures[0] = {true, 0, 0, 0, -1, 0, -1, -1, 0.0f, false}; },
         [](const game::PlayerControlState& c) {
             EXPECT_EQ(c.figures[0].rounds, -1);
             EXPECT_EQ(c.figures[0].magazines, -1);
         }},
        {"flags and ticks",
         [](game::PlayerControlState& c) {
             // A1 and B stay off next to events that are on, so a swapped or shifted flag would be
             // noticed.
             c.respawnPulse = c.eventA2 = c.eventC = true;
             c.statusBits = 0x42;
             c.hasZoomCharge = true;
             c.zoomCharge = 0.5f;
             c.spawnTick = 123456;
             c.manDown = c.sprinting = c.commander = true;
         },
         [](const game::PlayerControlState& c) {
             EXPECT_TRUE(c.respawnPulse && c.eventA2 && c.eventC && !c.eventA1 && !c.eventB);
             EXPECT_EQ(c.statusBits, 0x42);
             EXPECT_NEAR(c.zoomCharge, 127.0f / 255.0f, 1e-6);
             EXPECT_EQ(c.spawnTick, 123456u);
             EXPECT_TRUE(c.manDown && c.sprinting && c.commander && !c.insideCP && !c.wasSprinting);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        game::PlayerControlState out;
        k.fill(out);
        net::BitStream stream(128);
        ASSERT_TRUE(game::writePlayerControlState(stream, out));
        const std::uint32_t bits = stream.getPosition();
        net::BitStream in(128);
        in.setReadBuffer(stream.getData(), 128);
        game::PlayerControlState got;
        // The reader's widths come from its own firearms.
        for (int i = 0; i < 3; ++i) {
            // These three must be set before the read. If they differ from the writer's, fields
            // may be read at the wrong widths and everything after them shifts.
            got.figures[i].magazineSize = out.figures[i].magazineSize;
            got.figures[i].maxMagazines = out.figures[i].maxMagazines;
            got.figures[i].usesHeat = out.figures[i].usesHeat;
        }
        ASSERT_TRUE(game::readPlayerControlState(in, got));
        // Catches a reader that used too many or too few bits even when the fields this case looks
        // at came out right.
        EXPECT_EQ(in.getReadPosition(), bits);
        k.check(got);
    }
}

TEST(PlayerControlState, CutBlockStopsAndClearsTheError)
{
    game::PlayerControlState out;
    out.spawnTick = 77;
    out.statusBits = 3;
    net::BitStream stream(64);
    ASSERT_TRUE(game::writePlayerControlState(stream, out));
    net::BitStream in(64);
    in.setReadBuffer(stream.getData(), 64);
    in.setLength(20); // status bits arrive, the spawn tick does not
    game::PlayerControlState got;
    // Unlike a refused write, a cut read is not undone: it returns false, but the fields read
    // before the cut stay in the state.
    EXPECT_FALSE(game::readPlayerControlState(in, got));
    EXPECT_FALSE(in.hasError());
    EXPECT_EQ(got.statusBits, 3);
    // The spawn tick is still at its default; the few bits that did arrive must not be stored as a
    // partial number.
    EXPECT_EQ(got.spawnTick, 0u);
}

} // namespace
