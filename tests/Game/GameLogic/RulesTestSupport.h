/*
 * Doubles for tests of game rules, built so that a test writes public fields, runs a rule, and
 * reads back what the rule stored. Getters answer straight from those fields, while setters and
 * report methods overwrite them or append to lists. Damage passes through the damage model, which
 * lowers the armor's hit points and files a record by the kind of target; script events end in the
 * host's list. Player and object know each other through raw pointers, joined by seating the
 * player. The damage model installs itself as the global one while it lives, and linked objects
 * are taken apart together at the end.
 */
#pragma once
// Stand-ins for what the server's rules of damage, support and input ask of
// the world: objects that may be controlled (vehicles with seats, soldiers
// with a kit holder, kits), projectiles, an armor that keeps hit points and
// damage records, a damage model that takes the damage off the armor,
// players that keep the state these rules read and set, and a script host
// that keeps every event with its whole arguments.

#include "Game/Common/IPythonHost.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/Common/IProjectile.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ICamera.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ISoldier.h"
#include "Scene/Object/Object.h"
#include "Scene/Object/ObjectFlags.h"
#include "../../Scene/Object/NeutralPlayer.h"
#include "../../Scene/Object/WorldTestObjects.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace game::rulestest {

// Keeps the state in public fields with no checks in the setters, so a test can bring the player
// into a state no rule would lead to. What is not overridden here behaves as in NeutralPlayer.
class RulesPlayer : public worldtest::NeutralPlayer {
public:
    RulesPlayer(int playerIndex, int playerTeam) : NeutralPlayer("p" + std::to_string(playerIndex), playerIndex, playerTeam) {}
    // Sets the player's side of the link and ignores the seat number and the flag. The object's
    // occupant stays as it was; RulesObject::seat sets both sides.
    bool setVehicle(world::IObject* object, int, bool) override
    {
        vehicle = object;
        return true;
    }
    world::IObject* getDefaultVehicle() override { return soldier; }
    bool isAutoController() override { return autoController; }
    bool isAIPlayer() const override { return ai; }
    bool isManDown() const override { return manDown; }
    void setIsManDown(bool down) override { manDown = down; }
    void setSpawnTick(int tick) override { spawnTick = tick; }
    // The start value -1 turns into the largest unsigned number, so a player without a spawn tick
    // compares as later than every real tick.
    unsigned getSpawnTick() const override { return static_cast<unsigned>(spawnTick); }
    float getLastExitTime() const override { return lastExit; }
    void setLastExitTime(float t) override { lastExit = t; }
    float getKitPickupTime() override { return kitPickup; }
    void setKitPickupTime(float t) override { kitPickup = t; }
    // The kind is used as an index without a check and must lie in 0 to 3.
    void setSupportTime(int kind, float t) override { supportTimes[kind] = t; }
    // Pools are numbered 0 to 2, here and in takeScorePoints, again without a check. A negative x
    // lowers the pool, even below zero.
    void addScorePoints(int pool, float x) override { pools[pool] += x; }
    // Takes the whole amount or nothing. From a pool of 5, asking for 7 answers false and leaves
    // 5, while asking for exactly 5 succeeds and leaves 0.
    bool takeScorePoints(int pool, float x) override
    {
        if (pools[pool] < x)
            return false;
        pools[pool] -= x;
        return true;
    }
    // Records the launcher of each hit and drops the object, so the list's length is the number of
    // hits counted.
    void countProjectileHit(int launcher, world::IObject*) override { hits.push_back(launcher); }
    void showHitIndicator() override { ++indicators; }
    world::IObject* getFreeCamera() override { return freeCamera; }
    bool isFreeCameraView() override { return freeCameraView; }
    void flipFreeCameraView() override { freeCameraView = !freeCameraView; }
    bool isUsingOverheadView() override { return overhead; }
    void setFireFlags(int f) override { fireFlags = f; }
    void setFireStates(bool fire, bool alt, bool flare) override
    {
        firing = fire;
        altFiring = alt;
        flareFiring = flare;
    }
    void noteReloadRequest() override { ++reloads; }
    bool setKillerIndex(int i) override
    {
        killerIndex = i;
        return true;
    }
    int getKillerIndex() const override { return killerIndex; }
    void setMarkerDirection(const math::Vec3& offset) override { markers.push_back(offset); }
    ScoreKeys getScoreKeys() override { return keys; }

