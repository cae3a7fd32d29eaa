/*
 * Bends a two-bone limb in three steps: the middle joint opens or closes until the root-to-end
 * distance matches the target's, the root swings the bent limb onto the target, and a twist about
 * the root-to-target line turns the bend toward the pole. Quaternions carry each step into the
 * next, and only the finished rotations become float matrices.
 */
#include "Animation/BoneAnimation/TwoBoneIK.h"

#include "Core/Math/Matrix.h"

#include <cmath>

namespace anim {

namespace ik {

namespace {

constexpr double kPi = 3.14159265358979323846;

DVec3 sub(const DVec3& a, const DVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
DVec3 add(const DVec3& a, const DVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
DVec3 scale(const DVec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(const DVec3& a, const DVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
DVec3 cross(const DVec3& a, const DVec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const DVec3& a) { return std::sqrt(dot(a, a)); }
DVec3 toDouble(const math::Vec3& v) { return {v.x, v.y, v.z}; }
double component(const DVec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
void setComponent(DVec3& v, int i, double value) { (i == 0 ? v.x : (i == 1 ? v.y : v.z)) = value; }
// Rounding can push a cosine slightly past 1, for which acos would give NaN.
double clampUnit(double v) { return v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v); }

} // namespace

DQuat axisAngleToQuat(const DVec3& axis, double angle)
{
    const double squared = dot(axis, axis);
    // The axis may have any length, but about 1e-5 or less counts as none. A straight limb, whose
    // joint axis is zero, ends here with the identity.
    if (squared <= 1e-10)
        return DQuat{};
    DVec3 unit = axis;
    if (std::fabs(squared - 1.0) > 1e-10)
        unit = scale(axis, 1.0 / std::sqrt(squared));
    const double s = std::sin(angle * 0.5);
    return DQuat{unit.x * s, unit.y * s, unit.z * s, std::cos(angle * 0.5)};
}

bool quatToAxisAngle(const DQuat& q, DVec3& axis, double& angle)
{
    if (std::fabs(q.w - 1.0) <= 1e-10) {
        angle = 0.0;
        if (dot(axis, axis) < 1e-20)
            axis = {0.0, 0.0, 1.0};
        return false;
    }
    const double half = std::acos(clampUnit(q.w));
    angle = 2.0 * half;
    const double s = std::sin(half);
    if (std::fabs(s) > 0.0)
        axis = {q.x / s, q.y / s, q.z / s};
    return true;
}

int largestComponent(const DVec3& v)
{
    const double x = std::fabs(v.x), y = std::fabs(v.y), z = std::fabs(v.z);
    if (x > y)
        return x > z ? 0 : 2;
    return z < y ? 1 : 2;
}

DQuat rotationBetween(const DVec3& a, const DVec3& b)
{
    const double lengths = length(a) * length(b);
    if (lengths <= 0.00001)
        return DQuat{};
    const double cosine = clampUnit(dot(a, b) / lengths);
    const double angle = std::acos(cosine);
    DVec3 axis = cross(a, b);
    if (cosine < 0.0 && length(axis) < 0.00001) {
        // Opposite vectors: any axis perpendicular to a turns one onto the
        // other.
        const int i = largestComponent(a);
        // Swapping two components with one sign changed makes the dot product with a cancel, and
        // using the largest keeps the axis from being zero. For a = (0, 0, 2), i is 2 and the axis
        // becomes (2, 0, 0).
        setComponent(axis, i, -component(a, (i + 1) % 3));
        setComponent(axis, (i + 1) % 3, component(a, i));
        setComponent(axis, (i + 2) % 3, 0.0);
    }
    return axisAngleToQuat(axis, angle);
}

DVec3 normalize(const DVec3& v)
{
    const double squared = dot(v, v);
    if (squared > 1e-20 && std::fabs(squared - 1.0) > 2e-10)
        return scale(v, 1.0 / std::sqrt(squared));
    return v;
}

bool isParallel(const DVec3& a, const DVec3& b, double tolerance)
{
    return std::fabs(1.0 - std::fabs(dot(normalize(a), normalize(b)))) <= tolerance;
}

double angleBetween(const DVec3& a, const DVec3& b)
{
    const double c = dot(normalize(a), normalize(b));
    if (c >= 1.0)
        return 0.0;
    if (c <= -1.0)
        return kPi;
    return std::acos(c);
}

DQuat multiply(const DQuat& a, const DQuat& b)
{
    return DQuat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                 a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

DVec3 rotate(const DVec3& v, const DQuat& q)
{
    const DQuat p{v.x, v.y, v.z, 0.0};
    const DQuat conjugate{-q.x, -q.y, -q.z, q.w};
    // The conjugate equals the inverse only for a unit q; any other length would scale v by its
    // square.
    const DQuat r = multiply(multiply(q, p), conjugate);
    return {r.x, r.y, r.z};
}

void quatToMatrix(const DQuat& q, math::Mat4& out)
{
    const double n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    out.setIdentity();
    if (!(n > 0.0))
        return;
    // Dividing by the squared length gives a pure rotation even when q is not quite unit. A
    // quarter turn about z gives the first row (0, 1, 0), so x goes to y.
    const double f = 2.0 / n;
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double m[9] = {1.0 - f * (y * y + z * z), f * (x * y + w * z), f * (x * z - w * y),
                         f * (x * y - w * z), 1.0 - f * (x * x + z * z), f * (y * z + w * x),
                         f * (x * z + w * y), f * (y * z - w * x), 1.0 - f * (x * x + y * y)};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[4 * r + c] = static_cast<float>(m[3 * r + c]);
}

} // namespace ik

bool solveTwoBoneIK(const math::Vec3& pole, const math::Vec3& root, const math::Vec3& middle, const math::Vec3& end,
                    const math::Vec3& target, math::Mat4& rootRotation, math::Mat4& middleRotation)
{
    using namespace ik;
    rootRotation.setIdentity();
    middleRotation.setIdentity();
    const DVec3 p0 = toDouble(root), p1 = toDouble(middle), p2 = toDouble(end), t = toDouble(target);
    const DVec3 poleVector = toDouble(pole);

    const DVec3 upper = sub(p1, p0);
    const DVec3 lower = sub(p2, p1);
    const DVec3 toTarget = sub(t, p0);
    const DVec3 reach = sub(p2, p0);
    const double l1 = length(upper);
    const double l2 = length(lower);
    const double d2 = dot(toTarget, toTarget);
    const double reach2 = dot(reach, reach);
    // The negated comparisons also reject NaN lengths, and the sum test catches infinite ones.
    if (!(l1 > 0.0) || !(l2 > 0.0) || !(reach2 > 0.0) || !std::isfinite(l1 + l2 + d2 + reach2))
        return false;

    // The part of the upper bone across the current reach: the present bend.
    const DVec3 bend = sub(upper, scale(reach, dot(upper, reach) / reach2));
    const double presentAngle = angleBetween(upper, lower);
    const DVec3 jointAxis = cross(upper, lower);
    // Law of cosines for the angle between the bone directions, 0 when straight. With both bones 1
    // long and d2 = 1, c is -0.5 and the angle 120 degrees. The clamp covers targets out of range:
    // too far asks for a straight limb, too near for a fully folded one.
    const double c = clampUnit((d2 - l1 * l1 - l2 * l2) / (2.0 * l1 * l2));
    const double requiredAngle = std::acos(c);
    const DQuat middleQ = axisAngleToQuat(jointAxis, requiredAngle - presentAngle);

    const DVec3 bentLower = rotate(lower, middleQ);
    const DVec3 bentReach = add(upper, bentLower);
    const DQuat aim = rotationBetween(bentReach, toTarget);

    DVec3 aimedUpper = rotate(upper, aim);
    // A limb lying along the target line has no part across it to twist by, so the earlier bend
    // direction stands in.
    if (isParallel(aimedUpper, toTarget, 1e-10))
        aimedUpper = rotate(bend, aim);

    DQuat twist;
    if (!isParallel(poleVector, toTarget, 1e-10) && d2 != 0.0) {
        // Both vectors lose their part along the target line, so the rotation between them is
        // about that line and the end stays where the aim put it.
        const DVec3 upperAcross = sub(aimedUpper, scale(toTarget, dot(toTarget, aimedUpper) / d2));
        const DVec3 poleAcross = sub(poleVector, scale(toTarget, dot(toTarget, poleVector) / d2));
        const double lengths = length(poleAcross) * length(upperAcross);
        if (lengths > 0.0) {
            // k is the cosine plus 1, so near 0 means opposite. rotationBetween would then pick
            // its own perpendicular axis, which could carry the end off the target line.
            const double k = dot(poleAcross, upperAcross) / lengths + 1.0;
            if (std::fabs(k) < 0.00001)
                twist = axisAngleToQuat(toTarget, kPi); // the bend points straight away from the pole
            else
                twist = rotationBetween(upperAcross, poleAcross);
        }
    }
    const DQuat extra = axisAngleToQuat(toTarget, 0.0);
    // The aim must be applied first, because the twist axis is the line the aim brings the limb
    // onto.
    const DQuat rootQ = multiply(extra, multiply(twist, aim));

    DVec3 axis;
    double angle = 0.0;
    // A negative angle comes back positive about the reversed axis, so halving works for opening
    // and closing alike: 30 degrees becomes 15. The aim above was worked out with the full angle.
    quatToAxisAngle(middleQ, axis, angle);
    const DQuat halfMiddle = axisAngleToQuat(axis, angle * 0.5);

    quatToMatrix(rootQ, rootRotation);
    quatToMatrix(halfMiddle, middleRotation);
    return true;
}

} // namespace anim
