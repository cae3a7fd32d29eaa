#pragma once

// 4x4 matrices, rotations, quaternion conversion and smoothing.
//
// A Mat4 is stored row by row. Rows 0 to 2 are the basis (rotation) rows,
// row 3 (m[12], m[13], m[14]) the translation, m[15] is 1 for an affine
// matrix. Points and directions are row vectors multiplied from the left
// (p * M), so p * A * B applies A first. Angles are in degrees.

#include "Core/Math/Vector.h"

namespace math {

struct Mat4 {
    float m[16];

    // A matrix built without values is the identity.
    Mat4();
    Mat4(const Mat4&) = default;
    Mat4& operator=(const Mat4&) = default;

    static const Mat4& identity();
    static const Mat4& zero();

    // Rotation element in row i, column j.
    float r(int i, int j) const { return m[4 * i + j]; }
    Vec3 getRow(int i) const { return Vec3(m[4 * i], m[4 * i + 1], m[4 * i + 2]); }
    Vec3 getTranslation() const { return Vec3(m[12], m[13], m[14]); }
    void setRow(int i, const Vec3& v) { m[4 * i] = v.x; m[4 * i + 1] = v.y; m[4 * i + 2] = v.z; }
    void setTranslation(const Vec3& v) { setRow(3, v); }

    void setIdentity();
    void setRows(const Vec4& row0, const Vec4& row1, const Vec4& row2, const Vec4& row3);

    // Products; the operands may be this matrix itself.
    void multiply(const Mat4& a, const Mat4& b);         // this = a * b, full 4x4
    void multiplyAffine(const Mat4& a, const Mat4& b);   // this = a * b for affine matrices
    void multiplyRotation(const Mat4& a, const Mat4& b); // rotation part only
    void setTranspose(const Mat4& a);
    void setInverseOrthonormal(const Mat4& a);           // rotation plus translation only
    void scale(const Vec3& s);                           // columns 0..2 times s.x, s.y, s.z

    void rotateVector(const Vec3& v, Vec3& out) const;
    void rotateVectorInPlace(Vec3& v) const;
    void transformPoint(const Vec3& p, Vec3& out) const;

    void setRotationX(float degrees);
    void setRotationY(float degrees);
    void setRotationZ(float degrees);
    void rotateZ(float degrees);
    void setRotationDegrees(float yaw, float pitch, float roll);
    void getYawPitchRoll(float& yaw, float& pitch, float& roll) const;
    // (-roll, -pitch, -yaw), each in (-180, 180] with no negative zero: the
    // form every save writes angles taken from a matrix in.
    void getRotation(Vec3& out) const;
    // Rotation about an axis, translation 0. Returns 0, or -20003 for an
    // axis too short to give a direction (the rotation part is then the
    // identity).
    int setRotationAboutAxis(const Vec3& axis, float degrees);
    // Turns the rotation part further about an axis, keeping the
    // translation; an angle of 0 (or an axis too short, -20003) changes
    // nothing.
    int makeRotation(const Vec3& axis, float degrees);

    // Rotation looking from eye toward target (row 2) with rows 0 and 1
    // built from up. Returns 0, or -20003 when eye equals target or up gives
    // no side vector; the matrix then holds the identity rows where no
    // basis could be built.
    int setLookAt(const Vec3& eye, const Vec3& target, const Vec3& up);

    // Returns one shared matrix, overwritten by the next call.
    static const Mat4& makeBasis(const Vec3& position, const Vec3& forward, const Vec3& up);
};

// Critically damped spring toward a target; keeps its velocity.
struct SmoothDamp {
    float velocity = 0.0f;

    float smoothDamp(float current, float target, float smoothTime, float dt);
};

// Moves a value toward a followed value at a rate per second.
struct ValueFollower {
    const float* followed = nullptr;
    float current = 0.0f;
    float rate = 0.0f;

    void update(float dt);
};

} // namespace math
