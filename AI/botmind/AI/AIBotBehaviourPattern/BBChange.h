#pragma once
// Changing vehicle or seat: the behaviour weighs what the bot controls now
// (its vehicle, the seat it sits in) against the other seats of its
// vehicle, the object the game already reports for its player, and the
// vehicles of its side within 75 m (immobile objects within 0.707 x 75 m),
// each by its seat value (scoreVehicle) and, for the nearby ones, by a
// distance factor; a driver's request for passengers (radio inbox kind 1)
// multiplies the value of its vehicle, an order to get out (kind 0) or a
// marked area older than 4 s near the bot makes the game seat win. With a
// better target the urgency is scale x best (scale x best / present x 10
// when the present seat is worth something), divided by up to 15 with the
// distance (10 m to 70 m). Its pattern is BBPChange (ChangePatterns.h).

#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"

#include <memory>
#include <vector>

namespace ai {

class BBPChange;

class BBChange final : public Behaviour {
public:
    static constexpr float kNearRadius = 75.0f;
    static constexpr float kPreferredValue = 10000.0f;
    static constexpr double kMarkAge = 4.0;
    static constexpr float kDriverWithPassengers = 250.0f;

    BBChange(int index, int evaluationLevel, BBPChange* pattern, UrgencyCurve* curve, BehaviourWeights modifiers,
             int slotCount);

    float evaluateUrgency(Bot& bot, bool full, float scale) override;
    bool isAllowedFor(ObjectInformation* record, Bot& bot) override;
    // The full pass with the given nearby units (the environment's 75 m
    // query gives them in play).
    float evaluateAmong(Bot& bot, const std::vector<int>& nearby, float scale);

    static bool isOverturned(const ObjectInformation& object);
    static float getSeatFactor(const ObjectInformation* vehicle, bool includeControlled);
    // The target lies d metres away: the urgency divided by clamp((d - 10)
    // / 60, 0, 1) x 14 + 1.
    static float applyDistanceDamping(float urgency, float d);
    bool isEnemyHeld(int handle, const Bot& bot) const;
    bool canChange(const Bot& bot) const;
    // A living human player (not a computer player) whose unhandled call
    // for passengers waits in the inbox sits in the vehicle or one of its
    // seats; never for a manned vehicle of another side.
    bool isRequestedVehicle(int handle, const Bot& bot) const;
    static bool isTargetOfRequest(int target, int requester, int side);
    void declineRequest(Bot& bot, int requester) const;
    bool isTakeOffPathClear(const ObjectInformation& plane, const Bot& bot) const;
    // The target is claimed by a player other than the bot's.
    static bool isClaimedByOther(int target, const Bot& bot);

private:
    BBPChange& changePattern() const;
    // The handles of the last nearby query (kept to reuse its storage).
    std::vector<int> m_nearby;
    float setNone(Bot& bot);
};

// "BBChange": BBPChange.
std::unique_ptr<BehaviourBuilder> makeChangeBuilder();

} // namespace ai
