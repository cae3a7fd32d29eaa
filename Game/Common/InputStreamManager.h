#pragma once
// The first stream of every connection: a client repeats its newest three
// input records in every packet; the server appends each record it has not
// seen to the player's input history and takes the view delay the client
// reports.

#include "Game/Common/IStreamManager.h"
#include "Game/Common/PlayerInput.h"

namespace game {

class IPlayer;

class InputStreamManager final : public StreamManagerBase {
public:
    static constexpr int kSendHistory = 3;
    static constexpr int kReceiveBuffer = 6;
    static constexpr int kRecordBits = 140;
    static constexpr int kHeaderBits = 14;
    // The largest part a packet can carry: the header, the first record's
    // sequence and three records.
    static constexpr int kMaxPartBits = kHeaderBits + 32 + kSendHistory * kRecordBits;

    InputStreamManager() = default;

    bool readPacket(net::BitStream* stream) override;
    void packetDelivered(SentPacketRecord*, bool) override {}
    int writePacket(net::BitStream* stream, SentPacketRecord* record, int bitBudget) override;

    // Keeps the newest three records, oldest first.
    void addInput(const PackedPlayerInput& input);
    void setPlayer(IPlayer* player) { m_player = player; }
    IPlayer* getPlayer() const { return m_player; }
    void setViewDelay(int ms) { m_viewDelay = ms; }
    int getViewDelay() const { return m_viewDelay; }
    int getLastAppliedSequence() const { return m_lastAppliedSequence; }
    int getSendHistoryCount() const { return m_sendHistoryCount; }

private:
    ~InputStreamManager() override = default;

    PackedPlayerInput m_sendHistory[kSendHistory];
    int m_sendHistoryCount = 0;
    int m_lastAppliedSequence = -1;
    int m_viewDelay = 0;
    IPlayer* m_player = nullptr;
    PackedPlayerInput m_receiveBuffer[kReceiveBuffer];
};

} // namespace game
