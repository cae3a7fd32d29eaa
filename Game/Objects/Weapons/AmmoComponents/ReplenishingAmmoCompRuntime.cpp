/*
 * Feeds a tool's rounds from an ability value kept on the player's soldier or, without one, on the
 * kit at the root of the holder. The update searches for targets on a timer, then on the server
 * picks up projectiles and passes other targets to the projectile rules, draining the ability for
 * each success. Firing drains it too, and after both the magazine list is resized to what the
 * ability pays for. Targets are stored as handles and checked again before use, since they can
 * vanish between searches. In firing-only mode a stop flag holds replenishing back until a shot
 * clears it.
 */
#include "Game/Objects/Weapons/AmmoComponents/ReplenishingAmmoCompRuntime.h"

#include "Core/Vars.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Game/Kit.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Common/IProjectile.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Game/Objects/Weapons/TargetComponents/TargetingRules.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr int kReplenishHeal = 0;
constexpr int kReplenishTeam = 2;
// Time between searches, longer while the last search left targets in the list than while it is
// empty.
constexpr float kReplenishSearchBusy = 2.0f;
constexpr float kReplenishSearchIdle = 1.0f;
// Must stay above both search intervals: the timer is set to it after a pick-up so that the next
// unpaused update searches at once.
constexpr float kReplenishAfterPickUp = 3.0f;

int replenishTeamAbove(world::IObject* object)
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(object, &control);
    // A result of -1 means no control object stands above the object, which the team filter lets
    // through like a neutral team.
    return control ? control->getTeam() : -1;
}

} // namespace

core::IRefCounted* ReplenishingAmmoCompRuntime::create(ReplenishingAmmoComp* component)
{
    return asCreated(new ReplenishingAmmoCompRuntime(component));
}

ReplenishingAmmoCompRuntime::ReplenishingAmmoCompRuntime(ReplenishingAmmoComp* component)
    : AmmoCompRuntime(component, false)
{
}

world::IPlayer* ReplenishingAmmoCompRuntime::player() const
{
    GenericFireArm* arm = asGenericFireArm(getHolder());
    return arm ? arm->getOwner(false) : nullptr;
}

// --- the ability ---------------------------------------------------------------------------

float ReplenishingAmmoCompRuntime::getAbility()
{
    GenericFireArm* arm = asGenericFireArm(getHolder());
    world::IPlayer* owner = arm ? arm->getOwner(true) : nullptr;
    // The soldier's value wins over the kit's, and a negative one reads as 0.
    if (ISoldier* soldier = owner ? asGameSoldier(owner->getDefaultVehicle()) : nullptr)
        return std::max(soldier->getKitValue(), 0.0f);
    world::IObject* root = getHolder() ? world::getRoot(getHolder()) : nullptr;
    if (Kit* kit = asKit(root))
        return kit->getAbilityValue();
    return 0.0f;
}

void ReplenishingAmmoCompRuntime::drainAbility(float amount)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative amounts.
    if (!(amount > 0.0f) || !std::isfinite(amount))
        return;
    GenericFireArm* arm = asGenericFireArm(getHolder());
    world::IPlayer* owner = arm ? arm->getOwner(true) : nullptr;
    if (ISoldier* soldier = owner ? asGameSoldier(owner->getDefaultVehicle()) : nullptr) {
        // A negative value is left alone, because the clamp below would raise it to 0.
        if (soldier->getKitValue() >= 0.0f)
            soldier->setKitValue(std::max(soldier->getKitValue() - amount, 0.0f));
        // Returns even when nothing was drained, so the kit is never charged in the soldier's
        // place.
        return;
    }
    if (Kit* kit = asKit(getHolder() ? world::getRoot(getHolder()) : nullptr))
        kit->setAbilityValue(std::max(kit->getAbilityValue() - amount, 0.0f));
}

