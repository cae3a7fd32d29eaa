// The launching half of the shared fire runtime: the fire transform, one
// shot's batch of projectiles (or launched vehicles), the world limit on
// launched objects, the start effects, and the notices launched objects get
// when their weapon goes away.

#include "Game/Objects/Weapons/FireComponents/FireCompRuntime.h"

#include "Game/Common/AIEvents.h"
#include "Core/DebugMessage.h"
#include "Core/EventManager.h"
#include "Core/SimulationClock.h"
#include "Game/Common/CommanderEvents.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/Common/IGameServer.h"
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Objects/Weapons/GenericFireArmTemplate.h"
#include "Game/Objects/Weapons/GenericProjectileTemplate.h"
#include "Game/Common/IProjectile.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/IResponsePhysics.h"
#include "Physics/ResponsePhysics.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerControlObjectTemplate.h"
#include "Scene/Object/ObjectFlags.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

namespace {

// Upper bound on a launched object's total speed, the motion of the launching vehicle included.
constexpr float kFireLaunchMaxSpeed = 1500.0f;
// Above this projectile speed the new object is made visible and loses
// flags 0x400 and 2 first (set mask 2, clear mask 0x402).
constexpr float kFireLaunchFastSpeed = 150.0f;
// Sent to effect children with the firing player's index, or -1 when there is no player.
constexpr int kFireLaunchEventStart = 0;
// Goes to launched projectiles; the next value goes to launched objects of other kinds, such as
// vehicles.
constexpr int kFireLaunchEventProjectileGone = 32;
constexpr int kFireLaunchEventObjectGone = 33;
// The AI's event for a vehicle its launcher enters at once.
// Projectiles living longer than this (bound + 1, seconds) are kept for the
// holder's end even without a world limit.
constexpr float kFireLaunchKeepLifetime = 10.0f;

bool fireLaunchIsGone(world::IObject* object)
{
    return !object || object->isObjectDestroyed();
}

// The longest life a projectile of the template may have, in seconds; a
// template that is no projectile template counts as very long.
float fireLaunchLifetimeBound(world::IObjectTemplate* objectTemplate)
{
    // castToClass() gives null for other kinds of template, which makes the plain static_cast
    // usable here.
    auto* projectile = objectTemplate ? static_cast<GenericProjectileTemplate*>(
                                            objectTemplate->castToClass(kClassIdGenericProjectileTemplate))
                                      : nullptr;
    if (!projectile)
        return 9999.0f;
    const math::RandomDistribution life = projectile->getTimeToLive();
    // A fixed life is its own bound, and a uniform one is bounded by its upper end b. Other
    // distributions give 0, so keepLaunchedObject() keeps those projectiles only under a world
    // limit.
    if (life.type == math::RandomDistribution::CRD_NONE)
        return life.a;
    if (life.type == math::RandomDistribution::CRD_UNIFORM)
        return life.b;
    return 0.0f;
}

// The indexes of the players in the launching vehicle's positions, the
// firing player left out; an empty first position gives -1.
std::vector<int> fireLaunchOccupants(world::IPlayerControlObject* rootControl, world::IPlayer* firing)
{
    std::vector<int> occupants;
    std::vector<world::IPlayerControlObject*> positions;
    for (world::IObject* position : rootControl->getPositionObjects())
        if (auto* control = position ? static_cast<world::IPlayerControlObject*>(
                                           position->queryInterface(world::kIdPlayerControlObject))
                                     : nullptr)
            positions.push_back(control);
    // The positions start with the object itself.
    if (positions.empty() || positions.front() != rootControl)
        positions.insert(positions.begin(), rootControl);
    // With an empty first position, player 4 in the second and the firing player in the third, the
    // result is -1, 4. Later empty positions add nothing, and a firing player in the first
    // position does not leave a -1 there.
    for (std::size_t i = 0; i < positions.size(); ++i) {
        world::IPlayer* occupant = positions[i]->getOccupingPlayer();
        if (occupant && occupant == firing)
            continue;
        if (occupant)
            occupants.push_back(occupant->getIndex());
        else if (i == 0)
            occupants.push_back(-1);
    }
    return occupants;
}

// Brings the three axis rows to unit length and leaves the translation alone. A scaled transform
// would otherwise stretch the start offset in fireStartPoint() and the speed in
// computeLaunchVelocity(), as both multiply these rows.
void fireLaunchNormaliseAxes(math::Mat4& transform)
{
    for (int row = 0; row < 3; ++row) {
        math::Vec3 axis = transform.getRow(row);
        axis.normalize();
        transform.setRow(row, axis);
    }
}

} // namespace

