/*
 * Walks object trees through their first-child and next-sibling links to collect weapons, switch
 * physics and find an engine, and searches the world for a seat a player can enter. The public
 * physics functions check for null and pass on to recursive helpers that expect a valid object.
 * findEnterableVehicle() goes from entry points near a position to their owners, from there to the
 * root vehicle, and then to its seats.
 */
#include "Game/Objects/Game/ObjectTreeFunctions.h"

#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayerCourier.h"
#include "Core/ClassManager.h"
#include "Game/Common/PhysicsUpdate.h"
#include "Game/Objects/Base/EntryPoint.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/IResponsePhysics.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IEntryPoint.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectCollisionUtils.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectHierarchy.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldQueryServices.h"

#include <cmath>
#include <vector>

namespace game {

namespace {

constexpr int kObjectTreeClassIdEngine = 38006;
constexpr int kObjectTreeClassIdEntryPoint = 38007;
constexpr int kObjectTreeClassIdVehicle = 50370;
constexpr int kObjectTreeClassIdSoldier = 38035;
// Starting value for the nearest distances; an entry point farther away than this is rejected as
// well.
constexpr float kObjectTreeNoDistance = 100000.0f;
// Takes the place of the caller's search radius when the player is a bot.
constexpr float kObjectTreeAiRadius = 15.0f;

world::IPlayerControlObject* objectTreeControlOf(world::IObject* object)
{
    return object ? static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject))
                  : nullptr;
}

// One object: its soldier motion (when switched on), physics node and
// collision response; then its children, each with its own subtree.
void objectTreeSwitchPhysics(world::IObject* object, bool on)
{
    // The smoothed motion is cleared only when switching on, so a soldier does not start again
    // with the movement he had before.
    if (on && world::templateClassOf(object) == kObjectTreeClassIdSoldier)
        if (ISoldier* soldier = asGameSoldier(object)) {
            soldier->setSmoothedForward(0.0f);
            soldier->setSmoothedStrafe(0.0f);
        }
    if (physics::IPhysicsNode* node = physics::getPhysicsNode(object))
        node->setIsActive(on);
    if (physics::IResponsePhysics* response = physics::getResponse(object)) {
        response->setIsActive(on);
        // The ground velocity is cleared in both directions, so no old value is left when the
        // response becomes active again.
        response->setGroundVelocity(math::Vec3());
    }
    for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling())
        objectTreeSwitchPhysics(child, on);
}

void objectTreeAttachPhysics(world::IObject* object)
{
    if (physics::IPhysicsNode* node = physics::getPhysicsNode(object)) {
        node->setVelocity(math::Vec3());
        node->setAngularVelocity(math::Vec3());
        // Disabling is separate from the active switch used by objectTreeSwitchPhysics(): here the
        // active state is left as it is. The velocities are zeroed first, so the node holds no old
        // motion when it is detached later.
        node->setIsDisabled(true);
    }
    if (physics::IResponsePhysics* response = physics::getResponse(object))
        response->setGroundVelocity(math::Vec3());
    if (world::templateClassOf(object) == kObjectTreeClassIdSoldier)
        if (ISoldier* soldier = asGameSoldier(object))
            soldier->clearFallState();
    for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling())
        objectTreeAttachPhysics(child);
}

// A node the game server holds out of the world's step (the object a player
// controls, which it steps itself) stays held out: freed, it would be stepped
// twice.
void objectTreeDetachPhysics(world::IObject* object)
{
    physics::IPhysicsNode* node = physics::getPhysicsNode(object);
    // A node that is held out keeps its velocities too. The check concerns this object alone; its
    // response and its children are still handled below.
    if (node && !isObjectPhysicsDisabled(object)) {
        node->setVelocity(math::Vec3());
        node->setAngularVelocity(math::Vec3());
        node->setIsDisabled(false);
    }
    if (physics::IResponsePhysics* response = physics::getResponse(object))
        response->setGroundVelocity(math::Vec3());
    for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling())
        objectTreeDetachPhysics(child);
}

bool objectTreeIsWreck(world::IObject* object)
{
    world::IArmorComponent* armor = world::findArmorComponent(object);
    // Only damage state 1 counts as a wreck; an object without an armor component does not.
    return armor && armor->getDamageState() == 1;
}

bool objectTreeIsAi(world::IPlayer* player)
{
    return player && player->hasFlags({world::PFIsAi, 0});
}

// The AI library's player courier; null while no AI library serves the
// level.
ai::IAIPlayerCourier* objectTreePlayerCourier()
{
    core::ClassManager* classes = core::g_classManager;
    // Looked up by name on each call and not cached, so a library that appears or goes away is
    // noticed.
    return classes ? static_cast<ai::IAIPlayerCourier*>(classes->getSimpleSingleton("IAIPlayerCourier")) : nullptr;
}

