#pragma once
// What world objects and the game rules ask of the runtime armor component
// (object extension 50345, viewed as the same id): its EMP state and the EMP
// settings of its armor template; the hit points and damage state, the
// armor template's rules for a hit, the attackers it remembers, and repair.
// The damage subsystem implements it; an armor that keeps no such state
// answers with the neutral values below.

#include "Core/IRefCounted.h"
#include "Core/Math/Vector.h"

#include <limits>
#include <vector>

namespace world {

class IObject;
class IPlayer;

// Damage an attacker dealt, as the armor lists it.
struct DamageRecord {
    IPlayer* attacker = nullptr;
    float amount = 0.0f;
};

// The last hit an armor took: its direction (when it had one), the body part
// hit (255 for none) and its strength.
// Who attacked, as the armor records it with a hit: the attacker, the
// weapon, the object that attacked (soldier, vehicle), whether team damage
// counts as such and the armor flag of the hit.
struct ArmorAttack {
    IPlayer* attacker = nullptr;
    IObject* weapon = nullptr;
    IObject* attackingObject = nullptr;
    bool friendlyDamage = false;
    bool armorFlag = false;
};

struct ArmorLastHit {
    bool hasDirection = false;
    math::Vec3 direction;
    int bodyPart = 255;
    float strength = 0.0f;
};

class IArmorComponent : public core::IRefCounted {
public:
    // The current EMP level as a whole number (decay brought up to date).
    virtual int getEmpLevel() = 0;
    // The armor template's takesEmpDamage and empDamageNumStep.
    virtual bool takesEmpDamage() = 0;
    virtual int getEmpDamageNumStep() = 0;
    // Sets the level (kept in 0..getEmpDamageNumStep by the armor).
    virtual void setEmpLevel(int) {}
    // EMP damage raises the level by the armor template's step size.
    virtual void addEmpDamage(float) {}
    // An EMP reaches the armor at any distance, scaled by the modifier.
    virtual bool getEmpDamageIgnoreRadius() { return false; }
    virtual float getEmpDamageIgnoreRadiusModifier() { return 0.1f; }
    // The material the armor's object takes damage as; -1 none.
    virtual int getDefaultMaterial() { return -1; }

    // Hit points: alive above 0, a wreck down to minus the wreck hit points.
    virtual float getHitPoints() { return 0.0f; }
    virtual float getMaxHitPoints() { return 0.0f; }
    virtual float getWreckHitPoints() { return 0.0f; }
    // Hit points / maximum hit points x 100.
    virtual float getPercentage() { return 0.0f; }
    // True while the hit points are below the armor template's critical
    // damage level.
    virtual bool isCriticallyDamaged() { return false; }
    // 0 alive, 1 wreck or wounded, 2 destroyed.
    virtual int getDamageState() { return 0; }
    virtual bool isInFinalState() { return false; }
    // The damage states there are (alive, wreck, destroyed), and whether the
    // armor template lets damage slow the vehicle down.
    virtual int getNumberOfDamageStates() { return 3; }
    virtual bool slowsWhenDamaged() { return false; }
    // The armor template's rules for a hit.
    virtual float getParentDamageAlive() { return 0.0f; }
    virtual float getParentDamageWreck() { return 0.0f; }
    // -100 or below: no such level.
    virtual float getOnlyDamageFromChildrenLevel() { return -100.0f; }
    virtual bool getTakeDamageFromOwnTeam() { return true; }
    // The armor template's modifiers of collision damage: the speed term's
    // factor and the least impact angle counted.
    virtual float getSpeedMod() { return 1.0f; }
    virtual float getAngleMod() { return 0.0f; }
    // How hard a blast pushes the object, and at most.
    virtual float getExplosionForceMod() { return 1.0f; }
    virtual float getExplosionForceMax() { return 10.0f; }
    // The attacker and the two damaging objects the armor remembers.
    virtual IPlayer* getLastAttacker() { return nullptr; }
    virtual void getLastDamagingObjects(IObject*& first, IObject*& second)
    {
        first = nullptr;
        second = nullptr;
    }
    // Damage dealt to a soldier and to a vehicle, oldest first.
    virtual std::vector<DamageRecord> getSoldierDamageRecords() { return {}; }
    virtual std::vector<DamageRecord> getVehicleDamageRecords() { return {}; }
    // Forgets the attacker's records in both lists.
    virtual void removeDamageRecords(IPlayer*) {}
    // Adds a percentage of the maximum hit points.
    virtual void repair(float) {}
    // Healing a wounded soldier; raising its hit points to a floor.
    virtual void heal(float amount) { repair(amount); }
    virtual void setHitPoints(float) {}
    // The wreck flag the network state carries with the hit points.
    virtual bool isWreck() { return false; }
    virtual void setIsWreck(bool) {}
    // The owner's children report their damage in eighths of their maximum
    // rather than alive or not.
    virtual bool getFullChildSync() { return false; }
    // The most damage a medical tool in the reviver's hands may deal to a
    // healthy soldier; no limit unless the armor keeps one.
    virtual float getReviveDamageAllowance(IObject* /*tool*/, IPlayer* /*reviver*/)
    {
        return std::numeric_limits<float>::max();
    }
    // Told when the object is taken back by the one who placed it.
    virtual void onRetrieved() {}
    // The last hit: its normalised direction (zero at start) and the value
    // set during the tick of a hit (1 otherwise). The setters act on the
    // server, or anywhere when forced, and only while the armor is alive.
    virtual math::Vec3 getLastHitDirection() { return math::Vec3(); }
    virtual void setLastHitDirection(const math::Vec3&, bool /*force*/) {}
    virtual float getOneTickValue() { return 1.0f; }
    virtual void setOneTickValue(float, bool /*force*/) {}
    // The record of the last hit; an armor that keeps none answers no
    // direction and no body part.
    virtual ArmorLastHit getLastHit() { return ArmorLastHit(); }
    // A projectile struck a collision bone of the armored soldier: the bone,
    // the projectile's motion in that step and its damage factor become the
    // last hit.
    virtual void noteBoneHit(int /*bone*/, const math::Vec3& /*segment*/, float /*damageFactor*/) {}