// The offset is measured along the transform's own axes. With unrotated axes, an origin of (10, 0,
// 0) and an offset of (0, 0, 2) give (10, 0, 2).
math::Vec3 fireStartPoint(const math::Mat4& transform, const math::Vec3& offset)
{
    const math::Vec3 origin = transform.getTranslation();
    math::Vec3 position = origin;
    position += transform.getRow(0) * offset.x;
    position += transform.getRow(1) * offset.y;
    position += transform.getRow(2) * offset.z;
    // An offset that leaves the finite numbers is not applied.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return origin;
    return position;
}

// --- effects ------------------------------------------------------------------------

void FireCompRuntime::init(const WeaponComponentInitArgs&)
{
    // Both lists are emptied first, so a repeated init() does not enter a child twice, and a
    // missing holder leaves them empty.
    m_zoomEffects.clear();
    m_fireEffects.clear();
    world::IObject* fireArm = getHolder();
    if (!fireArm)
        return;
    for (world::IObject* child = fireArm->getFirstChild(); child; child = child->getNextSibling()) {
        world::IObjectTemplate* t = child->getTemplate();
        // Only these two spellings count as zoom effects. Every other direct child, even one
        // without a template, lands in the fire list, so each child is in exactly one of them.
        const bool zoom = t && (t->getName().find("zoom") != std::string::npos ||
                                t->getName().find("Zoom") != std::string::npos);
        (zoom ? m_zoomEffects : m_fireEffects).emplace_back(child->getHandle());
    }
}

// Unlike startEffects(), this reaches every direct child and looks at neither the zoom state nor
// the suppress setting. ExplosivesFireCompRuntime uses it when a launch delay begins.
void FireCompRuntime::startChildEffects()
{
    world::IObject* fireArm = getHolder();
    if (!fireArm)
        return;
    GenericFireArm* arm = getFireArm();
    world::IPlayer* player = arm ? arm->getOwner(false) : nullptr;
    const int playerIndex = player ? player->getIndex() : -1;
    // The next sibling is read after the event, so a child must still be linked to the weapon when
    // its handler returns.
    for (world::IObject* child = fireArm->getFirstChild(); child; child = child->getNextSibling())
        child->handleEvent(kFireLaunchEventStart, playerIndex, 0);
}

void FireCompRuntime::startEffects()
{
    GenericFireArm* arm = getFireArm();
    world::IPlayer* player = arm ? arm->getOwner(false) : nullptr;
    const int playerIndex = player ? player->getIndex() : -1;
    // A dedicated server has no local player: only a weapon without a player
    // counts as the local player's here.
    const bool zoomed = !player && m_notZoomed == 0;
    // The value 2 silences the normal fire effects only; zoom effects still start.
    if (!zoomed && getTemplate()->getSurpressEffectOnFireStart() == 2)
        return;
    for (const world::ObjectHandlePtr& effect : zoomed ? m_zoomEffects : m_fireEffects)
        if (world::IObject* object = effect.get(); !fireLaunchIsGone(object))
            object->handleEvent(kFireLaunchEventStart, playerIndex, 0);
}

// --- fire transform -------------------------------------------------------------------

