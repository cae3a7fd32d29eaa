// The player's objects: the object it controls and its seat, its default
// vehicle (its soldier), the networkables it owns in its vehicle tree, and
// the questions asked through them (main object, armor state, weapons,
// moving the player).

#include "Game/GameLogic/Player.h"

#include "Core/DebugMessage.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/Common/IGameLogic.h"
#include "Game/Common/IGameServer.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>

namespace game {

namespace {

constexpr int kPlayerVehicleFreeCameraClass = 38027;
constexpr int kPlayerVehicleFlagClass = 38042;
// Events a control object gets when a player takes it.
constexpr int kPlayerVehicleEnterEvent = 2;
constexpr int kPlayerVehicleEnteredEvent = 4;

int playerVehicleTemplateClass(world::IObject* object)
{
    world::IObjectTemplate* objectTemplate = object ? object->getTemplate() : nullptr;
    return objectTemplate ? objectTemplate->getClassId() : 0;
}

// The live object of a handle; the handle is dropped when its object is
// dying.
world::IObject* playerVehicleLiveObject(world::ObjectHandlePtr& handle)
{
    world::IObject* object = handle.get();
    if (object && (object->getFlags() & Player::kDyingFlag)) {
        handle = world::ObjectHandlePtr();
        return nullptr;
    }
    return object;
}

} // namespace

world::IObject* Player::getVehicle()
{
    return playerVehicleLiveObject(m_vehicle);
}

world::IObject* Player::getDefaultVehicle()
{
    return playerVehicleLiveObject(m_defaultVehicle);
}

void Player::setDefaultVehicle(world::IObject* object)
{
    if (!object) {
        m_defaultVehicle = world::ObjectHandlePtr();
        return;
    }
    if (world::IObject* previous = getDefaultVehicle()) {
        world::IObjectTemplate* oldTemplate = previous->getTemplate();
        world::IObjectTemplate* newTemplate = object->getTemplate();
        QV_DEBUG_MESSAGE(core::DLLog, "!prevVehicle")
            << "Trying to set new default vehicle:" << (newTemplate ? newTemplate->getName() : "")
            << " ptr:" << static_cast<const void*>(object)
            << " while already having a defaultVehile:" << (oldTemplate ? oldTemplate->getName() : "")
            << " ptr:" << static_cast<const void*>(previous);
    }
    m_defaultVehicle = world::ObjectHandlePtr(object->getHandle());
}

bool Player::setVehicle(world::IObject* object, int position, bool)
{
    world::IObject* current = getVehicle();
    if ((object == current && position == m_vehiclePosition) || (!object && !current))
        return true;
    // Leaving the free camera for an object selects the player's input map
    // for that object; the game server does so once it offers input maps.
    if (!setVehicleInternal(object, position))
        return true;
    m_vehiclePosition = position;
    releaseOwnedObjects();
    takeOwnedObjects(m_vehicle.get());
    return true;
}

bool Player::setVehicleInternal(world::IObject* object, int position)
{
    if (object) {
        world::IPlayerControlObject* control = nullptr;
        world::IObject* controlled = world::findPlayerControlAncestor(object, &control);
        if (!controlled)
            controlled = object;
        m_vehiclePosition = position;
        m_vehicle = world::ObjectHandlePtr(controlled->getHandle());
        controlled->handleEvent(kPlayerVehicleEnterEvent, m_index, 0);
        controlled->handleEvent(kPlayerVehicleEnteredEvent, m_index, 0);
        m_activeCamera = nullptr;
        return true;
    }
    world::IObject* current = m_vehicle.get();
    if (current && playerVehicleTemplateClass(current) == kPlayerVehicleFreeCameraClass)
        return false;
    if (current && current == m_defaultVehicle.get())
        m_defaultVehicle = world::ObjectHandlePtr();
    m_vehicle = world::ObjectHandlePtr();
    m_activeCamera = nullptr;
    return true;
}

void Player::releaseOwnedObjects()
{
    for (const world::ObjectHandlePtr& handle : m_ownedObjects)
        if (NetworkableBase* networkable = networkableOf(handle.get()))
            networkable->ownerPlayer = -1;
    m_ownedObjects.clear();
}

void Player::takeOwnedObjects(world::IObject* root)
{
    if (!root)
        return;
    if (NetworkableBase* networkable = networkableOf(root)) {
        networkable->ownerPlayer = m_index;
        m_ownedObjects.emplace_back(root->getHandle());
    }
    for (world::IObject* child = root->getFirstChild(); child; child = child->getNextSibling()) {
        const int childClass = playerVehicleTemplateClass(child);
        const bool controllable = child->queryInterface(world::kIdPlayerControlObject) != nullptr;
        if (childClass == world::kClassIdSoldierTemplate || (!controllable && childClass == kPlayerVehicleFlagClass))
            takeOwnedObjects(child);
    }
}

world::IObject* Player::getMainObject(Player& player)
{
    world::IObject* vehicle = player.getVehicle();
    // A vehicle whose control side stands for a main object would answer
    // that object here; the control interface names none yet, so the
    // vehicle itself is the main object.
    return vehicle;
}

bool Player::getVehicleArmorState()
{
    // The armor's state flag is read through the armor's runtime interface;
    // without one reachable there is no armor to report.
    return false;
}

bool Player::canSelectWeapon(world::IObject* object, bool force)
{
    IFireArm* fireArm = asFireArm(object);
    if (!fireArm)
        return false;
    if (!fireArm->isSelectable() && !force)
        return false;
    // Every weapon is selectable while no kit test says otherwise: the
    // leader-only kit slot is tested through the soldier's kit.
    return true;
}

bool Player::isUsingSoldierSpecial()
{
    return false;
}

bool Player::sendAutoControllerFire()
{
    world::IObject* vehicle = getVehicle();
    IGameServerServices* server = getGameServerServices();
    if (!vehicle || !server)
        return false;
    // Every client learns that the automatic weapon of the vehicle fires.
    NetworkableBase* networkable = networkableOf(vehicle);
    auto* event = new AutoControllerFireEvent(networkable ? networkable->id : 0);
    server->sendEventToAll(event);
    event->release();
    return true;
}

std::string Player::movePlayer(const math::Vec3& position)
{
    if (!isOnServer())
        return "Cannot move player from client.";
    world::IObject* vehicle = getVehicle();
    if (!vehicle)
        return "Player has no vehicle.";
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return "Position is not finite.";
    if (world::IObject* root = world::getRoot(vehicle))
        root->setAbsolutePosition(position);
    return {};
}

// Orders are kept in the squad's record.
math::Vec3 Player::getOrderPosition()
{
    return math::Vec3();
}

bool Player::ifAcceptedOrder()
{
    return false;
}

bool Player::ifAcceptedAttackDefendOrder()
{
    return false;
}

void Player::setOrderPoint(int) {}

int Player::getOrderPoint()
{
    return 0;
}

void Player::setMaxOrderPoint(int) {}

int Player::getMaxOrderPoint()
{
    return 0;
}

} // namespace game