    world::IObject* soldier = nullptr;
    world::IObject* freeCamera = nullptr;
    bool freeCameraView = false;
    bool overhead = false;
    bool ai = false;
    bool autoController = false;
    bool manDown = false;
    int spawnTick = -1;
    // At time 0 the last exit already lies 100 back, so any shorter wait measured from it counts
    // as over. A test of such a wait must set this first; the same goes for kitPickup.
    float lastExit = -100.0f;
    float kitPickup = -100.0f;
    // A slot still at -1 shows that setSupportTime was not called for that kind, which a start
    // value of 0 could not tell from a call at time 0.
    float supportTimes[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    float pools[3] = {};
    std::vector<int> hits;
    int indicators = 0;
    int fireFlags = 0;
    bool firing = false;
    bool altFiring = false;
    bool flareFiring = false;
    int reloads = 0;
    int killerIndex = -1;
    std::vector<math::Vec3> markers;
    ScoreKeys keys;
};

// Hit points may rise above the maximum or fall below zero through the public field and
// setHitPoints, and the damage state is worked out from them on demand, not stored. A test
// therefore changes the state by changing hp or wreck.
class RulesArmor final : public world::IArmorComponent {
public:
    RulesArmor(float hitPoints, float maximum) : hp(hitPoints), max(maximum) {}
    int addRef() override { return ++refs; }
    int getRefCount() override { return refs; }
    // Reaching zero deletes nothing: whoever made the armor owns it and must keep it alive while
    // an object or rule still points to it. The count is there for tests to compare.
    int release() override { return --refs; }
    void* queryInterface(int id) override { return id == world::kExtArmor ? this : nullptr; }
    int getEmpLevel() override { return 0; }
    bool takesEmpDamage() override { return false; }
    int getEmpDamageNumStep() override { return 0; }
    float getHitPoints() override { return hp; }
    float getMaxHitPoints() override { return max; }
    float getWreckHitPoints() override { return wreck; }
    // A maximum of zero or less gives 0 and avoids the division. 50 of 200 gives 25; the result is
    // not clamped, so hit points below zero give a negative percentage.
    float getPercentage() override { return max > 0.0f ? hp * 100.0f / max : 0.0f; }
    // State 0 lasts while hit points are above zero, state 1 from zero down to just above -wreck,
    // state 2 from there on. With wreck at 50, both 0 and -49 give 1, and -50 gives 2.
    int getDamageState() override { return hp > 0.0f ? 0 : (hp > -wreck ? 1 : 2); }
    bool isInFinalState() override { return getDamageState() == 2; }
    float getParentDamageAlive() override { return parentAlive; }
    float getParentDamageWreck() override { return parentWreck; }
    float getOnlyDamageFromChildrenLevel() override { return childrenLevel; }
    bool getTakeDamageFromOwnTeam() override { return ownTeam; }
    world::IPlayer* getLastAttacker() override { return lastAttacker; }
    std::vector<world::DamageRecord> getSoldierDamageRecords() override { return soldierRecords; }
    std::vector<world::DamageRecord> getVehicleDamageRecords() override { return vehicleRecords; }
    void removeDamageRecords(world::IPlayer* attacker) override
    {
        // Drops all of the attacker's records from both lists, keeping the order of the others; an
        // attacker without records changes nothing. The lists history and taken, and lastAttacker,
        // are left alone.
        for (auto* list : {&soldierRecords, &vehicleRecords})
            list->erase(std::remove_if(list->begin(), list->end(),
                                       [attacker](const world::DamageRecord& r) { return r.attacker == attacker; }),
                        list->end());
    }
    // Stops at the maximum: 90 plus 30 of 100 gives 100. Hit points set above the maximum
    // beforehand are brought down to it, even by a repair of 0.
    void repair(float amount) override { hp = std::min(max, hp + amount); }
    void setHitPoints(float value) override { hp = value; }
    float getReviveDamageAllowance(world::IObject*, world::IPlayer*) override { return reviveAllowance; }
    void onRetrieved() override { ++retrieved; }
    float getCriticalDamage() override { return critical; }
    bool refusesDamage() override { return refuses; }
    void recordAttack(const world::ArmorAttack& a) override { attacks.push_back(a); }
    void setHitPosition(const math::Vec3& p) override { hitPosition = p; }
    math::Vec3 getHitPosition() override { return hitPosition; }
    void accumulateDamageIndicator(float x) override { indicator += x; }
    float getDamageIndicator() override { return indicator; }
    void resetDamageIndicator() override { indicator = 0.0f; }
    std::vector<world::DamageRecord> getDamageHistory() override { return history; }
    void clearDamageHistory() override { history.clear(); }
    void takeDamage(float damage, world::IPlayer* attacker) override
    {
        // No floor at zero, because getDamageState needs negative hit points to reach states 1 and
        // 2 in full. The soldier and vehicle records stay untouched; they are filled by
        // RulesDamageModel::applyDamage, which in turn does not write to taken, so a test can tell
        // the two ways of damage apart.
        hp -= damage;
        taken.push_back({attacker, damage});
    }
    void setHitWhileInVehicle() override { ++hitsInVehicle; }

