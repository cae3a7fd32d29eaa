#pragma once
// A strategy a side's strategic AI can adopt: aggression, numbers of
// attacks and defences, time limit, the prerequisite that scores its
// suitability with its weight, the strategies that must or must not precede
// it, and the modifiers it lays on the temperature tree (per node, and per
// node and combat-strength type) and on strategic areas (per status and
// object type, and per area). Owned by the strategy manager.

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ai {

class Prerequisite;

class Strategy {
public:
    static constexpr int kTreeNodes = 41;
    static constexpr int kCombatStrengthTypes = 8;
    // The table's size; entries 0 to 368 are addressed.
    static constexpr int kTreeModifiers = 489;
    static constexpr int kStatuses = 3;
    static constexpr int kObjectTypes = 27;
    static constexpr float kDefaultTimeLimit = 1000000000.0f;

    using ObjectModifierRow = std::array<float, kObjectTypes>;

    explicit Strategy(const std::string& name);

    const std::string& getName() const { return m_name; }
    float getAggression() const { return m_aggression; }
    void setAggression(float value) { m_aggression = value; }
    int getNumberOfAttacks() const { return m_numberOfAttacks; }
    void setNumberOfAttacks(int count) { m_numberOfAttacks = count; }
    int getNumberOfDefences() const { return m_numberOfDefences; }
    void setNumberOfDefences(int count) { m_numberOfDefences = count; }
    float getPrerequisiteWeight() const { return m_prerequisiteWeight; }
    void setPrerequisiteWeight(float weight) { m_prerequisiteWeight = weight; }
    float getTimeLimit() const { return m_timeLimit; }
    void setTimeLimit(float seconds) { m_timeLimit = seconds; }
    const Prerequisite* getPrerequisite() const { return m_prerequisite; }
    void setPrerequisite(const Prerequisite* prerequisite) { m_prerequisite = prerequisite; }

    // Whether the strategy was new to the set.
    bool addRequiredPreceding(const Strategy* strategy) { return m_requiredPreceding.insert(strategy).second; }
    bool addProhibitedPreceding(const Strategy* strategy) { return m_prohibitedPreceding.insert(strategy).second; }
    const std::set<const Strategy*>& getRequiredPreceding() const { return m_requiredPreceding; }
    const std::set<const Strategy*>& getProhibitedPreceding() const { return m_prohibitedPreceding; }

    // Node 0 to 40; elsewhere the setter changes nothing and the getter
    // answers 1.0.
    void setTreeModifier(int node, float value);
    float getTreeModifier(int node) const;
    // Node 0 to 40 and type 0 to 7 (type 8: all eight types of the node).
    void setTreeModifierCombatStrength(int node, int type, float value);
    float getTreeModifierCombatStrength(int node, int type) const;
    // The raw table entry; 1.0 outside it.
    float getTreeModifierEntry(int entry) const;

    // With a status 0 to 2 that row's entry, with status -1 the column in
    // all three rows. A type outside 0 to 26 or another status: nothing.
    void setStrategicObjectsModifier(int type, float value, int status = -1);
    // With a status that entry; with -1 the mean of the three rows; 1.0
    // outside the table.
    float getStrategicObjectsModifier(int type, int status = -1) const;
    void clearAllStrategicObjectsModifiers();
    // The row of a status 0 to 2 (the Neutral row for any other).
    const ObjectModifierRow& getObjectModifierRow(int status) const;

    // Grows the vector with 1.0 up to the index (0 to kMaxSpecificIndex).
    void setSpecificObjectModifier(int index, float value);
    // 1.0 for an index below 0 or beyond the vector.
    float getSpecificObjectModifier(int index) const;
    static constexpr int kMaxSpecificIndex = 1 << 16;

private:
    std::array<float, kTreeModifiers>& treeModifiers();

    std::string m_name;
    float m_aggression = 0.5f;
    int m_numberOfAttacks = 0;
    int m_numberOfDefences = 0;
    float m_prerequisiteWeight = 1.0f;
    float m_timeLimit = kDefaultTimeLimit;
    const Prerequisite* m_prerequisite = nullptr;
    std::set<const Strategy*> m_requiredPreceding;
    std::set<const Strategy*> m_prohibitedPreceding;
    // Made on the first tree modifier set: until then every entry is 1.0,
    // and most strategies never set one.
    std::unique_ptr<std::array<float, kTreeModifiers>> m_treeModifiers;
    std::array<ObjectModifierRow, kStatuses> m_objectModifiers;
    std::vector<float> m_specificObjectModifiers;
};

} // namespace ai
