/*
 * Keeps one cost per material index and checks the index on each read and write.
 */
#include "AI/Main/MaterialCostTable.h"

#include <cmath>

namespace ai {

MaterialCostTable::MaterialCostTable()
{
    for (int i = 0; i < kMaterialCount; ++i)
        m_costs[i] = 1.0f;
    m_costs[0] = -1.0f;
    m_costs[5] = 1000.0f;
    m_costs[7] = 1000.0f;
}

float MaterialCostTable::getCost(int material) const
{
    return material >= 0 && material < kMaterialCount ? m_costs[material] : -1.0f;
}

bool MaterialCostTable::setCost(int material, float cost)
{
    // Negative costs are accepted, since they mark a material impassable; NaN and infinity are
    // refused.
    if (material < 0 || material >= kMaterialCount || !std::isfinite(cost))
        return false;
    m_costs[material] = cost;
    return true;
}

} // namespace ai
