#pragma once
// The per-firearm half of the deviation components: the deviation value a
// weapon's shots stray by. It grows with firing and, for the soldier model,
// with turning, moving and the holder's disturbance; it shrinks step by
// step and is scaled by stance and zoom. Each launched projectile is turned
// sideways and upward by two entries of the program-wide noise table picked
// by the applied input's sequence number, so every side repeats the same
// spread. The target model replaces the spread by stored target directions
// and picks ground points inside its radius.

#include "Core/Math/Random.h"
#include "Game/Objects/Weapons/DeviationComponents.h"
#include "Game/Objects/Weapons/WeaponComponentRuntime.h"

#include <map>

namespace game {

// What every deviation model shares: the deviation, the fire deviation,
// the trailing offset and the spread of one projectile.
class DeviationCompRuntime : public WeaponComponentRuntime<IDeviationComp, kIdDeviationComp, DeviationComp> {
public:
    // IWeaponComponent
    void onProjectileLaunched(const ShotRecord& shot) override;
    void deactivate(bool) override { m_zoomed = false; }

    // IDeviationComp
    bool isDeviationUpdated() override { return m_updated; }
    bool setZoomed(int zoom) override { return m_zoomed = zoom > 0; }
    float getMinDeviation() override { return getTemplate()->m_minDev; }
    float getMaxDeviation() override { return getTemplate()->m_minDev + getTemplate()->getFireDev()[0]; }
    float getDeviation() override { return m_deviation; }
    void setAIDeviation(float value) override { m_aiDeviation = value; }

    float getFireDeviation() const { return m_fireDev; }
    float getTrailingUp() const { return m_trailingOffset[0]; }
    float getTrailingRight() const { return m_trailingOffset[1]; }
    bool isZoomed() const { return m_zoomed; }

protected:
    explicit DeviationCompRuntime(DeviationComp* component);

    // The fire deviation's recovery of an idle step, held at 0 from the side
    // the growth comes from.
    void recoverFireDeviation();
    // The AI deviation when the firearm's player is an AI player, else 0.
    float aiDeviationOfHolder() const;
    void markUpdated() { m_updated = true; }
    void setDeviation(float value) { m_deviation = value; }
    void setFireDeviation(float value) { m_fireDev = value; }

private:
    float m_deviation = 0.0f;
    float m_fireDev = 0.0f;
    float m_trailingOffset[2] = {0.0f, 0.0f};
    bool m_updated = false;
    bool m_zoomed = false;
    float m_aiDeviation = 0.0f;
};

// The full model of a hand-held weapon.
class SoldierDeviationCompRuntime final : public DeviationCompRuntime {
public:
    explicit SoldierDeviationCompRuntime(SoldierDeviationComp* component);

    void updateDeviation(const io::PlayerInputFrame& input, bool disturbed, bool firing) override;
    float getMinDeviation() override;
    float getMaxDeviation() override;

    float getTurnDeviation() const { return m_turnDev; }
    float getSpeedDeviation() const { return m_speedDev; }
    float getMiscDeviation() const { return m_miscDev; }
    float getStanceModifier() const { return m_stanceMod; }

private:
    SoldierDeviationComp* soldierTemplate() const { return static_cast<SoldierDeviationComp*>(getTemplate()); }

    float m_turnDev = 0.0f;
    float m_speedDev = 0.0f;
    float m_miscDev = 0.0f;
    float m_stanceMod = 1.0f;
    float m_zoomMod = 1.0f;
    float m_minZoomMod = 1.0f;
};

// Fire deviation and floor only; none at all while zoomed.
class SimpleDeviationCompRuntime final : public DeviationCompRuntime {
public:
    explicit SimpleDeviationCompRuntime(SimpleDeviationComp* component) : DeviationCompRuntime(component) {}

    void updateDeviation(const io::PlayerInputFrame& input, bool disturbed, bool firing) override;

private:
    float m_zoomMod = 1.0f;
    float m_minZoomMod = 1.0f;
};

// No spread: projectiles fly along the target direction stored for the
// shot's burst count; ground points come from a seeded draw.
class TargetDeviationCompRuntime final : public DeviationCompRuntime {
public:
    explicit TargetDeviationCompRuntime(TargetDeviationComp* component) : DeviationCompRuntime(component) {}

    void onProjectileLaunched(const ShotRecord& shot) override;
    void deactivate(bool) override {}
    bool setZoomed(int) override { return false; }
    math::Vec3 getTargetPoint(const math::Vec3& center, int key) override;
    void setTargetDirection(const math::Vec3& direction, int key) override { m_targetDirections[key] = direction; }

private:
    math::RandomGenerator m_groundPoints;
    std::map<int, math::Vec3> m_targetDirections;
};

} // namespace game
