#pragma once
// The filter of the objects a ragdoll collides with: objects with collision
// whose collision mesh has the level of detail the ragdoll tests (2), and
// whose collision response does not let ragdolls pass through (bit 16 of
// its collision mask).

#include "Scene/Object/ObjectFilters.h"

namespace anim {

class RagDollObjectFilter : public world::ObjectFlagFilter {
public:
    RagDollObjectFilter();
    bool test(world::IObject* object) override;
};

} // namespace anim