    int refs = 1;
    float hp;
    float max;
    float wreck = 50.0f;
    float parentAlive = 0.0f;
    float parentWreck = 0.0f;
    float childrenLevel = -100.0f;
    bool ownTeam = true;
    world::IPlayer* lastAttacker = nullptr;
    std::vector<world::DamageRecord> soldierRecords;
    std::vector<world::DamageRecord> vehicleRecords;
    int retrieved = 0;
    float reviveAllowance = 1000.0f;
    float critical = 0.0f;
    bool refuses = false;
    std::vector<world::ArmorAttack> attacks;
    math::Vec3 hitPosition;
    float indicator = 0.0f;
    std::vector<world::DamageRecord> history;
    // What takeDamage was given: {attacker, damage}.
    std::vector<world::DamageRecord> taken;
    int hitsInVehicle = 0;
};

// A template of a class (soldier, vehicle) that also counts as a
// simple-object template, as the game's object templates do.
class RulesTemplate final : public worldtest::TestTemplate {
public:
    RulesTemplate(int classId, int templateId) : TestTemplate("t", classId, templateId) {}
    world::IObjectTemplate* castToClass(int id) override
    {
        // The || binds before the ?:, so a match of either id gives this template and any other id
        // gives null.
        return id == getClassId() || id == 38014 ? this : nullptr;
    }
};

// A world object that may have a player-control part (a vehicle or seat),
// be a soldier, or be an item.
class RulesObject final : public world::Object,
                          public world::IPlayerControlObject,
                          public world::ISoldier,
                          public world::IItem {
public:
    // The kind decides what queryInterface admits to: Vehicle has the control part, Soldier the
    // control and soldier parts, Kit the item part, Plain none of the three. The C++ object has
    // all the bases in every case, so code that casts instead of asking would not notice the kind.
    enum Kind { Plain, Vehicle, Soldier, Kit };
    RulesObject(Kind k, int objectTeam, world::IObjectTemplate* objectTemplate = nullptr)
        : world::Object(objectTemplate), kind(k), team(objectTeam)
    {
    }
    // These three overrides lead every base that declares them to the one count in world::Object,
    // so it does not matter through which interface a caller adds or gives back a reference.
    int addRef() override { return world::Object::addRef(); }
    int getRefCount() override { return world::Object::getRefCount(); }
    int release() override { return world::Object::release(); }
    // The casts are needed because the result is a void*: each base has its own address inside the
    // object, and the caller casts the pointer straight to the interface asked for. Returning
    // plain this would hand out the wrong address. The branches here add no reference.
    void* queryInterface(int id) override
    {
        // A soldier has a control part as well, so a player on foot occupies his soldier just as
        // he would a vehicle.
        if (id == world::kIdPlayerControlObject && (kind == Vehicle || kind == Soldier))
            return static_cast<world::IPlayerControlObject*>(this);
        if (id == world::kIdSoldier && kind == Soldier)
            return static_cast<world::ISoldier*>(this);
        if (id == world::kIdItem && kind == Kit)
            return static_cast<world::IItem*>(this);
        // Depends on the camera field alone, not on the kind; without a camera the question goes
        // on to world::Object.
        if (id == world::kIdCamera && camera)
            return camera;
        return world::Object::queryInterface(id);
    }
    // Control part.
    world::IPlayer* getOccupingPlayer() override { return occupant; }
    bool isOccupied(bool) override { return occupant != nullptr; }
    int getTeam() override { return team; }
    world::IObject* getWeapon(int) override { return nullptr; }
    // Kinds count from 1 and the array from 0, so kind 3 reads counters[2]. Kinds outside 1 to 8
    // give 0 and never touch the array.
    int getCounter(int k) override { return k >= 1 && k <= 8 ? counters[k - 1] : 0; }
    int getIdNumber() override { return 0; }
    math::Vec3 getFollowViewOffset() override { return {}; }
    float getFollowViewScale() override { return 1.0f; }
    int getInsideViewLod() override { return 0; }
    int getInsideViewSubGeometry() override { return 0; }
    const std::vector<world::IObject*>& getPositionObjects() override { return positions; }
    bool allowsLeaving() override { return leaving; }
    int allowsPositionChange() override { return positionChange; }
    bool allowsEntering() override { return entering; }
    void performAction(int action, world::IPlayer*) override { actions.push_back(action); }
    bool isRemoteControlled() override { return remote; }
    bool getAutoUseAbility() override { return autoUseAbility; }
    int getControlValue() override { return ammoStatus; }
    float getAbilityInVehicleStrengthModifier() override { return abilityFactor; }
    void setTeam(int newTeam) override { team = newTeam; }
    // Answers what is left of the offer: 0 when the object takes ammunition, the full amount when
    // it refuses. The offer is recorded in both cases, so a test that counts accepted offers must
    // look at takesAmmo too.
    float offerAmmunition(int, float amount, bool) override
    {
        offered.push_back(amount);
        return takesAmmo ? 0.0f : amount;
    }
    // Soldier part.
    bool mayPickUp() override { return true; }
    bool mayDrop() override { return true; }
    bool mayEnterObjects() override { return true; }
    bool acceptsFiring() override { return acceptFire; }
    bool isActiveItemBlocking() override { return blocking; }
    // A kit taken becomes a part of the soldier; a kit dropped is free.
    void takeKit(world::IObject* k, world::IPlayer*) override
    {
        kits.push_back(k);
        // Read before the kit gets its new parent and written back afterwards, so that the kit
        // stays where it was in the world when it becomes a child.
        const math::Mat4 at = k->getAbsoluteTransformation();
        addChild(k);
        k->setAbsoluteTransformation(at);
    }
    // Undoes takeKit: the kit leaves the list, the soldier's children and its parent link. Unlike
    // takeKit it does not write the world transformation back, and the kit must not be null.
    void dropKit(world::IObject* k, world::IPlayer*) override
    {
        kits.erase(std::remove(kits.begin(), kits.end(), k), kits.end());
        removeChild(k);
        k->setParent(nullptr);
    }
    world::IObject* findRetrievingWeapon(world::IObjectTemplate*) override { return nullptr; }
    void addRound(world::IObject*) override {}
    // Item part.
    int getItemIndex() override { return 0; }
    // Shares its field with getTeam, so setTeam changes the item's team as well.
    int getItemTeam() override { return team; }
    bool isKit() override { return true; }

    // Seats a stand-in player here (and the player here).
    void seat(world::IPlayer* player)
    {
        occupant = player;
        // A null player empties the seat. The former occupant's own vehicle field keeps pointing
        // here, so a test that reads it must reset it on the player.
        if (player)
            player->setVehicle(this, -1, false);
    }
    // Sets the child's link without calling the parent's addChild. releaseObjects cuts it again
    // before the parent may go.
    void attach(world::IObject* parent) { setParent(parent); }

    Kind kind;
    int team;
    world::IPlayer* occupant = nullptr;
    std::vector<world::IObject*> positions;
    std::vector<world::IObject*> kits;
    std::vector<int> actions;
    bool leaving = true;
    int positionChange = -1;
    bool entering = true;
    bool remote = false;
    bool takesAmmo = true;
    // Whether an occupant's kit works from here, and its strength factor.
    bool autoUseAbility = false;
    float abilityFactor = 1.0f;
    // The ammunition status (15: full) and the amounts offered here.
    int ammoStatus = 15;
    std::vector<float> offered;
    // The camera this object gives a view through, when set.
    world::ICamera* camera = nullptr;
    bool acceptFire = true;
    bool blocking = false;
    // The effect counters of kinds 1 to 8.
    int counters[8] = {};

private:
    // Being private, this rules out objects on the stack and a plain delete in tests: a
    // RulesObject is made with new and ends through release.
    ~RulesObject() override = default;
};

// A projectile whose owner, damage at any point and blast values are set
// by the test.
class RulesProjectile final : public world::Object, public IProjectile {
public:
    RulesProjectile() : world::Object(nullptr) {}
    void* queryInterface(int id) override
    {
        // The cast has to come before both branches meet in void*, since the IProjectile part does
        // not share its address with the object's first base.
        return id == physics::kIdProjectile ? static_cast<IProjectile*>(this) : world::Object::queryInterface(id);
    }
    void detonate(bool) override {}
    world::IPlayer* getOwningPlayer() override { return owner; }
    float getDamageAt(const math::Vec3&, float) override { return damage; }
    float getExplosionConeAngle() override { return coneAngle; }
    float getExplosionForce() override { return explosionForce; }
    bool getHasDetonated() override { return false; }
    int getDetonationMaterial() override { return 0; }
    math::Vec3 getDetonationPoint() override { return {}; }
    world::IObject* getHitObject() override { return nullptr; }
    void setDetonation(int, const math::Vec3&, unsigned, world::IObject*) override {}
    void stopFlight() override {}
    world::IObject* getLocalPrediction(float&) override { return nullptr; }

