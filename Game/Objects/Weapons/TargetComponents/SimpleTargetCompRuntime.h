#pragma once
// The simple target: hands whatever target it holds to launched
// projectiles and may derive the launch speed from the distance to it. The
// parent target takes its target from the target object on its player's
// default vehicle.

#include "Game/Objects/Weapons/TargetComponents/TargetCompRuntime.h"

namespace game {

class SimpleTargetCompRuntime : public TargetCompRuntime {
public:
    static core::IRefCounted* create(SimpleTargetComp* component)
    {
        return asCreated(new SimpleTargetCompRuntime(component));
    }

    void onProjectileLaunched(const ShotRecord& shot) override;
    // sqrt(distance to the target) times the modifier, within the bounds;
    // -1 without the dynamic speed or a target.
    float getLaunchVelocity() override;
    // Replaces the target with no other effect.
    void setTargetObject(world::IObject* target) { replaceTarget(target); }

protected:
    explicit SimpleTargetCompRuntime(SimpleTargetComp* component) : TargetCompRuntime(component) {}
};

class ParentTargetCompRuntime final : public SimpleTargetCompRuntime {
public:
    static core::IRefCounted* create(ParentTargetComp* component)
    {
        return asCreated(new ParentTargetCompRuntime(component));
    }

    // Takes the first target object on the player's default vehicle.
    void activate() override;
    // As the simple component, then the first force object below the
    // launched object follows the current target (none: it is let go).
    void onProjectileLaunched(const ShotRecord& shot) override;

private:
    explicit ParentTargetCompRuntime(ParentTargetComp* component) : SimpleTargetCompRuntime(component) {}
};

} // namespace game
