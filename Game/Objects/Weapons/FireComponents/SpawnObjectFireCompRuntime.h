#pragma once
// The spawn-object weapon's per-firearm half (a parachute pack): choosing
// it spawns its object at once at the controlled soldier, without making
// the weapon active, and only while the soldier falls at 10 m/s or more
// with at least 2 m of free air below him. The shot itself is the
// single-fire one.

#include "Game/Objects/Weapons/FireComponents/SingleFireCompRuntime.h"

namespace game {

class SpawnObjectFireCompRuntime final : public SingleFireCompRuntime {
public:
    static constexpr float kMinFallSpeed = 10.0f;
    static constexpr float kMinClearance = 2.0f;

    static core::IRefCounted* create(SpawnObjectFireComp* component);

    void update(float, int) override {}
    bool isSelectable() override;
    // Spawns at once; the weapon stays inactive.
    bool allowActivate() override;
    math::Mat4 getFireTransform() override;

private:
    explicit SpawnObjectFireCompRuntime(SpawnObjectFireComp* component);
};

} // namespace game
