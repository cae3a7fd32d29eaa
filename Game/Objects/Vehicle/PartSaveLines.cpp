/*
 * Turns template values into save text: each public writer formats its value and passes it to one
 * helper that appends the line. The conditional writers test twice, first the numbers and then
 * their texts.
 */
#include "Game/Objects/Vehicle/PartSaveLines.h"

#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/ObjectTemplate.h"

#include <cmath>

namespace game {

namespace {

void partSaveLine(std::string& text, const char* name, const std::string& value)
{
    world::appendTemplateLine(text, name, value);
}

std::string partSaveFloatText(float value)
{
    return world::templateFloatText(value);
}

void partSaveLineUnlessText(std::string& text, const char* name, float value, float defaultValue)
{
    std::string number = partSaveFloatText(value);
    if (number != partSaveFloatText(defaultValue))
        partSaveLine(text, name, number);
}

} // namespace

void partValueLine(std::string& text, const char* name, float value)
{
    partSaveLine(text, name, partSaveFloatText(value));
}

void partIntLine(std::string& text, const char* name, int value)
{
    std::string number;
    io::appendConsoleInt(number, value);
    partSaveLine(text, name, number);
}

void partVec3Line(std::string& text, const char* name, const math::Vec3& value)
{
    std::string numbers;
    // The three components go out in the order x, y, z as the value of a single line.
    const float values[3] = {value.x, value.y, value.z};
    io::appendConsoleFloats(numbers, values, 3);
    partSaveLine(text, name, numbers);
}

void partValueLineUnless(std::string& text, const char* name, float value, float defaultValue)
{
    // An exact comparison, so even a tiny difference goes on to the text test, and so does a NaN,
    // which equals nothing.
    if (value != defaultValue)
        partSaveLineUnlessText(text, name, value, defaultValue);
}

void partValueLineOutside(std::string& text, const char* name, float value, float defaultValue)
{
    // A NaN fails this comparison and is therefore not written, unlike in partValueLineUnless.
    if (std::fabs(value - defaultValue) > math::kEpsilon)
        partSaveLineUnlessText(text, name, value, defaultValue);
}

void partFlagLine(std::string& text, const char* name, bool value)
{
    if (value)
        partSaveLine(text, name, "1");
}

} // namespace game
