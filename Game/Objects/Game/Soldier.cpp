/*
 * Implements the soldier as a world object: its life from construction through caching and
 * revival, its reaction to hits and events, and its pose, speed, camera and item choice. Hits and
 * events change the shared m_state, the sprint and the occupant; firing, use and zoom events are
 * passed on to the item in hand. Reset is the common way back to a blank soldier, used by the
 * constructor, the object cache and destruction. Pose changes go through applyPoseChange, which
 * keeps pose, spawn points, item visibility and speed transition in step.
 */
#include "Game/Objects/Game/Soldier.h"

#include "Game/Common/AIEvents.h"
#include "Animation/BoneAnimation/AnimationSystem.h"
#include "Animation/BoneAnimation/AnimationSystemInstance.h"
#include "Animation/BoneAnimation/RagDoll.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "Core/DebugMessage.h"
#include "Core/SimulationClock.h"
#include "Game/Common/ISpawnManager.h"
#include "Game/Objects/MaterialSystem/Material.h"
#include "Game/Objects/MaterialSystem/MaterialCell.h"
#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Game/Objects/Game/SoldierRules.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>

namespace game {

using world::IObject;

namespace {

constexpr std::uint32_t kSoldierConstructionFlags = 0x3800;
constexpr int kSoldierProjectileClass = 38201;
constexpr int kSoldierCameraClass = 38002;
constexpr int kSoldierNetworkableClass = 39003;
// The ammunition components whose firearms may be used while the timers run,
// and the camouflage component that also allows firing while sprinting.
constexpr int kSoldierCamouflageAmmoClass = 38129;
// The radio request of a man-down player: revive me.
constexpr int kSoldierReviveRequest = 55;


// Gives 0 when the object or its template is missing, so callers can compare the result with a
// class id without a null test of their own.
int soldierTemplateClassOf(IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    return t ? t->getClassId() : 0;
}

const std::string& soldierTemplateNameOf(IObject* object)
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none = "none";
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    return t ? t->getName() : none;
}

// A report at level 8 with the check it stands for.
core::DebugMessage soldierReport(const char* expression)
{
    return core::DebugMessage(core::DLLog, "Game/Objects/Game/Soldier", 0, expression);
}

// Walks the tree without a stack, using the parent and sibling links. For A with children B and C,
// and D below B, the order is A, B, D, then up to B and across to C, then up to A, where it ends.
void soldierResetTreePhysics(IObject* object)
{
    for (IObject* o = object; o;) {
        if (physics::IPhysicsNode* node = physics::getPhysicsNode(o))
            node->reset(true);
        // Depth first over the tree below object.
        if (IObject* child = o->getFirstChild()) {
            o = child;
            continue;
        }
        // Climbs until a sibling is left to visit, but not past the starting object, whose own
        // siblings are outside the tree being reset.
        while (o && o != object && !o->getNextSibling())
            o = o->getParent();
        if (!o || o == object)
            break;
        o = o->getNextSibling();
    }
}

} // namespace

void soldierMoveReport(const char* expression, const std::string& text)
{
    soldierReport(expression).stream() << text;
}

// Used by collectTree to choose the parts that go into m_inputChildren; a class not listed gets no
// place there.
bool isInputReceivingClass(int templateClass)
{
    switch (templateClass) {
    case 38002: // camera
    case 38006: // engine
    case 38008: // floating bundle
    case 38013: // rotational bundle
    case 38018: // mech legs
    case 38019: // wing
    case 38025: // force object
        return true;
    default:
        return false;
    }
}