    // A contact on the armored object (or a child): whether the game rules
    // hear of it (the object's and the other surface's materials and the
    // object that struck, or null), and the height at which it was struck.
    virtual bool acceptsHit(int /*material*/, int /*otherMaterial*/, IObject* /*attacker*/) { return true; }
    virtual void setHitHeight(float) {}

    // What the damage rules ask and tell while a hit is decided, before the
    // armor takes it. True while the armor takes no damage at all.
    virtual bool refusesDamage() { return false; }
    // A soldier whose hit points fall to minus this value is hit critically.
    virtual float getCriticalDamage() { return 0.0f; }
    // The armor template's explosion radius (the blast of its destruction).
    virtual float getExplosionRadius() { return 0.0f; }
    virtual void recordAttack(const ArmorAttack&) {}
    // The hit position relative to the root's position (the hit offset).
    virtual void setHitPosition(const math::Vec3&) {}
    virtual math::Vec3 getHitPosition() { return math::Vec3(); }
    // The damage indicator: hits gathered as shares of the maximum hit
    // points until the occupants are shown one.
    virtual void accumulateDamageIndicator(float) {}
    virtual float getDamageIndicator() { return 0.0f; }
    virtual void resetDamageIndicator() {}
    // Every damage taken with its attacker, oldest first; cleared once a
    // kill has been credited from it.
    virtual std::vector<DamageRecord> getDamageHistory() { return {}; }
    virtual void clearDamageHistory() {}
    // Takes the damage; the attacker (null for none) is credited with it.
    virtual void takeDamage(float, IPlayer*) {}
    // The soldier was hit while his player sat in another vehicle.
    virtual void setHitWhileInVehicle() {}

protected:
    ~IArmorComponent() override = default;
};

// The zoom component of a weapon (interface 50438, reached through the
// weapon's queryInterface): true while the weapon is zoomed.
constexpr int kIdZoomComponent = 50438;

class IZoomComponent {
public:
    virtual bool isZoomed() = 0;
    // The charge 0..1 its holder's display shows: the component's charge
    // value while the weapon template's zoom is a default zoom with its
    // charge enabled, else 0.
    virtual float getZoomCharge() { return 0.0f; }

protected:
    ~IZoomComponent() = default;
};

} // namespace world
