/*
 * Carries out each team's artillery and orbital strikes, from the choice of a target to the
 * trigger press. A controller gathers launcher ids from the shared registry; setTarget stores the
 * point and aims, orderStrike starts a countdown in simulation ticks, and update fires once it has
 * run out. Aiming has to come before every order, because it clears the fired flags and refreshes
 * the strike delay that the order reads. Team members are told of an accepted order or a refusal
 * by a short binary notice.
 */
#include "Game/GameLogic/StrikeControllers.h"

#include "Core/Math/Matrix.h"
#include "Core/SimulationClock.h"
#include "Game/Common/CommanderEvents.h"
#include "Game/Common/RoundEventSupport.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/Common/ISquadManager.h"
#include "Game/Objects/Game/ITargetObject.h"
#include "Game/GameLogic/MarkerGround.h"
#include "Game/GameLogic/NoticeRecords.h"
#include "Game/GameLogic/RemoteControlRegistry.h"
#include "Game/GameLogic/RemoteControlledParts.h"
#include "Game/GameLogic/StrikeBallistics.h"
#include "Game/Common/IGameServer.h"
#include "Game/Objects/Game/IRemoteControlledTemplate.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/PhysicsSystem.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldServices.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace game {

namespace {

constexpr char kStrikeMarkerTemplate[] = "UniqueTarget";
// Turns seconds into steps that are compared with core::getTick(), so it has to agree with the
// clock's tick rate.
constexpr int kStrikeStepsPerSecond = 30;
constexpr int kStrikeActionPress = 7;

// Gives 0 when the global logic is not a GameLogic, which puts the weapon on the target point
// itself instead of above it.
float strikeBombardmentHeight()
{
    auto* logic = dynamic_cast<GameLogic*>(g_gameLogic);
    return logic ? logic->getOrbitalBombardmentHeight() : 0.0f;
}

ITargetObject* strikeTargetOf(world::IObject* marker)
{
    return marker ? static_cast<ITargetObject*>(marker->queryInterface(kIdTargetObject)) : nullptr;
}

// Null when either manager is absent or the squad manager reports a negative index; a strike still
// fires then, with a null owner.
world::IPlayer* strikeCommanderOf(int team)
{
    if (!g_squadManager || !world::g_playerManager)
        return nullptr;
    const int index = g_squadManager->getCommander(team);
    return index < 0 ? nullptr : world::g_playerManager->getPlayer(index);
}

// Puts the object at a world position with the identity rotation.
void strikePlace(world::IObject* object, const math::Vec3& position)
{
    math::Mat4 placement;
    placement.setTranslation(position);
    world::IObject* parent = object->getParent();
    if (!parent) {
        object->setAbsoluteTransformation(placement);
        return;
    }
    // setTransformation works relative to the parent, so the parent's world transform is cancelled
    // out first. With an unrotated parent at x = 10 and a wanted world x of 25, the object gets a
    // local x of 15.
    math::Mat4 relative;
    relative.multiplyAffine(placement, parent->getInvAbsoluteTransformation());
    object->setTransformation(relative);
}

} // namespace

void writeStrikeNotice(unsigned char (&out)[kStrikeNoticeLength], const math::Vec3& position, int value)
{
    // The floats travel as their raw bit patterns, not converted to integers, and a negative value
    // wraps to its two's complement word. Four words of four bytes fill the record exactly.
    const std::uint32_t words[4] = {std::bit_cast<std::uint32_t>(position.x), std::bit_cast<std::uint32_t>(position.y),
                                    std::bit_cast<std::uint32_t>(position.z), static_cast<std::uint32_t>(value)};
    writeNoticeWords(out, words, 4);
}

// ---------------------------------------------------------- StrikeController

