#pragma once
// AntennaObject: the object of an antenna template. Each visual update turns
// the object's motion into a sway about its x and z axes (a damped spring
// per axis, pushed by velocity and acceleration in the object's frame), a
// heading that turns toward the sway direction and a wobble while it moves,
// poses its two bones with them and hands the pose to its visual instance.
// Without a template skeleton or a visual instance it never sways.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "Game/Objects/Base/SimpleObject.h"

#include <memory>

namespace anim {
class Skeleton;
}

namespace game {

class AntennaObjectTemplate;
struct AntennaSwaySettings;

// The drawing side of an object that takes a posed skeleton; the server has
// none unless one is given.
class IPosedVisual {
public:
    virtual void setBoneTransforms(const anim::Skeleton& pose) = 0;

protected:
    ~IPosedVisual() = default;
};

// The motion state of one antenna.
struct AntennaSway {
    float swayX = 0.0f;
    float swayZ = 0.0f;
    float swayRateX = 0.0f;
    float swayRateZ = 0.0f;
    math::Vec3 lastPosition;
    math::Vec3 lastVelocity;
    float heading = 0.0f;     // degrees, 0..360
    float wobblePhase = 0.0f; // degrees
};

// One step of the sway for the object's world matrix over dt seconds; false
// (nothing changed) when dt is not above the float epsilon, or when the step
// would leave a value that is not finite. wobble receives the wobble angle in
// degrees.
bool stepAntennaSway(AntennaSway& state, const AntennaSwaySettings& settings, const math::Mat4& world, float dt,
                     float& wobble);

class AntennaObject : public world::SimpleObject {
public:
    explicit AntennaObject(AntennaObjectTemplate* objectTemplate);

    void updateVisual(float dt, int flags) override;

    void setVisualInstance(IPosedVisual* visual) { m_visual = visual; }
    // Null when the template had no skeleton.
    const anim::Skeleton* getPose() const { return m_pose.get(); }
    AntennaSway& getSway() { return m_state; }

protected:
    ~AntennaObject() override;

private:
    AntennaObjectTemplate* m_antennaTemplate;
    std::unique_ptr<anim::Skeleton> m_pose;
    IPosedVisual* m_visual = nullptr;
    AntennaSway m_state;
};

} // namespace game