int ReplenishingAmmoCompRuntime::getMaxMagazines()
{
    if (magazines().front() == -1)
        return 1;
    const float cost = tool()->getAbilityCost();
    // The most magazines a full ability of 1 can pay for, plus one. A cost of 0.3 gives 1 +
    // trunc(3.33) = 4, and the template's own count is used when it is lower. A cost of 0 gives 1.
    const float fromCost = cost != 0.0f ? 1.0f + std::trunc(1.0f / cost) : 1.0f;
    const int mags = getNrOfMags();
    return std::isfinite(fromCost) && fromCost < static_cast<float>(mags) ? static_cast<int>(fromCost) : mags;
}

int ReplenishingAmmoCompRuntime::getMagazineCount()
{
    const int loaded = magazines().front();
    const int mags = getNrOfMags();
    if (loaded == -1 || mags == -1)
        return 1;
    int count = mags;
    const float cost = tool()->getAbilityCost();
    if (cost != 0.0f) {
        // Counts the loaded magazine too. With an ability of 0.5 and a cost of 0.25, one loaded
        // round gives 2 + 1 - 1 = 2 magazines, and an empty front gives 3.
        const float value = std::trunc(getAbility() / cost + 1.0f - static_cast<float>(loaded));
        count = std::isfinite(value) ? static_cast<int>(std::clamp(value, -1.0f, static_cast<float>(mags))) : mags;
    }
    // Never below 1, because the callers read the front of the list without testing whether it is
    // empty.
    return std::clamp(count, 1, std::max(mags, 1));
}

void ReplenishingAmmoCompRuntime::followAbility()
{
    std::vector<int>& list = magazines();
    if (list.front() == -1)
        return;
    // Shrinking drops magazines from the back, so the loaded one at the front keeps its rounds.
    // Added ones start full.
    list.resize(static_cast<std::size_t>(getMagazineCount()), getMagSize());
}

void ReplenishingAmmoCompRuntime::onFired(int, int rounds)
{
    if (rounds > 0 && magazines().front() != -1) {
        // Three rounds at a cost of 0.25 take 0.75 from the ability. The list is refitted only at
        // the end, once both the ability and the front magazine have their new values.
        drainAbility(static_cast<float>(rounds) * tool()->getAbilityCost());
        spendSimple(rounds);
    }
    // Any shot lifts the stop, even one that spent no rounds.
    m_stopped = false;
    setAutoReloadWanted(tool()->getAutoReload() && magazines().front() == 0);
    followAbility();
}

// --- input ---------------------------------------------------------------------------------

bool ReplenishingAmmoCompRuntime::onFireInput(bool, bool)
{
    // Relies on the targets of an earlier search, so a firing-only tool cannot fire until the
    // update has found something along the aim.
    if (tool()->getOnlyActiveWhileFiring() && !hasLiveTarget())
        return false;
    // Firing needs a reserve of ten steps' drain: at 0.05 per step the ability must be at least
    // 0.5. The update itself goes on down to a single step's drain.
    if (getAbility() < 10.0f * tool()->getAbilityDrainPerStep())
        return false;
    return !isMagazineEmpty();
}

void ReplenishingAmmoCompRuntime::onFireInputSelected(bool)
{
    // The flag halts replenishing only. Searches go on, so there can be a target ready when the
    // next shot clears it.
    if (tool()->getOnlyActiveWhileFiring())
        m_stopped = true;
}

void ReplenishingAmmoCompRuntime::activate()
{
    if (tool()->getOnlyActiveWhileFiring())
        m_stopped = true;
    AmmoCompRuntime::activate();
}

// --- targets -----------------------------------------------------------------------------------

world::IObject* ReplenishingAmmoCompRuntime::liveTarget(std::size_t index) const
{
    // The handle can yield null, or an object that is still there but already destroyed. Both
    // count as no target.
    world::IObject* object = m_targets[index].get();
    return object && !object->isObjectDestroyed() ? object : nullptr;
}

bool ReplenishingAmmoCompRuntime::hasLiveTarget() const
{
    for (std::size_t i = 0; i < m_targets.size(); ++i)
        if (liveTarget(i))
            return true;
    return false;
}

std::vector<world::IObject*> ReplenishingAmmoCompRuntime::getTargets() const
{
    std::vector<world::IObject*> targets;
    for (std::size_t i = 0; i < m_targets.size(); ++i)
        if (world::IObject* object = liveTarget(i))
            targets.push_back(object);
    return targets;
}

