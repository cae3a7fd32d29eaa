/*
 * Keeps at most one drone in the air for each of teams 1 and 2 and flies it in a circle. createUav
 * spawns it, derives a fixed turn rate and speed, and lifts it above the highest ground sampled;
 * update applies both values again on each call and removes the drone once its station stops
 * working. Team minus one indexes all the per-team arrays. The manager holds its own reference to
 * a drone until removeUav or clear releases it.
 */
#include "Game/GameLogic/UAVManager.h"

#include "Game/Common/PostRemoteEvent.h"
#include "Game/GameLogic/CommanderAssets.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/MarkerGround.h"
#include "Game/GameLogic/NoticeRecords.h"
#include "Game/Common/IGameServer.h"
#include "Game/Objects/Game/IRemoteControlledTemplate.h"
#include "Game/Objects/Game/UAVVehicle.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/WorldServices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace game {

namespace {

constexpr char kUavControlTemplate[] = "UAVControlObject";
constexpr float kUavDegreesPerRadian = 57.29578f;
constexpr float kUavTurnFactor = -0.5263158f;
constexpr float kUavStepsPerSecond = 30.0f;

// Null if the manager, the template or the expected interface is missing; createUav then does
// nothing.
IRemoteControlledTemplate* uavControlTemplate()
{
    world::IObjectTemplateManager* templates = world::g_objectTemplateManager;
    world::IObjectTemplate* t = templates ? templates->findTemplate(kUavControlTemplate) : nullptr;
    return t ? static_cast<IRemoteControlledTemplate*>(t->queryInterface(kClassIdRemoteControlledTemplate)) : nullptr;
}

// Game-logic event id with (network id or -1, team) to every connection.
void uavTellConnections(int eventId, world::IObject* uav, int team)
{
    IGameServerServices* services = getGameServerServices();
    if (!services)
        return;
    // A network id of -1 becomes 0xFFFFFFFF in the unsigned word and keeps its bits.
    const std::uint32_t fields[2] = {static_cast<std::uint32_t>(objectNetworkId(uav)), static_cast<std::uint32_t>(team)};
    std::uint8_t payload[8];
    writeNoticeWords(payload, fields, 2);
    auto* event = new PostRemoteEvent(0, eventId, false, payload, static_cast<int>(sizeof payload), 0.0f);
    services->sendEventToAllConnections(event);
    // Gives up the creator's reference once the event has been handed over.
    event->release();
}

} // namespace

UAVManager::UAVManager(CommanderAssets& assets, GameLogic* logic) : m_assets(assets), m_logic(logic) {}

UAVManager::~UAVManager()
{
    clear();
}

// Any other team number gives null instead of indexing outside the array.
world::IObject* UAVManager::getUav(int team) const
{
    return team == 1 || team == 2 ? m_uav[team - 1] : nullptr;
}

bool UAVManager::isActive(int team) const
{
    return (team == 1 || team == 2) && m_active[team - 1];
}

