#pragma once
// Terrain stand-in: flat ground at a fixed height everywhere, answering the
// height and the downward rays that legs, wheels and probes cast.

#include "Physics/HeightmapCluster.h"

namespace physicstest {

class LevelGround : public physics::HeightmapCluster {
public:
    explicit LevelGround(float groundHeight = 0.0f) : height(groundHeight) {}

    bool rayTest(const math::Vec3& start, const math::Vec3& end, math::Vec3& hitPos, float& endDistance,
                 math::Vec3& hitNormal, std::uint8_t& material, bool) override
    {
        if (!(start.y >= height) || !(end.y <= height) || start.y == end.y)
            return false;
        const float t = (start.y - height) / (start.y - end.y);
        hitPos = start + (end - start) * t;
        hitNormal = math::Vec3(0.0f, 1.0f, 0.0f);
        endDistance = end.y - height;
        material = 0;
        return true;
    }
    float getHeight(float, float) override { return height; }

    float height;

protected:
    ~LevelGround() override = default;
};

} // namespace physicstest
