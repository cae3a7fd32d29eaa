/*
 * Switches, resets and steps the physics of an object together with its children. The switching
 * functions share one walk that visits the parent first and changes two things per object: its
 * node and response in the world's physics, and its update group, which is what
 * isObjectPhysicsDisabled reads back. The update functions recurse on their own, leave out
 * disabled children as well and use different orders: responses go from parent to child, nodes
 * from child to parent. The physics service may be null; switching still sets the update group
 * then.
 */
#include "Game/Common/PhysicsUpdate.h"

#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/WorldAssert.h"
#include "Scene/Object/WorldServices.h"
#include "Scene/Object/ObjectUtils.h"

namespace game {

using world::IObject;

namespace {

constexpr int kPhysicsDisabledGroup = 10;

bool physicsIsPlayerControlObject(IObject* object)
{
    return object->queryInterface(world::kIdPlayerControlObject) != nullptr;
}

void* nodeOf(IObject* object)
{
    return object->getExtension(world::kExtPhysicsNode, world::kExtPhysicsNode);
}

void* responseOf(IObject* object)
{
    return object->getExtension(world::kExtResponse, world::kExtResponse);
}

// The object and the children a walk visits.
template <class Fn>
void walkTree(IObject* object, bool all, Fn&& fn)
{
    // The starting object is handled without the player-control test; only children are filtered,
    // and a child left out takes its whole subtree with it.
    fn(object);
    for (IObject* c = object->getFirstChild(); c; c = c->getNextSibling())
        if (all || !physicsIsPlayerControlObject(c))
            walkTree(c, all, fn);
}

// Whether an update walk descends into the child.
bool updateDescends(IObject* child, bool all)
{
    // Checked before all, so a disabled child stays out of an update walk even when everything
    // else is wanted.
    if (child->getFlags() & world::OFIsDisabled)
        return false;
    if (all)
        return true;
    // The filter goes by template class here, not by the player-control interface walkTree asks
    // for, so the two kinds of walk can leave out different children.
    const int templateClass = world::templateClassOf(child);
    return templateClass != world::kClassIdSoldierTemplate && templateClass != world::kClassIdPlayerControlTemplate &&
           templateClass != world::kClassIdParachuteTemplate;
}

} // namespace

bool isObjectPhysicsDisabled(IObject* object)
{
    return object->getUpdateGroup() == kPhysicsDisabledGroup;
}

void disableObjectTreePhysics(IObject* object, bool all)
{
    world::IWorldPhysics* physics = world::getWorldPhysics();
    walkTree(object, all, [physics](IObject* o) {
        if (physics) {
            if (void* node = nodeOf(o))
                physics->setNodeFrozen(node, true);
            if (void* response = responseOf(o))
                physics->zeroResponseVelocity(response);
        }
        // Outside the physics check, so the object counts as disabled even without a physics
        // service.
        o->setUpdateGroup(kPhysicsDisabledGroup);
    });
}

void enableObjectTreePhysics(IObject* object, bool all)
{
    world::IWorldPhysics* physics = world::getWorldPhysics();
    walkTree(object, all, [physics](IObject* o) {
        if (physics) {
            if (void* node = nodeOf(o))
                physics->setNodeFrozen(node, false);
            if (void* response = responseOf(o))
                physics->zeroResponseVelocity(response);
        }
        // The group becomes 0 whatever it was before the disable; an earlier group is not
        // restored.
        o->setUpdateGroup(0);
    });
}

// Enabled and frozen are set separately on a node. enableObjectTreePhysics only lifts the freeze,
// so a tree switched off here has to be switched on here again.
void setObjectTreePhysicsEnabled(IObject* object, bool all, bool enable)
{
    world::IWorldPhysics* physics = world::getWorldPhysics();
    walkTree(object, all, [physics, enable](IObject* o) {
        if (physics) {
            if (void* node = nodeOf(o)) {
                physics->setNodeEnabled(node, enable);
                physics->setNodeFrozen(node, !enable);
            }
            if (void* response = responseOf(o)) {
                physics->setResponseEnabled(response, enable);
                physics->zeroResponseVelocity(response);
            }
        }
        o->setUpdateGroup(enable ? 0 : kPhysicsDisabledGroup);
    });
}

// Visits the same objects as disableObjectTreePhysics but also disables their nodes and responses.
void disableObjectTreePhysicsShallow(IObject* object, bool all)
{
    setObjectTreePhysicsEnabled(object, all, false);
}

void resetObjectTreePhysics(IObject* object, bool all)
{
    world::IWorldPhysics* physics = world::getWorldPhysics();
    if (!physics)
        return;
    walkTree(object, all, [physics](IObject* o) {
        if (void* node = nodeOf(o))
            physics->resetNode(node, true);
        if (void* response = responseOf(o))
            physics->resetResponse(response);
    });
}

void enableObject(IObject* object)
{
    WORLD_ASSERT(!(object->getFlags() & world::OFIsLocatedInObjectCache),
                 "!(object->getFlags() & world::OFIsLocatedInObjectCache)")
        << "trying to enable object in cache:"
        << (object->getTemplate() ? object->getTemplate()->getName() : std::string());
    const bool control = physicsIsPlayerControlObject(object);
    // A child that is no player-control object returns here with its flags unchanged.
    if (object->getParent() && !control)
        return;
    object->updateFlags(0, world::OFIsDisabled);
    if (!object->getParent() && control)
        if (world::IWorldGame* game = world::getWorldGame())
            game->onPlayerControlEnabled(object);
}

void disableIfRootOrVehicle(IObject* object)
{
    if (!object->getParent() || physicsIsPlayerControlObject(object))
        object->updateFlags(world::OFIsDisabled, 0);
}

void updateObjectTree(IObject* object, float dt, int flags, bool all)
{
    if (!object)
        return;
    if (object->getFlags() & world::OFHasUpdate)
        object->update(dt, flags);
    // The driver is reached through the game, because the child walk below leaves out soldiers
    // when all is false.
    if (physicsIsPlayerControlObject(object) && !world::isSoldier(object)) {
        world::IWorldGame* game = world::getWorldGame();
        IObject* driver = game ? game->getDriverObject(object) : nullptr;
        if (driver && world::isSoldier(driver))
            updateObjectTree(driver, dt, flags, all);
    }
    for (IObject* c = object->getFirstChild(); c; c = c->getNextSibling())
        if (updateDescends(c, all))
            updateObjectTree(c, dt, flags, all);
}

void updateObjectTreePhysicsNodes(IObject* object, bool all, float dt)
{
    if (!object)
        return;
    world::IWorldPhysics* physics = world::getWorldPhysics();
    void* node = nodeOf(object);
    // A node that cannot move, or a missing physics service, ends the walk for the whole subtree;
    // an object with no node is passed through to its children.
    if (node && (!physics || !physics->isNodeMobile(node)))
        return;
    for (IObject* c = object->getFirstChild(); c; c = c->getNextSibling())
        if (updateDescends(c, all))
            updateObjectTreePhysicsNodes(c, all, dt);
    if (node && physics)
        physics->updateNode(node, dt);
}

void updateObjectTreeResponses(IObject* object, bool all, float dt)
{
    if (!object)
        return;
    world::IWorldPhysics* physics = world::getWorldPhysics();
    // An object without a response or the collision flag is skipped alone; its children are still
    // visited.
    if (physics && responseOf(object) && (object->getFlags() & world::OFHasCollision))
        physics->updateResponses(object, dt);
    for (IObject* c = object->getFirstChild(); c; c = c->getNextSibling())
        if (updateDescends(c, all))
            updateObjectTreeResponses(c, all, dt);
}

} // namespace game
