/*
 * Holds, for each effect modifier, a range, a used flag and one pair per source, and turns them
 * into saved console lines. Setters ignore an index out of bounds and getters answer an empty
 * value, so console input cannot reach outside the arrays. The pairs lie in one flat array,
 * indexed by modifier times source count plus source, which the setter, the getter and the save
 * must compute alike. A separate ramp function turns a source value and a pair into a factor from
 * 0 to 1.
 */
#include "Scene/Effects/EffectProperties.h"

#include "IO/Console/ConsoleTypes.h"

#include <algorithm>

namespace world {

namespace {

// Indexed by the modifier enum and used to build the saved command names, so the order must follow
// the enum and the spelling must suit the registered commands.
const char* const kModifierNames[kEffectModifierCount] = {
    "AlphaIntensity", "EmitScaleFactor", "EmitSpeedScale", "AgeScaleFactor", "StartAge", "SoundIntensity",
};

const char* const kSourceNames[kEffectSourceCount] = {
    "Speed", "RotationalSpeed", "Acceleration", "Altitude", "Engine", "SpeedInDof",
};

bool validModifier(int m)
{
    return m >= 0 && m < kEffectModifierCount;
}

bool validSource(int s)
{
    return s >= 0 && s < kEffectSourceCount;
}

// A pair of 0 and 0 counts as not set, and the save skips it. One nonzero part is enough: 0 and 5
// is set.
bool isSet(const math::Vec2& v)
{
    return v.x != 0.0f || v.y != 0.0f;
}

float clamp01(float v)
{
    return std::max(std::min(v, 1.0f), 0.0f);
}

} // namespace

// Start age begins at 0 and 0, the other modifiers at 1 and 1.
EffectProperties::EffectProperties()
{
    for (int m = 0; m < kEffectModifierCount; ++m)
        m_range[m] = m == EMStartAge ? math::Vec2(0.0f, 0.0f) : math::Vec2(1.0f, 1.0f);
}

EffectProperties::~EffectProperties() = default;

// The pair's order picks the direction. With 10 and 20, the value 12 gives (12 - 10) / 10 = 0.2;
// with 20 and 10 it gives 1 - (12 - 10) / 10 = 0.8. Equal parts take the second path and form a
// step: 1 below the value, 0 from it upward.
float EffectProperties::getRampFactor(float value, const math::Vec2& pair) const
{
    const float a = pair.x;
    const float b = pair.y;
    if (a < b) {
        if (value >= b)
            return 1.0f;
        if (value < a)
            return 0.0f;
        // Here a <= value < b, so the divisor is above zero.
        return clamp01((value - a) / (b - a));
    }
    if (value >= a)
        return 0.0f;
    if (value < b)
        return 1.0f;
    // Here b <= value < a, so a > b and the division is defined.
    return 1.0f - clamp01((value - b) / (a - b));
}

const char* EffectProperties::getModifierName(int index)
{
    return validModifier(index) ? kModifierNames[index] : "";
}

const char* EffectProperties::getSourceName(int index)
{
    return validSource(index) ? kSourceNames[index] : "";
}

void EffectProperties::setRange(int modifier, float x, float y)
{
    if (validModifier(modifier))
        m_range[modifier] = math::Vec2(x, y);
}

math::Vec2 EffectProperties::getRange(int modifier) const
{
    return validModifier(modifier) ? m_range[modifier] : math::Vec2();
}

void EffectProperties::setUsed(int modifier, bool value)
{
    if (validModifier(modifier))
        m_used[modifier] = value;
}

bool EffectProperties::getUsed(int modifier) const
{
    return validModifier(modifier) && m_used[modifier];
}

void EffectProperties::setFrom(int modifier, int source, float x, float y)
{
    // With the six sources named above, modifier 2 and source 3 land at 2 * 6 + 3 = 15.
    if (validModifier(modifier) && validSource(source))
        m_from[modifier * kEffectSourceCount + source] = math::Vec2(x, y);
}

math::Vec2 EffectProperties::getFrom(int modifier, int source) const
{
    if (!validModifier(modifier) || !validSource(source))
        return math::Vec2();
    return m_from[modifier * kEffectSourceCount + source];
}

// Appends nothing unless some pair is set or some modifier is used. Otherwise each modifier gets
// its range and used lines, and a line for each source pair that is set.
void EffectProperties::appendSaveSection(std::string& text) const
{
    const bool anyFrom = std::any_of(std::begin(m_from), std::end(m_from), isSet);
    const bool anyUsed = std::any_of(std::begin(m_used), std::end(m_used), [](bool u) { return u; });
    if (!anyFrom && !anyUsed)
        return;
    // Both parts go on one line, joined by a slash, and the line end is included, so callers add
    // only the command name and a space.
    auto pair = [&text](const math::Vec2& v) {
        io::appendConsoleFloat(text, v.x);
        text += '/';
        io::appendConsoleFloat(text, v.y);
        text += '\n';
    };
    text += "rem begin Auto-generated effectProperties-part.\n";
    for (int m = 0; m < kEffectModifierCount; ++m) {
        text += "ObjectTemplate.";
        text += kModifierNames[m];
        text += "Range ";
        pair(m_range[m]);
        text += "ObjectTemplate.";
        text += kModifierNames[m];
        text += m_used[m] ? "Used 1\n" : "Used 0\n";
        for (int s = 0; s < kEffectSourceCount; ++s) {
            const math::Vec2& from = m_from[m * kEffectSourceCount + s];
            if (!isSet(from))
                continue;
            text += "ObjectTemplate.";
            text += kModifierNames[m];
            text += "From";
            text += kSourceNames[s];
            text += ' ';
            pair(from);
        }
    }
    text += "rem end Auto-generated effectProperties-part.\n";
}

} // namespace world
