#pragma once
// Whether a collision mesh, placed at a transformation, would overlap an
// object's collision: the test that asks if an object can appear somewhere
// without standing inside another. Only objects that are not disabled and
// whose active collision response moves with them (plain, static and soldier
// responses) are tested, and the
// overlap is judged on the two meshes' bounding boxes in world space.

namespace math {
class Mat4;
}

namespace world {
class IObject;
}

namespace physics {

class ICollisionMesh;

bool isMeshPlacedInsideObject(ICollisionMesh& mesh, const math::Mat4& placement, world::IObject* object);

} // namespace physics
