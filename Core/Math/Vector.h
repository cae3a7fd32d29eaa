#pragma once

// Vector value types of the engine and their text forms.
// Points and directions are row vectors; angles are in degrees.

#include <cmath>
#include <iosfwd>
#include <string>
#include <string_view>

namespace math {

struct Mat4;

// Result codes of math routines (0 is success).
inline constexpr int kOk = 0;
inline constexpr int kErrZeroLength = -20001;      // zero-length vector cannot be normalised or scaled
inline constexpr int kErrDegenerateBasis = -20003; // an input or a cross product had zero length

// The one tolerance of the library (2^-23) and its square.
inline constexpr float kEpsilon = 1.1920929e-7f;
inline constexpr float kEpsilonSquared = 1.4210855e-14f;

// Single-precision angle conversion factors.
inline constexpr float kDegToRad = 0.017453292f;
inline constexpr float kRadToDeg = 57.295776f;

// Scalar helpers.
float clampFloat(float value, float low, float high);
float floatMin(float a, float b); // on equality returns b
float floatMax(float a, float b); // on equality returns a
float floatAbs(float a);
bool floatEquals(float a, float b);
float sign(float a); // 1, -1 or 0
// The value limited to [0, 1] and to [-1, 1]; a NaN passes through.
inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline float clampUnit(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float ax, float ay) : x(ax), y(ay) {}

    static const Vec2& zero();

    // Returns 0, or -20001 when the vector was too short (and is now zero).
    int normalize();
    // The same point: |dy| + |dx| at most the float epsilon (1.1920929e-7).
    bool equals(const Vec2& other) const;
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    static const Vec3& zero();

    static Vec3 vectorTo(const Vec3& a, const Vec3& b) { return Vec3(b.x - a.x, b.y - a.y, b.z - a.z); }
    static float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vec3 cross(const Vec3& a, const Vec3& b)
    {
        return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }

    float length() const;
    float lengthSquared() const { return x * x + y * y + z * z; }

    int normalize();                 // 0 or -20001 (then zeroed)
    int setLength(float l);          // 0 or -20001 (then unchanged)
    void projectOnto(const Vec3& axis);
    void lerp(const Vec3& a, const Vec3& b, float t);
    void zeroSmallComponents(float limit);
    // Turns a, b and this vector into an orthonormal basis: this = a x b,
    // b = this x a, a = b x this, all unit length (Matrix.cpp).
    // Returns 0, or -20003 when an input or a cross product had zero length.
    int makeOrthonormalBasis(Vec3& a, Vec3& b);

    Vec3 operator-() const { return Vec3(-x, -y, -z); }
    Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vec3& operator/=(float s) { const float r = 1.0f / s; x *= r; y *= r; z *= r; return *this; }
    Vec3 operator/(float s) const { const float r = 1.0f / s; return Vec3(x * r, y * r, z * r); }
};

// The vector scaled to length 1 (zero for a zero-length vector).
inline Vec3 normalised(Vec3 v)
{
    v.normalize();
    return v;
}
// Component 0, 1 or 2 (x, y, z).
// Every component is a finite number (no NaN, no infinity).
inline bool isFiniteVector(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline float axisComponent(const Vec3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return Vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vec3 operator*(const Vec3& v, float s) { return Vec3(v.x * s, v.y * s, v.z * s); }
inline Vec3 operator*(float s, const Vec3& v) { return Vec3(v.x * s, v.y * s, v.z * s); }
// Equal when every component differs by at most the tolerance.
bool operator==(const Vec3& a, const Vec3& b);
inline bool operator!=(const Vec3& a, const Vec3& b) { return !(a == b); }

float distance(const Vec3& a, const Vec3& b);
float distanceSquared(const Vec3& a, const Vec3& b);

struct Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vec4() = default;
    constexpr Vec4(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
};

struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quat() = default;
    constexpr Quat(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    // Unit length; a quaternion shorter than the tolerance becomes (0, 0, 0, 1).
    void normalize();

    // Conversion from and to the rotation part of a matrix (Matrix.h).
    void fromMatrix(const Mat4& m);
    void toMatrix(Mat4& m) const;
    // Interpolation from a to b, taking the shorter way; not normalised.
    // The operands may be this quaternion itself.
    void slerp(const Quat& a, const Quat& b, float t);
    void nlerp(const Quat& a, const Quat& b, float t);
};

// Text forms: components with the stream's float formatting separated by '/'.
// Readers accept any single non-space separator character between numbers.
void writeVec2(std::ostream& out, const Vec2& v);
void writeVec3(std::ostream& out, const Vec3& v);
void writeVec4(std::ostream& out, const Vec4& v);
bool readVec2(std::istream& in, Vec2& v);
bool readVec3(std::istream& in, Vec3& v);
bool readVec4(std::istream& in, Vec4& v);

// String conveniences: six significant digits in the "C" locale.
std::string toString(const Vec2& v);
std::string toString(const Vec3& v);
std::string toString(const Vec4& v);
bool parseVec2(std::string_view text, Vec2& v);
bool parseVec3(std::string_view text, Vec3& v);
bool parseVec4(std::string_view text, Vec4& v);

} // namespace math
