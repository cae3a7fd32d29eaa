// The server's rules of a hit before the damage model applies it: the
// health cap, who is credited, team protection, team-damage reports and the
// damage a part passes on to its parent; the hit indicator and hit counts of
// explosions and projectiles; and the scoring of repair, heal, ammunition and
// team change.

#include "Game/GameLogic/ServerGameLogic.h"

#include "Game/Common/AIEvents.h"
#include "Core/EventManager.h"
#include "Core/SimulationClock.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/GameLogic/IScoreManager.h"
#include "Game/Common/ITitanManager.h"
#include "Game/Common/IGameServer.h"
#include "Game/Objects/GameLogicComp/GameEventNames.h"
#include "Game/Objects/GameLogicComp/GameLogicRuntimes.h"
#include "Game/Objects/GameLogicComp/PythonTemplate.h"
#include "Game/ServerSettings/IGameSettings.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ISoldier.h"
#include "Scene/Object/ITeamChangeComponent.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace game {

// May be null: each use in this file tests it first, and damageObject then takes the hit as having
// removed nothing.
IDamageModel* g_damageModel = nullptr;

using world::IArmorComponent;
using world::IObject;
using world::IPlayerControlObject;

// Climbs from the object through its parents and returns the first armor met, so a part without an
// armor of its own is hurt through its parent's. Null in gives null out.
IArmorComponent* findArmor(IObject* object)
{
    for (IObject* o = object; o; o = o->getParent()) {
        if (IArmorComponent* armor = findOwnArmor(o))
            return armor;
    }
    return nullptr;
}

// The same climb as findArmor, but it returns the object that carries the armor rather than the
// armor.
IObject* findArmoredObject(IObject* object)
{
    for (IObject* o = object; o; o = o->getParent()) {
        if (findOwnArmor(o))
            return o;
    }
    return nullptr;
}

// Does not climb: damageObject compares this with findArmor to tell whether a part took the hit on
// its own armor or on an ancestor's.
IArmorComponent* findOwnArmor(IObject* object)
{
    void* found = object ? object->getExtension(world::kExtArmor, world::kExtArmor) : nullptr;
    // The extension is held as an untyped pointer, so it goes back to IRefCounted first; casting
    // it straight to the armor interface would be wrong if that base sits at another offset.
    return found ? static_cast<IArmorComponent*>(static_cast<core::IRefCounted*>(found)) : nullptr;
}

namespace {

// Null for a null object and for one that offers no player control, so callers need to test only
// the result.
IPlayerControlObject* damageControlOf(IObject* object)
{
    return object ? static_cast<IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject))
                  : nullptr;
}

// The first occupant of the object or of one of its positions.
world::IPlayer* damageFirstOccupant(IPlayerControlObject* control)
{
    if (!control)
        return nullptr;
    if (world::IPlayer* occupant = control->getOccupingPlayer())
        return occupant;
    // The positions are asked only when the object itself has no occupant, and the order of the
    // list decides who counts as first.
    for (IObject* position : control->getPositionObjects()) {
        if (IPlayerControlObject* seat = damageControlOf(position)) {
            if (world::IPlayer* occupant = seat->getOccupingPlayer())
                return occupant;
        }
    }
    return nullptr;
}

// Player first, object second, the order the point events here use; the repair event of
// dispatchRepairScriptEvent passes them the other way round.
ScriptArguments damageScriptArgs(world::IPlayer* player, IObject* object)
{
    return {ScriptValue::player(player), ScriptValue::object(object)};
}

