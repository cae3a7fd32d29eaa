#pragma once
// Sums the traffic of every remote player's connection each frame and
// splits it by stream manager (player input, events, ghosts).

namespace net {

class NetworkStatsCollector {
public:
    static constexpr int kStreamCount = 3;

    NetworkStatsCollector() = default;
    virtual ~NetworkStatsCollector() = default;

    // Called by the game server each frame.
    virtual void update();
    // A stream manager's bytes of this frame (stream 0 player input, 1
    // events, 2 ghosts).
    void addStreamTraffic(int stream, float sent, float received);

    float getSent() const { return m_sent; }
    float getReceived() const { return m_received; }
    // The two per-stream figures of the connections, summed.
    float getStreamFigure(int i) const { return i == 0 ? m_streamFigures[0] : m_streamFigures[1]; }
    // Share of the sent and received traffic in per cent.
    float getSentShare(int stream) const { return validStream(stream) ? m_sentShare[stream] : 0; }
    float getReceivedShare(int stream) const { return validStream(stream) ? m_receivedShare[stream] : 0; }

private:
    static bool validStream(int stream) { return stream >= 0 && stream < kStreamCount; }

    float m_sent = 0;
    float m_received = 0;
    float m_streamFigures[2] = {0, 0};
    float m_streamSent[kStreamCount] = {0, 0, 0};
    float m_streamReceived[kStreamCount] = {0, 0, 0};
    float m_sentShare[kStreamCount] = {0, 0, 0};
    float m_receivedShare[kStreamCount] = {0, 0, 0};
};

} // namespace net