Soldier::Soldier(SoldierTemplate* t) : Bundle(t), m_soldierTemplate(t)
{
    // The soldier is its own first position.
    m_positions.push_back(this);
    updateFlags(kSoldierConstructionFlags, 0);
    // One empty slot for each place in the inventory; slots are addressed by index, so null
    // entries are normal and must be tested for.
    m_items.assign(t ? t->getInventorySize() : 0u, nullptr);
    // Each soldier gets its own copy of the skeleton, so posing one does not alter the template or
    // other soldiers. The animation systems below are likewise instances of their own.
    if (t && t->getSkeleton1P()) {
        m_skeleton1P = std::make_unique<anim::Skeleton>();
        *m_skeleton1P = *t->getSkeleton1P();
    }
    if (t && t->getSkeleton3P()) {
        m_skeleton3P = std::make_unique<anim::Skeleton>();
        *m_skeleton3P = *t->getSkeleton3P();
    }
    if (t && t->getAnimationSystem1PHandle())
        m_animation1P.reset(t->getAnimationSystem1PHandle()->createInstance());
    if (t && t->getAnimationSystem3PHandle())
        m_animation3P.reset(t->getAnimationSystem3PHandle()->createInstance());
    // The named sounds come from the template (none on this server).
    sound::ISound* named[6] = {};
    for (int i = 0; i < 6; ++i)
        named[i] = t ? static_cast<sound::ISound*>(t->createSound(this, kSoldierSoundNames[i])) : nullptr;
    m_sound = std::make_unique<SoldierSoundComponent>(this, named);
    // Comes last because reset also resets the animation instances created above.
    reset();
}

Soldier::~Soldier()
{
    // Gives back the reference still held on the player; reset clears the pointer after its own
    // release, so it is not released twice.
    if (m_player)
        m_player->release();
}

void* Soldier::queryInterface(int interfaceId)
{
    switch (interfaceId) {
    case world::kIdPlayerControlObject:
        // Each interface is a separate base class, so the pointer must be cast to it before it
        // becomes void*. The soldier case goes through game's ISoldier to reach world's.
        return static_cast<world::IPlayerControlObject*>(this);
    case world::kIdSoldier:
        return static_cast<world::ISoldier*>(static_cast<ISoldier*>(this));
    case kIdItemContainer:
        return static_cast<IItemContainer*>(this);
    default:
        return Bundle::queryInterface(interfaceId);
    }
}

// Puts the per-life state back to its starting values and lets go of player, attached object and
// ragdoll. The item slots and the kit are not touched here, which is why disableCachedObject drops
// the kit beforehand.
void Soldier::reset()
{
    m_state = SoldierState();
    m_net = SoldierNetState();
    m_lastSkeletonTick = 0;
    m_lastSkeletonPose = 4;
    m_vehicleObject = world::ObjectHandlePtr();
    m_gripObject = world::ObjectHandlePtr();
    m_gripSuppressed = false;
    if (m_player)
        m_player->release();
    m_player = nullptr;
    m_hasPlayer = false;
    m_activeItemIndex = -1;
    m_previousWeapon = nullptr;
    m_primaryWeapon = nullptr;
    m_kitBeingPutOn = nullptr;
    m_itemsHidden = false;
    m_itemsCurrentlyHidden = false;
    m_hiddenInVehicle = false;
    m_diedInVehicle = false;
    m_inVehicleDucking = false;
    m_vehicleDiedIn = world::ObjectHandlePtr();
    m_reviveTimer = 0.0f;
    m_deathPending = false;
    m_lastHitMaterial = -1;
    m_thrownHelmetId = -1;
    m_thrownGunId = -1;
    m_characterMode = CMThirdPerson;
    m_ammunitionGauge = 15;
    m_ragdoll.reset();
    m_body = SoldierAnimationState();
    if (m_animation1P)
        m_animation1P->reset();
    if (m_animation3P)
        m_animation3P->reset();
    // A parent that still has an occupant is just reported; the reset goes on regardless.
    world::IPlayerControlObject* control = nullptr;
    if (findPlayerControlAncestor(getParent(), &control) && control && control->getOccupingPlayer())
        soldierReport("!(getPlayerControlObject(getParent()) && "
                      "getPlayerControlObject(getParent())->getOccupingPlayer())").stream() << "The soldier " << getName() << " is reset under an occupied object";
    if (m_attachedObject) {
        m_attachedObject->release();
        m_attachedObject = nullptr;
    }
    // Takes the soldier off the rules' list; initialize and restoreFromObjectCache put it back on.
    if (ISoldierRules* rules = getSoldierRules())
        rules->removePlayerControlObject(this);
}

