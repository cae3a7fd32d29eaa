/*
 * Turns console words into enumeration codes and codes back into words, using constant tables.
 * Most readers take the console word from the text, search a table indexed by code or one that
 * lists a code with each word, and on failure store a fallback code and return false. Writers
 * append to the caller's string and mostly print the indexed name, so an accepted alias comes back
 * as the standard name. Two list formats, unsigned numbers and float pairs, are parsed with an
 * index that moves through the text. Nothing is kept between calls.
 */
#include "AI/Console/AIEnumerationTexts.h"

#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "IO/Console/ConsoleNames.h"
#include "IO/Console/ConsoleTypes.h"

#include "Core/Math/NumberText.h"

namespace ai::texts {

namespace {

// One accepted spelling and its code. Several entries may share a code, which is how aliases work,
// and a word made of digits need not equal its code.
struct Word {
    const char* word;
    int code;
};

// Names indexed by code; null where a code has none.
template <std::size_t N>
void writeIndexed(const char* const (&names)[N], int value, std::string& out, const char* other = nullptr)
{
    // A hole in the table counts the same as a code out of range: both write the other text if one
    // is given and otherwise add nothing. Kit codes 0 (a hole) and 14 (past the end) therefore
    // both print as empty text.
    if (value >= 0 && static_cast<std::size_t>(value) < N && names[value]) {
        out += names[value];
        return;
    }
    if (other)
        out += other;
}

// Exact search that respects case; the position of the match is the code. The value is written
// only on a match, so callers must store their own fallback.
template <std::size_t N>
bool findIndexed(const char* const (&names)[N], std::string_view word, int& value)
{
    for (std::size_t i = 0; i < N; ++i) {
        // The null test has to come first, because comparing a string_view with a null pointer is
        // undefined.
        if (names[i] && word == names[i]) {
            value = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

// The entry's own code is the result, whatever its position. The value stays untouched when
// nothing matches, which lets callers chain this search after findIndexed with ||.
template <std::size_t N>
bool findWord(const Word (&words)[N], std::string_view word, int& value, bool ignoreCase = false)
{
    for (const Word& w : words) {
        if (ignoreCase ? io::equalsNoCase(word, w.word) : word == w.word) {
            value = w.code;
            return true;
        }
    }
    return false;
}

// An indexed table read with its names and a fallback.
template <std::size_t N>
bool readIndexed(const char* const (&names)[N], std::string_view text, int& value, int fallback)
{
    if (findIndexed(names, io::consoleWord(text), value))
        return true;
    // The fallback is stored even though the read fails, so a caller that ignores the result still
    // holds a defined code.
    value = fallback;
    return false;
}

// Code 8 has no word and the last entry is 9, so position and code part ways at the end of this
// table.
const Word kMaterialWords[] = {
    {"Invalid", 0},      {"Ground", 1},       {"Road", 2},
    {"Shallows", 3},     {"DeepWater", 4},    {"DangerObject", 5},
    {"OtherDangerObject", 6}, {"BothDangerObject", 7}, {"NumberOfMaterials", 9},
};

// Codes 0 to 14 by position; a name inserted in the middle would shift the codes after it.
const char* const kInformationTypes[] = {
    "ITUnit",        "ITAir",          "ITHelicopter",  "ITGround",         "ITNaval",
    "ITControlpoint", "ITTransportation", "ITMobile",   "ITStructure",      "ITSoldier",
    "ITObstructedView", "ITNoTemperature", "ITHasWreck", "ITObstacle",      "ITHasCarHorn",
};

// Null entries hold the later names in place: 33, 39 to 46, 50 to 59 and 63 have no name.
// PIFlareFire is therefore 47 and PINone 64.
const char* const kPlayerInputs[] = {
    "PIYaw",           "PIPitch",          "PIRoll",           "PIThrottle",       "PIMouseLookX",
    "PIMouseLookY",    "PICameraX",        "PICameraY",        "PIFire",           "PIAction",
    "PIUse",           "PIMouseLook",      "PIAltSprint",      "PISprint",         "PIWeaponSelect1",
    "PIWeaponSelect2", "PIWeaponSelect3",  "PIWeaponSelect4",  "PIWeaponSelect5",  "PIWeaponSelect6",
    "PIWeaponSelect7", "PIWeaponSelect8",  "PIWeaponSelect9",  "PIPositionSelect1", "PIPositionSelect2",
    "PIPositionSelect3", "PIPositionSelect4", "PIPositionSelect5", "PIPositionSelect6", "PIPositionSelect7",
    "PIPositionSelect8", "PIAltFire",      "PIReload",         nullptr,            "PIDrop",
    "PIToggleCameraMode", "PIToggleCamera", "PILie",           "PICrouch",         nullptr,
    nullptr,           nullptr,            nullptr,            nullptr,            nullptr,
    nullptr,           nullptr,            "PIFlareFire",      "PINextItem",       "PIPrevItem",
    nullptr,           nullptr,            nullptr,            nullptr,            nullptr,
    nullptr,           nullptr,            nullptr,            nullptr,            nullptr,
    "PISayAll",        "PISayTeam",        "PICommunication",  nullptr,            "PINone",
};
// Stops the build when an entry is lost or added; two swapped names would still pass.
static_assert(sizeof(kPlayerInputs) / sizeof(kPlayerInputs[0]) == 65);

// The order differs between the sides: friendly ground, naval and air are 11, 12 and 13, but
// hostile ground, air and naval are 14, 15 and 16. Adding 3 to a friendly code does not always
// give its hostile partner.
const char* const kTemperatureNodes[] = {
    "TTNTop",                 "TTNDynamic",            "TTNStatic",              "TTNFriendly",
    "TTNHostile",             "TTNTactical",           "TTNStrategic",           "TTNFriendGroundAndNaval",
    "TTNHostileGroundAndNaval", "TTNFriendArtillery",  "TTNHostileArtillery",    "TTNFriendGround",
    "TTNFriendNaval",         "TTNFriendAir",          "TTNHostileGround",       "TTNHostileAir",
    "TTNHostileNaval",        "TTNFriendGroundFixed",  "TTNFriendGroundMobile",  "TTNFriendNavalFixed",
    "TTNFriendNavalMobile",   "TTNFriendAirFixed",     "TTNFriendAirMobile",     "TTNHostileGroundFixed",
    "TTNHostileGroundMobile", "TTNHostileNavalFixed",  "TTNHostileNavalMobile",  "TTNHostileAirFixed",
    "TTNHostileAirMobile",    "TTNDefensivePos",       "TTNTopography",          "TTNEditors",
    "TTNFixedWeapons",        "TTNAirfield",           "TTNProduction",          "TTNRadar",
    "TTNTransportation",      "TTNControlPoint",       "TTNSupplies",            "TTNSuppliesRepair",
    "TTNSuppliesAmmunition",
};
static_assert(sizeof(kTemperatureNodes) / sizeof(kTemperatureNodes[0]) == 41);

// Used for writing only. Reading goes through the word table below, so a new type needs entries in
// both.
const char* const kCombatStrengthNames[] = {
    "CSTInfantry", "CSTLightArmour", "CSTHeavyArmour", "CSTNavalArmour", "CSTHelicopter",
    "CSTAirPlane", "CSTTitan",       "CSTMissiles",    "CSTNumberOfTypes",
};
// Codes 0 to 7 each read as a digit, as the full name or as the name without CST, and code 0 also
// takes the spelling "Infantery". Code 8 reads only as "CSTNumberOfTypes", so "8" fails.
// "LightArmour" reads as 1 and is written back as "CSTLightArmour".
const Word kCombatStrengthWords[] = {
    {"0", 0}, {"CSTInfantry", 0}, {"CSTInfantery", 0}, {"Infantry", 0}, {"Infantery", 0},
    {"1", 1}, {"CSTLightArmour", 1}, {"LightArmour", 1},
    {"2", 2}, {"CSTHeavyArmour", 2}, {"HeavyArmour", 2},
    {"3", 3}, {"CSTNavalArmour", 3}, {"NavalArmour", 3},
    {"4", 4}, {"CSTHelicopter", 4}, {"Helicopter", 4},
    {"5", 5}, {"CSTAirPlane", 5}, {"AirPlane", 5},
    {"6", 6}, {"CSTTitan", 6}, {"Titan", 6},
    {"7", 7}, {"CSTMissiles", 7}, {"Missiles", 7},
    {"CSTNumberOfTypes", 8},
};

const char* const kConditionKinds[] = {"Constant", "Homogeneous", "Heterogeneous"};
const char* const kConditionStrengths[] = {"Required", "RequiredPositive", "RequiredNegative",
                                           "Advisory", "AdvisoryPositive", "AdvisoryNegative"};
const char* const kCompareTypes[] = {"Crisp", "Fuzzy", "FuzzySqr"};
const char* const kConditionSides[] = {"Friendly", "Enemy", "Both"};

// Three groups of three, each in the order plain, greater, smaller. The symbols below must keep
// the same numbering, since a code read from a symbol is written with the name from this table.
const char* const kCompareNames[] = {"Equal",           "EqualGreater",    "EqualSmaller",
                                     "Quotient",        "QuotientGreater", "QuotientSmaller",
                                     "Difference",      "DifferenceGreater", "DifferenceSmaller"};
// Symbols are compared as whole words, so "=" cannot match the start of a longer symbol and the
// order of the entries does not matter.
const Word kCompareSymbols[] = {{"=", 0}, {">=", 1}, {"<=", 2}, {"/", 3}, {">/", 4},
                                {"</", 5}, {"-", 6}, {">-", 7}, {"<-", 8}};

// Codes 0, 21 and 25 have no name and cannot be read or written; their null entries keep Front at
// 22 and Neutral at 26.
const char* const kStrategicObjectTypes[] = {
    nullptr,        "Flank",         "Centre",       "Base",         "Close",        "Remote",
    "AirSpawner",   "LandSpawner",   "NavalSpawner", "SoldierSpawner", "StrongPoint", "ChokePoint",
    "Bridge",       "AirField",      "SupplyPoint",  "Route",        "ControlPoint", "North",
    "West",         "South",         "East",         nullptr,        "Front",        "Safe",
    "Enemy",        nullptr,         "Neutral",
};
static_assert(sizeof(kStrategicObjectTypes) / sizeof(kStrategicObjectTypes[0]) == 27);

// Some words also occur among the strategic object types under other codes: "Flank" is 22 here and
// 1 there, so codes of the two tables must not be mixed.
const char* const kConditionals[] = {
    "Carrier",      "BattleShip",   "LCVP",         "Naval",        "Bomber",       "Fighter",
    "AntiAir",      "Air",          "Infantery",    "Artillery",    "AntiTank",     "HeavyAttack",
    "FastAttack",   "Ticket",       "ControlPoint", "Time",         "StartTime",    "Attacks",
    "Defences",     "NumberOfFriendlyAreas", "NumberOfNeutralAreas", "NumberOfHostileAreas", "Flank", "Base",
    "Close",        "Centre",       "Remote",       "Route",        "Bridge",       "North",
    "West",         "South",        "East",         "FrontFlank",   "FrontBase",    "FrontClose",
    "FrontCentre",  "FrontRemote",  "FrontNeutral", "Front",        "Safe",         "EnemyObject",
    "UnReachable",  "UnitConstant",
};
static_assert(sizeof(kConditionals) / sizeof(kConditionals[0]) == 44);

const char* const kKitNames[] = {
    nullptr,       "KTAssault",   "KTSupport",   "KTAT",        "KTEngineer",  "KTMedic",      "KTSpecops",
    "KTSniper",    "KTExtended1", "KTExtended2", "KTExtended3", "KTExtended4", "KTExtended5", "KTExtended6",
};
// The digits are a numbering of their own, not the codes: "0" is Specops with code 6, "1" is
// Sniper with code 7, "2" is Assault with code 1, and from "7" on the code is one higher than the
// digit. A code typed as a digit can select another kit: "3" gives Support, code 2.
const Word kKitWords[] = {
    {"Assault", 1},   {"2", 1},  {"Support", 2},   {"3", 2},  {"AT", 3},        {"6", 3},
    {"Engineer", 4},  {"4", 4},  {"Medic", 5},     {"5", 5},  {"Specops", 6},   {"0", 6},
    {"Sniper", 7},    {"1", 7},  {"Extended1", 8}, {"7", 8},  {"Extended2", 9}, {"8", 9},
    {"Extended3", 10}, {"9", 10}, {"Extended4", 11}, {"10", 11}, {"Extended5", 12}, {"11", 12},
    {"Extended6", 13}, {"12", 13},
};

// Only writeConditionType uses this table, so entries need not be single words. The null at 48
// keeps IsTriggered at 49.
const char* const kConditionTypes[] = {
    "LookDeviation",     "Precision",          "Precision3d",         "BombPrecision3d",     "&&",
    "EndOfPath",         "false",              "Generic1Arg",         "Generic2Arg",         "InsideBattleZone",
    "Iteration",         "LineOfFire",         "PointDistance",       "PointInFront",        "!",
    "DistanceToProj",    "StrategicObjectStatus", "ObjectBehind",     "ObjectDistance",      "ObjectDistanceToPoint",
    "ObjectEnemyOccupied", "ObjectExists",     "ObjectHealth",        "ObjectInFront",       "ObjectInLandingZone",
    "ObjectInsideFrustum", "ObjectLineOfFire", "ObjectManDown",       "ObjectMoved",         "ObjectOccupied",
    "ObjectSpeed",       "ObjectTouchingGround", "ObjectValidAiming", "ObjectValidPosition", "ObjectVisible",
    "||",                "PointAt",            "Position",            "SharedCondition",     "Time",
    "true",              "WeaponMagAmmo",      "WeaponTotalAmmo",     "TotalWeaponAmmo",     "WeaponReadyToFire",
    "WeaponTargetReachable", "WeaponHeat",     "WeaponHasLockOnTarget", nullptr,             "IsTriggered",
    "Allow fire",        "Sprinting",          "Zoomed",              "Detonator active",    "Weapon active",
    "<",                 "Ok to throw grenade", "Splash damage",      "Wait For Passengers",
};
static_assert(sizeof(kConditionTypes) / sizeof(kConditionTypes[0]) == 59);

// The plain words the statement reader accepts where they differ from the
// printed names.
const Word kStatementWords[] = {
    {"If", BAPSTIf}, {"While", BAPSTWhile}, {"AImAt", BAPSTAimAt}, {"ChangeVehicle", BAPSTICChangeVehicle},
    {"TurnLock", BAPSTICTurnLock},
};

const char* const kLandingZoneNames[] = {"LZXMin", "LZZMin", "LZXMax", "LZZMax", "LZUndefined"};
// Both "-1" and "4" read as undefined and count as success, while an unknown word stores the
// undefined constant and reports failure.
const Word kLandingZoneWords[] = {
    {"XMin", 0}, {"0", 0}, {"ZMin", 1}, {"1", 1}, {"XMax", 2}, {"2", 2}, {"ZMax", 3}, {"3", 3},
    {"Undefined", 4}, {"-1", 4}, {"4", 4},
};

const char* const kStatusNames[] = {"Owned", "Hostile", "Neutral"};
// readEntityKind loops over exactly three entries, so a fourth kind needs its bound changed too.
const char* const kEntityKinds[] = {"Bullet", "Vehicle", "Soldier"};

// Codes 0 to 16 by position, used for writing only.
const char* const kAvoidanceStates[] = {
    "Forward",
    "Behind",
    "Right Forwards",
    "Left Forwards",
    "Avoid obstacle forwards left",
    "Avoid obstacle forwards right",
    "Avoid Obstacle Forward",
    "Ignore obstacle",
    "Back up",
    "Right Backwards",
    "Avoid Obstacle Backwards",
    "Left Backwards",
    "Back up until room",
    "Avoid obstacle backwards right",
    "Avoid obstacle backwards left",
    "Turn left",
    "Turn right",
};

// The size test guards the character access. The list readers treat a blank like the end of the
// text, so whatever follows it is ignored.
bool isBlankOrEnd(std::string_view text, std::size_t i)
{
    return i >= text.size() || io::isConsoleSpace(text[i]);
}

// An unsigned decimal number at i (white space skipped); false without
// digits or past 32 bits.
bool readUnsignedAt(std::string_view text, std::size_t& i, std::uint32_t& value)
{
    while (i < text.size() && io::isConsoleSpace(text[i]))
        ++i;
    // The 64-bit sum has room for one digit past the limit: at most 4294967295 goes into a step,
    // and ten times that plus 9 still fits. Testing after each digit stops the sum before it can
    // wrap, so 4294967296 is refused at its last digit.
    std::uint64_t m = 0;
    std::size_t start = i;
    while (i < text.size() && io::isConsoleDigit(text[i])) {
        m = m * 10 + static_cast<unsigned>(text[i] - '0');
        if (m > UINT32_MAX)
            return false;
        ++i;
    }
    // A sign is not a digit, so "-5" and "+5" end here, as does an empty text.
    if (i == start)
        return false;
    // Set only on success. The index may already have moved past blanks or digits when the read
    // fails, so a caller cannot retry from it.
    value = static_cast<std::uint32_t>(m);
    return true;
}

} // namespace

// Unlike the other readers, this one ignores case and leaves the value as the caller set it when
// the word is unknown; no fallback is stored.
bool readMaterialId(std::string_view text, std::uint8_t& value)
{
    int code = 0;
    if (!findWord(kMaterialWords, io::consoleWord(text), code, true))
        return false;
    value = static_cast<std::uint8_t>(code);
    return true;
}

bool readInformationType(std::string_view text, int& value)
{
    return readIndexed(kInformationTypes, text, value, kInformationTypeNone);
}
void writeInformationType(int value, std::string& out) { writeIndexed(kInformationTypes, value, out); }

bool readPlayerInputMap(std::string_view text, int& value)
{
    return readIndexed(kPlayerInputs, text, value, kPlayerInputMapNone);
}
void writePlayerInputMap(int value, std::string& out) { writeIndexed(kPlayerInputs, value, out); }

bool readTemperatureTreeNode(std::string_view text, int& value)
{
    return readIndexed(kTemperatureNodes, text, value, kTemperatureTreeNodeNone);
}
void writeTemperatureTreeNode(int value, std::string& out) { writeIndexed(kTemperatureNodes, value, out); }

bool readCombatStrengthType(std::string_view text, int& value)
{
    if (findWord(kCombatStrengthWords, io::consoleWord(text), value))
        return true;
    value = kCombatStrengthTypeNone;
    return false;
}
void writeCombatStrengthType(int value, std::string& out) { writeIndexed(kCombatStrengthNames, value, out); }

bool readConditionKind(std::string_view text, int& value)
{
    return readIndexed(kConditionKinds, text, value, kConditionKindNone);
}
void writeConditionKind(int value, std::string& out) { writeIndexed(kConditionKinds, value, out); }

bool readConditionStrength(std::string_view text, int& value)
{
    return readIndexed(kConditionStrengths, text, value, kConditionStrengthNone);
}
void writeConditionStrength(int value, std::string& out) { writeIndexed(kConditionStrengths, value, out); }

bool readCompareType(std::string_view text, int& value)
{
    return readIndexed(kCompareTypes, text, value, kCompareTypeNone);
}
void writeCompareType(int value, std::string& out) { writeIndexed(kCompareTypes, value, out); }

bool readConditionSide(std::string_view text, int& value)
{
    return readIndexed(kConditionSides, text, value, kConditionSideNone);
}
void writeConditionSide(int value, std::string& out) { writeIndexed(kConditionSides, value, out); }

bool readCompare(std::string_view text, int& value)
{
    const std::string_view word = io::consoleWord(text);
    // A failed name search leaves the value alone, so the symbols can be tried next. For ">=" the
    // names fail and the symbols give 1, which is later written as "EqualGreater".
    if (findIndexed(kCompareNames, word, value) || findWord(kCompareSymbols, word, value))
        return true;
    value = kCompareNone;
    return false;
}
void writeCompare(int value, std::string& out) { writeIndexed(kCompareNames, value, out); }

bool readStrategicObjectType(std::string_view text, int& value)
{
    return readIndexed(kStrategicObjectTypes, text, value, kStrategicObjectTypeNone);
}
void writeStrategicObjectType(int value, std::string& out) { writeIndexed(kStrategicObjectTypes, value, out); }

bool readConditional(std::string_view text, int& value)
{
    const std::string_view word = io::consoleWord(text);
    // "HeavyNaval" and "Infantry" are missing from the indexed table and are mapped by hand to 1
    // and 8. The table's own spelling "Infantery" also reads as 8 and is the form written back.
    if (word == "HeavyNaval") {
        value = 1;
        return true;
    }
    if (word == "Infantry") {
        value = 8;
        return true;
    }
    // "BattleShip" is written for 1 but not read back.
    if (word != "BattleShip" && findIndexed(kConditionals, word, value))
        return true;
    value = kConditionalNone;
    return false;
}
void writeConditional(int value, std::string& out) { writeIndexed(kConditionals, value, out); }

bool readKitType(std::string_view text, int& value)
{
    const std::string_view word = io::consoleWord(text);
    // Names with the KT prefix are tried first, then plain names and digits. No word is in both
    // tables, so the order does not affect the result: "KTAT", "AT" and "6" all give 3.
    if (findIndexed(kKitNames, word, value) || findWord(kKitWords, word, value))
        return true;
    value = kKitTypeNone;
    return false;
}
void writeKitType(int value, std::string& out) { writeIndexed(kKitNames, value, out); }

void writeConditionType(int value, std::string& out) { writeIndexed(kConditionTypes, value, out); }

// A word that begins with BAPST and goes on after it is matched only against the enumerator names;
// any other word goes through the extra words and then the printed names. The branches do not fall
// into each other, so a prefixed word that matches nothing gets the fallback.
bool readStatementType(std::string_view text, int& value)
{
    std::string_view word = io::consoleWord(text);
    constexpr std::string_view kPrefix = "BAPST";
    // The strict size test sends the bare word "BAPST" to the other branch, so the rest compared
    // below is never empty.
    if (word.size() > kPrefix.size() && word.substr(0, kPrefix.size()) == kPrefix) {
        // The prefixed word is the enumerator's own name.
        const std::string_view rest = word.substr(kPrefix.size());
        for (int code = 0; code < BAPSTNumberOfTypes; ++code) {
            const std::string_view name = statementTypeName(code);
            if (name.empty())
                continue;
            // The printed names of 3, 5 and 6 differ from the enumerators.
            const std::string_view enumerator = code == BAPSTIf ? "If" : code == BAPSTWhile ? "While" : name;
            if (rest == enumerator) {
                value = code;
                return true;
            }
        }
    } else {
        // The five codes in this table are reached only here, because the loop below skips them.
        // "If" gives BAPSTIf, while the printed form "if" does not read.
        if (findWord(kStatementWords, word, value))
            return true;
        for (int code = 0; code < BAPSTNumberOfTypes; ++code) {
            // Codes with an empty name must be skipped, or an empty word would match the first of
            // them.
            const std::string_view name = statementTypeName(code);
            // "if", "while" and "AimAt" are printed but not read; the two IC
            // kinds read without their prefix.
            if (name.empty() || code == BAPSTIf || code == BAPSTWhile || code == BAPSTAimAt ||
                code == BAPSTICChangeVehicle || code == BAPSTICTurnLock)
                continue;
            if (word == name) {
                value = code;
                return true;
            }
        }
    }
    value = kStatementTypeNone;
    return false;
}
// The statement names live outside this file's tables, so printStatementType decides what an
// unknown code prints.
void writeStatementType(int value, std::string& out) { printStatementType(value, out); }

bool readLandingZoneDirection(std::string_view text, int& value)
{
    const std::string_view word = io::consoleWord(text);
    // "LZXMin", "XMin" and "0" all give code 0; only the first form is written back.
    if (findIndexed(kLandingZoneNames, word, value) || findWord(kLandingZoneWords, word, value))
        return true;
    value = kLandingZoneUndefined;
    return false;
}
void writeLandingZoneDirection(int value, std::string& out) { writeIndexed(kLandingZoneNames, value, out); }

bool readStatus(std::string_view text, int& value)
{
    const std::string_view word = io::consoleWord(text);
    if (findIndexed(kStatusNames, word, value))
        return true;
    value = kStatusUnknown;
    // "Unknown" stores the same code as a word that does not read; only the return value tells the
    // two apart.
    return word == "Unknown";
}
void writeStatus(int value, std::string& out) { writeIndexed(kStatusNames, value, out, "Unknown"); }

bool readEntityKind(std::string_view text, int& value)
{
    const std::string_view word = io::consoleWord(text);
    // The names are compared without regard to case, so "vehicle" gives 1, whereas the status
    // reader needs the exact spelling.
    for (int i = 0; i < 3; ++i) {
        if (io::equalsNoCase(word, kEntityKinds[i])) {
            value = i;
            return true;
        }
    }
    value = kEntityKindError;
    // "Error" is a valid word for the fallback code, so it returns true where other unmatched
    // words return false.
    return io::equalsNoCase(word, "Error");
}
void writeEntityKind(int value, std::string& out) { writeIndexed(kEntityKinds, value, out, "Error"); }

// A code outside 0 to 16 prints "Error", so this writer always adds some text.
void writeObstacleAvoidanceState(int value, std::string& out)
{
    writeIndexed(kAvoidanceStates, value, out, "Error");
}

// The list is emptied first and filled during the read, so a failure leaves the numbers found so
// far: "1/2/" returns false with 1 and 2 in the list. An empty text fails with an empty list.
bool readUnsignedList(std::string_view text, std::vector<std::uint32_t>& list)
{
    list.clear();
    std::size_t i = 0;
    while (true) {
        std::uint32_t value = 0;
        if (!readUnsignedAt(text, i, value))
            return false;
        list.push_back(value);
        if (isBlankOrEnd(text, i))
            return true;
        // Any single character that is not blank separates two numbers, so "12-7" gives 12 and 7.
        // Blanks after a separator are skipped by the number reader: "1/ 2" gives both numbers,
        // but "1 /2" ends after 1.
        ++i;
    }
}

// An empty list adds nothing to the string, and readUnsignedList does not accept an empty text in
// return.
void writeUnsignedList(const std::vector<std::uint32_t>& list, std::string& out)
{
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (k > 0)
            out += '/';
        io::appendConsoleU32(out, list[k]);
    }
}

// Reads "1/2,3/4" as the pairs (1, 2) and (3, 4). Success needs a complete last pair: "1/2,3"
// returns false but leaves (1, 2) in the list.
bool readPairList(std::string_view text, std::vector<std::pair<float, float>>& list)
{
    list.clear();
    std::size_t i = 0;
    while (true) {
        float a = 0.0f;
        float b = 0.0f;
        // A separator must follow the first number directly and may be any character but a blank.
        // The size test comes before the access to text[i], since the number may end the text.
        if (!math::text::readFloat(text, i, a) || i >= text.size() || io::isConsoleSpace(text[i]))
            return false;
        ++i;
        if (!math::text::readFloat(text, i, b))
            return false;
        // Added only once both halves are read, so the list never holds half a pair.
        list.emplace_back(a, b);
        if (isBlankOrEnd(text, i))
            return true;
        ++i;
    }
}

// The slash and comma help a person tell pairs apart; readPairList steps over one character in
// either place without checking which it is.
void writePairList(const std::vector<std::pair<float, float>>& list, std::string& out)
{
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (k > 0)
            out += ',';
        io::appendConsoleFloat(out, list[k].first);
        out += '/';
        io::appendConsoleFloat(out, list[k].second);
    }
}

} // namespace ai::texts