StrikeController::StrikeController(int team, int kind, const RemoteControlRegistry& registry)
    : m_registry(registry), m_team(team), m_kind(kind)
{
    world::IObjectTemplate* markerTemplate =
        world::g_objectTemplateManager ? world::g_objectTemplateManager->findTemplate(kStrikeMarkerTemplate) : nullptr;
    IGameServer* server = findGameServer();
    if (markerTemplate && server) {
        ObjectCreationRecord record;
        record.objectTemplate = markerTemplate;
        m_marker = server->createObject(record);
        // The controller holds its own reference until the destructor, so the pointer stays valid
        // even if the marker is destroyed elsewhere in the meantime.
        if (m_marker)
            m_marker->addRef();
    }
    if (ITargetObject* target = strikeTargetOf(m_marker))
        target->setIsActive(false, true);
    collectLaunchers();
}

StrikeController::~StrikeController()
{
    if (m_marker) {
        // Destruction comes before the release, while the held reference still keeps the pointer
        // usable. A marker already destroyed by someone else is only released.
        if (!m_marker->isObjectDestroyed())
            if (IGameServer* server = findGameServer())
                server->destroyObject(m_marker);
        m_marker->release();
        m_marker = nullptr;
    }
    m_launchers.clear();
}

// Launchers are remembered by id and looked up at each use, so one that has left the registry or
// been destroyed comes back as null, not as a dangling pointer.
world::IObject* StrikeController::findLauncher(const Launcher& launcher) const
{
    world::IObject* object = m_registry.find(launcher.id);
    return object && !object->isObjectDestroyed() ? object : nullptr;
}

// Rebuilds the list from scratch. New entries start unfired and reachable, so the results of an
// earlier aiming are lost and setTarget has to run again before the flags mean anything.
void StrikeController::collectLaunchers()
{
    m_launchers.clear();
    float longest = 0.0f;
    for (const auto& [id, entry] : m_registry.getEntries()) {
        world::IObject* object = entry.object;
        if (!object || object->isObjectDestroyed())
            continue;
        IRemoteControlledTemplate* t = remoteControlTemplateOf(object);
        if (!t || t->getRemoteControlType() != m_kind || remoteRootTeamOf(object) != m_team)
            continue;
        if (isArmorDestroyed(findArmor(object)))
            continue;
        m_launchers.push_back(Launcher{id, false, true});
        longest = std::max(longest, t->getMinTimeBetweenActivation());
    }
    const float steps = longest * static_cast<float>(kStrikeStepsPerSecond);
    // The bound keeps the float within int range before the cast. A longest time of 10 seconds
    // gives 300 steps; a non-finite or huge one gives 0, meaning no reload wait.
    m_reload = std::isfinite(steps) && steps < 2.0e9f ? static_cast<int>(steps) : 0;
}

bool StrikeController::setTarget(float x, float z)
{
    if (!std::isfinite(x) || !std::isfinite(z))
        return false;
    // Only x and z come from the caller; the height is taken from the terrain, so the target lies
    // on the ground.
    const float y = terrainGroundHeight(x, z);
    m_target = math::Vec3(x, y, z);
    if (m_marker) {
        strikePlace(m_marker, m_target);
        if (ITargetObject* target = strikeTargetOf(m_marker))
            target->setIsActive(true, true);
    }
    // The target is stored and the marker moved and activated before aiming, so both stay changed
    // even when the result is false.
    if (!aimLaunchers())
        return false;
    return true;
}

