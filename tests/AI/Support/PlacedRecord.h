#pragma once
// An information record at a place the test sets, with a collision radius:
// the grid and environment tests move it by hand and count the times its
// side stopped seeing it.

#include "AI/Main/ObjectInformation.h"

namespace ai::test {

class PlacedRecord final : public ObjectInformation {
public:
    PlacedRecord(math::Vec3 place, float radius)
        : ObjectInformation(nullptr, 0u, 0.0f, 0.0f), position(place), radius(radius)
    {
    }
    int getInformationKind() const override { return OIKPerceived; }
    bool perceive(double, float) override { return false; }
    bool update(double) override { return false; }
    double getLastSeenTime() const override { return 0.0; }
    void beginLive() override {}
    void endLive() override {}
    void endAllLive() override { ++endedLive; }
    bool isLive() const override { return false; }
    float getCertainty() const override { return 1.0f; }
    float getCertaintyAt(double) const override { return 1.0f; }
    math::Vec3 getPosition() const override { return position; }
    math::Mat4 getTransform() const override { return math::Mat4(); }
    math::Vec3 getForwardAxis() const override { return math::Vec3(0.0f, 0.0f, 1.0f); }
    int getSide() const override { return 0; }
    float getCollisionRadius() const override { return radius; }

    math::Vec3 position;
    float radius;
    int endedLive = 0;
};

} // namespace ai::test