// Rebuilds three collections in one pass over the soldier and everything below it. The last entry
// is taken first, so later siblings are visited before earlier ones.
void Soldier::collectTree()
{
    m_treeParts.clear();
    m_inputChildren.clear();
    m_controllableIds.clear();
    std::vector<IObject*> pending{this};
    while (!pending.empty()) {
        IObject* o = pending.back();
        pending.pop_back();
        m_treeParts.insert(o);
        // The soldier itself is skipped, as it would otherwise be listed among its own input
        // children.
        if (o != this && isInputReceivingClass(soldierTemplateClassOf(o)))
            m_inputChildren.push_back(o);
        if (o->queryInterface(world::kIdPlayerControlObject))
            m_controllableIds.insert(o->getObjectId());
        for (IObject* child = o->getFirstChild(); child; child = child->getNextSibling())
            pending.push_back(child);
    }
}

// Adds the ids of the whole structure the soldier sits in, starting from its root. It does not
// clear the set, so it has to run after collectTree, which does.
void Soldier::collectControllableIds()
{
    IObject* root = world::getRoot(this);
    std::vector<IObject*> pending{root};
    while (!pending.empty()) {
        IObject* o = pending.back();
        pending.pop_back();
        if (o->queryInterface(world::kIdPlayerControlObject))
            m_controllableIds.insert(o->getObjectId());
        for (IObject* child = o->getFirstChild(); child; child = child->getNextSibling())
            pending.push_back(child);
    }
}

void Soldier::initialize()
{
    Bundle::initialize();
    collectTree();
    // Without a parent the soldier is the root and collectTree has already covered the tree.
    if (getParent())
        collectControllableIds();
    if (ISoldierRules* rules = getSoldierRules())
        rules->addPlayerControlObject(this);
    m_manDownCounter.reset();
}

void Soldier::onInitialize()
{
    // A template without networkable info is reported and the soldier goes on without a
    // networkable.
    if (!m_soldierTemplate || m_soldierTemplate->getNetworkableInfo().empty()) {
        soldierReport("!temp->getNetworkableInfo().empty()").stream()
            << "Soldier must have networkable components. templ:" << soldierTemplateNameOf(this);
        return;
    }
    world::ObjectUtils::createNetworkable(this, kSoldierNetworkableClass);
}

void Soldier::disableCachedObject()
{
    if (IObject* vehicle = m_usedVehicle.get())
        soldierReport("!getUsedVehicle()").stream() << "Not allowed to have a vehicle at disableCachedObject(): "
                                           << soldierTemplateNameOf(this) << " " << soldierTemplateNameOf(vehicle);
    // The worn kit stays in the world; a kit that would not come off is
    // the fault reported.
    dropKit();
    if (m_kit)
        soldierReport("!m_kit").stream() << "Not allowed to have kit at disableCachedObject(): " << soldierTemplateNameOf(this)
                                << " " << soldierTemplateNameOf(m_kit);
    // The kit has to be dropped before this point, while the soldier still has the state that
    // reset wipes.
    reset();
    soldierResetTreePhysics(this);
    // The handle is cleared before the deletion, so nothing reached from deleteObject finds the
    // effect through this soldier.
    if (IObject* effect = m_breathEffect.get()) {
        m_breathEffect = world::ObjectHandlePtr();
        if (world::g_objectManager)
            world::g_objectManager->deleteObject(effect);
    }
    Bundle::disableCachedObject();
}

