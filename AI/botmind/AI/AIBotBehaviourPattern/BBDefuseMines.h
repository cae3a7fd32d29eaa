#pragma once
// Mine clearing: a bot that carries a repair item (weapon type 4) clears
// the enemy mines near it with the tool (weapon type 1) its soldier
// carries. BBDefuseMines asks the game for the nearest enemy mines (at
// most 100 asks a pass, each found mine excluded from the next ask) and
// keeps the first one that the mine manager holds on the navigation mesh
// with a standing point on the soldier's mesh within 35 m of the bot; its
// pattern BBPDefuseMines ("DefuseMines") walks there, selects the tool,
// crouches, looks at the mine and works on it until another behaviour
// takes over. A bot in a vehicle first gets out. While a clearing plan
// runs, the bot's interaction value holds the mine's id. Its builder
// "BBDefuseMines" accepts "BBPDefuseMines".

#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "Core/Math/Vector.h"

#include <memory>
#include <vector>

namespace ai {

class BBPDefuseMines final : public BehaviourPatternWithValue {
public:
    BBPDefuseMines(int tag, int slotCount);

    // Stores the values of the bot's slot and activates the pattern.
    void setTarget(int mineId, int toolIndex, Bot& bot, const math::Vec3& minePoint, const math::Vec3& standingPoint);
    BAPStatement* buildPlan(Bot& bot) override;
    std::string getName() const override { return "DefuseMines"; }

    // The bot's slot values; -1, -1 and the origin outside the slots.
    int getMineId(const Bot& bot) const;
    int getToolIndex(const Bot& bot) const;
    math::Vec3 getMinePoint(const Bot& bot) const;
    math::Vec3 getStandingPoint(const Bot& bot) const;

protected:
    void growArrays(std::size_t count) override;

private:
    int slot(const Bot& bot) const { return botSlotIn(m_mineIds.size(), bot); }

    std::vector<int> m_mineIds;
    std::vector<int> m_toolIndexes;
    std::vector<math::Vec3> m_minePoints;
    std::vector<math::Vec3> m_standingPoints;
};

class BBDefuseMines final : public Behaviour {
public:
    static constexpr float kUrgency = 42.0f;
    static constexpr int kMaxAsks = 100;
    static constexpr float kSteepAxis = 0.5f;
    static constexpr float kStepBack = 0.8f;
    static constexpr float kReachSquared = 1225.0f;

    BBDefuseMines(int index, int evaluationLevel, BBPDefuseMines* pattern, UrgencyCurve* curve,
                  BehaviourWeights modifiers, int slotCount);

    float evaluateUrgency(Bot& bot, bool full, float scale) override;
    // Not for an auto-controlled unit.
    bool isAllowedFor(ObjectInformation* record, Bot& bot) override;
    // The game asks made by the last full pass.
    int getLastAskCount() const { return m_lastAsks; }

private:
    float noMine(Bot& bot);

    int m_lastAsks = 0;
};

// "BBDefuseMines": BBPDefuseMines.
std::unique_ptr<BehaviourBuilder> makeDefuseMinesBuilder();

} // namespace ai
