/*
 * Converts packed colours to and from text and a byte-sized hue, lightness and saturation form,
 * and derives shades from them. shadeColor turns a code into a lightness delta, and
 * adjustLightness applies it by going through rgbToHsl and back through hslToRgb. The bytes are
 * truncated on the way, so a round trip can lose a little: 255/0/0 comes back as 254/0/0. All
 * functions are stateless.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/ColorMath.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace VivarUzuzedid {

// The nudge exceeds the rounding noise: 254.9999999999 gives 255, while 254.9 still gives 254.
int truncateWhole(double v)
{
    return static_cast<int>(v < 0 ? v - 1e-9 : v + 1e-9);
}

std::string formatColor(ColorRef color)
{
    char text[48];
    std::snprintf(text, sizeof text, "%i/%i/%i", redOf(color), greenOf(color), blueOf(color));
    return text;
}

namespace {

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Larger than any base used, so one "less than base" test rejects every non-digit.
    return 99;
}

// One "%i" conversion at pos: leading white space, a sign, then a decimal,
// 0x-hexadecimal or 0-octal number. False when no number is there or it
// leaves the 32-bit range.
bool scanInteger(std::string_view text, std::size_t& pos, int& value)
{
    std::size_t i = pos;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '0') {
        // The prefix counts only when a hex digit follows. "0x1F" reads as 31, "010" as 8, and
        // "0xg" as the octal 0 with the scan left at the x.
        if (i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && digitValue(text[i + 2]) < 16) {
            base = 16;
            i += 2;
        } else {
            base = 8;
        }
    }
    std::int64_t magnitude = 0;
    std::size_t digits = 0;
    bool outOfRange = false;
    while (i < text.size() && digitValue(text[i]) < base) {
        if (!outOfRange) {
            magnitude = magnitude * base + digitValue(text[i]);
            // One more than the maximum is let through because -2147483648 is valid; the sign is
            // checked at the end. Once out of range, adding stops so the 64-bit sum cannot
            // overflow.
            if (magnitude > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
                outOfRange = true;
        }
        ++digits;
        ++i;
    }
    if (digits == 0)
        return false;
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (outOfRange || signedValue > std::numeric_limits<std::int32_t>::max()
        || signedValue < std::numeric_limits<std::int32_t>::min())
        return false;
    // value and pos change only on success, which is how a component that cannot be read keeps its
    // default.
    value = static_cast<int>(signedValue);
    pos = i;
    return true;
}

} // namespace

ColorRef parseColor(std::string_view text)
{
    int parts[3] = {255, 255, 255};
    std::size_t pos = 0;
    for (int n = 0; n < 3; ++n) {
        if (n > 0) {
            // The slash must follow the number at once, though white space may come after it.
            // "10/20" gives 10/20/255, and 300 as a component wraps to 44.
            if (pos >= text.size() || text[pos] != '/')
                break;
            ++pos;
        }
        if (!scanInteger(text, pos, parts[n]))
            break;
    }
    return makeColor(parts[0], parts[1], parts[2]);
}

std::uint32_t rgbToHsl(ColorRef color)
{
    const double r = redOf(color), g = greenOf(color), b = blueOf(color);
    const double mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const double mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    const double l = (mx + mn) / 510.0;
    double h = 0, s = 0;
    // Greys skip this block and keep hue and saturation 0. It also keeps both divisors from being
    // zero for black and white.
    if (mx != mn) {
        const double d = mx - mn;
        s = l <= 0.5 ? d / (mx + mn) : d / (510.0 - mx - mn);
        // When two components tie for the maximum, the later test wins, with the same angle:
        // yellow gives 420, then 60.
        if (r == mx)
            h = (6.0 + (g - b) / d) * 60.0;
        if (g == mx)
            h = (2.0 + (b - r) / d) * 60.0;
        if (b == mx)
            h = (4.0 + (r - g) / d) * 60.0;
        // Exactly 360 is kept, so pure red is stored as hue 255, not 0.
        if (h > 360.0)
            h -= 360.0;
    }
    const auto hb = static_cast<std::uint32_t>(truncateWhole(h * 255.0 / 360.0)) & 0xFF;
    const auto lb = static_cast<std::uint32_t>(truncateWhole(l * 255.0)) & 0xFF;
    const auto sb = static_cast<std::uint32_t>(truncateWhole(s * 255.0)) & 0xFF;
    return hb | lb << 8 | sb << 16;
}

namespace {

double channel(double m1, double m2, double x)
{
    // One correction is enough, as callers pass a hue of 0 to 360 shifted by at most 120.
    if (x > 360.0)
        x -= 360.0;
    else if (x < 0.0)
        x += 360.0;
    if (x < 60.0)
        return m1 + (m2 - m1) * x / 60.0;
    if (x < 180.0)
        return m2;
    if (x < 240.0)
        return m1 + (m2 - m1) * (240.0 - x) / 60.0;
    return m1;
}

} // namespace

ColorRef hslToRgb(std::uint32_t hsl)
{
    const int hue = hsl & 0xFF, lightness = (hsl >> 8) & 0xFF, saturation = (hsl >> 16) & 0xFF;
    const double s = saturation / 255.0;
    if (s == 0.0)
        return makeColor(lightness, lightness, lightness);
    const double l = lightness / 255.0;
    const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double m1 = 2.0 * l - m2;
    const double h = hue * 360.0 / 255.0;
    const int red = truncateWhole(channel(m1, m2, h + 120.0) * 255.0);
    const int green = truncateWhole(channel(m1, m2, h) * 255.0);
    const int blue = truncateWhole(channel(m1, m2, h - 120.0) * 255.0);
    return makeColor(red, green, blue);
}

ColorRef adjustLightness(ColorRef color, int deltaL, int deltaS, bool scaled)
{
    const std::uint32_t hsl = rgbToHsl(color);
    const int hue = hsl & 0xFF;
    int l = (hsl >> 8) & 0xFF;
    int s = (hsl >> 16) & 0xFF;
    if (scaled && deltaL != 0) {
        // Darkening weighs more on dark colours and lightening more on light ones, with factors
        // from 0.5 to about 2.5. At lightness 128 a delta of 20 becomes 30, and the new lightness
        // is 166.
        const double weight = deltaL < 0 ? (255 - l) / 128.0 + 0.5 : l / 128.0 + 0.5;
        deltaL = truncateWhole(deltaL * weight);
    }
    // A positive delta covers that share of the way to 255, a negative one that share of the way
    // to 0. Weighted deltas beyond 100 either way would leave the byte range and wrap in the mask
    // below.
    if (deltaL > 0)
        l = l + (255 - l) * deltaL / 100;
    else if (deltaL < 0)
        l = l * (deltaL + 100) / 100;
    if (deltaS > 0)
        s = s + (255 - s) * deltaS / 100;
    else if (deltaS < 0)
        s = s * (deltaS + 100) / 100;
    return hslToRgb(static_cast<std::uint32_t>(hue) | static_cast<std::uint32_t>(l & 0xFF) << 8
                    | static_cast<std::uint32_t>(s & 0xFF) << 16);
}

ColorRef shadeColor(ColorRef color, int shadeCode)
{
    const int lightness = static_cast<int>((rgbToHsl(color) >> 8) & 0xFF);
    // Near white there is no room to lighten, so highlight and glow darken instead.
    const bool bright = lightness > 235;
    int delta = 0;
    switch (shadeCode) {
    case ShadeLight: delta = 20; break;
    case ShadeLighter: delta = 35; break;
    case ShadeDim: delta = -10; break;
    case ShadeDark: delta = -20; break;
    case ShadeDarker: delta = -35; break;
    case ShadeHighlight: delta = bright ? -20 : 30; break;
    case ShadeShadow: delta = bright ? -40 : -30; break;
    case ShadeGlow: delta = bright ? -5 : 20; break;
    // Returned without the conversion, so a plain colour keeps its exact value.
    default: return color;
    }
    return adjustLightness(color, delta, 0, true);
}

} // namespace VivarUzuzedid
