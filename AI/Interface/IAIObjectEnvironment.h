#pragma once
// "IAIObjectEnvironment": the world as objects, for the AI library. Lists
// the AI counterparts of world objects in a volume, near a point or in the
// whole level, the players and the objects they control; casts lines
// against objects and terrain; gives points on an object's surface and the
// ground below a point; and hands over the level's static data the AI builds
// on: destroyable obstacles, spawner positions, combat areas and the
// collision geometry of static objects. Its update carries out the decay of
// abandoned damaged vehicles.
//
// The AI counterpart of a world object: its AI object; for a ladder
// container, the AI object of the ladder it holds; for a parachute, the AI
// object of the object its player-control part names.

#include "AI/Interface/IAITerrain.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace math {
class Frustum;
}

namespace ai {

class IAIObject;
class IAIPlayer;

// Chooses AI objects for the object queries.
class IAIObjectPredicate {
public:
    virtual ~IAIObjectPredicate() = default;
    virtual bool accept(IAIObject* object) = 0;
};

// A destroyable obstacle marked for the AI.
struct AIDestroyableObject {
    std::int32_t initiallyWalkable = 0;
    math::Vec3 minCorner;
    math::Vec3 maxCorner;
    math::Mat4 transform;
};

// A mesh in world space: vertices, edges as pairs of vertex positions (each
// edge once) and triangles as the positions of their three edges.
struct AIMeshRecord {
    std::vector<math::Vec3> vertices;
    std::vector<AITerrainEdge> edges;
    std::vector<AITerrainTriangle> triangles;
};

// A piece of level geometry under its object template's name: the object's
// AI value, its bounds and its meshes (the collision mesh and the box of
// the collision bounds for static objects and ladders; one box per spawned
// template for spawners).
struct AIGeometryRecord {
    std::string templateName;
    float aiValue = 0.0f;
    math::Vec3 min;
    math::Vec3 max;
    std::vector<AIMeshRecord> meshes;
};

// A destroyable obstacle's geometry: the box of its corners.
struct AIDestroyableGeometry {
    std::string templateName;
    std::int32_t initiallyWalkable = 0;
    AIMeshRecord box;
};

// The bounding rectangle of the stored combat areas' points.
struct AIAreaRectangle {
    float minX = 100000.0f;
    float minZ = 100000.0f;
    float maxX = -100000.0f;
    float maxZ = -100000.0f;
};

// An object owned by a player: the key of the game's map, where it stands
// and the id of its root object.
struct AITeamOwnedObject {
    int key = 0;
    math::Vec3 position;
    std::uint32_t rootId = 0;
};

class IAIObjectEnvironment {
public:
    virtual ~IAIObjectEnvironment() = default;
    // The AI counterparts of the objects in the volume, near the point or
    // in the whole level that the predicate (null: any) accepts, appended.
    virtual void collectAIObjectsInVolume(std::vector<IAIObject*>& out, const math::Frustum& volume,
                                          IAIObjectPredicate* predicate) = 0;
    virtual void collectAIObjectsNear(std::vector<IAIObject*>& out, const math::Vec3& centre, float radius,
                                      IAIObjectPredicate* predicate) = 0;
    virtual void collectAllAIObjects(std::vector<IAIObject*>& out, IAIObjectPredicate* predicate) = 0;
    virtual void getAIDestroyableObjects(std::vector<AIDestroyableObject>& out) = 0;
    virtual void getPlayerIndexList(std::vector<int>& out) = 0;
    virtual int countHumanPlayers() = 0;
    // The AI counterparts of the objects living players control.
    virtual void collectControlledAIObjects(std::vector<IAIObject*>& out, IAIObjectPredicate* predicate) = 0;
    virtual void collectControlledAIObjectsByPlayer(std::map<int, IAIObject*>& out,
                                                    IAIObjectPredicate* predicate) = 0;
    // The local player's: none on a dedicated server (null, false, 0).
    virtual IAIObject* getLocalPlayerVehicleAIObject() = 0;
    virtual bool getLocalPlayerPosition(math::Vec3& out) = 0;
    virtual bool getLocalPlayerTransform(math::Mat4& out) = 0;
    virtual int getLocalPlayerIndex() = 0;
    // Rebuilt at each call: the connected players that are no bots.
    virtual const std::vector<int>& getConnectedHumanPlayers() = 0;
    virtual bool playerExists(int index) = 0;
    // The next connected human after the index (wrapping around; the index
    // itself last); -1 when there is none.
    virtual int findNextConnectedHuman(int index) = 0;
    // A line against objects (but the excluded object's tree; none when 0),
    // then the terrain.
    virtual bool rayTestPoint(const math::Vec3& from, const math::Vec3& to, int excluded, math::Vec3* hitPoint) = 0;
    // The terrain's line test first, then rayTestNearest.
    virtual bool isLineBlocked(const math::Vec3& from, const math::Vec3& to, int excluded, bool soldiersToo,
                               bool& seeThroughCloser) = 0;
    virtual bool rayTestHeight(const math::Vec3& from, const math::Vec3& to, int excluded, float& hitHeight) = 0;
    virtual bool canReachBallistically(IAIObject* object, const math::Vec3& from, const math::Vec3& to,
                                       int excluded) = 0;
    // A random point on the object's collision surface, in the object's
    // frame and in the world.
    virtual void getRandomSurfacePoint(IAIObject* object, math::Vec3& pointInObject, math::Vec3& pointInWorld) = 0;
    // The position and forward direction of the soldier's current weapon.
    virtual bool getSoldierWeaponPose(math::Vec3& position, math::Vec3& direction, IAIPlayer* player) = 0;
    virtual bool getSoldierWeaponPose2(math::Vec3& position, math::Vec3& direction, IAIPlayer* player) = 0;
    virtual void getGroundBelow(IAIObject* object, const math::Vec3& point, float& height, math::Vec3& normal,
                                float& objectValue) = 0;
    // One position per spawner slot whose template moves on its own.
    virtual void getMobileSpawnerPositions(std::vector<math::Vec3>& out) = 0;
    virtual IAIObject* getAIObjectByName(const std::string& name) = 0;
    // The level's static geometry over the terrain's extent, or in a box.
    virtual bool collectLevelGeometry(AIAreaRectangle& areas, std::vector<AIGeometryRecord>& staticObjects,
                                      std::vector<AIGeometryRecord>& spawners,
                                      std::vector<AIDestroyableGeometry>& destroyables,
                                      std::vector<AIGeometryRecord>& ladders,
                                      std::vector<AIMeshRecord>& walkable) = 0;
    virtual bool collectGeometryInBox(const math::Vec3& min, const math::Vec3& max, AIAreaRectangle& areas,
                                      std::vector<AIGeometryRecord>& staticObjects,
                                      std::vector<AIGeometryRecord>& spawners,
                                      std::vector<AIDestroyableGeometry>& destroyables,
                                      std::vector<AIGeometryRecord>& ladders,
                                      std::vector<AIMeshRecord>& walkable) = 0;
    // False for an id that names no object; else whether its seat is free.
    virtual bool isObjectFree(int objectId) = 0;
    virtual void collectTeamOwnedObjects(std::vector<AITeamOwnedObject>& out, int team) = 0;
    virtual bool alwaysTrue(IAIObject* object) = 0;
    virtual bool refreshCombatAreas() = 0;
    virtual bool isInsideCombatArea(const math::Vec3& point) = 0;
    // 255 while no combat area is stored.
    virtual std::uint8_t getFirstAreaFlag() = 0;
    virtual void getFirstAreaPoints(std::list<math::Vec2>& out) = 0;
    virtual void update() = 0;
    // The nearest object on the line (objects one sees through are passed
    // through; soldiers count while the AI runs, whatever soldiersToo says);
    // seeThroughCloser tells whether an object one sees through lies nearer
    // than the hit.
    virtual bool rayTestNearest(const math::Vec3& from, const math::Vec3& to, int excluded, bool soldiersToo,
                                bool& seeThroughCloser) = 0;
    // A line against objects, passing through the trees of every listed
    // object (ids that name no object are passed over), then the terrain.
    virtual bool rayTestIgnoring(const math::Vec3& from, const math::Vec3& to, const int* ignoredIds,
                                 int ignoredCount, math::Vec3* hitPoint) = 0;
};

} // namespace ai
