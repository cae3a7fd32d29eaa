#pragma once
// The deviation components of a firearm template (family 50428): how far
// each shot strays from the aim. The base holds the fire deviation, the
// least deviation and the spread of sub-projectiles; the soldier variant
// adds turn, speed and other deviations and pose modifiers, the simple
// variant a zoom modifier, the target variant a radius. Each makes its
// runtime half (AimComponents/DeviationCompRuntime.h) for every firearm.

#include "Game/Objects/Weapons/WeaponTemplateComponent.h"

namespace game {

class DeviationComp : public WeaponTemplateComponent {
public:
    static constexpr int kFamilyId = kFamilyIdDeviationComp;
    static constexpr int kClassId = kClassIdDeviationComp;

    void setFireDev(float a, float b, float c);
    const float* getFireDev() const { return m_fireDev; }

    float m_minDev = 0.0f;
    float m_subProjectileDev = 0.0f;

protected:
    explicit DeviationComp(int classId);
    void appendSaveLines(WeaponSaveText& text) override;

private:
    float m_fireDev[3] = {0.0f, 0.0f, 0.0f};
};

class SoldierDeviationComp : public DeviationComp {
public:
    static constexpr int kClassId = kClassIdSoldierDeviationComp;

    SoldierDeviationComp();
    core::IRefCounted* createRuntimeComponent() override;

    void setTurnDev(float a, float b, float c, float d);
    const float* getTurnDev() const { return m_turnDev; }
    void setSpeedDev(float a, float b, float c, float d);
    const float* getSpeedDev() const { return m_speedDev; }
    void setMiscDev(float a, float b, float c);
    const float* getMiscDev() const { return m_miscDev; }

    float m_devModStand = 1.0f;
    float m_devModCrouch = 1.0f;
    float m_devModLie = 1.0f;
    float m_devModZoom = 1.0f;
    float m_minDevModZoom = 1.0f;

protected:
    void appendSaveLines(WeaponSaveText& text) override;

private:
    float m_turnDev[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_speedDev[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_miscDev[3] = {0.0f, 0.0f, 0.0f};
};

class SimpleDeviationComp : public DeviationComp {
public:
    static constexpr int kClassId = kClassIdSimpleDeviationComp;

    SimpleDeviationComp();
    core::IRefCounted* createRuntimeComponent() override;

    float m_devModZoom = 1.0f;
    float m_minDevModZoom = 1.0f;

protected:
    void appendSaveLines(WeaponSaveText& text) override;
};

class TargetDeviationComp : public DeviationComp {
public:
    static constexpr int kClassId = kClassIdTargetDeviationComp;

    TargetDeviationComp();
    core::IRefCounted* createRuntimeComponent() override;

    float m_radius = 0.0f;

protected:
    void appendSaveLines(WeaponSaveText& text) override;
};

// A save line of several floats joined by blanks.
void appendWeaponFloatsLine(WeaponSaveText& text, const char* name, const float* values, int count);

} // namespace game
