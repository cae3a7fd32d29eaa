#pragma once
// A vehicle kind's cost factor per navigation-mesh material: the path search
// multiplies its step costs by it, and a negative cost makes the material
// impassable. A new table has the nine materials 0 to 8: material 0
// impassable (-1), materials 5 and 7 (mined ground) 1000, the others 1.
// Materials outside the table are impassable.

namespace ai {

class MaterialCostTable {
public:
    static constexpr int kMaterialCount = 9;

    MaterialCostTable();

    // -1 for a material outside the table.
    float getCost(int material) const;
    // True when the cost is 0 or more.
    bool isPassable(int material) const { return getCost(material) >= 0.0f; }
    // False (nothing changed) for a material outside the table or a cost
    // that is not finite.
    bool setCost(int material, float cost);

private:
    float m_costs[kMaterialCount];
};

} // namespace ai