// ECGameLogicGLTeamDamage {kind, victim, attacker} to one player.
void damageSendTeamDamage(int kind, int victim, int attacker, int receiver)
{
    IGameServerServices* services = getGameServerServices();
    // A negative receiver means nobody: reportTeamDamage passes -1 for a vehicle without an
    // occupant.
    if (!services || receiver < 0)
        return;
    std::uint8_t payload[12];
    const std::int32_t values[3] = {kind, victim, attacker};
    for (int i = 0; i < 3; ++i) {
        const auto v = static_cast<std::uint32_t>(values[i]);
        // Lowest byte first by shifting, so the layout does not depend on the host's byte order: 1
        // becomes 01 00 00 00, and -1 becomes ff ff ff ff.
        for (int b = 0; b < 4; ++b)
            payload[i * 4 + b] = static_cast<std::uint8_t>(v >> (8 * b));
    }
    auto* notice = new PostRemoteEvent(core::kEventCategoryGameLogic, ECGameLogicGLTeamDamage, false, payload, 12, 0.0f);
    services->sendEventToConnectedPlayer(notice, receiver);
    // Gives back this function's own reference once the event has been handed over.
    notice->release();
}

float damageNow()
{
    return static_cast<float>(core::getGameTime());
}

} // namespace

// Settles a hit in order on a copy of the call: refusals, health cap, credit, team protection, the
// damage model, the team-damage report, then the share for the parent. The parent's share goes
// through this same method again with the propagated mark set, so damage can climb several levels.
// The order matters: the report and the share both need the state the model leaves behind.
bool ServerGameLogic::damageObject(const DamageCall& given)
{
    DamageCall call = given;
    IObject* object = call.object;
    // Hits count while the round is played (1) and while its end is shown (2); in the other states
    // they are dropped.
    if (!object || (m_gameStatus != 1 && m_gameStatus != 2))
        return false;
    IArmorComponent* armor = findArmor(object);
    // Written as a negated comparison so that a damage that is not a number is refused along with
    // anything below 0.1.
    if (!armor || !(call.damage >= 0.1f))
        return false;
    // A destroyed titan part takes only the damage meant for it.
    if (g_titanManager && g_titanManager->isTitanPart(object) && armor->getHitPoints() <= 0.0f && call.kind != -5)
        return false;
    // The health cap: below its level only children still hurt the object.
    if (!call.propagated) {
        // A level of -100 or lower switches the cap off.
        const float level = armor->getOnlyDamageFromChildrenLevel();
        if (level > -100.0f) {
            const float percentage = armor->getPercentage();
            if (percentage <= level)
                return false;
            float cap;
            // What remains above the level is the most this hit may take: with 300 of 500 hit
            // points and a level of 20, the cap is 300 - 100 = 200, so a hit of 250 goes on as
            // 200.
            if (percentage >= 0.0f && level >= 0.0f)
                cap = armor->getHitPoints() - level * 0.01f * armor->getMaxHitPoints();
            else if (percentage >= 0.0f)
                cap = armor->getWreckHitPoints() * (percentage * armor->getMaxHitPoints() + std::fabs(level)) * 0.01f;
            else
                cap = std::fabs(percentage) * armor->getWreckHitPoints() * 0.01f;
            call.damage = std::min(call.damage, cap);
        }
    }
    // Credit.
    if (IPlayerControlObject* damaging = damageControlOf(call.damagingObject)) {
        // The damaging object's team replaces the one in the call, but its occupant only fills in
        // a missing attacker; an attacker named by the caller stays.
        call.damagingTeam = damaging->getTeam();
        if (!call.attacker)
            call.attacker = damaging->getOccupingPlayer();
    }
    // Damage that names nobody is credited to whoever hurt this armor last.
    if (!call.attacker)
        call.attacker = armor->getLastAttacker();
    // Filled in only when both are missing, so that the pair is not mixed from two different hits.
    if (!call.sourceA && !call.sourceB)
        armor->getLastDamagingObjects(call.sourceA, call.sourceB);
    IObject* root = world::getRoot(object);
    // Protection goes by the team of the root, so a part is judged by the whole it belongs to. A
    // protected hit goes on with zero damage instead of returning: the model still gets it and the
    // result below is still worked out.
    IPlayerControlObject* rootControl = damageControlOf(root);
    // Team protection.
    if (!call.propagated && !armor->getTakeDamageFromOwnTeam() && call.attacker && rootControl &&
        call.attacker->getTeam() == rootControl->getTeam())
        call.damage = 0.0f;
    // Both values must be read before the model runs; the shares for the parent depend on the
    // state and the hit points from before the hit.
    const int stateBefore = armor->getDamageState();
    const float hitPointsBefore = armor->getHitPoints();
    float effective = 0.0f;
    if (g_damageModel)
        effective = g_damageModel->applyDamage(call, *armor);
    if (call.attacker)
        reportTeamDamage(call, *armor, call.attacker);
    // The part passes damage on to its parent (only a part with an armor of
    // its own: otherwise the armor hit was the parent's already).
    IObject* parent = object->getParent();
    if (parent && parent != object && armor == findOwnArmor(object)) {
        // Null when the parent has no armor itself. The shares then count as plain amounts, and
        // the recursive call looks for an armor further up.
        IArmorComponent* parentArmor = findOwnArmor(parent);
        const int stateAfter = armor->getDamageState();
        DamageCall passed = call;
        passed.object = parent;
        // The mark makes the recursive call skip the health cap and team protection, which were
        // settled on the part. Passed amounts below 0.1 are still dropped there.
        passed.propagated = true;
        const float wreckShare = armor->getParentDamageWreck();
        // Passed once, on the hit that takes the part from state 0 to 1; later hits on the wreck
        // do not repeat it. The share is a percentage of the parent's full hit points: 25 with a
        // maximum of 800 passes 200.
        if (stateBefore == 0 && stateAfter == 1 && wreckShare > 0.0f) {
            passed.damage = parentArmor ? wreckShare * 0.01f * parentArmor->getMaxHitPoints() : wreckShare;
            damageObject(passed);
        }
        const float aliveShare = armor->getParentDamageAlive();
        // Also true for the destroying hit, so that hit can pass both shares; the parent's hit
        // points read below are then already reduced by the first.
        if ((stateAfter == 0 || stateBefore == 0) && aliveShare > 0.0f) {
            if (!parentArmor)
                passed.damage = aliveShare;
            else if (hitPointsBefore > 0.0f)
                passed.damage = parentArmor->getHitPoints() * (aliveShare / hitPointsBefore * effective);
            else
                passed.damage = 0.0f;
            damageObject(passed);
        }
    }
    // Tells whether the hit can be credited, not whether it hurt: it needs an attacker, both
    // source objects and a root that belongs to a team other than 0.
    return call.attacker && call.sourceA && call.sourceB && rootControl && rootControl->getTeam() != 0;
}

