/*
 * Turns a hit into scaled damage, script events, deaths and credit, and only then takes hit points
 * from the armor. A DamageCall enters through one applyDamage, is scaled by scaleDamage unless it
 * already was, and goes on as a HitDamage to the other applyDamage. That one lists the occupants
 * who die, gathers their helpers through collectAssists, reports them through creditKill and ends
 * the round when a titan falls. The order carries the logic: the armor is reduced last, so the
 * steps before it judge the hit by the hit points that were there when it landed. Blasts, other
 * projectile hits and collisions are passed on to the game logic's own handlers.
 */
#include "Game/GameLogic/DamageRules.h"

#include "Core/EventManager.h"
#include "Core/Vars.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/PlayerReportEvents.h"
#include "Game/Common/RoundEventSupport.h"
#include "AI/Interface/IAIEventCourier.h"
#include "Game/Common/AIEvents.h"
#include "Game/Objects/Game/ITargetObject.h"
#include "Game/Common/ITitanManager.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Common/IGameServer.h"
#include "Game/ServerSettings/IGameSettings.h"
#include "Game/Objects/GameLogicComp/GameEventNames.h"
#include "Game/Objects/GameLogicComp/GameLogicRuntimes.h"
#include "Game/Objects/GameLogicComp/PythonTemplate.h"
#include "Game/Common/IProjectile.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace game {

using world::IArmorComponent;
using world::IObject;
using world::IPlayerControlObject;

namespace {

constexpr int kRulesProjectileInterface = 38081;
constexpr int kRulesSimpleObjectTemplate = 38014;
constexpr int kRulesLadderContainerTemplate = 40006;
// The effects of a player-controlled object that weaken and strengthen the
// damage it takes.
constexpr int kRulesArmorEffect = 4;
constexpr int kRulesWeakEffect = 5;
// Notices: the hit shown to an occupant (channel 2), the kill presented
// here and an assist told to its player (channel 0), a team kill told to
// the AI (channel 3).
constexpr int kRulesHudChannel = 2;
constexpr int kRulesHitNotice = 57;
constexpr int kRulesAssistNotice = 9;
// A kill marks the team killer with his index plus this.
constexpr int kRulesTeamKillMark = 256;
// The player index of this machine's own player.
constexpr int kRulesLocalPlayerIndex = 255;
// A marker must lie closer than this to the damaged object for its owner to assist; at exactly 10
// he gets nothing.
constexpr float kRulesMarkerAssistDistance = 10.0f;
// A target object's value when no player owns it.
constexpr std::uint8_t kRulesNoMarkerOwner = 0xFF;
constexpr float kRulesTitanRoundEndDelay = 25.0f;
constexpr int kRulesTitanVictoryType = 3;

// The target marker that guided a projectile: the target object its seek
// part steered for, whose value names the player who painted or placed it.
world::IPlayer* rulesMarkerOwner(IObject* projectileObject, math::Vec3& markerPosition)
{
    // Each step of the chain from projectile to target to marker may be missing, and a gap ends
    // the lookup with null. markerPosition is written only once an owner value has been read, so a
    // caller must look at the returned player before using it.
    auto* projectile = projectileObject
                           ? static_cast<IProjectile*>(projectileObject->queryInterface(kRulesProjectileInterface))
                           : nullptr;
    IObject* target = projectile ? projectile->getTarget() : nullptr;
    auto* marker = target ? static_cast<ITargetObject*>(target->queryInterface(kIdTargetObject)) : nullptr;
    if (!marker || !world::g_playerManager)
        return nullptr;
    const std::uint8_t owner = marker->getTargetValue();
    if (owner == kRulesNoMarkerOwner)
        return nullptr;
    // A marker can stand for another object in the world; its position is then the one that
    // counts, otherwise the target object's own.
    IObject* where = marker->getTargetWorldObject();
    markerPosition = world::worldPositionOf(where ? where : target);
    return world::g_playerManager->getPlayer(owner);
}

// Accepts null and answers null for an object without the interface, so callers can chain it over
// seats without checks of their own.
IPlayerControlObject* rulesControlOf(IObject* object)
{
    return object ? static_cast<IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject))
                  : nullptr;
}

