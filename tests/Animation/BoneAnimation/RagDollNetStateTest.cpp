/*
 * Exercises the ragdoll network state end to end. A sender writes its networked particles into a
 * bit stream, an 8-bit marker follows, and a receiver must consume exactly the state so that the
 * marker is next. The first accepted state snaps the networked particles to their targets and
 * starts a link that expires without further states. Refused states must leave the receiver as it
 * was. Network settings have to be in place before the ragdoll they are meant for is made.
 */
#include "RagDollFixtures.h"

#include "Animation/BoneAnimation/RagDoll.h"
#include "IO/Network/BitStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace anim;
using anim::test::expectVecNear;
using anim::test::ScopedSetting;
using anim::test::settings;
using math::Vec3;

namespace {

// Particle order 1, 3, 6, 15, 31: particle 0 is networked with the default mask.
void bodyDefinition(RagDollDefinition& definition, int firstBone = 1)
{
    anim::test::addParticles(definition, {{firstBone, 1.f}, {3, 1.f}, {6, 1.f}, {15, 1.f}, {31, 1.f}});
    // Constraints name particle indices, not bones: 0 and 2 here are the particles of firstBone
    // and bone 6.
    definition.distanceConstraints.push_back({0, 2, 0.3f});
    definition.distanceConstraints.push_back({2, 4, 0.5f});
}

// One position per particle, in the order of bodyDefinition.
const std::initializer_list<Vec3> kPose = {Vec3(10.3f, 2, -4), Vec3(10.3f, 1.5f, -4), Vec3(10, 2, -4),
                                           Vec3(10.1f, 2.3f, -4.2f), Vec3(10.15f, 2.5f, -4)};

// The stream works on the memory of bytes, so bytes must be declared first to be constructed
// first, and must not be resized afterwards.
struct Wire {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(256, 0);
    net::BitStream stream{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    std::uint32_t written = 0;
    // Reads what was written, from the start (again when called again).
    void toReading()
    {
        // On a repeated call the stream is already reading, so the bit count taken at the first
        // call is kept.
        if (stream.getMode() != net::BitStream::kModeRead)
            written = stream.getWritePosition();
        // Lengths are in bits. Setting the buffer offers all 256 bytes, so the length has to be
        // narrowed afterwards to what was written.
        const std::uint32_t bits = written;
        stream.setReadBuffer(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        stream.setLength(bits);
        stream.setMode(net::BitStream::kModeRead);
    }
    // Writes the ragdoll's state and an 8-bit marker after it, then turns to
    // reading; returns where the state ends.
    std::uint32_t send(const RagDoll& sender, std::uint32_t marker)
    {
        // ASSERT_TRUE cannot be used in a function that returns a value.
        EXPECT_TRUE(sender.writeNetState(stream));
        const std::uint32_t end = stream.getWritePosition();
        stream.writeBits(&marker, 8);
        toReading();
        return end;
    }
};

TEST(RagDollNetState, FieldSizes)
{
    struct Case {
        int mask;
        std::uint32_t payload;
    };
    // Nothing networked: only the length. Particle 0 alone: three raw floats.
    for (const Case& c : {Case{0, 0}, Case{1, 96}}) {
        ScopedSetting<int> mask(settings().netBoneEnable, c.mask);
        RagDollDefinition definition;
        bodyDefinition(definition);
        auto ragdoll = anim::test::makeRagDoll(definition, kPose);
        Wire wire;
        EXPECT_TRUE(ragdoll->writeNetState(wire.stream));
        // The length field takes 9 bits, so the write position is 9 with mask 0 and 9 + 3 * 32 =
        // 105 with mask 1.
        EXPECT_EQ(9 + c.payload, wire.stream.getWritePosition());
        wire.toReading();
        EXPECT_EQ(c.payload, wire.stream.readUInt(9));
    }
}

TEST(RagDollNetState, RoundTripPlacesTheFirstStateAndLinks)
{
    for (int firstBone : {1, 2}) { // with particle 0 networked, and without
        RagDollDefinition definition;
        bodyDefinition(definition, firstBone);
        auto sender = anim::test::makeRagDoll(definition, kPose);
        Wire wire;
        const std::uint32_t end = wire.send(*sender, 0x5a);

        auto receiver = anim::test::makeRagDoll(definition, {});
        receiver->setLinked(true);
        receiver->update(0.05f); // awaiting the first state: nothing moves
        EXPECT_EQ(Vec3(), receiver->particles()[0].position);
        ASSERT_TRUE(receiver->readNetState(wire.stream)) << firstBone;
        // Ending exactly at the state's end matters because other data follows in the same stream;
        // the marker confirms it.
        EXPECT_EQ(end, wire.stream.getReadPosition());
        EXPECT_EQ(0x5au, wire.stream.readUInt(8));
        EXPECT_TRUE(receiver->isLinked());
        EXPECT_FALSE(receiver->isAwaitingFirstState());
        EXPECT_FLOAT_EQ(0.3f, receiver->getLinkTimer());
        for (std::size_t i = 0; i < sender->particles().size(); ++i) {
            const RagDollParticle& sent = sender->particles()[i];
            const RagDollParticle& got = receiver->particles()[i];
            ASSERT_EQ(sent.networked, got.networked);
            if (sent.networked) {
                expectVecNear(sent.position, got.netTarget, 0.0101f); // the delta's precision
                EXPECT_EQ(got.netTarget, got.position);
            } else {
                // Particles that are not networked are absent from the state and stay where the
                // empty pose put them.
                EXPECT_EQ(Vec3(), got.position);
            }
        }
    }
}

TEST(RagDollNetState, MismatchedOrTruncatedStatesAreSkipped)
{
    RagDollDefinition definition;
    bodyDefinition(definition);
    auto sender = anim::test::makeRagDoll(definition, kPose);
    Wire wire;
    const std::uint32_t end = wire.send(*sender, 0x33);

    // A receiver whose definition networks fewer particles.
    ScopedSetting<int> mask(settings().netBoneEnable, 3);
    auto receiver = anim::test::makeRagDoll(definition, {});
    EXPECT_FALSE(receiver->readNetState(wire.stream));
    // Even a refused state is consumed in full, so the marker after it still reads correctly.
    EXPECT_EQ(end, wire.stream.getReadPosition());
    EXPECT_EQ(0x33u, wire.stream.readUInt(8));
    EXPECT_FALSE(receiver->isLinked());
    EXPECT_TRUE(receiver->isAwaitingFirstState());
    EXPECT_EQ(Vec3(), receiver->particles()[0].netTarget);

    // No ragdoll at all: the state is skipped by its length.
    wire.toReading();
    RagDoll::skipNetState(wire.stream);
    EXPECT_EQ(end, wire.stream.getReadPosition());

    // Cut short: refused, nothing changes.
    wire.toReading();
    // This must follow toReading, which restores the full length. The last 8 bits of the state are
    // now out of reach.
    wire.stream.setLength(end - 8);
    EXPECT_FALSE(receiver->readNetState(wire.stream));
    EXPECT_TRUE(receiver->isAwaitingFirstState());

    // A coordinate that is not a number: refused, the stream after it.
    auto broken = anim::test::makeRagDoll(definition, kPose);
    broken->particles()[0].position.y = std::nanf("");
    Wire bad;
    const std::uint32_t badEnd = bad.send(*broken, 0x44);
    // Both broken and fresh are made under mask 3, so their networked particles agree and the
    // refusal comes from the coordinate.
    auto fresh = anim::test::makeRagDoll(definition, kPose);
    EXPECT_FALSE(fresh->readNetState(bad.stream));
    EXPECT_EQ(badEnd, bad.stream.getReadPosition());
    EXPECT_TRUE(fresh->isAwaitingFirstState());
    EXPECT_EQ(2.0f, fresh->particles()[0].position.y);
}

TEST(RagDollNetState, LinkedRagdollFollowsThenFallsBackToLocalSimulation)
{
    RagDollDefinition definition;
    definition.gravity = 0.0f;
    bodyDefinition(definition);
    auto sender = anim::test::makeRagDoll(definition, kPose);
    Wire wire;
    ASSERT_TRUE(sender->writeNetState(wire.stream));
    wire.toReading();
    auto receiver = anim::test::makeRagDoll(definition, kPose);
    for (RagDollParticle& p : receiver->particles()) {
        p.position += Vec3(1, 0, 0);
        // Moving the old position along with the new one leaves the particle without velocity.
        p.oldPosition = p.position;
    }
    receiver->setLinked(true);
    ASSERT_TRUE(receiver->readNetState(wire.stream));
    // The first state places the networked particles at once.
    const Vec3 target = receiver->particles()[0].netTarget;
    EXPECT_EQ(target, receiver->particles()[0].position);
    receiver->particles()[0].position += Vec3(0, 1, 0);
    // Slightly more than one simulation step of 0.0111111 s, so that rounding cannot leave the
    // step undone.
    receiver->update(0.0111111f * 1.001f);
    // One step: a tenth of the way back to the target.
    expectVecNear(target + Vec3(0, 0.9f, 0), receiver->particles()[0].position, 1e-4f);
    // The link timer starts at 0.3 s. After the first update and these five, 0.3 - 0.011 - 0.25 =
    // 0.039 s remain; the sixth update uses that up and ends the link.
    for (int i = 0; i < 5; ++i)
        receiver->update(0.05f);
    EXPECT_TRUE(receiver->isLinked());
    receiver->update(0.05f);
    EXPECT_FALSE(receiver->isLinked());
    EXPECT_EQ(0.0f, receiver->getLinkTimer());
}

} // namespace
