// The text forms of the AI's enumerations and lists: every reader's accepted
// words, asymmetries and fallbacks, every writer's names and its codes
// without a name, and the two list forms.

#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/Console/AIEnumerationTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ai {
namespace {

using namespace texts;

using Reader = bool (*)(std::string_view, int&);
using Writer = void (*)(int, std::string&);

// One call of a reader and what must come of it. The type text only labels a failure message,
// since a function pointer prints nothing useful.
struct ReadCase {
    const char* type;
    Reader read;
    const char* text;
    // Value the target must hold after the call, checked for refused words too, because these
    // readers store a fallback code. "All" and "CSTNumberOfTypes" both leave 8 for
    // CombatStrengthType, so only the returned bool tells a refusal from a real 8.
    int code;
    bool accepted;
};

// Runs one table through the readers that share the int target. Leading blanks are skipped and
// text after the first word is ignored, so "TTNTop x" reads as 0. Whether case matters depends on
// the type: "ttntop" is refused, yet "vEHICLE" is read as 1. The fallback also differs by type,
// for example -1 for PlayerInputMap and 44 for BAPStatementType, so callers cannot test for one
// common failure value.
TEST(AIEnumerationTexts, ReadersTakeTheFirstWordAndFallBack)
{
    // A number in the text is not always the code itself. CombatStrengthType reads "7" as 7, but
    // KitType maps "0" to 6, "2" to 1 and "12" to 13, and LandingZoneDirection maps "-1" to 4.
    // Statement words are accepted in particular spellings: "AImAt" and "BAPSTAimAt" both give 6
    // while "AimAt" is refused. Data written with these exact words depends on each of these rows.
    const ReadCase cases[] = {
        {"TemperatureTreeNode", &readTemperatureTreeNode, "TTNTop", 0, true},
        {"TemperatureTreeNode", &readTemperatureTreeNode, "ttntop", -1, false},
        {"TemperatureTreeNode", &readTemperatureTreeNode, "TTNTop x", 0, true},
        {"TemperatureTreeNode", &readTemperatureTreeNode, "  TTNSuppliesAmmunition", 40, true},
        {"InformationType", &readInformationType, "ITHasCarHorn", 14, true},
        {"InformationType", &readInformationType, "ITNothing", -1, false},
        {"PlayerInputMap", &readPlayerInputMap, "PINone", 64, true},
        {"PlayerInputMap", &readPlayerInputMap, "PIFlareFire", 47, true},
        {"PlayerInputMap", &readPlayerInputMap, "PIWeaponSelect9", 22, true},
        {"PlayerInputMap", &readPlayerInputMap, "", -1, false},
        {"CombatStrengthType", &readCombatStrengthType, "Infantery", 0, true},
        {"CombatStrengthType", &readCombatStrengthType, "7", 7, true},
        {"CombatStrengthType", &readCombatStrengthType, "CSTNumberOfTypes", 8, true},
        {"CombatStrengthType", &readCombatStrengthType, "All", 8, false},
        {"CombatStrengthType", &readCombatStrengthType, "infantry", 8, false},
        {"Kind", &readConditionKind, "Heterogeneous", 2, true},
        {"Kind", &readConditionKind, "Other", 4, false},
        {"ConditionStrength", &readConditionStrength, "AdvisoryNegative", 5, true},
        {"ConditionStrength", &readConditionStrength, "x", 6, false},
        {"CompareType", &readCompareType, "FuzzySqr", 2, true},
        {"CompareType", &readCompareType, "", 3, false},
        {"ConditionSide", &readConditionSide, "Both", 2, true},
        {"ConditionSide", &readConditionSide, "Neither", 3, false},
        {"Compare", &readCompare, ">=", 1, true},
        {"Compare", &readCompare, "<-", 8, true},
        {"Compare", &readCompare, "DifferenceGreater", 7, true},
        {"Compare", &readCompare, "<>", 9, false},
        {"StrategicObjectType", &readStrategicObjectType, "Flank", 1, true},
        {"StrategicObjectType", &readStrategicObjectType, "Neutral", 26, true},
        {"StrategicObjectType", &readStrategicObjectType, "Nowhere", 27, false},
        {"Conditional", &readConditional, "HeavyNaval", 1, true},
        {"Conditional", &readConditional, "BattleShip", 44, false},
        {"Conditional", &readConditional, "Infantry", 8, true},
        {"Conditional", &readConditional, "Infantery", 8, true},
        {"Conditional", &readConditional, "UnitConstant", 43, true},
        {"KitType", &readKitType, "0", 6, true},
        {"KitType", &readKitType, "2", 1, true},
        {"KitType", &readKitType, "12", 13, true},
        {"KitType", &readKitType, "KTAT", 3, true},
        {"KitType", &readKitType, "Medic", 5, true},
        {"KitType", &readKitType, "13", 14, false},
        {"BAPStatementType", &readStatementType, "If", 3, true},
        {"BAPStatementType", &readStatementType, "BAPSTIf", 3, true},
        {"BAPStatementType", &readStatementType, "if", 44, false},
        {"BAPStatementType", &readStatementType, "While", 5, true},
        {"BAPStatementType", &readStatementType, "while", 44, false},
        {"BAPStatementType", &readStatementType, "AImAt", 6, true},
        {"BAPStatementType", &readStatementType, "AimAt", 44, false},
        {"BAPStatementType", &readStatementType, "BAPSTAimAt", 6, true},
        {"BAPStatementType", &readStatementType, "ChangeVehicle", 28, true},
        {"BAPStatementType", &readStatementType, "BAPSTICChangeVehicle", 28, true},
        {"BAPStatementType", &readStatementType, "ICChangeVehicle", 44, false},
        {"BAPStatementType", &readStatementType, "TurnLock", 30, true},
        {"BAPStatementType", &readStatementType, "ControlZoom", 43, true},
        {"BAPStatementType", &readStatementType, "BAPST", 44, false},
        {"LandingZoneDirection", &readLandingZoneDirection, "-1", 4, true},
        {"LandingZoneDirection", &readLandingZoneDirection, "ZMin", 1, true},
        {"LandingZoneDirection", &readLandingZoneDirection, "LZXMax", 2, true},
        {"LandingZoneDirection", &readLandingZoneDirection, "3", 3, true},
        {"LandingZoneDirection", &readLandingZoneDirection, "north", 4, false},
        {"Status", &readStatus, "Hostile", 1, true},
        {"Status", &readStatus, "", 3, false},
        {"Status", &readStatus, "Unknown", 3, true},
        {"EntityKind", &readEntityKind, "vEHICLE", 1, true},
        {"EntityKind", &readEntityKind, "Error", 4, true},
        {"EntityKind", &readEntityKind, "Bullets", 4, false},
    };
    for (const ReadCase& c : cases) {
        // No row expects 12345, so a reader that returns without storing anything fails the value
        // check below.
        int value = 12345;
        EXPECT_EQ(c.read(c.text, value), c.accepted) << c.type << " \"" << c.text << "\"";
        EXPECT_EQ(value, c.code) << c.type << " \"" << c.text << "\"";
    }
}

// This reader has a test of its own because its target is a std::uint8_t, which does not fit the
// Reader pointer, and because it stores no fallback: after a refusal the caller's earlier value is
// still there.
TEST(AIEnumerationTexts, MaterialIdIgnoresCaseAndLeavesItsTargetAloneOnAnUnknownWord)
{
    const struct {
        const char* text;
        int code;
    } cases[] = {{"deepwater", 4}, {"INVALID", 0}, {"BothDangerObject", 7}, {"numberofmaterials", 9}};
    for (const auto& c : cases) {
        // None of the expected codes is 200, so an accepted word must really overwrite the target.
        std::uint8_t value = 200;
        EXPECT_TRUE(readMaterialId(c.text, value)) << c.text;
        EXPECT_EQ(value, c.code) << c.text;
    }
    // Near misses in several ways: no text, a bare number, the tail of the accepted "deepwater",
    // and "numberofmaterials" short of its last letter. Only whole words count, and digits are not
    // taken as codes here.
    for (const char* text : {"", "8", "Water", "NumberOfMaterial"}) {
        std::uint8_t value = 77;
        EXPECT_FALSE(readMaterialId(text, value)) << text;
        EXPECT_EQ(value, 77) << text;
    }
}

// One call of a writer and the text it must add. An empty text means the code has no name and the
// writer adds nothing.
struct WriteCase {
    const char* type;
    Writer write;
    int code;
    const char* text;
};

// Writers return void, so a caller can notice a code without a name only by the string not
// growing. Some types write a default word instead: Status gives "Unknown" for both 3 and -7, and
// EntityKind gives "Error" for 3.
TEST(AIEnumerationTexts, WritersWriteTheNameOrTheirDefault)
{
    // Nameless codes also lie inside a range, not just past its end: statement codes 24 and 29,
    // and strategic object codes 0, 21 and 25. An empty result therefore does not prove that a
    // code is out of range.
    const WriteCase cases[] = {
        {"StatementType", &writeStatementType, 3, "if"},
        {"StatementType", &writeStatementType, 6, "AimAt"},
        {"StatementType", &writeStatementType, 24, ""},
        {"StatementType", &writeStatementType, 29, ""},
        {"StatementType", &writeStatementType, 44, ""},
        {"Conditional", &writeConditional, 1, "BattleShip"},
        {"Conditional", &writeConditional, 8, "Infantery"},
        {"Conditional", &writeConditional, 44, ""},
        {"StrategicObjectType", &writeStrategicObjectType, 0, ""},
        {"StrategicObjectType", &writeStrategicObjectType, 21, ""},
        {"StrategicObjectType", &writeStrategicObjectType, 25, ""},
        {"StrategicObjectType", &writeStrategicObjectType, 26, "Neutral"},
        {"KitType", &writeKitType, 0, ""},
        {"KitType", &writeKitType, 6, "KTSpecops"},
        {"KitType", &writeKitType, 14, ""},
        {"CombatStrengthType", &writeCombatStrengthType, 8, "CSTNumberOfTypes"},
        {"CombatStrengthType", &writeCombatStrengthType, -1, ""},
        {"Compare", &writeCompare, 5, "QuotientSmaller"},
        {"LandingZoneDirection", &writeLandingZoneDirection, 4, "LZUndefined"},
        {"Status", &writeStatus, 2, "Neutral"},
        {"Status", &writeStatus, 3, "Unknown"},
        {"Status", &writeStatus, -7, "Unknown"},
        {"EntityKind", &writeEntityKind, 2, "Soldier"},
        {"EntityKind", &writeEntityKind, 3, "Error"},
        {"ConditionType", &writeConditionType, 4, "&&"},
        {"ConditionType", &writeConditionType, 48, ""},
        {"ConditionType", &writeConditionType, 50, "Allow fire"},
        {"ConditionType", &writeConditionType, 58, "Wait For Passengers"},
        {"ConditionType", &writeConditionType, 59, ""},
        {"ObstacleAvoidanceState", &writeObstacleAvoidanceState, 16, "Turn right"},
        {"ObstacleAvoidanceState", &writeObstacleAvoidanceState, 17, "Error"},
        {"PlayerInputMap", &writePlayerInputMap, 33, ""},
        {"PlayerInputMap", &writePlayerInputMap, 64, "PINone"},
        {"InformationType", &writeInformationType, 15, ""},
    };
    for (const WriteCase& c : cases) {
        // The leading mark shows that writers append and do not assign. Statement code 3 must give
        // "<if", and a nameless code must leave "<" as it was.
        std::string out = "<";
        c.write(c.code, out);
        EXPECT_EQ(out, std::string("<") + c.text) << c.type << " " << c.code;
    }
}

// Every name a writer writes reads back to its code, except the names the
// readers spell otherwise.
TEST(AIEnumerationTexts, WrittenNamesReadBackExceptTheKnownAsymmetries)
{
    // Each row gives an inclusive range of codes to write and read back. The ranges leave out
    // codes that cannot return: EntityKind stops at 2 because 3 is written as "Error", which reads
    // back as 4.
    const struct {
        const char* type;
        Reader read;
        Writer write;
        int first;
        int last;
        // Codes whose written name must not read back to the same code. Statement code 3 is
        // written as "if", which the reader refuses, leaving 44; Conditional code 1 is written as
        // "BattleShip", which also ends as 44.
        std::vector<int> asymmetric;
    } types[] = {
        {"InformationType", &readInformationType, &writeInformationType, 0, 14, {}},
        {"PlayerInputMap", &readPlayerInputMap, &writePlayerInputMap, 0, 64, {}},
        {"TemperatureTreeNode", &readTemperatureTreeNode, &writeTemperatureTreeNode, 0, 40, {}},
        {"CombatStrengthType", &readCombatStrengthType, &writeCombatStrengthType, 0, 8, {}},
        {"Kind", &readConditionKind, &writeConditionKind, 0, 2, {}},
        {"ConditionStrength", &readConditionStrength, &writeConditionStrength, 0, 5, {}},
        {"CompareType", &readCompareType, &writeCompareType, 0, 2, {}},
        {"ConditionSide", &readConditionSide, &writeConditionSide, 0, 2, {}},
        {"Compare", &readCompare, &writeCompare, 0, 8, {}},
        {"StrategicObjectType", &readStrategicObjectType, &writeStrategicObjectType, 0, 26, {}},
        {"Conditional", &readConditional, &writeConditional, 0, 43, {1}},
        {"KitType", &readKitType, &writeKitType, 1, 13, {}},
        {"BAPStatementType", &readStatementType, &writeStatementType, 0, 43, {3, 5, 6, 28, 30}},
        {"LandingZoneDirection", &readLandingZoneDirection, &writeLandingZoneDirection, 0, 4, {}},
        {"Status", &readStatus, &writeStatus, 0, 2, {}},
        {"EntityKind", &readEntityKind, &writeEntityKind, 0, 2, {}},
    };
    for (const auto& t : types) {
        int named = 0;
        for (int code = t.first; code <= t.last; ++code) {
            std::string name;
            t.write(code, name);
            // A nameless code leaves no word to read, and empty text could at best give the
            // reader's fallback, so the code is skipped.
            if (name.empty())
                continue;
            ++named;
            int value = -99;
            const bool asymmetric =
                std::find(t.asymmetric.begin(), t.asymmetric.end(), code) != t.asymmetric.end();
            // The returned bool is dropped on purpose of the comparison below, which looks only at
            // the code left in the target.
            t.read(name, value);
            // The exceptions are asserted too, not skipped. Once a reader accepts one of these
            // written names, this fails until the code is taken off the row's list.
            if (asymmetric)
                EXPECT_NE(value, code) << t.type << " " << name;
            else
                EXPECT_EQ(value, code) << t.type << " " << name;
        }
        // Without this, a writer that wrote nothing would have every code skipped and the row
        // would pass unchecked.
        EXPECT_GT(named, 0) << t.type;
    }
}

TEST(AIEnumerationTexts, StatementNamesMatchTheirCodes)
{
    EXPECT_EQ(statementTypeName(BAPSTParallel), "Parallel");
    EXPECT_EQ(statementTypeName(BAPSTTriggerContinously), "TriggerContinously");
    EXPECT_EQ(statementTypeName(BAPSTSoldierPose), "SoldierPose");
    EXPECT_EQ(statementTypeName(BAPSTICTurnLock), "ICTurnLock");
    EXPECT_EQ(statementTypeName(BAPSTControlZoom), "ControlZoom");
    // A code below the range must give an empty name, so the lookup may be called with it.
    EXPECT_EQ(statementTypeName(-1), "");
    int named = 0;
    for (int code = 0; code < BAPSTNumberOfTypes; ++code)
        named += statementTypeName(code).empty() ? 0 : 1;
    // Codes 0 to 43, less 24 and 29, which are written as nothing above, leave 42 names. Adding or
    // naming a statement changes this count.
    EXPECT_EQ(named, 42);
}

TEST(AIEnumerationTexts, ListsRoundTripAndStopAtABlank)
{
    std::vector<std::uint32_t> list = {1, 2, 3};
    std::string text;
    writeUnsignedList(list, text);
    EXPECT_EQ(text, "1/2/3");
    // The old 9 must vanish: the reader replaces the list's contents and does not append to them.
    std::vector<std::uint32_t> back = {9};
    EXPECT_TRUE(readUnsignedList(text, back));
    EXPECT_EQ(back, list);
    std::string empty;
    // An empty list is written as no text, which the reader refuses further down, so an empty list
    // does not survive a round trip.
    writeUnsignedList({}, empty);
    EXPECT_EQ(empty, "");
    // Any one separator; a blank ends the list.
    EXPECT_TRUE(readUnsignedList("4;5,6 7", back));
    // The 7 after the blank is dropped without an error; the call still returns true.
    EXPECT_EQ(back, (std::vector<std::uint32_t>{4, 5, 6}));
    // A minus sign, a number past 32 bits or a missing number fails, keeping
    // what was read before.
    EXPECT_FALSE(readUnsignedList("1/-2", back));
    EXPECT_EQ(back, (std::vector<std::uint32_t>{1}));
    EXPECT_FALSE(readUnsignedList("4294967296", back));
    // 4294967296 is 2 to the power 32, one more than the type can hold. The list held 1 from the
    // call before, so its being empty shows that it is cleared even when the first number fails.
    EXPECT_TRUE(back.empty());
    EXPECT_FALSE(readUnsignedList("", back));

    // These values have exact float forms, so the comparison after the round trip can be exact.
    std::vector<std::pair<float, float>> pairs = {{1.5f, 2}, {-3, 4}};
    std::string pairText;
    writePairList(pairs, pairText);
    // A slash joins the two halves of a pair and a comma parts the pairs. Whole numbers are
    // written without a decimal point.
    EXPECT_EQ(pairText, "1.5/2,-3/4");
    std::vector<std::pair<float, float>> pairsBack;
    EXPECT_TRUE(readPairList(pairText, pairsBack));
    EXPECT_EQ(pairsBack, pairs);
    EXPECT_FALSE(readPairList("1/2,3", pairsBack));
    // The list held two pairs before the call. The complete pair 1/2 is kept, and the 3 without a
    // partner adds nothing.
    EXPECT_EQ(pairsBack.size(), 1u);
}

} // namespace
} // namespace ai
