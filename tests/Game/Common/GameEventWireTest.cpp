// The game events on the wire: each kind's width after its type id, every
// field read back as written (a read-back event writes the same bits), the
// conversions the wire makes (offsets, cut names, the no-index value), and
// the bounds a reader holds a sender to.

#include "GameEventTestSupport.h"

#include "Game/Common/ConnectionTypeEvent.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "Game/Common/ObjectEvents.h"
#include "Game/Common/PlayerEvents.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/RadioMessage.h"
#include "Game/Common/RadioRadarEvents.h"
#include "Game/Common/SquadEvents.h"
#include "IO/Network/BitStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

using namespace game;
using gameevents::readBack;
using gameevents::writtenBits;

// One event to send. The first word of name must be the registered class name, because the test
// looks it up; words after a space only tell cases apart. make returns a new event that the test
// releases, and bits excludes the type id.
struct WireCase {
    const char* name;
    std::function<NetworkEvent*()> make;
    std::uint32_t bits;
};

// Writes the event into its own stream and rounds the bits up to whole bytes: 10 bits give (10 +
// 7) / 8 = 2 bytes. Comparing these bytes compares events without an equality operator per class.
std::vector<std::uint8_t> gameEventWireBytes(NetworkEvent& e)
{
    net::BitStream s(256);
    e.write(s);
    return {s.getData(), s.getData() + (s.getLength() + 7) / 8};
}

