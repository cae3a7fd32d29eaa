#pragma once
// What world objects ask of the subsystems above and beside them: the game
// logic, game server, soldiers, player-controlled objects and networkables
// (IWorldGame), and physics nodes, responses and collision instances
// (IWorldPhysics). The owning subsystems register their implementation; while
// none is registered every step that needs one is skipped.
//
// Physics extensions are passed as the pointer the object keeps for the
// extension id (the extension's own interface of that id).

#include <cstdint>
#include <string>

namespace math {
struct Vec3;
}

namespace world {

class IObject;

class IWorldGame {
public:
    // A game logic exists and it says whether this program is the server.
    virtual bool isServer() = 0;
    // The game logic's level has finished loading.
    virtual bool isLevelLoaded() = 0;
    virtual std::string getGameModeName() = 0;
    // A root player-control object was enabled.
    virtual void onPlayerControlEnabled(IObject* object) = 0;
    // The driver a player-control object reports, or null.
    virtual IObject* getDriverObject(IObject* object) = 0;
    // Makes a player-control object let go of an occupant soldier.
    virtual void releaseOccupant(IObject* playerControlObject, IObject* soldier) = 0;
    // The soldier still holds a kit.
    virtual bool soldierHasKit(IObject* soldier) = 0;
    // The 16-bit network id of a networkable.
    virtual std::uint16_t getNetworkId(void* networkable) = 0;
    virtual void resetNetworkableState(void* networkable) = 0;
    // Creates and installs the networkable of an object whose template names
    // a networkable info; false when that is not possible.
    virtual bool createNetworkable(IObject* object, int networkableClassId) = 0;
    // Destroys a world object through the game server; false (and nothing
    // done) when this program has no game server.
    virtual bool destroyObject(IObject* object) = 0;
    // Tells a player that the remote-controlled vehicle he controls has
    // strayed beyond its warning distance (on) or come back (off).
    virtual void sendRemoteVehicleWarning(int playerIndex, bool on) = 0;

protected:
    ~IWorldGame() = default;
};

class IWorldPhysics {
public:
    virtual void addNode(void* node) = 0;
    virtual void removeNode(void* node) = 0;
    virtual void resetNode(void* node, bool full) = 0;
    virtual void setNodeEnabled(void* node, bool enabled) = 0;
    virtual void setNodeFrozen(void* node, bool frozen) = 0;
    virtual bool isNodeMobile(void* node) = 0;
    virtual void createNodeHistory(void* node) = 0;
    virtual int getNodeRestState(void* node) = 0;
    virtual void setNodeRestState(void* node, int state) = 0;
    virtual void updateNode(void* node, float dt) = 0;

    virtual void addResponseObject(IObject* object) = 0;
    virtual void removeResponseObject(IObject* object) = 0;
    virtual void onTreeChanged(void* response) = 0;
    virtual void resetResponse(void* response) = 0;
    virtual void setResponseEnabled(void* response, bool enabled) = 0;
    virtual void zeroResponseVelocity(void* response) = 0;
    // The collision of one object (its tree's responses for dt).
    virtual void updateResponses(IObject* object, float dt) = 0;
    // A root object's own update of its response (collision effects).
    virtual void updateResponseEffects(void* response, float dt) = 0;
    // The object owning the response's parent response, or null.
    virtual IObject* getParentResponseObject(void* response) = 0;

    // Back to the collision's first shape.
    virtual void resetCollision(void* collision) = 0;
    // The collision has the level of detail of the type.
    virtual bool collisionHasType(void* collision, int type) = 0;
    // The radius (about the object's origin) of the collision's first level.
    virtual float getCollisionRadius(void* collision) = 0;
    // The collision's local box (all its levels); false when it gives none.
    virtual bool getCollisionBox(void* collision, math::Vec3& min, math::Vec3& max) = 0;
    // The local box of the collision's level of the type; false without it.
    virtual bool getCollisionLevelBox(void* collision, int type, math::Vec3& min, math::Vec3& max) = 0;
    // A face of the collision's level of the type has material id A or B.
    virtual bool collisionHasMaterial(void* collision, int type, int materialA, int materialB) = 0;

protected:
    ~IWorldPhysics() = default;
};

// Registration; null removes. The registrant keeps ownership.
void setWorldGame(IWorldGame* game);
IWorldGame* getWorldGame();
// True while a registered game says it is the server.
bool isServerGame();
void setWorldPhysics(IWorldPhysics* physics);
IWorldPhysics* getWorldPhysics();

} // namespace world