float objectTreeDistance(const math::Vec3& a, const math::Vec3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

void addPositionWeapons(world::IObject* positionObject)
{
    world::IPlayerControlObject* position = objectTreeControlOf(positionObject);
    if (!position)
        return;
    // The walk starts at the children because the position is itself a player control object, and
    // the recursive function would stop at it at once.
    for (world::IObject* child = positionObject->getFirstChild(); child; child = child->getNextSibling())
        addPositionWeaponsRecursive(position, child);
}

void addPositionWeaponsRecursive(world::IPlayerControlObject* position, world::IObject* object)
{
    if (!position || !object || !object->queryInterface(world::kIdObject))
        return;
    // Tested before the control interface, so a firearm that is also a control object is still
    // added. Nothing below a firearm is searched.
    if (object->queryInterface(kIdFireArm)) {
        position->addWeapon(object);
        return;
    }
    // A nested position ends this branch, so its weapons do not land in the outer position's list
    // as well.
    if (object->queryInterface(world::kIdPlayerControlObject))
        return;
    for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling())
        addPositionWeaponsRecursive(position, child);
}

void enablePhysicsRecursive(world::IObject* object)
{
    if (object)
        objectTreeSwitchPhysics(object, true);
}

void disablePhysicsRecursive(world::IObject* object)
{
    if (object)
        objectTreeSwitchPhysics(object, false);
}

void setPhysicsAttachedRecursive(world::IObject* object)
{
    if (object)
        objectTreeAttachPhysics(object);
}

void setPhysicsDetachedRecursive(world::IObject* object)
{
    if (object)
        objectTreeDetachPhysics(object);
}

std::int32_t weaponIndexInPosition(world::IPlayerControlObject* position, world::IObject* weapon)
{
    if (!position || !weapon)
        return -1;
    const std::vector<world::IObject*>& weapons = position->getAllWeapons();
    // Compares pointers and returns the first match, so a weapon listed twice gives its lower
    // index.
    for (std::size_t i = 0; i < weapons.size(); ++i)
        if (weapons[i] == weapon)
            return static_cast<std::int32_t>(i);
    return -1;
}

// The search covers the next siblings of the object passed in, not just its own tree. On false,
// engine keeps the value the caller gave it.
bool findFirstEngine(world::IObject* object, world::IObject*& engine)
{
    // The object and its next siblings are looked at first, then the
    // children's trees from the last of those siblings back to the object.
    std::vector<world::IObject*> row;
    for (; object; object = object->getNextSibling()) {
        if (world::templateClassOf(object) == kObjectTreeClassIdEngine) {
            engine = object;
            return true;
        }
        row.push_back(object);
    }
    // With A, B and C in the row and none of them an engine, the order is C's tree, B's, then A's.
    // An engine deep below C is therefore returned before a direct child of A.
    for (auto it = row.rbegin(); it != row.rend(); ++it)
        if (findFirstEngine((*it)->getFirstChild(), engine))
            return true;
    return false;
}