void UAVManager::createUav(int team, const math::Vec3& position)
{
    if (team != 1 && team != 2)
        return;
    IRemoteControlledTemplate* control = uavControlTemplate();
    world::IObjectTemplateManager* templates = world::g_objectTemplateManager;
    world::IObjectTemplate* vehicleTemplate =
        control && templates ? templates->findTemplate(control->getUavVehicleTemplate()) : nullptr;
    IGameServer* server = findGameServer();
    // Checked before the old drone is removed, so an order that fails here leaves it flying.
    if (!vehicleTemplate || !server)
        return;
    // An order while the team's drone still flies replaces it.
    removeUav(team);
    ObjectCreationRecord record;
    record.objectTemplate = vehicleTemplate;
    record.position = position;
    world::IObject* uav = server->createObject(record);
    if (!uav)
        return;
    // This reference keeps the pointer in m_uav usable even after the object has been marked
    // destroyed.
    uav->addRef();
    const int slot = team - 1;
    m_uav[slot] = uav;
    m_active[slot] = true;

    const float speed = control->getUavVehicleSpeed();
    float radius = control->getUavVehicleRadius();
    // The negated test also catches NaN, and the small replacement keeps the division below from
    // having a zero divisor.
    if (!(radius > 0.0f))
        radius = 0.1f;
    float resolution = control->getUavVehicleSampleResolution();
    if (!(resolution > 0.0f))
        resolution = 1.0f;
    // The content sets the loop count: it is bounded.
    const int samples = static_cast<int>(std::min(resolution, static_cast<float>(kUavMaxGroundSamples)));
    // The ratio is the distance flown per step over the radius, clamped to the domain of asin.
    // Speed 30 and radius 100 give 30 / 3000 = 0.01, or about 0.573 degrees, and a turn of about
    // -0.30 after the factor. NaN passes through the clamp, hence the isfinite test.
    const float ratio = std::clamp(speed / (radius * kUavStepsPerSecond), -1.0f, 1.0f);
    const float turn = std::isfinite(ratio) ? std::asin(ratio) * kUavDegreesPerRadian * kUavTurnFactor : 0.0f;
    m_turn[slot] = turn;
    m_speed[slot] = std::isfinite(speed) ? speed : 0.0f;
    if (auto* vehicle = dynamic_cast<UAVVehicle*>(uav)) {
        vehicle->setTeam(team);
        vehicle->setTurn(turn);
    }

    // The highest ground around the orbit.
    const math::Vec3 centre = uav->getAbsolutePosition();
    // Stays 0 only without terrain; otherwise the ground at the centre replaces it, so land below
    // zero counts too.
    float highest = 0.0f;
    if (physics::IHeightmapCluster* terrain = physics::g_heightmapCluster) {
        highest = terrainGroundHeight(centre.x, centre.z);
        const float reach = radius + 5.0f;
        // Each pair of signs mirrors the same row of samples into another quadrant around the
        // centre.
        const float signs[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
        for (const auto& sign : signs) {
            for (int i = 0; i < samples; ++i) {
                const float x = centre.x + sign[0] * std::sqrt(reach * reach + static_cast<float>(i));
                const float z = centre.z + sign[1] * reach * static_cast<float>(i) / static_cast<float>(samples);
                highest = std::max(highest, terrain->getHeight(x, z));
            }
        }
    }
    const float extra = m_logic ? m_logic->getExtraUAVVehicleFlightHeight() : 0.0f;
    // The drone starts on the circle, one radius from the centre along x, and not above the centre
    // itself.
    uav->setAbsolutePosition(
        math::Vec3(centre.x + radius, highest + control->getUavVehicleFlightHeight() + extra, centre.z));
    uavTellConnections(kUavCreatedEvent, uav, team);
}

void UAVManager::update(float)
{
    for (int team = 1; team <= 2; ++team) {
        const int slot = team - 1;
        if (!m_active[slot])
            continue;
        world::IObject* uav = m_uav[slot];
        auto* vehicle = dynamic_cast<UAVVehicle*>(uav);
        math::Vec3 centre;
        // The pointer is tested before it is used. A drone that is destroyed or gone, or whose
        // station has no position or no longer works, is removed in the same pass.
        const bool flying = uav && !uav->isObjectDestroyed() && !(vehicle && vehicle->isGone()) &&
                            m_assets.getUavPosition(team, centre) && m_assets.isUavStationWorking(team);
        if (!flying) {
            removeUav(team);
            continue;
        }
        if (physics::IPhysicsNode* node = physics::getPhysicsNode(uav)) {
            node->setAngularVelocity(math::Vec3(0.0f, m_turn[slot], 0.0f));
            // The velocity follows the drone's current heading, so together with the constant turn
            // it bends the path into a circle.
            node->setVelocity(uav->getAbsoluteTransformation().getRow(2) * m_speed[slot]);
        }
    }
}

void UAVManager::removeUav(int team)
{
    if (team != 1 && team != 2)
        return;
    const int slot = team - 1;
    world::IObject* uav = m_uav[slot];
    // An empty slot sends no event, which lets createUav call this unconditionally.
    if (!uav && !m_active[slot])
        return;
    // Sent while the drone is still referenced, because the event needs its network id.
    uavTellConnections(kUavRemovedEvent, uav, team);
    if (uav) {
        // An object already destroyed isn't deleted again, but the reference held here is still
        // released.
        if (!uav->isObjectDestroyed() && world::g_objectManager)
            world::g_objectManager->deleteObject(uav);
        uav->release();
    }
    m_uav[slot] = nullptr;
    m_active[slot] = false;
}

// Does the same as removeUav for both teams but tells the connections nothing; the destructor
// relies on it. A second call finds empty slots and changes nothing.
void UAVManager::clear()
{
    for (int team = 1; team <= 2; ++team) {
        const int slot = team - 1;
        if (world::IObject* uav = m_uav[slot]) {
            if (!uav->isObjectDestroyed() && world::g_objectManager)
                world::g_objectManager->deleteObject(uav);
            uav->release();
        }
        m_uav[slot] = nullptr;
        m_active[slot] = false;
    }
}

} // namespace game
