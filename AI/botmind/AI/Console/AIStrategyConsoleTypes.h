#pragma once
// The enumeration values the strategy and landing-zone commands take and
// answer, each under the type name its commands declare. A value holds the
// code the enumeration's reader gave (AIEnumerationTexts.h), also its
// fallback for a word the reader does not know, so the command decides
// what a code outside the enumeration does. The descriptions behind the
// names are those registered with the AI's console types.

#include "IO/Console/ConsoleBinding.h"

#include <cstdint>

namespace ai {

// TemperatureTreeNode: 0 to 40; -1 for a word that names none.
struct ConsoleTreeNode {
    std::int32_t value = 0;
};
// CombatStrengthType: 0 to 7; 8 for "All" and for a word that names none.
struct ConsoleCombatStrength {
    std::int32_t value = 0;
};
// AIStrategicObject::StrategicObjectType: 0 to 26; 27 for an unknown word.
struct ConsoleObjectType {
    std::int32_t value = 0;
};
// StatusMap::Status: 0 Owned, 1 Hostile, 2 Neutral; 3 for an unknown word.
struct ConsoleAreaStatus {
    std::int32_t value = 0;
};
struct ConsoleCompareType {
    std::int32_t value = 0;
};
struct ConsoleCompare {
    std::int32_t value = 0;
};
struct ConsoleConditionSide {
    std::int32_t value = 0;
};
struct ConsoleConditional {
    std::int32_t value = 0;
};
struct ConsoleConditionStrength {
    std::int32_t value = 0;
};
// LandingZoneDirection: 0 to 3, 4 undefined (also for an unknown word).
struct ConsoleZoneDirection {
    std::int32_t value = 0;
};

} // namespace ai

QV_CONSOLE_TYPE_NAME(ai::ConsoleTreeNode, "TemperatureTreeNode")
QV_CONSOLE_TYPE_NAME(ai::ConsoleCombatStrength, "CombatStrengthType")
QV_CONSOLE_TYPE_NAME(ai::ConsoleObjectType, "AIStrategicObject::StrategicObjectType")
QV_CONSOLE_TYPE_NAME(ai::ConsoleAreaStatus, "StatusMap::Status")
QV_CONSOLE_TYPE_NAME(ai::ConsoleCompareType, "StrategyCondition::CompareType")
QV_CONSOLE_TYPE_NAME(ai::ConsoleCompare, "StrategyCondition::Compare")
QV_CONSOLE_TYPE_NAME(ai::ConsoleConditionSide, "StrategyCondition::ConditionSide")
QV_CONSOLE_TYPE_NAME(ai::ConsoleConditional, "StrategyCondition::Conditional")
QV_CONSOLE_TYPE_NAME(ai::ConsoleConditionStrength, "StrategyCondition::ConditionStrength")
QV_CONSOLE_TYPE_NAME(ai::ConsoleZoneDirection, "LandingZoneDirection")
