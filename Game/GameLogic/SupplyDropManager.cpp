/*
 * Turns a commander's request into a crate dropped from the air and follows that crate until it is
 * gone. On the server requestSupplyDrop leads through dropSupplies and spawnSupplyCrate to
 * notifyTeam; elsewhere the request is queued as an event on the connection. Contacts of the crate
 * then either destroy it or enter it in m_crates with the time of landing. The update method needs
 * regular calls, since it alone ends the stay of a registered crate by age.
 */
#include "Game/GameLogic/SupplyDropManager.h"

#include "Core/SimulationClock.h"
#include "Game/Common/CommanderEvents.h"
#include "Game/Common/Connection.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/IGameClient.h"
#include "Game/Common/RoundEventSupport.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/Common/IGameServer.h"
#include "Physics/IHeightmapCluster.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace game {

namespace {

constexpr char kSupplyCrateTemplate[] = "supply_crate";
constexpr char kSupplyParachuteTemplate[] = "supply_parachute";
// Compared with the crate's own class id: a crate of this class is neither registered nor
// destroyed on contact.
constexpr int kSupplyIgnoredCrateClass = 40007;
constexpr int kSupplyControlTemplateClass = 50370;

// The first part of the crate's tree (depth first) made from the template.
world::IObject* supplyFindPart(world::IObject* object, const char* templateName)
{
    // The object itself is not tested, only what hangs below it. A null object gives an empty loop
    // and so a null result.
    for (world::IObject* child = object ? object->getFirstChild() : nullptr; child; child = child->getNextSibling()) {
        world::IObjectTemplate* t = child->getTemplate();
        if (t && t->getName() == templateName)
            return child;
        if (world::IObject* deeper = supplyFindPart(child, templateName))
            return deeper;
    }
    return nullptr;
}

} // namespace

SupplyDropManager& supplyDropManagerInstance()
{
    static SupplyDropManager instance;
    return instance;
}

bool SupplyDropManager::requestSupplyDrop(int team, float x, float z)
{
    // The interval runs on game time and is shared by the teams, as there is one m_lastRequest.
    // After a request at 10.0, one at 11.5 is refused and one at 12.0 is accepted.
    const double now = core::getGameTime();
    // A request time ahead of the clock (a round reset set it back) counts
    // as no recent request.
    if (m_lastRequest <= now && now - m_lastRequest < kRequestInterval)
        return false;
    if (!std::isfinite(x) || !std::isfinite(z))
        return false;
    // Stamped only after the coordinates pass, so a request with an infinite or NaN position does
    // not use up the interval.
    m_lastRequest = now;
    if (getGameServerServices()) {
        dropSupplies(team, x, z);
        // True means the request was accepted; the result of the crate's creation is not passed
        // back.
        return true;
    }
    Connection* connection = g_gameClient ? g_gameClient->getConnection() : nullptr;
    EventStreamManager* stream = connection ? connection->getEventStream() : nullptr;
    auto* event = new SupplyDropEvent(team, x, z);
    if (stream)
        stream->queueEvent(event);
    // Gives up the reference held here, whether or not there was a stream to queue the event on.
    event->release();
    return true;
}

float SupplyDropManager::dropHeight(float x, float z)
{
    float h = 0.0f;
    if (physics::IHeightmapCluster* terrain = physics::g_heightmapCluster) {
        const float h1 = terrain->getHeight(x, z);
        const float h2 = terrain->getSurfaceHeight(math::Vec3(x, h1, z));
        // The higher of the two terrain answers is the base that the ray below can only raise.
        h = std::max(h1, h2);
    }
    // A roof or anything else standing above the ground.
    if (world::IObjectManager* objects = world::g_objectManager) {
        world::IObject* hitObject = nullptr;
        math::Vec3 hit, normal;
        int part = 0;
        // The probe starts at height 500 and its vector points 500 straight down, to height 0. A
        // hit counts only when it is finite and above the terrain height found so far.
        if (objects->rayCast(&hitObject, &hit, &normal, &part, math::Vec3(x, kProbeTop, z),
                             math::Vec3(0.0f, -kProbeTop, 0.0f), nullptr, true, 0, false, 0, false) &&
            std::isfinite(hit.y) && hit.y > h)
            h = hit.y;
    }
    return h;
}

void SupplyDropManager::dropSupplies(int team, float x, float z)
{
    auto* logic = dynamic_cast<GameLogic*>(g_gameLogic);
    const float above = logic ? logic->getSupplyDropHeight() : 0.0f;
    // The configured drop height is added to the surface found: 100 over a roof at 20 starts the
    // crate at 120.
    spawnSupplyCrate(team, x, above + dropHeight(x, z), z);
}