void Soldier::restoreFromObjectCache()
{
    Bundle::restoreFromObjectCache();
    // Reset took the soldier off the rules' list when it was cached, so it must be added again;
    // sprint energy starts full at 1.
    if (ISoldierRules* rules = getSoldierRules())
        rules->addPlayerControlObject(this);
    m_sprint.setEnergy(1.0f);
}

void Soldier::destroy(bool calledDirectly)
{
    // Guards against a second call, which would otherwise run the reset and the base class
    // destruction again.
    if (isObjectDestroyed())
        return;
    reset();
    Bundle::destroy(calledDirectly);
}

world::IArmorComponent* Soldier::armor()
{
    return static_cast<world::IArmorComponent*>(getExtension(world::kExtArmor, world::kExtArmor));
}

// Returns true when the base class has handled the hit. A dead soldier and a barbed wire contact
// return false and skip it.
bool Soldier::onHit(IObject* other, const math::Vec3& velocity, const math::Vec3& normal, const math::Vec3& offset,
                    int material, int otherMaterial, const world::CollisionHit* hit,
                    const world::CollisionHit* otherHit)
{
    if (isDead())
        return false;
    ISoldierRules* rules = getSoldierRules();
    Material* hitMaterial =
        other && g_materialManager && otherMaterial >= 0 ? g_materialManager->getMaterialById(otherMaterial) : nullptr;
    bool contact = false;
    if (hitMaterial) {
        world::IPlayer* occupant = getOccupingPlayer();
        if (hitMaterial->getTriggerRadio() && rules && rules->isServer() && occupant && material >= 0) {
            // Picks the message each side hears. By default the soldier's own team gets relation 1
            // and the opponents relation 2; if the root of the other object belongs to the same
            // team, both become 0.
            int relations[2] = {1, 2};
            world::IPlayerControlObject* attackerControl = nullptr;
            IObject* attackerRoot = world::getRoot(other);
            if (attackerRoot &&
                (attackerControl = static_cast<world::IPlayerControlObject*>(
                     attackerRoot->queryInterface(world::kIdPlayerControlObject))) &&
                attackerControl->getTeam() == occupant->getTeam())
                relations[0] = relations[1] = 0;
            const int team = occupant->getTeam();
            // The first entry is the occupant's team, the second its opponent: team 1 gives {1,
            // 2}, team 2 gives {2, 1}.
            const int teams[2] = {team, team == 1 ? 2 : 1};
            for (int i = 0; i < 2; ++i) {
                MaterialCell* cell = g_materialManager->getCell(static_cast<unsigned>(material),
                                                                static_cast<unsigned>(otherMaterial));
                const std::string message =
                    cell ? cell->getRadioMessage(static_cast<unsigned>(relations[i]), true) : std::string();
                if (!message.empty())
                    rules->postRadioMessage(teams[i], message, this);
            }
        }
        // Barbed wire marks the soldier as touched and wakes the wire with event 0 on every
        // machine, but damage is applied on the server alone. The early return below keeps
        // m_lastHitMaterial at its earlier value.
        if (hitMaterial->getIsBarbwire()) {
            contact = true;
            m_state.touched = true;
            other->handleEvent(0, 0, 0);
            if (rules && rules->isServer())
                rules->applyDamage(this, kBarbedWireDamage, nullptr, getAbsolutePosition());
        }
    }
    if (contact)
        return false;
    m_lastHitMaterial = otherMaterial;
    Bundle::onHit(other, velocity, normal, offset, material, otherMaterial, hit, otherHit);
    return true;
}