ScriptEventRuntime* rulesScriptEventsOf(IObject* object)
{
    // The extension comes back as a void pointer, so it is first read as the IObjectExtension base
    // and then cast down. Going straight to ScriptEventRuntime would skip any offset between the
    // base and the derived class.
    void* found = object->getExtension(kClassIdScriptEventRuntime, kClassIdScriptEventRuntime);
    return found ? static_cast<ScriptEventRuntime*>(static_cast<world::IObjectExtension*>(found)) : nullptr;
}

// Answers 0 both for a null object and for one without a template, which is how a kill without a
// reported weapon ends up with the template value 0.
int rulesTemplateIdOf(IObject* object)
{
    world::IObjectTemplate* objectTemplate = object ? object->getTemplate() : nullptr;
    return objectTemplate ? objectTemplate->getTemplateId() : 0;
}

// Calls f once for each player in the object: its own occupant, then the
// occupants of its positions. An object can be among its own positions (a
// soldier is), so a player met again is skipped.
template <typename F>
void rulesForEachOccupant(IPlayerControlObject& control, F&& f)
{
    // Remembers the players already handed to f. A soldier found once as the object and again
    // among its own positions would otherwise be entered twice in the list of the killed and
    // credited twice.
    std::vector<world::IPlayer*> seen;
    auto visit = [&](world::IPlayer* occupant) {
        if (!occupant || std::find(seen.begin(), seen.end(), occupant) != seen.end())
            return;
        seen.push_back(occupant);
        f(occupant);
    };
    visit(control.getOccupingPlayer());
    for (IObject* position : control.getPositionObjects()) {
        IPlayerControlObject* seat = rulesControlOf(position);
        visit(seat ? seat->getOccupingPlayer() : nullptr);
    }
}

// The hit notice of an occupant's client (posted here for the local
// player).
void rulesShowHit(world::IPlayer& occupant, const math::Vec3& offset)
{
    occupant.setMarkerDirection(offset);
    const int index = occupant.getIndex();
    // The local player has no remote client, so his notice goes through the local event path. For
    // other indexes the notice is sent over the network, and dropped when there are no server
    // services.
    if (index == kRulesLocalPlayerIndex) {
        postLocalNotice(kRulesHudChannel, kRulesHitNotice, nullptr);
        return;
    }
    if (IGameServerServices* services = getGameServerServices())
        sendRemoteNotice(*services, index, kRulesHudChannel, kRulesHitNotice, nullptr, 0, false);
}

// Keeps an object, an armor or a player alive for the length of a hit:
// the scripts that run during it may let go of any of them.
class RulesHold {
public:
    // Null is allowed and makes the hold do nothing, which lets applyDamage hold an attacker that
    // may be missing.
    explicit RulesHold(core::IRefCounted* held) : m_held(held)
    {
        if (m_held)
            m_held->addRef();
    }
    ~RulesHold()
    {
        if (m_held)
            m_held->release();
    }
    // A copy would release a reference it never added, so holds can't be copied.
    RulesHold(const RulesHold&) = delete;
    RulesHold& operator=(const RulesHold&) = delete;

private:
    core::IRefCounted* m_held;
};

// Writes the value low byte first and returns the place after it; out needs room for four bytes.
// The value 3 becomes 3, 0, 0, 0. Going through an unsigned type keeps the shifts well defined for
// negative values.
std::uint8_t* rulesPutInt(std::uint8_t* out, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int b = 0; b < 4; ++b)
        out[b] = static_cast<std::uint8_t>(v >> (8 * b));
    return out + 4;
}

} // namespace

// ---------------------------------------------------------------- assists

