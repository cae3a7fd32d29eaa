/*
 * Gives the console two named value types, kits and medals, so that scripts can write names where
 * the code uses numbers. Two constant row lists are wrapped in tables, and a parse and print pair
 * for each table is handed to the console as callbacks. Registration can be called again without
 * harm.
 */
#include "Game/GameLogic/GameLogicEnumerations.h"

#include "Game/Objects/Game/EnumerationTable.h"
#include "IO/Console/ConsoleTypes.h"

namespace game {

namespace {

// Kit rows also carry their number as text, which the medal rows leave out.
const EnumerationRow kKitRows[] = {
    {0, "KTRecon", "Recon", "0"},   {1, "KTAssault", "Assault", "1"},    {2, "KTSupport", "Support", "2"},
    {3, "KTAT", "AT", "3"},         {4, "KTEngineer", "Engineer", "4"},  {5, "KTMedic", "Medic", "5"},
    {6, "KTSpecops", "Specops", "6"}, {7, "KTSniper", "Sniper", "7"},
    {8, "KTExtended1", "Extended1", "8"},   {9, "KTExtended2", "Extended2", "9"},
    {10, "KTExtended3", "Extended3", "10"}, {11, "KTExtended4", "Extended4", "11"},
    {12, "KTExtended5", "Extended5", "12"}, {13, "KTExtended6", "Extended6", "13"},
    {14, "KTNoKit", "NoKit", "14"},
};
// The numbers run from 0 to 24 without gaps. The texts are what console input is matched against,
// so changing a spelling changes what scripts must write.
const EnumerationRow kMedalRows[] = {
    {0, "MKillingSpree", "KillingSpree"},
    {1, "MTankBuster", "TankBuster"},
    {2, "MTankGunner", "TankGunner"},
    {3, "MFighterPilot", "FighterPilot"},
    {4, "MFighterStrafing", "FighterStrafing"},
    {5, "MFighterBomber", "FighterBomber"},
    {6, "MMedic", "Medic"},
    {7, "MEngineer", "Engineer"},
    {8, "MEagleEye", "EagleEye"},
    {9, "MMachineGunner", "MachineGunner"},
    {10, "MGrenadier", "Grenadier"},
    {11, "MBuggyStuntman", "BuggyStuntman"},
    {12, "MHelicopterPilot", "HelicopterPilot"},
    {13, "MHelicopterGunner", "HelicopterGunner"},
    {14, "MPurpleHeart", "PurpleHeart"},
    {15, "MBazooka", "Bazooka"},
    {16, "MButcher", "Butcher"},
    {17, "MCommanderWinning", "CommanderWinning"},
    {18, "MCommanderSurviving", "CommanderSurviving"},
    {19, "MCommanderKills", "CommanderKills"},
    {20, "MCommanderAssasin", "CommanderAssasin"},
    {21, "MMiddleEastWins", "MiddleEastWins"},
    {22, "MAsiaWins", "AsiaWins"},
    {23, "MEuropeWins", "EuropeWins"},
    {24, "MAirService", "AirService"},
};
// KTNoKit has a row of its own, 14, while no medal row stands for having no medal.
const EnumerationTable kKitTable = makeEnumerationTable(kKitRows, KTNoKit);
const EnumerationTable kMedalTable = makeEnumerationTable(kMedalRows, kNoMedal);

} // namespace

bool parseKitType(std::string_view text, int& value)
{
    // The input is first cut down by consoleWord, then looked up; the result tells whether it
    // matched.
    return readExactEnumeration(kKitTable, io::consoleWord(text), value);
}

void printKitType(int value, std::string& out)
{
    printEnumeration(kKitTable, value, out);
}

bool parseMedal(std::string_view text, int& value)
{
    return readExactEnumeration(kMedalTable, io::consoleWord(text), value);
}

void printMedal(int value, std::string& out)
{
    printEnumeration(kMedalTable, value, out);
}

void registerGameLogicEnumerationTypes()
{
    // Static because the console is given their addresses and may use them long after this
    // function returns.
    static io::ConsoleType kit;
    static io::ConsoleType medal;
    static bool made = false;
    // Filling the types happens once, while the registration below is tested on every call.
    if (!made) {
        made = true;
        static const io::ConsoleEnumInfo kitInfo{&parseKitType, &printKitType};
        static const io::ConsoleEnumInfo medalInfo{&parseMedal, &printMedal};
        io::makeConsoleEnumType(kit, "KitType", kitInfo);
        io::makeConsoleEnumType(medal, "Medal", medalInfo);
    }
    // The lookup is by name, so the types must be made before this point. A second call finds both
    // names and adds nothing; if just one is absent, just that one is registered.
    if (!io::findConsoleType(kit.name))
        io::registerConsoleType(&kit);
    if (!io::findConsoleType(medal.name))
        io::registerConsoleType(&medal);
}

} // namespace game