void Soldier::handleEvent(int event, int sender, int local)
{
    // A disabled soldier still has to learn of its death and its revival; other events are
    // dropped.
    if ((getFlags() & world::OFIsDisabled) && event != SEDestroyed && event != SERevived)
        return;
    // Set for firing, use and zoom when allowed; the item in hand gets the event after the switch.
    bool forward = false;
    switch (event) {
    case SEFired:
    case SEUsed: {
        world::IArmorComponent* a = armor();
        // Damage state 1 with an occupant is the man-down condition of noteOccupantManDown, so
        // firing and using stop here.
        if (a && a->getDamageState() == 1 && getOccupingPlayer())
            break;
        if (event == SEFired && !local && m_activeWeapons[1])
            m_eventCounters[1].filter(event);
        // Sprinting soldiers do not fire (camouflage ammunition aside, which
        // belongs to the firearms).
        forward = !(event == SEFired && m_sprint.isActive());
        break;
    }
    case SEZoom:
        forward = true;
        break;
    case SEDestroyed:
        if (!armor())
            soldierReport("armor").stream() << "Soldier has no armor... " << getName();
        else
            noteOccupantManDown();
        m_deathPending = true;
        if (m_sound)
            m_sound->playDeath(soundView(), false);
        break;
    case SERevived:
        m_deathPending = false;
        revive();
        if (m_sound)
            m_sound->playRevive();
        m_reviveTimer = 1.25f;
        // Rearms the counter so that the next death can ask for a medic again.
        m_manDownCounter.reset();
        break;
    case SESprintContinue:
        m_sprint.setRequested(true);
        break;
    case SESprintStart:
        m_sprint.setRequested(false);
        break;
    case SESound:
        // A step the animation marks: heard by the soldier's own player in
        // his first-person view (the step cycle gives everybody else's).
        if (m_sound)
            m_sound->playStepIfLocalFirstPerson(soundView());
        break;
    default:
        Bundle::handleEvent(event, sender, local);
        break;
    }
    // Slot 0 gets no events, since the index must be at least 1. This also covers -1, the value
    // for no active item.
    if (!forward || isDead() || m_activeItemIndex < 1 || static_cast<std::size_t>(m_activeItemIndex) >= m_items.size())
        return;
    IObject* item = m_items[static_cast<std::size_t>(m_activeItemIndex)];
    if (item && !(item->getFlags() & world::OFIsDisabled))
        item->handleEvent(event, sender, local);
}

void Soldier::noteOccupantManDown()
{
    world::IPlayer* occupant = getOccupingPlayer();
    world::IArmorComponent* a = armor();
    // Applies to a player whose default vehicle is this soldier; any other occupant is left alone.
    if (!occupant || !a || occupant->getDefaultVehicle() != this)
        return;
    // A player the hit killed outright is dead, not down: he keeps the
    // spawn time his death gave him.
    if (a->getDamageState() == 1 && occupant->getVehicle() == this && occupant->isAlive()) {
        occupant->setIsManDown(true);
        ai::AISoldierStateRecord record{aiObjectOf(this), occupant->getIndex()};
        if (record.object)
            postAIEvent(ai::AIEManDown, &record);
        ISoldierRules* rules = getSoldierRules();
        float wait = rules ? rules->manDownTime() : 0.0f;
        // A NaN, infinite or negative wait becomes 0, because converting it to an unsigned number
        // below would not be defined.
        if (!std::isfinite(wait) || wait < 0.0f)
            wait = 0.0f;
        // Ticks run at 30 per second here, so a wait of 15 seconds puts the spawn 450 ticks after
        // the current one.
        occupant->setSpawnTick(static_cast<int>(core::getTick() + static_cast<std::uint32_t>(wait * 30.0f)));
    }
    // Suicide or an attacker who is dead by now leaves the killer index unchanged.
    world::IPlayer* attacker = a->getLastAttacker();
    if (attacker && attacker != occupant && attacker->isAlive())
        occupant->setKillerIndex(attacker->getIndex());
    // Once per death the team hears that the player waits for a medic; on
    // the server only bots ask (a human's own client does).
    if (m_manDownCounter.filter(6) == 7)
        if (ISoldierRules* rules = getSoldierRules(); rules && rules->isServer() && occupant->isAIPlayer())
            rules->radioRequest(occupant, kSoldierReviveRequest);
}

