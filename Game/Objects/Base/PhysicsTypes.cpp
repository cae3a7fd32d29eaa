/*
 * Converts the physics kind and grip kind, both plain ints, to and from console text and hands the
 * console two value types that do so. The console callbacks copy an int in or out of an untyped
 * cell and leave the text work to the public read and write functions. Both readers store a
 * default before parsing, so a failed read still leaves a defined value. One grip table serves the
 * names, the parsing and the "c_" constants.
 */
#include "Game/Objects/Base/PhysicsTypes.h"

#include "IO/Console/ConsoleNames.h"
#include "IO/Console/IConsole.h"
#include "IO/Console/ConsoleTypes.h"

#include <cstring>

namespace world {

namespace {

// Indexed directly by the enum value, so the order must match PTNone to PTMechLegs.
const char* const kPhysicsTypeNames[] = {"None", "Point", "RotationalPoint", "Mesh", "MechLegs"};

struct GripName {
    int value;
    const char* name;
};
const GripName kGripNames[] = {
    {PGFNoGrip, "PGFNoGrip"},
    {PGFContactGrip, "PGFContactGrip"},
    {PGFRollGrip, "PGFRollGrip"},
    {PGFEngineGrip, "PGFEngineGrip"},
    {PGFRollGripWhenOccupied, "PGFRollGripWhenOccupied"},
    {PGFDummyGrip, "PGFDummyGrip"},
    {PGFStaticFriction, "PGFStaticFriction"},
    {PGFEngineDummyGrip, "PGFEngineDummyGrip"},
};

// Copying bytes avoids any assumption about the type or alignment of the cell.
int loadInt(const void* p)
{
    int v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

void storeInt(void* p, int v)
{
    std::memcpy(p, &v, sizeof(v));
}

// The cell is overwritten even when the text is rejected; it then holds PTNone.
bool readTypeCell(const io::ConsoleType&, std::string_view text, void* cell)
{
    int v = 0;
    const bool ok = readPhysicsType(text, v);
    storeInt(cell, v);
    return ok;
}

void writeTypeCell(const io::ConsoleType&, const void* value, std::string& out)
{
    appendPhysicsTypeText(loadInt(value), out);
}

bool readGripCell(const io::ConsoleType&, std::string_view text, void* cell)
{
    int v = PGFNoGrip;
    const bool ok = readPhysicsGrip(text, v);
    storeInt(cell, v);
    return ok;
}

void writeGripCell(const io::ConsoleType&, const void* value, std::string& out)
{
    out += physicsGripName(loadInt(value));
}

int compareIntCells(const void* a, const void* b)
{
    const int x = loadInt(a), y = loadInt(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

void intCellFromDouble(double value, void* cell)
{
    storeInt(cell, static_cast<int>(value));
}

io::ConsoleType makePhysicsType()
{
    io::ConsoleType t;
    t.name = "PhysicsType";
    t.size = sizeof(int);
    t.read = &readTypeCell;
    t.write = &writeTypeCell;
    // Ordered, so the property can clamp its argument into the kinds.
    t.compare = &compareIntCells;
    // The cast drops the fraction, so 2.9 becomes 2, PTRotationalPoint.
    t.fromDouble = &intCellFromDouble;
    return t;
}

io::ConsoleType makeGripType()
{
    io::ConsoleType t;
    t.name = "PhysicsGripFlags";
    t.size = sizeof(int);
    t.read = &readGripCell;
    t.write = &writeGripCell;
    return t;
}

} // namespace

void appendPhysicsTypeText(int value, std::string& out)
{
    if (value >= PTNone && value <= PTMechLegs)
        out += kPhysicsTypeNames[value];
    else
        io::appendConsoleInt(out, value);
}

bool readPhysicsType(std::string_view text, int& value)
{
    value = PTNone;
    const std::string_view word = io::consoleWord(text);
    for (int i = PTNone; i <= PTMechLegs; ++i) {
        if (io::equalsNoCase(word, kPhysicsTypeNames[i])) {
            value = i;
            return true;
        }
    }
    // Numbers are not limited to the kinds: "7" is accepted as 7, and appendPhysicsTypeText writes
    // it back as "7".
    int number = 0;
    if (io::readConsoleInt(word, number)) {
        value = number;
        return true;
    }
    return false;
}

const char* physicsGripName(int value)
{
    // The value is compared whole, so one without a row of its own falls through to "PGFNoGrip".
    for (const GripName& g : kGripNames)
        if (g.value == value && value != PGFNoGrip)
            return g.name;
    return "PGFNoGrip";
}

bool readPhysicsGrip(std::string_view text, int& value)
{
    value = PGFNoGrip;
    const std::string_view word = io::consoleWord(text);
    std::string_view candidate;
    // Three digits keep the sum at 999 or less, so it cannot overflow. A number without a row
    // becomes "PGFNoGrip" and therefore still reads successfully, as no grip.
    if (!word.empty() && word.size() <= 3) {
        bool digits = true;
        int number = 0;
        for (char c : word) {
            if (!io::isConsoleDigit(c)) {
                digits = false;
                break;
            }
            number = number * 10 + (c - '0');
        }
        if (digits)
            candidate = physicsGripName(number);
    }
    for (const GripName& g : kGripNames) {
        const std::string_view name = g.name;
        for (std::string_view w : {word, candidate}) {
            if (w.empty())
                continue;
            // Letter case counts here, unlike for the kinds. The length test makes the match
            // exact: "c_PGFRollGrip" has 13 characters, the 11 of the name plus 2.
            if (w == name || (w.size() == name.size() + 2 && w.substr(0, 2) == "c_" && w.substr(2) == name)) {
                value = g.value;
                return true;
            }
        }
    }
    return false;
}

void definePhysicsGripConstants()
{
    for (const GripName& g : kGripNames)
        io::registerConsoleConstant(std::string("c_") + g.name, g.value);
}

void registerPhysicsConsoleTypes()
{
    // The console is given pointers to these objects, so they must be static to outlive the call.
    static const io::ConsoleType physicsType = makePhysicsType();
    static const io::ConsoleType gripType = makeGripType();
    if (!io::findConsoleType(physicsType.name))
        io::registerConsoleType(&physicsType);
    if (!io::findConsoleType(gripType.name))
        io::registerConsoleType(&gripType);
}

} // namespace world
