#pragma once
// What the spatial and collision queries of the world ask of the subsystems
// beside them: the objects' collision meshes, the terrain, latency
// compensation and physics nodes (IWorldCollision), the titans of titan mode
// (IWorldTitans) and the AI counterparts of objects (IWorldAI). The owning
// subsystems register their implementation; while none is registered every
// step that needs one is skipped.

#include "Core/Math/Vector.h"

#include <string>
#include <vector>

namespace ai {
class IAI;
}

namespace world {

class IObject;

class IWorldCollision {
public:
    // The segment start -> start + delta against the object's collision of
    // the type, placed by its absolute transformation: true with the hit
    // point and normal of the nearest face the segment crosses, entering or
    // leaving the mesh. firstOnly stops at the first hit; oneSided (the
    // titan test's option) counts only faces the segment enters.
    virtual bool queryObjectLine(IObject* object, int collisionType, const math::Vec3& start,
                                 const math::Vec3& delta, bool firstOnly, bool oneSided, math::Vec3& point,
                                 math::Vec3& normal) = 0;
    // The same through a soldier's own collision.
    virtual bool querySoldierLine(IObject* soldier, const math::Vec3& start, const math::Vec3& delta,
                                  math::Vec3& point, math::Vec3& normal) = 0;
    // The hit of the segment on the object's collision of the type (as
    // queryObjectLine finds it), handed to the two hit collectors, either of
    // which may be null: collectorA is an int that receives the material id
    // of the face hit, collectorB a CollisionHit that receives the face.
    // Nothing is written when the segment misses.
    virtual void collectObjectLineHits(IObject* object, int collisionType, const math::Vec3& start,
                                       const math::Vec3& delta, void* collectorA, void* collectorB) = 0;
    // The terrain's line test from start to end: true with the hit point and
    // normal.
    virtual bool terrainRayTest(const math::Vec3& start, const math::Vec3& end, int argument, math::Vec3& point,
                                math::Vec3& normal) = 0;
    // The terrain height at (x, z) and its normal (height 0 and the normal
    // up outside the terrain's heightmaps); false when there is no terrain.
    virtual bool terrainHeightAt(float x, float z, float& height, math::Vec3& normal) = 0;
    // Physics nodes (the extension the object keeps for 50210).
    virtual math::Vec3 getNodeVelocity(void* node) = 0;
    virtual math::Vec3 getNodeVelocityAtPoint(void* node, const math::Vec3& point) = 0;
    virtual void setNodeGroundVelocity(void* node, const math::Vec3& velocity) = 0;
    virtual void setNodeGroundObject(void* node, IObject* object) = 0;
    // The y value of the extent of the object's collision of the type: the
    // lowest y of that level's box in the object's frame (0 without it).
    virtual float getCollisionExtentY(IObject* object, int collisionType) = 0;
    // A soldier's pose state and pose height; false when it tells none.
    virtual bool getSoldierPose(IObject* soldier, int& state, float& height) = 0;
    // The class id of a response (the extension the object keeps for 50220).
    virtual int getResponseClassId(void* response) = 0;
    // The vertices of a collision mesh's level (mesh: the collision
    // instance, as the collision manager makes it); false when it has no
    // such level.
    virtual bool getMeshVertices(const void* mesh, int level, std::vector<math::Vec3>& vertices) = 0;
    // The same for the mesh of an object's collision.
    virtual bool getCollisionVertices(IObject* object, int level, std::vector<math::Vec3>& vertices) = 0;
    // Latency compensation: the switch the object manager turns with each
    // grid, and its maximum time.
    virtual void setLatencyCompensationEnabled(bool enabled) = 0;
    virtual float getLatencyCompensationMaxTime() = 0;

protected:
    ~IWorldCollision() = default;
};

class IWorldTitans {
public:
    // The titan object of a team (1 or 2), or null.
    virtual IObject* getTitan(int team) = 0;
    virtual bool isTitan(IObject* object) = 0;

protected:
    ~IWorldTitans() = default;
};

class IWorldAI {
public:
    // The object (holding the AI extension 9990001) moved in its culler;
    // nothing unless the AI side follows moved objects.
    virtual void onObjectMoved(IObject* /*object*/, void* /*aiExtension*/) {}
    // Gives the object its AI counterpart (extension 9990001) from the AI
    // template of the name and starts it; nothing while no AI library
    // serves the level or no AI template has the name.
    virtual void attachAIObject(IObject* /*object*/, const std::string& /*aiTemplate*/) {}
    // The root object's tree is complete (its parts made or restored after
    // the root's own AI counterpart started): a counterpart that found no
    // parts then starts again and takes the parts' counterparts as its
    // children; nothing otherwise.
    virtual void completeAIObjectTree(IObject* /*root*/) {}
    // A new AI weapon information for a firearm whose template names the AI
    // template (the caller gets the one reference); null unless the AI
    // library's "AI" is initialised and a weapon template has the name.
    virtual core::IRefCounted* createAIWeaponInformation(const std::string& /*aiTemplate*/) { return nullptr; }
    // The AI library's object "AI" as last fetched; null while no AI
    // library serves the level.
    virtual ai::IAI* getAIObject() = 0;
    // The "AI" object exists, is initialised and is not limited.
    virtual bool isAIRunning() = 0;

protected:
    ~IWorldAI() = default;
};

// Registration; null removes. The registrant keeps ownership.
void setWorldCollision(IWorldCollision* collision);
IWorldCollision* getWorldCollision();
void setWorldTitans(IWorldTitans* titans);
IWorldTitans* getWorldTitans();
void setWorldAI(IWorldAI* ai);
IWorldAI* getWorldAI();

} // namespace world
