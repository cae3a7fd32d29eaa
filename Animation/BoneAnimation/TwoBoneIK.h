#pragma once
// The two-bone inverse kinematics solver: from the joint positions of a
// limb (root, middle, end), a target position and a pole direction it finds
// the rotation to apply at the root joint and the one to apply at the middle
// joint, so that the end reaches the target with the bend turned toward the
// pole. The arithmetic is done in double precision; the helpers are exposed
// for the tests.

#include "Core/Math/Vector.h"

namespace math {
struct Mat4;
}

namespace anim {

namespace ik {

struct DVec3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

struct DQuat {
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};

DQuat axisAngleToQuat(const DVec3& axis, double angle);
// False (angle 0) for a rotation too small to have an axis.
bool quatToAxisAngle(const DQuat& q, DVec3& axis, double& angle);
DQuat rotationBetween(const DVec3& a, const DVec3& b);
int largestComponent(const DVec3& v);
bool isParallel(const DVec3& a, const DVec3& b, double tolerance);
double angleBetween(const DVec3& a, const DVec3& b);
DVec3 normalize(const DVec3& v);
DVec3 rotate(const DVec3& v, const DQuat& q);
// Hamilton product: b is applied first, then a.
DQuat multiply(const DQuat& a, const DQuat& b);
// The rotation for row vectors (v M rotates v by q).
void quatToMatrix(const DQuat& q, math::Mat4& out);

} // namespace ik

// Solves the limb; false (both matrices the identity) when a bone or the
// current reach has no length, where no rotation can be found. The middle
// rotation is output at half its angle.
bool solveTwoBoneIK(const math::Vec3& pole, const math::Vec3& root, const math::Vec3& middle, const math::Vec3& end,
                    const math::Vec3& target, math::Mat4& rootRotation, math::Mat4& middleRotation);

} // namespace anim
