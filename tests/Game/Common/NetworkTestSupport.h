#pragma once
// What the network stream tests share: a small event kind that records
// where it was executed and delivered, a stand-in player, and a pair of
// connections joined by a seeded lossy link that drops, repeats and
// reorders packets.

#include "Game/Common/Connection.h"
#include "Game/Common/IPlayer.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/Common/PlayerInputHistory.h"

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace nettest {

// Carries a 32-bit value and a number of padding bits.
class ValueEvent final : public game::NetworkEvent {
public:
    // An id no game event uses, among the game's (7-bit type ids).
    static constexpr int kTypeId = 70;

    ValueEvent() = default;
    ValueEvent(std::uint32_t value, std::uint32_t padding = 0) : m_value(value), m_padding(padding) {}

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool executeFrom(int playerId) override;
    void onDelivered(int& connectionId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    std::uint32_t value() const { return m_value; }

private:
    std::uint32_t m_value = 0;
    std::uint32_t m_padding = 0;
};

struct EventLog {
    std::vector<std::uint32_t> executed;
    std::vector<int> executedFrom; // the player id, -1 for execute
    std::vector<std::uint32_t> delivered;
    void clear() { *this = EventLog(); }
};
EventLog& eventLog();

// Registers the event kinds of the network layer and ValueEvent.
void registerTestEvents();

class TestPlayer final : public game::IPlayer {
public:
    bool isRemote() override { return remote; }
    game::PlayerInputHistory* getInputHistory() override { return &history; }
    void setViewDelay(int ms) override { viewDelay = ms; }
    void setPing(int ms) override { ping = ms; }
    float getLatencyCompensation() override { return 0.0f; }
    int getIndex() override { return index; }
    int getTeam() override { return team; }
    bool isAlive() override { return alive; }
    bool isCommander() override { return commander; }
    bool isInCommanderView() override { return false; }
    world::IObject* getVehicle() override { return vehicle; }
    world::IObject* getDefaultVehicle() override { return defaultVehicle; }
    bool getCameraTransform(math::Mat4& transform) override;
    float getFieldOfView() override { return fieldOfView; }
    bool writeControlState(net::BitStream& stream, world::IObject* object) override;
    bool readControlState(net::BitStream& stream, world::IObject* object) override;

    bool remote = true;
    int index = 0;
    int team = 1;
    bool alive = true;
    bool commander = false;
    world::IObject* vehicle = nullptr;
    world::IObject* defaultVehicle = nullptr;
    // The camera sits where the view is; null: no camera.
    const math::Mat4* camera = nullptr;
    float fieldOfView = 0.0f;
    // The player part of the control update: a 7-bit value.
    std::uint32_t controlValue = 0;
    std::uint32_t controlValueRead = 0;
    game::PlayerInputHistory history;
    int viewDelay = -1;
    int ping = -1;
};

// Packets between two connections: each written packet is dropped, sent
// twice, or held back a few steps by a seeded schedule; delivery reports
// follow what arrived.
class LossyLink {
public:
    struct Schedule {
        double loss = 0.0;
        double duplicate = 0.0;
        double reorder = 0.0;
    };

    LossyLink(game::Connection& a, game::Connection& b, Schedule schedule, unsigned seed);
    // Each end writes a packet, the link carries them, each end reads what
    // arrived and hears the fate of its packets. False when a read or write
    // failed.
    bool step();

    int packetsSent() const { return m_sent; }

private:
    struct InFlight {
        std::vector<std::uint8_t> bytes;
        std::uint32_t bits = 0;
        int due = 0;
        int sequence = 0;
    };
    struct Direction {
        game::Connection* from;
        game::Connection* to;
        std::deque<InFlight> queue;
        int nextSequence = 0;
        int highestReceived = -1; // the receiver drops stale packets, as the transport does
        std::vector<int> fates;   // per sent data packet: -1 unknown, 0 lost, 1 arrived
        int reported = 0;
    };

    bool send(Direction& d);
    bool receive(Direction& d);
    bool report(Direction& d);

    Direction m_ab;
    Direction m_ba;
    Schedule m_schedule;
    std::mt19937 m_random;
    int m_step = 0;
    int m_sent = 0;
};

} // namespace nettest