math::Mat4 FireCompRuntime::getFireTransform()
{
    // Begins with the weapon's own transform and may replace it with a camera's, so that shots
    // follow the view. The start offset is applied last, to whichever transform was chosen, and
    // the result is also stored in m_fireTransform.
    world::IObject* fireArm = getHolder();
    if (!fireArm)
        return m_fireTransform = math::Mat4::identity();
    math::Mat4 transform = fireArm->getAbsoluteTransformation();
    GenericFireArm* arm = getFireArm();
    world::IPlayer* player = arm ? arm->getOwner(false) : nullptr;
    world::IObject* controlled = player ? player->getVehicle() : nullptr;
    // When the controlled object shows a soldier, its child vehicle, if there is one, is tested in
    // its place. This decides whether the soldier branch below applies.
    if (controlled) {
        auto* control = static_cast<world::IPlayerControlObject*>(controlled->queryInterface(world::kIdPlayerControlObject));
        if (control && control->hasVisibleSoldier())
            if (world::IObject* child = control->getChildVehicle())
                controlled = child;
    }
    const bool soldier = controlled && controlled->getTemplate() &&
                         controlled->getTemplate()->getClassId() == world::kClassIdSoldierTemplate;
    if (soldier) {
        // The active camera of the object carrying the weapon comes first, then the player's own.
        // The player cannot be null here, since a controlled object was found through him. With no
        // camera at all, the weapon's transform stays.
        world::IPlayerControlObject* carrier = nullptr;
        world::findPlayerControlAncestor(fireArm, &carrier);
        world::IObject* camera = carrier ? carrier->getActiveCamera() : nullptr;
        if (!camera)
            camera = player->getCamera();
        if (camera)
            transform = camera->getAbsoluteTransformation();
    } else if (getTemplate()->getFireInCameraDof() && !getTemplate()->getFireInCameraDofLocked() && player) {
        // Weapons not fired by a soldier use the player's camera only if their template asks for
        // it and does not lock it.
        if (world::IObject* camera = player->getCamera())
            transform = camera->getAbsoluteTransformation();
    }
    // Must come before the offset is applied, because the offset is scaled by these axes.
    fireLaunchNormaliseAxes(transform);
    const math::Vec3 offset = getTemplate()->getProjectileStartPosition();
    transform.setTranslation(fireStartPoint(transform, offset));
    m_fireTransform = transform;
    return transform;
}

math::Vec3 FireCompRuntime::computeLaunchVelocity(const math::Mat4& fireTransform)
{
    GenericFireArm* arm = getFireArm();
    const float speed = arm ? arm->getVelocity() : 0.0f;
    // The third row is the firing direction. The velocity of the root object is added, so a shot
    // at 1000 from a vehicle moving at 50 the same way leaves at 1050.
    math::Vec3 velocity = fireTransform.getRow(2) * (std::isfinite(speed) ? speed : 0.0f);
    if (world::IObject* root = getHolder() ? world::getRoot(getHolder()) : nullptr)
        if (physics::IPhysicsNode* node = physics::getPhysicsNode(root))
            velocity += node->getVelocity();
    // In double: a huge setting must not overflow the length.
    const double x = velocity.x, y = velocity.y, z = velocity.z;
    const double length = std::sqrt(x * x + y * y + z * z);
    // The weapon's speed was checked above but the root's velocity was not, so the sum can still
    // be non-finite.
    if (!std::isfinite(length))
        return math::Vec3();
    // Scales all three parts alike, which keeps the direction: a length of 2000 gives a factor of
    // 0.75 and ends at 1500.
    if (length > kFireLaunchMaxSpeed) {
        const double scale = kFireLaunchMaxSpeed / length;
        velocity = math::Vec3(static_cast<float>(x * scale), static_cast<float>(y * scale), static_cast<float>(z * scale));
    }
    return velocity;
}

// --- launching --------------------------------------------------------------------------