bool ReplenishingAmmoCompRuntime::passesTeamFilter(world::IObject* object, world::IPlayer* player) const
{
    static const int* ignoreTeam = core::Vars::getInt("replenish-ignoreteam", 0);
    // The pointer is looked up once but the value is read on each call. At 1 or more the team no
    // longer matters.
    if (*ignoreTeam >= 1)
        return true;
    const int type = tool()->getReplenishingType();
    const int own = player->getTeam();
    if (IProjectile* projectile = asProjectile(object)) {
        world::IPlayer* owner = projectile->getOwningPlayer();
        // A projectile without an owner counts as team 0 and passes for everyone.
        const int team = owner ? owner->getTeam() : 0;
        return team == own || team == 0 || type == kReplenishHeal;
    }
    const int team = replenishTeamAbove(object);
    // The two exemptions differ: the heal type ignores the team for projectiles only, this type
    // for everything else.
    return team == own || team == 0 || team == -1 || type == kReplenishTeam;
}

bool ReplenishingAmmoCompRuntime::isTarget(world::IObject* object, world::IPlayer* player)
{
    if (!object || object->isObjectDestroyed() || !passesTeamFilter(object, player))
        return false;
    // A dropped projectile is picked up rather than replenished.
    if (asProjectile(object))
        return true;
    return projectileRules().replenishTarget(tool()->getReplenishingType(), object, tool()->getAbilityStrengthPerStep(),
                                             player, tool()->getAbilityMaterial(), true);
}

void ReplenishingAmmoCompRuntime::search(world::IPlayer* player)
{
    // Cleared before the checks, so a search that gives up leaves no stale targets and the shorter
    // idle interval applies.
    m_targets.clear();
    world::IObject* holder = getHolder();
    world::IObject* root = holder ? world::getRoot(holder) : nullptr;
    const float radius = tool()->getAbilityRadius();
    if (!root || !std::isfinite(radius) || radius < 0.0f)
        return;
    std::vector<world::IObject*> candidates;
    if (!tool()->getOnlyActiveWhileFiring()) {
        world::IObjectManager* objects = world::g_objectManager;
        if (!objects)
            return;
        world::ObjectList found;
        objects->querySphere(root->getAbsolutePosition(), radius, found, nullptr, false);
        world::IObject* ownVehicle = player->getVehicle() ? world::getRoot(player->getVehicle()) : nullptr;
        for (world::IObject* object : found) {
            candidates.push_back(object);
            // The soldiers sitting with the player in his vehicle.
            auto* seat = static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject));
            world::IPlayer* occupant = seat ? seat->getOccupingPlayer() : nullptr;
            // The root comparison limits this to the player's own vehicle. Occupants of other
            // vehicles nearby are not added through their seats.
            if (occupant && occupant != player && world::getRoot(object) == ownVehicle)
                if (world::IObject* soldier = occupant->getDefaultVehicle())
                    candidates.push_back(soldier);
        }
    } else {
        world::IObject* controlled = player->getVehicle();
        world::IPlayerControlObject* control = nullptr;
        world::findPlayerControlAncestor(controlled, &control);
        world::IObject* camera = control ? control->getActiveCamera() : nullptr;
        // The aim comes from the active camera, else from the controlled object, else from the
        // root of the holder.
        const math::Mat4 view = (camera ? camera : controlled ? controlled : root)->getAbsoluteTransformation();
        const math::Vec3 from = view.getTranslation();
        // Leaves the holder's own root out, as the ray starts at or near it and could otherwise
        // end there.
        world::ExcludeRootFilter filter(root, world::OFHasCollision);
        world::IObject* hit = nullptr;
        math::Vec3 point;
        // The ray runs for the ability radius along the third row of the view matrix, and adds one
        // candidate at most.
        if (targetingRules().castObjectRay(from, from + view.getRow(2) * radius, filter, hit, point) && hit)
            candidates.push_back(hit);
    }
    for (world::IObject* found : candidates) {
        // A part without armor of its own (a soldier's camera or the items
        // he carries, a vehicle's seat) stands for the armored object it
        // belongs to, which is replenished once however many of its parts
        // are near; with no armor above it, it stands for itself.
        world::IObject* candidate = found;
        // A projectile stands for itself even when attached below an armored object. Climbing from
        // it would replace the pick-up with its carrier.
        if (!asProjectile(found))
            while (candidate && !armorOfObject(candidate))
                candidate = candidate->getParent();
        if (!candidate)
            candidate = found;
        const bool listed = std::any_of(m_targets.begin(), m_targets.end(),
                                        [candidate](const world::ObjectHandlePtr& h) { return h.get() == candidate; });
        if (!listed && isTarget(candidate, player))
            m_targets.emplace_back(candidate->getHandle());
    }
}

