/*
 * Runs the packet cycle of one peer link. writePacket lets the stream managers write in list order
 * into one shared packet and queues a record of who took part; packetNotify later takes the oldest
 * record and passes the packet's fate to those managers. readPacket parses the parts in the same
 * order, but executes the received events before the ghost part is read. The queue of records, the
 * manager list and its parallel statistics tie these steps together, so their order and indices
 * must stay in step.
 */
#include "Game/Common/Connection.h"

#include "Core/System.h"
#include "Game/Common/DataBlockStream.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/GhostManager.h"
#include "Game/Common/InputStreamManager.h"
#include "Game/Common/IPlayer.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/PlayerInputHistory.h"
#include "Game/Common/StringBlockStream.h"
#include "IO/Network/BitStream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

// Rows are indexed by connection type. The constructor also scans the packet sizes for the
// smallest, 260 here, so lowering one entry shrinks the event groups of every kind of connection.
const int kConnectionRates[6][6] = {
    {10, 4, 160, 260, 200, 200},  {10, 4, 160, 260, 200, 200},  {30, 10, 160, 350, 200, 200},
    {30, 20, 320, 400, 200, 200}, {30, 20, 320, 512, 200, 200}, {30, 20, 320, 640, 200, 200},
};

namespace {

// Gives 0 while there is no system object, so a connection can be built without one.
double systemTime()
{
    return core::g_system ? core::g_system->getTime() : 0.0;
}

} // namespace

void Connection::demoRates(int quality, int& packetsPerSecond, int& packetSize, int& ghostBudget)
{
    // Maps quality 1 to 10 onto 0 to 1, clamping values outside. Quality 1 gives 4 packets of 260
    // bytes and a budget of 40, quality 10 gives 20, 4096 and 255. Quality 5 gives l = 0.444,
    // hence 11, 1964 and 135, as fractions are dropped.
    const float l = static_cast<float>(std::clamp(quality, 1, 10) - 1) * 0.11111111f;
    packetsPerSecond = 4 + static_cast<int>(16.0f * l);
    packetSize = 260 + static_cast<int>(3836.0f * l);
    ghostBudget = 40 + static_cast<int>(std::floor(215.0f * l));
}

Connection::Connection(int kind, int demoQuality) : m_kind(kind)
{
    // 1.
    creationTime = static_cast<float>(systemTime());
    std::copy(kConnectionRates[0], kConnectionRates[0] + 6, m_rates);
    // 2.
    m_packetStream = std::make_unique<net::BitStream>(kind == KindDemo ? 65536u : 1024u);
    m_inputStream = new InputStreamManager();
    // Must exist before the two block streams, which are handed this pointer.
    m_eventStream = new EventStreamManager(kind == KindNoEvents);
    m_dataBlocks = std::make_unique<DataBlockStream>(m_eventStream, kind == KindDemo);
    m_stringBlocks = std::make_unique<StringBlockStream>(m_eventStream);
    // 3.
    int budget = 40;
    if (kind == KindDemo)
        demoRates(demoQuality, m_packetsPerSecond, m_packetSize, budget);
    m_ghostStream = new GhostManager(kind == KindDemo ? GhostManager::ModeDemo
                                                      : (kind == KindNoEvents ? GhostManager::ModeNoEvents
                                                                              : GhostManager::ModeClient),
                                     budget);
    // A group of events goes again, whole, when its packet is lost, by then
    // perhaps at the packet size of another connection type: new groups are
    // kept to what the smallest packet has room for after the input part.
    int smallestPacket = kConnectionRates[0][3];
    for (const auto& row : kConnectionRates)
        smallestPacket = std::min(smallestPacket, row[3]);
    // Sizes are in bytes and the limit in bits: 260 * 8 = 2080, less 6 for the managers' bits,
    // less the largest input part.
    m_eventStream->setMaxGroupBits(smallestPacket * 8 - kMaxStreamManagers - InputStreamManager::kMaxPartBits);
    // 4. Input, events, ghosts.
    addStreamManager(m_inputStream);
    addStreamManager(m_eventStream);
    addStreamManager(m_ghostStream);
}

Connection::~Connection()
{
    (void)printStats();
    // The block streams go first because they were built on the event stream, which the loop below
    // releases.
    m_dataBlocks.reset();
    m_stringBlocks.reset();
    for (IStreamManager* m : m_managers)
        m->release();
    m_managers.clear();
    m_inputStream = nullptr;
    m_eventStream = nullptr;
    m_ghostStream = nullptr;
}

