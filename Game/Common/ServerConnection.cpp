/*
 * Decides which entries one connection is told about and at which priority, then has the packet
 * written. buildPacket drives a send step: it feeds the control object, runs updateScoping when
 * one is due, and then updates the ghost stream and writes the packet. A pass first measures owner
 * groups against the player's view, then adds teammates, enemies found by reconnaissance and
 * commander assets with a flag that keeps a higher priority, so the view measurement has to come
 * first. A demo connection skips the measuring and takes the members of all owner groups at
 * priority 1.
 */
#include "Game/Common/ServerConnection.h"

#include "Core/Math/Matrix.h"
#include "Core/Vars.h"
#include "Game/Common/GhostManager.h"
#include "Game/Common/GhostingServices.h"
#include "Game/Common/IPlayer.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/Networkable.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace game {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;

// Zero for an object without a physics node, so its speed term becomes 0; object must not be null.
math::Vec3 velocityOf(world::IObject* object)
{
    auto* node = static_cast<physics::IPhysicsNode*>(object->getExtension(world::kExtPhysicsNode, world::kExtPhysicsNode));
    return node ? node->getVelocity() : math::Vec3();
}

// Null stands for an object that is not networked: no networkable, an id of 0, or no manager to
// look it up in. Callers test for it and skip the object.
RegistrationEntry* entryOf(world::IObject* object)
{
    NetworkableBase* n = networkableOf(object);
    return n && n->id != 0 && g_networkManager ? g_networkManager->lookupIdEntry(n->id) : nullptr;
}

float basePriority(RegistrationEntry* entry)
{
    NetworkableBase* n = entry ? entry->first() : nullptr;
    return n ? n->priority : 0.0f;
}

} // namespace

ServerConnection::ServerConnection(bool demo, int demoQuality) : Connection(demo ? KindDemo : KindClient, demoQuality)
{
    setExecuteFromConnection(true);
    m_ghostStream->setAcceptsGhosts(false);
    m_largerProjectileRadius = core::Vars::getFloat("LargerProjectileRadius", 1000.0f);
    m_optimizeEnclosing = core::Vars::getInt("OptimizeEnclosingObjectsNetworking", 1);
    m_ghostNotEnclosed = core::Vars::getInt("GhostNotEnclosed", 0);
}

ServerConnection::~ServerConnection() = default;

float ServerConnection::scopingRadius(int viewDistance)
{
    // A setting of 300 still scopes to 500, while 800 stays 800.
    return static_cast<float>(std::max(viewDistance, 500));
}

bool ServerConnection::buildPacket(int tick, float radius, int& passes)
{
    if (state == 4 && scopingEnabled) {
        // 1.
        updateControlObject(tick);
        // 2.
        if (isDemoConnection() || (passes < kMaxPassesPerStep && scopingTimer <= 0.0f)) {
            updateScoping(radius);
            ++passes;
            // The next call takes the timer back to 0 and the one after it may run a pass again,
            // so the timer counts calls of buildPacket, not elapsed time.
            scopingTimer = kScopingInterval;
        } else {
            // Also reached when only the cap on passes stopped a connection that was due; its
            // timer then drops below 0 and it stays due for a later step.
            scopingTimer -= kScopingInterval;
        }
    }
    // 3.
    m_ghostStream->update(tick);
    return writePacket();
}

void ServerConnection::updateScoping(float radius)
{
    ++m_passes;
    // 1.
    m_ghostStream->beginScopingPass(false);
    // 2.
    if (isDemoConnection()) {
        scopeAll();
        return;
    }
    IPlayer* player = m_player;
    if (!player)
        return;
    IGhostingServices* services = getGhostingServices();
    const int team = player->getTeam();
    // 3.
    math::Mat4 view = math::Mat4::identity();
    // An available commander view replaces the camera; without one the camera's answer stands.
    bool hasView = player->getCameraTransform(view);
    if (player->isInCommanderView() && services && services->getCommanderView(team, view))
        hasView = true;
    if (hasView)
        scopeByView(view, radius);
    // 4.
    if (services && services->hasReconnaissance()) {
        math::Vec3 source;
        // The radius of -1 switches off the distance test, so the position given with it does not
        // matter. A commander whose team is not revealed goes on to the reconnaissance source like
        // other players.
        if (player->isCommander() && services->isTeamRevealed(team))
            scopeEnemies(math::Vec3(), -1.0f);
        else if (services->getReconnaissanceSource(team, source))
            scopeEnemies(source, services->getReconnaissanceRadius());
    }
    if (player->isCommander())
        scopeCommanderAssets(team);
    // 5. What was not scoped again leaves as its removal goes out.
}

