#pragma once
// Six tunable constants of the armor runtime. Each is a float with a cell
// that points at it; the armor reads every one through its cell at each use,
// so a debug tool may change the value or point the cell elsewhere. The
// vehicle start-up registration sets their start values.

namespace game {

enum class ArmorTunable : int {
    SpawnProtection = 0,   // seconds of protection after the armor attaches
    Reserved1 = 1,         // kept, read by nothing
    SoldierWreckLifetime = 2, // seconds after which a soldier's wreck goes
    WaterTestInterval = 3, // seconds between two water tests
    Reserved4 = 4,         // kept, read by nothing
    TitanPartLimit = 5,    // percent; kept, read by nothing yet
};
constexpr int kArmorTunableCount = 6;

// The value the cell of the constant points at.
float armorTunable(ArmorTunable which);
// The cell of the constant.
float*& armorTunableCell(ArmorTunable which);
// Sets the start values in order (1.0, 0, 60.0, 2.5, 0, -38.0) and points
// every cell at its own value.
void setArmorTunableStartValues();

} // namespace game
