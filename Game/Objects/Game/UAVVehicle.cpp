/*
 * Keeps a drone in the object manager's update list for as long as it is in use, and records in
 * m_gone when it stops being usable. The flag is raised by destroy, by parking in the object cache
 * and by the killed event, and lowered only by restoreFromObjectCache. Each override does its own
 * part and then hands over to SimpleObject, except initialize, which lets the base go first.
 */
#include "Game/Objects/Game/UAVVehicle.h"

#include "Game/Common/RoundEventSupport.h"
#include "Game/Common/IGameServer.h"
#include "Game/Objects/Weapons/GenericProjectileTemplate.h"
#include "Game/Common/IProjectile.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

#include <vector>

namespace game {

namespace {

constexpr std::uint32_t kUavTemplateFlag = 64;
constexpr int kUavKilledEvent = 24;

} // namespace

UAVVehicleTemplate::UAVVehicleTemplate()
{
    updateFlags(kUavTemplateFlag, 0);
}

UAVVehicleTemplate::~UAVVehicleTemplate() = default;

int UAVVehicleTemplate::getClassId()
{
    return kClassIdUAVVehicleTemplate;
}

world::IObjectTemplate* UAVVehicleTemplate::castToClass(int classId)
{
    if (classId == kClassIdUAVVehicleTemplate)
        return this;
    return SimpleObjectTemplate::castToClass(classId);
}

world::IObject* UAVVehicleTemplate::createObject()
{
    prepareMaterials();
    return new UAVVehicle(this);
}

UAVVehicle::UAVVehicle(UAVVehicleTemplate* t) : SimpleObject(t) {}

UAVVehicle::~UAVVehicle() = default;

void UAVVehicle::initialize()
{
    SimpleObject::initialize();
    if (world::g_objectManager)
        world::g_objectManager->addUpdateObject(this);
}

void UAVVehicle::destroy(bool calledDirectly)
{
    // A second destroy would send the team its notice again.
    if (isObjectDestroyed())
        return;
    m_gone = true;
    IGameServerServices* services = getGameServerServices();
    if (services && world::g_playerManager) {
        const std::vector<world::IPlayer*> players = world::g_playerManager->getPlayers();
        // Players with index 255 are passed over.
        for (world::IPlayer* player : players)
            if (player && player->getTeam() == m_team && player->getIndex() != 255)
                sendRemoteNotice(*services, player->getIndex(), 2, kUavVehicleDestroyedNotice, nullptr, 0, false);
    }
    if (world::g_objectManager)
        world::g_objectManager->removeUpdateObject(this);
    SimpleObject::destroy(calledDirectly);
}

void UAVVehicle::disableCachedObject()
{
    // Parking marks the drone as gone too, but sends no notice to the team.
    m_gone = true;
    if (world::g_objectManager)
        world::g_objectManager->removeUpdateObject(this);
    SimpleObject::disableCachedObject();
}

void UAVVehicle::restoreFromObjectCache()
{
    m_gone = false;
    // Team and turn of the previous use are dropped, so whoever takes the drone from the cache has
    // to set both again.
    m_team = 0;
    m_turn = 0.0f;
    if (world::g_objectManager)
        world::g_objectManager->addUpdateObject(this);
    SimpleObject::restoreFromObjectCache();
}

void UAVVehicle::handleEvent(int event, int a, int b)
{
    // The killed event only raises the flag; the drone stays in the update list until it is
    // destroyed or parked.
    if (event == kUavKilledEvent)
        m_gone = true;
    SimpleObject::handleEvent(event, a, b);
}

bool UAVVehicle::onHit(world::IObject* other, const math::Vec3& velocity, const math::Vec3& normal,
                       const math::Vec3& offset, int material, int otherMaterial, const world::CollisionHit* hit,
                       const world::CollisionHit* otherHit)
{
    world::IObjectTemplate* t = other ? other->getTemplate() : nullptr;
    if (t && t->getClassId() == kClassIdGenericProjectileTemplate) {
        IProjectile* projectile = asProjectile(other);
        // An unarmed projectile falls through to the ordinary collision below.
        if (projectile && projectile->isArmed()) {
            projectile->detonate(false);
            return false;
        }
    }
    return SimpleObject::onHit(other, velocity, normal, offset, material, otherMaterial, hit, otherHit);
}

} // namespace game
