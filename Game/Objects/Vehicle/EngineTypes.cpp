/*
 * Converts engine types and heat bar colours to console text, and heat bar words back to numbers.
 * Engine types go one way here, from number to name through a table. The heat bar pair is wrapped
 * in two callbacks which registerHeatBarConsoleType puts into the console's type registry, where
 * values travel as untyped cells holding one int.
 */
#include "Game/Objects/Vehicle/EngineTypes.h"

#include "IO/Console/ConsoleTypes.h"

#include <cstring>

namespace game {

const EngineTypeName kEngineTypeNames[10] = {
    {"c_ETPlane", kEngineTypePlane},         {"c_ETCar", kEngineTypeCar},
    {"c_ETTank", kEngineTypeTank},           {"c_ETShip", kEngineTypeShip},
    {"c_ETRocket", kEngineTypeRocket},       {"c_ETTorpedo", kEngineTypeTorpedo},
    {"c_ETHelicopter", kEngineTypeHelicopter}, {"c_ETNewCar", kEngineTypeNewCar},
    {"c_ETNewCar2", kEngineTypeNewCar2},     {"c_ETNewTank", kEngineTypeNewTank},
};

// Matches the whole number and does not take flags apart: 3, propelled plus ground, has no entry
// and appends nothing.
void printEngineType(std::string& out, int engineType)
{
    for (const EngineTypeName& type : kEngineTypeNames)
        if (type.value == engineType) {
            out += type.name;
            return;
        }
}

void printHeatBarType(std::string& out, int heatBarType)
{
    if (heatBarType == kHeatBarRed)
        out += 'R';
    else if (heatBarType == kHeatBarGreen)
        out += 'G';
    else if (heatBarType == kHeatBarBlue)
        out += 'B';
}

int parseHeatBarType(std::string_view text)
{
    const std::string_view word = io::consoleWord(text);
    // Only single characters are looked at, so an empty text and a full word such as "green" both
    // give red.
    if (word.size() != 1)
        return kHeatBarRed;
    switch (word[0]) {
    case 'g': case 'G': case '1': case '5':
        return kHeatBarGreen;
    case 'b': case 'B': case '2': case '6':
        return kHeatBarBlue;
    default:
        return kHeatBarRed;
    }
}

namespace {

// Answers true for any text, since unknown words are read as red and not refused.
bool heatBarTypeRead(const io::ConsoleType&, std::string_view text, void* cell)
{
    const int value = parseHeatBarType(text);
    // The cell is untyped and must have room for an int; copying the bytes avoids relying on its
    // type or alignment.
    std::memcpy(cell, &value, sizeof value);
    return true;
}

void heatBarTypeWrite(const io::ConsoleType&, const void* value, std::string& out)
{
    int v = 0;
    std::memcpy(&v, value, sizeof v);
    printHeatBarType(out, v);
}

} // namespace

void registerHeatBarConsoleType()
{
    // Static because the registry is given its address, which must stay good after this call
    // returns.
    static io::ConsoleType type;
    // A second call ends here, before the type is filled in or registered again.
    if (io::findConsoleType("heatBarType"))
        return;
    type.name = "heatBarType";
    type.size = sizeof(int);
    type.read = &heatBarTypeRead;
    type.write = &heatBarTypeWrite;
    io::registerConsoleType(&type);
}

} // namespace game
