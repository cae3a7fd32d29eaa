/*
 * Runs a vehicle and its nested positions, which are objects of the same class in one tree. The
 * root numbers the positions, shares out the cameras, keeps the position list, registers with the
 * rules and holds the spawn group; each object gathers its own input parts, firearms and seat.
 * Camera and weapon calls may pass on to the seated soldier, depending on whether the position has
 * cameras. Going into the object cache and being destroyed both run resetPosition, and restoring
 * puts back the registration and weapons that it dropped. Values read from the template fall back
 * to a default when there is none.
 */
#include "Game/Objects/Game/PlayerControlObject.h"

#include "Animation/BoneAnimation/AnimationSystem.h"
#include "Animation/BoneAnimation/AnimationSystemInstance.h"
#include "Core/DebugMessage.h"
#include "Core/EventManager.h"
#include "Core/SimulationClock.h"
#include "Game/Common/ISpawnManager.h"
#include "Game/Objects/Game/AutoControllerLink.h"
#include "Game/Objects/Base/Camera.h"
#include "Game/Objects/Game/ObjectTreeFunctions.h"
#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Game/SoldierRules.h"
#include "Game/Objects/Game/SupplyTargets.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ICamera.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace game {

namespace {

// The engine's display channel and its event for a changed vehicle state.
constexpr int kPcoDisplayChannel = 2;
constexpr int kPcoDisplayEventChanged = 31;
// Rest check steps of the tree's physics nodes.
constexpr int kPcoRestCheckSteps = 90;
// The networkable class of a vehicle position.
constexpr int kPcoPositionNetworkableClass = 39007;


// Breadth-first walk of a tree, the root first.
template <class F>
void pcoWalkBreadthFirst(world::IObject* root, F&& visit)
{
    // With root R, children A and B, and A's child C, the visits run R, A, B, C. Children are read
    // after the visit, so a visitor must leave the visited object alive.
    std::deque<world::IObject*> pending{root};
    while (!pending.empty()) {
        world::IObject* o = pending.front();
        pending.pop_front();
        visit(o);
        for (world::IObject* c = o->getFirstChild(); c; c = c->getNextSibling())
            pending.push_back(c);
    }
}

// Decides for collectInputParts which objects become input parts; objects of other classes are
// walked through or, if they are positions, left alone.
bool pcoIsInputPartClass(int templateClass)
{
    switch (templateClass) {
    case PCPCamera:
    case PCPWing:
    case PCPEngine:
    case PCPForceObject:
    case PCPFloatingBundle:
    case PCPRotationalBundle:
    case PCPMechLegs:
        return true;
    default:
        return false;
    }
}

// Lets getWeapons return a reference even for a group that does not exist; the static list
// outlives the call.
const std::vector<world::IObject*>& pcoNoWeapons()
{
    static const std::vector<world::IObject*> none;
    return none;
}

} // namespace

core::DebugMessage reportVehicleCheck(const char* expression)
{
    // The message is returned rather than finished here, so the caller can append its own details
    // through stream().
    return core::DebugMessage(core::DLLog, "Game/Objects/Game/PlayerControlObject", 0, expression);
}

PlayerControlObject* asPlayerControlObject(world::IObject* object)
{
    // Other classes answer this interface too, so the query alone does not prove the type; the
    // dynamic_cast turns those into null.
    auto* control = object ? static_cast<world::IPlayerControlObject*>(
                                 object->queryInterface(world::kIdPlayerControlObject))
                           : nullptr;
    return control ? dynamic_cast<PlayerControlObject*>(control) : nullptr;
}

world::IArmorComponent* armorOfObject(world::IObject* object)
{
    return object ? static_cast<world::IArmorComponent*>(object->getExtension(world::kExtArmor, world::kExtArmor))
                  : nullptr;
}

bool vehicleRulesSayServer()
{
    ISoldierRules* rules = getSoldierRules();
    // With no rules object the answer is yes, so the server's branches run then as well.
    return !rules || rules->isServer();
}

PlayerControlObject::PlayerControlObject(PlayerControlObjectTemplate* t) : Bundle(t), m_pcoTemplate(t)
{
    // An id of -1 means not numbered yet; assignPositionIds fills it in when the root initialises.
    m_pcoId = t ? t->getPcoId() : -1;
    if (t)
        m_exitPosition = t->m_altSoldierExitPosition;
}

PlayerControlObject::~PlayerControlObject()
{
    // The link is forgotten first so that it does not outlive the object, then the reference held
    // on the player is given back.
    forgetAutoControllerLink(this);
    if (m_player)
        m_player->release();
}