void Connection::addStreamManager(IStreamManager* manager)
{
    // A null manager or a seventh one is ignored and not taken over: it gets no stream id and the
    // destructor will not release it.
    if (!manager || static_cast<int>(m_managers.size()) >= kMaxStreamManagers)
        return;
    // The id is the position in the list. It selects the manager's bit in a sent packet's mask,
    // and the statistics entry added below shares the same index.
    manager->setStreamId(static_cast<int>(m_managers.size()));
    m_managers.push_back(manager);
    m_statistics.push_back(StreamStatistics());
}

IStreamManager* Connection::getStreamManager(int index)
{
    if (index < 0 || index >= static_cast<int>(m_managers.size()))
        return nullptr;
    return m_managers[static_cast<std::size_t>(index)];
}

void Connection::setPlayer(IPlayer* player)
{
    // May be null; writePacket and packetNotify test the pointer before using it.
    m_player = player;
    m_inputStream->setPlayer(player);
    m_ghostStream->setPlayer(player);
}

int Connection::getGhostCount()
{
    return m_ghostStream->getGhostCount();
}

void Connection::debugGhosts()
{
    std::vector<std::pair<world::IObjectTemplate*, float>> templates;
    m_ghostStream->collectTemplates(templates);
}

void Connection::setConnectionId(int id)
{
    m_connectionId = id;
    // Reaches the managers in the list now; addStreamManager does not pass the id to one added
    // later.
    for (IStreamManager* m : m_managers)
        m->setConnectionId(id);
}

void Connection::setConnectionType(int type)
{
    if (type < 0 || type >= CTNumTypes)
        return;
    m_connectionType = type;
    std::copy(kConnectionRates[type], kConnectionRates[type] + 6, m_rates);
}

void Connection::resetPacketStream(int bytes)
{
    m_packetStream->reset();
    // The limit counts bits, so 260 bytes become 2080; a negative size becomes 0.
    m_packetStream->setWriteLimit(static_cast<std::uint32_t>(std::max(bytes, 0)) * 8u);
}

bool Connection::writePacket()
{
    // 1.
    if (m_sendBlocked)
        return true;
    // 2.
    if (m_player && !m_player->isRemote() && g_networkManager)
        m_inputStream->setViewDelay(g_networkManager->getInterpolationTime() +
                                    static_cast<int>(1000.0f * m_player->getLatencyCompensation()));
    // 3.
    SentPacketRecord record;
    // The number is only used up when some manager writes, so an empty packet leaves no gap in the
    // sequence.
    record.sequence = m_nextPacketSequence;
    // 4. A packet never outgrows the stream's buffer.
    const int bytes = std::min(m_packetSize, static_cast<int>(m_packetStream->getCapacity()));
    resetPacketStream(bytes);
    // 5.
    m_dataBlocks->update();
    m_stringBlocks->update();
    // 6.
    const int n = static_cast<int>(m_managers.size());
    for (int i = 0; i < n; ++i) {
        // Holds back bits for the managers still to come, so an early one cannot fill the packet.
        // With three managers and 260 bytes the limits are 2077, 2078 and 2079 bits.
        m_packetStream->setWriteLimit(static_cast<std::uint32_t>(bytes * 8 - n + i));
        IStreamManager* m = m_managers[static_cast<std::size_t>(i)];
        const int bits = m->writePacket(m_packetStream.get(), &record, 0);
        if (m->getError() != 0)
            return false;
        StreamStatistics& st = m_statistics[static_cast<std::size_t>(i)];
        // Whole bytes only: a part of 20 bits counts as 2, so the totals run slightly low.
        st.lastPacketBytes = bits / 8;
        st.totalBytes += bits / 8;
    }
    // 7.
    if (m_packetStream->hasError()) {
        m_packetStream->clearError();
        return false;
    }
    // 8.
    if (record.managerMask != 0) {
        record.sendTime = systemTime();
        // One record per data packet, in sending order; packetNotify relies on this to match
        // reports without a sequence number.
        m_sentPackets.push_back(record);
        ++m_nextPacketSequence;
        return true;
    }
    // 9.
    resetPacketStream(bytes);
    return true;
}

