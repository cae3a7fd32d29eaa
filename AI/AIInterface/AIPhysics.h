#pragma once
// The world's physics constants for the AI ("IAIPhysics").

#include "AI/AIInterface/NamedInterface.h"
#include "AI/Interface/IAIPhysics.h"

namespace ai {

class AIPhysics final : public NamedInterface<IAIPhysics, named::kPhysics> {
public:
    // The "BasicPhysicsSystem"'s gravity; its default while there is none.
    float getGravity() override;
};

} // namespace ai