TEST(GameEventWireTest, EveryKindTakesItsWidthAndReadsBackFieldForField)
{
    gameevents::Environment env;
    // -1 to 254 are 256 values, just what the eight bits per mask can hold, so both ends of the
    // range are tried.
    const int masks[4] = {-1, 0, 7, 254};
    const math::Vec3 p{1.5f, -2.0f, 300.25f};
    const math::Vec3 r{0.0f, 3.0f, 0.0f};
    // The events built from player 9 need distinct, non-default values; a swapped or skipped field
    // would go unnoticed among zeros. 70000 does not fit in 16 bits.
    gameevents::StandInPlayer& player = env.players.add(9, 2, 3);
    player.name = "Ranger";
    player.spawnGroup = 5;
    player.networkId = 1234;
    player.profileId = -77;
    player.spectator = true;
    player.kitSlots[0] = 3;
    player.teamSlots[3] = 200;
    player.dogtags = 70000;
    const std::uint8_t payload[5] = {1, 2, 3, 4, 5};
    // The sums list the field widths. Placing an object costs 245 - 53 = 192 bits more than
    // leaving it at the origin, which is six 32-bit floats for position and rotation. Each radar
    // mark adds 9 bits, so three marks add 27.
    const std::vector<WireCase> cases = {
        {"ConnectionTypeEvent", [] { return new ConnectionTypeEvent(6); }, 3},
        {"PostRemoteEvent empty", [] { return new PostRemoteEvent(6, 19, false, nullptr, 0, 0.0f); }, 4 + 32 + 32 + 8},
        {"PostRemoteEvent 5 bytes", [&] { return new PostRemoteEvent(11, 70000, false, payload, 5, 0.5f); },
         4 + 32 + 32 + 8 + 40},
        {"CreatePlayerEvent", [&] { return new CreatePlayerEvent(player, true); },
         3 + 4 + 1 + 8 + 16 + 16 + 1 + 256 + 32 + 1},
        {"DestroyPlayerEvent", [] { return new DestroyPlayerEvent(200); }, 8},
        {"ChangePlayerNameEvent", [] { return new ChangePlayerNameEvent(4, "Scout"); }, 8 + 256},
        {"CreateObjectEvent at the origin",
         [] { return new CreateObjectEvent(123456, 600, 2, math::Vec3(), math::Vec3()); }, 53},
        {"CreateObjectEvent placed", [&] { return new CreateObjectEvent(-5, 65535, 1, p, r); }, 245},
        {"CreateObjectEvent batch", [] { return new CreateObjectEvent(9, 40, 3, 1); }, 32 + 16 + 2 + 1 + 8},
        {"DestroyObjectEvent", [] { return new DestroyObjectEvent(777, false); }, 17},
        {"CreateKitEvent", [&] { return new CreateKitEvent(31, 900, 11, masks, p); }, 32 + 16 + 96 + 4 + 32},
        {"EnterVehicleEvent", [] { return new EnterVehicleEvent(3, 4000, true); }, 25},
        {"ExitVehicleEvent", [] { return new ExitVehicleEvent(3, true); }, 9},
        {"HandlePickupEvent", [] { return new HandlePickupEvent(9, 10, 11); }, 8 + 16 + 16 + 32 + 32 + 32},
        {"HandleDropEvent", [&] { return new HandleDropEvent(9, 10, 11, p); }, 8 + 16 + 16 + 96},
        {"UpdateKitEvent", [] { return new UpdateKitEvent(14); }, 4},
        {"SelectKitEvent", [&] { return new SelectKitEvent(6, masks, true); }, 4 + 32 + 1},
        {"JoinSquadEvent", [] { return new JoinSquadEvent(2, 9, 40); }, 24},
        {"SetSquadLeaderEvent", [] { return new SetSquadLeaderEvent(1, 4, 12); }, 24},
        {"LeaveSquadEvent", [] { return new LeaveSquadEvent(2, 9, 40, true); }, 25},
        {"CommanderEvent", [] { return new CommanderEvent(3, 2, -1); }, 4 + 8 + 16},
        {"RadioMessageEvent",
         [] {
             // Six fields are set to match the six widths below, 34 bits together. playerIndex is
             // left alone.
             RadioMessage m;
             m.messageId = 200;
             m.sender = 255;
             m.team = 2;
             m.value = 17;
             m.channel = 19;
             m.kind = 3;
             return new RadioMessageEvent(m);
         },
         8 + 8 + 2 + 8 + 5 + 3},
        {"SquadRadarEvent without marks", [] { return new SquadRadarEvent(SquadRadarRecord{2, 255, 60, {}}); }, 24},
        {"SquadRadarEvent with marks",
         [] { return new SquadRadarEvent(SquadRadarRecord{1, 3, 7, {0, 255, 17}}); }, 24 + 27},
        {"UAVWarningEvent", [] { return new UAVWarningEvent(true); }, 1},
    };
    // The tests further down write and skip type ids as 7 bits by hand, so a change of this width
    // has to show here first.
    EXPECT_EQ(NetworkEventRegistry::instance().getTypeIdBits(), 7);
    for (const WireCase& c : cases) {
        NetworkEvent* e = c.make();
        net::BitStream s(256);
        EXPECT_EQ(writtenBits(*e, s), c.bits) << c.name;
        NetworkEvent* back = readBack(s);
        // Ends the whole test, so the cases after a failed one are not run.
        ASSERT_NE(back, nullptr) << c.name;
        EXPECT_EQ(back->getTypeId(), e->getTypeId()) << c.name;
        // The reader must use up exactly what the writer produced; a leftover bit means the two
        // disagree about a width.
        EXPECT_EQ(s.getReadPosition(), s.getLength()) << c.name;
        EXPECT_EQ(gameEventWireBytes(*back), gameEventWireBytes(*e)) << c.name;
        // Cuts the case name at its first space, or keeps it whole without one: "CreateObjectEvent
        // batch" is looked up as "CreateObjectEvent".
        EXPECT_EQ(NetworkEventRegistry::instance().findName(e->getTypeId()), std::string(c.name).substr(0, std::strcspn(c.name, " ")));
        back->release();
        e->release();
    }
}

// Reads an event of the class back; null when the read failed.
template <class T>
T* gameEventRoundTrip(NetworkEvent* e)
{
    // Takes over the caller's reference to e and returns an event the caller releases. T is not
    // checked at run time, so it must be the class of e.
    net::BitStream s(256);
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(e->write(s));
    e->release();
    return static_cast<T*>(readBack(s));
}

