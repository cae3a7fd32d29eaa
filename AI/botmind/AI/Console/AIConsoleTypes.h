#pragma once
// The console value types of the AI library's commands: the type names the
// commands declare, each with the reader and writer the AI's commands use.
// The library registers them in its own copy of the console's type table
// when its module starts and withdraws them when it stops.
//
//  - "double": a decimal number (numeric prefix, "C" locale), written with
//    six significant digits;
//  - "u32" and "zum::uint": an unsigned decimal number up to 4294967295; a
//    minus sign does not read;
//  - "Vec2", "zum::Vec2", "Vec3", "zum::Vec3": numbers with one separator
//    character of any kind but a blank after each but the last; a component
//    after the first that is missing repeats the one before ("5" is 5/5,
//    "1/2" as a Vec3 is 1/2/2); written with "/" between the components;
//  - the AI's enumerations (AIEnumerationTexts.h) under their type names:
//    "BAPStatementType", "CombatStrengthType", "TemperatureTreeNode",
//    "LandingZoneDirection", "StatusMap::Status",
//    "AIStrategicObject::StrategicObjectType",
//    "StrategyCondition::Conditional", "StrategyCondition::ConditionSide",
//    "StrategyCondition::Compare", "StrategyCondition::CompareType",
//    "StrategyCondition::ConditionStrength", "StrategyCondition::Kind",
//    "InformationType", "PlayerInputMap", "KitType", "EntityKind" (4-byte
//    codes) and "materialId" (one byte).
//
// A text that does not read leaves the value the reader gives (0, the zero
// vector, or the enumeration's fallback code) and reports the failure, so
// the console warns with the script's file and line.

#include "IO/Console/ConsoleBinding.h"

#include <cstdint>
#include <string_view>

namespace ai {

// Value types that carry the AI's type names in command declarations.
struct ConsoleU32 {
    std::uint32_t value = 0;
};
struct ConsoleZumUint {
    std::uint32_t value = 0;
};
struct ConsoleZumVec2 {
    float x = 0.0f, y = 0.0f;
};
struct ConsoleZumVec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
struct ConsoleMaterialId {
    std::uint8_t value = 0;
};
// A statement type code; 44 for a word that names none.
struct ConsoleStatementType {
    std::int32_t value = 44;
};

// Every type name above, in registration order.
const char* const* aiConsoleTypeNames(int& count);

// Registers the types (a second call changes nothing). "Vec2" and "Vec3"
// take the place of the built-in descriptions while registered.
void registerAIConsoleTypes();
// Withdraws them and puts the built-in vectors back.
void withdrawAIConsoleTypes();

// The readers behind the vector and number types, for tests and fuzzing.
bool readAIVector(std::string_view text, float* values, int count);
bool readAIU32(std::string_view text, std::uint32_t& value);
bool readAIDouble(std::string_view text, double& value);

} // namespace ai

QV_CONSOLE_TYPE_NAME(double, "double")
QV_CONSOLE_TYPE_NAME(ai::ConsoleU32, "u32")
QV_CONSOLE_TYPE_NAME(ai::ConsoleZumUint, "zum::uint")
QV_CONSOLE_TYPE_NAME(ai::ConsoleZumVec2, "zum::Vec2")
QV_CONSOLE_TYPE_NAME(ai::ConsoleZumVec3, "zum::Vec3")
QV_CONSOLE_TYPE_NAME(ai::ConsoleMaterialId, "materialId")
QV_CONSOLE_TYPE_NAME(ai::ConsoleStatementType, "BAPStatementType")
