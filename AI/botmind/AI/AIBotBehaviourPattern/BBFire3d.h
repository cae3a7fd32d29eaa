#pragma once
// The fire behaviour of vehicles: for a bot that drives or flies a vehicle
// it picks, among the targets it remembers and the manned enemies around
// it, the one that scores best together with the weapon to use, and hands
// both to its pattern (VehicleFirePatterns.h: "Fire3d" for planes and
// ground vehicles, "HeliFire3d" for helicopters). A target scores by the
// crew it carries, how well the bot's weapons hurt it, how far and where
// it is, how it moves and how long ago it was seen; the urgency is the
// first predefined curve of twice the best score, times the scale of the
// decision pass. The bot keeps its target and weapon unless a target
// scores 1.2 times as much or wants another weapon.
//
// A vehicle whose aim and drive share an input (a plane flown by its
// stick) only fights while airborne.

#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "Core/Math/Vector.h"

#include <memory>
#include <vector>

namespace ai {

class AIStrategicObject;
class ArmamentInformation;
class BehaviourPatternWithArrays;
class MobileInformation;
class ObjectInformation;
class UnitInformation;
class WeaponInformation;

class BBFire3d final : public Behaviour {
public:
    static constexpr float kKeepFactor = 1.2f;
    static constexpr float kObjectiveFactor = 0.75f;
    static constexpr float kSightFade = 0.05f;
    static constexpr double kRecencySpan = 30.0;
    static constexpr float kLowFlight = 5.0f;
    static constexpr float kFastAircraft = 15.0f;
    static constexpr float kChaseSpeedMargin = 5.0f;
    static constexpr float kCrewDiscount = 0.01f;

    // The armament slots a vehicle has.
    static constexpr int kWeaponSlots = 8;
    // The combat types of the strength tables.
    static constexpr int kCombatTypes = 8;

    // What the scoring reads of the bot's own vehicle, gathered once per
    // pass (none of it changes between the targets of a pass); the counter
    // counts the occupants outside the weight table's id list across the
    // targets of one pass.
    struct ScoreContext {
        math::Vec3 position;
        math::Vec3 forward;
        math::Vec3 velocity;
        const ObjectInformation* own = nullptr;
        ArmamentInformation* armament = nullptr;
        const MobileInformation* mobile = nullptr;
        const UnitInformation* unit = nullptr;
        int side = 0;
        int ownType = 0;
        float maxSpeed = 0.0f;
        bool ownAir = false;
        bool antiAircraft = false;
        float objectiveFactor = 1.0f;
        const AIStrategicObject* objective = nullptr;
        int counter = 0;
        double now = 0.0;
        // The weapons by slot (null for an empty slot), whether each has
        // ammunition, and the farthest reach of them all.
        const WeaponInformation* weapons[kWeaponSlots] = {};
        bool loaded[kWeaponSlots] = {};
        int weaponCount = 0;
        float reach = 0.0f;
        // For each combat type, the strength of the first strongest loaded
        // weapon (0 without one) and its slot (-1 without), found the first
        // time a target of the type needs it (its bit in strongestRead).
        float strongest[kCombatTypes] = {};
        int strongestWeapon[kCombatTypes] = {-1, -1, -1, -1, -1, -1, -1, -1};
        unsigned strongestRead = 0;
        // What the crew scoring reads of the bot (for the behaviour scoring
        // with the context) and the settings, read for the first target
        // that reaches it (crewRead).
        bool crewRead = false;
        bool listed = false;
        const std::vector<int>* ids = nullptr;
        float outsideListFactor = 1.0f;
        float crewThreshold = 0.0f;
        const float* typeWeights = nullptr;
    };

    // Takes the pattern (made with the index).
    BBFire3d(int index, int evaluationLevel, BehaviourPatternWithArrays* pattern, UrgencyCurve* curve,
             BehaviourWeights modifiers, int slotCount);

    float evaluateUrgency(Bot& bot, bool full, float scale) override;
    bool isAllowedFor(ObjectInformation*, Bot&) override { return true; }

    // The score of the target (0 when it is no target for the bot) and, in
    // weapon, the armament index of the weapon to fight it with. target is
    // the record of handle.
    float scoreTarget(int handle, const ObjectInformation& target, double lostTime, Bot& bot, ScoreContext& context,
                      int& weapon) const;
    // The armament index chosen for the bot's target; -1 for none.
    int getWeaponChoice(const Bot& bot) const;
    // The context of a pass for the bot in its own vehicle; false without
    // an own object.
    static bool makeContext(Bot& bot, ScoreContext& context);

private:
    // The bot's slot in the weapon choices (grown to hold it); -1 outside.
    int choiceSlot(const Bot& bot);
    // No target: the pattern inactive, urgency 0, target -1.
    float disengage(Bot& bot);
    // An enemy aircraft whose pilot has picked this bot as its own target.
    bool isHuntedBy(const Bot& bot, const ObjectInformation& target) const;

    std::vector<int> m_weaponChoice;
};

// "BBFire3d": BBPFire3d, BBPHeliFire3d.
std::unique_ptr<BehaviourBuilder> makeFire3dBuilder();

} // namespace ai