void KillAssists::add(world::IPlayer* player, int kind)
{
    if (!player)
        return;
    const int index = player->getIndex();
    // Walks the list, sorted by index, to the first entry with a larger index and inserts there.
    // With indexes 2 and 7 listed, a player of index 5 passes 2, stops at 7 and lands between
    // them. A player met on the way is already listed and keeps his first kind.
    auto at = m_entries.begin();
    for (; at != m_entries.end(); ++at) {
        if (at->player == player)
            return;
        if (at->player->getIndex() > index)
            break;
    }
    // The entry owns one reference, given back by clear, so a listed player outlives scripts that
    // let go of him.
    player->addRef();
    m_entries.insert(at, Entry{player, kind});
}

void KillAssists::clear()
{
    for (const Entry& e : m_entries)
        e.player->release();
    m_entries.clear();
}

// Each entry becomes a pair: a player of index 2 with kind 3 and one of index 5 with kind 1 give
// ((player 2, 3), (player 5, 1)). Without assists the result is an empty tuple.
ScriptValue KillAssists::toScriptTuple() const
{
    std::vector<ScriptValue> pairs;
    pairs.reserve(m_entries.size());
    for (const Entry& e : m_entries)
        pairs.push_back(ScriptValue::tuple({ScriptValue::player(e.player), e.kind}));
    return ScriptValue::tuple(std::move(pairs));
}

// ------------------------------------------------------------------ rules

DamageRules::DamageRules(ServerGameLogic& logic) : m_logic(logic), m_markerLookup(rulesMarkerOwner)
{
    // The first instance becomes the damage model and a later one leaves it in place.
    if (!g_damageModel)
        g_damageModel = this;
}

DamageRules::~DamageRules()
{
    // Only the published instance withdraws itself; destroying another one must not take the model
    // away from its users.
    if (g_damageModel == this)
        g_damageModel = nullptr;
}

bool DamageRules::explosionDamage(const HitRecord& hit)
{
    return m_logic.explosions().applyExplosion(ExplosionDamage::recordOf(hit));
}

bool DamageRules::empExplosionDamage(const HitRecord& hit)
{
    return m_logic.explosions().applyEmpExplosion(ExplosionDamage::recordOf(hit));
}

bool DamageRules::projectileHitObject(const HitRecord& hit)
{
    return m_logic.collisions().projectileHit(hit);
}

bool DamageRules::projectileHitTerrain(const HitRecord& hit)
{
    return m_logic.collisions().projectileHit(hit);
}

bool DamageRules::projectileHitSoldier(const HitRecord& hit)
{
    world::IArmorComponent* armor = findArmor(hit.target);
    // A target without armor, or a share or damage that isn't a finite number, is refused before
    // anything reaches the game logic.
    if (!armor || !std::isfinite(hit.restoreShare) || !std::isfinite(hit.damage))
        return false;
    // A negative share counts as zero. A share of 0.5 on a soldier with 100 maximum hit points
    // restores 50, passed on both as healing and as the health he gets up with.
    const float restored = std::max(0.0f, hit.restoreShare) * armor->getMaxHitPoints();
    return m_logic.revivePlayer(hit.projectile, hit.target, std::max(0.0f, hit.damage), restored, restored,
                                hit.shooter, hit.material, hit.targetMaterial);
}

void DamageRules::collisionDamage(const CollisionContact& contact)
{
    m_logic.collisions().collide(contact);
}

