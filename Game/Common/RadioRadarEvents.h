#pragma once
// The network events of radio messages, squad radar marks and the UAV
// warning: a radio message travels from a client to the server's radio
// queue and from there to its receivers; radar marks spread from a player to
// its squad; the UAV warning switches a client's warning sound.

#include "Game/Common/NetworkEvent.h"

#include <vector>

namespace game {

struct RadioMessage;

class RadioMessageEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 20;
    // Target channels run from 0 to 19.
    static constexpr int kMaxChannel = 19;

    RadioMessageEvent() = default;
    explicit RadioMessageEvent(const RadioMessage& message);

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int messageId = 0;
    int sender = 0;
    int team = 0;
    int value = 0;
    int channel = 0;
    int kind = 0;

private:
    ~RadioMessageEvent() override = default;
};

// A radar report: kind, the reporting player, the radar level and the
// players marked.
struct SquadRadarRecord {
    int kind = 0;
    int playerIndex = 0;
    int radarLevel = 0;
    std::vector<int> marked;
};

class SquadRadarEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 65;
    static constexpr int kMaxKind = 2;
    static constexpr int kMaxMarks = 64;
    static constexpr int kMaxLevel = 60;
    // Levels up to this mark nothing on a client.
    static constexpr int kMinMarkingLevel = 5;

    SquadRadarEvent() = default;
    explicit SquadRadarEvent(const SquadRadarRecord& record) : m_record(record) {}

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    const SquadRadarRecord& record() const { return m_record; }

private:
    ~SquadRadarEvent() override = default;

    SquadRadarRecord m_record;
};

class UAVWarningEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 61;

    UAVWarningEvent() = default;
    explicit UAVWarningEvent(bool on) : warningOn(on) {}

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    // The process-wide warning state of this client.
    static bool isWarningOn();
    // Back to off without touching the sound (a new game).
    static void resetWarning();

    bool warningOn = false;

private:
    ~UAVWarningEvent() override = default;
};

} // namespace game
