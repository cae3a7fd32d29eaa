// The player-controlled object's input routing and upkeep: the damage
// scaling of the occupant's input, its routing to the seated soldier, the
// weapons and the input parts, the regulation, the per-step update (keep
// awake, sprint, ammunition status), the random drive, the object events
// (abandoned-vehicle decay, settling, destruction) and the kill material.

#include "Game/Objects/Game/PlayerControlObject.h"

#include "Core/Math/Random.h"
#include "Core/SimulationClock.h"
#include "Game/Objects/Base/IInputPart.h"
#include "Game/Objects/Base/RotationalBundle.h"
#include "Game/Objects/Game/GameTemplateAccess.h"
#include "Game/Objects/Game/IObjectSpawner.h"
#include "Game/Objects/Game/SoldierRules.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ISoldier.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>

namespace game {

namespace {

// Player input actions the vehicle reads.
enum PcoInputAction : int {
    // The values index the frame's values array and name the bit in validMask, so they cannot be
    // renumbered freely. randomDriveInput also loops over 0 to 2 and relies on those being yaw,
    // pitch and roll.
    PcoYaw = 0,
    PcoPitch = 1,
    PcoRoll = 2,
    PcoThrottle = 3,
    PcoMouseLookX = 4,
    PcoMouseLookY = 5,
    PcoCameraX = 6,
    PcoCameraY = 7,
    PcoFire = 8,
    PcoMouseLook = 11,
    PcoAltFire = 31,
    PcoCrouch = 38,
};

// The random drive renews its values every 10 s.
constexpr float kPcoRandomDrivePeriod = 10.0f;
// Abandoned vehicles are checked every 5 s, and every 0.5 s while decaying.
constexpr float kPcoAbandonedCheckPeriod = 5.0f;
// Serves both as the callback delay and as the amount taken off m_timeToLive at each decay step,
// so the countdown stays in seconds if it changes. kPcoDecayDamage is a cost per step, so the
// damage per second would change with it.
constexpr float kPcoDecayPeriod = 0.5f;
// Each decay step costs this, times the spawner's decay damage when the
// vehicle came from a spawner.
constexpr float kPcoDecayDamage = 0.5f;

// The range test comes first because shifting the 64-bit mask by a negative count or by 64 or more
// is undefined. Template-supplied actions, such as those of m_regulateInput, pass through here
// too, so one outside 0 to 63 simply counts as not valid.
bool pcoInputValid(const io::PlayerInputFrame& input, int action)
{
    return action >= 0 && action < 64 && (input.validMask >> action & 1u);
}

// The threshold is strict: an analog value of exactly 0.5 is not a press, and neither is a large
// value whose valid bit is clear.
bool pcoInputPressed(const io::PlayerInputFrame& input, int action)
{
    return pcoInputValid(input, action) && input.values[action] > 0.5f;
}

// Actions without their valid bit keep whatever value they hold, and the mask itself is not
// changed.
void pcoScale(io::PlayerInputFrame& input, std::initializer_list<int> actions, float factor)
{
    for (int a : actions)
        if (pcoInputValid(input, a))
            input.values[a] *= factor;
}

// Overwrites valid actions only and leaves their valid bits set, so a receiver sees an explicit
// zero rather than an absent input.
void pcoSet(io::PlayerInputFrame& input, std::initializer_list<int> actions, float value)
{
    for (int a : actions)
        if (pcoInputValid(input, a))
            input.values[a] = value;
}

// 1 - level / steps; no scaling (1) for a step count of 0.
float pcoEmpFactor(int level, int steps)
{
    // Guards the division below. Level 1 of 4 steps gives 0.75, and level 4 of 4 gives 0, which
    // cancels the input. The factor stays within 0 to 1 only while the level lies between 0 and
    // the step count.
    if (steps <= 0)
        return 1.0f;
    return 1.0f - static_cast<float>(level) / static_cast<float>(steps);
}

math::RandomGenerator& pcoRandomDriveGenerator()
{
    // One generator with a fixed seed, built on first use and shared by all randomly driven
    // vehicles, so what one vehicle draws depends on how many draws the others made before it.
    static math::RandomGenerator generator(1);
    return generator;
}

float pcoRandomDriveDraw()
{
    // For a non-negative x the result lies above 0 and at most 1: setting bit 7 makes the shifted
    // value at least 1, and the largest, 16777215, becomes 16777216 after the addition, which
    // scales to exactly 1. randomDriveInput needs the draw to stay above 0 when it rounds up.
    const std::int32_t x = pcoRandomDriveGenerator().next();
    return static_cast<float>(((static_cast<std::uint32_t>(x) | 128u) >> 7) + 1u) * (1.0f / 16777216.0f);
}

float pcoClampUnit(float v)
{
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace

// --- damage scaling -----------------------------------------------------------

void PlayerControlObject::applyDamageScaling(io::PlayerInputFrame& input)
{
    // A root without armor ends the whole scaling, the critical-damage step included, since both
    // the EMP level and the critical state are read from the root's armor.
    world::IObject* root = world::getRoot(this);
    world::IArmorComponent* rootArmor = armorOfObject(root);
    if (!rootArmor)
        return;
    bool partScaled = false;
    // For a position below the root, the climb through the parents finds the nearest armor. If
    // that is the root's own armor, there is no separate part to scale and the root's step further
    // down does the work.
    if (root != this) {
        world::IArmorComponent* partArmor = nullptr;
        for (world::IObject* o = this; o && !partArmor; o = o->getParent())
            partArmor = armorOfObject(o);
        if (partArmor && partArmor != rootArmor) {
            // The root's EMP level is copied into the part's armor and then read back, so the part
            // is scaled by the level its own armor reports and by its own step count.
            const int level = rootArmor->getEmpLevel();
            partArmor->setEmpLevel(level);
            const int partLevel = partArmor->getEmpLevel();
            if (partArmor->takesEmpDamage() && partLevel > 0) {
                // Keeps the root's step from scaling the same axes again: at level 2 of 4 on both
                // armors the input should end at one half, not at one quarter.
                partScaled = true;
                pcoScale(input, {PcoThrottle, PcoYaw, PcoPitch, PcoRoll, PcoMouseLookX, PcoMouseLookY},
                         pcoEmpFactor(partLevel, partArmor->getEmpDamageNumStep()));
            }
        }
    }
    const int level = rootArmor->getEmpLevel();
    if (rootArmor->takesEmpDamage() && level > 0) {
        // A position with an automatic controller is not scaled in proportion. Level 1 leaves its
        // input alone, and from level 2 on its steering, look, camera and fire inputs are zeroed,
        // whether or not the part was scaled before.
        const bool autoControlled = m_pcoTemplate && !m_pcoTemplate->m_autoControllerTemplateName.empty();
        if (autoControlled) {
            if (level > 1) {
                // Reading the level brought its update tick to now: f is 0
                // on the server.
                pcoSet(input, {PcoYaw, PcoPitch, PcoRoll, PcoThrottle, PcoMouseLookX, PcoCameraX, PcoCameraY,
                               PcoFire, PcoMouseLook, PcoAltFire},
                       0.0f);
                pcoSet(input, {PcoMouseLookY}, 0.0f);
            }
        } else if (!partScaled) {
            pcoScale(input, {PcoThrottle, PcoYaw, PcoPitch, PcoRoll},
                     pcoEmpFactor(level, rootArmor->getEmpDamageNumStep()));
        }
    }
    // Multiplies on top of any EMP scaling, so an axis already halved with a modifier of 0.5 ends
    // at one quarter.
    if (m_pcoTemplate && m_pcoTemplate->m_scaleInputOnCriticalDamage) {
        if (rootArmor->isCriticallyDamaged())
            pcoScale(input, {PcoThrottle, PcoYaw, PcoPitch, PcoRoll, PcoMouseLookX, PcoMouseLookY},
                     m_pcoTemplate->m_criticalDamageScaleModifier);
    }
}

// --- routing --------------------------------------------------------------------

void PlayerControlObject::handlePlayerInput(world::IPlayer* player, const io::PlayerInputFrame& received, float dt,
                                            int flags)
{
    // Works on a copy because the caller's record is const and because the crouch test further
    // down reads the record as it was received. The player may be null: update passes null for the
    // random drive.
    io::PlayerInputFrame input = received;
    applyDamageScaling(input);
    // The automatic controllers' manager comes with the AI library; while
    // none is present the controller is skipped.
    if (m_inputFrozen)
        pcoSet(input, {PcoThrottle, PcoYaw, PcoPitch, PcoRoll}, 0.0f);
    // The seated soldier gets the damage-scaled record, with the freeze applied, before regulation
    // and the ducking cut-off. Flags are passed as 0, so flag 4 does not carry over to him.
    if (world::IObject* seated = m_childVehicle.get())
        if (auto* control = static_cast<world::IPlayerControlObject*>(
                seated->queryInterface(world::kIdPlayerControlObject)))
            control->handlePlayerInput(player, input, dt, 0);
    if (!(flags & 4))
        for (world::IObject* w : m_allWeapons)
            if (IFireArm* f = asFireArm(w))
                f->receivePlayerInput(input, false);
    // A second copy, so that regulation and the ducking cut-off reach the input parts only. The
    // soldier and the weapons have already been served from the other record.
    io::PlayerInputFrame parts = input;
    if (m_isOccupied)
        applyRegulation(parts, dt);
    // Ducking follows the crouch input at every call, so releasing the key stands the occupant up
    // again. It is set before the cut-off below, which therefore acts in the same call.
    if (m_seatAnimation && m_pcoTemplate && m_pcoTemplate->m_allowDucking)
        setDucking(pcoInputPressed(received, PcoCrouch));
    if (m_ducking && m_pcoTemplate && m_pcoTemplate->m_disableInputWhileDucking)
        for (float& v : parts.values)
            v = 0.0f;
    // Parts are raw pointers of mixed types; one that is neither a RotationalBundle nor an
    // IInputPart is passed over.
    for (world::IObject* part : m_inputParts)
        if (auto* rotational = dynamic_cast<world::RotationalBundle*>(part))
            rotational->handlePlayerInput(player, parts, dt, flags);
        else if (auto* other = dynamic_cast<world::IInputPart*>(part))
            other->handlePlayerInput(player, parts, dt, flags);
}

// Computes four correction values (yaw, pitch, roll, vertical) from the root's motion, each
// clamped to -1 to 1, and merges each into the input action the template assigns to it. The root
// is used even for a turret or seat, because its physics node carries the motion.
void PlayerControlObject::applyRegulation(io::PlayerInputFrame& input, float dt)
{
    if (!m_pcoTemplate)
        return;
    // Stops before any physics work when the template assigns no action. The same test rejects a
    // dt of 0 or less, which is divided by below.
    bool any = false;
    for (int action : m_pcoTemplate->m_regulateInput)
        any = any || action != kPcoNoInput;
    world::IObject* root = world::getRoot(this);
    physics::IPhysicsNode* node = physics::getPhysicsNode(root);
    if (!any || !node || dt <= 0.0f)
        return;
    const math::Mat4& m = root->getAbsoluteTransformation();
    const math::Vec3 w = node->getAngularVelocity();
    const math::Vec3 wdt = w * (1.0f / dt);
    // Axes 0, 1, 2 of the local frame are the matrix rows: pitch about the
    // side axis, yaw about the up axis, roll about the forward axis.
    float regulated[4] = {};
    const int rows[3] = {1, 0, 2}; // yaw, pitch, roll in the template's order
    for (int axis = 0; axis < 3; ++axis) {
        // The dot products project the world-space vectors onto one local axis, so the correction
        // stays tied to the vehicle's own axes however it is turned.
        const math::Vec3 r = m.getRow(rows[axis]);
        const float localRate = w.x * r.x + w.y * r.y + w.z * r.z;
        const float localAccel = wdt.x * r.x + wdt.y * r.y + wdt.z * r.z;
        const math::Vec2& ab = m_pcoTemplate->m_regulate[axis];
        regulated[axis] = pcoClampUnit((localAccel * ab.y + localRate) * ab.x);
    }
    {
        const float c1 = std::cos(m_pcoTemplate->m_maxVertRegAngle * 0.017453292f);
        const float c2 = std::cos(m_pcoTemplate->m_noVertRegAngle * 0.017453292f);
        // The height of the up axis, which is the cosine of the tilt for an unscaled matrix: 1
        // upright, 0 on its side. A larger angle has a smaller cosine, so up > c2 means tilted
        // less than m_noVertRegAngle.
        const float up = m.getRow(1).y;
        float r = 0.0f;
        if (up > c2) {
            const math::Vec2& ab = m_pcoTemplate->m_regulate[3];
            const float vy = node->getVelocity().y;
            const float fy = node->getAcceleration().y;
            // Full strength up to m_maxVertRegAngle, then a linear fade in the cosine down to 0 at
            // m_noVertRegAngle. With 30 and 60 degrees, c1 is 0.866 and c2 is 0.5, so an up of
            // 0.683 gives about half. Equal angles skip the fade, which would divide by 0.
            r = pcoClampUnit((fy * ab.y + vy) * ab.x);
            if (up < c1 && c1 != c2)
                r *= (up - c2) / (c1 - c2);
        }
        regulated[3] = r;
    }
    for (int axis = 0; axis < 4; ++axis) {
        const int action = m_pcoTemplate->m_regulateInput[axis];
        if (!pcoInputValid(input, action))
            continue;
        const float v = input.values[action];
        const float r = regulated[axis];
        // The correction replaces the player's value only when it pushes further in the same
        // direction, or when the player gives 0. With v = 0.3, r = 0.5 gives 0.5, while r = -0.5
        // leaves 0.3. A correction of 0 therefore never changes the input.
        if ((v <= 0.0f && r < v) || (v >= 0.0f && r > v))
            input.values[action] = r;
    }
}

// --- per-step update ---------------------------------------------------------------

const io::PlayerInputFrame& PlayerControlObject::randomDriveInput()
{
    const std::uint32_t tick = core::getTick();
    // The deadline starts at 0, so the first call draws at once. Later calls return the stored
    // record until 300 ticks (10 s at 30 ticks per second) have passed.
    if (tick >= m_randomDriveDeadline) {
        m_randomDriveDeadline = tick + static_cast<std::uint32_t>(kPcoRandomDrivePeriod * 30.0f);
        io::PlayerInputFrame& r = m_randomDriveInput;
        // A draw above 0 and up to 1 rounds up to 1 or 2, so either pitch or roll is the strong
        // axis, with a size between 0.6 and 1. The other axes stay within -0.4 to 0.4.
        const int selected = static_cast<int>(std::ceil(2.0f * pcoRandomDriveDraw()));
        const float sign = pcoRandomDriveDraw() > 0.5f ? -1.0f : 1.0f;
        for (int axis = 0; axis < 3; ++axis) {
            r.validMask |= std::uint64_t(1) << axis;
            const float u = pcoRandomDriveDraw();
            r.values[axis] = axis == selected ? (0.6f + u * 0.4f) * sign : -0.4f + u * 0.8f;
        }
        // Replaces the yaw drawn in the loop with full lock, in the same direction as the strong
        // axis. Full throttle follows.
        r.values[PcoYaw] = sign;
        r.validMask |= std::uint64_t(1) << PcoThrottle;
        r.values[PcoThrottle] = 1.0f;
    }
    return m_randomDriveInput;
}

int PlayerControlObject::computeAmmoStatus() const
{
    float sum = 0.0f;
    int count = 0;
    // Averages the fill of the weapons that can report one. A weapon that is skipped does not
    // enter the count, so it does not pull the average down as an empty one would.
    for (world::IObject* w : m_allWeapons) {
        IFireArm* f = asFireArm(w);
        if (!f)
            continue;
        // A weapon whose ammunition query answers the asked 100 counts as
        // full.
        if (f->getAmmoValue34(100.0f, 0.0f) == 100.0f) {
            sum += 1.0f;
            ++count;
            continue;
        }
        const int size = f->getMagazineSize();
        const int left = f->getMagazineCount();
        const int magazines = f->getMaxMagazines();
        // A magazine size of 0 (content) gives no fraction: the division
        // would be undefined.
        if (size == -1 || size == 0 || left == -1 || magazines == -1)
            continue;
        const float rounds = static_cast<float>(f->getMagazineRounds(0));
        float fraction;
        // Without spare magazines the loaded rounds decide. With one, 15 rounds of 30 and a count
        // of 1 give 0.5 + 1 - 1 = 0.5. With more, only the magazine count matters: 2 of 4 gives
        // 0.5, whatever is loaded.
        if (magazines == 0)
            fraction = rounds / static_cast<float>(size);
        else if (magazines == 1)
            fraction = rounds / static_cast<float>(size) + static_cast<float>(left) - 1.0f;
        else
            fraction = static_cast<float>(left) / static_cast<float>(magazines);
        if (!std::isfinite(fraction))
            continue;
        sum += fraction;
        ++count;
    }
    // A position with no weapon to measure reports full, the same 15 that m_ammoStatus starts
    // with. Otherwise the average is rounded down: one full and one half-full weapon give 0.75,
    // thus 11.25, reported as 11.
    if (count == 0)
        return 15;
    const float status = 15.0f * (sum / static_cast<float>(count));
    return static_cast<int>(std::floor(status < 0.0f ? 0.0f : (status > 15.0f ? 15.0f : status)));
}

void PlayerControlObject::update(float dt, int flags)
{
    // An unoccupied vehicle is driven through the same routing as a player's input. A sleeping
    // physics node is left asleep, and since m_isOccupied is false the regulation is skipped.
    if (m_randomDrive && vehicleRulesSayServer() && !m_isOccupied) {
        physics::IPhysicsNode* node = physics::getPhysicsNode(world::getRoot(this));
        if (node && !node->isSleeping())
            handlePlayerInput(nullptr, randomDriveInput(), dt, 0);
    }
    if (!(flags & 4)) {
        if (m_keepAwakeTimer > 0.0f) {
            // With a physics node the period ends when the node falls asleep, not after a time;
            // only an object without a node counts dt down.
            if (physics::IPhysicsNode* node = physics::getPhysicsNode(this)) {
                if (node->isSleeping()) {
                    m_keepAwakeTimer = -1.0f;
                    updateFlags(0, world::OFHasUpdate);
                    // Leaves the whole update, so the ammunition status, the Bundle and the camera
                    // get no step in this call. The timed branch below carries on instead.
                    return;
                }
            } else {
                m_keepAwakeTimer -= dt;
                if (m_keepAwakeTimer <= 0.0f) {
                    m_keepAwakeTimer = -1.0f;
                    updateFlags(0, world::OFHasUpdate);
                }
            }
        }
        if (m_pcoTemplate && m_pcoTemplate->m_sprintFactor > 0.0f) {
            // The start and stop events go straight to Bundle::handleEvent. This class's own
            // handleEvent would hand them to the occupant when the position has no cameras.
            const int sprintEvent = m_sprint.update(false, 0.0f, dt);
            if (sprintEvent == SSEStarted || sprintEvent == SSEStopped)
                Bundle::handleEvent(sprintEvent, 0, 0);
        }
        // The speed factor and the ambient sounds exist only where sounds
        // play (never on the server).
    }
    if (vehicleRulesSayServer())
        m_ammoStatus = computeAmmoStatus();
    if (hasVisibleSoldier())
        if (world::IObject* seated = m_childVehicle.get())
            seated->update(dt, flags);
    Bundle::update(dt, flags);
    // The active camera gets its step here while the position is occupied. When the seated object
    // is itself the camera, it is left to the occupant's step above, so it is not updated twice.
    if (m_isOccupied)
        if (world::IObject* camera = getActiveCamera())
            if (camera != m_childVehicle.get())
                camera->update(dt, flags);
    if (m_collisionRestoreTick != 0xFFFFFFFFu && core::getTick() >= m_collisionRestoreTick)
        m_collisionRestoreTick = 0xFFFFFFFFu;
}

// --- events -------------------------------------------------------------------------

void PlayerControlObject::handleEvent(int event, int a, int b)
{
    // An occupied position without cameras passes every event on to its occupant and handles none
    // itself, so none of the cases below run for it.
    if (world::IObject* seated = m_childVehicle.get()) {
        if (m_cameras.empty()) {
            seated->handleEvent(event, a, b);
            return;
        }
    }
    if (event == PCEFired && m_ducking && m_pcoTemplate && m_pcoTemplate->m_disableInputWhileDucking)
        return;
    switch (event) {
    case PCEFired: {
        bool alive = true;
        if (!armorOfObject(this)) {
            // The first armor found in the subtree decides.
            std::vector<world::IObject*> pending{this};
            // A queue makes the search breadth-first, so armor nearer to this object decides
            // before armor deeper down. A subtree with no armor at all counts as alive.
            world::IArmorComponent* first = nullptr;
            while (!pending.empty() && !first) {
                world::IObject* o = pending.front();
                pending.erase(pending.begin());
                first = armorOfObject(o);
                for (world::IObject* c = o->getFirstChild(); c; c = c->getNextSibling())
                    pending.push_back(c);
            }
            alive = !first || first->getDamageState() == 0;
        }
        // The event goes to the active weapon of each fire group and stops here; the Bundle does
        // not see it.
        if (alive)
            for (world::IObject* weapon : m_activeWeapons)
                if (weapon)
                    weapon->handleEvent(event, a, b);
        return;
    }
    case PCEAbandonedCheck:
        abandonedCheck();
        return;
    case PCESprintRequest:
    case PCESprintClear:
        // Only b == 0 has an effect, but both events end here whatever b is.
        if (b == 0) {
            if (event == PCESprintRequest)
                m_sprint.setRequested(false);
            else
                m_sprint.reset();
        }
        return;
    case PCESettle:
        // Springs come with the vehicle parts; none settles yet.
        break;
    default:
        break;
    }
    // The weapons lose their owner and the active slots are emptied before the occupant is put
    // out, so a later fire event finds nothing to fire. Bundle::handleEvent comes last, after the
    // position has been cleared.
    if (event == PCEDestroyed) {
        for (world::IObject* w : m_allWeapons)
            if (IFireArm* f = asFireArm(w)) {
                f->setOwner(nullptr);
                f->deselect();
            }
        for (world::IObject*& active : m_activeWeapons)
            active = nullptr;
        if (vehicleRulesSayServer() && m_childVehicle.get() && m_player)
            exit();
    }
    Bundle::handleEvent(event, a, b);
}

namespace {

// The template of the object spawner registered under the id, when that
// object is a spawner; null otherwise.
IObjectSpawnerTemplateAccess* pcoSpawnerTemplate(ISoldierRules* rules, int spawnerId, world::IObject*& spawner)
{
    // The out parameter is written in every case and may hold an object that is no spawner. Only a
    // non-null return value guarantees that it points to a spawner.
    spawner = rules && spawnerId != -1 ? rules->findObjectSpawner(spawnerId) : nullptr;
    world::IObjectTemplate* t = spawner ? spawner->getTemplate() : nullptr;
    if (!t || t->getClassId() != kClassIdObjectSpawnerTemplate)
        return nullptr;
    return static_cast<IObjectSpawnerTemplateAccess*>(t->queryInterface(kIdObjectSpawnerTemplateAccess));
}

// Whether a living player's soldier stands closer to the point than the
// square root of the squared radius.
bool pcoLivingSoldierNear(const math::Vec3& at, float radiusSquared)
{
    // Written as a negated comparison so that a NaN radius is rejected along with 0 and negative
    // ones.
    if (!world::g_playerManager || !(radiusSquared > 0.0f))
        return false;
    for (world::IPlayer* player : world::g_playerManager->getPlayers()) {
        if (!player || !player->isAlive() || player->getIsSpectator())
            continue;
        // Only a player whose current object is a soldier counts, so someone sitting in a vehicle
        // does not hold up the decay.
        world::IObject* soldier = player->getVehicle();
        if (!soldier || !world::asSoldier(soldier))
            continue;
        if (math::distanceSquared(soldier->getAbsolutePosition(), at) < radiusSquared)
            return true;
    }
    return false;
}

} // namespace

void PlayerControlObject::abandonedCheck()
{
    // Past this guard each path sets the timed callback exactly once, which keeps the check
    // running. A new early return must do the same, or the vehicle would no longer be checked.
    if (!vehicleRulesSayServer() || !world::g_objectManager)
        return;
    ISoldierRules* rules = getSoldierRules();
    // An occupant in any position holds the countdown where it is; unlike nearness to the spawner,
    // it does not restart it.
    if (isOccupied(true) || (rules && rules->isTitanPart(this))) {
        world::g_objectManager->addTimedCallback(this, PCEAbandonedCheck, kPcoAbandonedCheckPeriod);
        return;
    }
    const math::Vec3 at = getAbsolutePosition();
    // Standing near its spawner the vehicle waits, its countdown restarted.
    world::IObject* spawner = nullptr;
    IObjectSpawnerTemplateAccess* spawnerTemplate = pcoSpawnerTemplate(rules, m_spawnerId, spawner);
    if (spawnerTemplate && math::distance(at, spawner->getAbsolutePosition()) < spawnerTemplate->getDistance()) {
        world::g_objectManager->addTimedCallback(this, PCEAbandonedCheck, kPcoAbandonedCheckPeriod);
        m_timeToLive = m_timeToLiveReset;
        return;
    }
    // A living soldier within three blast radii of its armor pauses it.
    world::IArmorComponent* armor = armorOfObject(this);
    // An explosion radius of 5 gives 15, passed on squared as 225. Without armor the radius is 0
    // and nearby soldiers do not pause the decay.
    const float radius = armor ? 3.0f * armor->getExplosionRadius() : 0.0f;
    if (pcoLivingSoldierNear(at, radius * radius)) {
        world::g_objectManager->addTimedCallback(this, PCEAbandonedCheck, kPcoAbandonedCheckPeriod);
        return;
    }
    world::g_objectManager->addTimedCallback(this, PCEAbandonedCheck, kPcoDecayPeriod);
    // A value of 10 lasts 20 steps: the twentieth brings it to 0 and deals the first damage. It
    // then stays at or below 0, so damage follows at every further step until something restarts
    // the countdown.
    m_timeToLive -= kPcoDecayPeriod;
    if (m_timeToLive > 0.0f)
        return;
    // A spawner decay damage of 10 costs 5 per step, or 10 per second; without a spawner template
    // the cost is 0.5 per step.
    const float damage = spawnerTemplate ? kPcoDecayDamage * spawnerTemplate->getDecayDamage() : kPcoDecayDamage;
    if (rules)
        rules->applyDamage(this, damage, nullptr, at);
}

bool PlayerControlObject::onHit(world::IObject* other, const math::Vec3& velocity, const math::Vec3& normal,
                                const math::Vec3& offset, int material, int otherMaterial,
                                const world::CollisionHit* hit, const world::CollisionHit* otherHit)
{
    // The kill material bypasses Bundle::onHit altogether. A client deals no damage and returns
    // false, leaving the destruction to the server.
    if (otherMaterial == kPcoKillMaterial) {
        if (!vehicleRulesSayServer())
            return false;
        if (ISoldierRules* rules = getSoldierRules())
            rules->applyDamage(this, kPcoKillDamage, nullptr, getAbsolutePosition());
        return true;
    }
    return Bundle::onHit(other, velocity, normal, offset, material, otherMaterial, hit, otherHit);
}

} // namespace game
