#pragma once
// The save lines of the vehicle part templates: "ObjectTemplate." + name,
// one blank and the value, ended by a newline. A value whose text is its
// default's reads back as the default, so the conditional writers skip it
// too: a saved template loads back to the same save.

#include "Core/Math/Vector.h"

#include <string>

namespace game {

// Always written.
void partValueLine(std::string& text, const char* name, float value);
void partIntLine(std::string& text, const char* name, int value);
void partVec3Line(std::string& text, const char* name, const math::Vec3& value);
// Written when the value is not the default.
void partValueLineUnless(std::string& text, const char* name, float value, float defaultValue);
// Written when the value is farther than the single-precision epsilon from
// the default.
void partValueLineOutside(std::string& text, const char* name, float value, float defaultValue);
// "1" when set, nothing otherwise.
void partFlagLine(std::string& text, const char* name, bool value);

} // namespace game
