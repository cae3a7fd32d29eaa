#pragma once

// Number text of the math types: written with a stream's float flags and
// precision and read like atof (numeric prefix, leading '+' accepted), always
// with the "C" locale's characters whatever locale the stream carries.

#include <cstddef>
#include <iosfwd>
#include <string_view>

namespace math::text {

void writeFloat(std::ostream& out, float value);

// Skips white space, then reads a decimal number (sign, digits, point,
// exponent). Fails without digits or for a value out of the float range;
// sets failbit on failure.
bool readFloat(std::istream& in, float& value);

// Skips white space, then takes one character of any kind.
bool readSeparator(std::istream& in);

// The same two readers over a text in memory, from index i, which is advanced
// past what was read (scripts give many numbers; a stream per value costs
// more than the value). readFloat leaves value alone when it fails.
bool readFloat(std::string_view text, std::size_t& i, float& value);
bool readSeparator(std::string_view text, std::size_t& i);

} // namespace math::text
