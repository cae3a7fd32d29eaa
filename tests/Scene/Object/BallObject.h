#pragma once
// A world object with fixed radii, and optionally collision of type 0, for
// the culler and query tests and benchmarks.

#include "Scene/Object/Object.h"

namespace worldtest {

class Ball : public world::Object {
public:
    explicit Ball(float r, bool collision = true) : world::Object(nullptr), radius(r), solid(collision) {}
    float getBoundingRadius() override { return radius; }
    float getPhysicBoundingRadius() override { return radius; }
    bool hasCollisionOfType(int type) override { return solid && type == 0; }
    float radius;
    bool solid;

protected:
    ~Ball() override = default;
};

} // namespace worldtest
