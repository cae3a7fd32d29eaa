#pragma once
// The spawn-object weapon's per-firearm half (a parachute pack): choosing
// it spawns its object at once at the controlled soldier, without making
// the weapon active, and only while the soldier falls at 10 m/s or more,
// at least 2 m above the ground and the water with nothing below him for
// those 2 m, and while the object's collision mesh, placed where it would
// appear, stands inside no other object within 15 m. A mesh the collision
// manager does not know switches that space check off for good. The shot
// itself is the single-fire one.

#include "Game/Objects/Weapons/FireComponents/SingleFireCompRuntime.h"

namespace game {

class SpawnObjectFireCompRuntime final : public SingleFireCompRuntime {
public:
    static constexpr float kMinFallSpeed = 10.0f;
    static constexpr float kMinClearance = 2.0f;
    static constexpr float kSpaceCheckReach = 15.0f;

    static core::IRefCounted* create(SpawnObjectFireComp* component);

    void update(float, int) override {}
    bool isSelectable() override;
    // Spawns at once; the weapon stays inactive.
    bool allowActivate() override;
    math::Mat4 getFireTransform() override;

    bool isSpaceCheckEnabled() const { return m_spaceCheckEnabled; }

private:
    explicit SpawnObjectFireCompRuntime(SpawnObjectFireComp* component);
    // True when the spawned object would stand inside nothing.
    bool spaceIsFree();

    bool m_spaceCheckEnabled = true;
};

} // namespace game
