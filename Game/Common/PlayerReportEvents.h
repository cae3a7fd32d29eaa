#pragma once
// Events that report what happens to players during a round: who killed
// whom and how the victim was hit, a medal, a field unlock, a vote, the end
// of the round and a player joining as a spectator.

#include "Game/Common/NetworkEvent.h"

#include "Core/Math/Vector.h"

#include <cstdint>

namespace game {

// What the game logic records when a player dies, as the kill report
// carries it.
struct KillRecord {
    int killerIndex = 0;
    int victimIndex = 0;
    bool hasKiller = false;
    int killValue = 0;
    std::uint32_t weaponTemplateValue = 0;
    std::uint32_t killerObjectTemplateValue = 0;
    int hitPart = 0;
    math::Vec3 hitPosition;
    float hitAmount = 1.0f;
};

class KilledByEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 21;
    // The game-logic event that presents the kill.
    static constexpr int kKilledByEventId = 3;
    // Hit positions go out with this precision.
    static constexpr float kPositionPrecision = 1000.0f;

    KilledByEvent() = default;
    explicit KilledByEvent(const KillRecord& record) : m_record(record) {}

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    const KillRecord& getRecord() const { return m_record; }

private:
    ~KilledByEvent() override = default;

    KillRecord m_record;
};

class MedalEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 41;
    static constexpr int kNoticeId = 39;

    MedalEvent() = default;
    // On a game server with a local player the event also executes at once.
    MedalEvent(int medalId, int playerIndex, int firstValue, int secondValue);

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getMedalId() const { return m_medalId; }
    int getPlayerIndex() const { return m_playerIndex; }
    int getFirstValue() const { return m_firstValue; }
    int getSecondValue() const { return m_secondValue; }

private:
    ~MedalEvent() override = default;

    int m_medalId = 0;
    int m_playerIndex = 0;
    int m_firstValue = 0;  // 4 bits
    int m_secondValue = 0; // 12 bits
};

class FieldUnlockEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 44;

    FieldUnlockEvent() = default;
    // Kind 0 to 2; branch and type travel with kind 1 only.
    FieldUnlockEvent(int kind, int playerIndex, int unlockValue, int branch, int type);

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getKind() const { return m_kind; }
    int getPlayerIndex() const { return m_playerIndex; }
    int getUnlockValue() const { return m_unlockValue; }
    int getBranch() const { return m_branch; }
    int getType() const { return m_type; }

private:
    ~FieldUnlockEvent() override = default;

    int m_kind = 0;
    int m_playerIndex = 0;
    int m_unlockValue = 0;
    int m_branch = 0;
    int m_type = 0;
};

class VoteEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 39;
    // The target byte of a vote that names no player.
    static constexpr int kNoTarget = 254;

    VoteEvent() = default;
    // values: the first to sixth byte values and the 32-bit seventh.
    VoteEvent(int voter, int target, const int (&values)[6], std::uint32_t seventh);
    // A vote as the vote manager tells it: the target byte carries the
    // subject, the voter byte the voter or addressee (kNoTarget: none), the
    // values type, kind, choice, yes count, no count and needed, the seventh
    // the time in seconds as a 32-bit float.
    static VoteEvent* make(int type, int kind, int subject, int voter, int choice, int yes, int no, int needed,
                           float seconds);
    // What a client may ask: type 0 with kind 8 (choice 0 or 1) or 9, or a
    // vote type 1 to 3 with kind 0 (start) or 4 (a ballot, choice 0 yes or 1
    // no). Anything else would reach past the vote tables.
    static bool isClientRequest(int type, int kind, int choice);

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    // The vote type, kind and choice are the first, second and third
    // values.
    int getVoteType() const { return m_values[0]; }
    int getVoteKind() const { return m_values[1]; }
    int getChoice() const { return m_values[2]; }
    int getValue(int i) const { return m_values[i]; }
    std::uint32_t getSeventhValue() const { return m_seventh; }
    // The vote's subject (the target byte) and its time field.
    int getSubject() const { return m_target; }
    float getSeconds() const;
    int getVoter() const { return m_voter; }
    void setVoter(int voter) { m_voter = voter; }
    int getTarget() const { return m_target; }
    void setTarget(int target) { m_target = target; }

private:
    ~VoteEvent() override = default;

    int m_voter = 0;
    int m_target = kNoTarget;
    int m_values[6] = {};
    std::uint32_t m_seventh = 0;
};

class EndOfRoundEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 48;

    EndOfRoundEvent() = default;
    // On a game server with a local player the event also executes at once.
    EndOfRoundEvent(int roundsLeft, int winner, int victoryType);

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getRoundsLeft() const { return m_roundsLeft; }
    int getWinner() const { return m_winner; }
    int getVictoryType() const { return m_victoryType; }

private:
    ~EndOfRoundEvent() override = default;

    int m_roundsLeft = 0;
    int m_winner = 0;
    int m_victoryType = 0;
};


class JoinAsSpectatorEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 71;
    static constexpr int kNoticeId = 90;
    // The kind that switches the spectator flag; other kinds are camera
    // modes.
    static constexpr int kSpectatorKind = 8;

    JoinAsSpectatorEvent() = default;
    JoinAsSpectatorEvent(int playerIndex, bool spectator, bool flag, int kind);

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getPlayerIndex() const { return m_playerIndex; }
    bool isSpectator() const { return m_spectator; }
    bool getFlag() const { return m_flag; }
    int getKind() const { return m_kind; }

private:
    ~JoinAsSpectatorEvent() override = default;

    int m_playerIndex = 0;
    bool m_spectator = false;
    bool m_flag = false;
    int m_kind = 0;
};

} // namespace game
