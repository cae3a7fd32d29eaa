#pragma once
// LandingGearTemplate ("LandingGear"): the template of a retracting landing
// gear: the heights and speeds at which it goes up and down, the delays
// before it moves, and whether its up and down positions are swapped.

#include "Game/Objects/Base/RotationalBundleTemplate.h"

namespace game {

using world::kClassIdLandingGearTemplate;

class LandingGearTemplate : public world::RotationalBundleTemplate {
public:
    LandingGearTemplate() = default;

    int getClassId() override { return kClassIdLandingGearTemplate; }
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;

    float m_gearDownHeight = 30.0f;
    float m_gearUpHeight = 20.0f;
    float m_gearDownSpeed = 60.0f;
    float m_gearUpSpeed = 70.0f;
    float m_gearUpDelay = 0.0f;
    float m_gearDownDelay = 0.0f;
    bool m_invertGear = false;

protected:
    ~LandingGearTemplate() override = default;
};

LandingGearTemplate* activeLandingGearTemplate();
// One switch for every landing gear of the process: while set, every gear
// goes up.
bool& landingGearDebugForceUp();

} // namespace game