bool ReplenishingAmmoCompRuntime::pickUp(world::IObject* projectile, world::IPlayer* player)
{
    // Only a wrecked projectile is refused. One without armor can be picked up.
    world::IArmorComponent* armor = armorOfObject(projectile);
    if (armor && armor->isWreck())
        return false;
    world::IObject* soldier = player->getDefaultVehicle();
    if (soldier)
        for (world::IObject* child = soldier->getFirstChild(); child; child = child->getNextSibling()) {
            GenericFireArm* weapon = asGenericFireArm(child);
            // Templates are compared by identity. The loop does not stop at the first match, so
            // each matching weapon directly below the soldier is given ammunition.
            if (!weapon || weapon->getProjectileTemplate() != projectile->getTemplate())
                continue;
            if (auto* ammo = static_cast<IAmmoComp*>(weapon->getExtension(kIdAmmoComp, kIdAmmoComp)))
                ammo->addAmmo(1, false, false, false);
        }
    // The notification is handed the projectile, so it has to come before the destruction. Both
    // happen even if no weapon took the round.
    projectileRules().notifyMineTriggered(projectile);
    projectileRules().destroyObject(projectile);
    return true;
}

// --- the step ------------------------------------------------------------------------------------

void ReplenishingAmmoCompRuntime::update(float dt, int flags)
{
    AmmoCompRuntime::update(dt, flags);
    world::IPlayer* owner = player();
    // A material of -1 turns off both searching and replenishing.
    if (!owner || tool()->getAbilityMaterial() == -1)
        return;
    const bool paused = owner->isReplenishPaused();
    const float interval = m_targets.empty() ? kReplenishSearchIdle : kReplenishSearchBusy;
    // The timer keeps running during a pause, so a search that fell due meanwhile happens in the
    // first update after it.
    if (!paused && m_searchTimer > interval) {
        search(owner);
        m_searchTimer = 0.0f;
    } else if (std::isfinite(dt) && dt > 0.0f) {
        m_searchTimer += dt;
    }
    const float drain = tool()->getAbilityDrainPerStep();
    // Searching above runs on clients too, but only the server changes targets. The ability is
    // tested once for the whole step: with 0.05 left and a drain of 0.04, two targets are both
    // served and the ability ends at 0.
    if (!projectileRules().isServer() || getAbility() < drain || m_stopped || paused)
        return;
    float strength = tool()->getAbilityStrengthPerStep();
    const float bonus = owner->getReplenishStrengthBonus();
    // The bonus is a factor, so 1.5 turns a strength of 2 into 3. Zero, negative or non-finite
    // values leave the strength as it is instead of cancelling it.
    if (bonus > 0.0f && std::isfinite(bonus))
        strength *= bonus;
    bool pickedUp = false;
    // By index: a pick-up or a replenish may reach back into this list.
    for (std::size_t i = 0; i < m_targets.size(); ++i) {
        world::IObject* target = liveTarget(i);
        if (!target)
            continue;
        if (asProjectile(target)) {
            pickedUp = pickUp(target, owner) || pickedUp;
            continue;
        }
        // The ability is drained per target and only on success, so a target the rules turn down
        // costs nothing.
        if (projectileRules().replenishTarget(tool()->getReplenishingType(), target, strength, owner,
                                              tool()->getAbilityMaterial(), false))
            drainAbility(drain);
    }
    if (pickedUp)
        m_searchTimer = kReplenishAfterPickUp;
    followAbility();
}

} // namespace game
