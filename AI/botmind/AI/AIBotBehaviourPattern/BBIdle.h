#pragma once
// The idle behaviour: what a bot does when nothing else is urgent, and the
// behaviour every bot starts with. Its urgency never falls to 0 (the scale,
// or 0.5 for an auto-controlled unit), so a bot always has a behaviour to
// choose. A damaged vehicle standing still whose bot asked for repair or
// supply waits for it at 60 times the scale, drops the request after 3 s,
// and says so on the radio once it has been mended; a bot in a vehicle
// answers its passengers' call-outs. Its patterns (IdlePatterns.h) stand
// the bot by. Its builder accepts the three idle pattern names.
//
// Not built here: the passenger logic that makes a driver wait for
// comrades who radio for a ride (radio kind 2): no comrade is ever chosen,
// so the patterns never acknowledge one.

#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ai {

class BBPIdle;

class BBIdle final : public Behaviour {
public:
    static constexpr float kAutoControllerUrgency = 0.5f;
    static constexpr float kServiceUrgency = 60.0f;
    static constexpr double kRequestKeptFor = 3.0;
    static constexpr float kDamagedBelow = 0.9f;
    static constexpr float kMendedBy = 0.25f;
    static constexpr float kRiderUrgency = 30.0f;
    static constexpr float kFacingRiderUrgency = 70.0f;
    static constexpr float kHumanRideReach = 50.0f;
    static constexpr float kBotRideReach = 40.0f;
    static constexpr float kFacingCosine = 0.85f;
    static constexpr double kRideWait = 10.0;

    // Takes the pattern (made with the index).
    BBIdle(int index, int evaluationLevel, BBPIdle* pattern, UrgencyCurve* curve, BehaviourWeights modifiers,
           int slotCount);

    float evaluateUrgency(Bot& bot, bool full, float scale) override;
    // Also forgets the wait; urgency 1.0 and the replan flag clear.
    void resetFor(Bot& bot) override;
    bool isAllowedFor(ObjectInformation* record, Bot& bot) override;

    // The bot's wait: its start (0 when not waiting), whether it must be
    // stamped anew, and the health share when it began (0 outside the
    // slots).
    double getWaitStart(const Bot& bot) const;
    bool isWaitRestarted(const Bot& bot) const;
    float getHealthAtWait(const Bot& bot) const;

private:
    // The bot's slot in the wait arrays (grown to hold it); -1 outside.
    int waitSlot(const Bot& bot);
    // The passenger logic over the requests for a ride (radio kind 2): the
    // comrade chosen (-1 for none); may set the urgency and the keep flag.
    int answerRideRequests(Bot& bot, int slot, const ObjectInformation& own, const ObjectInformation& vehicle,
                           bool moving, float& urgency, bool& kept);
    // Answers the passengers' call-outs (radio kind 11) from inside the
    // bot's vehicle, unless a human comrade was chosen.
    void answerCallOuts(Bot& bot, int slot, bool waiting, int comrade);

    std::vector<double> m_waitStart;
    std::vector<std::uint8_t> m_waitRestarted;
    std::vector<float> m_healthAtWait;
};

// "BBIdle": BBPIdle2d, BBPIdle3d, BBPIdleInfantery.
std::unique_ptr<BehaviourBuilder> makeIdleBuilder();

} // namespace ai
