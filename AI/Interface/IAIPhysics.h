#pragma once
// "IAIPhysics": the world's physics constants the AI aims with.

namespace ai {

class IAIPhysics {
public:
    virtual ~IAIPhysics() = default;
    // The world's gravity (units per second squared along y; negative).
    virtual float getGravity() = 0;
};

} // namespace ai
