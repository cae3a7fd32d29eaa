/*
 * Stores the weights a strategy lays on tree nodes, object types and single areas, with 1.0 as the
 * neutral value throughout. The tree table is allocated by the first valid write and the per-area
 * vector grows on demand, while the status table is filled at construction. Setters ignore indexes
 * out of range and getters answer 1.0 for them, except the row getter, which falls back to a real
 * row.
 */
#include "AI/AIStrategicEntity/Strategy.h"

namespace ai {

namespace {

bool isNode(int node) { return node >= 0 && node < Strategy::kTreeNodes; }
bool isType(int type) { return type >= 0 && type < Strategy::kCombatStrengthTypes; }

} // namespace

Strategy::Strategy(const std::string& name) : m_name(name)
{
    // The rows have no initializer of their own, so they hold indeterminate floats until this
    // fill.
    clearAllStrategicObjectsModifiers();
}

std::array<float, Strategy::kTreeModifiers>& Strategy::treeModifiers()
{
    // Only the setters come here, after their range checks, so reading or a refused write never
    // allocates the table.
    if (!m_treeModifiers) {
        m_treeModifiers = std::make_unique<std::array<float, kTreeModifiers>>();
        m_treeModifiers->fill(1.0f);
    }
    return *m_treeModifiers;
}

void Strategy::setTreeModifier(int node, float value)
{
    if (isNode(node))
        treeModifiers()[static_cast<std::size_t>(node)] = value;
}

float Strategy::getTreeModifier(int node) const
{
    // An invalid node becomes -1 because the raw entry getter would accept 41 and return a
    // combat-strength entry instead.
    return getTreeModifierEntry(isNode(node) ? node : -1);
}

void Strategy::setTreeModifierCombatStrength(int node, int type, float value)
{
    if (!isNode(node))
        return;
    // The node entries fill 0 to 40 and each node then has a run of eight. Node 2, type 3 lands at
    // 41 + 16 + 3 = 60; the last, node 40 with type 7, at 368.
    const int first = kTreeNodes + kCombatStrengthTypes * node;
    if (isType(type))
        treeModifiers()[static_cast<std::size_t>(first + type)] = value;
    else if (type == kCombatStrengthTypes)
        for (int t = 0; t < kCombatStrengthTypes; ++t)
            treeModifiers()[static_cast<std::size_t>(first + t)] = value;
}

float Strategy::getTreeModifierCombatStrength(int node, int type) const
{
    if (!isNode(node) || !isType(type))
        return 1.0f;
    return getTreeModifierEntry(kTreeNodes + kCombatStrengthTypes * node + type);
}

float Strategy::getTreeModifierEntry(int entry) const
{
    return m_treeModifiers && entry >= 0 && entry < kTreeModifiers ? (*m_treeModifiers)[static_cast<std::size_t>(entry)]
                                                                    : 1.0f;
}

void Strategy::setStrategicObjectsModifier(int type, float value, int status)
{
    if (type < 0 || type >= kObjectTypes)
        return;
    const auto column = static_cast<std::size_t>(type);
    if (status == -1) {
        for (ObjectModifierRow& row : m_objectModifiers)
            row[column] = value;
    } else if (status >= 0 && status < kStatuses) {
        m_objectModifiers[static_cast<std::size_t>(status)][column] = value;
    }
}

float Strategy::getStrategicObjectsModifier(int type, int status) const
{
    if (type < 0 || type >= kObjectTypes)
        return 1.0f;
    const auto column = static_cast<std::size_t>(type);
    // Rows holding 1.0, 1.0 and 2.5 average to about 1.5. A value set with status -1 reads back
    // here only to within float rounding.
    if (status == -1)
        return (m_objectModifiers[0][column] + m_objectModifiers[1][column] + m_objectModifiers[2][column]) *
               0.33333334f;
    if (status < 0 || status >= kStatuses)
        return 1.0f;
    return m_objectModifiers[static_cast<std::size_t>(status)][column];
}

void Strategy::clearAllStrategicObjectsModifiers()
{
    for (ObjectModifierRow& row : m_objectModifiers)
        row.fill(1.0f);
}

const Strategy::ObjectModifierRow& Strategy::getObjectModifierRow(int status) const
{
    if (status < 0 || status >= kStatuses)
        status = 2;
    return m_objectModifiers[static_cast<std::size_t>(status)];
}

void Strategy::setSpecificObjectModifier(int index, float value)
{
    // The upper bound keeps one large index from growing the vector past 65537 floats.
    if (index < 0 || index > kMaxSpecificIndex)
        return;
    const auto at = static_cast<std::size_t>(index);
    // Index 5 on an empty vector makes six entries, 0 to 4 at 1.0. Growing only when too short
    // keeps values set earlier at higher indexes.
    if (m_specificObjectModifiers.size() <= at)
        m_specificObjectModifiers.resize(at + 1, 1.0f);
    m_specificObjectModifiers[at] = value;
}

float Strategy::getSpecificObjectModifier(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_specificObjectModifiers.size())
        return 1.0f;
    return m_specificObjectModifiers[static_cast<std::size_t>(index)];
}

} // namespace ai