// Works from the armor's damage records, so it runs after the model has had the hit. A soldier is
// reported as soon as the attacker has a record; a vehicle only once the attacker's records add up
// to the limit. Both paths then remove those records, so the next report needs new ones.
void ServerGameLogic::reportTeamDamage(const DamageCall& call, IArmorComponent& armor, world::IPlayer* attacker)
{
    IObject* object = call.object;
    if (armor.isInFinalState())
        return;
    IPlayerControlObject* control = damageControlOf(object);
    const auto hasRecord = [attacker](const std::vector<world::DamageRecord>& records) {
        return std::any_of(records.begin(), records.end(),
                           [attacker](const world::DamageRecord& r) { return r.attacker == attacker; });
    };
    if (world::asSoldier(object)) {
        world::IPlayer* victim = control ? control->getOccupingPlayer() : nullptr;
        // Hurting oneself is no team damage.
        if (!victim || victim == attacker || victim->getTeam() != attacker->getTeam() ||
            !hasRecord(armor.getSoldierDamageRecords()))
            return;
        dispatchScriptEvent(GEPlayerTeamDamagePoint, damageScriptArgs(attacker, object));
        damageSendTeamDamage(0, victim->getIndex(), attacker->getIndex(), attacker->getIndex());
        damageSendTeamDamage(0, victim->getIndex(), attacker->getIndex(), victim->getIndex());
        // Left in place, the same record would make the attacker's next hit report again.
        armor.removeDamageRecords(attacker);
        return;
    }
    const std::vector<world::DamageRecord> records = armor.getVehicleDamageRecords();
    if (records.empty())
        return;
    world::IPlayer* occupant = damageFirstOccupant(control);
    // An empty vehicle counts by its own team; an object without player control gets -1, which
    // stands for no team.
    int team = occupant ? occupant->getTeam() : (control ? control->getTeam() : -1);
    if (attacker->getTeam() != team || occupant == attacker)
        return;
    // Only this attacker's share counts; what others did to the vehicle does not push him over the
    // limit.
    float sum = 0.0f;
    for (const world::DamageRecord& r : records) {
        if (r.attacker == attacker)
            sum += r.amount;
    }
    IScoreManager* scores = findScoreManager();
    // A percentage of the full hit points, 25 without a score manager: a vehicle with 1000 is
    // reported once the attacker's records reach 250.
    const float limit = scores ? scores->getTeamVehicleDamageLimit() : 25.0f;
    if (sum < armor.getMaxHitPoints() * limit * 0.01f)
        return;
    dispatchScriptEvent(GEPlayerTeamDamagePoint, damageScriptArgs(attacker, object));
    // For an empty vehicle the index is -1, and the second notice below then goes to nobody.
    const int occupantIndex = occupant ? occupant->getIndex() : -1;
    damageSendTeamDamage(1, occupantIndex, attacker->getIndex(), attacker->getIndex());
    damageSendTeamDamage(1, occupantIndex, attacker->getIndex(), occupantIndex);
    armor.removeDamageRecords(attacker);
}

