/*
 * Turns the physics kind a template selected into a node and a response for one object, copying
 * the template's settings into both, and passes collision and material questions to the global
 * managers. A single stateless instance does the work; registering it makes it the implementation
 * that getTemplatePhysics hands out, and unregistering takes it back. The manager pointers are
 * tested at each use, so a call made while a manager is absent ends in null, false or no action
 * instead of failing.
 */
#include "Game/Objects/Base/TemplatePhysicsServices.h"

#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Physics/ICollisionManager.h"
#include "Physics/PhysicsNode.h"
#include "Physics/PhysicsNodeManager.h"
#include "Physics/ResponsePhysics.h"
#include "Physics/PointPhysicsNode.h"
#include "Physics/PointResponse.h"
#include "Physics/ResponseManager.h"
#include "Physics/RotationalPointPhysicsNode.h"
#include "Physics/RotationalPointResponse.h"
#include "Physics/SoldierPhysicsNode.h"
#include "Physics/SoldierResponse.h"
#include "Physics/StaticPhysicsNode.h"
#include "Scene/Object/WorldServices.h"

namespace world {

namespace {

// PhysicsNodeKind::None ends in the default case and gives null, which createPhysicsNode passes
// on. The node comes back bare: attaching it and filling in the settings is left to the caller.
physics::IPhysicsNode* makeNode(PhysicsNodeKind kind)
{
    switch (kind) {
    case PhysicsNodeKind::Point:
        return new physics::PointPhysicsNode();
    case PhysicsNodeKind::RotationalPoint:
        return new physics::RotationalPointPhysicsNode();
    case PhysicsNodeKind::Mesh:
        return new physics::PhysicsNode();
    case PhysicsNodeKind::Static:
        return new physics::StaticPhysicsNode();
    case PhysicsNodeKind::Soldier:
        return new physics::SoldierPhysicsNode();
    default:
        // Other kinds have no node.
        return nullptr;
    }
}

// Covers the same kinds as makeNode, so an object's node and response match. A new kind needs a
// case in both switches, or its objects get one without the other.
physics::IResponsePhysics* makeResponse(PhysicsNodeKind kind)
{
    switch (kind) {
    case PhysicsNodeKind::Point:
        return new physics::PointResponse();
    case PhysicsNodeKind::RotationalPoint:
        return new physics::RotationalPointResponse();
    case PhysicsNodeKind::Mesh:
        return new physics::ResponsePhysics();
    case PhysicsNodeKind::Static:
        return new physics::StaticResponse();
    case PhysicsNodeKind::Soldier:
        return new physics::SoldierResponse();
    default:
        // Other kinds have no response.
        return nullptr;
    }
}

class TemplatePhysicsServices final : public ITemplatePhysics {
public:
    core::IRefCounted* createPhysicsNode(PhysicsNodeKind kind, IObject* object,
                                         const SimpleObjectTemplate& t) override
    {
        physics::IPhysicsNode* node = makeNode(kind);
        // Leaves before anything is attached, so a kind without a node does not change the object.
        if (!node)
            return nullptr;
        node->attach(object);
        // The template stores a diameter and the node takes a radius, so 3.0 is passed on as 1.5.
        // The default of 0 skips the call and leaves the node with its own radius.
        if (t.m_treeCollisionDiameter > 0.0f)
            node->setTreeCollisionRadius(t.m_treeCollisionDiameter * 0.5f);
        node->setIsMajorActor(t.m_isMajorActor);
        // Static nodes take just the tree radius and the major actor flag from above; mass, drag,
        // gravity and sleep state are not given to them.
        if (kind != PhysicsNodeKind::Static) {
            node->setDrag(t.m_drag);
            node->setDragOffset(t.m_dragOffset);
            node->setDragModifier(t.m_dragModifier);
            node->setMass(t.m_mass);
            node->setCenterOfMassOffset(t.m_centerOfMassOffset);
            node->setCenterOfCollisionOffset(t.m_centerOfCollisionOffset);
            node->setInertiaModifier(t.m_inertiaModifier);
            node->setGravityModifier(t.m_gravityModifier);
            // Soldier nodes never sleep.
            IWorldGame* game = getWorldGame();
            if (kind != PhysicsNodeKind::Soldier) {
                // A node starts awake only when the template is not marked sleeping and a world
                // game exists that is the server. The null test has to come before isServer,
                // because the game may not exist yet.
                if (t.getIsSleeping() || !game || !game->isServer())
                    node->sleep();
                else
                    node->wakeUp();
            }
            node->setHandleCollisionSpeed(t.m_handleCollisionSpeed);
            node->setFloaterMod(t.m_floaterMod);
            // -1 means unset and keeps the node's own level; 0 is a real level and is passed on.
            if (t.m_otherCollisionLod != -1)
                node->setOtherCollisionLod(t.m_otherCollisionLod);
        }
        // Comes last so that the manager receives a node that is attached and fully set up.
        // Without a manager the node is still returned.
        if (physics::g_physicsNodeManager)
            physics::g_physicsNodeManager->addNode(node);
        return node;
    }

    core::IRefCounted* createResponse(PhysicsNodeKind kind, IObject* object, const SimpleObjectTemplate& t) override
    {
        physics::IResponsePhysics* response = makeResponse(kind);
        if (!response)
            return nullptr;
        response->attach(object);
        // The template keeps the grip as an int, but the response takes one byte, so bits above
        // the lowest eight are dropped: 0x104 arrives as 0x04.
        response->setGrip(static_cast<std::uint8_t>(t.m_grip & 0xFF));
        response->addCollisionMask(t.m_collisionGroups);
        return response;
    }
    void registerResponseObject(IObject* object) override
    {
        if (physics::g_responsePhysicsManager)
            physics::g_responsePhysicsManager->addResponse(object);
    }
    core::IRefCounted* createCollision(const std::string& meshName, int geometry,
                                       const SimpleObjectTemplate& t) override
    {
        physics::ICollisionManager* manager = physics::g_collisionManager;
        if (!manager)
            return nullptr;
        physics::ICollisionMesh* mesh = manager->createCollisionMesh(meshName, geometry);
        // The mesh receives the template itself as its material map. The cast is there because the
        // interface passes the template as const while setMaterialMap wants a pointer it may write
        // through.
        if (mesh)
            mesh->setMaterialMap(const_cast<SimpleObjectTemplate*>(&t));
        return mesh;
    }
    void registerCollisionMesh(const std::string& meshName) override
    {
        if (physics::g_collisionManager)
            physics::g_collisionManager->registerCollisionMesh(meshName);
    }

    bool materialHasWaterPhysics(int materialId) override
    {
        game::MaterialManager* materials = game::g_materialManager;
        // A template's material is -1 until one is set. It must be turned away before the cast
        // below, which would make it 4294967295.
        if (!materials || materialId < 0)
            return false;
        const game::Material* m = materials->getMaterialById(static_cast<unsigned>(materialId));
        return m && m->getHasWaterPhysics();
    }
};

TemplatePhysicsServices g_services;

} // namespace

void registerTemplatePhysicsServices()
{
    setTemplatePhysics(&g_services);
}

void unregisterTemplatePhysicsServices()
{
    // Clears the registration only while it is still this instance, so an implementation
    // registered later by someone else stays in place.
    if (getTemplatePhysics() == &g_services)
        setTemplatePhysics(nullptr);
}

} // namespace world