TEST(GameEventWireTest, TheWireConvertsValuesAsItsFieldsSay)
{
    gameevents::Environment env;
    // The kit index travels as value + 1: -1 goes out as 0.
    {
        auto* e = new UpdateKitEvent(-1);
        net::BitStream s(8);
        ASSERT_TRUE(e->write(s));
        s.setMode(net::BitStream::kModeRead);
        // Skips the type id, so that the next four bits are the raw kit index before any
        // conversion.
        s.readUInt(7);
        EXPECT_EQ(s.readUInt(4), 0u);
        e->release();
        auto* back = gameEventRoundTrip<UpdateKitEvent>(new UpdateKitEvent(-1));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->kitIndex, -1);
        back->release();
    }
    // No unlock index arrives as 15; masks of -1 arrive as -1.
    {
        // The single 5 among the -1 values shows that each mask keeps its place.
        const int masks[4] = {-1, -1, 5, -1};
        auto* back = gameEventRoundTrip<CreateKitEvent>(new CreateKitEvent(1, 2, -1, masks, math::Vec3()));
        ASSERT_NE(back, nullptr);
        // -1 has its low four bits all set, and the reader does not turn the 15 back into -1. Code
        // that receives the event has to treat 15 as no unlock.
        EXPECT_EQ(back->unlockIndex, 15);
        EXPECT_EQ(back->masks[0], -1);
        EXPECT_EQ(back->masks[2], 5);
        back->release();
    }
    // Long names are cut to 31 characters.
    {
        // The name field is 256 bits, or 32 bytes, and one byte is kept for the closing zero.
        const std::string forty(40, 'n');
        auto* back = gameEventRoundTrip<ChangePlayerNameEvent>(new ChangePlayerNameEvent(3, forty));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->name, forty.substr(0, 31));
        back->release();
    }
    // A batch is read with its count and no vectors; a single object with
    // count 1.
    {
        // Here the third argument is the count and the fourth the team, as the checks below show.
        auto* back = gameEventRoundTrip<CreateObjectEvent>(new CreateObjectEvent(5, 100, 3, 2));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->count, 3);
        EXPECT_EQ(back->team, 2);
        back->release();
        // The third argument of this constructor is not a count. A position as small as 1e-8 comes
        // back as exactly 0, while the rotation beside it survives.
        back = gameEventRoundTrip<CreateObjectEvent>(
            new CreateObjectEvent(5, 100, 1, math::Vec3(1e-8f, 0.0f, -1e-8f), math::Vec3(0.0f, 2.0f, 0.0f)));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->count, 1);
        EXPECT_EQ(back->position.x, 0.0f);
        EXPECT_EQ(back->rotation.y, 2.0f);
        back->release();
    }
    // The commander value is signed: -1 for none.
    {
        // Without sign extension in the reader, -1 would arrive as a large positive number.
        auto* back = gameEventRoundTrip<CommanderEvent>(new CommanderEvent(3, 1, -1));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->value, -1);
        back->release();
    }
}

// A client's 32-byte name without a zero byte: the reader stops at 31.
TEST(GameEventWireTest, ANameWithoutItsZeroByteIsCutAt31)
{
    gameevents::Environment env;
    // The event's own writer cuts names at 31, so this stream is put together by hand: 7 bits of
    // type id, 8 of player index and 256 of name.
    net::BitStream s(64);
    const std::uint32_t id = ChangePlayerNameEvent::kTypeId, index = 7;
    s.writeBits(&id, 7);
    s.writeBits(&index, 8);
    char field[32];
    std::memset(field, 'x', sizeof field);
    s.writeBits(field, 256);
    auto* back = static_cast<ChangePlayerNameEvent*>(readBack(s));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name, std::string(31, 'x'));
    back->release();
}