namespace {

// Steps 3 to 8 of a priority for a root at position with the given speed
// term, seen from the view: false (and 0) beyond the radius.
bool viewPriority(const math::Vec3& position, float speed, float viewCone, const math::Mat4& view, float radius,
                  float radiusSquared, float& priority)
{
    // Set before any return, because scopeByView ignores the result and reads only this value.
    priority = 0.0f;
    // 3.
    const math::Vec3 offset = position - view.getTranslation();
    const float d2 = offset.lengthSquared();
    // Rejecting a radius of 0 here also protects the division by radius further down.
    if (d2 > radiusSquared || !(radius > 0.0f))
        return false;
    // 4. and 5. An object at the view position counts as in view.
    float d = std::sqrt(d2);
    float inView = 1.0f;
    if (d < kEpsilon) {
        d = 0.001f;
    } else {
        const math::Vec3 direction = offset / d;
        inView = math::Vec3::dot(direction, view.getRow(2)) >= viewCone ? 1.0f : 0.0f;
    }
    // 6. and 7.
    const float closeness = 1.0f - d / radius;
    // 8.
    priority = closeness + inView + speed;
    // At distance 100 of radius 500 closeness is 0.8; being in view adds 1 and a speed term of
    // 0.25 makes 2.05. Anything in view scores at least 1, so a motionless object out of view
    // never outscores it.
    return true;
}

} // namespace

// Measures one entry by itself, reading the live object instead of the snapshot that scopeByView
// uses. 0 means it is not to be scoped, as for an entry without a root, beyond the radius or owned
// by the given player.
float ServerConnection::computePriority(const OwnerGroupMember& item, float viewCone, IPlayer* player,
                                        const math::Mat4& view, float radius, float radiusSquared, bool raw)
{
    // 1.
    if (!item.entry)
        return 0.0f;
    IGhostingServices* services = getGhostingServices();
    if (player && services && services->getOwnerPlayerIndex(item.owner) == player->getIndex())
        return 0.0f;
    world::IObject* object = world::getRoot(item.entry->object());
    if (!object)
        return 0.0f;
    // 2.
    if (physics::isProjectile(object) && services && services->usesLargerRadius(object)) {
        radius = *m_largerProjectileRadius;
        radiusSquared = radius * radius;
    }
    // 3. to 8.
    float p = 0.0f;
    if (!viewPriority(object->getAbsolutePosition(), std::min(1.0f, velocityOf(object).lengthSquared() * 0.000625f),
                      viewCone, view, radius, radiusSquared, p))
        return 0.0f;
    // A raw result leaves out the projectile bonus and the base priority: 1.5 stays 1.5, where a
    // projectile with base priority 2 would get (1.5 + 0.3) * 2 = 3.6.
    if (raw)
        return p;
    return (physics::isProjectile(item.owner) ? p + 0.3f : p) * basePriority(item.entry);
}

