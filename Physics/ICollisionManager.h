#pragma once
// The collision manager's interface (id 830000): the registry of collision
// meshes that object templates name, the per-object instances cut from them,
// the sub-geometry switches applied once per physics step, and the
// collision debug settings.

#include "Core/IRefCounted.h"
#include "Core/Math/Vector.h"
#include "Physics/ICollisionMesh.h"

#include <cstdint>
#include <string>
#include <vector>

namespace world {
class IObject;
}

namespace physics {

inline constexpr int kIdCollisionManager = 830000;
inline constexpr int kClassIdCollisionManager = 831000;

class ICollisionManager : public core::IRefCounted, public GeometrySelectionQueue {
public:
    // Active LOD type 0, debug geometry 0, debug radius 200, every debug
    // flag off, the pending selections dropped.
    virtual void resetDebugSettings() = 0;
    virtual void setUseDeferredLoading(bool value) = 0;
    virtual bool getUseDeferredLoading() = 0;
    // Registers a mesh name (names compare without case) with the folder of
    // the console script being run followed by "Meshes/".
    virtual void registerCollisionMesh(const std::string& name) = 0;
    // The first geometry's template of a registered name, else null.
    virtual CollisionMeshTemplate* findCollisionMesh(const std::string& name) = 0;
    // A new instance (one reference) of the geometry of a registered mesh;
    // null for a negative geometry or a name never registered.
    virtual ICollisionMesh* createCollisionMesh(const std::string& name, int geometry) = 0;
    // Destroys every template of the name; unknown names are ignored.
    virtual void removeCollisionMesh(const std::string& name) = 0;
    // The per-step update: applies every queued selection whose instance
    // still exists, then empties the queue.
    virtual void applyGeometrySelections() = 0;
    virtual void drawHeightmapDebug(std::vector<Vec3>& lines, int cells) = 0;
    virtual void setDebugGeometry(std::uint8_t value) = 0;
    virtual void setActiveLod(int type) = 0;
    virtual void setDebugRadius(float radius) = 0;
    virtual void setSpareFlag1(bool value) = 0;
    virtual void setDrawMeshes(bool value) = 0;
    virtual void setDrawPivots(bool value) = 0;
    virtual void setDrawBoundingBoxes(bool value) = 0;
    virtual void setSpareFlag2(bool value) = 0;
    virtual void setDrawListA(bool value) = 0;
    virtual void setDrawListB(bool value) = 0;
    virtual void setDrawSoldierMesh(bool value) = 0;
    virtual void setDrawPrimitives(bool value) = 0;
    virtual void setSpareFlag3(bool value) = 0;
    virtual void drawDebugMeshesAround() = 0;
    virtual void addDebugLine(const Vec3& a, const Vec3& b, std::uint32_t colour) = 0;
    virtual void addDebugTriangle(const Vec3& a, const Vec3& b, const Vec3& c, std::uint32_t colour) = 0;
    // The object in focus along the local player's view (none on a
    // dedicated server, where these do nothing).
    virtual void getNameOfObjectInFocus() = 0;
    virtual void updateFlagsOfObjectInFocus(std::uint32_t setFlags, std::uint32_t clearFlags) = 0;
    // The sleep counter of the physics node of the object in focus and of
    // every object below it.
    virtual void setSleepCounterOfObjectInFocus(int counter) = 0;
    virtual void identityRotateObjectInFocus() = 0;
    virtual void rotateObjectInFocusAroundAxis(unsigned axis, float angle) = 0;
    virtual void rotateObjectInFocusAroundVector(const Vec3& axis, float angle) = 0;
    virtual void attachActiveToObjectInFocus() = 0;
    virtual void buildDebugCollisionMeshes() = 0;
    virtual void releaseDebugMeshes() = 0;
    virtual void drawObjectDebug(world::IObject* object) = 0;

protected:
    ~ICollisionManager() override = default;
};

// The "CollisionManager" singleton; null until the class manager made it.
extern ICollisionManager* g_collisionManager;

} // namespace physics
