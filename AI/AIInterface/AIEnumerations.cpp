/*
 * Translates between the AI's enumeration values and the words used for them in console scripts.
 * Tables of names, indexed by value, serve both directions, and thin public readers and writers
 * add the rules of each enumeration. The same functions are wrapped as console types, which
 * registerAITemplateConsoleTypes hands to the console together with two aliases. Readers report
 * failure in their result and still store a fallback value.
 */
#include "AI/AIInterface/AIEnumerations.h"

#include "IO/Console/ConsoleTypes.h"

#include <cstring>

namespace ai {

namespace {

// The position in each of these tables is the enumeration value, so a new name must go where its
// enumerator stands.
const char* const kInformationNames[] = {
    "ITUnit",       "ITAir",     "ITHelicopter",     "ITGround",         "ITNaval",
    "ITControlpoint", "ITTransportation", "ITMobile", "ITStructure",     "ITSoldier",
    "ITObstructedView", "ITNoTemperature", "ITHasWreck", "ITObstacle",  "ITHasCarHorn",
};
const char* const kCombatStrengthNames[] = {
    "CSTInfantry", "CSTLightArmour", "CSTHeavyArmour", "CSTNavalArmour",
    "CSTHelicopter", "CSTAirPlane", "CSTTitan", "CSTMissiles",
};
const char* const kSoldierPoseNames[] = {"SPNotAvailable", "SPStanding", "SPCrouching", "SPLying", "SPSwimming"};
const char* const kWeaponTypeNames[] = {
    "WTFireArm", "WTHealing", "WTAmmo", "WTRevive", "WTRepair", "WTC4",
    "WTCamouflage", "WTCloseCombat", "WTSniper", "WTFireAndForget", "WTTitanWeapon",
};

// Appends to the text and does not replace it; a value outside the table appends nothing.
template <int N>
void writeName(const char* const (&names)[N], int value, std::string& out)
{
    if (value >= 0 && value < N)
        out += names[value];
}

// The full name, or (with a prefix length) the name without its prefix,
// compared exactly.
template <int N>
bool readName(const char* const (&names)[N], std::size_t prefix, std::string_view word, int& value)
{
    // On failure the value is left untouched, which is why the callers store their own fallback.
    for (int i = 0; i < N; ++i) {
        const std::string_view name = names[i];
        if (word == name || (prefix > 0 && word == name.substr(prefix))) {
            value = i;
            return true;
        }
    }
    return false;
}

// Folds only the letters A to Z, independent of the locale; other bytes must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// One word shared by all readers of the type: each unknown word overwrites the one before.
std::string& unknownCombatStrengthWord()
{
    static std::string word;
    return word;
}

// --- console types ------------------------------------------------------------

bool parseInformation(std::string_view word, int& value) { return readInformationType(word, value); }
bool parsePose(std::string_view word, int& value) { return readSoldierPose(word, value); }
bool parseWeapon(std::string_view word, int& value) { return readWeaponType(word, value); }

const io::ConsoleEnumInfo kInformationInfo{&parseInformation, &writeInformationType};
const io::ConsoleEnumInfo kPoseInfo{&parsePose, &writeSoldierPose};
const io::ConsoleEnumInfo kWeaponInfo{&parseWeapon, &writeWeaponType};

// The cell must have room for a whole CombatStrengthArgument. It is filled even when the word is
// unknown, and only the result tells the console of the failure; the word for all types counts as
// success.
bool readCombatStrengthCell(const io::ConsoleType&, std::string_view text, void* cell)
{
    CombatStrengthArgument argument;
    argument.word = readCombatStrengthType(io::consoleWord(text), argument.type);
    std::memcpy(cell, &argument, sizeof(argument));
    return argument.word != CombatStrengthWord::Unknown;
}

void writeCombatStrengthCell(const io::ConsoleType&, const void* value, std::string& out)
{
    CombatStrengthArgument argument;
    std::memcpy(&argument, value, sizeof(argument));
    writeCombatStrengthType(argument.type, out);
}

bool readU64Cell(const io::ConsoleType&, std::string_view text, void* cell)
{
    // A number as the unsigned 32-bit reader takes it, widened; nothing in
    // a script sets a 64-bit value.
    std::uint32_t v = 0;
    const bool ok = io::readConsoleU32(text, v);
    const U64 value{v};
    std::memcpy(cell, &value, sizeof(value));
    return ok;
}

void writeU64Cell(const io::ConsoleType&, const void* value, std::string& out)
{
    U64 v;
    std::memcpy(&v, value, sizeof(v));
    out += std::to_string(v.value);
}

// The existing type must already be registered, because the lookup result is dereferenced at once.
// The copy differs from it only in name.
io::ConsoleType aliasOf(const char* name, const char* existing)
{
    io::ConsoleType t = *io::findConsoleType(existing);
    t.name = name;
    return t;
}

} // namespace

// With a prefix length of 0 only the full name matches: "ITAir" is read, "Air" is not.
bool readInformationType(std::string_view word, int& value)
{
    if (readName(kInformationNames, 0, word, value))
        return true;
    value = ITNone;
    return false;
}

void writeInformationType(int value, std::string& out) { writeName(kInformationNames, value, out); }

// Accepts the digit, the exact full name, or the name without its first three letters in any case:
// "2", "CSTHeavyArmour" and "heavyarmour" all give 2. The first type also has an alternative
// spelling.
CombatStrengthWord readCombatStrengthType(std::string_view word, int& value)
{
    for (int i = 0; i < CSTNumberOfTypes; ++i) {
        const std::string_view name = kCombatStrengthNames[i];
        const char digit[2] = {static_cast<char>('0' + i), '\0'};
        if (word == digit || word == name || equalsIgnoringCase(word, name.substr(3)) ||
            (i == CSTInfantry && (word == "CSTInfantery" || equalsIgnoringCase(word, "Infantery")))) {
            value = i;
            return CombatStrengthWord::Named;
        }
    }
    // Both remaining outcomes leave this value, so callers must look at the returned word kind to
    // tell all types from an unknown one.
    value = CSTNumberOfTypes;
    if (equalsIgnoringCase(word, "All"))
        return CombatStrengthWord::All;
    unknownCombatStrengthWord().assign(word);
    return CombatStrengthWord::Unknown;
}

void writeCombatStrengthType(int value, std::string& out) { writeName(kCombatStrengthNames, value, out); }

const std::string& lastUnknownCombatStrengthWord() { return unknownCombatStrengthWord(); }

// Takes the name with or without its two-letter prefix, case included: "SPLying" and "Lying" both
// give 3.
bool readSoldierPose(std::string_view word, int& value)
{
    if (readName(kSoldierPoseNames, 2, word, value))
        return true;
    value = SPNotAvailable;
    return false;
}

void writeSoldierPose(int value, std::string& out) { writeName(kSoldierPoseNames, value, out); }

bool readWeaponType(std::string_view word, int& value)
{
    if (readName(kWeaponTypeNames, 2, word, value))
        return true;
    // The fallback is also a real weapon type, so only the result separates a bad word from a fire
    // arm.
    value = WTFireArm;
    return false;
}

void writeWeaponType(int value, std::string& out) { writeName(kWeaponTypeNames, value, out); }

bool readKitType(std::string_view word, int& value) { return game::parseKitType(word, value); }

void writeKitType(int value, std::string& out)
{
    // Values from kNoKit upwards and negative ones write nothing.
    if (value >= 0 && value < kNoKit)
        game::printKitType(value, out);
}

// May be called repeatedly: the types are filled once, and each call registers only the names the
// console does not know yet.
void registerAITemplateConsoleTypes()
{
    // These two come first because the aliases below copy types that must be registered by then.
    io::registerInputConsoleTypes();
    game::registerGameLogicEnumerationTypes();
    // Static because the console is given pointers to these objects, which therefore have to
    // outlive this call.
    static io::ConsoleType information;
    static io::ConsoleType pose;
    static io::ConsoleType weapon;
    static io::ConsoleType strength;
    static io::ConsoleType u64;
    static bool made = false;
    if (!made) {
        made = true;
        io::makeConsoleEnumType(information, "ai::InformationType", kInformationInfo);
        io::makeConsoleEnumType(pose, "SoldierPose", kPoseInfo);
        io::makeConsoleEnumType(weapon, "WeaponType", kWeaponInfo);
        // Filled by hand, since its cell holds a word kind beside the value, which the plain int
        // readers of the enumeration types above cannot deliver.
        strength.name = "CombatStrengthType";
        strength.size = sizeof(CombatStrengthArgument);
        strength.read = &readCombatStrengthCell;
        strength.write = &writeCombatStrengthCell;
        u64.name = "u64";
        u64.size = sizeof(U64);
        u64.read = &readU64Cell;
        u64.write = &writeU64Cell;
    }
    // Copied on the first call only; later calls reuse the same alias objects.
    static const io::ConsoleType vec3 = aliasOf("zum::Vec3", "Vec3");
    static const io::ConsoleType input = aliasOf("zum::io::PlayerInputMap", "io::PlayerInputMap");
    const io::ConsoleType* const types[] = {&information, &pose, &weapon, &strength, &u64, &vec3, &input};
    // The check by name keeps a type that is already registered, here or elsewhere, from being
    // added a second time.
    for (const io::ConsoleType* type : types)
        if (!io::findConsoleType(type->name))
            io::registerConsoleType(type);
}

} // namespace ai
