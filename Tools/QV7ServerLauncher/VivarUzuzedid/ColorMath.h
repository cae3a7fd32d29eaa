#pragma once
// Colour values of the control library and the arithmetic on them: the
// "%i/%i/%i" text form of the scheme file, the hue/lightness/saturation model
// and the shade codes that derive lighter and darker tones from a colour.

#include <cstdint>
#include <string>
#include <string_view>

namespace VivarUzuzedid {

// Red in the low byte, green in the second, blue in the third; top byte 0.
using ColorRef = std::uint32_t;

constexpr ColorRef makeColor(int red, int green, int blue)
{
    return static_cast<ColorRef>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int redOf(ColorRef c) { return static_cast<int>(c & 0xFF); }
constexpr int greenOf(ColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int blueOf(ColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }

// Shade codes passed with a colour index; any other value leaves the colour
// as it is.
enum ShadeCode : int {
    ShadeLight = 33,
    ShadeLighter = 34,
    ShadeDim = 35,
    ShadeDark = 36,
    ShadeDarker = 37,
    ShadeHighlight = 38,
    ShadeShadow = 39,
    ShadeGlow = 40,
    ShadePlain = 63,
};

// Truncation toward zero of a value computed in floating point: a value that
// is whole in exact arithmetic stays whole despite rounding noise.
int truncateWhole(double v);

// "%i/%i/%i" of red, green and blue (decimal).
std::string formatColor(ColorRef color);
// Reads "%i/%i/%i" (each number decimal, 0x hexadecimal or 0 octal, with an
// optional sign); components not read stay 255, each is taken modulo 256. A
// number outside the 32-bit range counts as not read and ends the scan.
ColorRef parseColor(std::string_view text);

// Hue, lightness and saturation bytes packed as hue | lightness << 8 |
// saturation << 16.
std::uint32_t rgbToHsl(ColorRef color);
ColorRef hslToRgb(std::uint32_t hsl);

// Changes lightness and saturation by per-cent deltas; with scaled, the
// lightness delta is weighted by the colour's own lightness first.
ColorRef adjustLightness(ColorRef color, int deltaL, int deltaS, bool scaled);
ColorRef shadeColor(ColorRef color, int shadeCode);

} // namespace VivarUzuzedid