    world::IPlayer* owner = nullptr;
    float damage = 0.0f;
    float coneAngle = 0.0f;
    float explosionForce = 0.0f;
};

// Child objects only point at their parents here: every link is cut before
// any of the objects goes. Each is marked destroyed first, as the object
// manager does before the last release.
inline void releaseObjects(std::vector<RulesObject*>& objects)
{
    // Two passes are needed. If a vehicle were released while its seat still pointed to it, the
    // seat's turn would call removeChild on a freed parent; with all links cut first, the order of
    // the releases does not matter.
    for (RulesObject* o : objects) {
        if (world::IObject* parent = o->getParent())
            parent->removeChild(o);
        o->setParent(nullptr);
        o->destroy(false);
    }
    for (RulesObject* o : objects)
        o->release();
    // The pointers may be dangling after the release, and with the list empty a second call does
    // nothing.
    objects.clear();
}

// Takes the effective damage (the damage given) off the armor and keeps
// the attacker's record in the soldier's or the vehicle's list.
class RulesDamageModel final : public IDamageModel {
public:
    // The rules find the model through the global pointer, so it must be alive while they run, and
    // one test should hold one model at a time: a second one takes the place of the first, and the
    // end of either sets the pointer to null.
    RulesDamageModel() { g_damageModel = this; }
    ~RulesDamageModel() { g_damageModel = nullptr; }
    float applyDamage(const DamageCall& call, world::IArmorComponent& armor) override
    {
        // Unchecked cast: the armor passed in has to be a RulesArmor, whose fields are written
        // directly.
        auto& a = static_cast<RulesArmor&>(armor);
        applied.push_back(call.damage);
        a.hp -= call.damage;
        // The hit points have already changed by now, also for zero or negative damage and for
        // damage without an attacker; such calls just leave no record.
        if (call.attacker && call.damage > 0.0f) {
            // Whatever does not answer as a soldier is filed with the vehicles, plain objects
            // included.
            const bool soldier = world::asSoldier(call.object) != nullptr;
            (soldier ? a.soldierRecords : a.vehicleRecords).push_back({call.attacker, call.damage});
        }
        return call.damage;
    }
    float scaleDamage(world::IObject*, int, float damage, bool, bool) override { return damage; }
    // Gives the same settable answer as the EMP, object and terrain hits, so changing hitAnswer
    // turns all four at once.
    bool explosionDamage(const HitRecord& hit) override
    {
        blasts.push_back(hit);
        return hitAnswer;
    }
    bool empExplosionDamage(const HitRecord& hit) override
    {
        empBlasts.push_back(hit);
        return hitAnswer;
    }
    bool projectileHitObject(const HitRecord& hit) override
    {
        projectileHits.push_back(hit);
        return hitAnswer;
    }
    bool projectileHitTerrain(const HitRecord&) override { return hitAnswer; }
    // Answers true whatever hitAnswer says; the counter and the list grow together.
    bool projectileHitSoldier(const HitRecord& hit) override
    {
        ++soldierHits;
        soldierHitRecords.push_back(hit);
        return true;
    }
    // Keeps the contact's first object and drops the rest of the contact.
    void collisionDamage(const CollisionContact& contact) override { collisions.push_back(contact.a); }