void* PlayerControlObject::queryInterface(int interfaceId)
{
    if (interfaceId == world::kIdPlayerControlObject)
        return static_cast<world::IPlayerControlObject*>(this);
    return Bundle::queryInterface(interfaceId);
}

world::IArmorComponent* PlayerControlObject::armor()
{
    return armorOfObject(this);
}

// --- initialisation ---------------------------------------------------------------

void PlayerControlObject::initialize()
{
    Bundle::initialize();
    // Only the root does the work that spans the tree. The ids must come first, because cameras
    // are matched by position id and the position map is keyed by it.
    if (!getParent()) {
        assignPositionIds();
        collectCameras();
        collectPositions();
        m_spawnPoints.clear();
        // Spawn points are kept as handles, which takeSpawnGroup resolves again at each use, so a
        // point that has gone is skipped.
        pcoWalkBreadthFirst(this, [&](world::IObject* o) {
            if (o->queryInterface(kIdSpawnPoint))
                m_spawnPoints.emplace_back(o->getHandle());
        });
        takeSpawnGroup();
    }
    collectInputParts();
    // Each position takes the firearms of its own parts; a nested position
    // gathers its own when it initialises.
    addPositionWeapons(this);
    findSeatObject();
    // The instance is made once; an object that already has one keeps it.
    if (m_pcoTemplate && !m_seatAnimation && m_pcoTemplate->getSeatAnimationSystemHandle())
        m_seatAnimation.reset(m_pcoTemplate->getSeatAnimationSystemHandle()->createInstance());
    if (!getParent()) {
        registerWithRules();
        // On the server the AI takes over the positions that name an
        // auto-controller template.
        if (vehicleRulesSayServer())
            handToAIAutoControllers(this);
    }
    // Every object of this class runs this over its own subtree, so nodes under a nested position
    // are set more than once, to the same value.
    pcoWalkBreadthFirst(this, [](world::IObject* o) {
        if (physics::IPhysicsNode* node = physics::getPhysicsNode(o))
            node->setSleepCounterMax(kPcoRestCheckSteps);
    });
}

void PlayerControlObject::onInitialize()
{
    // The root leaves this to Bundle. A nested position makes its own networkable instead, and
    // only if its template names networkable info.
    if (!getParent()) {
        Bundle::onInitialize();
        return;
    }
    if (m_pcoTemplate && !m_pcoTemplate->getNetworkableInfo().empty())
        world::ObjectUtils::createNetworkable(this, kPcoPositionNetworkableClass);
}

void PlayerControlObject::assignPositionIds()
{
    std::vector<PlayerControlObject*> positions;
    pcoWalkBreadthFirst(this, [&](world::IObject* o) {
        if (PlayerControlObject* p = asPlayerControlObject(o))
            positions.push_back(p);
    });
    // Fixed ids are gathered before any are handed out, so a fixed id further down the tree cannot
    // be taken. Ids 0, -1, 2, -1 in walk order become 0, 1, 2, 3.
    std::vector<int> used;
    for (PlayerControlObject* p : positions)
        if (p->m_pcoId != -1)
            used.push_back(p->m_pcoId);
    int next = 0;
    for (PlayerControlObject* p : positions) {
        if (p->m_pcoId != -1)
            continue;
        // The search goes on from the last number given out, since the numbers below it are
        // already in use.
        while (std::find(used.begin(), used.end(), next) != used.end())
            ++next;
        p->setPcoId(next);
        used.push_back(next);
    }
}

void PlayerControlObject::collectCameras()
{
    std::vector<PlayerControlObject*> positions;
    std::vector<world::IObject*> cameras;
    pcoWalkBreadthFirst(this, [&](world::IObject* o) {
        if (PlayerControlObject* p = asPlayerControlObject(o))
            positions.push_back(p);
        if (o->queryInterface(world::kIdCamera))
            cameras.push_back(o);
    });
    // Cameras are matched after the whole walk, because a camera may be visited before the
    // position it belongs to. A camera whose id fits no position is left out.
    for (PlayerControlObject* p : positions) {
        for (world::IObject* c : cameras) {
            auto* camera = static_cast<world::ICamera*>(c->queryInterface(world::kIdCamera));
            if (camera->getPcoId() == p->m_pcoId)
                p->addCamera(c);
        }
    }
    // Each position with cameras starts on the first one in its map; a position without any keeps
    // no active camera.
    for (PlayerControlObject* p : positions)
        if (!p->m_cameras.empty())
            p->setActiveCamera(p->m_cameras.begin()->first);
}

void PlayerControlObject::collectPositions()
{
    m_positions.clear();
    m_positionObjects.clear();
    pcoWalkBreadthFirst(this, [&](world::IObject* o) {
        if (PlayerControlObject* p = asPlayerControlObject(o)) {
            // The map finds a position by id and the list keeps walk order. If two positions
            // shared an id, the map would hold the later one and the list both.
            m_positions[p->m_pcoId] = o;
            m_positionObjects.push_back(o);
        }
    });
}

