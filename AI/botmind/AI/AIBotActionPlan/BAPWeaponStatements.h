#pragma once
// The statements that handle the bot's weapons: ChangeWeapon selects the
// weapon at an index (a soldier lets go of fire, alt-fire and reload and
// presses the weapon's activation input until the weapon is active; any
// other object presses it once), ControlZoom zooms in while the soldier
// stands and out while it moves. Beside them the weapon choice by strength
// against a target type, which favours the current weapon threefold.

#include "AI/AIBotActionPlan/BAPStatement.h"

#include <vector>

namespace ai {

class WeaponInformation;

class BAPAChangeWeapon final : public BAPStatement {
public:
    // Resolves the record of the weapon at the index once; without one the
    // statement presses nothing.
    BAPAChangeWeapon(Bot& bot, int weaponIndex, int tag);
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }

private:
    int m_weaponIndex;
    int m_activateInput;
};

class BAPAControlZoom final : public BAPStatement {
public:
    BAPAControlZoom(Bot& bot, int tag);
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }
};

// The index of the strongest weapon against the target type among those
// the flags admit (bit 0 direct, bit 1 indirect, bit 2 weapon type 1) that
// have ammunition and a strength above 0; the current index scores three
// times its strength; the first of equal scores wins; -1 when none.
int chooseWeaponByStrength(int currentIndex, int targetType, const std::vector<int>& weaponHandles, int flags);

} // namespace ai