// What no writer sends is a malformed stream: the read fails and leaves the
// stream's error clear; writers refuse values beyond their bounds.
TEST(GameEventWireTest, ReadersHoldSendersToTheBounds)
{
    gameevents::Environment env;
    struct Bad {
        const char* name;
        std::function<void(net::BitStream&)> fill;
    };
    // v is a copy whose address is passed on, so the cases can give plain numbers; the low n bits
    // are written.
    auto bits = [](net::BitStream& s, std::uint32_t v, std::uint32_t n) { s.writeBits(&v, n); };
    const std::vector<Bad> cases = {
        {"payload of 53 bytes",
         [&](net::BitStream& s) {
             bits(s, PostRemoteEvent::kTypeId, 7);
             bits(s, 6, 4);
             bits(s, 2, 32);
             bits(s, 0, 32);
             bits(s, 53, 8);
             // The 53 bytes really follow, so the read has to fail on the length and not because
             // the stream runs out.
             for (int i = 0; i < 53; ++i)
                 bits(s, 0, 8);
         }},
        {"connection type 7", [&](net::BitStream& s) { bits(s, ConnectionTypeEvent::kTypeId, 7), bits(s, 7, 3); }},
        {"radar count 65",
         [&](net::BitStream& s) {
             bits(s, SquadRadarEvent::kTypeId, 7);
             bits(s, 1, 2);
             bits(s, 3, 9);
             // Seven bits can carry up to 127, so the wire itself does not stop a count of 65; the
             // reader has to. All 65 entries are supplied below for the same reason as the payload
             // above.
             bits(s, 65, 7);
             bits(s, 10, 6);
             for (int i = 0; i < 65; ++i)
                 bits(s, 1, 9);
         }},
        {"radar entry 256",
         [&](net::BitStream& s) {
             bits(s, SquadRadarEvent::kTypeId, 7);
             bits(s, 1, 2);
             bits(s, 3, 9);
             bits(s, 1, 7);
             bits(s, 10, 6);
             // Nine bits reach 511. 255 passes in the round trip test, so 256 is the first value
             // past the bound.
             bits(s, 256, 9);
         }},
        {"radar kind 3",
         [&](net::BitStream& s) {
             bits(s, SquadRadarEvent::kTypeId, 7);
             // Two bits can hold a 3; kinds 1 and 2 are accepted in the round trip test.
             bits(s, 3, 2);
             bits(s, 3, 9);
             bits(s, 0, 7);
             bits(s, 10, 6);
         }},
        {"radar level 61",
         [&](net::BitStream& s) {
             bits(s, SquadRadarEvent::kTypeId, 7);
             bits(s, 1, 2);
             bits(s, 3, 9);
             bits(s, 0, 7);
             // Six bits reach 63, and 60 is accepted in the round trip test, so 61 probes the
             // edge.
             bits(s, 61, 6);
         }},
        {"cut short", [&](net::BitStream& s) { bits(s, CreatePlayerEvent::kTypeId, 7), bits(s, 1, 20); }},
    };
    for (const Bad& c : cases) {
        net::BitStream s(256);
        c.fill(s);
        // Null alone could also mean an unknown type id, but each case writes the id of a
        // registered class, so it is the event's own read that refuses.
        EXPECT_EQ(readBack(s), nullptr) << c.name;
        EXPECT_FALSE(s.hasError()) << c.name;
    }
    std::vector<int> tooMany(65, 1);
    // The writers' side of the same bounds, in order: 65 marks, a mark of 256, kind 3 and
    // connection type 7.
    for (NetworkEvent* e : std::initializer_list<NetworkEvent*>{
             new SquadRadarEvent(SquadRadarRecord{1, 3, 7, tooMany}), new SquadRadarEvent(SquadRadarRecord{1, 3, 7, {256}}),
             new SquadRadarEvent(SquadRadarRecord{3, 3, 7, {}}), new ConnectionTypeEvent(7)}) {
        net::BitStream s(256);
        EXPECT_FALSE(e->write(s)) << e->getTypeId();
        // A refusal is reported through the return value only, and the stream is not marked as
        // failed.
        EXPECT_FALSE(s.hasError());
        e->release();
    }
}

} // namespace
