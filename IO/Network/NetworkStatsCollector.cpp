/*
 * Turns the traffic of one frame into totals and percentages. Stream managers add their bytes
 * during the frame; update() then sums the connections, derives the shares and empties the
 * counters for the next frame.
 */
#include "IO/Network/NetworkStatsCollector.h"

#include "IO/Network/NetServices.h"

#include <vector>

namespace net {

void NetworkStatsCollector::addStreamTraffic(int stream, float sent, float received)
{
    if (!validStream(stream))
        return;
    m_streamSent[stream] += sent;
    m_streamReceived[stream] += received;
}

void NetworkStatsCollector::update()
{
    m_sent = 0;
    m_received = 0;
    m_streamFigures[0] = 0;
    m_streamFigures[1] = 0;
    NetServices& services = netServices();
    if (services.players && services.gameServer) {
        std::vector<int> indices;
        services.players->getRemotePlayerIndices(indices);
        for (int index : indices) {
            float figures[4] = {0, 0, 0, 0};
            if (!services.gameServer->getConnectionFigures(index, figures))
                continue;
            m_sent += figures[0];
            m_received += figures[1];
            m_streamFigures[0] += figures[2];
            m_streamFigures[1] += figures[3];
        }
    }
    for (int i = 0; i < kStreamCount; ++i) {
        // Guards the division: without traffic the share keeps its last value. With 50 of 200
        // bytes sent, a stream's share is 25 per cent.
        if (m_sent > 0)
            m_sentShare[i] = m_streamSent[i] / m_sent * 100.0f;
        if (m_received > 0)
            m_receivedShare[i] = m_streamReceived[i] / m_received * 100.0f;
        m_streamSent[i] = 0;
        m_streamReceived[i] = 0;
    }
}

} // namespace net
