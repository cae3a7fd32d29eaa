#pragma once
// Bridge repair: a bot that carries a repair item (weapon type 4) mends the
// bridge sections the game has marked for repair, with the tool (weapon
// type 1) its soldier carries. BBBridgeRepair picks the nearest marked
// section within 50 m (100 m, at double urgency, when its squad's work
// order lies within 50 m of the section) and a reachable point beside it;
// its pattern BBPBridgeRepair ("BridgeRepair") walks there, selects the
// tool, steps onto the section's edge and works on it, crouched, until
// another behaviour takes over. A bot driving a ground vehicle first gets
// out; a bot in any other vehicle does not repair. Its builder "BBBridgeRepair" accepts
// "BBPBridgeRepair".

#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "Core/Math/Vector.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ai {

class BBPBridgeRepair final : public BehaviourPatternWithValue {
public:
    BBPBridgeRepair(int tag, int slotCount);

    // Stores the values in the bot's slot and activates the pattern for it.
    void setTarget(int section, int toolIndex, Bot& bot, bool nearOrder, const math::Vec3& standingPoint,
                   const math::Vec3& edgePoint);
    BAPStatement* buildPlan(Bot& bot) override;
    std::string getName() const override { return "BridgeRepair"; }

    // The bot's slot values; -1, -1, false and the origin outside the
    // slots.
    int getSection(const Bot& bot) const;
    int getToolIndex(const Bot& bot) const;
    bool isNearOrder(const Bot& bot) const;
    math::Vec3 getStandingPoint(const Bot& bot) const;
    math::Vec3 getEdgePoint(const Bot& bot) const;

protected:
    void growArrays(std::size_t count) override;

private:
    int slot(const Bot& bot) const { return botSlotIn(m_sections.size(), bot); }

    std::vector<int> m_sections;
    std::vector<int> m_toolIndexes;
    std::vector<std::uint8_t> m_nearOrder;
    std::vector<math::Vec3> m_standingPoints;
    std::vector<math::Vec3> m_edgePoints;
};

class BBBridgeRepair final : public Behaviour {
public:
    static constexpr float kUrgency = 20.0f;
    static constexpr float kReachSquared = 2500.0f;
    static constexpr float kOrderedReachSquared = 10000.0f;
    static constexpr float kOrderNearSquared = 2500.0f;
    static constexpr float kMinDirectionSquared = 0.01f;
    static constexpr float kStandingHeight = 1.5f;
    static constexpr int kSideTests = 10;
    // The squad activity kind of repairs.
    static constexpr int kRepairActivity = 2;

    BBBridgeRepair(int index, int evaluationLevel, BBPBridgeRepair* pattern, UrgencyCurve* curve,
                   BehaviourWeights modifiers, int slotCount);

    float evaluateUrgency(Bot& bot, bool full, float scale) override;
    // Not for an auto-controlled unit.
    bool isAllowedFor(ObjectInformation* record, Bot& bot) override;

    // A reachable point beside the section: from the section's point moved
    // by its collision radius along the repair direction and against it,
    // raised by 1.5 m, each side stepped outward by the direction until the
    // bot's squad can reach it (10 tests a side). The nearer side to the
    // bot wins; on a tie the side against the direction. point comes in as
    // the section's point and leaves as the standing point; edge is the
    // winner's point on the section's edge. False when neither side has a
    // reachable point.
    static bool findStandingPoint(int section, const math::Vec3& direction, Bot& bot, const math::Vec3& botPosition,
                                  math::Vec3& point, math::Vec3& edge);

};

// "BBBridgeRepair": BBPBridgeRepair.
std::unique_ptr<BehaviourBuilder> makeBridgeRepairBuilder();

} // namespace ai