// Works out two independent factors: the effects on the nearest player-controlled ancestor, and
// the friendly-fire percentage chosen by the root object. Neither changes the object, so the call
// can be made to learn the amount alone.
float DamageRules::scaleDamage(IObject* object, int attackingTeam, float damage, bool splash, bool noFriendlyFire)
{
    float modifier = 1.0f;
    IPlayerControlObject* nearest = nullptr;
    world::findPlayerControlAncestor(object, &nearest);
    if (nearest) {
        // The two effects cancel each other when both are active. A damage of 50 becomes 45 with
        // the armor effect alone and 55 with the weak effect alone.
        const bool armored = nearest->getCounter(kRulesArmorEffect) > 0;
        const bool weakened = nearest->getCounter(kRulesWeakEffect) > 0;
        if (armored && !weakened)
            modifier = 0.9f;
        else if (weakened && !armored)
            modifier = 1.1f;
    }
    const IGameSettings* settings = findGameSettings();
    // Without an attacking team, with noFriendlyFire set or without settings, the percentages are
    // left out and only the effect modifier applies.
    if (attackingTeam > 0 && !noFriendlyFire && settings) {
        // Team and kind are read from the root, not from the part that was hit. A part attached to
        // a vehicle is therefore scaled by the vehicle settings.
        IObject* root = world::getRoot(object);
        IPlayerControlObject* rootControl = nullptr;
        world::findPlayerControlAncestor(root, &rootControl);
        if (rootControl && rootControl->getTeam() == attackingTeam) {
            const int rootClass = world::templateClassOf(root);
            // A ladder container at the root is treated like a soldier and uses the soldier
            // percentages.
            const bool soldier =
                rootClass == world::kClassIdSoldierTemplate || rootClass == kRulesLadderContainerTemplate;
            const int percent = soldier ? (splash ? settings->getSoldierSplashFriendlyFire()
                                                  : settings->getSoldierFriendlyFire())
                                        : (splash ? settings->getVehicleSplashFriendlyFire()
                                                  : settings->getVehicleFriendlyFire());
            // The settings are whole percentages. A damage of 40 at 50 percent with the armor
            // effect gives 40 * 50 * 0.01 * 0.9 = 18, and a setting of 0 removes the damage
            // altogether.
            return damage * static_cast<float>(percent) * 0.01f * modifier;
        }
    }
    return damage * modifier;
}

// Translates the call into a HitDamage and runs the other overload. The returned value is the
// amount after scaling, also when that overload turns the hit away.
float DamageRules::applyDamage(const DamageCall& call, IArmorComponent&)
{
    HitDamage hit;
    // A call marked as scaled keeps its amount, since a second pass would apply friendly fire and
    // effects twice. This path scales as a direct hit, never as splash.
    hit.damage = call.scaled ? call.damage : scaleDamage(call.object, call.damagingTeam, call.damage, false, false);
    hit.credited = call.credited;
    // The damaging object is kept only if it is a projectile, because collectAssists asks it for
    // the marker that guided it.
    if (call.damagingObject && call.damagingObject->queryInterface(kRulesProjectileInterface))
        hit.projectile = call.damagingObject;
    hit.attackingTeam = call.damagingTeam;
    hit.weapon = call.sourceA;
    hit.attackingObject = call.sourceB;
    hit.position = call.position;
    hit.direction = call.direction;
    hit.damageType = call.kind;
    hit.armorFlag = call.passedA != 0;
    hit.friendlyDamageCounts = call.passedB != 0;
    hit.weaponStandsIn = call.passedC != 0;
    applyDamage(call.object, call.attacker, hit);
    return hit.damage;
}

