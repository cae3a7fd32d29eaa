#pragma once
// Fleeing: a soldier bot that is badly hurt (health share below 0.3),
// carries a well-filled camouflage item (weapon type 6, more than 0.7 of
// its capacity) and is under threat (a threat to its vehicle above 10)
// runs away from the enemies it sees while it uses the camouflage item.
// BBFlee sums the threat direction over the visible targets of its target
// memory, each weighed by its strength against the bot's kind of object,
// three times for one a human controls and twice for a bot that has
// selected this bot's vehicle; its pattern BBPFlee ("Flee") selects the
// camouflage weapon, runs to a point about 50 m away from the threats and
// fires the camouflage weapon for at most 4 s, then switches back to the
// weapon at Armament index 2. Its builder "BBFlee" accepts "BBPFlee".

#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "AI/AIBotBehaviourPattern/PlanVariable.h"
#include "Core/Math/Vector.h"

#include <memory>
#include <vector>

namespace ai {

class BBPFlee final : public BehaviourPatternWithValue {
public:
    static constexpr float kFleeDistance = 50.0f;
    static constexpr float kScatter = 20.0f;
    static constexpr int kTries = 10;
    static constexpr float kRunSpeed = 100.0f;
    static constexpr float kArrival = 0.5f;
    static constexpr double kFiringTime = 4.0;

    BBPFlee(int tag, int slotCount);
    ~BBPFlee() override;

    // Stores the direction in the bot's slot and activates the pattern.
    void setThreatDirection(const math::Vec3& direction, Bot& bot);
    math::Vec3 getThreatDirection(const Bot& bot) const;
    // A point about 50 m from the object along the direction, scattered by
    // up to 20 m in x and z, that the object's map accepts (its height
    // raised onto the mesh); up to 10 tries. False without a Mobile or
    // Unit part, or when every try was refused.
    static bool findFleePoint(const ObjectInformation& object, const math::Vec3& direction, math::Vec3& point);
    BAPStatement* buildPlan(Bot& bot) override;
    std::string getName() const override { return "Flee"; }

protected:
    void growArrays(std::size_t count) override;

private:
    // The values a plan's magazine condition reads, kept per bot slot for
    // as long as the plan built with them.
    struct Holders {
        WeaponVariable weapon;
        IntVariable count;
    };

    std::vector<math::Vec3> m_directions;
    std::vector<std::unique_ptr<Holders>> m_holders;
};

class BBFlee final : public Behaviour {
public:
    static constexpr float kUrgency = 100.0f;
    static constexpr float kHealthBelow = 0.3f;
    static constexpr float kCamouflageAbove = 0.7f;
    static constexpr float kThreatAbove = 10.0f;
    static constexpr float kHumanWeight = 3.0f;
    static constexpr float kSelectingBotWeight = 2.0f;

    BBFlee(int index, int evaluationLevel, BBPFlee* pattern, UrgencyCurve* curve, BehaviourWeights modifiers,
           int slotCount);

    // The scale is not used.
    float evaluateUrgency(Bot& bot, bool full, float scale) override;
    // A soldier that is not an auto-controlled unit.
    bool isAllowedFor(ObjectInformation* record, Bot& bot) override;

    // The clip ammunition over the capacity of the first camouflage weapon
    // (type 6) of the object's Armament; 0 without one, with a capacity of
    // 0, or when the share is not a finite number.
    static float getCamouflageAmmoShare(const ObjectInformation& object);
    // The weighted unit direction from the bot's object towards the visible
    // enemies of its target memory; zero when none counts.
    static math::Vec3 sumThreatDirection(const Bot& bot, const ObjectInformation& own);
};

// "BBFlee": BBPFlee.
std::unique_ptr<BehaviourBuilder> makeFleeBuilder();

} // namespace ai