// A hit the damage model reported: the shooter's indicator and hit count.
bool ServerGameLogic::creditHit(bool reported, const HitRecord& hit)
{
    if (!reported)
        return false;
    // The shooter may be null here, as showHitIndicator tests the player itself; the hit count
    // needs its own test.
    showHitIndicator(1, hit.shooter);
    if (hit.shooter)
        hit.shooter->countProjectileHit(hit.launcherId, hit.projectile);
    return true;
}

// Like the three methods that follow: without a damage model the hit counts for nothing, and the
// shooter is credited only when the model reports a hit.
bool ServerGameLogic::explosionDamage(const HitRecord& hit)
{
    return g_damageModel && creditHit(g_damageModel->explosionDamage(hit), hit);
}

bool ServerGameLogic::empExplosionDamage(const HitRecord& hit)
{
    return g_damageModel && creditHit(g_damageModel->empExplosionDamage(hit), hit);
}

bool ServerGameLogic::projectileHitObject(const HitRecord& hit)
{
    return g_damageModel && creditHit(g_damageModel->projectileHitObject(hit), hit);
}

bool ServerGameLogic::projectileHitTerrain(const HitRecord& hit)
{
    return g_damageModel && creditHit(g_damageModel->projectileHitTerrain(hit), hit);
}

bool ServerGameLogic::projectileHitSoldier(const HitRecord& hit)
{
    world::IPlayer* owner = hit.shooter;
    // Without a soldier hit, a human's hit is refused; an AI player's
    // target would come from the AI, which names none here.
    if (!owner || !world::asSoldier(hit.target))
        return false;
    IPlayerControlObject* control = damageControlOf(hit.target);
    world::IPlayer* victim = control ? control->getOccupingPlayer() : nullptr;
    if (!victim)
        return false;
    const bool teamMate = victim->getTeam() == owner->getTeam();
    // Lets through an enemy who is standing and a team mate who is down; a standing team mate and
    // a downed enemy are both refused.
    if (teamMate != victim->isManDown())
        return false;
    if (g_damageModel)
        g_damageModel->projectileHitSoldier(hit);
    // The model's own answer is not used: a hit that passed the tests above is credited in any
    // case.
    return creditHit(true, hit);
}

void ServerGameLogic::collisionDamage(const CollisionContact& contact)
{
    // A contact without a second object is ignored.
    if (contact.b && g_damageModel)
        g_damageModel->collisionDamage(contact);
}

void ServerGameLogic::showHitIndicator(int kind, world::IPlayer* player)
{
    const IGameSettings* settings = findGameSettings();
    // Only kind 1 is shown, and only when the settings are there and allow it.
    if (kind == 1 && player && settings && settings->getHitIndicator())
        player->showHitIndicator();
}