bool StrikeController::aimLaunchers()
{
    const float height = strikeBombardmentHeight();
    // The physics system's gravity points down; the arcs take its size.
    const float gravity = std::fabs(physics::currentGravity());
    // With no launchers at all the target is accepted. Otherwise at least one launcher that still
    // exists has to reach it; vanished ones are skipped below and count for nothing.
    bool anyReaches = m_launchers.empty();
    for (Launcher& launcher : m_launchers) {
        world::IObject* object = findLauncher(launcher);
        launcher.fired = false;
        launcher.reachable = true;
        if (!object)
            continue;
        world::IObject* weaponObject = remoteWeaponOf(object);
        IFireArm* weapon = asFireArm(weaponObject);
        if (weapon) {
            const float steps = weapon->getStrikeDelay() * static_cast<float>(kStrikeStepsPerSecond);
            // One delay serves the whole controller, so the last launcher with a weapon decides
            // it. A delay of 2 seconds becomes 60 steps.
            m_strikeDelay = std::isfinite(steps) && std::fabs(steps) < 2.0e9f ? static_cast<int>(steps) : 0;
            strikePlace(weaponObject, math::Vec3(m_target.x, m_target.y + height, m_target.z));
        }
        // Only artillery needs an arc for its barrels. Launchers of the other kind skip this and
        // stay reachable wherever the target is.
        if (m_kind == kStrikeKindArtillery && weapon && remoteControlledObjectOf(object)) {
            // Bounds the loop whatever count the weapon reports.
            const int barrels = std::clamp(weapon->getLaunchPointCount(), 0, 64);
            const float speed = weapon->getVelocity();
            for (int i = 0; i < barrels; ++i) {
                const math::Vec3 from = weapon->getLaunchPoint(m_target, i);
                math::Vec3 direction;
                // A barrel that cannot reach the target keeps the launcher
                // from firing: it would fire along its last direction.
                if (computeLaunchDirection(from, m_target, speed, gravity, direction))
                    weapon->setLaunchDirection(direction, i);
                else
                    launcher.reachable = false;
            }
        }
        anyReaches = anyReaches || launcher.reachable;
    }
    return anyReaches;
}

void StrikeController::orderStrike()
{
    const unsigned now = core::getTick();
    // The reload runs from shot to shot, so an order may come earlier by the strike delay. With a
    // reload of 300, a delay of 60 and a shot due at tick 1060, an order at 1200 is refused (140 <
    // 240) and one at 1300 passes, due at 1360. At 1010, before the shot, the unsigned difference
    // wraps to a huge number, so the order passes and replaces the pending one.
    if (m_strikeDelay < m_reload &&
        now - m_fireTick < static_cast<unsigned>(m_reload) - static_cast<unsigned>(m_strikeDelay)) {
        refuse();
        return;
    }
    m_firePending = true;
    m_fireTick = now + static_cast<unsigned>(m_strikeDelay);
    notifyTeam(m_marker ? m_marker->getAbsolutePosition() : m_target, 1);
}

void StrikeController::refuse()
{
    // The pending strike, if there is one, is left running; only the notice goes out.
    notifyTeam(math::Vec3(), 0);
}

void StrikeController::update()
{
    // The signed difference stays correct when the tick counter wraps. It has to be above zero, so
    // a strike due at tick 1060 fires at 1061 at the earliest.
    if (!m_firePending || static_cast<int>(core::getTick() - m_fireTick) <= 0)
        return;
    m_firePending = false;
    fireLaunchers();
}

// Fires each launcher at most once per aiming: the fired flag set here is cleared only by
// aimLaunchers or a rebuilt list. Launchers whose object, structure or weapon is gone by now are
// passed over without being marked.
void StrikeController::fireLaunchers()
{
    const unsigned now = core::getTick();
    const float height = strikeBombardmentHeight();
    world::IPlayer* commander = strikeCommanderOf(m_team);
    IGameServerServices* services = getGameServerServices();
    bool anyFired = false;
    for (std::size_t p = 0; p < m_launchers.size(); ++p) {
        Launcher& launcher = m_launchers[p];
        if (launcher.fired || !launcher.reachable)
            continue;
        world::IObject* object = findLauncher(launcher);
        if (!object)
            continue;
        world::IObject* structure = remoteControlledObjectOf(object);
        if (structure && isArmorDestroyed(findArmor(structure)))
            continue;
        world::IObject* weaponObject = remoteWeaponOf(object);
        IFireArm* weapon = asFireArm(weaponObject);
        if (!weapon)
            continue;
        launcher.fired = true;
        anyFired = true;
        // The list position makes the stamps within one salvo differ: at tick 1061, entries 0 and
        // 2 get 1061 and 1063. The weapon and the event to the players carry the same stamp.
        const unsigned stamp = now + static_cast<unsigned>(p);
        weapon->setStrikeStamp(stamp);
        const int rootId = objectNetworkId(world::getRoot(object));
        if (rootId >= 0 && services) {
            auto* event = new ArtilleryEvent(2, m_team, m_target.x, m_target.z, m_kind, rootId, stamp);
            services->sendEventToAll(event);
            // Gives up the reference held here since the event was created.
            event->release();
        }
        strikePlace(weaponObject, math::Vec3(m_target.x, m_target.y + height, m_target.z));
        weapon->select();
        // The owner is set before the press, so the weapon already belongs to the commander when
        // the action reaches it.
        weapon->setOwner(commander);
        weapon->setForcePrimaryInput(true);
        weapon->handleAction(kStrikeActionPress, nullptr);
    }
    // An accepted order can still end in a refusal, when every launcher was lost, out of reach or
    // already fired by the time the delay ran out.
    if (!anyFired)
        refuse();
}

