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

// A code of one of the enumerations; each enumeration has its own type
// (Kind tells them apart) so that it carries its own console type name.
template <int Kind>
struct ConsoleEnumCode {
    std::int32_t value = 0;
};

// TemperatureTreeNode: 0 to 40; -1 for a word that names none.
using ConsoleTreeNode = ConsoleEnumCode<0>;
// CombatStrengthType: 0 to 7; 8 for "All" and for a word that names none.
using ConsoleCombatStrength = ConsoleEnumCode<1>;
// AIStrategicObject::StrategicObjectType: 0 to 26; 27 for an unknown word.
using ConsoleObjectType = ConsoleEnumCode<2>;
// StatusMap::Status: 0 Owned, 1 Hostile, 2 Neutral; 3 for an unknown word.
using ConsoleAreaStatus = ConsoleEnumCode<3>;
using ConsoleCompareType = ConsoleEnumCode<4>;
using ConsoleCompare = ConsoleEnumCode<5>;
using ConsoleConditionSide = ConsoleEnumCode<6>;
using ConsoleConditional = ConsoleEnumCode<7>;
using ConsoleConditionStrength = ConsoleEnumCode<8>;
// LandingZoneDirection: 0 to 3, 4 undefined (also for an unknown word).
using ConsoleZoneDirection = ConsoleEnumCode<9>;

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
