/*
 * Vets names, bit indexes and coordinates coming from scripts before other code relies on them,
 * and maps object-type numbers to printable names. The name check comes as a silent predicate and
 * as a wrapper that logs the refusal. All functions are stateless, and the output bit is written
 * only on success.
 */
#include "AI/AIStrategicEntity/StrategicNames.h"

#include "Core/DebugMessage.h"

#include <cmath>

namespace ai::strategic {

bool isScriptName(const std::string& name)
{
    if (name.empty() || name.size() > static_cast<std::size_t>(kMaxNameLength))
        return false;
    if (name.compare(0, 2, "v_") == 0 || name.compare(0, 2, "c_") == 0)
        return false;
    // Going through unsigned char keeps bytes of 0x80 and above acceptable; as negative values of
    // a signed char they would fall under the 0x20 test and be refused.
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f || c == '"')
            return false;
    }
    return true;
}

bool checkScriptName(const std::string& name, const char* what)
{
    if (isScriptName(name))
        return true;
    QV_LOG << "Error: " << what << " name must be 1 to " << kMaxNameLength
           << " bytes without white space, quotes or control characters, not starting with v_ or c_";
    return false;
}

bool maskBit(int index, const char* what, std::uint32_t& bit)
{
    // Shifting a 32-bit value by 32 or more, or by a negative count, is undefined, so the range is
    // tested first. Index 5 gives 32; on failure bit keeps its old value.
    if (index < 0 || index >= 32) {
        QV_LOG << "Error: " << what << " index " << index << " is outside 0 to 31";
        return false;
    }
    bit = std::uint32_t{1} << index;
    return true;
}

const char* objectTypeName(int type)
{
    // The position is the type number, so order and the empty entries at 0, 21 and 25 must stay;
    // "Neutral" is 26.
    static const char* const names[] = {"",           "Flank",          "Centre",        "Base",
                                        "Close",      "Remote",         "AirSpawner",    "LandSpawner",
                                        "NavalSpawner", "SoldierSpawner", "StrongPoint", "ChokePoint",
                                        "Bridge",     "AirField",       "SupplyPoint",   "Route",
                                        "ControlPoint", "North",        "West",          "South",
                                        "East",       "",               "Front",         "Safe",
                                        "Enemy",      "",               "Neutral"};
    if (type < 0 || type >= static_cast<int>(sizeof(names) / sizeof(names[0])))
        return "";
    return names[type];
}

float groundDistance(const math::Vec2& a, const math::Vec2& b)
{
    // The y member of a Vec2 carries the map's z.
    const float dx = a.x - b.x;
    const float dz = a.y - b.y;
    return std::sqrt(dx * dx + dz * dz);
}

bool isFinite(float a, float b)
{
    return std::isfinite(a) && std::isfinite(b);
}

bool isFinite(float a, float b, float c)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

} // namespace ai::strategic