bool SupplyDropManager::spawnSupplyCrate(int team, float x, float y, float z)
{
    world::IObjectTemplateManager* templates = world::g_objectTemplateManager;
    IGameServer* game = findGameServer();
    world::IObjectTemplate* crateTemplate = templates ? templates->findTemplate(kSupplyCrateTemplate) : nullptr;
    if (!game || !crateTemplate)
        return false;
    ObjectCreationRecord creation;
    creation.objectTemplate = crateTemplate;
    creation.position = math::Vec3(x, y, z);
    // The crate itself belongs to team 0; the requesting team only decides who gets the notice.
    creation.team = 0;
    if (!game->createObject(creation))
        return false;
    // Sent only after the creation succeeded, so no team is told of a crate that does not exist.
    notifyTeam(team, x, y, z);
    return true;
}

void SupplyDropManager::notifyTeam(int team, float x, float y, float z)
{
    IGameServerServices* services = getGameServerServices();
    world::IPlayerManager* players = world::g_playerManager;
    if (!services || !players)
        return;
    // The position as three little-endian floats.
    std::uint8_t payload[12];
    const float position[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        // Shifting the bits out makes the byte order independent of the machine: 1.0f is
        // 0x3F800000 and is written as 00 00 80 3F.
        const auto bits = std::bit_cast<std::uint32_t>(position[i]);
        for (int b = 0; b < 4; ++b)
            payload[4 * i + b] = static_cast<std::uint8_t>(bits >> (8 * b));
    }
    const std::vector<world::IPlayer*> all = players->getPlayers();
    for (world::IPlayer* p : all)
        if (p && p->getTeam() == team)
            sendRemoteNotice(*services, p->getIndex(), 2, kTeamNotice, payload, sizeof payload, false);
}

bool SupplyDropManager::onSupplyObjectContact(world::IObject* crate, world::IObject* other)
{
    if (!crate || crate->getClassId() == kSupplyIgnoredCrateClass)
        return false;
    world::IObjectTemplate* otherTemplate = other ? other->getTemplate() : nullptr;
    auto* control =
        other ? static_cast<world::IPlayerControlObject*>(other->queryInterface(world::kIdPlayerControlObject)) : nullptr;
    // The vehicle case comes before the parachute case, so a crate destroyed here is never
    // registered. With a time stamp of 10, a contact at 12.9 destroys the crate, while one at 13
    // goes on to the parachute test.
    if (otherTemplate && otherTemplate->getClassId() == kSupplyControlTemplateClass && control &&
        core::getGameTime() - control->getTimeStamp() < kVehicleContactWindow) {
        destroyCrate(crate);
        return true;
    }
    world::IObject* parachute = supplyFindPart(crate, kSupplyParachuteTemplate);
    if (!parachute)
        return false;
    registerCrate(static_cast<int>(crate->getObjectId()));
    parachute->updateFlags(1, 0);
    return true;
}

bool SupplyDropManager::registerCrate(int objectId)
{
    // An existing entry keeps its first time, so further contacts do not lengthen the crate's
    // stay; the result is then false.
    return m_crates.emplace(objectId, core::getGameTime()).second;
}

bool SupplyDropManager::destroyCrate(world::IObject* crate)
{
    if (!crate)
        return false;
    // The entry goes even when there is no server to destroy the object.
    m_crates.erase(static_cast<int>(crate->getObjectId()));
    IGameServer* game = findGameServer();
    return game && game->destroyObject(crate);
}

void SupplyDropManager::update()
{
    world::IObjectManager* objects = world::g_objectManager;
    auto* logic = dynamic_cast<GameLogic*>(g_gameLogic);
    const double lifetime = logic ? logic->getSupplyDropNumSecsToLive() : 0.0;
    const double now = core::getGameTime();
    for (auto it = m_crates.begin(); it != m_crates.end();) {
        world::IObject* crate = objects ? objects->getObjectById(static_cast<std::uint32_t>(it->first)) : nullptr;
        if (!crate || crate->isObjectDestroyed()) {
            // The object is already gone, so only its entry is dropped; erase returns the next
            // entry, which keeps the loop valid.
            it = m_crates.erase(it);
        } else if (now - it->second > lifetime) {
            // With a lifetime of 30, a crate registered at 100 stays through 130 and goes after
            // that. Its entry is erased before the object is destroyed.
            it = m_crates.erase(it);
            if (IGameServer* game = findGameServer())
                game->destroyObject(crate);
        } else {
            ++it;
        }
    }
}

void SupplyDropManager::clear()
{
    // Only forgets the crates, without destroying their objects, and leaves m_lastRequest as it
    // was.
    m_crates.clear();
}

} // namespace game