    std::vector<float> applied;
    // The blasts and EMP blasts reported.
    std::vector<HitRecord> blasts;
    std::vector<HitRecord> empBlasts;
    // The direct projectile hits on objects reported.
    std::vector<HitRecord> projectileHits;
    bool hitAnswer = true;
    int soldierHits = 0;
    std::vector<HitRecord> soldierHitRecords;
    std::vector<world::IObject*> collisions;
};

// Keeps every script event with its whole arguments.
class CapturingScriptHost final : public IPythonHost {
public:
    bool isEnabled() override { return true; }
    void dispatchEvent(int event, const ScriptArguments& arguments) override
    {
        // Stored before the callback runs, so the callback already finds its event in the list,
        // and events it sets off in turn come after it.
        events.push_back({event, arguments});
        // Calling an empty std::function throws, so the callback is optional only thanks to this
        // test.
        if (onDispatch)
            onDispatch(event);
    }
    // The arguments of each dispatch of the event.
    std::vector<ScriptArguments> of(int event) const
    {
        std::vector<ScriptArguments> out;
        // Walks the whole list, so the results come in the order of dispatch. They are copies and
        // stay valid when more events arrive; an event that never came gives an empty vector.
        for (const auto& [e, arguments] : events)
            if (e == event)
                out.push_back(arguments);
        return out;
    }
    std::vector<std::pair<int, ScriptArguments>> events;
    std::function<void(int)> onDispatch;
};

} // namespace game::rulestest
