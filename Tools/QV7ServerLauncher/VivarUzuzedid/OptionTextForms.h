#pragma once
// The text forms in which option items write and read their values: the
// four colour forms, a bundle component's zero form, and the number pairs
// of ranges. Free of widgets so that parsers can be checked on their own.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/ColorMath.h"

#include <QString>

namespace VivarUzuzedid {

// Colour form flags of an option item.
enum ColorFormFlag : unsigned {
    ColorFormFloats = 0x4,
    ColorFormBytes = 0x8,
    ColorFormValue = 0x10,
    ColorFormIntensity = 0x20,
};

// The colour written in the form the flags choose (0x4, 0x20, 0x8 tested in
// that order; otherwise the 32-bit value).
QString writeColorText(unsigned flags, ColorRef color, float intensity);
// Reads the form the flags choose. False, with nothing changed, when the
// text does not hold every number of the form or a number is not finite;
// the intensity form also sets the intensity.
bool readColorText(unsigned flags, const QString& text, ColorRef& color, float& intensity);

// The decimal value of the text's leading number (0 when there is none).
double leadingNumber(const QString& text);
// A component text whose leading number is 0 becomes "0".
QString zeroForm(const QString& text);

// Two numbers "%d %d" / "%f %f"; false when the text does not hold both.
bool readIntPair(const QString& text, int& first, int& second);
bool readFloatPair(const QString& text, double& first, double& second);

} // namespace VivarUzuzedid