// Waits until the ragdoll has settled before the server passes the kit to the rules, so callers
// can try repeatedly until the conditions hold.
void Soldier::handOverManDownKit()
{
    ISoldierRules* rules = getSoldierRules();
    world::IPlayer* occupant = getOccupingPlayer();
    if (rules && rules->isServer() && occupant && occupant->isManDown() && m_kit && isRagdollSettled())
        rules->onManDown(m_kit, occupant, this);
}

math::Vec3 Soldier::getPoseCameraPosition(int pose)
{
    if (pose < 0 || pose >= SPNumberOfPoses) {
        soldierReport("pose < SPNumberOfPoses").stream() << "Bad pose camera position index! " << pose;
        return math::Vec3();
    }
    return m_soldierTemplate ? m_soldierTemplate->getPoseCameraPosition(pose) : math::Vec3();
}

int Soldier::getTeam()
{
    world::IPlayer* occupant = getOccupingPlayer();
    // Without an occupant the soldier answers with the team stored in m_playerTeam.
    return occupant ? occupant->getTeam() : m_playerTeam;
}

IObject* Soldier::getWeapon(int list)
{
    return list >= 0 && list < 3 ? m_activeWeapons[list] : nullptr;
}

math::Vec3 Soldier::getFollowViewOffset()
{
    return m_soldierTemplate ? m_soldierTemplate->m_cameraOffset : math::Vec3();
}

float Soldier::getFollowViewScale()
{
    return m_soldierTemplate ? m_soldierTemplate->m_extraScale : 1.0f;
}

IObject* Soldier::getCamera()
{
    // The occupant's camera is his free camera, a commander's view or the
    // camera of what he controls; when that is this soldier, the question
    // comes back here and the soldier's own camera answers it.
    if (world::IPlayer* occupant = getOccupingPlayer(); occupant && !m_askingOccupantCamera) {
        // Stops endless recursion: the occupant's getCamera may call this method again, and that
        // inner call then falls through to findCameraChild. The flag must be lowered before
        // returning, or later calls would skip the occupant.
        m_askingOccupantCamera = true;
        IObject* camera = occupant->getCamera();
        m_askingOccupantCamera = false;
        if (camera)
            return camera;
    }
    return findCameraChild();
}

IObject* Soldier::findCameraChild()
{
    // Looks at direct children; a camera deeper in the tree is not found.
    for (IObject* child = getFirstChild(); child; child = child->getNextSibling())
        if (soldierTemplateClassOf(child) == kSoldierCameraClass)
            return child;
    return nullptr;
}

// Duplicates are not filtered, so a child added twice needs two calls of removeInputChild.
void Soldier::addInputChild(IObject* child)
{
    if (child)
        m_inputChildren.push_back(child);
}

void Soldier::removeInputChild(IObject* child)
{
    for (auto it = m_inputChildren.begin(); it != m_inputChildren.end(); ++it)
        if (*it == child) {
            m_inputChildren.erase(it);
            // Leaves at once because erase invalidates the iterator.
            return;
        }
}

void Soldier::setSprinting(bool sprinting)
{
    m_sprint.setActive(sprinting);
    if (sprinting)
        if (IObject* effect = m_breathEffect.get())
            effect->handleEvent(1, 0, 0);
}

void Soldier::setPose(int pose)
{
    // A bad pose is reported and the current one stays, so m_state.pose remains a valid index.
    if (pose < 0 || pose >= SPNumberOfPoses) {
        soldierReport("pose").stream() << "Invalid pose " << pose;
        return;
    }
    m_state.pose = pose;
}

// Also clears inWater, even when the hidden flag does not change; applyPoseChange relies on this
// call to refresh item visibility.
void Soldier::setItemsHidden(bool hidden)
{
    m_itemsHidden = hidden;
    m_state.inWater = false;
    updateItemVisibility();
}

