#pragma once
// "AI weapon information" (extension 9990040 of a firearm): the AI library's
// view of one weapon. It answers the shared weapon template's values (ranges,
// deviation, inputs, battle strengths, flags), the values filled once from
// the template's first weapon, and the firearm's live state; it keeps up to
// three handles of the library's information records for the weapon. The
// first operations are the object extension's: start initialises it with
// the weapon, setObject stores the weapon object.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "Scene/Object/IObject.h"

#include <cstdint>
#include <string>

namespace ai {

class IAIObject;

// The extension id (and interface id) of an AI weapon information.
constexpr int kIdAIWeaponInformation = 9990040;
// The number of information handles a weapon keeps.
constexpr int kWeaponInformationHandles = 3;

class IAIWeaponInformation : public world::IObjectExtension {
public:
    virtual world::IObject* getWeaponObject() = 0;
    virtual bool isAvailable() = 0;
    // Index 0 to 2; any other index answers -1 and stores nothing.
    virtual int getInformationHandle(int index, int kind) = 0;
    virtual int refreshInformationHandle(double time, float spare, int index, int kind) = 0;
    virtual int createInformationHandle(int index, int kind) = 0;
    virtual void releaseInformationHandle(int index) = 0;
    virtual void releaseInformationHandles() = 0;
    virtual math::Mat4 getAimTransform() = 0;
    virtual math::Vec3 getAimPosition() = 0;
    virtual math::Mat4 getFireData() = 0;
    virtual int getActivateInput() = 0;
    virtual int getFireInput() = 0;
    virtual int getZoomInput() = 0;
    virtual int getFireComponentInput() = 0;
    virtual bool isReady() = 0;
    virtual int firearmQuery96() = 0;
    virtual float getProjectileDrag() = 0;
    virtual float getProjectileGravityModifier() = 0;
    virtual float getProjectileVelocity() = 0;
    virtual float getMinRange() = 0;
    virtual float getMaxRange() = 0;
    virtual float getOptimalRangePercentage() = 0;
    virtual int getFiringPose() = 0;
    virtual float getAllowedDeviation() = 0;
    virtual bool firesThroughTransparent() = 0;
    virtual bool isEmpWeapon() = 0;
    virtual bool explodesOnImpact() = 0;
    // The battle strength per combat strength type (8 entries).
    virtual const float* getBattleStrengths() = 0;
    // 0 outside the table.
    virtual float getStrength(int index) = 0;
    virtual float getExplosionRadius() = 0;
    virtual bool isThrown() = 0;
    virtual bool getSpareFlag() = 0;
    // Both read and write the shared template: every weapon of it sees them.
    virtual bool getShouldRearm() = 0;
    virtual void setShouldRearm(bool value) = 0;
    virtual bool isAntiAirWeapon() = 0;
    virtual void setAntiAirWeapon(bool value) = 0;
    virtual int getFireRate() = 0;
    virtual int firearmQuery35() = 0;
    virtual int getTotalAmmo() = 0;
    virtual int firearmQuery41(int index) = 0;
    virtual int getWeaponValueB() = 0;
    virtual int getWeaponValueC() = 0;
    virtual int getMagazineValue() = 0;
    virtual bool getWeaponStatus() = 0;
    virtual float firearmQuery49() = 0;
    // Adds the fraction of the full ammunition; false (nothing added) when
    // the rounds it makes truncate to 0.
    virtual bool addAmmo(float fraction, float value) = 0;
    virtual void firearmQuery54(int value) = 0;
    virtual int getWeaponType() = 0;
    virtual int getWeaponKind() = 0;
    // The last-used time starts at -1.0.
    virtual void setLastAimTime(double time) = 0;
    virtual double getLastAimTime() = 0;
    virtual bool isWeaponModeTwo() = 0;
    virtual bool isIndirect() = 0;
    virtual float firearmQuery9() = 0;
    virtual bool firearmQuery11() = 0;
    virtual bool firearmQuery12() = 0;
    virtual bool firearmQuery36() = 0;
    virtual bool firearmQuery92() = 0;
    virtual bool firearmTest94() = 0;
    virtual float getSoundSphereRadius() = 0;
    virtual int getWeaponValueA() = 0;
    // The template's value for weapon types 1 and 2, else 0.
    virtual int getReplenishingAmmoValue() = 0;
    // Hands the firearm the deviation of the skill, the time since the aim
    // began and the scale; answers the deviation handed.
    virtual float applyAimDeviation(float skill, double since, float scale) = 0;
    virtual int firearmQuery94() = 0;
    // Hands the game's object of that id to the weapon's target component
    // and answers true; false when the weapon is no object, no object has
    // that id or the weapon has no target component.
    virtual bool setTargetObject(std::uint32_t objectId) = 0;
    virtual bool firearmQuery82() = 0;
    // The AI object of the root of the object whose id the firearm's target
    // value names; null when none.
    virtual IAIObject* getTargetAIObject() = 0;
    virtual std::string getWeaponTemplateName() = 0;
    virtual void setAlternateSelect(bool value) = 0;
    virtual bool getAlternateSelect() = 0;
    // The game time in seconds of the firearm's last shot; negative when it
    // has never fired (or is no firearm).
    virtual double getLastFireTime() = 0;

protected:
    ~IAIWeaponInformation() override = default;
};

} // namespace ai
