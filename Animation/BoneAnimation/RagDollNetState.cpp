// The ragdoll state carried in its owner's network state, and the linked
// mode in which a receiving ragdoll follows it.
//
// Layout: a 9-bit payload length, then (when any particle is networked) a
// reference position as three raw floats, particle 0's position, followed by
// a position delta (precision 0.01 m) from it for every networked particle
// after particle 0, in particle order.

#include "Animation/BoneAnimation/RagDoll.h"
#include "Animation/BoneAnimation/RagDollSettings.h"
#include "IO/Network/BitStream.h"

#include <cmath>
#include <cstdint>

namespace anim {

using math::Vec3;

namespace {

constexpr std::uint32_t kLengthBits = 9;
constexpr std::uint32_t kMaxPayloadBits = (1u << kLengthBits) - 1;
constexpr std::uint32_t kPayloadBytes = (kMaxPayloadBits + 7) / 8;
constexpr float kPrecision = 0.01f;
// Seconds a linked ragdoll keeps following after the last state.
constexpr float kLinkTime = 0.3f;

void writeFloat(net::BitStream& stream, float value) { stream.writeBits(&value, 32); }

} // namespace

bool RagDoll::writeNetState(net::BitStream& stream) const
{
    // The payload is built apart so that only whole particles that fit the
    // length field are sent.
    std::uint8_t buffer[kPayloadBytes] = {};
    net::BitStream payload(buffer, kPayloadBytes);
    payload.setWriteLimit(kMaxPayloadBits);
    bool complete = true;
    bool any = false;
    for (const RagDollParticle& particle : m_particles)
        any = any || particle.networked;
    if (any) {
        const Vec3& reference = m_particles[0].position;
        writeFloat(payload, reference.x);
        writeFloat(payload, reference.y);
        writeFloat(payload, reference.z);
        for (std::size_t i = 1; i < m_particles.size() && complete; ++i) {
            if (!m_particles[i].networked)
                continue;
            const net::BitStream::Mark before = payload.getMark();
            if (!payload.writePositionDelta(m_particles[i].position, reference, kPrecision)) {
                payload.clearError();
                payload.seekToMark(before);
                complete = false;
            }
        }
    }
    const std::uint32_t bits = payload.getWritePosition();
    std::uint32_t length = bits;
    if (!stream.writeBits(&length, kLengthBits))
        return false;
    if (bits > 0 && !stream.writeBits(buffer, bits))
        return false;
    return complete;
}

void RagDoll::skipNetState(net::BitStream& stream)
{
    const std::uint32_t length = stream.readUInt(kLengthBits);
    if (!stream.hasError() && length > 0)
        stream.skipBits(length);
}

bool RagDoll::readNetState(net::BitStream& stream)
{
    const std::uint32_t length = stream.readUInt(kLengthBits);
    if (stream.hasError())
        return false;
    std::uint8_t buffer[kPayloadBytes + 1] = {};
    if (length > 0 && !stream.readBits(buffer, length))
        return false;

    // Parse against this ragdoll's networked particles; anything that does
    // not use the payload exactly is a state for another definition.
    std::vector<Vec3> targets(m_particles.size());
    bool any = false;
    for (const RagDollParticle& particle : m_particles)
        any = any || particle.networked;
    if (any) {
        net::BitStream payload(nullptr, 0);
        payload.setReadBuffer(buffer, kPayloadBytes);
        payload.setLength(length);
        payload.setMode(net::BitStream::kModeRead);
        const Vec3 reference = payload.readVec3();
        targets[0] = reference;
        for (std::size_t i = 1; i < m_particles.size() && !payload.hasError(); ++i) {
            if (m_particles[i].networked)
                targets[i] = payload.readPositionDelta(reference, kPrecision);
        }
        if (payload.hasError() || payload.getReadPosition() != length)
            return false;
        // Raw coordinates may carry anything: particles stay finite.
        for (std::size_t i = 0; i < m_particles.size(); ++i) {
            const Vec3& t = targets[i];
            if (m_particles[i].networked && !(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z)))
                return false;
        }
    } else if (length != 0) {
        return false;
    }

    const RagDollSettings& settings = RagDollSettings::checked();
    m_linkTimer = kLinkTime;
    m_linked = true;
    m_sleepTimer = *settings.sleep;
    m_awake = true;
    for (std::size_t i = 0; i < m_particles.size(); ++i) {
        RagDollParticle& particle = m_particles[i];
        if (!particle.networked)
            continue;
        particle.netTarget = targets[i];
        if (m_awaitingFirstState)
            particle.position = particle.netTarget;
    }
    m_awaitingFirstState = false;
    return true;
}

void RagDoll::setLinked(bool linked)
{
    if (linked) {
        m_linked = true;
        return;
    }
    if (!m_linked)
        return;
    if (!m_awaitingFirstState) {
        for (RagDollParticle& particle : m_particles) {
            if (!particle.networked)
                continue;
            particle.oldPosition = particle.position;
            particle.position = particle.netTarget;
            particle.acceleration = Vec3();
            particle.force = Vec3();
        }
        satisfyConstraints();
    }
    m_linkTimer = 0.0f;
    m_linked = false;
}

} // namespace anim
