#pragma once
// The small enumerations the AI templates exchange with the AI library:
// information types, combat strength types, soldier poses, weapon types and
// kit types, with their text readers and writers, and the console value
// types of the AI template commands.
//
// Readers take one word and never fail: a word that names no value gives the
// enumeration's fallback (-1, 8, 0, 0, 14) and the reader answers false, so
// the console reports it with the script's line. Writers put the full name;
// a value outside the table writes nothing.

#include "Game/GameLogic/GameLogicEnumerations.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Input/InputConsoleTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ai {

enum InformationType : int {
    ITNone = -1,
    ITUnit = 0,
    ITAir,
    ITHelicopter,
    ITGround,
    ITNaval,
    ITControlpoint,
    ITTransportation,
    ITMobile,
    ITStructure,
    ITSoldier,
    ITObstructedView,
    ITNoTemperature,
    ITHasWreck,
    ITObstacle,
    ITHasCarHorn, // 14
};

enum CombatStrengthType : int {
    CSTInfantry = 0,
    CSTLightArmour,
    CSTHeavyArmour,
    CSTNavalArmour,
    CSTHelicopter,
    CSTAirPlane,
    CSTTitan,
    CSTMissiles,
    CSTNumberOfTypes, // 8: also "All" and any word that names no type
};

enum SoldierPose : int {
    SPNotAvailable = 0,
    SPStanding,
    SPCrouching,
    SPLying,
    SPSwimming,
};

enum WeaponType : int {
    WTFireArm = 0,
    WTHealing,
    WTAmmo,
    WTRevive,
    WTRepair,
    WTC4,
    WTCamouflage,
    WTCloseCombat,
    WTSniper,
    WTFireAndForget,
    WTTitanWeapon,
};

// Kit types 0 to 13 are named; 14 is no kit.
constexpr int kNoKit = 14;

bool readInformationType(std::string_view word, int& value);
void writeInformationType(int value, std::string& out);
// How a combat strength word read.
enum class CombatStrengthWord : int { Named = 0, All = 1, Unknown = 2 };
CombatStrengthWord readCombatStrengthType(std::string_view word, int& value);
void writeCombatStrengthType(int value, std::string& out);
bool readSoldierPose(std::string_view word, int& value);
void writeSoldierPose(int value, std::string& out);
bool readWeaponType(std::string_view word, int& value);
void writeWeaponType(int value, std::string& out);
// The game's kit type reader (the console type "KitType"), whose any other
// word gives 14.
bool readKitType(std::string_view word, int& value);
// Writes nothing for 14.
void writeKitType(int value, std::string& out);

// A combat strength type argument as the commands receive it: the value and
// how the word read (so "All" and an unknown word, both 8, stay apart).
struct CombatStrengthArgument {
    int type = CSTInfantry;
    CombatStrengthWord word = CombatStrengthWord::Named;
};
// The last word a combat strength argument did not recognise, for the
// command's error text.
const std::string& lastUnknownCombatStrengthWord();

// Value types that only give the AI template commands their declared type
// names: "zum::Vec3" (read and written as "Vec3"), "zum::io::PlayerInputMap"
// (as "io::PlayerInputMap") and "u64" (an unsigned decimal number).
struct ZumVec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
struct ZumPlayerInput {
    int value = io::PINone;
};
struct U64 {
    std::uint64_t value = 0;
};

// Registers the console types of the AI template commands: the four AI
// enumerations, "zum::Vec3", "zum::io::PlayerInputMap", "u64", and the game's
// "KitType" and "io::PlayerInputMap" when missing. A second call registers
// nothing new.
void registerAITemplateConsoleTypes();

} // namespace ai

QV_CONSOLE_TYPE_NAME(ai::InformationType, "ai::InformationType")
QV_CONSOLE_TYPE_NAME(ai::CombatStrengthArgument, "CombatStrengthType")
QV_CONSOLE_TYPE_NAME(ai::SoldierPose, "SoldierPose")
QV_CONSOLE_TYPE_NAME(ai::WeaponType, "WeaponType")
QV_CONSOLE_TYPE_NAME(ai::ZumVec3, "zum::Vec3")
QV_CONSOLE_TYPE_NAME(ai::ZumPlayerInput, "zum::io::PlayerInputMap")
QV_CONSOLE_TYPE_NAME(ai::U64, "u64")
