#pragma once
// The checks and caps that guard what scripts put into the strategic map:
// names the console must be able to read back as one argument, bit indexes
// of the 32-bit unit and group masks, and the names of the object types.

#include "Core/Math/Vector.h"

#include <cstdint>
#include <string>

namespace ai::strategic {

// Caps of the tables console lines grow.
constexpr int kMaxAreas = 1024;
constexpr int kMaxLandingZones = 256;
constexpr int kMaxNameLength = 63;

// True when the console reads the name back as one argument: 1 to 63
// bytes, no white space, double quote or control character, not starting
// with "v_" or "c_". Otherwise writes an error line naming what (the kind of
// name) and answers false.
bool checkScriptName(const std::string& name, const char* what);
// The same test without the error line.
bool isScriptName(const std::string& name);

// The bit for index in a 32-bit mask; false (an error line naming what)
// for an index below 0 or of 32 and above.
bool maskBit(int index, const char* what, std::uint32_t& bit);

// The name the console prints for an object-type number; empty for the
// numbers without a name.
const char* objectTypeName(int type);

// The distance in (x, z) between two ground points.
float groundDistance(const math::Vec2& a, const math::Vec2& b);

// A finite (x, z) or (x, y, z).
bool isFinite(float a, float b);
bool isFinite(float a, float b, float c);

} // namespace ai::strategic