bool FireCompRuntime::launchProjectile()
{
    const float stillTime = getTemplate()->getNoMovementAfterFireTime();
    if (stillTime != 0.0f)
        if (GenericFireArm* arm = getFireArm())
            if (world::IPlayer* player = arm->getOwner(false))
                player->setNoMovementTime(stillTime);
    // Transform and velocity are worked out once, so all projectiles of a batch start at the same
    // point with the same velocity.
    const math::Mat4 transform = getFireTransform();
    m_launchVelocity = computeLaunchVelocity(transform);
    m_remainingBatch = 0;
    const int batch = getTemplate()->getBatchSizeForShot();
    GenericFireArm* arm = getFireArm();
    bool launched = false;
    // The template is asked for anew on each pass, and a pass without one is skipped. A batch size
    // of zero or less creates nothing and makes the method return false.
    for (int i = 0; i < batch; ++i) {
        world::IObjectTemplate* projectileTemplate = arm ? arm->getProjectileTemplate() : nullptr;
        if (!projectileTemplate)
            continue;
        if (createAndLaunchOne(projectileTemplate, transform, m_launchVelocity))
            launched = true;
    }
    // Effects start even when no object could be created.
    startEffects();
    if (!launched)
        return false;
    // One successful launch is enough: a batch of 8 leaves 7 here, even if some of the eight
    // failed. After a complete failure the value stays at the 0 set above.
    m_remainingBatch = batch > 0 ? batch - 1 : 0;
    return true;
}

world::IObject* FireCompRuntime::createProjectileObject(world::IObjectTemplate* projectileTemplate,
                                                        const math::Mat4& fireTransform)
{
    IGameServer* server = findGameServer();
    // A template with networkable info is created through the game server when there is one.
    // Anything else is made directly by the object manager. With neither available the result is
    // null, which callers must check.
    if (!projectileTemplate->getNetworkableInfo().empty() && server) {
        ObjectCreationRecord record;
        record.objectTemplate = projectileTemplate;
        record.position = fireTransform.getTranslation();
        fireTransform.getRotation(record.rotation);
        return server->createObject(record);
    }
    if (world::g_objectManager)
        return world::g_objectManager->createObject(projectileTemplate, 0, &fireTransform);
    return nullptr;
}

