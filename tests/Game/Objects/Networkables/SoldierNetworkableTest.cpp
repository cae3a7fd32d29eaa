// A soldier's network state between a server soldier and a client soldier
// (stand-ins behind the soldier interface, with point physics nodes and an
// armor): the update in both modes, the ragdoll form, items, ladders, range
// errors, refused input, placement, and the size of the largest update.

#include "../../../Animation/BoneAnimation/RagDollFixtures.h"
#include "../../../Physics/PhysicsTestSupport.h"
#include "NetworkableStandIns.h"

#include "Game/Common/ReferenceStateBuffer.h"
#include "../GameLogicComp/RealArmorSupport.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Networkables/NetworkablesModule.h"
#include "Game/Objects/Networkables/SimpleObjectNetworkable.h"
#include "Game/Objects/Networkables/SoldierNetworkable.h"
#include "IO/Network/BitStream.h"
#include "Physics/PointPhysicsNode.h"

#include <bit>
#include <cmath>
#include <memory>
#include <utility>

using game::SoldierNetworkable;
using math::Vec3;

namespace {

using StandInArmor = networkabletest::StandInArmor;
using StandInItem = networkabletest::StandInItem<physicstest::Body>;
using StandInSoldier = networkabletest::StandInSoldier<physicstest::Body>;
using networkabletest::SoldierValues;

// Fixture that puts a server soldier and a client soldier side by side, with no network between
// them. A test makes two ends, changes values on the server soldier, calls capture so that its
// networkable records them, then calls send, which writes that record to a bit stream and reads it
// straight into the client's networkable. The checks then look at the client soldier, the return
// value or the length left in bits. Without a new capture, send repeats the values recorded
// before.
class SoldierNetworkableTest : public physicstest::PhysicsFixture {
protected:
    void TearDown() override
    {
        // The networkables are released before the base teardown, which deals with the soldiers
        // listed in bodies. The ends vector is a member, so the armors inside it outlive both
        // steps.
        for (SoldierNetworkable* n : made)
            n->release();
        PhysicsFixture::TearDown();
    }
    struct End {
        StandInSoldier* soldier;
        SoldierNetworkable* net;
        StandInArmor armor;
    };
    // A soldier at p with a point node, an armor (unless none) and its
    // networkable.
    End* make(const Vec3& p, bool withArmor = true)
    {
        // Each End sits in its own heap block, so the returned pointer and the armor address
        // handed to the soldier stay valid when a later make grows the vector.
        ends.push_back(std::make_unique<End>());
        End* end = ends.back().get();
        end->soldier = new StandInSoldier(templ, 1.0f);
        end->soldier->setAbsolutePosition(p);
        bodies.push_back(end->soldier);
        attach<physics::PointPhysicsNode>(end->soldier, false);
        if (withArmor)
            end->soldier->setExtension(world::kExtArmor, &end->armor);
        // The networkable is attached last, when the soldier already has its place, its physics
        // node and, if wanted, its armor. The reference from new is kept in made and given back in
        // TearDown.
        end->net = new SoldierNetworkable();
        end->net->attach(end->soldier);
        made.push_back(end->net);
        return end;
    }
    std::uint32_t capture(End& e)
    {
        // The mask starts at zero and captureState fills in what differs from the capture before,
        // so two captures in a row without a change give 0. The tests mostly send with a mask of
        // their own and call this for the recording alone.
        std::uint32_t mask = 0;
        e.net->captureState(mask);
        return mask;
    }
    // Writes the newest record; reads it into the other end at time.
    bool send(End& from, End& to, float time, std::uint32_t mask, int mode, bool force = false)
    {
        // A false result can come from either side: the writer refusing a value or the reader
        // refusing the stream. If the write fails, bits still holds the length of an earlier send.
        net::BitStream out(1024);
        if (!from.net->writeUpdate(out, nullptr, mask, mode))
            return false;
        bits = out.getPosition();
        net::BitStream in(1024);
        // The reader gets whole bytes, so the bit count is rounded up: 33 bits become (33 + 7) / 8
        // = 5 bytes. The few spare bits at the end are not counted in bits.
        in.setReadBuffer(out.getData(), (out.getPosition() + 7) / 8);
        return to.net->readUpdate(in, time, force, nullptr, mode);
    }

