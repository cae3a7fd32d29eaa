#pragma once
// What the network state asks of a vehicle's spring part: its physics node's
// spring vector and spring value, and the two switches that say whether the
// value is synchronised (the spring's settings flag 0x80 and its collision
// response's flag 8). The spring object of the vehicles implements it; the
// networkable finds it on its owner.

#include "Core/Math/Vector.h"

namespace world {

class ISpringObject {
public:
    // False without a physics node; the node's values are then not kept.
    virtual bool hasSpringNode() = 0;
    virtual math::Vec3 getSpringVector() = 0;
    virtual void setSpringVector(const math::Vec3& vector) = 0;
    virtual float getSpringValue() = 0;
    virtual void setSpringValue(float value) = 0;
    // The spring's settings record carries flag 0x80.
    virtual bool getSyncSpringValueSetting() = 0;
    // The spring has a collision response and its flags carry 8.
    virtual bool getResponseSyncFlag() = 0;

protected:
    ~ISpringObject() = default;
};

} // namespace world