void DamageRules::applyDamage(IObject* object, world::IPlayer* attacker, const HitDamage& hit)
{
    // The armor: the object's own or the nearest parent's.
    IObject* owner = object;
    // Climbs from the hit object to the first one with armor of its own. Afterwards owner is the
    // object that carries the armor, which can be a parent of the one that was hit.
    IArmorComponent* armor = nullptr;
    for (; owner; owner = owner->getParent())
        if ((armor = findOwnArmor(owner)))
            break;
    // A null object also ends here: the climb finds no armor, so the object is never dereferenced.
    if (!armor || armor->refusesDamage() || object->isObjectDestroyed())
        return;
    const RulesHold holdObject(object);
    const RulesHold holdOwner(owner);
    const RulesHold holdArmor(armor);
    // An attacker who changed team since the attack is not credited.
    if (attacker && hit.attackingTeam >= 1 && attacker->getTeam() != hit.attackingTeam)
        attacker = nullptr;
    const RulesHold holdAttacker(attacker);
    // The attack is recorded before any script runs and before the template test below, so a hit
    // on an object that takes no damage here is still recorded.
    if (attacker)
        armor->recordAttack({attacker, hit.weapon, hit.attackingObject, hit.friendlyDamageCounts, hit.armorFlag});
    // Measured from the root's position, so it says where on the whole vehicle the hit landed. The
    // same offset is shown to the occupants and read back by creditKill through the armor.
    const math::Vec3 offset = hit.position - world::worldPositionOf(world::getRoot(object));
    armor->setHitPosition(offset);
    armor->setLastHitDirection(hit.direction, false);
    world::IObjectTemplate* objectTemplate = object->getTemplate();
    // Objects whose template is not of this class stop here: the hit is noted on their armor, but
    // they take no damage and send no events.
    if (!objectTemplate || !objectTemplate->castToClass(kRulesSimpleObjectTemplate))
        return;

    const float damage = hit.damage;
    // Remembered before any script event, so that the destruction events below are sent for the
    // hit that destroys the object and not again for hits on the wreck.
    const bool destroyedBefore = armor->getDamageState() != 0;
    ScriptEventRuntime* scriptEvents = rulesScriptEventsOf(object);
    PythonTemplate* scriptTemplate = scriptEvents ? scriptEvents->getTemplate() : nullptr;
    if (scriptTemplate && scriptTemplate->getOnDamageEvent() != kNoGameEvent)
        dispatchScriptEvent(scriptTemplate->getOnDamageEvent(),
                            {ScriptValue::player(attacker), ScriptValue::object(object), ScriptValue::real(damage)});

    // Read after the damage event, so hit points changed by a script handler count. It may go
    // below zero: 30 hit points and a damage of 45 leave -15, which the critical test below needs.
    const float left = armor->getHitPoints() - damage;
    bool destroyed = false;
    bool critical = false;
    bool soldierVictim = false;
    bool hitWhileInVehicle = false;
    std::vector<Killed> killed;
    // Keeps the killed players referenced until the function returns, past the scripts that
    // creditKill runs. The holds sit behind pointers because a RulesHold can't be moved when the
    // vector grows.
    std::vector<std::unique_ptr<RulesHold>> holdKilled;
    KillAssists assists;
    IPlayerControlObject* control = rulesControlOf(owner);
    if (control) {
        soldierVictim = world::templateClassOf(owner) == world::kClassIdSoldierTemplate;
        // The setting is looked up once, but its value is read through the pointer on each hit.
        static const int* showForAll = core::Vars::getInt("show-damage-ndicator-for-all", 1);
        const bool indicate = attacker && (*showForAll != 0 || soldierVictim);
        if (indicate) {
            const float maximum = armor->getMaxHitPoints();
            // The indicator gathers shares of the maximum: 25 damage on 100 adds 0.25. Occupants
            // are told once the sum passes the threshold and it then starts again from zero, so
            // many small hits lead to one notice.
            if (maximum > 0.0f)
                armor->accumulateDamageIndicator(damage / maximum);
            if (armor->getDamageIndicator() > m_logic.getDamageIndicatorThreshold()) {
                armor->resetDamageIndicator();
                rulesForEachOccupant(*control, [&](world::IPlayer* occupant) {
                    if (occupant->hasFlags({world::PFIsAi, 0}))
                        return;
                    // Hits by a teammate are shown only when friendly damage counts. The attacker
                    // himself still sees the damage he does to his own object.
                    if (!hit.friendlyDamageCounts && occupant != attacker && occupant->getTeam() == attacker->getTeam())
                        return;
                    rulesShowHit(*occupant, offset);
                });
            }
        }
        if (soldierVictim) {
            rulesForEachOccupant(*control, [&](world::IPlayer* occupant) {
                // A soldier whose player is using something other than his default vehicle is
                // judged by the vehicle rule instead: he can't go down first and dies as soon as
                // his hit points run out.
                if (occupant->getVehicle() != occupant->getDefaultVehicle()) {
                    soldierVictim = false;
                    hitWhileInVehicle = true;
                }
            });
        }
        if (!soldierVictim) {
            destroyed = left <= 0.001f;
        } else {
            // A soldier has two limits. With 20 hit points and a critical damage of 50, a hit of
            // 40 leaves -20 and he goes down, while a hit of 70 leaves -50 and kills him outright.
            // One already in damage state 1 can only be finished by a critical hit.
            destroyed = armor->getDamageState() != 1 && left <= 0.0f;
            critical = left <= -armor->getCriticalDamage();
        }
        // Occupants die only when the hit object carries the armor itself. A hit on a part that
        // borrows a parent's armor lowers the hit points but lists nobody as killed.
        if (armor == findOwnArmor(object)) {
            rulesForEachOccupant(*control, [&](world::IPlayer* occupant) {
                if (destroyed && occupant->isAlive()) {
                    bool teamKill = false;
                    // A player who is already down was dealt with when he fell, so his final death
                    // brings no team kill mark and no new assists.
                    if (attacker && !occupant->isManDown()) {
                        if (occupant->getTeam() == attacker->getTeam()) {
                            teamKill = true;
                            // Killing oneself also sets teamKill, as attacker and occupant share a
                            // team, but it leaves no mark and tells the AI nothing.
                            if (hit.friendlyDamageCounts && occupant != attacker) {
                                occupant->setKillerIndex(attacker->getIndex() + kRulesTeamKillMark);
                                ai::AITeamKillRecord record{attacker->getIndex(), occupant->getIndex()};
                                postAIEvent(ai::AIETeamKill, &record);
                            }
                        } else {
                            collectAssists(assists, occupant, attacker, hit, object, *armor);
                        }
                    }
                    killed.push_back({occupant, teamKill});
                    holdKilled.push_back(std::make_unique<RulesHold>(occupant));
                } else if (destroyed) {
                    // An occupant who was no longer alive when the object was destroyed is taken
                    // out of it rather than killed again.
                    if (IGameServer* server = findGameServer())
                        server->exitVehicle(occupant, true, true);
                } else if (critical) {
                    // Reached by a soldier who is already down: he is not destroyed a second time,
                    // but a critical hit still ends his life.
                    killed.push_back({occupant, false});
                    holdKilled.push_back(std::make_unique<RulesHold>(occupant));
                }
            });
        }
    } else {
        destroyed = armor->getDamageState() != 1 && left <= 0.0f;
    }

    // A bot hit by a weapon is flagged for the AI.
    if (attacker && hit.weapon) {
        world::IPlayer* victim = control ? control->getOccupingPlayer() : nullptr;
        if (victim && victim->isAiPlayer())
            if (ai::IAIEventCourier* courier = runningAIEventCourier())
                courier->onBotFlagged(victim->getIndex());
    }

    if (destroyed && !destroyedBefore) {
        const ScriptArguments arguments{ScriptValue::object(owner), ScriptValue::player(attacker)};
        if (control)
            dispatchScriptEvent(GEVehicleDestroyed, arguments);
        if (scriptTemplate) {
            const int destroyEvent = scriptTemplate->getOnDestroyEvent();
            // The first flag records that the template's destroy event went out and holds back a
            // repeat for as long as it stays set.
            if (destroyEvent != kNoGameEvent && !scriptEvents->getFirstFlag()) {
                dispatchScriptEvent(destroyEvent, arguments);
                scriptEvents->setFirstFlag(true);
            }
            scriptEvents->setSecondFlag(false);
        }
    }

    // A titan that falls ends the round; the killing hit counts as well as
    // any later one.
    if (m_logic.isRoundOpen() && g_titanManager && g_titanManager->isTitan(object) &&
        (destroyed || armor->getDamageState() != 0))
        endRoundForTitan(object);

    for (const Killed& k : killed) {
        world::IPlayer* victim = k.player;
        if (!victim->isManDown()) {
            // When friendly damage doesn't count, a team kill is passed over whole: no event, no
            // credit and no killPlayer call for this victim.
            if (k.teamKill && !hit.friendlyDamageCounts)
                continue;
            if (attacker) {
                const int typeEvent = m_logic.getDamageTypeEvent(hit.damageType);
                if (typeEvent != kNoGameEvent)
                    dispatchScriptEvent(typeEvent, {ScriptValue::player(victim), ScriptValue::player(attacker),
                                                    ScriptValue::object(hit.weapon)});
            }
            // A victim under automatic control is left out of both the credit and the killPlayer
            // call below.
            if (victim->isAutoController())
                continue;
            creditKill(k, attacker, hit, object, *armor, assists);
        }
        // A soldier hit but not critically goes down instead.
        if (!(soldierVictim && !critical))
            m_logic.killPlayer(victim, true, attacker == nullptr);
    }

    // The attacker is not credited with damage to his own vehicle.
    world::IPlayer* taker = attacker;
    // Only the credit is withheld: the damage itself is still taken in full.
    if (attacker && attacker->getVehicle() && findArmor(attacker->getVehicle()) == armor)
        taker = nullptr;
    // Comes after deaths and credit, because the code above compares the damage with hit points
    // not yet reduced and creditKill reads the armor's last hit.
    armor->takeDamage(damage, taker);
    if (hitWhileInVehicle)
        armor->setHitWhileInVehicle();
}