// Creates one object, then treats it as a projectile or as a vehicle. Null comes back only when
// nothing was created. The companion countdown is shared by all launches of this weapon, so it
// runs on across batches and shots.
world::IObject* FireCompRuntime::createAndLaunchOne(world::IObjectTemplate* projectileTemplate,
                                                     const math::Mat4& fireTransform, const math::Vec3& velocity)
{
    world::IObject* object = createProjectileObject(projectileTemplate, fireTransform);
    if (!object)
        return nullptr;
    GenericFireArm* arm = getFireArm();
    // Tests the weapon's own speed, not the final velocity with the vehicle's motion added.
    // Exactly 150 leaves the flags alone.
    if (arm && arm->getVelocity() > kFireLaunchFastSpeed)
        object->updateFlags(world::OFIsVisible, 0x402);
    // This method only appends. A fire component that reads the list per shot, as
    // ExplosivesFireCompRuntime does to collect its charges, has to clear it before launching.
    m_shotObjects.push_back(object);

    world::IObject* fireArm = getHolder();
    world::IPlayerControlObject* carrier = nullptr;
    world::IObject* carrierObject = fireArm ? world::findPlayerControlAncestor(fireArm, &carrier) : nullptr;
    world::IPlayer* player = arm ? arm->getOwner(false) : nullptr;
    if (IProjectile* projectile = asProjectile(object)) {
        launchOwnedProjectile(projectile, object, carrier, carrierObject, player, velocity);
        world::IObject* root = fireArm ? world::getRoot(fireArm) : nullptr;
        auto* rootControl = root ? static_cast<world::IPlayerControlObject*>(
                                       root->queryInterface(world::kIdPlayerControlObject))
                                 : nullptr;
        // Done after the launch, and only if the weapon's root object is itself a player control
        // object.
        if (rootControl)
            projectile->setOccupants(fireLaunchOccupants(rootControl, player));
        auto* siloTemplate = root && root->getTemplate()
                                 ? static_cast<PlayerControlObjectTemplate*>(
                                       root->getTemplate()->castToClass(kClassIdPlayerControlObjectTemplate))
                                 : nullptr;
        // A missile from a silo also goes on the destroy list, apart from the list that
        // keepLaunchedObject() maintains. Only the server announces the launch, and an object
        // without a networkable is reported with id 0.
        if (siloTemplate && rootControl && siloTemplate->getIsMissileSilo()) {
            m_destroyList.emplace_back(object->getHandle());
            if (projectileRules().isServer())
                if (IGameServerServices* services = getGameServerServices()) {
                    NetworkableBase* missile = networkableOf(object);
                    NetworkableBase* silo = networkableOf(root);
                    auto* event = new MissileSiloFireEvent(missile ? missile->id : 0, silo ? silo->id : 0);
                    services->sendEventToAll(event);
                    // Gives up the reference held here since the event was created.
                    event->release();
                }
        }
        m_lastProjectileId = static_cast<int>(object->getObjectId());
        // The countdown moves only for projectiles that want companions, since the first test
        // stops the second. With an interval of 3, after one companion the count runs 2, 1, 0 and
        // the third such launch brings the next.
        if (projectile->wantsCompanions() && --m_companionCountdown <= 0) {
            launchCompanion(projectile, projectileTemplate, fireTransform, carrier, carrierObject, player, velocity);
            m_companionCountdown = projectile->getCompanionInterval();
        }
    } else if (object->queryInterface(world::kIdPlayerControlObject)) {
        launchVehicle(object);
    }
    // Comes after the launch, so an object beyond the world limit pushes out the oldest one only
    // once the new one is set up.
    keepLaunchedObject(object);
    // Applies to launched vehicles only; a projectile that is also a player control object is left
    // out.
    if (object->queryInterface(world::kIdPlayerControlObject) && !asProjectile(object))
        if (auto* control =
                static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject)))
            control->startNoSoldierCollision();
    return object;
}

// The order of calls matters to the projectile. Its launcher and launcher value are in place
// before launch(), and its owner, the object it must not hit and its velocity are in place before
// onLaunched(), so each hook can rely on what was set ahead of it. An object without a physics
// node is launched without a velocity.
void FireCompRuntime::launchOwnedProjectile(IProjectile* projectile, world::IObject* object,
                                            world::IPlayerControlObject* carrier, world::IObject* carrierObject,
                                            world::IPlayer* player, const math::Vec3& velocity)
{
    world::IObject* fireArm = getHolder();
    // The projectile's team is its player's when it has one, else its
    // carrier's; the launcher value carries it.
    projectile->setLauncherValue(player ? player->getTeam() : carrier ? carrier->getTeam() : 0);
    projectile->setLauncher(fireArm);
    projectile->launch();
    projectile->setOwningPlayer(player);
    projectile->setNoCollisionObject(carrierObject);
    if (physics::IPhysicsNode* node = physics::getPhysicsNode(object)) {
        node->wakeUp();
        node->setVelocity(velocity);
    }
    projectile->onLaunched();
}