// A structure without an armor component does not count as working here.
bool StrikeController::hasWorkingLauncher() const
{
    for (const Launcher& launcher : m_launchers) {
        world::IObject* structure = remoteControlledObjectOf(findLauncher(launcher));
        world::IArmorComponent* armor = structure ? findArmor(structure) : nullptr;
        if (armor && !isArmorDestroyed(armor))
            return true;
    }
    return false;
}

void StrikeController::notifyTeam(const math::Vec3& position, int value)
{
    IGameServerServices* services = getGameServerServices();
    if (!services || !world::g_playerManager)
        return;
    unsigned char record[kStrikeNoticeLength];
    writeStrikeNotice(record, position, value);
    const int id = m_kind == kStrikeKindOrbital ? kStrikeNoticeOrbital : kStrikeNoticeArtillery;
    // The loop walks a local copy of the player list, so sending cannot disturb the iteration.
    const std::vector<world::IPlayer*> players = world::g_playerManager->getPlayers();
    for (world::IPlayer* player : players)
        if (player && player->getTeam() == m_team)
            sendRemoteNotice(*services, player->getIndex(), kStrikeNoticeChannel, id, record, sizeof record, false);
}

// --------------------------------------------------------- StrikeControllers

StrikeControllers::StrikeControllers(const RemoteControlRegistry& registry) : m_registry(registry) {}

StrikeControllers::~StrikeControllers()
{
    destroy();
}

void StrikeControllers::create()
{
    // The old controllers go first, so their markers are destroyed before the new constructors
    // create theirs. The slot order below has to match the arithmetic in getController.
    destroy();
    m_controllers[0] = std::make_unique<StrikeController>(1, kStrikeKindArtillery, m_registry);
    m_controllers[1] = std::make_unique<StrikeController>(2, kStrikeKindArtillery, m_registry);
    m_controllers[2] = std::make_unique<StrikeController>(1, kStrikeKindOrbital, m_registry);
    m_controllers[3] = std::make_unique<StrikeController>(2, kStrikeKindOrbital, m_registry);
}

// Leaves empty slots, which the loops skip and getController hands out as null until create runs
// again.
void StrikeControllers::destroy()
{
    for (auto& controller : m_controllers)
        controller.reset();
}

void StrikeControllers::collectAllLaunchers()
{
    for (auto& controller : m_controllers)
        if (controller)
            controller->collectLaunchers();
}

void StrikeControllers::update(float)
{
    for (auto& controller : m_controllers)
        if (controller)
            controller->update();
}

StrikeController* StrikeControllers::getController(int team, int kind)
{
    if (team != 1 && team != 2)
        return nullptr;
    // Artillery takes slots 0 and 1, orbital 2 and 3: team 2 orbital gives 2 + 2 - 1 = 3. Any kind
    // other than orbital falls to artillery.
    const int slot = (kind == kStrikeKindOrbital ? 2 : 0) + team - 1;
    return m_controllers[static_cast<std::size_t>(slot)].get();
}

IStrikeController* StrikeControllers::getStrikeController(int team, bool secondList)
{
    return getController(team, secondList ? kStrikeKindOrbital : kStrikeKindArtillery);
}

} // namespace game
