#pragma once
// The text forms of the AI's enumerations: a reader takes the first word of
// a text (leading white space skipped, up to the next white space) and
// stores the code of the first accepted word that matches, or the type's
// fallback code; a writer appends the name of a code and nothing else. The
// console commands read their enumeration arguments and write their
// enumeration results with these; the action plan prints use the statement
// and condition writers.
//
// Words compare exactly, letter case included, except for materialId and
// EntityKind. Every reader answers true when the word was one it accepts
// and false when it stored its fallback (materialId: left its target
// alone). Nothing here depends on the locale. (In a namespace of their
// own: the game's AI interface reads some of the same type names with its
// own tables.)

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ai::texts {

// The fallback codes of the readers.
constexpr int kInformationTypeNone = -1;
constexpr int kPlayerInputMapNone = -1;
constexpr int kTemperatureTreeNodeNone = -1;
constexpr int kCombatStrengthTypeNone = 8;
constexpr int kConditionKindNone = 4;
constexpr int kConditionStrengthNone = 6;
constexpr int kCompareTypeNone = 3;
constexpr int kConditionSideNone = 3;
constexpr int kCompareNone = 9;
constexpr int kStrategicObjectTypeNone = 27;
constexpr int kConditionalNone = 44;
constexpr int kKitTypeNone = 14;
constexpr int kStatementTypeNone = 44;
constexpr int kLandingZoneUndefined = 4;
constexpr int kStatusUnknown = 3;
constexpr int kEntityKindError = 4;

// materialId: 8-bit, letter case ignored; "NumberOfMaterials" is 9 and no
// word gives 8. An unknown word leaves value unchanged.
bool readMaterialId(std::string_view text, std::uint8_t& value);

bool readInformationType(std::string_view text, int& value);
void writeInformationType(int value, std::string& out);
bool readPlayerInputMap(std::string_view text, int& value);
void writePlayerInputMap(int value, std::string& out);
bool readTemperatureTreeNode(std::string_view text, int& value);
void writeTemperatureTreeNode(int value, std::string& out);
bool readCombatStrengthType(std::string_view text, int& value);
void writeCombatStrengthType(int value, std::string& out);
bool readConditionKind(std::string_view text, int& value);
void writeConditionKind(int value, std::string& out);
bool readConditionStrength(std::string_view text, int& value);
void writeConditionStrength(int value, std::string& out);
bool readCompareType(std::string_view text, int& value);
void writeCompareType(int value, std::string& out);
bool readConditionSide(std::string_view text, int& value);
void writeConditionSide(int value, std::string& out);
bool readCompare(std::string_view text, int& value);
void writeCompare(int value, std::string& out);
// No type 0, 21 or 25: those write nothing.
bool readStrategicObjectType(std::string_view text, int& value);
void writeStrategicObjectType(int value, std::string& out);
// Code 1 writes "BattleShip" but reads from "HeavyNaval".
bool readConditional(std::string_view text, int& value);
void writeConditional(int value, std::string& out);
// The digit words are a numbering of their own ("0" is KTSpecops 6).
bool readKitType(std::string_view text, int& value);
void writeKitType(int value, std::string& out);
// Writer only; code 48 has no name.
void writeConditionType(int value, std::string& out);
// The prefixed word ("BAPSTIf") or the plain one ("If", "AImAt", ...).
bool readStatementType(std::string_view text, int& value);
void writeStatementType(int value, std::string& out);
// "-1" and every unknown word read 4 (undefined).
bool readLandingZoneDirection(std::string_view text, int& value);
void writeLandingZoneDirection(int value, std::string& out);
// Unknown codes write "Unknown"; "Unknown" and unknown words read 3.
bool readStatus(std::string_view text, int& value);
void writeStatus(int value, std::string& out);
// Letter case ignored; unknown codes write "Error"; "Error" and unknown
// words read 4.
bool readEntityKind(std::string_view text, int& value);
void writeEntityKind(int value, std::string& out);
// Writer only; unknown codes write "Error".
void writeObstacleAvoidanceState(int value, std::string& out);

// A list of unsigned numbers written as 1/2/3. Reading empties the list,
// then reads a number, appends it, and stops at the end of the text or a
// blank, else skips one separator character; false when a number could not
// be read (the list holds what was read before it).
bool readUnsignedList(std::string_view text, std::vector<std::uint32_t>& list);
void writeUnsignedList(const std::vector<std::uint32_t>& list, std::string& out);
// A list of number pairs written as 1/2,3/4, read the same way.
bool readPairList(std::string_view text, std::vector<std::pair<float, float>>& list);
void writePairList(const std::vector<std::pair<float, float>>& list, std::string& out);

} // namespace ai::texts