// Launches a second projectile from the same transform at the same velocity and ties it to the
// leader. It bypasses createAndLaunchOne(), so it enters neither the shot list nor the list of
// kept objects, does not count towards the world limit and cannot call for companions of its own.
void FireCompRuntime::launchCompanion(IProjectile* leader, world::IObjectTemplate* projectileTemplate,
                                      const math::Mat4& fireTransform, world::IPlayerControlObject* carrier,
                                      world::IObject* carrierObject, world::IPlayer* player,
                                      const math::Vec3& velocity)
{
    world::IObject* object = createProjectileObject(projectileTemplate, fireTransform);
    IProjectile* companion = asProjectile(object);
    if (!companion)
        return;
    // Set before the launch, so the projectile already knows its role when launch() and
    // onLaunched() run.
    companion->setIsCompanion(true);
    launchOwnedProjectile(companion, object, carrier, carrierObject, player, velocity);
    leader->attachCompanion(object);
}

// The collision exemption is set up wherever this runs; the team, the AI notice and the player's
// entry follow only on the server. An object without a control interface, or whose template lacks
// one, is left untouched.
void FireCompRuntime::launchVehicle(world::IObject* vehicle)
{
    auto* control = static_cast<world::IPlayerControlObject*>(vehicle->queryInterface(world::kIdPlayerControlObject));
    world::IObjectTemplate* vehicleTemplate = vehicle->getTemplate();
    auto* pcoTemplate = vehicleTemplate ? static_cast<world::IPlayerControlObjectTemplate*>(
                                              vehicleTemplate->queryInterface(world::kIdPlayerControlObjectTemplate))
                                        : nullptr;
    if (!control || !pcoTemplate)
        return;
    world::IObject* fireArm = getHolder();
    world::IObject* root = fireArm ? world::getRoot(fireArm) : nullptr;
    auto* rootControl =
        root ? static_cast<world::IPlayerControlObject*>(root->queryInterface(world::kIdPlayerControlObject)) : nullptr;
    // Null off the server, so this pointer also serves as the server test for the rest of the
    // method.
    IGameServerServices* services = projectileRules().isServer() ? getGameServerServices() : nullptr;
    if (pcoTemplate->getNoInitialCollisionWithLauncher() && rootControl && rootControl->isOccupied(false))
        if (world::IPlayer* occupant = rootControl->getOccupingPlayer()) {
            physics::IResponsePhysics* response = physics::getResponse(vehicle);
            // The class id is checked first because the cast to ResponsePhysics is unchecked.
            if (response && response->getClassId() == physics::kClassIdResponsePhysics) {
                static_cast<physics::ResponsePhysics*>(response)->setNoCollisionObject(root);
                if (services) {
                    NetworkableBase* networkable = networkableOf(vehicle);
                    // Tells the clients about the exemption. The last argument is true when the
                    // occupant's current vehicle is his default one.
                    auto* event = new MissileInitEvent(networkable ? networkable->id : 0, occupant->getIndex(), 0,
                                                       occupant->getVehicle() == occupant->getDefaultVehicle());
                    services->sendEventToAll(event);
                    event->release();
                }
            }
        }
    if (!services)
        return;
    GenericFireArm* arm = getFireArm();
    world::IPlayer* player = arm ? arm->getOwner(false) : nullptr;
    if (!player)
        return;
    // A squad leader's vehicle with an automatic controller remembers him.
    const bool autoControlled = !pcoTemplate->getAutoControllerTemplateName().empty();
    if (player->isSquadLeader() && autoControlled && arm &&
        arm->getFireArmTemplate()->getMinimumSquadSizeForSelection() > 0)
        control->setAuxiliaryInt(player->getIndex());
    // The AI library's auto-controller manager, which takes the vehicle and
    // the player, is not part of this server: only the team is handed over.
    if (pcoTemplate->getTeamOnSpawn()) {
        // This branch sets only the default team and announces it to all. The automatic-controller
        // branch sets the current team as well but sends no event, and it is reached only when the
        // template does not ask for a team on spawn.
        control->setDefaultTeam(player->getTeam());
        NetworkableBase* networkable = networkableOf(vehicle);
        auto* event = new ChangePcoTeamEvent(networkable ? networkable->id : 0, player->getTeam());
        services->sendEventToAll(event);
        event->release();
    } else if (autoControlled) {
        control->setTeam(player->getTeam());
        control->setDefaultTeam(player->getTeam());
    }
    // Everything below concerns vehicles the firing player is put into at once; the others are
    // finished here.
    if (!pcoTemplate->getEnterOnSpawn())
        return;
    if (ai::IAIObject* launched = aiObjectOf(vehicle))
        postAIEvent(ai::AIEProjectileLaunched, launched);
    QV_LOG << "-------LaunchProjectile, Enter on spawn------";
    QV_LOG << "Player: " << player->getName() << " PlayerId: " << player->getIndex();
    QV_LOG << "Projectile: " << (vehicleTemplate ? vehicleTemplate->getName() : std::string());
    QV_LOG << "---------------------------------------------";
    // Entering comes last, so the vehicle already has its team when the player is moved into it.
    if (IGameServer* server = findGameServer())
        server->setPlayerControlObject(player, vehicle, false, false);
}

