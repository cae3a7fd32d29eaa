/*
 * Puts a world-space box around each of the two meshes and compares the boxes axis by axis. An
 * object that doesn't qualify, or a mesh without bounds, gives false, the same answer as no
 * overlap. Since the boxes are aligned to the world axes, a rotated mesh can report an overlap
 * where the shapes themselves don't meet.
 */
#include "Physics/MeshPlacementTest.h"

#include "Core/Math/Matrix.h"
#include "Physics/ICollisionMesh.h"
#include "Physics/IResponsePhysics.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectFlags.h"

#include <algorithm>

namespace physics {

namespace {

// The world-space box around a mesh's own box placed at the matrix; false
// when the mesh has no bounds.
bool placedBounds(const ICollisionMesh& mesh, const math::Mat4& placement, math::Vec3& low, math::Vec3& high)
{
    math::Vec3 min, max;
    if (!mesh.getBounds(min, max))
        return false;
    // Under rotation any corner can become the outermost, so all eight are transformed. The bits
    // pick the sides: corner 5 (binary 101) is max.x, min.y, max.z.
    for (int corner = 0; corner < 8; ++corner) {
        const math::Vec3 local((corner & 4) ? max.x : min.x, (corner & 2) ? max.y : min.y, (corner & 1) ? max.z : min.z);
        math::Vec3 p;
        placement.transformPoint(local, p);
        // The first corner seeds both limits, which hold no usable value before it.
        if (corner == 0) {
            low = high = p;
            continue;
        }
        low = math::Vec3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = math::Vec3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    return true;
}

bool movesWithItsObject(IResponsePhysics& response)
{
    const int kind = response.getClassId();
    return kind == kClassIdResponsePhysics || kind == kClassIdStaticResponse || kind == kClassIdSoldierResponse;
}

} // namespace

bool isMeshPlacedInsideObject(ICollisionMesh& mesh, const math::Mat4& placement, world::IObject* object)
{
    IResponsePhysics* response = getResponse(object);
    if (!response || !response->isActive() || (object->getFlags() & world::OFIsDisabled) ||
        !movesWithItsObject(*response))
        return false;
    // The response's own mesh takes precedence over the object's.
    ICollisionMesh* other = response->getCollisionMesh();
    if (!other)
        other = getCollisionMesh(object);
    math::Vec3 aLow, aHigh, bLow, bHigh;
    if (!other || !placedBounds(mesh, placement, aLow, aHigh) ||
        !placedBounds(*other, object->getAbsoluteTransformation(), bLow, bHigh))
        return false;
    // Boxes that merely touch count as overlapping.
    return aLow.x <= bHigh.x && bLow.x <= aHigh.x && aLow.y <= bHigh.y && bLow.y <= aHigh.y && aLow.z <= bHigh.z &&
           bLow.z <= aHigh.z;
}

} // namespace physics