void DamageRules::collectAssists(KillAssists& assists, world::IPlayer* victim, world::IPlayer* attacker, const HitDamage& hit,
                                 IObject* object, IArmorComponent& armor)
{
    // The first player that isn't null gets the first-credited kind and the rest the damage kind.
    // A list of null, A, B gives A kind 3 and B kind 2.
    if (hit.credited) {
        bool first = true;
        for (world::IPlayer* player : *hit.credited) {
            if (!player)
                continue;
            assists.add(player, first ? KillAssists::AKFirstCredited : KillAssists::AKDamage);
            first = false;
        }
    }
    if (hit.projectile && m_markerLookup) {
        math::Vec3 markerPosition;
        world::IPlayer* owner = m_markerLookup(hit.projectile, markerPosition);
        // The marker is looked at after the credited players, so someone who is in both groups
        // keeps his credited kind. An attacker who guided his own shot doesn't assist himself.
        if (owner && owner != attacker &&
            (markerPosition - world::worldPositionOf(object)).length() < kRulesMarkerAssistDistance)
            assists.add(owner, KillAssists::AKMarker);
    }
    // The top damage dealer of the other team (the attacker aside).
    struct Sum {
        world::IPlayer* player;
        float damage;
    };
    // Adds up the armor's damage records for each player. Records of A 20, B 35 and A 25 give A 45
    // and B 35, so A is on top; on a tie the player met first stays there.
    std::vector<Sum> sums;
    for (const world::DamageRecord& r : armor.getDamageHistory()) {
        if (!r.attacker || r.attacker == attacker || r.attacker->getTeam() == victim->getTeam())
            continue;
        auto it = std::find_if(sums.begin(), sums.end(), [&](const Sum& s) { return s.player == r.attacker; });
        if (it == sums.end())
            sums.push_back({r.attacker, r.amount});
        else
            it->damage += r.amount;
    }
    const Sum* top = nullptr;
    for (const Sum& s : sums)
        if (!top || s.damage > top->damage)
            top = &s;
    // The top dealer must have done at least half of the maximum hit points. A sum of 45 is enough
    // for a maximum of 80 but not for 100.
    if (top && top->damage >= 0.5f * armor.getMaxHitPoints())
        assists.add(top->player, KillAssists::AKDamage);
    // Cleared even if nobody qualified, so old damage can't earn an assist on a later kill. For a
    // second occupant killed by the same hit, only the credited players and the marker are left to
    // look at; the shared list keeps what the first one added.
    armor.clearDamageHistory();
}

