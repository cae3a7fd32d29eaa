#pragma once
// The AI weapon information of one firearm (its extension 9990040): made by
// the weapon template the firearm's AI template names, it answers the AI
// library from that shared template and from the firearm's own state, and
// fills the template once from the first weapon that starts with it.

#include "AI/Interface/IAIWeaponInformation.h"
#include "Core/IRefCounted.h"

namespace game {
class IFireArm;
}

namespace ai {

class WeaponTemplate;

class AIWeaponInformation final : public core::RefCounted<IAIWeaponInformation> {
public:
    explicit AIWeaponInformation(WeaponTemplate* weaponTemplate);

    // A new information for the template (the caller gets the one
    // reference); null without a template.
    static AIWeaponInformation* create(WeaponTemplate* weaponTemplate);
    // The weapon's AI weapon information, or null.
    static IAIWeaponInformation* of(world::IObject* weapon)
    {
        return weapon ? static_cast<IAIWeaponInformation*>(
                            weapon->getExtension(kIdAIWeaponInformation, kIdAIWeaponInformation))
                      : nullptr;
    }
    // Lets the Unit components read weapons' strengths through this class.
    static void registerStrengthLookup();

    void* queryInterface(int interfaceId) override;
    // The object extension's operations.
    int getClassId() override { return world::kIdObjectExtension; }
    void setObject(world::IObject* object) override;
    // Initialises the information with the weapon (see initialize).
    void start(world::IObject* object) override { initialize(object); }
    void stop() override {}
    bool needsUpdate() override { return false; }

    // Takes the weapon's firearm; the first weapon of a template that is
    // not filled yet fills it, unless the game loads a level.
    void initialize(world::IObject* weaponObject);

    world::IObject* getWeaponObject() override { return m_weapon; }
    bool isAvailable() override { return true; }
    int getInformationHandle(int index, int kind) override;
    int refreshInformationHandle(double time, float spare, int index, int kind) override;
    int createInformationHandle(int index, int kind) override;
    void releaseInformationHandle(int index) override;
    void releaseInformationHandles() override;
    math::Mat4 getAimTransform() override;
    math::Vec3 getAimPosition() override;
    math::Mat4 getFireData() override;
    int getActivateInput() override;
    int getFireInput() override;
    int getZoomInput() override;
    int getFireComponentInput() override;
    bool isReady() override;
    int firearmQuery96() override;
    float getProjectileDrag() override;
    float getProjectileGravityModifier() override;
    float getProjectileVelocity() override;
    float getMinRange() override;
    float getMaxRange() override;
    float getOptimalRangePercentage() override;
    int getFiringPose() override;
    float getAllowedDeviation() override;
    bool firesThroughTransparent() override;
    bool isEmpWeapon() override;
    bool explodesOnImpact() override;
    const float* getBattleStrengths() override;
    float getStrength(int index) override;
    float getExplosionRadius() override;
    bool isThrown() override;
    bool getSpareFlag() override { return false; }
    bool getShouldRearm() override;
    void setShouldRearm(bool value) override;
    bool isAntiAirWeapon() override;
    void setAntiAirWeapon(bool value) override;
    int getFireRate() override;
    int firearmQuery35() override;
    int getTotalAmmo() override;
    int firearmQuery41(int index) override;
    int getWeaponValueB() override;
    int getWeaponValueC() override;
    int getMagazineValue() override;
    bool getWeaponStatus() override;
    float firearmQuery49() override;
    bool addAmmo(float fraction, float value) override;
    void firearmQuery54(int value) override;
    int getWeaponType() override;
    int getWeaponKind() override;
    void setLastAimTime(double time) override { m_lastAimTime = time; }
    double getLastAimTime() override { return m_lastAimTime; }
    bool isWeaponModeTwo() override;
    bool isIndirect() override;
    float firearmQuery9() override;
    bool firearmQuery11() override;
    bool firearmQuery12() override;
    bool firearmQuery36() override;
    bool firearmQuery92() override;
    bool firearmTest94() override;
    float getSoundSphereRadius() override;
    int getWeaponValueA() override;
    int getReplenishingAmmoValue() override;
    float applyAimDeviation(float skill, double since, float scale) override;
    int firearmQuery94() override;
    bool setTargetObject(std::uint32_t objectId) override;
    bool firearmQuery82() override;
    IAIObject* getTargetAIObject() override;
    std::string getWeaponTemplateName() override;
    void setAlternateSelect(bool value) override;
    bool getAlternateSelect() override { return m_alternateSelect; }
    double getLastFireTime() override;

    WeaponTemplate* getTemplate() const { return m_template; }
    game::IFireArm* getFireArm() const { return m_fireArm; }

private:
    ~AIWeaponInformation() override;
    void fillTemplate(world::IObject* weaponObject);

    game::IFireArm* m_fireArm = nullptr;
    WeaponTemplate* m_template;
    int m_handles[kWeaponInformationHandles] = {-1, -1, -1};
    double m_lastAimTime = -1.0;
    world::IObject* m_weapon = nullptr;
    bool m_alternateSelect = false;
};

} // namespace ai