// The destroy event marks the first flag and clears the second; the repair
// event is the mirror image, so each fires once per destruction and return.
void ServerGameLogic::dispatchRepairScriptEvent(world::IObject* object, world::IPlayer* repairer)
{
    ScriptEventRuntime* scriptEvents = findScriptEventsUp(object);
    PythonTemplate* scriptTemplate = scriptEvents ? scriptEvents->getTemplate() : nullptr;
    if (!scriptTemplate)
        return;
    const int repairEvent = scriptTemplate->getOnRepairEvent();
    // The second flag holds back a repeat: once the event has gone out, further repairs stay
    // silent until a destruction clears the flag.
    if (repairEvent != kNoGameEvent && !scriptEvents->getSecondFlag()) {
        dispatchScriptEvent(repairEvent, {ScriptValue::object(object), ScriptValue::player(repairer)});
        scriptEvents->setSecondFlag(true);
    }
    // Cleared even when the template names no repair event, so that the next destruction can fire
    // its own event again.
    scriptEvents->setFirstFlag(false);
}

// The base class decides whether the repair is allowed and how much it is; this override applies
// the amount to the armor, then does the scoring. The amount reaches the caller even when the
// repair is refused.
bool ServerGameLogic::repairObject(const SupportCall& call, float* out)
{
    float amount = 0.0f;
    if (!GameLogic::repairObject(call, &amount)) {
        if (out)
            *out = amount;
        return false;
    }
    if (out)
        *out = amount;
    // A query only asks: past this point armor, scores and events change.
    if (call.query)
        return true;
    IArmorComponent* armor = findArmor(call.object);
    if (!armor)
        return true;
    world::IPlayer* repairer = call.player;
    IPlayerControlObject* control = damageControlOf(call.object);
    world::IPlayer* occupant = damageFirstOccupant(control);
    // The AI hears of its player's object being repaired.
    if (repairer && occupant && occupant->hasFlags({world::PFIsAi, 0})) {
        ai::AIBotHitRecord record{occupant->getIndex()};
        postAIEvent(ai::AIEBotHit, &record);
    }
    // Taken around the repair because the score goes by what the armor really gained, which can be
    // less than the amount.
    const int stateBefore = armor->getDamageState();
    const float before = armor->getHitPoints();
    armor->repair(amount);
    const float after = armor->getHitPoints();
    // A soldier lying down that is healed back up (an armor that takes
    // healing while down) has his player up with him, as a revive does;
    // left down, the player would be killed in a healthy soldier once his
    // time down ran out.
    if (stateBefore == 1 && armor->getDamageState() == 0 && world::asSoldier(call.object)) {
        world::IPlayerControlObject* soldier = nullptr;
        world::findPlayerControlAncestor(call.object, &soldier);
        world::IPlayer* down = soldier ? soldier->getOccupingPlayer() : nullptr;
        if (down && down->isManDown()) {
            down->setIsManDown(false);
            down->setSpawnTick(0);
        }
    }
    const float maximum = armor->getMaxHitPoints();
    // The gain as a share of full strength: from 150 to 200 out of 400 gives 12.5. An armor
    // without a maximum gives 0, hence no score.
    const float percent = maximum > 0.0f ? (after - before) * 100.0f / maximum : 0.0f;
    if (percent != 0.0f && repairer) {
        IScoreManager* scores = findScoreManager();
        const float now = damageNow();
        if (!world::asSoldier(call.object)) {
            // A remote controlled object counts by its own team, not by that of its occupant.
            const int team = control && control->isRemoteControlled() ? control->getTeam()
                             : occupant                                 ? occupant->getTeam()
                                                                        : -1;
            if (occupant && team == repairer->getTeam()) {
                // Stamped even for someone repairing the object he sits in; the points below are
                // only for helping another player.
                repairer->setSupportTime(world::SKRepair, now);
                if (repairer != occupant) {
                    repairer->addScorePoints(world::SPRepair, percent);
                    // The gained percentages add up over many calls, and the event goes out when
                    // takeScorePoints grants a point at this limit, 100 without a score manager.
                    const float limit = scores ? scores->getRepairScoreLimit() : 100.0f;
                    if (repairer->takeScorePoints(world::SPRepair, limit))
                        dispatchScriptEvent(GEPlayerRepairPoint, damageScriptArgs(repairer, call.object));
                }
            }
        } else if (occupant && occupant->getTeam() == repairer->getTeam()) {
            // The same rule as for repair: healing oneself stamps the time but earns no points.
            repairer->setSupportTime(world::SKHeal, now);
            if (repairer != occupant) {
                repairer->addScorePoints(world::SPHeal, percent);
                const float limit = scores ? scores->getHealScoreLimit() : 100.0f;
                if (repairer->takeScorePoints(world::SPHeal, limit))
                    dispatchScriptEvent(GEPlayerHealPoint, damageScriptArgs(repairer, call.object));
            }
        }
    }
    // A wreck repaired back to life: the template's repair event, once until
    // the object is destroyed again.
    if (stateBefore == 1 && armor->getDamageState() == 0)
        dispatchRepairScriptEvent(call.object, repairer);
    return true;
}

