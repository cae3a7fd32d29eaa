#pragma once
// The server-to-client events of a player's progression and of the round:
// a player's new rank, a player's unlock values, a kick or ban notice and
// the round phase with its end tick. None of them acts on the game server
// when a client sends it.

#include "Game/Common/NetworkEvent.h"
#include "Scene/Object/IPlayer.h"


namespace game {

class RankEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 26;
    // Ranks -1 to 99 travel as rank + 1, bounded by 100.
    static constexpr int kMaxRank = 99;

    RankEvent() = default;
    // On a game server with a local player the event also executes at once.
    RankEvent(int kind, int rank, int score, int playerIndex);

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getKind() const { return m_kind; }
    int getRank() const { return m_rank; }
    int getScore() const { return m_score; }
    int getPlayerIndex() const { return m_playerIndex; }

private:
    ~RankEvent() override = default;

    int m_kind = 0;
    int m_rank = -1;
    int m_score = 0;
    int m_playerIndex = 0;
};

class UnlockEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 42;

    UnlockEvent() = default;
    // Kind 1: the player's unlock values; 2: after a field unlock.
    // Copies the first seven records of each list.
    UnlockEvent(int kind, int playerIndex, const world::PlayerUnlockTables& tables);

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getKind() const { return m_kind; }
    int getPlayerIndex() const { return m_playerIndex; }
    // Each value as its low 8 bits, as it travels.
    const world::PlayerUnlockTables& getTables() const { return m_tables; }

private:
    ~UnlockEvent() override = default;

    int m_kind = 0;
    int m_playerIndex = 0;
    world::PlayerUnlockTables m_tables;
};

class KickBanEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 55;
    // The HUD notice of a kick or ban.
    static constexpr int kNoticeId = 77;

    KickBanEvent() = default;
    // On the game server the notice is also posted at once when the player
    // exists.
    KickBanEvent(int playerIndex, bool ban, int value);

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getPlayerIndex() const { return m_playerIndex; }
    bool isBan() const { return m_ban; }
    int getValue() const { return m_value; }

private:
    ~KickBanEvent() override = default;

    int m_playerIndex = 0;
    bool m_ban = false;
    int m_value = 0;
};

class BeginRoundEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 56;
    static constexpr int kNoticeId = 81;

    BeginRoundEvent() = default;
    // playersNeeded -1: unchanged. With executeNow and a local player the
    // event also executes at once.
    BeginRoundEvent(int roundPhase, int phaseEndTick, bool executeNow, int playersNeeded);

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getRoundPhase() const { return m_roundPhase; }
    int getPhaseEndTick() const { return m_phaseEndTick; }
    int getPlayersNeeded() const { return m_playersNeeded; }

private:
    ~BeginRoundEvent() override = default;

    int m_roundPhase = 0;
    int m_phaseEndTick = 0;
    int m_playersNeeded = -1;
};

// The maker the game server's round code uses (g_makeBeginRoundEvent).
NetworkEvent* makeBeginRoundEvent(int roundPhase, int phaseEndTick, bool executeNow, int playersNeeded);

} // namespace game