bool Soldier::consumeKitValue(float amount)
{
    // All or nothing: with 1.0 left, an amount of 0.4 leaves 0.6, while 1.5 is refused and takes
    // nothing. The negated test also refuses NaN.
    if (!(m_kitValue >= amount))
        return false;
    m_kitValue -= amount;
    return true;
}

math::Vec3 Soldier::getRagdollPosition()
{
    const math::Vec3 p = getAbsolutePosition();
    return math::Vec3(p.x, p.y - 1.0f, p.z);
}

bool Soldier::canUseWeaponNow()
{
    // Both timers must have run out; either one alone blocks the weapon.
    return m_state.timers[0] <= 0.0f && m_state.timers[6] <= 0.0f;
}

void Soldier::rememberVelocity(const math::Vec3& velocity)
{
    if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y) || !std::isfinite(velocity.z))
        return;
    m_rememberedVelocity = velocity;
    // Valid for 16 ticks, about half a second at 30 per second. A velocity stored at tick 100 is
    // still returned at 115 and refused from 116.
    m_rememberedVelocityExpiry = core::getTick() + 16;
}

bool Soldier::getRememberedVelocity(math::Vec3& out) const
{
    // An expiry of 0 means nothing has been remembered yet. On failure the caller's vector is left
    // untouched.
    if (m_rememberedVelocityExpiry == 0 || core::getTick() >= m_rememberedVelocityExpiry)
        return false;
    out = m_rememberedVelocity;
    return true;
}

float Soldier::transitionTime(int from, int to)
{
    if (from == to)
        return 0.0f;
    // Index 0 is lying, 5 and 6 are swimming. Standing to sprinting, 3 to 4, takes 0.25 seconds;
    // standing to lying, 3 to 0, takes 0.5.
    auto slow = [](int index) { return index == 0 || index == 5 || index == 6; };
    return slow(from) || slow(to) ? 0.5f : 0.25f;
}

float Soldier::getSpeed(int index)
{
    // Index 7 stands for the current speed; after that, anything outside 0 to 6 gives no speed.
    if (index == 7)
        index = m_state.speedIndex;
    if (index < 0 || index > 6)
        return 0.0f;
    // A crouching player aiming through a zoom creeps slower.
    if (m_state.pose == SPCrouching && getOccupingPlayer())
        return kSoldierSpeedTable[index] * getZoomFactor();
    return kSoldierSpeedTable[index];
}

void Soldier::updateSpeedIndex()
{
    const int before = m_state.speedIndex;
    switch (m_state.pose) {
    case SPStanding:
        m_state.speedIndex = m_sprint.isActive() ? 4 : 3;
        break;
    case SPCrouching:
        m_state.speedIndex = 1;
        break;
    case SPLying:
        m_state.speedIndex = 0;
        break;
    case SPSwimming:
        m_state.speedIndex = m_sprint.isActive() ? 6 : 5;
        break;
    default:
        soldierReport("pose").stream() << "Invalid pose " << m_state.pose;
        break;
    }
    // A new index (the sprint starting or ending) eases over to its speed.
    if (m_state.speedIndex != before) {
        // The old index supplies the speed to start from, so the change is gradual and not a jump.
        // An unchanged index leaves a running transition alone.
        m_state.transitionStartSpeed = getSpeed(before);
        m_state.transitionElapsed = 0.0f;
        m_state.transitionDuration = transitionTime(before, m_state.speedIndex);
    }
}

namespace {

// Covers the given object, its later siblings and everything below them; a null pointer ends the
// recursion.
void soldierEnableSpawnPointsBelow(IObject* first, bool enabled)
{
    for (IObject* o = first; o; o = o->getNextSibling()) {
        if (auto* point = static_cast<ISpawnPoint*>(o->queryInterface(kIdSpawnPoint)))
            point->setEnabled(enabled);
        soldierEnableSpawnPointsBelow(o->getFirstChild(), enabled);
    }
}

} // namespace

