#pragma once
// The voice chat state of players between the clients and the game server:
// whether a player's voice is on, which players a player has muted, and the
// voice session value the server gives each player. A client playing a
// demo back ignores them.

#include "Game/Common/NetworkEvent.h"

namespace game {

class VoipOnOffEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 35;

    VoipOnOffEvent() = default;
    VoipOnOffEvent(int playerIndex, bool on) : m_playerIndex(playerIndex & 0xFF), m_on(on) {}

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getPlayerIndex() const { return m_playerIndex; }
    bool isOn() const { return m_on; }

private:
    ~VoipOnOffEvent() override = default;

    int m_playerIndex = 0;
    bool m_on = false;
};

class VoipPlayerMuteEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 38;
    static constexpr int kNoticeId = 64;

    VoipPlayerMuteEvent() = default;
    VoipPlayerMuteEvent(bool muted, int mutedPlayer, int requestingPlayer)
        : m_muted(muted), m_mutedPlayer(mutedPlayer & 0xFF), m_requestingPlayer(requestingPlayer & 0xFF)
    {
    }

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    bool isMuted() const { return m_muted; }
    int getMutedPlayer() const { return m_mutedPlayer; }
    int getRequestingPlayer() const { return m_requestingPlayer; }

private:
    ~VoipPlayerMuteEvent() override = default;

    bool m_muted = false;
    int m_mutedPlayer = 0;
    int m_requestingPlayer = 0;
};

class VoipSessionEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 54;

    VoipSessionEvent() = default;
    explicit VoipSessionEvent(int session) : m_session(session & 0xFFFF) {}

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getSession() const { return m_session; }

private:
    ~VoipSessionEvent() override = default;

    int m_session = 0;
};

} // namespace game