void PlayerControlObject::collectInputParts()
{
    m_inputParts.clear();
    m_inputPartKeys.clear();
    std::deque<world::IObject*> pending;
    // The walk starts at the children, since this object answers the control interface itself and
    // is not its own part.
    for (world::IObject* c = getFirstChild(); c; c = c->getNextSibling())
        pending.push_back(c);
    while (!pending.empty()) {
        world::IObject* o = pending.front();
        pending.pop_front();
        bool walk = true;
        // The class is tested before the control interface, so a rotational bundle, which may
        // answer that interface, still counts as a part and not as a position.
        if (pcoIsInputPartClass(world::templateClassOf(o))) {
            world::IArmorComponent* a = armorOfObject(o);
            // A part whose armor reports a damage state other than 0 is left out together with
            // everything below it. A part without armor counts as intact.
            walk = !a || a->getDamageState() == 0;
            if (walk) {
                m_inputParts.push_back(o);
                m_inputPartKeys.push_back(o->getIntAttribute());
            }
        } else if (o->queryInterface(world::kIdPlayerControlObject)) {
            // A position's parts belong to that position.
            walk = false;
        }
        if (walk)
            for (world::IObject* c = o->getFirstChild(); c; c = c->getNextSibling())
                pending.push_back(c);
    }
}

