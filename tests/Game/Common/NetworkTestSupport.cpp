/*
 * Lets network stream tests run two connections against each other in memory. Each link step takes
 * both directions through send, receive and report, sharing one step counter and one random
 * generator, so the same seed with the same traffic repeats the same losses. Test events append to
 * a process-wide log, which keeps entries from earlier tests until it is cleared.
 */
#include "NetworkTestSupport.h"

#include "Game/Common/NetworkEventRegistry.h"
#include "Core/Math/Matrix.h"
#include "IO/Network/BitStream.h"

#include <algorithm>

namespace nettest {

bool TestPlayer::getCameraTransform(math::Mat4& transform)
{
    if (!camera)
        return false;
    transform = *camera;
    return true;
}

bool TestPlayer::writeControlState(net::BitStream& stream, world::IObject*)
{
    return stream.writeBits(&controlValue, 7);
}

bool TestPlayer::readControlState(net::BitStream& stream, world::IObject*)
{
    controlValueRead = stream.readUInt(7);
    return !stream.hasError();
}

EventLog& eventLog()
{
    static EventLog log;
    return log;
}

bool ValueEvent::execute()
{
    eventLog().executed.push_back(m_value);
    eventLog().executedFrom.push_back(-1);
    return true;
}

bool ValueEvent::executeFrom(int playerId)
{
    eventLog().executed.push_back(m_value);
    eventLog().executedFrom.push_back(playerId);
    return true;
}

void ValueEvent::onDelivered(int&)
{
    eventLog().delivered.push_back(m_value);
}

bool ValueEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    stream.writeBits(&m_value, 32);
    const std::uint32_t n = m_padding;
    stream.writeBits(&n, 16);
    const std::uint32_t zero = 0;
    // Padding goes out in pieces of at most 32 bits: 70 bits become 32, 32 and 6.
    for (std::uint32_t left = n; left > 0;) {
        const std::uint32_t chunk = std::min<std::uint32_t>(left, 32);
        stream.writeBits(&zero, chunk);
        left -= chunk;
    }
    return finish(stream);
}

bool ValueEvent::read(net::BitStream& stream)
{
    // The type id that write puts first is not read here, so the stream must already stand just
    // past it.
    m_value = stream.readUInt(32);
    m_padding = stream.readUInt(16);
    for (std::uint32_t left = m_padding; left > 0 && !stream.hasError();) {
        const std::uint32_t chunk = std::min<std::uint32_t>(left, 32);
        stream.readUInt(chunk);
        left -= chunk;
    }
    return finish(stream);
}

void registerTestEvents()
{
    game::registerNetworkEvents();
    // The registry is handed this address, so the factory is static and outlives the call.
    static const game::NetworkEventFactoryOf<ValueEvent> factory;
    game::NetworkEventRegistry::instance().registerEvent(ValueEvent::kTypeId, "ValueEvent", &factory);
}

LossyLink::LossyLink(game::Connection& a, game::Connection& b, Schedule schedule, unsigned seed)
    : m_schedule(schedule), m_random(seed)
{
    m_ab.from = &a;
    m_ab.to = &b;
    m_ba.from = &b;
    m_ba.to = &a;
}

bool LossyLink::send(Direction& d)
{
    if (!d.from->writePacket())
        return false;
    net::BitStream& s = d.from->getPacketStream();
    if (s.getLength() == 0)
        return true;
    ++m_sent;
    InFlight packet;
    packet.bits = s.getLength();
    // Rounds up to whole bytes, so 13 bits take 2 bytes.
    packet.bytes.assign(s.getData(), s.getData() + (packet.bits + 7) / 8);
    // Sequence numbers and fates grow together, so a sequence indexes fates. Empty packets
    // returned earlier and use neither.
    packet.sequence = d.nextSequence++;
    d.fates.push_back(-1);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    if (chance(m_random) < m_schedule.loss) {
        d.fates.back() = 0;
        return true;
    }
    // A packet that is not held back is due in this same step; a held one waits 1 to 3 steps.
    packet.due = m_step + (chance(m_random) < m_schedule.reorder ? 1 + static_cast<int>(m_random() % 3) : 0);
    const bool twice = chance(m_random) < m_schedule.duplicate;
    d.queue.push_back(packet);
    if (twice) {
        packet.due += 1;
        d.queue.push_back(packet);
    }
    return true;
}

bool LossyLink::receive(Direction& d)
{
    // Stable, so packets due in the same step keep their sending order and none overtakes another.
    std::stable_sort(d.queue.begin(), d.queue.end(),
                     [](const InFlight& x, const InFlight& y) { return x.due < y.due; });
    while (!d.queue.empty() && d.queue.front().due <= m_step) {
        InFlight p = std::move(d.queue.front());
        d.queue.pop_front();
        // If packet 5 is due at step 8 and packet 6 at step 7, 6 raises highestReceived first and
        // 5 is then dropped.
        if (p.sequence <= d.highestReceived) {
            // A repeat or a packet overtaken by a later one: the transport
            // drops it, and an overtaken packet counts as lost.
            if (d.fates[static_cast<std::size_t>(p.sequence)] == -1)
                d.fates[static_cast<std::size_t>(p.sequence)] = 0;
            continue;
        }
        d.highestReceived = p.sequence;
        d.fates[static_cast<std::size_t>(p.sequence)] = 1;
        net::BitStream in(p.bytes.data(), static_cast<std::uint32_t>(p.bytes.size()));
        in.setLength(p.bits);
        in.setMode(net::BitStream::kModeRead);
        if (!d.to->readPacket(&in))
            return false;
    }
    return true;
}

bool LossyLink::report(Direction& d)
{
    // Fates go back in sending order and stop at the first unknown one, so a held packet also
    // delays the news of later arrivals.
    while (d.reported < static_cast<int>(d.fates.size()) && d.fates[static_cast<std::size_t>(d.reported)] != -1) {
        if (!d.from->packetNotify(d.fates[static_cast<std::size_t>(d.reported)] == 1))
            return false;
        ++d.reported;
    }
    return true;
}

bool LossyLink::step()
{
    ++m_step;
    // Both ends write before either reads, so what arrives now can only affect the next step's
    // packets. The first failure skips the remaining stages.
    return send(m_ab) && send(m_ba) && receive(m_ab) && receive(m_ba) && report(m_ab) && report(m_ba);
}

} // namespace nettest