void Soldier::enableChildSpawnPoints(bool enabled)
{
    soldierEnableSpawnPointsBelow(getFirstChild(), enabled);
}

// Order matters: the old speed index is read first, the before and after events enclose the actual
// change, and updateSpeedIndex follows setPose because it chooses the index from the new pose.
void Soldier::applyPoseChange()
{
    const int oldIndex = m_state.speedIndex;
    m_state.transitionElapsed = 0.0f;
    m_state.transitionStartSpeed = getSpeed(oldIndex);
    // Spawn points on the soldier work while it lies down and are switched off for any other pose.
    enableChildSpawnPoints(m_state.wantedPose == SPLying);
    // Crouching down, or standing up from a crouch, is heard.
    const bool crouching = m_state.wantedPose == SPCrouching;
    if (m_sound && (crouching || (m_state.pose == SPCrouching && m_state.wantedPose == SPStanding)))
        m_sound->playCrouch(soundView());
    const int sender = getOccupingPlayer() ? getOccupingPlayer()->getIndex() : -1;
    handleEvent(SEBeforePoseChange, sender, 0);
    setPose(m_state.wantedPose);
    handleEvent(SEAfterPoseChange, sender, 0);
    setItemsHidden(m_itemsHidden);
    updateSpeedIndex();
    // Set again because updateSpeedIndex skips an unchanged index; equal indices give a duration
    // of 0 here.
    m_state.transitionDuration = transitionTime(oldIndex, m_state.speedIndex);
}

bool updateTreeVisibility(IObject* object, bool first, bool second, VisualStatesFunction visualStates)
{
    if (!object)
        return false;
    const int templateClass = soldierTemplateClassOf(object);
    const bool counted = templateClass == kClassIdSoldierTemplate || templateClass == kSoldierProjectileClass ||
                         templateClass == world::kClassIdPlayerControlTemplate;
    // A soldier, projectile or controllable object inside another tree is left as it is, but
    // counts as visible, so the parents that carry it are not hidden.
    if (counted && world::getRoot(object) != object)
        return true;
    bool childVisible = false;
    for (IObject* child = object->getFirstChild(); child; child = child->getNextSibling())
        if (updateTreeVisibility(child, first, second, visualStates))
            childVisible = true;
    bool firstState = false;
    bool secondState = false;
    // Objects without visual states keep their flag and just pass on whether a child is visible.
    if (!visualStates || !visualStates(object, firstState, secondState))
        return childVisible;
    // A state counts when its view is asked for. With first true and second false, an object
    // having just the second state is hidden unless a child is visible.
    const bool visible = (firstState && first) || (secondState && second) || childVisible;
    if (visible)
        object->updateFlags(world::OFIsVisible, 0);
    else
        object->updateFlags(0, world::OFIsVisible);
    return visible;
}

bool Soldier::takeFullResend()
{
    // Reading clears the request, so it is answered with true once and must be acted on by that
    // caller.
    const bool requested = m_net.fullResend;
    m_net.fullResend = false;
    return requested;
}

world::IObject* Soldier::getItemInHands()
{
    // Slot 0 counts here, unlike in handleEvent, and the slot may itself be empty, so null is a
    // normal answer.
    if (m_activeItemIndex < 0 || m_activeItemIndex >= static_cast<int>(m_items.size()))
        return nullptr;
    return m_items[static_cast<std::size_t>(m_activeItemIndex)];
}

void Soldier::selectItem(world::IObject* item)
{
    if (!item)
        return;
    // Changes the index alone. An item in no slot leaves the earlier choice in place, with no
    // report to the caller.
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == item) {
            m_activeItemIndex = static_cast<int>(i);
            return;
        }
    }
}

} // namespace game