    std::vector<SoldierNetworkable*> made;
    // Kept to the end: the soldiers hold their armors.
    std::vector<std::unique_ptr<End>> ends;
    // Length in bits of the last update that send managed to write, before rounding to bytes.
    // Tests compare it with a sum of field widths.
    std::uint32_t bits = 0;
};

TEST_F(SoldierNetworkableTest, AnglesTravelCoarseInGhostUpdatesAndExactInControlUpdates)
{
    // 180 in mode 2: trunc(0.75 x 4095) = 3071 in 12 bits.
    const float coarse180 = (2.0f * 3071.0f / 4095.0f - 1.0f) * 360.0f;
    struct Row {
        int mode;
        float yaw;
        float expected;
        float tolerance; // 0: exactly
    };
    // In mode 2 one step of the 12-bit angle is 720 / 4095, about 0.176 degrees, hence the 0.18
    // tolerance: -90 becomes trunc(0.375 x 4095) = 1535 and comes back as about -90.11. Zero must
    // return exactly, although the same formula would turn it into about -0.09, so it can't be
    // left to that formula alone.
    const Row rows[] = {
        {2, 180.0f, coarse180, 0.0f}, {2, 0.0f, 0.0f, 0.0f}, {2, -90.0f, -90.0f, 0.18f},
        {3, 180.0f, 180.0f, 0.0f},    {3, 0.0f, 0.0f, 0.0f},
    };
    for (const Row& row : rows) {
        auto server = make(Vec3(5, 0, 7));
        auto client = make(Vec3());
        server->soldier->v.yaw = row.yaw;
        server->soldier->v.pitch = 30.0f;
        capture(*server);
        // A mask of all ones asks for every field; the writer cuts it down to what this soldier
        // can send in this form. Modes 2 and 3 are the ghost and control updates of the test's
        // name.
        ASSERT_TRUE(send(*server, *client, 1000.0f, 0xFFFFFFFFu, row.mode)) << row.mode << " " << row.yaw;
        if (row.tolerance > 0.0f)
            EXPECT_NEAR(client->soldier->v.yaw, row.expected, row.tolerance);
        else
            EXPECT_EQ(client->soldier->v.yaw, row.expected) << row.mode << " " << row.yaw;
        EXPECT_NEAR(client->soldier->v.pitch, 30.0f, 0.05f);
        EXPECT_NEAR(client->soldier->getAbsolutePosition().x, 5.0f, 0.001f);
    }
    EXPECT_NEAR(coarse180, 179.96f, 0.01f);
}

TEST_F(SoldierNetworkableTest, CaptureMarksWhatChangedAndAFullResendMarksTheStateMask)
{
    auto server = make(Vec3(1, 2, 3));
    // Everything the soldier has, on the first capture.
    EXPECT_EQ(capture(*server), 0x001BFFFFu & ~SoldierNetworkable::kRagDoll & ~SoldierNetworkable::kSignedValue);
    EXPECT_EQ(capture(*server), 0u);
    server->soldier->v.targetPose = 2;
    EXPECT_EQ(capture(*server), SoldierNetworkable::kPose);
    // Nothing else has changed here, so the whole state mask comes from the request alone. The
    // capture also clears the request, or the next one would report everything again.
    server->soldier->v.fullResend = true;
    EXPECT_EQ(capture(*server), SoldierNetworkable::kStateMask);
    EXPECT_EQ(capture(*server), 0u) << "the request is taken once";

    // No armor: no armor bits, and a write drops them from the mask.
    auto bare = make(Vec3(), false);
    EXPECT_EQ(capture(*bare) & (SoldierNetworkable::kHitPoints | SoldierNetworkable::kArmorLevel), 0u);
    net::BitStream out(256);
    ASSERT_TRUE(bare->net->writeUpdate(out, nullptr, 0xFFFFFFFFu, 2));
    // 0xC0 covers the hit point and armor level bits. Asking for them without an armor is not an
    // error: the write succeeds and leaves them out.
    EXPECT_EQ(bare->net->getLastWrittenMask() & 0xC0u, 0u);
}

TEST_F(SoldierNetworkableTest, RagDollFormCarriesHealthAndParticlesOnly)
{
    anim::RagDollDefinition definition;
    anim::test::addParticles(definition, {{1, 1.f}, {3, 1.f}, {6, 1.f}});
    auto serverBody = anim::test::makeRagDoll(definition, {Vec3(10, 1, 4), Vec3(10, 1.5f, 4), Vec3(10, 2, 4)});
    auto clientBody = anim::test::makeRagDoll(definition, {Vec3(), Vec3(), Vec3()});
    struct Row {
        bool armor;
        std::uint32_t mask;
    };
    // Once the ragdoll is active the all-ones mask shrinks to the ragdoll bit 0x00010000, plus the
    // hit point bit 0x40 when there is an armor.
    for (const Row& row : {Row{true, 0x00010040u}, Row{false, 0x00010000u}}) {
        auto server = make(Vec3(10, 0, 4), row.armor);
        auto client = make(Vec3(), row.armor);
        server->soldier->ragdoll = serverBody.get();
        client->soldier->ragdoll = clientBody.get();
        server->soldier->v.ragdollActive = true;
        server->soldier->v.ragdollAllowed = true;
        // 40 of 100 hit points is 102 of 255 steps; the check below allows one step, about 0.39.
        server->armor.hp = 40.0f;
        server->armor.wrecked = true;
        server->soldier->v.yaw = 90.0f;
        capture(*server);
        ASSERT_TRUE(send(*server, *client, 1000.0f, 0xFFFFFFFFu, 2));
        EXPECT_EQ(server->net->getLastWrittenMask(), row.mask);
        // Mask, health and flag, then the ragdoll's state: no position, no
        // angles.
        net::BitStream alone(256);
        // The ragdoll is written once more on its own to learn its size, so the expected total
        // needs no fixed number: 21 mask bits, 8 for health and 1 for the wreck flag if armored,
        // then the ragdoll's bits.
        ASSERT_TRUE(serverBody->writeNetState(alone));
        EXPECT_EQ(bits, 21 + (row.armor ? 9u : 0u) + alone.getPosition());
        // The server soldier has a yaw of 90 and stands at x = 10, so zeros on the client show
        // that neither was sent. The place arrives through the ragdoll's particles instead.
        EXPECT_EQ(client->soldier->v.yaw, 0.0f);
        EXPECT_EQ(client->soldier->getAbsolutePosition().x, 0.0f);
        anim::test::expectVecNear(Vec3(10, 1, 4), clientBody->particles()[0].position);
        if (row.armor) {
            EXPECT_NEAR(client->armor.hp, 40.0f, 100.0f / 255.0f);
            EXPECT_TRUE(client->armor.wrecked);
        }
    }
}

TEST_F(SoldierNetworkableTest, ARealArmorsHealthWreckFlagAndEmpLevelTravelAndApply)
{
    // Each soldier holds an armor of 100 hit points, 20 wreck hit points and
    // five EMP steps.
    End* server = make(Vec3(), false);
    End* client = make(Vec3(), false);
    game::ArmorGLComp* serverArmor = armortest::installArmor(server->soldier, 100.0f, 20.0f, 5);
    game::ArmorGLComp* clientArmor = armortest::installArmor(client->soldier, 100.0f, 20.0f, 5);

    // Health travels as 255ths of the maximum of its ceiling; a wreck sends
    // none and its flag.
    struct Row {
        float hitPoints;
        int empLevel;
        float clientHitPoints;
        bool wreck;
    };
    float time = 1000.0f;
    // 37.2 is first rounded up to 38, then 38 / 100 x 255 = 96.9 is cut to 96, which the client
    // reads as about 37.65. The rows share one pair of soldiers and their order matters: the last
    // row has to clear the wreck state that the second one set.
    for (const Row& row : {Row{37.2f, 3, 96.0f / 255.0f * 100.0f, false}, Row{-5.0f, 5, 0.0f, true},
                           Row{100.0f, 0, 100.0f, false}}) {
        serverArmor->setHitPoints(row.hitPoints);
        serverArmor->setEmpLevel(row.empLevel);
        EXPECT_TRUE(capture(*server) & SoldierNetworkable::kHitPoints) << row.hitPoints;
        ASSERT_TRUE(send(*server, *client, time += 100.0f, 0xFFFFFFFFu, 3)) << row.hitPoints;
        EXPECT_NEAR(clientArmor->getHitPoints(), row.clientHitPoints, 1e-4f) << row.hitPoints;
        EXPECT_EQ(clientArmor->getEmpLevel(), row.empLevel) << row.hitPoints;
        EXPECT_EQ(clientArmor->isWreck(), row.wreck) << row.hitPoints;
    }
}

TEST_F(SoldierNetworkableTest, ItemsAreSentOneAboveTheirIndexAndSelectedByIndex)
{
    auto server = make(Vec3());
    auto client = make(Vec3());
    std::vector<StandInItem*> items;
    for (int i = 0; i < 3; ++i) {
        // Only the client soldier gets the items. The server sends a bare index, and the client
        // looks up its own item with it.
        items.push_back(new StandInItem(i, templ, 0.5f));
        bodies.push_back(items.back());
        client->soldier->items.push_back(items.back());
    }
    capture(*server);
    ASSERT_TRUE(send(*server, *client, 1000.0f, 0xFFFFFFFFu, 3));

    // -1 goes as 0 in bitsForValue(3 + 2) = 3 bits: mask, the firearm
    // values (3 + 2), three flags, the visual flag and the item.
    ASSERT_TRUE(send(*server, *client, 1033.0f, SoldierNetworkable::kActiveItem, 2));
    EXPECT_EQ(bits, 21u + 5u + 3u + 1u + 3u);
    EXPECT_EQ(client->soldier->v.activeItem, -1);
    EXPECT_EQ(client->soldier->inHands, nullptr);

    // Item 1 travels as 2. The client must turn it back into index 1, take that item in its hands
    // and pass the raised state on to it.
    server->soldier->v.activeItem = 1;
    server->soldier->v.raised = true;
    capture(*server);
    ASSERT_TRUE(send(*server, *client, 1066.0f, SoldierNetworkable::kActiveItem, 2));
    EXPECT_EQ(client->soldier->inHands, items[1]);
    EXPECT_EQ(client->soldier->v.activeItem, 1);
    EXPECT_EQ(items[1]->raised, 1);

    // The owner's player reaches the items' own networkables.
    auto* itemNet = new game::SimpleObjectNetworkable();
    itemNet->attach(items[2]);
    items[2]->setExtension(world::kExtNetworkable, static_cast<game::NetworkableBase*>(itemNet));
    // The test drops its own reference but still reads itemNet below, so it relies on the item's
    // extension slot to keep the networkable alive.
    itemNet->release();
    client->net->setOwnerPlayerId(7);
    EXPECT_EQ(client->net->ownerPlayerId, 7);
    EXPECT_EQ(itemNet->ownerPlayerId, 7);
}

TEST_F(SoldierNetworkableTest, LadderAndControlValuesFollowTheirRules)
{
    auto server = make(Vec3(3, 0, 3));
    auto client = make(Vec3());
    server->soldier->v.ladderId = 12;
    server->soldier->v.ladderPosition = 0.5f;
    server->soldier->v.controlLevel = 1.0f;
    server->soldier->v.controlFlag = true;
    server->soldier->v.itemState = 4;
    capture(*server);
    ASSERT_TRUE(send(*server, *client, 1000.0f, 0xFFFFFFFFu, 3));
    EXPECT_EQ(client->soldier->v.ladderId, 12);
    // One step of a 12-bit fraction is the allowed error for the position on the ladder.
    EXPECT_NEAR(client->soldier->v.ladderPosition, 0.5f, 1.0f / 4095.0f);
    EXPECT_NEAR(client->soldier->v.controlLevel, 1.0f, 1e-6f);
    EXPECT_TRUE(client->soldier->v.controlFlag);
    EXPECT_EQ(client->soldier->v.itemState, 4);

    // A ladder id of 0 with its bit takes 9 bits in all.
    server->soldier->v.ladderId = 0;
    capture(*server);
    ASSERT_TRUE(send(*server, *client, 1033.0f, SoldierNetworkable::kLadder, 2));
    // 39 bits in total. The 9 bits before the item field's place are the same fixed part as in the
    // item test: 5 for the firearm values, 3 flags and the visual flag.
    EXPECT_EQ(bits, 21u + 5u + 3u + 1u + 9u);
    EXPECT_EQ(client->soldier->v.ladderId, 0);

    // A small drop of the control level is ignored, a large one taken.
    struct Row {
        float sent;
        float kept;
    };
    for (const Row& row : {Row{0.97f, 1.0f}, Row{0.5f, 0.5f}}) {
        // Put back to 1 for each row, because the rule compares the incoming level with the one
        // the client has now, and the second row must not start from the first row's result.
        client->soldier->v.controlLevel = 1.0f;
        server->soldier->v.controlLevel = row.sent;
        capture(*server);
        ASSERT_TRUE(send(*server, *client, 2000.0f, 0xFFFFFFFFu, 3, true));
        // The tolerance of 0.01 is smaller than the 0.03 between 0.97 and 1, so a client that took
        // the small drop would fail here.
        EXPECT_NEAR(client->soldier->v.controlLevel, row.kept, 0.01f) << row.sent;
    }
}

TEST_F(SoldierNetworkableTest, ValuesOutsideTheirRangesFailTheWrite)
{
    struct Row {
        const char* what;
        void (*set)(SoldierValues&);
        bool ok;
    };
    // Most rows sit right at the edge of a range. Items travel one above their index, so with 3
    // slots index 3 goes as 4 and is still accepted. Index 4 would go as 5, which fits in the 3
    // bits but is refused all the same: the limit is the range, not the field width.
    const Row rows[] = {
        {"pose 5", [](SoldierValues& v) { v.pose = 5; }, false},
        {"target pose 4", [](SoldierValues& v) { v.targetPose = 4; }, true},
        {"firearm value A 4", [](SoldierValues& v) { v.hasFireArm = true, v.fireA = 4; }, false},
        {"firearm value B 2", [](SoldierValues& v) { v.hasFireArm = true, v.fireB = 2; }, false},
        {"item 3 of 3 slots", [](SoldierValues& v) { v.activeItem = 3; }, true},
        {"item 4 of 3 slots", [](SoldierValues& v) { v.activeItem = 4; }, false},
        {"item -2", [](SoldierValues& v) { v.activeItem = -2; }, false},
        {"ladder 256", [](SoldierValues& v) { v.ladderId = 256; }, false},
        {"item state 16", [](SoldierValues& v) { v.itemState = 16; }, false},
    };
    for (const Row& row : rows) {
        auto server = make(Vec3());
        row.set(server->soldier->v);
        capture(*server);
        net::BitStream out(1024);
        EXPECT_EQ(server->net->writeUpdate(out, nullptr, 0xFFFFFFFFu, 3), row.ok) << row.what;
        // The refusal has to come from the range check and be reported by the return value, with
        // the stream itself left without an error.
        EXPECT_FALSE(out.hasError()) << row.what;
    }
}

TEST_F(SoldierNetworkableTest, RefusedUpdatesChangeNothing)
{
    auto client = make(Vec3(4, 5, 6));
    // With one slot the item field is 2 bits wide, which leaves room for exactly one value, 3,
    // that fits the field but names no valid item.
    client->soldier->v.slots = 1;
    // Builds an update by hand: the 21-bit mask, then whatever fields the body writes. This allows
    // values that writeUpdate would refuse to send. The stream is shared so that it can be stored
    // in a row and outlive this call.
    auto wire = [](std::uint32_t mask, auto&& body) {
        auto out = std::make_shared<net::BitStream>(256);
        out->writeBits(&mask, 21);
        body(*out);
        return out;
    };
    const std::uint32_t nanBits = std::bit_cast<std::uint32_t>(std::nanf(""));
    struct Row {
        const char* what;
        std::shared_ptr<net::BitStream> out;
        int mode;
        std::uint32_t cutBits;
    };
    const Row rows[] = {
        {"pose 7", wire(SoldierNetworkable::kPose, [](net::BitStream& s) {
             const std::uint32_t seven = 7;
             s.writeBits(&seven, 3);
             s.writeBits(&seven, 3);
         }), 2, 0},
        {"yaw NaN", wire(SoldierNetworkable::kYaw, [&](net::BitStream& s) { s.writeBits(&nanBits, 32); }), 3, 0},
        // One slot: -1..1 travel as 0..2 in 2 bits; 3 names item 2.
        {"item past the receiver's slots", wire(SoldierNetworkable::kActiveItem, [](net::BitStream& s) {
             const std::uint32_t zero = 0, item = 3;
             // Nine zero bits fill the fields that come before the item: firearm values, three
             // flags and the visual flag.
             s.writeBits(&zero, 5 + 3 + 1);
             s.writeBits(&item, 2);
         }), 2, 0},
        {"firearm value A 5", wire(0, [](net::BitStream& s) {
             const std::uint32_t five = 5;
             s.writeBits(&five, 3);
         }), 2, 0},
        {"cut short", wire(SoldierNetworkable::kPosition, [](net::BitStream& s) {
             const std::uint32_t zero = 0;
             s.writeBits(&zero, 2);
         }), 2, 30},
    };
    for (const Row& row : rows) {
        net::BitStream in(256);
        // Complete rows get 64 bits beyond their data, so they are refused for their value and not
        // for running out. The short row gives 30 bits, rounded to 4 bytes, which leaves 11 bits
        // after the mask for the position.
        const std::uint32_t length = row.cutBits ? row.cutBits : row.out->getPosition() + 64;
        in.setReadBuffer(row.out->getData(), (length + 7) / 8);
        EXPECT_FALSE(client->net->readUpdate(in, 100.0f, false, nullptr, row.mode)) << row.what;
        // This holds for the short row as well: the reader must notice the missing bits without
        // leaving the stream in an error state.
        EXPECT_FALSE(in.hasError()) << row.what;
        EXPECT_EQ(client->soldier->v.pose, 0) << row.what;
        EXPECT_EQ(client->soldier->getAbsolutePosition().x, 4.0f) << row.what;
        // All rows use the same client, so any trace of a refused update would also show in the
        // rows after it. The history must still count as waiting for its first update and hold no
        // record.
        EXPECT_TRUE(client->net->history.firstUpdate) << row.what;
        EXPECT_EQ(client->net->history.count, 0) << row.what;
    }
}

TEST_F(SoldierNetworkableTest, PlacementInterpolatesCloseRecordsOnly)
{
    struct Row {
        float gap;
        int mode;
        float x;
    };
    // Render time half-way between the two records (100 ms behind).
    const Row rows[] = {{100.0f, 2, 5.0f}, {600.0f, 0, 10.0f}};
    for (const Row& row : rows) {
        auto server = make(Vec3());
        // The client starts far from both records, so a soldier that was never moved can't pass
        // the check.
        auto client = make(Vec3(50, 50, 50));
        capture(*server);
        ASSERT_TRUE(send(*server, *client, 1000.0f, 0xFFFFFFFFu, 2));
        server->soldier->setAbsolutePosition(Vec3(10, 0, 0));
        capture(*server);
        ASSERT_TRUE(send(*server, *client, 1000.0f + row.gap, SoldierNetworkable::kPosition, 2));
        client->net->update(1000.0f + row.gap / 2 + 100.0f);
        EXPECT_EQ(client->net->getLastUpdateMode(), row.mode) << row.gap;
        EXPECT_NEAR(client->soldier->getAbsolutePosition().x, row.x, 0.002f) << row.gap;
    }
    // Past the newest record by less than the extrapolation time: carried on
    // by its velocity.
    auto server = make(Vec3());
    auto client = make(Vec3());
    physics::getPhysicsNode(server->soldier)->setVelocity(Vec3(2, 0, 0));
    capture(*server);
    ASSERT_TRUE(send(*server, *client, 1000.0f, 0xFFFFFFFFu, 3));
    // The render time is 1500, half a second past the only record. At 2 units per second that
    // carries the soldier from 0 to x = 1, reported as mode 1.
    client->net->update(1000.0f + 100.0f + 500.0f);
    EXPECT_EQ(client->net->getLastUpdateMode(), 1);
    EXPECT_NEAR(client->soldier->getAbsolutePosition().x, 1.0f, 0.01f);
}

TEST_F(SoldierNetworkableTest, ReferenceBufferRefusesFromHalfFull)
{
    auto soldier = make(Vec3());
    game::ReferenceStateBuffer buffer;
    EXPECT_TRUE(soldier->net->saveReferenceState(buffer));
    std::uint8_t filler[512] = {};
    // The limit is checked to the byte: after 511 bytes of filler a save is still accepted, and a
    // single byte more makes the next one fail.
    ASSERT_TRUE(buffer.appendRecord(filler, 511));
    EXPECT_TRUE(soldier->net->saveReferenceState(buffer));
    ASSERT_TRUE(buffer.append(filler, 1));
    EXPECT_FALSE(soldier->net->saveReferenceState(buffer));
}

TEST_F(SoldierNetworkableTest, LargestUpdateFitsTheSeatFraming)
{
    // A seat frames its soldier's update with an 11-bit length: the largest
    // update (every field, raw angles, far-off vectors) stays below 2048.
    auto server = make(Vec3(1e6f, -1e6f, 1e6f));
    auto* node = physics::getPhysicsNode(server->soldier);
    node->setVelocity(Vec3(300, -300, 300));
    node->setAcceleration(Vec3(1e4f, 1e4f, -1e4f));
    node->setContactAcceleration(Vec3(-1e4f, 1e4f, 1e4f));
    node->setAngularVelocity(Vec3(90, -90, 90));
    server->soldier->v.ladderId = 255;
    server->soldier->v.ladderPosition = 1.0f;
    server->soldier->v.activeItem = 2;
    capture(*server);
    net::BitStream out(1024);
    ASSERT_TRUE(server->net->writeUpdate(out, nullptr, 0xFFFFFFFFu, 3));
    // All 21 bits except the ragdoll's, which belongs to the other form of the update. This
    // includes bit 18 and the signed value bit, which a first capture of a plain soldier leaves
    // out.
    EXPECT_EQ(server->net->getLastWrittenMask(), 0x001FFFFFu & ~SoldierNetworkable::kRagDoll);
    EXPECT_LT(out.getPosition(), 2048u);
}

TEST_F(SoldierNetworkableTest, ModuleMakesSoldierStatesByClassId)
{
    auto* module = new game::NetworkablesModule();
    std::vector<core::ClassInfo> classes;
    module->registerClasses(classes);
    // The class list is used after the module is released, so its entries, factories included,
    // must not depend on this module object.
    module->release();
    const core::ClassInfo* soldierClass = nullptr;
    for (const core::ClassInfo& c : classes)
        if (c.classId == game::kClassIdSoldierNetworkable)
            soldierClass = &c;
    ASSERT_NE(soldierClass, nullptr);
    EXPECT_EQ(soldierClass->className, "vosk.qv7.Networkable.Soldier");
    // The factory returns an untyped pointer to the interface that was asked for, so the cast must
    // name that same interface. The networkable base is then reached through queryInterface, not
    // by a direct cast.
    auto* hook = static_cast<game::INetworkableUpdate*>(soldierClass->factory(game::kIdNetworkableUpdate, nullptr));
    ASSERT_NE(hook, nullptr);
    auto* made = static_cast<game::NetworkableBase*>(hook->queryInterface(game::kIdNetworkable));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getExtraStateSize(), 100);
    EXPECT_EQ(made->getStateMask(2), SoldierNetworkable::kStateMask);
    // A count of 0 means the factory's reference was the only one and queryInterface added none.
    // The pointer in made is therefore borrowed and ends with hook.
    EXPECT_EQ(hook->release(), 0);
}

} // namespace