void PlayerControlObject::findSeatObject()
{
    // Cleared first, so every early return and a search without a match leave no seat rather than
    // an old one.
    m_seatObject = world::ObjectHandlePtr();
    if (!m_pcoTemplate || m_pcoTemplate->m_seatName.empty() || !world::g_objectTemplateManager)
        return;
    world::IObjectTemplate* seat = world::g_objectTemplateManager->findTemplate(m_pcoTemplate->m_seatName);
    if (!seat)
        return;
    // Depth-first, children before siblings.
    std::vector<world::IObject*> pending;
    for (world::IObject* c = getFirstChild(); c; c = c->getNextSibling())
        pending.push_back(c);
    // The stack is popped from the back, so siblings go in reversed. With children A and B, and A1
    // under A, the order is A, A1, B.
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        world::IObject* o = pending.back();
        pending.pop_back();
        // Templates are compared by pointer, so the name is looked up once; the first match in
        // tree order wins.
        if (o->getTemplate() == seat) {
            m_seatObject = world::ObjectHandlePtr(o->getHandle());
            return;
        }
        std::vector<world::IObject*> children;
        for (world::IObject* c = o->getFirstChild(); c; c = c->getNextSibling())
            children.push_back(c);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

void PlayerControlObject::registerWithRules()
{
    if (ISoldierRules* rules = getSoldierRules())
        rules->addPlayerControlObject(this);
}

void PlayerControlObject::unregisterFromRules()
{
    if (ISoldierRules* rules = getSoldierRules())
        rules->removePlayerControlObject(this);
}

// --- object cache and lifecycle ------------------------------------------------------

void PlayerControlObject::clearWeapons()
{
    // Unlike resetPosition, which only empties the lists, this also takes the owner from each
    // firearm and deselects it. Weapons that are not firearms are just dropped.
    for (world::IObject* w : m_allWeapons)
        if (IFireArm* f = asFireArm(w)) {
            f->setOwner(nullptr);
            f->deselect();
        }
    m_allWeapons.clear();
    for (int g = 0; g < kWeaponGroups; ++g) {
        m_weaponGroups[g].clear();
        m_activeWeapons[g] = nullptr;
    }
}

void PlayerControlObject::setActiveDefense(int material, float radius)
{
    // A radius that is zero, negative, infinite or not a number switches the defense off and is
    // stored as 0.
    m_activeDefenseOn = std::isfinite(radius) && radius > 0.0f;
    m_activeDefenseMaterial = material;
    m_activeDefenseRadius = m_activeDefenseOn ? radius : 0.0f;
}

bool PlayerControlObject::getActiveDefense(int& material, float& radius) const
{
    // When the defense is off, both output arguments are left as the caller set them.
    if (!m_activeDefenseOn)
        return false;
    material = m_activeDefenseMaterial;
    radius = m_activeDefenseRadius;
    return true;
}

void PlayerControlObject::resetPosition()
{
    clearActiveDefense();
    // Only a root was registered, so only a root is taken off. restoreFromObjectCache registers it
    // again.
    if (!getParent())
        unregisterFromRules();
    m_allWeapons.clear();
    for (int g = 0; g < kWeaponGroups; ++g) {
        m_weaponGroups[g].clear();
        m_activeWeapons[g] = nullptr;
    }
    // A nested position with id 0 also makes the control object found above it exit, so that one
    // does not stay entered while this part is reset.
    if (m_pcoId == 0 && getParent()) {
        world::IPlayerControlObject* above = nullptr;
        world::findPlayerControlAncestor(getParent(), &above);
        if (above)
            above->exit();
    }
    if (m_seatAnimation)
        m_seatAnimation->reset();
    m_timeToLive = -1.0f;
    // The value -1 is what setTimeToLive tests, so the next use of the object can start its
    // abandoned check again.
    m_timeToLiveReset = -1.0f;
    m_spawnerId = -1;
    m_spawnerAttached = false;
    m_enteredFlag = false;
    m_ducking = false;
    // Arms scheduleSettle again for the next use of the object.
    m_settlePending = true;
    // The full value, the top of the range setControlValue allows.
    m_ammoStatus = 15;
    m_keepAwakeTimer = -1.0f;
    m_spawnTime = -1.0f;
    m_randomDriveDeadline = 0;
    m_isOccupied = false;
    m_team = 0;
    m_defaultTeam = 0;
    m_randomDrive = false;
    m_inputFrozen = false;
    m_auxiliaryInt = -1;
    m_collisionRestoreTick = 0xFFFFFFFFu;
    m_collisionFlagWasSet = false;
    m_childVehicle = world::ObjectHandlePtr();
}

void PlayerControlObject::disableCachedObject()
{
    const std::string name = m_pcoTemplate ? m_pcoTemplate->getName() : std::string();
    // An object still in use is only reported; the reset below goes ahead regardless. Both checks
    // must come before it, because it clears the occupied flag.
    if (m_isOccupied)
        reportVehicleCheck("!m_isOccupied").stream() << "disableCachedObject():" << name << " still occuppied";
    if (m_player)
        reportVehicleCheck("!m_player.extractPtr()").stream()
            << "disableCachedObject():" << name << " player still set, playerId: " << m_player->getIndex();
    resetPosition();
    // The automatic controllers are told when they exist; no module offers
    // them yet.
    releaseSpawnGroup();
    Bundle::disableCachedObject();
}

void PlayerControlObject::restoreFromObjectCache()
{
    // disableCachedObject gave the spawn group back, so a new one is asked for here; its number
    // may differ from the earlier one.
    takeSpawnGroup();
    if (!getParent())
        registerWithRules();
    Bundle::restoreFromObjectCache();
    // The reset cleared the weapons; the parts kept their firearms, restored
    // with the tree above.
    addPositionWeapons(this);
    // Sprint energy is not part of resetPosition, so it is filled up here.
    m_sprint.setEnergy(1.0f);
}

void PlayerControlObject::destroy(bool calledDirectly)
{
    // A second call would repeat the reset and the exit it can cause, so it ends here.
    if (isObjectDestroyed())
        return;
    forgetAutoControllerLink(this);
    resetPosition();
    releaseSpawnGroup();
    Bundle::destroy(calledDirectly);
}

void PlayerControlObject::takeSpawnGroup()
{
    // Only the root collects spawn points, so nested positions stop here, and so does a vehicle
    // without any.
    if (m_spawnPoints.empty())
        return;
    ISpawnManager* spawns = g_spawnManager;
    // Groups are taken on the server only and one at a time; a negative id means none is held. If
    // allocation fails the id stays negative and the next call tries again.
    if (spawns && vehicleRulesSayServer() && m_spawnGroupId < 0) {
        m_spawnGroupId = spawns->allocateFreeGroup();
        if (m_spawnGroupId >= 0) {
            spawns->setGroupEnabled(m_spawnGroupId, true);
            for (const world::ObjectHandlePtr& handle : m_spawnPoints)
                if (world::IObject* point = handle.get())
                    spawns->addSpawnPointToGroup(m_spawnGroupId, point);
        }
    }
    // Runs whether or not a group was obtained, so the stored team is applied on clients too.
    setTeam(m_team);
}

void PlayerControlObject::releaseSpawnGroup()
{
    if (m_spawnGroupId < 0)
        return;
    if (ISpawnManager* spawns = g_spawnManager)
        spawns->releaseGroup(m_spawnGroupId);
    // The id is forgotten even without a spawn manager, which lets takeSpawnGroup allocate afresh.
    m_spawnGroupId = -1;
}

// --- the interface --------------------------------------------------------------------

bool PlayerControlObject::isOccupied(bool includePositions)
{
    if (m_isOccupied || !includePositions)
        return m_isOccupied;
    // Each position is asked about itself only, with false, so the calls do not go round the tree
    // again.
    for (const auto& entry : m_positions) {
        auto* p = static_cast<world::IPlayerControlObject*>(entry.second->queryInterface(world::kIdPlayerControlObject));
        if (p && p->isOccupied(false))
            return true;
    }
    return false;
}

int PlayerControlObject::getTeam()
{
    // The server trusts its stored team. Elsewhere the first occupant found in the root's position
    // map decides: with default team 2 and a driver of team 1 the answer is 1. An empty vehicle
    // gives the default team.
    if (vehicleRulesSayServer())
        return m_team;
    world::IObject* root = world::getRoot(this);
    if (PlayerControlObject* r = asPlayerControlObject(root)) {
        for (const auto& entry : r->m_positions) {
            auto* p = static_cast<world::IPlayerControlObject*>(entry.second->queryInterface(world::kIdPlayerControlObject));
            if (world::IPlayer* occupant = p ? p->getOccupingPlayer() : nullptr)
                return occupant->getTeam();
        }
    }
    return m_defaultTeam;
}

void PlayerControlObject::setDefaultTeam(int team)
{
    m_defaultTeam = team;
    setTeam(team);
}

math::Vec3 PlayerControlObject::getFollowViewOffset()
{
    return m_pcoTemplate ? m_pcoTemplate->getTemplateOffsetA() : math::Vec3();
}

float PlayerControlObject::getFollowViewScale()
{
    return m_pcoTemplate ? m_pcoTemplate->getTemplateScale() : 1.0f;
}

int PlayerControlObject::getInsideViewLod()
{
    return m_pcoTemplate ? static_cast<int>(m_pcoTemplate->m_cockpitLod) : 0;
}

int PlayerControlObject::getInsideViewSubGeometry()
{
    return m_pcoTemplate ? static_cast<int>(m_pcoTemplate->m_cockpitSubGeom) : 0;
}

world::IObject* PlayerControlObject::getOccupyingSoldier()
{
    // The handle may hold something other than a soldier, or an object that has gone; both give
    // null.
    world::IObject* seated = m_childVehicle.get();
    return seated && world::templateClassOf(seated) == PCPSoldier ? seated : nullptr;
}

Soldier* PlayerControlObject::seatedSoldier()
{
    return dynamic_cast<Soldier*>(getOccupyingSoldier());
}

void PlayerControlObject::setControlValue(int value)
{
    // Values are clamped to 0 to 15: -3 is stored as 0 and 20 as 15.
    m_ammoStatus = value < 0 ? 0 : (value > 15 ? 15 : value);
}

void PlayerControlObject::setPcoId(int id)
{
    // An id is given once. One set by the template, or by an earlier call, stays.
    if (m_pcoId == -1)
        m_pcoId = id;
}

bool PlayerControlObject::hasVisibleSoldier()
{
    // A position with cameras of its own never counts, even with a soldier in it. The weapon calls
    // below use this answer to decide whether to pass on to the soldier.
    world::IObject* seated = m_childVehicle.get();
    return m_cameras.empty() && m_isOccupied && seated && world::templateClassOf(seated) == PCPSoldier;
}

// --- cameras -----------------------------------------------------------------------

namespace {

world::IPlayerControlObject* pcoSeatedControl(world::IObject* seated)
{
    return seated ? static_cast<world::IPlayerControlObject*>(seated->queryInterface(world::kIdPlayerControlObject))
                  : nullptr;
}

} // namespace

const world::IPlayerControlObject::CameraMap& PlayerControlObject::getCameras()
{
    // A position without cameras shows its occupant's; if nobody is seated the empty map is
    // returned.
    if (m_cameras.empty())
        if (world::IPlayerControlObject* seated = pcoSeatedControl(m_childVehicle.get()))
            return seated->getCameras();
    return m_cameras;
}

void PlayerControlObject::nextCamera()
{
    // With neither cameras nor an occupant, the call falls through to setActiveCamera(0), which
    // then does nothing.
    if (m_cameras.empty()) {
        if (world::IPlayerControlObject* seated = pcoSeatedControl(m_childVehicle.get())) {
            seated->nextCamera();
            return;
        }
    }
    if (m_cameraIndex + 1 < static_cast<int>(m_cameras.size()))
        setActiveCamera(m_cameraIndex + 1);
    else
        setActiveCamera(0);
}

world::IObject* PlayerControlObject::getActiveCamera()
{
    if (m_cameras.empty())
        if (world::IPlayerControlObject* seated = pcoSeatedControl(m_childVehicle.get()))
            return seated->getActiveCamera();
    return m_activeCamera;
}

void PlayerControlObject::setActiveCamera(int index)
{
    // Returns even when nobody is seated, because the lookup below takes the first entry and needs
    // a map that is not empty.
    if (m_cameras.empty()) {
        if (world::IPlayerControlObject* seated = pcoSeatedControl(m_childVehicle.get()))
            seated->setActiveCamera(index);
        return;
    }
    auto it = m_cameras.find(index);
    // The index is a camera id, not a place in the map; an unknown id selects the first camera.
    m_activeCamera = it != m_cameras.end() ? it->second : m_cameras.begin()->second;
}

void PlayerControlObject::addCamera(world::IObject* camera)
{
    auto* c = camera ? static_cast<world::ICamera*>(camera->queryInterface(world::kIdCamera)) : nullptr;
    // Cameras are keyed by their own id, so a second camera with the same id replaces the first.
    if (c)
        m_cameras[c->getCameraId()] = camera;
}

void PlayerControlObject::removeCamera(world::IObject* camera)
{
    auto* c = camera ? static_cast<world::ICamera*>(camera->queryInterface(world::kIdCamera)) : nullptr;
    if (!c)
        return;
    auto it = m_cameras.find(c->getCameraId());
    // The entry must be this very camera; another one that has taken over the id stays.
    if (it != m_cameras.end() && it->second == camera) {
        m_cameras.erase(it);
        // Cleared so that no pointer to a removed camera is kept. The position then has no active
        // camera until one is set.
        if (m_activeCamera == camera)
            m_activeCamera = nullptr;
    }
}

// --- weapons -----------------------------------------------------------------------

void PlayerControlObject::addWeapon(world::IObject* weapon)
{
    // A weapon joins once: twice listed it would take each input twice.
    if (!weapon || std::find(m_allWeapons.begin(), m_allWeapons.end(), weapon) != m_allWeapons.end())
        return;
    IFireArm* fireArm = asFireArm(weapon);
    // The index is the weapon's place in the full list, so it is set before the weapon is
    // appended: the first gets 0, the third 2.
    if (fireArm)
        fireArm->setItemIndex(static_cast<int>(m_allWeapons.size()));
    m_allWeapons.push_back(weapon);
    // Other objects stay in the full list but join no group, since the group comes from the
    // firearm's primary fire input.
    if (!fireArm)
        return;
    const int input = fireArm->getPrimaryFireInput();
    // A firearm whose input matches no group is listed but cannot be made active, as
    // setActiveWeapon accepts only members of the group.
    for (int g = 0; g < kWeaponGroups; ++g)
        if (input == kGroupInputs[g])
            m_weaponGroups[g].push_back(weapon);
}

const std::vector<world::IObject*>& PlayerControlObject::getWeapons(int group)
{
    // A visible soldier's weapons stand in for the position's own. If he offers no control
    // interface, the position's are used.
    if (hasVisibleSoldier())
        if (world::IPlayerControlObject* seated = pcoSeatedControl(m_childVehicle.get()))
            return seated->getWeapons(group);
    if (group < 0 || group >= kWeaponGroups)
        return pcoNoWeapons();
    return m_weaponGroups[group];
}

float PlayerControlObject::offerAmmunition(int, float amount, bool carryOut)
{
    // The offer covers every weapon of the position, whether active or not; the first argument is
    // ignored.
    return supplyOfferToWeapons(m_allWeapons, amount, carryOut);
}

world::IObject* PlayerControlObject::getWeapon(int group)
{
    if (hasVisibleSoldier())
        if (world::IPlayerControlObject* seated = pcoSeatedControl(m_childVehicle.get()))
            return seated->getWeapon(group);
    if (group < 0 || group >= kWeaponGroups)
        return nullptr;
    return m_activeWeapons[group];
}

void PlayerControlObject::setActiveWeapon(world::IObject* weapon, int group)
{
    // While a soldier is visible the position's own choice is left alone, even if he cannot take
    // the call.
    if (hasVisibleSoldier()) {
        if (world::IPlayerControlObject* seated = pcoSeatedControl(m_childVehicle.get()))
            seated->setActiveWeapon(weapon, group);
        return;
    }
    // Choosing the active weapon again does nothing, so it is not deselected and selected anew.
    if (group < 0 || group >= kWeaponGroups || !weapon || m_activeWeapons[group] == weapon)
        return;
    const std::vector<world::IObject*>& members = m_weaponGroups[group];
    if (std::find(members.begin(), members.end(), weapon) == members.end())
        return;
    // The old weapon is deselected before the new one is selected, so the two are not selected
    // together within a group.
    if (IFireArm* previous = asFireArm(m_activeWeapons[group]))
        previous->deselect();
    m_activeWeapons[group] = weapon;
    if (IFireArm* next = asFireArm(weapon))
        next->select();
}

void PlayerControlObject::activateWeapon(world::IObject* weapon)
{
    // The first group holding the weapon decides, and the search stops there. A weapon in no group
    // changes nothing.
    for (int g = 0; g < kWeaponGroups; ++g) {
        const std::vector<world::IObject*>& members = m_weaponGroups[g];
        if (std::find(members.begin(), members.end(), weapon) == members.end())
            continue;
        if (m_activeWeapons[g] != weapon)
            setActiveWeapon(weapon, g);
        return;
    }
}

// --- ducking, toggles and template values ----------------------------------------

void PlayerControlObject::setDucking(bool ducking)
{
    if (ducking == m_ducking)
        return;
    // Set before the event goes out, so a receiver that asks already sees the new state.
    m_ducking = ducking;
    if (core::g_eventManager)
        core::g_eventManager->sendEvent(kPcoDisplayChannel, kPcoDisplayEventChanged, static_cast<world::IObject*>(this));
    // Camera id 1 is used for ducking and 0 for upright; a position with one camera keeps its
    // view.
    if (m_cameras.size() > 1)
        setActiveCamera(ducking ? 1 : 0);
    // The seated soldier ducks with the position. The seat animation has no
    // ducked state of its own to take. A soldier left dead in an empty
    // position keeps the slump he died in.
    if (m_isOccupied)
        if (Soldier* soldier = seatedSoldier())
            soldier->setInVehicleDucking(ducking);
}

bool PlayerControlObject::checkSpecialToggleWeaponInput(const io::PlayerInputFrame& input)
{
    const int action = getSpecialToggleWeaponInput();
    // Rejects an unset action before it is used as a shift count and an array index.
    if (action < 0 || action >= kPcoNoInput)
        return false;
    // The shift binds tighter than the mask: action 5 with validMask 0x20 gives 1. The value
    // counts only if its bit is valid and it lies above 0.5.
    const bool pressed = (input.validMask >> action & 1u) && input.values[action] > 0.5f;
    if (!pressed) {
        m_specialToggleLatch = false;
        return false;
    }
    if (m_specialToggleLatch)
        return false;
    // One press gives one true: frames held, held, released, held return true, false, false, true.
    m_specialToggleLatch = true;
    return true;
}

bool PlayerControlObject::isSpecialToggleWeaponInput(int action)
{
    // Stays true for as long as the latch is set, where the check above reports only the first
    // frame.
    return m_specialToggleLatch && action == getSpecialToggleWeaponInput();
}

int PlayerControlObject::getSpecialToggleWeaponInput()
{
    return m_pcoTemplate ? m_pcoTemplate->m_specialToggleWeaponInput : kPcoNoInput;
}

const std::vector<int>& PlayerControlObject::getPcoPositionIds()
{
    // The return type is a reference, so the fallback must outlive the call.
    static const std::vector<int> none;
    return m_pcoTemplate ? m_pcoTemplate->getPcoPositionIds() : none;
}

bool PlayerControlObject::isArtPos()
{
    return m_pcoTemplate && m_pcoTemplate->m_artPos;
}

math::Vec3 PlayerControlObject::getTemplateOffsetB()
{
    return m_pcoTemplate ? m_pcoTemplate->getTemplateOffsetB() : math::Vec3();
}

int PlayerControlObject::getTemplateIndex()
{
    return m_pcoTemplate ? m_pcoTemplate->getTemplateIndex() : -1;
}

float PlayerControlObject::getTemplateFactor()
{
    return m_pcoTemplate ? m_pcoTemplate->getTemplateFactor() : 0.0f;
}

std::string PlayerControlObject::getSoundFilter()
{
    return m_pcoTemplate ? m_pcoTemplate->m_soundFilter : std::string();
}

float PlayerControlObject::getShakeFactor()
{
    return m_pcoTemplate ? m_pcoTemplate->m_shakeFactor : 1.0f;
}

float PlayerControlObject::getSprintFactor()
{
    return m_pcoTemplate ? m_pcoTemplate->m_sprintFactor : 0.0f;
}

bool PlayerControlObject::getAutoUseAbility()
{
    return m_pcoTemplate && m_pcoTemplate->m_autoUseAbility;
}

bool PlayerControlObject::getNeverDrawAs1p()
{
    return m_pcoTemplate && m_pcoTemplate->m_neverDrawAs1p;
}

bool PlayerControlObject::getExitThroughPodLauncher()
{
    return m_pcoTemplate && m_pcoTemplate->m_exitThroughPodLauncher;
}

float PlayerControlObject::getAbilityInVehicleStrengthModifier()
{
    return m_pcoTemplate ? m_pcoTemplate->m_abilityInVehicleStrengthModifier : 1.0f;
}

bool PlayerControlObject::isMissileSilo()
{
    return m_pcoTemplate && m_pcoTemplate->m_isMissileSilo;
}

void PlayerControlObject::setSprintDrainFactor(float factor)
{
    m_sprintDrainFactor = factor;
    // configure takes all the values at once, so the other four are read back and passed on
    // unchanged.
    m_sprint.configure(m_sprint.getDissipationTime(), m_sprint.getRecoverTime(), m_sprint.getStartLimit(), factor,
                       m_sprint.getRecoverFactor());
}

void PlayerControlObject::incrementCounter(int kind)
{
    // Kinds 1 to 8 map to slots 0 to 7; other kinds are ignored here and read as 0 in getCounter.
    if (kind >= 1 && kind <= 8)
        ++m_counters[kind - 1];
}

void PlayerControlObject::decrementCounter(int kind)
{
    if (kind >= 1 && kind <= 8)
        --m_counters[kind - 1];
}

int PlayerControlObject::getCounter(int kind)
{
    return kind >= 1 && kind <= 8 ? m_counters[kind - 1] : 0;
}

void PlayerControlObject::setDecalHolder(world::IObject* holder)
{
    // A null holder stores an empty handle, which is how the holder is cleared.
    m_decalHolder = world::ObjectHandlePtr(holder ? holder->getHandle() : nullptr);
}

void PlayerControlObject::clearChildVehicle(world::IObject* object)
{
    // Only the object named is cleared, so a late call for an earlier occupant does not remove the
    // present one.
    if (object && m_childVehicle.get() == object)
        m_childVehicle = world::ObjectHandlePtr();
}

void PlayerControlObject::setTimeToLive(float seconds)
{
    // The check is started by the first call only, on the server and for a root. Later calls find
    // the reset value changed from -1 and just replace both times.
    if (m_timeToLiveReset == -1.0f && !getParent() && vehicleRulesSayServer() && world::g_objectManager)
        world::g_objectManager->addTimedCallback(this, PCEAbandonedCheck, 0.5f);
    m_timeToLive = seconds;
    m_timeToLiveReset = seconds;
}

void PlayerControlObject::scheduleSettle()
{
    if (!m_settlePending)
        return;
    // Cleared before the callbacks are added, so further calls do nothing until resetPosition arms
    // it again. Each round settles twice, after a third of a second and after five.
    m_settlePending = false;
    if (world::g_objectManager) {
        world::g_objectManager->addTimedCallback(this, PCESettle, 1.0f / 3.0f);
        world::g_objectManager->addTimedCallback(this, PCESettle, 5.0f);
    }
}

// --- input parts ------------------------------------------------------------------------

void PlayerControlObject::addInputPart(world::IObject* part)
{
    // Null and parts already listed are ignored, so a part does not take the same input twice.
    if (part && std::find(m_inputParts.begin(), m_inputParts.end(), part) == m_inputParts.end())
        m_inputParts.push_back(part);
}

void PlayerControlObject::removeInputPart(world::IObject* part)
{
    auto it = std::find(m_inputParts.begin(), m_inputParts.end(), part);
    if (it != m_inputParts.end())
        m_inputParts.erase(it);
}

void PlayerControlObject::rebuildInputParts()
{
    // The list is built from the tree anew, so parts added by hand stay only if the walk finds
    // them.
    collectInputParts();
}

void PlayerControlObject::forwardInputToRotationalBundles(const io::PlayerInputFrame& input, float value)
{
    (void)value;
    for (world::IObject* part : m_inputParts) {
        // Other input parts are skipped, as are rotational bundles that do not offer the control
        // interface. The current player goes along with the input.
        if (world::templateClassOf(part) != PCPRotationalBundle)
            continue;
        if (auto* control = static_cast<world::IPlayerControlObject*>(part->queryInterface(world::kIdPlayerControlObject)))
            control->handlePlayerInput(m_player, input, 0.0f, 0);
    }
}

int PlayerControlObject::getLinkedObjectPlayerId()
{
    // The force objects' held object comes with the vehicle parts; until
    // then no link exists.
    return -1;
}

void PlayerControlObject::startNoSoldierCollision()
{
    // The collision object's no-soldier flag is the physics side's; while
    // the object has no collision object nothing is changed.
    if (!m_pcoTemplate || m_pcoTemplate->m_noSoldierCollisionTimer <= 0.0f)
        return;
    if (!getExtension(world::kExtCollision, world::kExtCollision))
        return;
    // The end is stored as an absolute tick and the division is cut to whole ticks: 0.5 seconds at
    // 0.2 seconds a tick gives 2 ticks from now.
    m_collisionRestoreTick =
        core::getTick() + static_cast<std::uint32_t>(m_pcoTemplate->m_noSoldierCollisionTimer / core::getTickLength());
}

} // namespace game