void DamageRules::creditKill(const Killed& k, world::IPlayer* attacker, const HitDamage& hit, IObject* object,
                             IArmorComponent& armor, const KillAssists& assists)
{
    world::IPlayer* victim = k.player;
    // A soldier that damaged a vehicle always reports the weapon.
    const bool soldierOnVehicle = world::templateClassOf(hit.attackingObject) == world::kClassIdSoldierTemplate &&
                                  world::templateClassOf(object) != world::kClassIdSoldierTemplate;
    // A null weapon here reaches both the script event and the kill message, where its template
    // value becomes 0.
    IObject* weapon = hit.weaponStandsIn && !soldierOnVehicle ? nullptr : hit.weapon;
    // Read before the kill event so that the comparison after it shows whether the scripts counted
    // a team kill.
    const int teamKillsBefore = attacker ? attacker->getScoreKeys().teamKills : 0;
    dispatchScriptEvent(GEPlayerKilled, {ScriptValue::player(victim), ScriptValue::player(attacker),
                                         ScriptValue::object(weapon), assists.toScriptTuple(),
                                         ScriptValue::object(hit.attackingObject)});
    KillRecord record;
    // Index 0 is also written when there is no attacker, so hasKiller decides whether the index
    // means anything.
    record.killerIndex = attacker ? attacker->getIndex() : 0;
    record.victimIndex = victim->getIndex();
    record.hasKiller = attacker != nullptr;
    // A team kill keeps its killer only when the scripts counted it.
    if (k.teamKill && attacker && attacker->getScoreKeys().teamKills <= teamKillsBefore)
        record.hasKiller = false;
    // Keeps the low 16 bits, so a damage type of -1 is sent as 65535.
    record.killValue = hit.damageType & 0xFFFF;
    IObject* killerVehicle = attacker ? attacker->getVehicle() : nullptr;
    // A killer in a vehicle is reported by the root of that vehicle; on foot, the root of the
    // attacking object is used.
    if (killerVehicle && killerVehicle != attacker->getDefaultVehicle())
        record.killerObjectTemplateValue = static_cast<std::uint32_t>(rulesTemplateIdOf(world::getRoot(killerVehicle)));
    else
        record.killerObjectTemplateValue =
            static_cast<std::uint32_t>(rulesTemplateIdOf(world::getRoot(hit.attackingObject)));
    record.weaponTemplateValue = static_cast<std::uint32_t>(rulesTemplateIdOf(weapon));
    record.hitPart = armor.getLastHit().bodyPart & 0xFF;
    record.hitPosition = armor.getHitPosition();
    record.hitAmount = armor.getOneTickValue();
    IGameServerServices* services = getGameServerServices();
    if (services) {
        auto* message = new KilledByEvent(record);
        services->sendEventToAll(message);
        // The creator's reference is given back once the message has been handed to the sender.
        message->release();
    }
    postLocalNotice(core::kEventCategoryGameLogic, KilledByEvent::kKilledByEventId, &record);
    // The local notice above goes out even without server services; only the remote assist notices
    // need them.
    if (!services)
        return;
    for (const KillAssists::Entry& e : assists.getEntries()) {
        std::uint8_t payload[4];
        rulesPutInt(payload, e.kind);
        sendRemoteNotice(*services, e.player->getIndex(), core::kEventCategoryGameLogic, kRulesAssistNotice, payload,
                         4, false);
    }
}

void DamageRules::endRoundForTitan(IObject* titan)
{
    IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(titan, &control);
    int team = control ? control->getTeam() : 0;
    // When the control names neither team 1 nor 2, the team is found by comparing each team's
    // titan root with the fallen object. The manager was checked for null by the caller.
    for (int t = 1; t <= 2 && team != 1 && team != 2; ++t) {
        IObject* own = g_titanManager->getTitanObject(t);
        if (own && world::getRoot(own) == titan)
            team = t;
    }
    // The other team wins: if the titan of team 1 falls, the winner is 2. A titan whose team stays
    // unknown ends the round with winner 0.
    const int winner = team == 1 ? 2 : team == 2 ? 1 : 0;
    m_logic.endGame(winner, kRulesTitanVictoryType, kRulesTitanRoundEndDelay);
}

} // namespace game
