#include "Physics/PhysicsWorldServices.h"

#include "Physics/IPhysicsNode.h"
#include "Physics/IResponsePhysics.h"
#include "Physics/LatencyCompensation.h"
#include "Physics/PhysicsNodeManager.h"
#include "Physics/ResponseManager.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldQueryServices.h"
#include "Scene/Object/WorldServices.h"

namespace physics {

namespace {

IPhysicsNode* nodeOf(void* node)
{
    return static_cast<IPhysicsNode*>(node);
}

IResponsePhysics* responseOf(void* response)
{
    return static_cast<IResponsePhysics*>(response);
}

class WorldServices final : public world::IWorldPhysics, public world::IWorldCollision {
public:
    // --- physics nodes ------------------------------------------------------------
    void addNode(void* node) override
    {
        if (g_physicsNodeManager)
            g_physicsNodeManager->addNode(nodeOf(node));
    }
    void removeNode(void* node) override
    {
        if (g_physicsNodeManager)
            g_physicsNodeManager->removeNode(nodeOf(node));
    }
    void resetNode(void* node, bool full) override { nodeOf(node)->reset(full); }
    void setNodeEnabled(void* node, bool enabled) override { nodeOf(node)->setIsActive(enabled); }
    void setNodeFrozen(void* node, bool frozen) override { nodeOf(node)->setIsDisabled(frozen); }
    bool isNodeMobile(void* node) override { return nodeOf(node)->isMobile(); }
    void createNodeHistory(void* node) override { nodeOf(node)->createHistory(); }
    int getNodeRestState(void* node) override { return nodeOf(node)->getSleepCounter(); }
    void setNodeRestState(void* node, int state) override { nodeOf(node)->setSleepCounter(state); }
    void updateNode(void* node, float dt) override
    {
        if (g_physicsNodeManager)
            g_physicsNodeManager->update(dt, 0, nodeOf(node));
    }

    // --- collision responses (the response manager's) --------------------------------
    void addResponseObject(world::IObject* object) override
    {
        if (g_responsePhysicsManager)
            g_responsePhysicsManager->addResponse(object);
    }
    void removeResponseObject(world::IObject* object) override
    {
        if (g_responsePhysicsManager)
            g_responsePhysicsManager->removeResponse(object);
        // A child's response leaving (or going with its extension) must not
        // stay in the chain its root cached.
        if (object && object->getParent())
            if (IResponsePhysics* root = getResponse(world::getRoot(object)))
                root->invalidateResponseChain();
    }
    void onTreeChanged(void* response) override { responseOf(response)->invalidateResponseChain(); }
    void resetResponse(void* response) override { responseOf(response)->resetContacts(); }
    void setResponseEnabled(void* response, bool enabled) override { responseOf(response)->setIsActive(enabled); }
    void zeroResponseVelocity(void* response) override { responseOf(response)->setGroundVelocity(math::Vec3()); }
    void updateResponses(world::IObject* object, float dt) override
    {
        if (g_responsePhysicsManager)
            g_responsePhysicsManager->collide(dt, object);
    }
    void updateResponseEffects(void* response, float dt) override { responseOf(response)->updateEffects(dt); }
    world::IObject* getParentResponseObject(void* response) override
    {
        IResponsePhysics* root = responseOf(response)->getRootResponse();
        return root && root != responseOf(response) ? root->getObject() : nullptr;
    }

    // --- collision instances (the collision manager's) -------------------------------
    void resetCollision(void*) override {}
    bool collisionHasType(void*, int) override { return false; }
    float getCollisionRadius(void*) override { return 0.0f; }
    bool getCollisionBox(void*, math::Vec3&, math::Vec3&) override { return false; }
    bool collisionHasMaterial(void*, int, int, int) override { return false; }

    // --- world queries: collision, terrain and soldiers find nothing yet -------------
    bool queryObjectLine(world::IObject*, int, const math::Vec3&, const math::Vec3&, bool, bool, math::Vec3&,
                         math::Vec3&) override
    {
        return false;
    }
    bool querySoldierLine(world::IObject*, const math::Vec3&, const math::Vec3&, math::Vec3&, math::Vec3&) override
    {
        return false;
    }
    void collectObjectLineHits(world::IObject*, int, const math::Vec3&, const math::Vec3&, void*, void*) override {}
    bool terrainRayTest(const math::Vec3&, const math::Vec3&, int, math::Vec3&, math::Vec3&) override
    {
        return false;
    }
    bool terrainHeightAt(float, float, float&, math::Vec3&) override { return false; }
    float getCollisionExtentY(world::IObject*, int) override { return 0.0f; }
    bool getSoldierPose(world::IObject*, int&, float&) override { return false; }
    int getResponseClassId(void* response) override { return responseOf(response)->getClassId(); }
    bool getMeshVertices(const void*, int, std::vector<math::Vec3>&) override { return false; }
    bool getCollisionVertices(world::IObject*, int, std::vector<math::Vec3>&) override { return false; }

    // --- node velocities for the world queries ---------------------------------------
    math::Vec3 getNodeVelocity(void* node) override { return nodeOf(node)->getVelocity(); }
    math::Vec3 getNodeVelocityAtPoint(void* node, const math::Vec3& point) override
    {
        return nodeOf(node)->getVelocityAtPoint(point);
    }
    void setNodeGroundVelocity(void* node, const math::Vec3& velocity) override
    {
        nodeOf(node)->setReferenceVelocity(velocity);
    }
    void setNodeGroundObject(void* node, world::IObject* object) override
    {
        nodeOf(node)->setReferenceObject(object);
    }

    // --- latency compensation ----------------------------------------------------------
    void setLatencyCompensationEnabled(bool enabled) override { LatencyCompensation::setIsEnabled(enabled); }
    float getLatencyCompensationMaxTime() override { return LatencyCompensation::getMaxTime(); }
};

WorldServices g_services;

} // namespace

void registerWorldServices()
{
    world::setWorldPhysics(&g_services);
    world::setWorldCollision(&g_services);
}

void unregisterWorldServices()
{
    if (world::getWorldPhysics() == &g_services)
        world::setWorldPhysics(nullptr);
    if (world::getWorldCollision() == &g_services)
        world::setWorldCollision(nullptr);
}

} // namespace physics
