#pragma once
// Positions and collision queries around world objects: the centre of an
// object's tree, the object below or on a line, ground contact, and titans.
// They go through the object manager's ray cast and the collision service.

#include "Core/Math/Vector.h"

namespace math {
struct Mat4;
}

namespace world {

class IObject;

namespace ObjectUtils {

// The centre of the root's bounding box in world space.
bool getCenter(IObject* object, math::Vec3& position);
// That centre minus the root's absolute position.
bool getCenterOffset(IObject* object, math::Vec3& offset);
// What moves under a point: a ray 2 units down; the hit root's node velocity.
bool getGroundVelocity(const math::Vec3& position, math::Vec3& velocity, IObject*& object, IObject* excludedRoot);
// Tells the object's physics node what it stands on.
void findObjectBelow(IObject* object);
IObject* findFirstObjectOnLine(IObject* object, bool excludeSoldiers, const math::Vec3& start,
                               const math::Vec3& end);
bool rayTest(const math::Vec3& start, const math::Vec3& end, IObject* ignoreObject, IObject*& hitObject,
             bool excludeSoldiers);
// True when the line from the position to the centre of the object's tree
// (0.1 above it) meets another object's collision first.
bool isLineToObjectBlocked(const math::Vec3& position, IObject* object);
bool isTouchingGround(IObject* object, math::Vec3& normal, float margin);
bool isPointInsideTitan(const math::Vec3& point, IObject* object);
IObject* findTitanAt(const math::Vec3& point);

// Penetration tests of collision meshes against an object's collision.
bool isMeshPenetrating(const void* mesh, const math::Mat4& transform, IObject* object);
bool isSweptBoxBlocked(const math::Mat4& transform, IObject* object, float radius);
bool isPointInsideObject(const void* mesh, const math::Mat4& transform, IObject* object, float radius);
bool isSegmentInsideObject(IObject* object, IObject* other, bool below);
bool isSegmentInsideObjectTree(IObject* object, IObject* other, bool below);
bool isObjectPenetrating(IObject* object, IObject* other);

} // namespace ObjectUtils

} // namespace world
