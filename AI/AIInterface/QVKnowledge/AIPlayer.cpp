#include "AI/AIInterface/QVKnowledge/AIPlayer.h"

#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "Core/DebugMessage.h"
#include "Core/SettingsRepository.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectFlags.h"

#include <cmath>

namespace ai {

namespace aiplayer {

int vehicleClass(world::IObject* vehicle)
{
    world::IObjectTemplate* t = vehicle ? vehicle->getTemplate() : nullptr;
    return t ? t->getClassId() : -1;
}

bool isLadderOrParachute(world::IObject* vehicle)
{
    const int c = vehicleClass(vehicle);
    return c == world::kClassIdLadderContainerTemplate || c == world::kClassIdParachuteTemplate;
}

IAIObject* aiObjectOf(world::IObject* object)
{
    return object ? static_cast<IAIObject*>(object->getExtension(kIdAIObject, kIdAIObject)) : nullptr;
}

// The player's view distance: the start-up setting GSViewDistance.
float playerViewDistance()
{
    if (!core::g_settingsRepository)
        return AIPlayer::kDefaultViewDistance;
    return static_cast<float>(
        core::g_settingsRepository->getInt("GSViewDistance", static_cast<int>(AIPlayer::kDefaultViewDistance)));
}

IAIPlayerFactory* factory()
{
    return AIInterfaceCache::get<IAIPlayerFactory>(AIInterfaceCache::IAIPlayerFactory);
}

} // namespace aiplayer

using namespace aiplayer;

AIPlayer::AIPlayer() : m_cameraTransform(math::Mat4::identity()) {}

AIPlayer::AIPlayer(world::IPlayer* player) : m_cameraTransform(math::Mat4::identity())
{
    m_player = player;
    m_index = player ? player->getIndex() : -1;
    if (current())
        m_viewDistance = playerViewDistance();
}

AIPlayer::~AIPlayer()
{
    // The factory's table never keeps an AI player that went.
    if (IAIPlayerFactory* f = factory())
        f->unregisterAIPlayer(this);
}

world::IPlayer* AIPlayer::current() const
{
    if (!m_player || !world::g_playerManager)
        return nullptr;
    return world::g_playerManager->getPlayer(m_index) == m_player ? m_player : nullptr;
}

void AIPlayer::setPlayer(world::IPlayer* player)
{
    // 1.
    if (m_player)
        if (IAIPlayerFactory* f = factory())
            f->unregisterAIPlayer(this);
    // 2.
    m_player = player;
    m_index = player ? player->getIndex() : -1;
    // 3.
    if (current())
        if (IAIPlayerFactory* f = factory())
            f->registerAIPlayer(this);
    // 4.
    if (current() && m_viewDistance == 0.0f)
        m_viewDistance = playerViewDistance();
}

void AIPlayer::setPlayerByIndex(int index)
{
    world::IPlayer* p = world::g_playerManager && index >= 0 && index < kAIPlayerTableSize
                            ? world::g_playerManager->getPlayer(index)
                            : nullptr;
    setPlayer(p);
}

std::string AIPlayer::getName()
{
    world::IPlayer* p = current();
    return p ? p->getName() : std::string();
}

int AIPlayer::getIndex()
{
    return current() ? m_index : -1;
}

bool AIPlayer::isAlive()
{
    world::IPlayer* p = current();
    return p && p->isAlive();
}

void AIPlayer::setAlive(bool alive)
{
    if (world::IPlayer* p = current())
        p->setIsAlive(alive);
}

bool AIPlayer::isManDown()
{
    world::IPlayer* p = current();
    return p && p->isManDown();
}

bool AIPlayer::isOnLadder()
{
    world::IPlayer* p = current();
    return p && vehicleClass(p->getVehicle()) == world::kClassIdLadderContainerTemplate;
}

bool AIPlayer::isInParachute()
{
    world::IPlayer* p = current();
    return p && vehicleClass(p->getVehicle()) == world::kClassIdParachuteTemplate;
}

void AIPlayer::setKitIndex(int kit)
{
    if (world::IPlayer* p = current())
        p->setKitIndex(kit);
}

int AIPlayer::getSpawnGroup()
{
    world::IPlayer* p = current();
    return p ? p->getSpawnGroup() : 0;
}

int AIPlayer::getKitIndex()
{
    world::IPlayer* p = current();
    return p ? p->getKitIndex() : 0;
}

IAIObject* AIPlayer::getDefaultVehicleAIObject()
{
    world::IPlayer* p = current();
    if (!p)
        return nullptr;
    if (world::IObject* soldier = p->getDefaultVehicle())
        return aiObjectOf(soldier);
    // Content and clients reach this: reported, never stopping the server.
    world::IObject* vehicle = p->getVehicle();
    world::IObjectTemplate* t = vehicle ? vehicle->getTemplate() : nullptr;
    QV_LOG << p->getName() << " has no default vehicle. \n"
           << "Is alive " << (p->isAlive() ? "YES" : "NO") << "\n"
           << "Is man down " << (p->isManDown() ? "YES" : "NO") << "\n"
           << "Is in vehicle " << (t ? t->getName() : std::string("NONE"));
    return nullptr;
}

IAIObject* AIPlayer::getDefaultAIObject()
{
    world::IPlayer* p = current();
    return p ? aiObjectOf(p->getDefaultVehicle()) : nullptr;
}

IAIObject* AIPlayer::getVehicleAIObject()
{
    world::IPlayer* p = current();
    world::IObject* vehicle = p ? p->getVehicle() : nullptr;
    if (!vehicle)
        return nullptr;
    if (!isLadderOrParachute(vehicle))
        return aiObjectOf(vehicle);
    // A ladder or parachute: the object it hangs from.
    for (world::IObject* o = vehicle->getParent(); o; o = o->getParent())
        if (IAIObject* found = aiObjectOf(o))
            return found;
    return nullptr;
}

float AIPlayer::getFieldOfView()
{
    world::IPlayer* p = current();
    return p ? p->getFieldOfView() : getDefaultFieldOfView();
}

float AIPlayer::getZoomFactor()
{
    world::IPlayer* p = current();
    if (!p || !p->getCamera())
        return 1.0f;
    static const double t = 1.0 / (std::cos(0.6) / std::sin(0.6));
    const double f = p->getFieldOfView();
    const double s = std::sin(f / 2.0);
    if (s == 0.0 || !std::isfinite(f))
        return 1.0f;
    return static_cast<float>(std::cos(f / 2.0) / s * t);
}

int AIPlayer::getTeam()
{
    world::IPlayer* p = current();
    return p ? p->getTeam() : -1;
}

void AIPlayer::setTeam(int team)
{
    if (world::IPlayer* p = current())
        p->setTeam(team);
}

void AIPlayer::setName(const std::string& name)
{
    if (world::IPlayer* p = current())
        p->setName(name);
}

bool AIPlayer::isAI()
{
    world::IPlayer* p = current();
    return p && p->isAiPlayer();
}

const math::Mat4& AIPlayer::getCameraTransform()
{
    world::IPlayer* p = current();
    world::IObject* camera = p ? p->getCamera() : nullptr;
    m_cameraTransform = camera ? camera->getAbsoluteTransformation() : math::Mat4::identity();
    return m_cameraTransform;
}

math::Vec3 AIPlayer::getPosition()
{
    world::IPlayer* p = current();
    world::IObject* vehicle = p ? p->getVehicle() : nullptr;
    return vehicle ? vehicle->getPosition() : math::Vec3();
}

} // namespace ai
