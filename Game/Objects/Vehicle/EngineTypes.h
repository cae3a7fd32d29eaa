#pragma once
// Engine types: flag bits held in one integer of the engine template, with
// the ten named combinations content scripts use as console constants, and
// the colour channel of an engine's heat bar.

#include <string>
#include <string_view>

namespace game {

// The flag bits.
constexpr int kEngineFlagPropelled = 0x01;
constexpr int kEngineFlagGround = 0x02;
constexpr int kEngineFlagTracked = 0x04;
constexpr int kEngineFlagWater = 0x08;
constexpr int kEngineFlagRocket = 0x10;
constexpr int kEngineFlagHelicopter = 0x20;
constexpr int kEngineFlagNewModel = 0x40;
constexpr int kEngineFlagNewFriction = 0x80;

// The named types.
constexpr int kEngineTypePlane = 1;
constexpr int kEngineTypeCar = 2;
constexpr int kEngineTypeTank = 6;
constexpr int kEngineTypeShip = 9;
constexpr int kEngineTypeRocket = 17;
constexpr int kEngineTypeTorpedo = 25;
constexpr int kEngineTypeHelicopter = 33;
constexpr int kEngineTypeNewCar = 66;
constexpr int kEngineTypeNewTank = 70;
constexpr int kEngineTypeNewCar2 = 194;

// The largest engine type a template accepts.
constexpr int kEngineTypeMax = 195;

// The console constants of the named types, in definition order.
struct EngineTypeName {
    const char* name;
    int value;
};
extern const EngineTypeName kEngineTypeNames[10];

// Appends the constant name of a named type; nothing for another value.
void printEngineType(std::string& out, int engineType);

// Heat bar colour channels: 4 R, 5 G, 6 B.
constexpr int kHeatBarRed = 4;
constexpr int kHeatBarGreen = 5;
constexpr int kHeatBarBlue = 6;
// Appends "R", "G" or "B"; nothing for another value.
void printHeatBarType(std::string& out, int heatBarType);
// "R", "G", "B" in any case, or the digits 0/4, 1/5, 2/6; anything else is
// R.
int parseHeatBarType(std::string_view text);
// The console value type "heatBarType" (an int); registered once.
void registerHeatBarConsoleType();

} // namespace game
