#include "Tools/QV7ServerLauncher/VivarUzuzedid/OptionTextForms.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace VivarUzuzedid {

namespace {

// Channel bytes are divided exactly (255 reads as 1.0), so a written text
// reads back to the same bytes and intensity.
double unit(int channel)
{
    return channel / 255.0;
}

// Truncation toward zero into the low 8 bits (0 for a value that is not finite).
int lowByte(double v)
{
    if (!std::isfinite(v))
        return 0;
    const double t = std::trunc(std::fmod(v, 256.0));
    return static_cast<int>(static_cast<long long>(t) & 0xFF);
}

bool readThreeFloats(const QString& text, float& a, float& b, float& c)
{
    const QByteArray bytes = text.toUtf8();
    if (std::sscanf(bytes.constData(), "%f/%f/%f", &a, &b, &c) != 3)
        return false;
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

} // namespace

QString writeColorText(unsigned flags, ColorRef color, float intensity)
{
    char buffer[256];
    if (flags & ColorFormFloats)
        std::snprintf(buffer, sizeof buffer, "%f/%f/%f", unit(redOf(color)), unit(greenOf(color)),
                      unit(blueOf(color)));
    else if (flags & ColorFormIntensity)
        std::snprintf(buffer, sizeof buffer, "%f/%f/%f", unit(redOf(color)) * intensity,
                      unit(greenOf(color)) * intensity, unit(blueOf(color)) * intensity);
    else if (flags & ColorFormBytes)
        std::snprintf(buffer, sizeof buffer, "%d/%d/%d", redOf(color), greenOf(color), blueOf(color));
    else
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(color));
    return QString::fromLatin1(buffer);
}

bool readColorText(unsigned flags, const QString& text, ColorRef& color, float& intensity)
{
    if (flags & ColorFormFloats) {
        float r, g, b;
        if (!readThreeFloats(text, r, g, b))
            return false;
        // A thousandth is added before the truncation: six written decimals
        // then read back as the byte they came from.
        color = makeColor(lowByte(r * 255.0 + 0.001), lowByte(g * 255.0 + 0.001), lowByte(b * 255.0 + 0.001));
        return true;
    }
    if (flags & ColorFormIntensity) {
        float r, g, b;
        if (!readThreeFloats(text, r, g, b))
            return false;
        // Whole steps above 1 go into the intensity: the channels then fit 0..1.
        const float m = std::max(r, std::max(g, b));
        float level = 1.0f;
        if (m > 1.0f)
            level += std::ceil(m - 1.0f);
        // In double precision: a channel far below zero stays finite.
        const auto byte = [level](float v) { return lowByte(static_cast<double>(v) / level * 255.0 + 0.5); };
        color = makeColor(byte(r), byte(g), byte(b));
        intensity = level;
        return true;
    }
    const QByteArray bytes = text.toUtf8();
    if (flags & ColorFormBytes) {
        int r, g, b;
        if (std::sscanf(bytes.constData(), "%d/%d/%d", &r, &g, &b) != 3)
            return false;
        color = makeColor(r, g, b);
        return true;
    }
    int value;
    if (std::sscanf(bytes.constData(), "%d", &value) != 1)
        return false;
    color = static_cast<ColorRef>(value);
    return true;
}

double leadingNumber(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::strtod(bytes.constData(), nullptr);
}

QString zeroForm(const QString& text)
{
    return leadingNumber(text) == 0.0 ? QStringLiteral("0") : text;
}

bool readIntPair(const QString& text, int& first, int& second)
{
    const QByteArray bytes = text.toUtf8();
    int a, b;
    if (std::sscanf(bytes.constData(), "%d %d", &a, &b) != 2)
        return false;
    first = a;
    second = b;
    return true;
}

bool readFloatPair(const QString& text, double& first, double& second)
{
    const QByteArray bytes = text.toUtf8();
    float a, b;
    if (std::sscanf(bytes.constData(), "%f %f", &a, &b) != 2 || !std::isfinite(a) || !std::isfinite(b))
        return false;
    first = a;
    second = b;
    return true;
}

} // namespace VivarUzuzedid
