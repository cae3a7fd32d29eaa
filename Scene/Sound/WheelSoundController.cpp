// The wheel sound controller: advanced with the wheel's steps.
#include "Scene/Sound/WheelSoundController.h"

#include <cmath>

namespace sound {

WheelSoundController::WheelSoundController(world::IObjectTemplate* wheelTemplate, world::IObject* wheel)
    : m_template(wheelTemplate), m_wheel(wheel)
{
}

void WheelSoundController::update(float dt)
{
    if (std::isfinite(dt) && dt > 0.0f)
        m_elapsed += dt;
}

} // namespace sound
