#pragma once
// The patterns that move a bot between vehicles and seats.
//
//   BBPChange ("Change"): on foot the bot walks (along a path when the
//     target moves on one, else to the approach point) until it stands
//     within reach of the target and presses use until it sits in it,
//     calling the driver of a manned vehicle; in a vehicle it switches to
//     another seat of the same vehicle with the seat's select key, or
//     drives or flies up to the target and gets in.
//   BBPChangeLandingCraft ("ChangeLandingCraft"): a passenger of a
//     transport switches seats (select key) or gets out (use).
//
// Per bot slot BBPChange keeps the target, the approach point and whether
// the target is a seat of the bot's own vehicle or was chosen because its
// driver asked for passengers; BBPChangeLandingCraft the target and
// whether it is a seat switch. Their behaviours hand these over. A running
// plan for the same target stays.

#include "AI/AIBotBehaviourPattern/BehaviourPattern.h"

#include <string>
#include <vector>

namespace ai {

class ObjectInformation;

class BBPChange final : public BehaviourPatternWithValue {
public:
    BBPChange(int tag, int slotCount);

    BAPStatement* buildPlan(Bot& bot) override;
    std::string getName() const override { return "Change"; }

    void setTarget(int handle, const math::Vec3& position, bool sameVehicle, bool requested, Bot& bot);
    void setSeatTarget(int handle, bool sameVehicle, bool requested, Bot& bot);
    void setRequestFlag(bool requested, Bot& bot);

    int getTargetHandle(const Bot& bot) const;
    math::Vec3 getApproachPoint(const Bot& bot) const;
    bool isSameVehicle(const Bot& bot) const;
    bool isRequested(const Bot& bot) const;

    // A point beside the plane the bot can reach on its map: behind it,
    // right of it or left of it, the first whose segment reaches the mesh.
    static bool findApproachPoint(const ObjectInformation& plane, int mapId, int equipmentType, math::Vec3& out);

protected:
    void growArrays(std::size_t count) override;

private:
    BAPStatement* buildOnFoot(Bot& bot, int target, const ObjectInformation& mine, const ObjectInformation& record);
    BAPStatement* buildInVehicle(Bot& bot, int target, const ObjectInformation& mine, const ObjectInformation& record);

    std::vector<int> m_targets;
    std::vector<math::Vec3> m_positions;
    std::vector<std::uint8_t> m_sameVehicle;
    std::vector<std::uint8_t> m_requested;
};

class BBPChangeLandingCraft final : public BehaviourPatternWithValue {
public:
    BBPChangeLandingCraft(int tag, int slotCount);

    BAPStatement* buildPlan(Bot& bot) override;
    std::string getName() const override { return "ChangeLandingCraft"; }

    void setTarget(int handle, bool seatSwitch, Bot& bot);
    int getTargetHandle(const Bot& bot) const;
    bool isSeatSwitch(const Bot& bot) const;

protected:
    void growArrays(std::size_t count) override;

private:
    std::vector<int> m_targets;
    std::vector<std::uint8_t> m_seatSwitch;
};

} // namespace ai
