#pragma once
// A stand-in controllable object with collision and a radius of 0.5, so
// that the object manager's grid places it and its queries find it; a test
// places it at a height other than 0 (the grid leaves objects at height 0
// out).

#include "../../../Scene/Object/NeutralControlObject.h"

namespace gametemplatetest {

class GridControlObject final : public worldtest::NeutralControlObject {
public:
    using worldtest::NeutralControlObject::NeutralControlObject;
    float getBoundingRadius() override { return 0.5f; }
    float getPhysicBoundingRadius() override { return 0.5f; }
    bool hasCollisionOfType(int type) override { return type == 0; }

protected:
    ~GridControlObject() override = default;
};

} // namespace gametemplatetest