bool ServerConnection::scopeByView(const math::Mat4& view, float radius)
{
    // 1.
    IPlayer* player = m_player;
    if (!player || !g_networkManager)
        return false;
    m_evaluations = 0;
    // 2.
    const float viewCone = player->getFieldOfView() * 0.5f * 1.3333334f;
    float radiusSquared = radius * radius;
    // 3.
    world::IObject* vehicle = player->getVehicle();
    world::IObject* ownSoldier = world::isSoldier(vehicle) ? vehicle : nullptr;
    IGhostingServices* services = getGhostingServices();
    // The enclosure rule is decided once for the whole pass.
    const bool optimize = *m_optimizeEnclosing == 1 && ownSoldier;
    // Asked for only when the setting is 1 and the player's vehicle is itself a soldier; null
    // turns the whole enclosure rule off.
    world::IObject* enclosing = optimize && services ? services->getEnclosingObject(ownSoldier) : nullptr;
    if (enclosing) {
        radius = 100.0f;
        radiusSquared = 10000.0f;
    }
    const math::Vec3 viewPosition = view.getTranslation();
    const int playerIndex = player->getIndex();
    const float largerRadius = *m_largerProjectileRadius;
    const float largerRadiusSquared = largerRadius * largerRadius;
    // The members as the state collection left them, read once for every
    // pass of the step.
    const ScopingSnapshot& snapshot = g_networkManager->getScopingSnapshot(services);
    // 4.
    auto scopeGroup = [&](const ScopingSnapshot::Group& group) {
        // -1 means not measured yet. A measured group holds 0 or more, so its later members reuse
        // the value.
        float groupPriority = -1.0f;
        const ScopingMember* members = snapshot.members(group);
        for (std::uint32_t k = 0; k < group.count; ++k) {
            const ScopingMember& item = members[k];
            // A member whose entry was removed since the collection.
            if (!item.entry)
                continue;
            // a.
            if (item.hasOwnerPlayer && item.ownerPlayer == playerIndex)
                continue;
            // b.
            if (optimize && enclosing && item.soldier) {
                const bool sameVehicle = services && services->getEnclosingObject(item.object) == enclosing;
                // A member without a root counts as distance 0 and so is kept. The limit of 400 is
                // 20 squared: a soldier 15 away stays, one 25 away is left out unless it shares
                // the enclosing object.
                const float d2 = item.hasRoot ? (item.rootPosition - viewPosition).lengthSquared() : 0.0f;
                if (!sameVehicle && d2 > 400.0f) {
                    if (*m_ghostNotEnclosed == 1)
                        m_ghostStream->setGhostDescriptorById(item.entry, item.ghostId, 0.01f, false);
                    continue;
                }
            }
            // c. Measured once for the group, at its root.
            if (groupPriority < 0.0f) {
                ++m_evaluations;
                groupPriority = 0.0f;
                if (item.entry && item.hasRoot)
                    viewPriority(item.rootPosition, item.speed, viewCone, view,
                                 item.largerRadius ? largerRadius : radius,
                                 item.largerRadius ? largerRadiusSquared : radiusSquared, groupPriority);
                // The measurement is made at the first member that gets past the tests above; when
                // it gives 0, the remaining members are out as well.
                if (groupPriority <= 0.0f)
                    break;
            }
            // d.
            const float p = (groupPriority + (item.projectile ? 0.3f : 0.0f)) * item.basePriority;
            // With a group priority of 1.2 and base priority 2, a projectile gets (1.2 + 0.3) * 2
            // = 3 and any other member 2.4.
            m_ghostStream->setGhostDescriptorById(item.entry, item.ghostId, p, false);
        }
    };
    // A group beyond the radius scopes nothing, so the pass visits only the
    // groups near the view, in the same order. Not so when distant soldiers
    // outside the player's vehicle are still ghosted: then every group.
    const std::vector<ScopingSnapshot::Group>& groups = snapshot.groups();
    const bool everyGroup = !m_nearGroupsOnly || (enclosing && *m_ghostNotEnclosed == 1);
    if (everyGroup || !g_networkManager->getOwnerGroupGrid().collect(viewPosition, radius, m_nearGroups)) {
        for (const ScopingSnapshot::Group& group : groups)
            scopeGroup(group);
    } else {
        // An ordinal is an index into the snapshot's groups, so the grid and the snapshot must
        // share one key order; an ordinal past the end is skipped.
        for (const OwnerGroupGrid::Candidate& candidate : m_nearGroups)
            if (candidate.ordinal < groups.size())
                scopeGroup(groups[candidate.ordinal]);
    }
    // 5.
    if (services) {
        // Living teammates are added at 0.03 whatever their distance, so the view radius does not
        // limit them.
        std::vector<IPlayer*> players;
        services->getPlayers(players);
        for (IPlayer* mate : players) {
            if (!mate || mate == player || mate->getTeam() != player->getTeam() || !mate->isAlive())
                continue;
            RegistrationEntry* entry = entryOf(mate->getVehicle());
            if (entry && basePriority(entry) > 0.0f)
                m_ghostStream->setGhostDescriptor(entry, 0.03f, true);
        }
    }
    return true;
}

// A radius of 0 or less means no distance limit. False reports that the search could not run: no
// player, no services, or a team other than 1 and 2. True says nothing about how many enemies were
// found.
bool ServerConnection::scopeEnemies(const math::Vec3& position, float radius)
{
    IPlayer* player = m_player;
    IGhostingServices* services = getGhostingServices();
    if (!player || !services)
        return false;
    const int team = player->getTeam();
    const int enemy = team == 1 ? 2 : (team == 2 ? 1 : 0);
    if (enemy == 0)
        return false;
    std::vector<IPlayer*> players;
    services->getPlayers(players);
    for (IPlayer* other : players) {
        if (!other || other == player || other->getTeam() != enemy || !other->isAlive())
            continue;
        world::IObject* vehicle = other->getVehicle();
        RegistrationEntry* entry = entryOf(vehicle);
        if (!entry || basePriority(entry) <= 0.0f)
            continue;
        if (radius > 0.0f && (vehicle->getAbsolutePosition() - position).lengthSquared() > radius * radius)
            continue;
        // The last argument asks to keep a higher priority, so 0.5 lifts an enemy the view pass
        // rated lower without pulling down one it rated 1.8.
        m_ghostStream->setGhostDescriptor(entry, 0.5f, true);
    }
    return true;
}

