#pragma once
// The bots' side of the team radio: it hands every radio message of the
// game to the bots that should hear it, broadcasts the bots' messages
// through the game radio (one "enemy spotted ahead" of kind 2 per side in
// twenty seconds), and reports spotted enemies near strategic objects to
// the game at most once a minute per object. One handler is the library's:
// the AI object makes it at its start unless limited.

#include "AI/Main/RadioWorld.h"

#include <cstdint>
#include <vector>

namespace ai {

class Bot;
class IAIObject;

struct RadioBroadcast {
    int kind = 22;
    int speaker = -1;
    int subject = -1;
    int messageInt = 0;
    int side = 0;
    std::uint8_t flag = 0;
};

class TeamRadioHandler {
public:
    static constexpr double kNever = -1000.0;
    static constexpr double kKind2Interval = 20.0;
    static constexpr double kSpotInterval = 60.0;
    static constexpr float kVehicleSpotRangeSquared = 10000.0f;
    static constexpr float kSpotRangeSquared = 900.0f;
    static constexpr int kNoReport = 8;
    static constexpr int kBroadcastConstant = 3;

    // The first handler made is the library's (getInstance) until destroyed.
    explicit TeamRadioHandler(RadioWorld& world);
    ~TeamRadioHandler();
    TeamRadioHandler(const TeamRadioHandler&) = delete;
    TeamRadioHandler& operator=(const TeamRadioHandler&) = delete;

    static TeamRadioHandler* getInstance();

    // Both sides' times to "never"; one spot entry per strategic object.
    void reset();
    // A radio message of the game for one bot. A kind outside 0 to 21 or
    // one the game does not know is dropped; so is a sender that is the
    // bot's own player or no player at all.
    void deliver(int kind, std::int32_t value, int senderPlayer, Bot& bot, bool muted);
    // A bot's message to its side.
    void broadcast(const RadioBroadcast& message);
    void reportSpotted(int reporterPlayer, int targetHandle, int side);
    // How well the side knows the object now: its record for the side
    // (made when missing) and that record's certainty at the game time; 0
    // when the side has no record of it.
    float lastSeenAt(IAIObject* object, int side);

    double getKind2Time(int side) const;
    std::size_t getSpotTableSize() const { return m_spotTables[0].size(); }
    RadioWorld& getWorld() const { return m_world; }

private:
    struct SpotEntry {
        int reportKind = kNoReport;
        double reportTime = kNever;
    };

    RadioWorld& m_world;
    double m_kind2Time[2] = {kNever, kNever};
    std::vector<SpotEntry> m_spotTables[2];
    double m_vehicleSpotTime = kNever;
};

} // namespace ai
