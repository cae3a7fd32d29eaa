/*
 * Stores the tunable values beside the pointers to them in one static object, which reading,
 * repointing and resetting all share.
 */
#include "Game/Objects/GameLogicComp/ArmorTunables.h"

namespace game {

namespace {

constexpr float kArmorTunableStartValues[kArmorTunableCount] = {1.0f, 0.0f, 60.0f, 2.5f, 0.0f, -38.0f};

struct ArmorTunableCells {
    float values[kArmorTunableCount];
    float* cells[kArmorTunableCount];
    ArmorTunableCells()
    {
        for (int i = 0; i < kArmorTunableCount; ++i) {
            values[i] = kArmorTunableStartValues[i];
            cells[i] = &values[i];
        }
    }
};

ArmorTunableCells& armorTunableCells()
{
    // Built on the first call with the start values already in, so a read before
    // setArmorTunableStartValues() works.
    static ArmorTunableCells cells;
    return cells;
}

} // namespace

float armorTunable(ArmorTunable which)
{
    float* cell = armorTunableCell(which);
    // A cell set to null reads as the start value.
    return cell ? *cell : kArmorTunableStartValues[static_cast<int>(which)];
}

float*& armorTunableCell(ArmorTunable which)
{
    return armorTunableCells().cells[static_cast<int>(which)];
}

void setArmorTunableStartValues()
{
    ArmorTunableCells& c = armorTunableCells();
    // Also undoes any repointing; whatever a cell pointed at outside is left unchanged.
    for (int i = 0; i < kArmorTunableCount; ++i) {
        c.values[i] = kArmorTunableStartValues[i];
        c.cells[i] = &c.values[i];
    }
}

} // namespace game
