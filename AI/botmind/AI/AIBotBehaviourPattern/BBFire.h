#pragma once
// The infantry fire behaviour: every full evaluation it scores each enemy
// the bot's sensing agent holds, keeps its current target unless another
// scores clearly more, picks the weapon of the bot's armament that suits
// the target and hands both to its fire pattern. Its urgency is 50 while it
// has a target and 0 otherwise (the scale is not applied).
//
// The builders "BBFire" and "BBFireInfantery" both make it around a
// BBPFireInfantery pattern; BBFireInfantery adds nothing of its own.

#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "AI/AIBotBehaviourPattern/FireQueries.h"
#include "Core/Math/Vector.h"

#include <memory>
#include <vector>

namespace ai {

class FirePattern;
class ObjectInformation;
class WeaponInformation;

class BBFire : public Behaviour {
public:
    static constexpr float kEngagedUrgency = 50.0f;
    static constexpr float kKeepBand = 1.2f;
    static constexpr float kKindThreeKeepBand = 10.0f;

    // Takes the pattern (made with the index).
    BBFire(int index, int evaluationLevel, FirePattern* pattern, UrgencyCurve* curve, BehaviourWeights modifiers,
           int slotCount);

    float evaluateUrgency(Bot& bot, bool full, float scale) override;
    bool isAllowedFor(ObjectInformation* record, Bot& bot) override;
    void resetFor(Bot& bot) override;

    // Selects the object on the bot and hands the pattern the position.
    void activateForPosition(int objectHandle, const math::Vec3* position, Bot& bot, int weaponIndex);
    // Selects the slot's target on the bot and hands it to the pattern.
    void activateForTarget(Bot& bot, int weaponIndex, int valueA, int valueB);

    // The armament index of the best weapon against the target at the
    // distance, or -1. Clears the bot's close-range fire flag and sets it
    // again when a weapon earns the explosive bonus.
    int chooseWeapon(Bot& bot, int targetHandle, float distance);
    // The strength factor of an EMP weapon against the object: 3 minus the
    // EMP count of the object its player controls; 0 without that player or
    // object.
    static float empFactor(const ObjectInformation& object);

    // The slot's weapon choice; -1 for none or outside the slots.
    int getWeaponChoice(const Bot& bot) const;

private:
    // Pattern deactivated, urgency 0, replan flag set.
    float kill(Bot& bot);
    void setWeaponChoice(const Bot& bot, int index);

    FirePattern* m_firePattern;
    std::vector<int> m_weaponChoice;
    // What the scoring reads of each weapon, once per evaluation (kept to
    // reuse its storage). The strength against a type is read when a target
    // of that type first needs it.
    struct ArmedWeapon {
        bool usable = false;
        bool emp = false;
        bool active = false;
        int type = -1;
        float maxRange = 0.0f;
        const WeaponInformation* weapon = nullptr;
        unsigned strengthsRead = 0;
        float strength[fire::kStrengthTypes] = {};
        float strengthAgainst(int targetType);
    };
    std::vector<ArmedWeapon> m_arms;
    // The weapon choice's copy of the armament's handles (kept to reuse its
    // storage).
    std::vector<int> m_choiceHandles;
};

class BBFireInfantery final : public BBFire {
public:
    using BBFire::BBFire;
};

// "BBFire" and "BBFireInfantery": BBPFireInfantery.
std::unique_ptr<BehaviourBuilder> makeFireBuilder();
std::unique_ptr<BehaviourBuilder> makeFireInfanteryBuilder();

} // namespace ai
