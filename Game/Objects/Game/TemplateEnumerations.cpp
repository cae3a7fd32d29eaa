/*
 * Turns the numbers of template enumerations into console words and back. Each enumeration has a
 * row table and a reading rule, found by using the enumerator as an index. Parsing takes one word
 * and sends it to the exact, digit, loose or view mode branch; printing needs only the table,
 * except for the view mode, which goes through a registered console type. The last part wraps the
 * same parse and print functions as console types, so a property set through the console and one
 * read directly follow the same rules.
 */
#include "Game/Objects/Game/TemplateEnumerations.h"

#include "Core/StringUtils.h"
#include "Game/Objects/Base/ViewTemplateProperties.h"
#include "Game/Objects/Game/EnumerationTable.h"
#include "IO/Console/ConsoleTypes.h"

#include <cstring>

namespace game {

namespace {

using E = TemplateEnumeration;

// Values here are not consecutive, so a row's position says nothing about its value; readers have
// to search by the value field.
const EnumerationRow kControlPointRows[] = {
    {2, "CPSpawnGroup", nullptr},
    {4, "CPObjectSpawner", nullptr},
    {16, "CPAreaValue", nullptr},
};
// The default given for this table below is 7, one past the last row, so an unknown word stores a
// number that no row names. The ammo bar (7), cross hair (3) and vehicle target (23) tables do the
// same.
const EnumerationRow kAmmoDisplayRows[] = {
    {0, "ATNone", "None"},
    {1, "ATAmmoBar", "AmmoBar"},
    {2, "ATIcon", "Icon"},
    {3, "ATIconAndStrengthBar", "IconAndStrengthBar"},
    {4, "ATIconAndReloadBar", "IconAndReloadBar"},
    {5, "ATIconNoText", "IconNoText"},
    {6, "ATIconAndHeatBar", "IconAndHeatBar"},
};
const EnumerationRow kAmmoBarRows[] = {
    {0, "ABNone", "None"},
    {1, "ABAmmoBarOnly", "AmmoBarOnly"},
    {2, "ABAmmoBarHeatBar", "AmmoBarHeatBar"},
    {3, "ABAmmoBarReloadBar", "AmmoBarReloadBar"},
    {4, "ABHeatBarOnly", "HeatBarOnly"},
    {5, "ABReloadBarOnly", "ReloadBarOnly"},
    {6, "ABIconOnly", "IconOnly"},
};
const EnumerationRow kCrossHairRows[] = {
    {0, "CHTNone", "None"},
    {1, "CHTIcon", "Icon"},
    {2, "CHTCrossHair", "CrossHair"},
};
// The values repeat the VehicleCategory enum in the header, so the two have to change together.
// Here the default, 4, is a named row.
const EnumerationRow kVehicleCategoryRows[] = {
    {0, "VCLand", "Land"},
    {1, "VCSea", "Sea"},
    {2, "VCAir", "Air"},
    {3, "VCHelicopter", "Helicopter"},
    {4, "VCNoVehicleCategory", "NoVehicleCategory"},
};
const EnumerationRow kVehicleTypeRows[] = {
    {0, "VTHeavyTank", "HeavyTank"},
    {1, "VTLightTank", "LightTank"},
    {2, "VTArtillery", "Artillery"},
    {3, "VTOrbitalStrike", "OrbitalStrike"},
    {4, "VTApc", "Apc"},
    {5, "VTScoutCar", "ScoutCar"},
    {6, "VTFighter", "Fighter"},
    {7, "VTDiveBomber", "DiveBomber"},
    {8, "VTBomber", "Bomber"},
    {9, "VTAAGun", "AAGun"},
    {10, "VTStationaryMG", "StationaryMG"},
    {11, "VTDestroyer", "Destroyer"},
    {12, "VTBattleship", "Battleship"},
    {13, "VTCarrier", "Carrier"},
    {14, "VTSubmarine", "Submarine"},
    {15, "VTLcvp", "Lcvp"},
    {16, "VTDefGun", "DefGun", nullptr, true},
    {17, "VTLevelBomber", "LevelBomber"},
    {18, "VTArmoredCar", "ArmoredCar"},
    {19, "VTTankHunter", "TankHunter"},
    {20, "VTATGun", "ATGun"},
    {21, "VTAA", "AA"},
    {22, "VTBoat", "Boat"},
    {23, "VTHelicopterAttack", "HelicopterAttack"},
    {24, "VTHelicopterTransport", "HelicopterTransport"},
    {25, "VTSniper", "Sniper"},
    {26, "VTInfantry", "Infantry"},
    {27, "VTNoVehicleType", "NoVehicleType"},
};
// Agrees with the vehicle types only up to 16. After that the numbers part: ATGun is 20 as a
// vehicle type but 19 here, and ArmoredCar is 18 there but 20 here, so a number must not be
// carried from one table to the other.
const EnumerationRow kVehicleTargetRows[] = {
    {0, "TTHeavyTank", "HeavyTank"},
    {1, "TTLightTank", "LightTank"},
    {2, "TTArtillery", "Artillery"},
    {3, "TTOrbitalStrike", "OrbitalStrike"},
    {4, "TTApc", "Apc"},
    {5, "TTScoutCar", "ScoutCar"},
    {6, "TTFighter", "Fighter"},
    {7, "TTDiveBomber", "DiveBomber"},
    {8, "TTBomber", "Bomber"},
    {9, "TTAAGun", "AAGun"},
    {10, "TTStationaryMG", "StationaryMG"},
    {11, "TTDestroyer", "Destroyer"},
    {12, "TTBattleship", "Battleship"},
    {13, "TTCarrier", "Carrier"},
    {14, "TTSubmarine", "Submarine"},
    {15, "TTLcvp", "Lcvp"},
    {16, "TTDefGun", "DefGun", nullptr, true},
    {17, "TTBF110", "BF110"},
    {18, "TTMosquito", "Mosquito"},
    {19, "TTATGun", "ATGun"},
    {20, "TTArmoredCar", "ArmoredCar"},
    {21, "TTSturmGeschutz", "SturmGeschutz"},
    {22, "TTM3GMC", "M3GMC"},
};
// The digit aliases are not the values: the word "2" reads as 1 (KTAssault) and "0" as 6
// (KTSpecops). A word that matches no row stores 14, which is not a kit in this table.
const EnumerationRow kTemplateKitRows[] = {
    {1, "KTAssault", "Assault", "2"}, {2, "KTSupport", "Support", "3"}, {3, "KTAT", "AT", "6"},
    {4, "KTEngineer", "Engineer", "4"}, {5, "KTMedic", "Medic", "5"},   {6, "KTSpecops", "Specops", "0"},
    {7, "KTSniper", "Sniper", "1"},
};
// The aliases let "-1" be read: it has two characters, so the one-character number path of the
// loose rule does not take it, and only the alias comparison finds the row.
const EnumerationRow kCameraShakeRows[] = {
    {-1, "CstNoShake", nullptr, "-1"}, {0, "CstExplosion", nullptr, "0"}, {1, "CstMachinegun", nullptr, "1"},
    {2, "CstHitShake", nullptr, "2"},  {3, "CstDieShake", nullptr, "3"},
};
const EnumerationRow kTargetTypeRows[] = {
    {0, "TTNone", nullptr},  {1, "TTLaser", nullptr},  {2, "TTHeat", nullptr},
    {3, "TTMagnet", nullptr}, {4, "TTUnique", nullptr}, {5, "TTBeacon", nullptr},
};
const EnumerationRow kRemoteControlledRows[] = {
    {0, "RCNone", nullptr},          {1, "RCArtillery", nullptr},     {2, "RCSatellite", nullptr},
    {3, "RCUav", nullptr},           {4, "RCOrbitalStrike", nullptr}, {5, "RCHorizontalTurn", nullptr},
    {6, "RCVerticalTurn", nullptr},  {7, "RCTitan", nullptr},         {8, "RCConsole", nullptr},
    {9, "RCCore", nullptr},          {10, "RCCannon", nullptr},
};
const EnumerationRow kTargetSystemRows[] = {
    {0, "TSNone", nullptr},       {1, "TSHeatSeeking", nullptr}, {2, "TSLaserGuided", nullptr},
    {3, "TSWireGuided", nullptr}, {4, "TSTVGuided", nullptr},    {5, "TSParabellic", nullptr},
};
const EnumerationRow kWeaponEventRows[] = {
    {0, "WTPostFire", nullptr}, {1, "WTFireComplete", nullptr}, {2, "WTReload", nullptr},
};
const EnumerationRow kWeaponActionRows[] = {
    {0, "WAShow", nullptr}, {1, "WAHide", nullptr}, {2, "WADrop", nullptr},
};
// There is no value 3: the numbers go from 2 to 4.
const EnumerationRow kTriggerRows[] = {
    {0, "TTYNone", nullptr}, {1, "TTYTime", nullptr}, {2, "TTYFire", nullptr}, {4, "TTYMove", nullptr},
};
const EnumerationRow kReplenishingRows[] = {
    {0, "RTHeal", nullptr}, {1, "RTAmmo", nullptr}, {2, "RTTeam", nullptr},
};
const EnumerationRow kRadiusTriggerRows[] = {
    {0, "MTYNone", nullptr}, {1, "MTYPersonnel", nullptr}, {2, "MTYVehicle", nullptr}, {3, "MTYPco", nullptr},
};

// Decides which branch of parseTemplateEnumeration reads a word; for printing only ViewMode makes
// a difference.
enum class Rule { Exact, ExactWithDigit, Loose, ViewMode };

struct Enumeration {
    EnumerationTable table;
    Rule rule;
};

// In the order of TemplateEnumeration. The loose rule has no default; its
// tables' default is unused.
const Enumeration kEnumerations[] = {
    {makeEnumerationTable(kControlPointRows, 2), Rule::Exact},
    {makeEnumerationTable(kAmmoDisplayRows, 7), Rule::Exact},
    {makeEnumerationTable(kAmmoBarRows, 7), Rule::Exact},
    {makeEnumerationTable(kCrossHairRows, 3), Rule::Exact},
    {makeEnumerationTable(kVehicleCategoryRows, 4), Rule::ExactWithDigit},
    {makeEnumerationTable(kVehicleTypeRows, 27, "VTNoVehicleType"), Rule::Exact},
    {makeEnumerationTable(kVehicleTargetRows, 23), Rule::Exact},
    {makeEnumerationTable(kTemplateKitRows, 14), Rule::Exact},
    {makeEnumerationTable(kCameraShakeRows, 0), Rule::Loose},
    {makeEnumerationTable(kTargetTypeRows, 0), Rule::Loose},
    {makeEnumerationTable(kRemoteControlledRows, 0), Rule::Loose},
    {makeEnumerationTable(kTargetSystemRows, 0), Rule::Loose},
    {makeEnumerationTable(kWeaponEventRows, 0), Rule::Loose},
    {makeEnumerationTable(kWeaponActionRows, 0), Rule::Loose},
    {makeEnumerationTable(kTriggerRows, 0), Rule::Loose},
    {makeEnumerationTable(kReplenishingRows, 0), Rule::Loose},
    {makeEnumerationTable(kRadiusTriggerRows, 0), Rule::Loose},
    {EnumerationTable{nullptr, 0, 0, ""}, Rule::ViewMode},
};
// Catches a missing or extra row, but not two rows in the wrong order. It counts up to
// CameraViewMode, so that enumerator has to stay last.
static_assert(sizeof(kEnumerations) / sizeof(kEnumerations[0]) == static_cast<int>(E::CameraViewMode) + 1);

const Enumeration& templateEnumeration(E e)
{
    return kEnumerations[static_cast<int>(e)];
}

// Leaves value untouched unless a row matches, so a caller can preset it with its own fallback.
// Only the full name and the alias are compared, not the spelling without the prefix.
bool readLooseEnumeration(const EnumerationTable& table, std::string_view text, int& value)
{
    std::string word(text);
    if (word.size() == 1) {
        // A one-character word is a C decimal conversion of that character
        // (a non-digit gives 0), read by the name of that number.
        const int number = (word[0] >= '0' && word[0] <= '9') ? word[0] - '0' : 0;
        // For target types the word "2" becomes "TTHeat", which the loop below then finds as value
        // 2; the word "x" counts as 0 and becomes "TTNone".
        word.clear();
        printEnumeration(table, number, word);
    }
    for (int i = 0; i < table.rowCount; ++i) {
        const EnumerationRow& row = table.rows[i];
        // The loose rule's aliases are exact decimal texts (camera shakes).
        if (core::equalsNoCase(word, row.name) || (row.alias && word == row.alias)) {
            value = row.value;
            return true;
        }
    }
    return false;
}

// Registers the view types before the lookup, so reading and printing a view mode do not depend on
// registerTemplateEnumerationTypes having run. The result can be null, which both callers check.
const io::ConsoleType* viewModeType()
{
    world::registerViewConsoleTypes();
    return io::findConsoleType("CameraViewMode");
}

} // namespace

void printTemplateEnumeration(TemplateEnumeration enumeration, int value, std::string& out)
{
    const Enumeration& e = templateEnumeration(enumeration);
    if (e.rule == Rule::ViewMode) {
        // The console type takes the value as a pointer to raw storage. Without the type nothing
        // is appended to out.
        if (const io::ConsoleType* type = viewModeType())
            type->write(*type, &value, out);
        return;
    }
    printEnumeration(e.table, value, out);
}

std::string templateEnumerationText(TemplateEnumeration enumeration, int value)
{
    std::string out;
    printTemplateEnumeration(enumeration, value, out);
    return out;
}

bool parseTemplateEnumeration(TemplateEnumeration enumeration, std::string_view text, int& value)
{
    const Enumeration& e = templateEnumeration(enumeration);
    // Cuts the text down to one word first, so the size tests for one-character words are not
    // misled by leading white space.
    const std::string_view word = io::consoleWord(text);
    switch (e.rule) {
    case Rule::Exact:
        return readExactEnumeration(e.table, word, value);
    case Rule::ExactWithDigit:
        // Goes by way of the printed name so that only a digit that names a category is taken: "3"
        // prints as the helicopter category and is found again as 3. If the printed text names no
        // row, the digit is read as an ordinary word below, which stores the default 4 when
        // nothing matches.
        if (word.size() == 1 && word[0] >= '0' && word[0] <= '9') {
            std::string name;
            printEnumeration(e.table, word[0] - '0', name);
            if (const EnumerationRow* row = findEnumerationName(e.table, name)) {
                value = row->value;
                return true;
            }
        }
        return readExactEnumeration(e.table, word, value);
    case Rule::Loose:
        return readLooseEnumeration(e.table, word, value);
    case Rule::ViewMode:
        if (const io::ConsoleType* type = viewModeType()) {
            // The type's reader writes into an untyped console cell, so it gets one of full size
            // and alignment rather than the caller's int. The cell starts at zero, so a reader
            // that stores nothing yields 0.
            alignas(8) unsigned char cell[io::kConsoleCellSize] = {};
            const bool ok = type->read(*type, word, cell);
            // Copied whether or not the read succeeded, so on failure value holds what the reader
            // left in the cell. Only a missing type leaves value as it was.
            std::memcpy(&value, cell, sizeof(int));
            return ok;
        }
        return false;
    }
    return false;
}

namespace {

// The console calls plain functions that carry no enumeration argument, so the enumeration is
// fixed as a template argument and each one gets its own function. Within these templates E is
// that argument and hides the alias E above.
template <TemplateEnumeration E>
bool templateEnumConsoleParse(std::string_view word, int& value)
{
    return parseTemplateEnumeration(E, word, value);
}

template <TemplateEnumeration E>
void templateEnumConsolePrint(int value, std::string& out)
{
    printTemplateEnumeration(E, value, out);
}

// One object for each enumeration used, with static lifetime, so the name table below can keep its
// address.
template <TemplateEnumeration E>
const io::ConsoleEnumInfo kTemplateEnumInfo{&templateEnumConsoleParse<E>, &templateEnumConsolePrint<E>};

struct TemplateEnumTypeName {
    const char* name;
    const io::ConsoleEnumInfo* info;
};

// Several names may share one info: the three vehicle category names all read and print alike. The
// header ties C++ types to these spellings, so a name changed here has to change there too.
const TemplateEnumTypeName kTemplateEnumTypeNames[] = {
    {"world::VehicleCategory", &kTemplateEnumInfo<E::VehicleCategory>},
    {"VehicleCategory", &kTemplateEnumInfo<E::VehicleCategory>},
    {"vosk::zum::world::VehicleCategory", &kTemplateEnumInfo<E::VehicleCategory>},
    {"vosk::zum::world::VehicleType", &kTemplateEnumInfo<E::VehicleType>},
    {"zum::KitType", &kTemplateEnumInfo<E::KitType>},
    {"TargetType", &kTemplateEnumInfo<E::TargetType>},
    {"RemoteControlledObjectType", &kTemplateEnumInfo<E::RemoteControlledObjectType>},
    {"TargetSystem", &kTemplateEnumInfo<E::TargetSystem>},
    {"ReplenishingType", &kTemplateEnumInfo<E::ReplenishingType>},
    {"RadiusTriggerType", &kTemplateEnumInfo<E::RadiusTriggerType>},
};
constexpr int kTemplateEnumTypeCount = sizeof(kTemplateEnumTypeNames) / sizeof(kTemplateEnumTypeNames[0]);

} // namespace

// Builds the types once, then registers those whose names are still free, so a name that is
// already taken keeps its earlier type.
void registerTemplateEnumerationTypes()
{
    // Registration is handed the addresses of these objects, so they are static and outlive the
    // call.
    static io::ConsoleType types[kTemplateEnumTypeCount];
    static bool made = false;
    if (!made) {
        made = true;
        for (int i = 0; i < kTemplateEnumTypeCount; ++i)
            io::makeConsoleEnumType(types[i], kTemplateEnumTypeNames[i].name, *kTemplateEnumTypeNames[i].info);
    }
    // Runs on every call, unlike the filling above; the lookup by name is what keeps a type from
    // being registered twice.
    for (const io::ConsoleType& type : types)
        if (!io::findConsoleType(type.name))
            io::registerConsoleType(&type);
    world::registerViewConsoleTypes();
}

} // namespace game
