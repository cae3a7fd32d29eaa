#pragma once
// The per-firearm half of the recoil components. The soldier-based recoil
// draws an upward and a sideways force at each shot of a weapon in a
// soldier's hands, seeded by the applied input's sequence number so every
// side draws the same, and answers the aim recoil of each step after the
// shot from the template's graph. The weapon-based recoil pushes the root
// object back, kicks the weapon object back along its forward axis and
// returns it, and hands the holder's camera its recoil.

#include "Core/Math/Random.h"
#include "Game/Objects/Weapons/RecoilComponents.h"
#include "Game/Objects/Weapons/WeaponComponentRuntime.h"

namespace game {

class SoldierBasedRecoilCompRuntime final
    : public WeaponComponentRuntime<IRecoilComp, kIdRecoilComp, SoldierBasedRecoilComp> {
public:
    static constexpr int kShotRing = 10;

    explicit SoldierBasedRecoilCompRuntime(SoldierBasedRecoilComp* component);

    // IWeaponComponent
    void update(float dt, int flags) override;
    void onProjectileLaunched(const ShotRecord& shot) override;
    void deactivate(bool) override { m_zoomed = false; }

    // IRecoilComp
    void setZoomed(int zoom) override { m_zoomed = zoom > 0; }
    float getZoomModifier() override;
    float getRecoilUp() override { return recoilOfStep(m_forceUp); }
    float getRecoilLeftRight() override { return recoilOfStep(m_forceLeftRight); }
    math::RandomDistribution getRecoilForceLeftRight() override { return getTemplate()->m_recoilForceLeftRight; }
    math::RandomDistribution getRecoilForceUp() override { return getTemplate()->m_recoilForceUp; }
    bool isGoBackOnRecoil() override { return getTemplate()->m_goBackOnRecoil; }
    bool hasRecoilForce() override { return getTemplate()->m_hasRecoilForce; }
    const std::vector<float>& getRecoilGraph() override;

    float getForceUp() const { return m_forceUp; }
    float getForceLeftRight() const { return m_forceLeftRight; }

private:
    // Both forces from the applied input's sequence number.
    void drawForces();
    float recoilOfStep(float force);

    int m_shotTicks[kShotRing] = {};
    int m_shotIndex = -1;
    bool m_zoomed = false;
    float m_forceUp = 0.0f;
    float m_forceLeftRight = 0.0f;
};

class WeaponBasedRecoilCompRuntime final
    : public WeaponComponentRuntime<IRecoilComp, kIdRecoilComp, WeaponBasedRecoilComp> {
public:
    explicit WeaponBasedRecoilCompRuntime(WeaponBasedRecoilComp* component) : ComponentRuntime(component) {}

    // IWeaponComponent
    void update(float dt, int flags) override;
    void onProjectileLaunched(const ShotRecord& shot) override;

    unsigned getKickEndTick() const { return m_kickEndTick; }
    unsigned getGoBackEndTick() const { return m_goBackEndTick; }
    const math::Vec3& getRestPosition() const { return m_restPosition; }

private:
    void setLocalPosition(const math::Vec3& position);

    math::Vec3 m_restPosition;
    unsigned m_kickEndTick = 0;
    unsigned m_goBackEndTick = 0;
};

} // namespace game