// The base class decides and gives the amount; this override adds the support times and the score.
// A refusal, even of a mere query, sets the giver's ammunition time back to 0.
bool ServerGameLogic::giveAmmo(const SupportCall& call, float* out)
{
    float amount = 0.0f;
    const bool given = GameLogic::giveAmmo(call, &amount);
    if (out)
        *out = amount;
    world::IPlayer* giver = call.player;
    if (!given) {
        if (giver)
            giver->setSupportTime(world::SKAmmunition, 0.0f);
        return false;
    }
    if (call.query)
        return true;
    const float now = damageNow();
    IPlayerControlObject* control = damageControlOf(call.object);
    world::IPlayer* occupant = damageFirstOccupant(control);
    // Time and points need a receiver of the giver's team; as with repair, supplying oneself earns
    // no points.
    if (giver && occupant && occupant->getTeam() == giver->getTeam()) {
        giver->setSupportTime(world::SKAmmunition, now);
        if (giver != occupant) {
            giver->addScorePoints(world::SPReplenish, amount);
            IScoreManager* scores = findScoreManager();
            const float limit = scores ? scores->getAmmoScoreLimit() : 100.0f;
            if (giver->takeScorePoints(world::SPReplenish, limit))
                dispatchScriptEvent(GEPlayerGiveAmmoPoint, damageScriptArgs(giver, call.object));
        }
    }
    // The receiving side is stamped whoever gave the ammunition, even without a giver.
    if (world::asSoldier(call.object)) {
        if (occupant)
            occupant->setSupportTime(world::SKAmmunition, now);
    } else if (control) {
        control->stampResupplyTimes(now);
    }
    return true;
}

// The result says whether the base class allowed the change, not whether the value moved: the
// early exits below return true as well.
bool ServerGameLogic::changeObjectTeam(const SupportCall& call, float* out)
{
    float amount = 0.0f;
    const bool allowed = GameLogic::changeObjectTeam(call, &amount);
    if (out)
        *out = amount;
    if (!allowed || call.query)
        return allowed;
    world::ITeamChangeComponent* component = world::findTeamChange(call.object);
    IPlayerControlObject* control = damageControlOf(call.object);
    if (!component || !control || world::asSoldier(call.object))
        return true;
    // A player in one of the positions keeps the object from changing sides; an auto controller
    // there does not count.
    for (IObject* position : control->getPositionObjects()) {
        IPlayerControlObject* seat = damageControlOf(position);
        world::IPlayer* occupant = seat ? seat->getOccupingPlayer() : nullptr;
        if (occupant && !occupant->isAutoController())
            return true;
    }
    const float before = component->getValue();
    component->applyAmount(amount, call.player);
    // Read before updateTeam, so that only what the amount itself moved earns the support time.
    const float after = component->getValue();
    component->updateTeam();
    if (after != before && call.player)
        call.player->setSupportTime(world::SKTeamChange, damageNow());
    return true;
}

} // namespace game
