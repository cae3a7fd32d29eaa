#pragma once
// The record of an object for its own side (and for every side when the
// object has none): every query reads the game object live, certainty is
// always 1 and the object is always seen now.

#include "AI/Main/ObjectInformation.h"

namespace ai {

class DirectObjectInformation final : public ObjectInformation {
public:
    // The record starts as last refreshed twice allowedTimeDiff before now.
    DirectObjectInformation(IAIObject* gameObject, std::uint32_t types, float basicTemp, double now,
                            float allowedTimeDiff);

    int getInformationKind() const override { return OIKDirect; }
    bool perceive(double now, float strength) override;
    bool update(double now) override;
    // The game's time now (0 without a timer).
    double getLastSeenTime() const override;
    void beginLive() override {}
    void endLive() override {}
    void endAllLive() override {}
    bool isLive() const override { return true; }
    float getCertainty() const override { return 1.0f; }
    float getCertaintyAt(double) const override { return 1.0f; }
    math::Vec3 getPosition() const override;
    math::Mat4 getTransform() const override;
    math::Vec3 getForwardAxis() const override;
    int getSide() const override;
};

} // namespace ai