// Picks the free seat with the nearest usable entry point and remembers a bot's seat as second
// choice. Each entry point passes the cheap distance test first, then the checks on its vehicle,
// and last its seats are tried.
world::IPlayerControlObject* findEnterableVehicle(const math::Vec3& position, std::int32_t team, float radius,
                                                  world::IPlayer* player, bool useEntryRadius, bool allowBotSeats,
                                                  bool checkLineOfSight)
{
    world::IObjectManager* objects = world::g_objectManager;
    if (!objects)
        return nullptr;
    // A bot looks farther and ignores the entry points' own radii. Its
    // wanted seat would come from the AI's courier; while no AI is present
    // its seat and line of sight are judged as a human's.
    const bool ai = objectTreeIsAi(player);
    // A bot's position is the one the AI wants it to take (the object its
    // plan reports to change into); only that one can be chosen.
    ai::IAIPlayerCourier* courier = ai ? objectTreePlayerCourier() : nullptr;
    world::IObject* wanted = nullptr;
    if (ai) {
        // The caller's radius and entry radius choice are overridden for a bot: a call with radius
        // 5 searches 15.
        radius = kObjectTreeAiRadius;
        useEntryRadius = false;
        ai::IAIObject* reported = courier ? courier->getReportedTargetObject(player->getIndex()) : nullptr;
        wanted = reported ? reported->getObject() : nullptr;
        // With a courier but no reported target the bot gets no seat. Without a courier, wanted
        // stays null and the seat filter below lets each seat through.
        if (courier && !wanted)
            return nullptr;
    }

    world::ObjectList found;
    world::ObjectList gathered;
    world::ObjectFilter active(world::OFIsActive);
    objects->querySphere(position, radius, found, &active, false);
    // The first result is copied out because the same list is used for the second query. An object
    // found by both is merely judged twice with the same distance, which does not change the
    // choice.
    gathered = found;
    objects->querySphereNoCollision(position, radius, found, &active);
    gathered.insert(gathered.end(), found.begin(), found.end());

    world::IPlayerControlObject* nearest = nullptr;
    float nearestDistance = kObjectTreeNoDistance;
    world::IPlayerControlObject* fallback = nullptr;
    float fallbackDistance = kObjectTreeNoDistance;
    world::IWorldTitans* titans = world::getWorldTitans();

    for (world::IObject* object : gathered) {
        if (!object || world::templateClassOf(object) != kObjectTreeClassIdEntryPoint)
            continue;
        auto* entry = static_cast<world::IEntryPoint*>(object->queryInterface(world::kIdEntryPoint));
        // An entry point leads to a seat or vehicle through its owner; one whose owner is no world
        // object is skipped.
        world::IPlayerControlObject* named = entry ? entry->getOwner() : nullptr;
        world::IObject* namedObject = world::asObject(named);
        if (!namedObject)
            continue;
        const math::Vec3 at = object->getAbsolutePosition();
        const float d = objectTreeDistance(at, position);
        float limit = radius;
        // The entry point's radius replaces the limit but not the gathering above. With radius 5
        // and an entry radius of 2, a distance of 3 is refused; an entry radius of 8 does not
        // widen the query. If the template cast fails, the caller's radius stays.
        if (useEntryRadius)
            if (auto* t = static_cast<world::EntryPointTemplate*>(
                    object->getTemplate() ? object->getTemplate()->castToClass(kObjectTreeClassIdEntryPoint)
                                          : nullptr))
                limit = t->m_entryRadius;
        // Only a free seat lowers nearestDistance, so a nearer entry point whose seats are taken
        // does not shut out a farther one. At equal distance the later free seat wins.
        if (d > limit || d > nearestDistance)
            continue;
        if (objectTreeIsWreck(object))
            continue;
        // Team, titan state and occupation are judged on the root of the tree, not on the seat
        // that the entry point names.
        world::IObject* vehicle = world::getRoot(namedObject);
        auto* vehicleControl = static_cast<world::IPlayerControlObject*>(world::getPlayerControlObject(vehicle));
        if (!vehicleControl)
            continue;
        const int vehicleTeam = vehicleControl->getTeam();
        // Team 0 is open to both sides. For a player of team 1, an empty vehicle of team 2 can
        // still be entered; it is refused when it is occupied or is a titan. Objects of other
        // classes are not held back by their team.
        if (vehicleTeam != team && vehicleTeam != 0 &&
            world::templateClassOf(vehicle) == kObjectTreeClassIdVehicle &&
            ((titans && titans->isTitan(vehicle)) || vehicleControl->isOccupied(true)))
            continue;
        if (checkLineOfSight && world::ObjectUtils::findFirstObjectOnLine(vehicle, true, at, position))
            continue;

        std::vector<world::IObject*> candidates;
        // An owner with a parent is one particular seat and the only candidate. An owner that is
        // the root stands for the whole vehicle, so its positions are tried in list order.
        if (namedObject->getParent())
            candidates.push_back(namedObject);
        else
            candidates = vehicleControl->getPositionObjects();
        for (world::IObject* candidateObject : candidates) {
            world::IPlayerControlObject* candidate = objectTreeControlOf(candidateObject);
            if (!candidate || (wanted && candidateObject != wanted))
                continue;
            world::IPlayer* occupant = candidate->getOccupingPlayer();
            // The first free seat in the list ends the search for this entry point, so the list
            // order is the seat priority.
            if (!occupant) {
                nearest = candidate;
                nearestDistance = d;
                break;
            }
            // An automatic controller's seat goes only where the AI allows a
            // take-over; without the AI nobody takes it.
            if (occupant->isAutoController())
                continue;
            // The bot's seat is kept apart and leaves nearestDistance alone; otherwise it would
            // shut out free seats farther away. On a tie the earlier one stays.
            if (allowBotSeats && objectTreeIsAi(occupant) && d < fallbackDistance) {
                fallback = candidate;
                fallbackDistance = d;
            }
        }
    }
    // A free seat wins at any accepted distance: with a bot's seat at 2 and a free one at 6, the
    // free one is returned.
    return nearest ? nearest : fallback;
}

} // namespace game
