#pragma once
// The per-firearm half of the gun sway: it makes the aim drift by adding
// small pitch and sideways movements to the look axes of each input frame
// of the player holding the weapon. Each axis runs in cycles of fixed steps
// one way to a turning point and back, with a random extra amplitude per
// cycle, a random direction for the next one and easing near the turning
// points. A player whose weapon bonus carries the stabilizer can hold the
// sway down for a while; the stability step lets it fade and come back.

#include "Core/Math/Random.h"
#include "Game/Objects/Weapons/GunSwayComponent.h"
#include "Game/Objects/Weapons/WeaponComponentRuntime.h"

namespace game {

// The generator every sway draws from, program-wide (main thread).
math::RandomGenerator& gunSwayRandom();

class DefaultGunSwayCompRuntime final
    : public WeaponComponentRuntime<IGunSwayComp, kIdGunSwayComp, DefaultGunSwayComp> {
public:
    explicit DefaultGunSwayCompRuntime(DefaultGunSwayComp* component) : ComponentRuntime(component) {}

    // IWeaponComponent: the stability step.
    void update(float dt, int flags) override;

    // IGunSwayComp
    void updateSway(io::PlayerInputFrame& input, float dt) override;
    float getStabilityFraction() override { return m_stabilityFraction; }
    bool isStabilizing() override { return m_isStabilizing; }

    float getStability() const { return m_stability; }
    float getStabilizerTime() const { return m_stabilizerTime; }
    bool isLatched() const { return m_stabilizeLatch; }
    float getPitchTravel() const { return m_pitch.travel; }

private:
    // One axis' settings and state.
    struct Settings {
        float steps, factor, max, updateRate, dirModifier, dirThreshold, randomMin, randomMax;
        float smoothFactor, smoothMax, smoothThreshold;
    };
    struct Axis {
        float dir = 1.0f;
        float timer = 0.0f;
        float travel = 0.0f;
        float extra = 0.0f;
        float cycle = 0.0f;
        float smooth = 0.0f;
        bool ease = false;
    };
    Settings pitchSettings() const;
    Settings sidewaysSettings() const;
    void axisStep(Axis& axis, const Settings& s, float dt, float cycleLength, io::PlayerInputFrame& input, int action,
                  float mouseSpeed);
    // strictEnds: the sideways axis treats the cycle's two ends strictly.
    static void easeAxis(Axis& axis, const Settings& s, float cycleLength, bool strictEnds);

    Axis m_pitch;
    Axis m_sideways;
    bool m_isStabilizing = false;
    float m_stability = 1.0f;
    float m_stabilizerTime = 0.0f;
    float m_stabilityFraction = 0.0f;
    bool m_stabilizeRequested = false;
    bool m_stabilizeLatch = false;
};

} // namespace game