// Keeps the handles used for the world limit and for the notices in notifyLaunchedObjects(). The
// list is ordered by launch, oldest first, and that order decides which object has to go.
void FireCompRuntime::keepLaunchedObject(world::IObject* object)
{
    // Handles of objects that are gone never pile up.
    std::erase_if(m_launchedObjects, [](const world::ObjectHandlePtr& h) { return fireLaunchIsGone(h.get()); });
    const int limit = getTemplate()->getMaxProjectilesInWorld();
    if (limit > 0) {
        // Makes room before the new object is added: with a limit of 3 and three live objects, the
        // oldest is destroyed, two stay and the new one makes three. Objects already gone were
        // removed above and do not count.
        while (!m_launchedObjects.empty() && static_cast<int>(m_launchedObjects.size()) >= limit) {
            world::IObject* oldest = m_launchedObjects.front().get();
            // Taken off the list before it is destroyed, so each pass shortens the list and the
            // loop ends.
            m_launchedObjects.erase(m_launchedObjects.begin());
            // If the object being added is already listed, its old entry is dropped without
            // destroying it.
            if (oldest == object)
                continue;
            if (IGameServer* server = findGameServer())
                server->destroyObject(oldest);
            else
                projectileRules().destroyObject(oldest);
        }
    }
    GenericFireArm* arm = getFireArm();
    world::IObjectTemplate* projectileTemplate = arm ? arm->getProjectileTemplate() : nullptr;
    // Without a limit, a life bound of 9 s gives 10 and is not kept, while 9.5 s gives 10.5 and
    // is. Vehicles and a missing template count as 9999 s and are kept.
    if (limit > 0 || fireLaunchLifetimeBound(projectileTemplate) + 1.0f > kFireLaunchKeepLifetime)
        m_launchedObjects.emplace_back(object->getHandle());
}

// Tells the live launched objects that their weapon is going away. ExplosivesFireCompRuntime
// overrides this and notifies its own charge list instead.
void FireCompRuntime::notifyLaunchedObjects()
{
    GenericFireArm* arm = getFireArm();
    // Passed on as the event's first argument, so the receiver gets the template's setting;
    // without a firearm it is 0.
    const int keep = arm ? static_cast<int>(arm->getFireArmTemplate()->getKeepProjectiles()) : 0;
    // A receiver may destroy itself or others: the list is taken first.
    std::vector<world::ObjectHandlePtr> launched;
    // The swap leaves the member empty, so a second call notifies nobody, and changes made to the
    // member by a receiver do not disturb the loop.
    launched.swap(m_launchedObjects);
    for (const world::ObjectHandlePtr& handle : launched) {
        world::IObject* object = handle.get();
        // Checked just before each event, because an earlier receiver may have destroyed this one.
        if (fireLaunchIsGone(object))
            continue;
        object->handleEvent(asProjectile(object) ? kFireLaunchEventProjectileGone : kFireLaunchEventObjectGone, keep,
                            0);
    }
}

} // namespace game