void ServerConnection::scopeAll()
{
    if (!g_networkManager)
        return;
    for (const auto& group : g_networkManager->getOwnerGroups())
        for (const OwnerGroupMember& item : group.second)
            m_ghostStream->setGhostDescriptor(item.entry, 1.0f, false);
}

void ServerConnection::scopeEntry(RegistrationEntry* entry, float radius)
{
    if (!entry)
        return;
    math::Mat4 view = math::Mat4::identity();
    const bool hasView = m_player && m_player->getVehicle() && m_player->getCameraTransform(view);
    if (!hasView && isDemoConnection()) {
        m_ghostStream->setGhostDescriptor(entry, 1.0f, false);
        return;
    }
    const float viewCone = m_player ? m_player->getFieldOfView() * 0.5f * 1.3333334f : 0.0f;
    OwnerGroupMember item;
    item.entry = entry;
    NetworkableBase* n = entry->first();
    // computePriority takes the own-player test and the projectile bonus from the owner, so it is
    // filled even for an entry without networkables.
    item.owner = n ? n->owner : entry->object();
    const float p = computePriority(item, viewCone, m_player, view, radius, radius * radius, false);
    // A result of 0 leaves the stream untouched: it neither adds the entry nor lowers a priority
    // set earlier.
    if (p > 0.0f)
        m_ghostStream->setGhostDescriptor(entry, p, false);
}

void ServerConnection::scopeUnscopedEntries()
{
    if (!g_networkManager)
        return;
    // These entries go through no distance, view or owner test; each is handed over at the fixed
    // priority -1.
    for (const auto& e : g_networkManager->getUnscopedEntries())
        m_ghostStream->setGhostDescriptor(e.second, -1.0f, false);
}

void ServerConnection::scopeAtPriority(world::IObject* object, float priority, bool keepHigher)
{
    if (RegistrationEntry* entry = entryOf(object))
        m_ghostStream->setGhostDescriptor(entry, priority, keepHigher);
}

void ServerConnection::scopeCommanderAssets(int team)
{
    IGhostingServices* services = getGhostingServices();
    if (!services)
        return;
    std::vector<world::IObject*> assets;
    services->getCommanderAssets(team, assets);
    for (world::IObject* o : assets)
        scopeAtPriority(o, 0.03f, true);
}

// Works depth first through the object and everything below it. An object without a networkable,
// or with id 0, is skipped itself, but its children are still visited.
void ServerConnection::setReleasedForTree(world::IObject* object, bool add)
{
    if (!object)
        return;
    if (NetworkableBase* n = networkableOf(object))
        if (n->id != 0) {
            if (add)
                m_ghostStream->addToReleaseSet(n->id);
            else
                m_ghostStream->removeFromReleaseSet(n->id);
        }
    for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling())
        setReleasedForTree(child, add);
}

// Gives the ghost stream a context position and then the control object. Without a vehicle, or
// with a tick of 0 or less, it returns false and sets neither; buildPacket goes on regardless of
// the result.
bool ServerConnection::updateControlObject(int tick)
{
    IPlayer* player = m_player;
    world::IObject* vehicle = player ? player->getVehicle() : nullptr;
    if (!vehicle || tick <= 0)
        return false;
    NetworkableBase* n = networkableOf(vehicle);
    if (n && n->owner)
        if (world::IObject* root = world::getRoot(n->owner)) {
            const math::Vec3 p = root->getAbsolutePosition();
            m_ghostStream->setContext(p.x, p.y, p.z);
        }
    IGhostingServices* services = getGhostingServices();
    math::Mat4 commanderView;
    // Set after the vehicle's position, so that the commander's view point is the one that
    // remains. player cannot be null here, since that would have left vehicle null above.
    if (player->isInCommanderView() && services && services->getCommanderView(player->getTeam(), commanderView)) {
        const math::Vec3 p = commanderView.getTranslation();
        m_ghostStream->setContext(p.x, p.y, p.z);
    }
    m_ghostStream->setControlObject(player, tick);
    return true;
}

} // namespace game