bool Connection::readPacket(net::BitStream* stream)
{
    bool result = true;
    // 1.
    if (stream) {
        const bool inputOk = m_inputStream->readPacket(stream);
        // The parts lie back to back in one stream, so the event part can only be found once the
        // input part was read in full.
        const bool eventsOk = inputOk && m_eventStream->readPacket(stream);
        if (!inputOk)
            m_failure = "the input part of a packet could not be read";
        else if (!eventsOk)
            m_failure = m_eventStream->getFailure();
        result = inputOk && eventsOk;
    }
    // 2.
    int executed = 0;
    // Runs even when the read above failed or there was no stream, so events that are already
    // complete still take effect. Each is released here after it ran and must not be kept by
    // pointer without a reference of its own.
    while (NetworkEvent* e = m_eventStream->popReceivedEvent()) {
        e->onTransfer(false, m_connectionId);
        onEventReceived(*e);
        if (m_executeFromConnection)
            e->executeFrom(m_connectionId);
        else
            e->execute();
        e->release();
        ++executed;
    }
    // A block piece that broke its block's announced size fails the stream.
    for (std::string why : {m_dataBlocks->takeFailure(), m_stringBlocks->takeFailure()}) {
        // The first failure keeps its text: input or event errors come before data blocks, and
        // data blocks before string blocks.
        if (!why.empty() && result) {
            m_failure = why;
            result = false;
        }
    }
    // 3.
    for (std::size_t i = 2; stream && result && i < m_managers.size(); ++i)
        if (!m_managers[i]->readPacket(stream)) {
            // Ends the loop, as later parts cannot be located after a failed one. Managers 0 and 1
            // were read by name above, hence the start at 2.
            result = false;
            if (m_managers[i] == m_ghostStream)
                m_failure = m_ghostStream->getFailure();
        }
    // A call without a stream counts only if it executed something. packetNotify divides elapsed
    // time by this count.
    if (stream || executed > 0)
        ++m_packetsReceived;
    // 4.
    return result;
}

bool Connection::packetNotify(bool delivered)
{
    // 1.
    if (m_sentPackets.empty()) {
        if (m_kind == KindNoEvents && g_networkManager) {
            g_networkManager->setInterpolationTime(0);
            g_networkManager->setExtrapolationTime(500);
        }
        return false;
    }
    // 2.
    SentPacketRecord record = m_sentPackets.front();
    for (IStreamManager* m : m_managers)
        if (record.managerMask & (1u << (static_cast<unsigned>(m->getStreamId()) & 31u)))
            m->packetDelivered(&record, delivered);
    // 3.
    if (delivered) {
        // Milliseconds become seconds. Lost packets give no sample.
        m_roundTripSamples[m_sampleCount++] = static_cast<float>(m_lastRoundTrip) * 0.001f;
        if (m_sampleCount >= kRoundTripSamples) {
            double sum = 0.0;
            int count = 0;
            // Samples of 1.5 seconds or more are left out; if none remain, the old mean stands.
            for (float sample : m_roundTripSamples)
                if (sample < 1.5f) {
                    sum += sample;
                    ++count;
                }
            if (count > 0)
                m_meanRoundTrip = (sum / count + m_meanRoundTrip) / 2.0;
            m_sampleCount = 0;
            ++m_evaluationCount;
        }
        if (m_player && !m_player->isRemote()) {
            if (PlayerInputHistory* history = m_player->getInputHistory())
                m_localBacklogSum += static_cast<float>(history->size());
            ++m_localBacklogCount;
            // Eight blocks of 32 samples, so 256 delivered packets between two adjustments.
            if (m_evaluationCount >= 8) {
                const double now = systemTime();
                if (g_networkManager && m_packetsReceived > 0 && m_localBacklogCount > 0) {
                    // Mean gap between received packets plus 33.3 ms per waiting input. 8 seconds
                    // over 160 packets give 50, an average backlog of 2 gives 66, together 116 ms.
                    const int ms = static_cast<int>(1000.0 * (now - m_lastLatencyTime) / m_packetsReceived) +
                                   static_cast<int>(33.333332f * m_localBacklogSum / m_localBacklogCount);
                    g_networkManager->setInterpolationTime(ms);
                    g_networkManager->setExtrapolationTime(ms);
                }
                m_lastLatencyTime = now;
                m_localBacklogSum = 0.0f;
                m_localBacklogCount = 0;
                m_packetsReceived = 0;
            }
        }
        // Must follow the local player's block, which would otherwise never see the count reach 8.
        if (m_evaluationCount >= 8)
            m_evaluationCount = 0;
        if (m_player && m_player->isRemote())
            m_player->setPing(static_cast<int>(m_meanRoundTrip * 1000.0));
    }
    // 4.
    m_sentPackets.pop_front();
    return true;
}

std::string Connection::printStats() const
{
    std::string text;
    char line[64];
    for (const StreamStatistics& st : m_statistics) {
        // Counts 1024 * 1024 bytes as one MB, so 1572864 bytes print as 1.50 MB, one line per
        // manager in list order.
        std::snprintf(line, sizeof line, "%.2f MB\n", static_cast<double>(st.totalBytes) / (1024.0 * 1024.0));
        text += line;
    }
    return text;
}

} // namespace game
