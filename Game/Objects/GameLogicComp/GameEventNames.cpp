/*
 * Converts game events between numbers and names by scanning one fixed table; the stream functions
 * wrap the two lookups.
 */
#include "Game/Objects/GameLogicComp/GameEventNames.h"

#include <istream>
#include <ostream>

namespace game {

namespace {

struct GameEventNameEntry {
    int number;
    const char* name;
};
// The numbers have gaps, so lookups compare entries and do not index. Numbers and names must stay
// unique, since the first match wins.
const GameEventNameEntry kGameEventNames[] = {
    {1, "PlayerKilled"},          {2, "PlayerRevived"},         {3, "PlayerDeath"},
    {8, "HeadShot"},              {22, "EnterVehicle"},         {23, "ExitVehicle"},
    {24, "PlayerSpawn"},          {25, "VehicleDestroyed"},     {26, "VehicleDamage"},
    {27, "VehicleRepair"},        {28, "VehicleSpawn"},         {46, "TitanPartDestroyed"},
    {47, "TitanPartRepaired"},    {48, "TitanCoreDestroyed"},   {49, "TitanCoreRepaired"},
    {50, "TitanWeaponDestroyed"}, {51, "TitanWeaponRepaired"},  {52, "GroundCannonDestroyed"},
    {53, "GroundCannonRepaired"}, {54, "MissileDestroyed"},
};

} // namespace

int gameEventFromName(const std::string& word)
{
    // The match is exact, letter case included.
    for (const GameEventNameEntry& entry : kGameEventNames)
        if (word == entry.name)
            return entry.number;
    return kNoGameEvent;
}

std::string gameEventName(int number)
{
    for (const GameEventNameEntry& entry : kGameEventNames)
        if (entry.number == number)
            return entry.name;
    // A number without an entry becomes its digits: 4 gives "4".
    return std::to_string(number);
}

int parseGameEvent(std::istream& stream)
{
    std::string word;
    // Reads one word past leading white space; a stream with no word left gives kNoGameEvent.
    if (!(stream >> word))
        return kNoGameEvent;
    return gameEventFromName(word);
}

void printGameEvent(std::ostream& stream, int number)
{
    stream << gameEventName(number);
}

} // namespace game
