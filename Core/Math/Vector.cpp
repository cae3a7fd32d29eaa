/*
 * Does the vector and quaternion arithmetic that can fail or needs a tolerance, and turns vectors
 * into text and back. The normalising and scaling methods test the length first, so a too short
 * input gives an error code or a fallback value, not a division by zero. For text, the write
 * functions feed toText, while the read functions gather components through readComponents and
 * serve fromText.
 */
#include "Core/Math/Vector.h"

#include "Core/Math/NumberText.h"

#include <cmath>
#include <istream>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>

namespace math {

// low is tested last, so it wins when low exceeds high. A NaN fails both tests and comes back
// unchanged.
float clampFloat(float value, float low, float high)
{
    if (value > high)
        value = high;
    if (value < low)
        value = low;
    return value;
}

// A NaN in either argument fails the comparison, so b is returned here and in floatMax.
float floatMin(float a, float b) { return a < b ? a : b; }
float floatMax(float a, float b) { return a >= b ? a : b; }
float floatAbs(float a) { return std::fabs(a); }
// The tolerance is absolute. Neighbouring floats from 2 upward are at least 2^-22 apart, so there
// only identical values compare equal.
bool floatEquals(float a, float b) { return std::fabs(a - b) <= kEpsilon; }

float sign(float a)
{
    if (a > 0.0f)
        return 1.0f;
    if (a < 0.0f)
        return -1.0f;
    return 0.0f;
}

namespace {

// The length in double precision, for vectors whose square overflows a
// float: infinite or NaN when a component is.
double wideLength(float x, float y, float z)
{
    const double dx = x;
    const double dy = y;
    const double dz = z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

// ---------------------------------------------------------------- Vec2

const Vec2& Vec2::zero()
{
    static const Vec2 value;
    return value;
}

bool Vec2::equals(const Vec2& other) const
{
    return std::fabs(other.y - y) + std::fabs(other.x - x) <= 1.1920929e-7f;
}

int Vec2::normalize()
{
    const float s = x * x + y * y;
    if (std::fabs(s - 1.0f) < kEpsilon)
        return kOk;
    // The limit applies to the squared length, so only vectors shorter than about 1.2e-7 are
    // zeroed; Vec3 uses a larger limit.
    if (std::fabs(s) < kEpsilonSquared) {
        x = y = 0.0f;
        return kErrZeroLength;
    }
    // Components around 1e20 are finite but their squares overflow a float; the double path still
    // gives a unit vector. A NaN square also lands here, since it fails both tests above, and is
    // zeroed inside.
    if (!std::isfinite(s)) {
        const double l = wideLength(x, y, 0.0f);
        if (!std::isfinite(l)) {
            x = y = 0.0f;
            return kErrZeroLength;
        }
        x = static_cast<float>(x / l);
        y = static_cast<float>(y / l);
        return kOk;
    }
    const float r = 1.0f / std::sqrt(s);
    x *= r;
    y *= r;
    return kOk;
}

// ---------------------------------------------------------------- Vec3

const Vec3& Vec3::zero()
{
    static const Vec3 value;
    return value;
}

float Vec3::length() const { return std::sqrt(lengthSquared()); }

int Vec3::normalize()
{
    const float s = x * x + y * y + z * z;
    if (std::fabs(s - 1.0f) < kEpsilon)
        return kOk;
    // kEpsilon is compared with the squared length, so a vector shorter than about 3.5e-4 counts
    // as zero here.
    if (std::fabs(s) < kEpsilon) {
        x = y = z = 0.0f;
        return kErrZeroLength;
    }
    if (!std::isfinite(s)) {
        const double l = wideLength(x, y, z);
        if (!std::isfinite(l)) {
            x = y = z = 0.0f;
            return kErrZeroLength;
        }
        x = static_cast<float>(x / l);
        y = static_cast<float>(y / l);
        z = static_cast<float>(z / l);
        return kOk;
    }
    const float r = 1.0f / std::sqrt(s);
    x *= r;
    y *= r;
    z *= r;
    return kOk;
}

int Vec3::setLength(float l)
{
    const float s = lengthSquared();
    // The negated test refuses a NaN square too. Any square above zero is accepted, so vectors
    // that normalize would zero can still be scaled.
    if (!(s > 0.0f))
        return kErrZeroLength;
    const float f = l / std::sqrt(s);
    x *= f;
    y *= f;
    z *= f;
    return kOk;
}

// Dividing by the squared length means the axis need not be a unit vector: (3, 4, 0) onto (2, 0,
// 0) has dot 6 and square 4, giving 1.5 times the axis, (3, 0, 0). Too short an axis gives zero.
void Vec3::projectOnto(const Vec3& axis)
{
    const float s = axis.lengthSquared();
    if (s <= kEpsilon) {
        x = y = z = 0.0f;
        return;
    }
    *this = axis * (dot(*this, axis) / s);
}

// t is not limited to [0, 1], so values outside it extrapolate. Either operand may be this vector.
void Vec3::lerp(const Vec3& a, const Vec3& b, float t)
{
    x = a.x + t * (b.x - a.x);
    y = a.y + t * (b.y - a.y);
    z = a.z + t * (b.z - a.z);
}

void Vec3::zeroSmallComponents(float limit)
{
    if (std::fabs(x) < limit)
        x = 0.0f;
    if (std::fabs(y) < limit)
        y = 0.0f;
    if (std::fabs(z) < limit)
        z = 0.0f;
}

bool operator==(const Vec3& a, const Vec3& b)
{
    return floatEquals(a.x, b.x) && floatEquals(a.y, b.y) && floatEquals(a.z, b.z);
}

float distance(const Vec3& a, const Vec3& b) { return std::sqrt(distanceSquared(a, b)); }

float distanceSquared(const Vec3& a, const Vec3& b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

// ---------------------------------------------------------------- Quat

void Quat::normalize()
{
    const float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < kEpsilon) {
        x = y = z = 0.0f;
        w = 1.0f;
        return;
    }
    const float r = 1.0f / l;
    x *= r;
    y *= r;
    z *= r;
    w *= r;
}

// ---------------------------------------------------------------- text forms

namespace {

using text::readFloat;
using text::readSeparator;
using text::writeFloat;

// out is written only once every component has been read, which lets the readers leave their
// vector unchanged on failure. count may be at most 4, the size of the buffer.
bool readComponents(std::istream& in, float* out, int count)
{
    float values[4] = {};
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !readSeparator(in))
            return false;
        if (!readFloat(in, values[i]))
            return false;
    }
    for (int i = 0; i < count; ++i)
        out[i] = values[i];
    return true;
}

template <typename T>
std::string toText(const T& v, void (*write)(std::ostream&, const T&))
{
    std::ostringstream out;
    // The classic locale fixes the decimal point, so text written under one global locale parses
    // under another.
    out.imbue(std::locale::classic());
    write(out, v);
    return out.str();
}

template <typename T>
bool fromText(std::string_view text, T& v, bool (*read)(std::istream&, T&))
{
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    return read(in, v);
}

} // namespace

void writeVec2(std::ostream& out, const Vec2& v)
{
    writeFloat(out, v.x);
    out << '/';
    writeFloat(out, v.y);
}

void writeVec3(std::ostream& out, const Vec3& v)
{
    writeFloat(out, v.x);
    out << '/';
    writeFloat(out, v.y);
    out << '/';
    writeFloat(out, v.z);
}

void writeVec4(std::ostream& out, const Vec4& v)
{
    writeFloat(out, v.x);
    out << '/';
    writeFloat(out, v.y);
    out << '/';
    writeFloat(out, v.z);
    out << '/';
    writeFloat(out, v.w);
}

bool readVec2(std::istream& in, Vec2& v)
{
    float c[2];
    if (!readComponents(in, c, 2))
        return false;
    v = Vec2(c[0], c[1]);
    return true;
}

bool readVec3(std::istream& in, Vec3& v)
{
    float c[3];
    if (!readComponents(in, c, 3))
        return false;
    v = Vec3(c[0], c[1], c[2]);
    return true;
}

bool readVec4(std::istream& in, Vec4& v)
{
    float c[4];
    if (!readComponents(in, c, 4))
        return false;
    v = Vec4(c[0], c[1], c[2], c[3]);
    return true;
}

std::string toString(const Vec2& v) { return toText(v, &writeVec2); }
std::string toString(const Vec3& v) { return toText(v, &writeVec3); }
std::string toString(const Vec4& v) { return toText(v, &writeVec4); }
bool parseVec2(std::string_view text, Vec2& v) { return fromText(text, v, &readVec2); }
bool parseVec3(std::string_view text, Vec3& v) { return fromText(text, v, &readVec3); }
bool parseVec4(std::string_view text, Vec4& v) { return fromText(text, v, &readVec4); }

} // namespace math
